// Byte primitives of readers (memory and buffered input) and writers (buffering, escaping, encodings).
#include <gtest/gtest.h>

#include <functional>

#include "IoTestSupport.h"

using namespace zant;
using testing_io::TBufferedOnlyStream;

namespace {

// Only inherits the constructors, so the cases exercise the base reader itself with no format
// parsing on top. A test calls Parse to attach a stream and then pulls the bytes by hand.
class TProbeReader : public TWPCustomTextReader {
 public:
  using TWPCustomTextReader::TWPCustomTextReader;
};

// The counterpart for writing. What a test writes may still sit in the buffer, so the stream's
// content is complete only after Flush.
class TProbeWriter : public TWPCustomTextWriter {
 public:
  using TWPCustomTextWriter::TWPCustomTextWriter;
};

// Check starts with the reader on the first payload byte. The input ends right behind the payload,
// which is why some checks expect -1 as the next byte.
struct TReadCase {
  const char* Name;
  // Filled from plain literals, which end at the first zero byte; a payload containing one would
  // need the std::string constructor that takes a length.
  std::string Payload;
  std::function<void(TProbeReader&)> Check;
};

// Runs each case with its payload placed across the 8192-byte buffer boundary, in both input modes.
void RunAcrossBoundary(const std::vector<TReadCase>& cases) {
  for (const TReadCase& c : cases) {
    for (bool buffered : {false, true}) {
      // Eight start positions, 8186 to 8193. A two-byte payload lies wholly before the boundary at
      // 8186, is split by it at 8191 and starts behind it at 8192 and 8193.
      for (int start = TWPCustomTextReader::kBufferSize - 6; start <= TWPCustomTextReader::kBufferSize + 1; ++start) {
        SCOPED_TRACE(std::string(c.Name) + (buffered ? " buffered" : " memory") + " at " + std::to_string(start));
        const std::string bytes = std::string(static_cast<size_t>(start), '.') + c.Payload;
        // Document, reader and stream are new for each combination, so no buffer state carries
        // over from one position to the next.
        TWPRTFDataCollection document;
        TProbeReader reader(&document);
        std::unique_ptr<TWPMemoryStream> stream;
        if (buffered) {
          stream = std::make_unique<TBufferedOnlyStream>(bytes);
        } else {
          stream = std::make_unique<TWPMemoryStream>(bytes);
        }
        // Parse must consume nothing here, because the loop below expects every filler byte.
        reader.Parse(*stream);
        // Reading the filler byte by byte makes the reader cross or approach the boundary in its
        // normal way. ASSERT leaves at the first wrong byte, since the payload check means nothing
        // from a wrong position.
        for (int i = 0; i < start; ++i) ASSERT_EQ(reader.ReadByte(), '.');
        c.Check(reader);
      }
    }
  }
}

}  // namespace

TEST(ReaderPrimitives, WorkAcrossTheBufferBoundaryInBothModes) {
  std::vector<TReadCase> cases = {
      {"word low byte first", "\x34\x12", [](TProbeReader& r) {
         // The first byte is the low one: 0x34 + 0x12 * 256 = 0x1234.
         EXPECT_EQ(r.ReadWord(), 0x1234);
         EXPECT_EQ(r.ReadByte(), -1);
       }},
      {"word missing second byte", "\x34", [](TProbeReader& r) { EXPECT_EQ(r.ReadWord(), -1); }},
      {"integer gives back the first non-digit", "-12345x", [](TProbeReader& r) {
         // The 'x' has to be read to see that the number is over, so it must be given back for the
         // next read.
         EXPECT_EQ(r.ReadInteger(), -12345);
         EXPECT_EQ(r.ReadByte(), 'x');
       }},
      {"integer double minus toggles back", "--42;", [](TProbeReader& r) {
         // Each leading minus flips the sign, so two cancel out.
         EXPECT_EQ(r.ReadInteger(), 42);
         EXPECT_EQ(r.ReadByte(), ';');
       }},
      {"integer minus after digits ends it", "7-3", [](TProbeReader& r) {
         // A minus counts as a sign only before the first digit; after the 7 it ends the number
         // and stays unread.
         EXPECT_EQ(r.ReadInteger(), 7);
         EXPECT_EQ(r.ReadByte(), '-');
       }},
      {"integer keeps nine significant digits", "0001234567890123 ", [](TProbeReader& r) {
         // Leading zeros do not count towards the nine digits. Of 1234567890123 the first nine are
         // kept and the remaining 0123 is consumed but dropped, so the value fits an int and the
         // next byte is the space.
         EXPECT_EQ(r.ReadInteger(), 123456789);
         EXPECT_EQ(r.ReadByte(), ' ');
       }},
      {"integer at end of input", "99", [](TProbeReader& r) {
         // The optional flag reports that digits were found. The end of input finishes a number
         // just as a non-digit does, with nothing to give back.
         bool digits = false;
         EXPECT_EQ(r.ReadInteger(&digits), 99);
         EXPECT_TRUE(digits);
         EXPECT_EQ(r.ReadByte(), -1);
       }},
      {"hex pair", "aF!", [](TProbeReader& r) {
         // Both letter cases are accepted: 10 * 16 + 15 = 0xAF.
         uint8_t v = 0;
         EXPECT_TRUE(r.ReadHexPair(v));
         EXPECT_EQ(v, 0xAF);
         EXPECT_EQ(r.ReadByte(), '!');
       }},
      {"bad hex pair gives both bytes back", "aZ", [](TProbeReader& r) {
         // Although 'a' alone is a valid digit, failure returns it together with the 'Z', so the
         // caller can read the same bytes in another way.
         uint8_t v = 0;
         EXPECT_FALSE(r.ReadHexPair(v));
         EXPECT_EQ(r.ReadByte(), 'a');
         EXPECT_EQ(r.ReadByte(), 'Z');
       }},
      {"read until stop", "name:rest", [](TProbeReader& r) {
         // The stop byte is consumed but not stored, so reading goes on with the 'r'.
         std::string text;
         EXPECT_TRUE(r.ReadUntil(':', text));
         EXPECT_EQ(text, "name");
         EXPECT_EQ(r.ReadByte(), 'r');
       }},
      {"read until stops at a line end and gives back", "name\nx:", [](TProbeReader& r) {
         // The line end comes before the colon, so the search fails and the input is back where it
         // started.
         std::string text;
         EXPECT_FALSE(r.ReadUntil(':', text));
         EXPECT_EQ(r.ReadByte(), 'n');
       }},
      {"unread steps back over the boundary", "abcdefghij", [](TProbeReader& r) {
         // Eight reads consume 'a' to 'h', and seven steps back leave 'b' next. With the payload
         // at 8186 this goes from 8194 back to 8187, so bytes from before the boundary must still
         // be available after a refill.
         for (int i = 0; i < 8; ++i) r.ReadByte();
         const int64_t position = r.InputPosition();
         r.UnreadBytes(7);
         EXPECT_EQ(r.InputPosition(), position - 7);
         EXPECT_EQ(r.ReadByte(), 'b');
         EXPECT_EQ(r.ReadByte(), 'c');
       }},
      {"copy bytes", std::string(300, 'z') + "!", [](TProbeReader& r) {
         // The result is the number of bytes really copied: 300 from the middle of the input, and
         // 0 once the '!' has been read and nothing is left.
         TWPMemoryStream target;
         EXPECT_EQ(r.CopyBytes(target, 300), 300);
         EXPECT_EQ(target.Text(), std::string(300, 'z'));
         EXPECT_EQ(r.ReadByte(), '!');
         EXPECT_EQ(r.CopyBytes(target, 10), 0);
       }},
  };
  RunAcrossBoundary(cases);
}

TEST(ReaderPrimitives, LookBackKeepsThreeBytesUnlessSuppressed) {
  TWPRTFDataCollection document;
  TProbeReader reader(&document);
  TWPMemoryStream stream(std::string_view("abcd"));
  reader.Parse(stream);
  reader.ReadByte();
  reader.ReadByte();
  reader.ReadByte();
  // Index 0 is the newest byte and index 2 the oldest of the three.
  EXPECT_EQ(reader.LookBack(0), 'c');
  EXPECT_EQ(reader.LookBack(1), 'b');
  EXPECT_EQ(reader.LookBack(2), 'a');
  // While suppressed, bytes are still read but not recorded: the 'd' leaves 'c' as the newest
  // entry.
  reader.SetSuppressLookBack(true);
  reader.ReadByte();
  EXPECT_EQ(reader.LookBack(0), 'c');
}

TEST(ReaderPrimitives, StreamPositionEndsBehindTheConsumedBytes) {
  for (bool buffered : {false, true}) {
    SCOPED_TRACE(buffered ? "buffered" : "memory");
    TWPRTFDataCollection document;
    TProbeReader reader(&document);
    // More than two buffers long, so the reader has refilled and still has unread input when the
    // position is compared.
    const std::string bytes(20000, 'q');
    std::unique_ptr<TWPMemoryStream> stream = buffered ? std::make_unique<TBufferedOnlyStream>(bytes)
                                                       : std::make_unique<TWPMemoryStream>(bytes);
    // The reader has to start at the stream's current position and not at its beginning.
    stream->Seek(5);
    reader.Parse(*stream);
    for (int i = 0; i < 10000; ++i) reader.ReadByte();
    reader.UnreadBytes(3);
    // A buffered reader can have taken more from the stream than it handed out, so the stream must
    // be moved to the first unconsumed byte: 5 + 10000 - 3 = 10002.
    reader.SyncStreamPosition();
    EXPECT_EQ(stream->Position(), 5 + 10000 - 3);
  }
}

TEST(ReaderPrimitives, WhiteSpaceCollapsingAndOptionalHyphen) {
  TWPRTFDataCollection document;
  TProbeReader reader(&document);
  // The stream stays empty; Parse only sets the reader up, and the text is appended directly.
  TWPMemoryStream stream;
  reader.Parse(stream);
  reader.SetCollapseWhiteSpace(true);
  // The run of space, tab, line feed and space becomes a single space, giving "a b".
  for (char16_t c : std::u16string_view(u"a \t\n b")) reader.AppendWideChar(c);
  reader.SetCollapseWhiteSpace(false);
  // The hyphen adds no character of its own. It waits for the next one, so the mark lands on 'c'
  // at index 3 and not on 'b' at index 2, and the appended zero adds nothing.
  reader.SetPendingOptionalHyphen();
  reader.AppendWideChar(u'c');
  reader.AppendWideChar(0);
  TParagraph* par = reader.CurrentParagraph();
  EXPECT_EQ(par->Text(), u"a bc");
  EXPECT_EQ(par->CharAttr(3) & kCharHyphenationPoint, kCharHyphenationPoint);
  EXPECT_EQ(par->CharAttr(2) & kCharHyphenationPoint, 0u);
}

TEST(WriterPrimitives, BufferFlushesPast8187BytesAndLongStringsBypassIt) {
  TWPRTFDataCollection document;
  TProbeWriter writer(&document);
  TWPMemoryStream stream;
  writer.AttachStream(stream);
  // At 8188 bytes everything is still held back. The fill level is tested before a byte is stored,
  // so the next byte sends out these 8188 and stays behind alone.
  for (int i = 0; i < 8188; ++i) ASSERT_TRUE(writer.WriteByte('a'));
  EXPECT_EQ(stream.Size(), 0);
  ASSERT_TRUE(writer.WriteByte('b'));
  EXPECT_EQ(stream.Size(), 8188);
  ASSERT_TRUE(writer.Flush());
  EXPECT_EQ(stream.Size(), 8189);

  // A string that fits fills the buffer exactly; the next one flushes first.
  ASSERT_TRUE(writer.WriteString(std::string(8192, 'c')));
  EXPECT_EQ(stream.Size(), 8189);
  // The buffer is full with 8192 bytes, so even two more force it out first.
  ASSERT_TRUE(writer.WriteString("dd"));
  EXPECT_EQ(stream.Size(), 8189 + 8192);
  // A string that does not fit flushes the buffer; up to 4096 bytes then go into the emptied buffer,
  // longer strings straight to the stream.
  int64_t expected = 8189 + 8192;
  // 2 + 8191 is one more than 8192. The two bytes go out first, which keeps the order, and the
  // long string follows without being buffered.
  ASSERT_TRUE(writer.WriteString(std::string(8191, 'e')));
  expected += 2 + 8191;
  EXPECT_EQ(stream.Size(), expected);
  // The buffer is empty, so 5000 bytes fit and stay. The next 4096 do not fit beside them, push
  // them out and are themselves just short enough to be buffered.
  ASSERT_TRUE(writer.WriteString(std::string(5000, 'g')));
  ASSERT_TRUE(writer.WriteString(std::string(4096, 'h')));
  expected += 5000;
  EXPECT_EQ(stream.Size(), expected);
  // 4096 + 4097 is again one too many, so both reach the stream. The second string of 4097 then
  // finds an empty buffer and stays there, which is why only Position counts it.
  ASSERT_TRUE(writer.WriteString(std::string(4097, 'i')));
  ASSERT_TRUE(writer.WriteString(std::string(4097, 'j')));
  expected += 4096 + 4097;
  EXPECT_EQ(stream.Size(), expected);
  EXPECT_EQ(writer.Position(), expected + 4097);
}

TEST(WriterPrimitives, ShortWriteFailsAndSuppressionWritesNothing) {
  TWPRTFDataCollection document;
  TProbeWriter writer(&document);
  TWPMemoryStream stream;
  stream.SetWriteLimit(100);
  writer.AttachStream(stream);
  // Suppressed output reports success but is neither buffered nor written, so the flush after
  // EndSuppress has nothing to send.
  writer.BeginSuppress();
  EXPECT_TRUE(writer.WriteString(std::string(10000, 'x')));
  writer.EndSuppress();
  EXPECT_TRUE(writer.Flush());
  EXPECT_EQ(stream.Size(), 0);
  // 200 bytes fit the buffer, so the stream's limit of 100 shows only in Flush.
  EXPECT_TRUE(writer.WriteString(std::string(200, 'y')));
  EXPECT_FALSE(writer.Flush());
  EXPECT_TRUE(writer.Failed());
  // Longer than the buffer, this string cannot just be held back, so the failure shows at once.
  EXPECT_FALSE(writer.WriteString(std::string(9000, 'z')));
}

TEST(WriterPrimitives, Escaping) {
  TWPRTFDataCollection document;
  struct TCase {
    const char* Name;
    std::function<bool(TProbeWriter&)> Write;
    std::string Expected;
  };
  // Text and attribute values escape differently: a percent sign stays in text but becomes &#37;
  // in an attribute string. Expected values with zero bytes carry their length, and the "\x01"
  // literal is split so that the following 'A' is not taken as part of the hex escape.
  const TCase cases[] = {
      {"lt", [](TProbeWriter& w) { return w.WriteHtmlChar('<'); }, "&lt;"},
      {"gt", [](TProbeWriter& w) { return w.WriteHtmlChar('>'); }, "&gt;"},
      {"amp", [](TProbeWriter& w) { return w.WriteHtmlChar('&'); }, "&amp;"},
      {"nbsp", [](TProbeWriter& w) { return w.WriteHtmlChar(160); }, "&nbsp;"},
      {"quote", [](TProbeWriter& w) { return w.WriteHtmlChar('"'); }, "&#34;"},
      {"apostrophe", [](TProbeWriter& w) { return w.WriteHtmlChar('\''); }, "&#39;"},
      {"control", [](TProbeWriter& w) { return w.WriteHtmlChar(10); }, "&#10;"},
      {"above 255", [](TProbeWriter& w) { return w.WriteHtmlChar(0x263A); }, "&#9786;"},
      {"kept punctuation", [](TProbeWriter& w) { return w.WriteHtmlChar(' ') && w.WriteHtmlChar('!') && w.WriteHtmlChar('#') && w.WriteHtmlChar('$') && w.WriteHtmlChar('%'); }, " !#$%"},
      {"latin byte", [](TProbeWriter& w) { return w.WriteHtmlChar(0xE9); }, "\xE9"},
      {"attr nbsp", [](TProbeWriter& w) { return w.WriteHtmlAttrChar(160); }, "&nbsp;"},
      {"attr quote", [](TProbeWriter& w) { return w.WriteHtmlAttrChar('"'); }, "&#34;"},
      {"attr tab", [](TProbeWriter& w) { return w.WriteHtmlAttrChar(9); }, "&#9;"},
      {"attr amp", [](TProbeWriter& w) { return w.WriteHtmlAttrChar('&'); }, "&amp;"},
      {"attr string percent", [](TProbeWriter& w) { return w.WriteHtmlAttrString("50% <b>"); }, "50&#37; &lt;b&gt;"},
      {"integer", [](TProbeWriter& w) { return w.WriteInteger(-42) && w.WriteInteger(0); }, "-420"},
      {"wide char low byte first", [](TProbeWriter& w) { return w.WriteWideChar16(u'A') && w.WriteWideChar16(0x0160); },
       std::string("A\0\x60\x01", 4)},
      {"wide char 128 is the euro sign", [](TProbeWriter& w) { return w.WriteWideChar16(0x80) && w.WriteWideChar16(0xE9); },
       std::string("\xAC\x20\xE9\0", 4)},
      {"hex", [](TProbeWriter& w) { const uint8_t b[] = {0x00, 0xAB, 0x7F}; return w.WriteHex(b); }, "00ab7f"},
      {"raw as hex", [](TProbeWriter& w) { const uint8_t b[] = {0x01, 'A'}; return w.WriteRaw(b, false) && w.WriteRaw(b, true); },
       "\x01" "A0141"},
      {"close tags from the top", [](TProbeWriter& w) {
         // The argument is the number of tags left open: 1 closes "u" and then "i", and 0 closes
         // the remaining "b".
         w.OpenTags() = {"b", "i", "u"};
         return w.CloseTags(1) && w.WriteString("|") && w.CloseTags(0);
       }, "</u></i>|</b>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProbeWriter writer(&document);
    TWPMemoryStream stream;
    writer.AttachStream(stream);
    ASSERT_TRUE(c.Write(writer));
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(stream.Text(), c.Expected);
  }
}

TEST(Base64, EncodesWithPaddingAndLineBreaks) {
  struct TCase {
    const char* Name;
    std::string Input;
    std::string Expected;
  };
  // The thirty 'x' and the "y" are markers that select the checks below, not encoded text.
  const TCase cases[] = {
      {"empty", "", ""},
      {"one byte", "M", "TQ=="},
      {"two bytes", "Ma", "TWE="},
      {"three bytes give four characters", "Man", "TWFu"},
      {"binary", std::string("\xFF\x00\xFE", 3), "/wD+"},
      {"thirty groups, no break", std::string(90, 'a'), std::string(30, 'x')},
      {"thirty-one groups break after the thirtieth", std::string(91, 'a'), "y"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> input(c.Input.begin(), c.Input.end());
    const std::string encoded = EncodeBase64(input);
    // 90 bytes are 30 groups of four characters, 120 in all, and a break is written only when
    // another group follows.
    if (c.Expected == std::string(30, 'x')) {
      EXPECT_EQ(encoded.size(), 120u);
      EXPECT_EQ(encoded.find('\r'), std::string::npos);
    } else if (c.Expected == "y") {
      // The 91st byte opens a new group: 120 characters, two for the line break and four for
      // "YQ==" make 126.
      ASSERT_EQ(encoded.size(), 126u);
      EXPECT_EQ(encoded.substr(120, 2), "\r\n");
      EXPECT_EQ(encoded.substr(122), "YQ==");
    } else {
      EXPECT_EQ(encoded, c.Expected);
    }
    std::vector<uint8_t> decoded;
    // Decoding must skip the line break and honour the padding to return the same bytes.
    ASSERT_TRUE(DecodeBase64(encoded, decoded));
    EXPECT_EQ(decoded, input);
  }
}

TEST(Base64, DecoderAcceptsUnpaddedAndRejectsGarbage) {
  struct TCase {
    const char* Input;
    bool Ok;
    std::string Expected;
  };
  // A lone "T" carries only six bits, too few for a byte. Line breaks are skipped, while data
  // after the padding or a character outside the alphabet fails the whole input.
  const TCase cases[] = {
      {"TQ", true, "M"},      {"TWE", true, "Ma"},       {"TQ==", true, "M"},    {"TW\r\nFu", true, "Man"},
      {"T", false, ""},       {"TQ=x", false, ""},       {"TQ@=", false, ""},    {"", true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input);
    std::vector<uint8_t> out;
    EXPECT_EQ(DecodeBase64(c.Input, out), c.Ok);
    // The output is compared only on success; a rejected input makes no promise about it.
    if (c.Ok) {
      EXPECT_EQ(std::string(out.begin(), out.end()), c.Expected);
    }
  }
}
