// The four counts of the status bar — characters, lines, blanks and words of the document's Unicode text —
// and the object that brings them up to date in slices, so that a long document never blocks the window.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "EditorDocument.h"

namespace zant {

struct TTextCounts {
  int64_t Characters = 0;  // of the Unicode text export: paragraphs joined by CR LF
  int64_t Lines = 0;       // laid-out lines of the text paragraphs
  int64_t Blanks = 0;      // blanks and tabs
  int64_t Words = 0;       // maximal runs of letters, digits, "-" and "_"
  int64_t Paragraphs = 0;

  // Counts one more paragraph.
  void AddParagraph(std::u16string_view text, int lines);
  // An empty or missing text still counts one line.
  void Finish();
  bool operator==(const TTextCounts&) const = default;
};

TTextCounts CountText(IParagraphWalker& walker);

// Recounts after every change, a slice of paragraphs at a time from the event loop; a change while counting
// starts over. Ready() reports each finished count.
class TCountsUpdater : public QObject {
  Q_OBJECT

 public:
  using TWalkerSource = std::function<std::unique_ptr<IParagraphWalker>()>;

  explicit TCountsUpdater(TWalkerSource source, QObject* parent = nullptr);

  // The document changed: the running count is dropped and a new one begins on the next turn of the event loop.
  void Restart();
  bool Busy() const { return m_timer.isActive(); }
  const TTextCounts& Counts() const { return m_counts; }

 signals:
  void Ready(const TTextCounts& counts);

 private:
  void Slice();

  TWalkerSource m_source;
  std::unique_ptr<IParagraphWalker> m_walker;
  TTextCounts m_partial;
  TTextCounts m_counts;
  QTimer m_timer;
};

}  // namespace zant
