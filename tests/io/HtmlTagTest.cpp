// The tag scanner and the character-reference table shared by the HTML and native-format readers.
#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "WPHTMLEntities.h"
#include "WPHTMLTag.h"

namespace zant {
namespace {

// Runs the tag scanner over strings and over a reader, then checks the entity table, the lookups
// on it and the text decoding. The string cases go through Scan, which starts at position 1
// because ReadTag expects the "<" to be consumed already, and which can report where scanning
// stopped. That end position matters when no tag is found: the caller must be able to go on
// reading the same bytes as text. The entity cases move from the sorted table through single
// lookups to whole strings.
std::unique_ptr<TWPCustomHTMLTag> Scan(std::string_view text, size_t* end = nullptr) {
  size_t pos = 1;  // behind the "<"
  auto tag = TWPCustomHTMLTag::ReadTag(text, pos);
  if (end != nullptr) *end = pos;
  return tag;
}

TEST(HtmlTagScanner, KindsNamesAndAttributes) {
  struct Case {
    const char* text;
    TWPHTMLTagKind kind;
    const char* lowerName;
    size_t attributes;
  };
  // Names are compared in lower case and without their "/", "?" or "!". So "<!DOCTYPE html>" is a
  // start tag named "doctype" whose bare word "html" counts as one attribute, while comments and
  // CDATA have an empty name and count their text as an attribute.
  const Case cases[] = {
      {"<P>", wptagStart, "p", 0},
      {"</TD>", wptagEnd, "td", 0},
      {"<br/>", wptagEmpty, "br", 0},
      {"<img src=\"a.png\" />", wptagEmpty, "img", 1},
      {"<?xml version=\"1.0\" encoding='utf-8'?>", wptagProcessing, "xml", 2},
      {"<!DOCTYPE html>", wptagStart, "doctype", 1},
      {"<td nowrap width=80>", wptagStart, "td", 2},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html\">", wptagStart, "meta", 2},
      {"<!-- a -- b -->", wptagComment, "", 1},
      {"<![CDATA[x]]>", wptagComment, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto tag = Scan(c.text);
    EXPECT_EQ(tag->Kind(), c.kind);
    EXPECT_EQ(tag->LowerName(), c.lowerName);
    EXPECT_EQ(tag->AttributeCount(), c.attributes);
  }
}

TEST(HtmlTagScanner, ValuesKeepQuotesAndGettersRemoveThem) {
  auto tag = Scan("<td nowrap width=80 class='x' title=\"a &amp; b\" href=\"a%20b.png\">");
  ASSERT_EQ(tag->AttributeCount(), 5u);
  EXPECT_EQ(tag->AttributeName(0), "nowrap");
  // An attribute without "=" is still counted and has an empty value.
  EXPECT_EQ(tag->AttributeValue(0), "");
  EXPECT_EQ(tag->AttributeName(1), "width");  // "nowrap" does not take the "w"
  EXPECT_EQ(tag->GetAttributeInt("width", 0), 80);
  // AttributeValue returns the value as written, quotes included; GetAttribute strips them.
  // WellFormedProblem depends on the quotes being kept.
  EXPECT_EQ(tag->AttributeValue(2), "'x'");
  EXPECT_EQ(tag->GetAttribute("class"), "x");
  EXPECT_EQ(tag->GetAttributeText("title"), "a & b");
  // Each getter decodes one thing: GetAttributeText resolves "&amp;", GetAttributeDecoded turns
  // "%20" into a blank.
  EXPECT_EQ(tag->GetAttributeDecoded("href"), "a b.png");
  // The value 'x' is no number, so the default -7 comes back, just as it would for a default on a
  // missing name.
  EXPECT_EQ(tag->GetAttributeInt("class", -7), -7);
  EXPECT_EQ(tag->GetAttribute("missing", "dflt"), "dflt");
  EXPECT_TRUE(tag->IsTag("td"));
}

TEST(HtmlTagScanner, NoTagGivesTheBytesBack) {
  // A name of 60 letters is too long for the scanner, so even this closed "<...>" counts as text.
  const std::string longName = "<" + std::string(60, 'a') + ">";
  for (std::string text : {std::string("< b"), std::string("<>"), longName, std::string("<=x")}) {
    SCOPED_TRACE(text);
    size_t end = 0;
    auto tag = Scan(text, &end);
    EXPECT_EQ(tag->Kind(), wptagNone);
    // The position stays just behind the "<", so nothing that was looked at is lost.
    EXPECT_EQ(end, 1u);
  }
}

// The slash belongs to the "/>" and not to the unquoted value: size is "2", not "2/".
TEST(HtmlTagScanner, UnquotedSlashBeforeCloseMakesEmpty) {
  auto tag = Scan("<hr size=2/>");
  EXPECT_EQ(tag->Kind(), wptagEmpty);
  EXPECT_EQ(tag->GetAttribute("size"), "2");
}

TEST(HtmlTagScanner, BracketedValuesNest) {
  // The "]]" behind "two" closes only the inner pair. The getter removes the outer brackets and
  // keeps the inner ones, and b=2 shows that scanning went on behind the outer close.
  auto tag = Scan("<x a=[[one [[two]] three]] b=2>");
  EXPECT_EQ(tag->GetAttribute("a"), "one [[two]] three");
  EXPECT_EQ(tag->GetAttributeInt("b", 0), 2);
}

TEST(HtmlTagScanner, CommentsKeepTheirTextInPieces) {
  const std::string body(2500, 'c');
  auto tag = Scan("<!--" + body + "-->");
  EXPECT_EQ(tag->Kind(), wptagComment);
  EXPECT_EQ(tag->Text(), body);
  // 2500 bytes must be spread over at least three attributes, yet Text joins them again without
  // loss.
  EXPECT_GE(tag->AttributeCount(), 3u);
}

TEST(HtmlTagScanner, UnterminatedInputEnds) {
  // The input ends inside a quoted value, a comment, a name, a bracketed value and a declaration.
  // Only the return of a tag object is required; its kind is left open.
  for (const char* text : {"<a href=\"never", "<!-- never", "<b", "<x a=[[open", "<![never"}) {
    SCOPED_TRACE(text);
    auto tag = Scan(text);
    EXPECT_NE(tag, nullptr);
  }
}

TEST(HtmlTagScanner, AttributeCountIsCapped) {
  std::string text = "<p";
  // 3000 distinct attributes exceed the cap; the surplus is dropped and the tag is still returned.
  for (int i = 0; i < 3000; ++i) text += " a" + std::to_string(i) + "=1";
  text += ">";
  auto tag = Scan(text);
  EXPECT_EQ(tag->AttributeCount(), TWPCustomHTMLTag::kMaxAttributes);
}

TEST(HtmlTagScanner, ReadsFromAReaderAndGivesBytesBack) {
  TWPRTFDataCollection document;
  TWPCustomTextReader reader(&document);
  // One reader serves both passes, and Parse attaches it to the new stream each time, so the
  // second pass also shows that no state is left over from the first.
  for (bool buffered : {false, true}) {
    SCOPED_TRACE(buffered);
    const std::string text = "<a href='x'>t< b";
    TWPMemoryStream plain(text);
    testing_io::TBufferedOnlyStream hidden(text);
    TWPStream& stream = buffered ? static_cast<TWPStream&>(hidden) : plain;
    reader.Parse(stream);
    // The caller consumes the "<" before ReadTag, as Scan does by starting at position 1.
    ASSERT_EQ(reader.ReadByte(), '<');
    auto tag = TWPCustomHTMLTag::ReadTag(reader);
    EXPECT_EQ(tag->LowerName(), "a");
    EXPECT_EQ(tag->GetAttribute("href"), "x");
    EXPECT_EQ(reader.ReadByte(), 't');
    EXPECT_EQ(reader.ReadByte(), '<');
    EXPECT_EQ(TWPCustomHTMLTag::ReadTag(reader)->Kind(), wptagNone);
    // ReadTag had to look at the blank to reject "< b", so it must put it back for the next
    // ReadByte.
    EXPECT_EQ(reader.ReadByte(), ' ');
  }
}

TEST(HtmlEntities, TableIsCompleteAndSorted) {
  EXPECT_GT(kHTMLEntityCount, 2100u);
  for (size_t i = 1; i < kHTMLEntityCount; ++i) {
    // The strict comparison rejects duplicates as well as wrong order. It goes by bytes, so
    // upper-case names come before lower-case ones.
    ASSERT_LT(std::string_view(kHTMLEntities[i - 1].Name), std::string_view(kHTMLEntities[i].Name));
  }
  struct Case {
    const char* name;
    // Second is 0 for a single character; NotEqualTilde needs two, 0x2242 followed by the
    // combining 0x338.
    char32_t first, second;
  };
  const Case cases[] = {{"amp", 0x26, 0},          {"nbsp", 0xA0, 0},   {"euro", 0x20AC, 0},
                        {"CounterClockwiseContourIntegral", 0x2233, 0}, {"NotEqualTilde", 0x2242, 0x338},
                        {"zwnj", 0x200C, 0},       {"Scaron", 0x160, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TWPHTMLEntity* e = FindHTMLEntity(c.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->First, c.first);
    EXPECT_EQ(e->Second, c.second);
  }
  // Only names with this flag may be decoded without their semicolon, which the "&copy 2024" case
  // below relies on.
  EXPECT_EQ(FindHTMLEntity("AMP")->SemicolonOptional, true);
  EXPECT_EQ(FindHTMLEntity("euro")->SemicolonOptional, false);
}

TEST(HtmlEntities, LookupEntity) {
  EXPECT_EQ(LookupEntity("quot"), 34);
  EXPECT_EQ(LookupEntity("#8364"), 8364);
  // A malformed number gives 0, an unknown name -1.
  EXPECT_EQ(LookupEntity("#12x"), 0);
  EXPECT_EQ(LookupEntity("EURO"), 0x20AC);  // found without regard to case
  EXPECT_EQ(LookupEntity("nosuchname"), -1);
}

TEST(HtmlEntities, DecodeText) {
  struct Case {
    const char* in;
    bool attribute;
    const char* out;
  };
  // Zero, a surrogate and a number above 0x10FFFF each become U+FFFD. An "&" that starts no known
  // reference stays as it is.
  const Case cases[] = {
      {"&amp;", false, "&"},
      {"&#8364;", false, "\u20AC"},
      {"&#x41;&#X42;", false, "AB"},
      {"&#150;", false, "\u2013"},  // numeric 128..159 are the Windows-1252 characters
      {"&#128;", false, "\u20AC"},
      {"&#0;&#xD800;&#99999999;", false, "\uFFFD\uFFFD\uFFFD"},
      {"&euro;", false, "\u20AC"},
      {"&notin;", false, "\u2209"},
      {"&notit;", false, "\u00ACit;"},  // only the legacy "not" is known without a semicolon
      {"AT&T wins", false, "AT&T wins"},
      {"&copy 2024", false, "\u00A9 2024"},
      {"?a=1&copy=2", true, "?a=1&copy=2"},  // attributes keep a legacy name before "="
      {"&NotEqualTilde;", false, "\u2242\u0338"},
      {"&", false, "&"},
      {"&#", false, "&#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(DecodeHTMLText(c.in, c.attribute), c.out);
  }
}

}  // namespace
}  // namespace zant
