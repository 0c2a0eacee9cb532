// Status-bar counts of the document text, and their update in slices.
#include <QElapsedTimer>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TextCounts.h"

using namespace zant;
using namespace zant::test;

namespace {

class TListWalker : public IParagraphWalker {
 public:
  explicit TListWalker(const std::vector<std::u16string>* paragraphs) : m_paragraphs(paragraphs) {}
  bool Next(std::u16string_view& text, int& lines) override {
    if (m_index >= m_paragraphs->size()) return false;
    text = (*m_paragraphs)[m_index++];
    lines = 1;
    return true;
  }

 private:
  const std::vector<std::u16string>* m_paragraphs;
  size_t m_index = 0;
};

}  // namespace

TEST(TextCounts, CharactersBlanksWordsAndLines) {
  struct Case {
    const char* name;
    std::vector<std::u16string> paragraphs;
    TTextCounts expected;  // characters, lines, blanks, words, paragraphs
  };
  const std::vector<Case> cases = {
      {"empty document", {u""}, {0, 1, 0, 0, 1}},
      {"hyphen and underscore join words", {u"a-b c_d  e"}, {10, 1, 3, 3, 1}},
      {"a tab is a blank", {u"one\ttwo"}, {7, 1, 1, 2, 1}},
      {"Czech letters are letters", {u"Příliš žluťoučký kůň"}, {20, 1, 2, 3, 1}},
      {"paragraph ends separate words and count CR LF", {u"ab", u"cd"}, {6, 2, 0, 2, 2}},
      {"punctuation is no word", {u"... , ;"}, {7, 1, 2, 0, 1}},
      {"object placeholders are no text", {u"ab\x01" u"cd \x03"}, {5, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TListWalker walker(&c.paragraphs);
    EXPECT_EQ(CountText(walker), c.expected);
  }
}

// A walker over the same paragraph repeated, for documents of any length without holding them.
class TRepeatWalker : public IParagraphWalker {
 public:
  TRepeatWalker(std::u16string_view text, int64_t count) : m_text(text), m_left(count) {}
  bool Next(std::u16string_view& text, int& lines) override {
    if (m_left-- <= 0) return false;
    text = m_text;
    lines = 1;
    return true;
  }

 private:
  std::u16string_view m_text;
  int64_t m_left;
};

// A long document is counted in slices: the event loop gets control back between them, a change while
// counting starts over, and the result is the same as counting at once.
TEST(TextCounts, UpdaterCountsInSlicesAndRestartsOnChange) {
  App();
  int64_t paragraphs = 20000000;
  TCountsUpdater updater([&] { return std::make_unique<TRepeatWalker>(u"slovo a slovo ", paragraphs); });
  int ready = 0;
  QObject::connect(&updater, &TCountsUpdater::Ready, [&] { ++ready; });
  updater.Restart();
  QCoreApplication::processEvents();
  ASSERT_TRUE(updater.Busy());
  EXPECT_EQ(ready, 0);
  paragraphs = 300000;
  updater.Restart();
  int turns = 0;
  while (updater.Busy()) {
    QCoreApplication::processEvents();
    ++turns;
  }
  EXPECT_EQ(ready, 1);
  TRepeatWalker walker(u"slovo a slovo ", paragraphs);
  EXPECT_EQ(updater.Counts(), CountText(walker));
  EXPECT_EQ(updater.Counts().Words, 900000);
}
