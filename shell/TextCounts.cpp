// Status-bar counts.
#include "TextCounts.h"

#include <QChar>

namespace zant {

namespace {

// One slice of counting stays below this, so typed keys are handled between slices.
constexpr qint64 kSliceMilliseconds = 8;
// The clock is read once per this many paragraphs.
constexpr int kParagraphsPerClockCheck = 64;

// Placeholders of objects (fields, bookmarks, pictures) in paragraph text: the text export leaves them out.
bool IsObjectPlaceholder(char16_t c) { return c >= 1 && c <= 3; }

bool IsWordChar(char16_t c) {
  if (c == u'-' || c == u'_') return true;
  if (QChar::isSurrogate(c)) return true;  // letters outside the basic plane
  return QChar::isLetterOrNumber(c);
}

}  // namespace

void TTextCounts::AddParagraph(std::u16string_view text, int lines) {
  if (Paragraphs > 0) Characters += 2;  // CR LF before every paragraph but the first
  ++Paragraphs;
  Lines += lines;
  bool inWord = false;
  for (const char16_t c : text) {
    if (IsObjectPlaceholder(c)) continue;
    ++Characters;
    if (c == u' ' || c == u'\t') ++Blanks;
    const bool word = IsWordChar(c);
    if (word && !inWord) ++Words;
    inWord = word;
  }
}

void TTextCounts::Finish() {
  if (Lines <= 0) Lines = 1;
}

TTextCounts CountText(IParagraphWalker& walker) {
  TTextCounts counts;
  std::u16string_view text;
  int lines = 0;
  while (walker.Next(text, lines)) counts.AddParagraph(text, lines);
  counts.Finish();
  return counts;
}

TCountsUpdater::TCountsUpdater(TWalkerSource source, QObject* parent) : QObject(parent), m_source(std::move(source)) {
  m_timer.setInterval(0);
  connect(&m_timer, &QTimer::timeout, this, &TCountsUpdater::Slice);
}

void TCountsUpdater::Restart() {
  m_walker.reset();
  m_partial = TTextCounts();
  m_timer.start();
}

void TCountsUpdater::Slice() {
  if (m_walker == nullptr) {
    m_walker = m_source();
    if (m_walker == nullptr) {
      m_timer.stop();
      return;
    }
  }
  QElapsedTimer clock;
  clock.start();
  std::u16string_view text;
  int lines = 0;
  for (int n = 1;; ++n) {
    if (!m_walker->Next(text, lines)) {
      m_walker.reset();
      m_timer.stop();
      m_partial.Finish();
      m_counts = m_partial;
      emit Ready(m_counts);
      return;
    }
    m_partial.AddParagraph(text, lines);
    if (n % kParagraphsPerClockCheck == 0 && clock.elapsed() >= kSliceMilliseconds) return;
  }
}

}  // namespace zant
