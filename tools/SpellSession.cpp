// The word walk of the interactive spelling check.
#include "SpellSession.h"

#include <QChar>
#include <QString>

namespace zant {

namespace {

// Cuts paragraphs into words and walks them for ones that are neither ignored nor known. Start
// takes copies of the paragraphs, NextUnknown moves a paragraph index and an offset through them,
// and Replaced keeps copy and offset true after an edit. Words are cut afresh on each call, so the
// offset is what prevents a second report.
bool IsBlank(char16_t c) { return QChar::isSpace(c) || c == 0 || c == u'\r' || c == u'\n'; }

// Punctuation that stands around words but is not part of them.
bool IsTrimmed(char16_t c) {
  static const std::u16string_view kTrimmed = u".,!?:;\"'()[]{}\u201E\u201C\u201D\u201A\u2018\u2019\u00AB\u00BB\u2026\u2013\u2014*";
  return kTrimmed.find(c) != std::u16string_view::npos;
}

}  // namespace

bool SpellCanIgnore(std::u16string_view word, const TSpellIgnoreRules& rules) {
  if (word.size() <= 3) return true;
  QString w = QString::fromUtf16(word.data(), static_cast<qsizetype>(word.size()));
  // A word without letters equals its own upper case, so 1234 is ignored under this rule too.
  if (rules.upperCase && w == w.toUpper()) return true;
  if (rules.withNumbers) {
    for (QChar c : w)
      if (c.isDigit() || c == '#' || c == '%') return true;
  }
  if (rules.urlsAndPaths && (w.contains('/') || w.contains(':') || w.contains('\\'))) return true;
  if (rules.html && (w.size() < 2 || w.startsWith('<') || w.endsWith('>') || (w.startsWith('&') && w.endsWith(';'))))
    return true;
  return false;
}

std::vector<std::pair<size_t, size_t>> SpellCutWords(std::u16string_view text) {
  std::vector<std::pair<size_t, size_t>> words;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    // From here both ends shrink inward: (ahoj), at 0 to 7 becomes ahoj at 1 with length 4.
    size_t end = pos;
    while (start < end && IsTrimmed(text[start])) ++start;
    // A character reference keeps its closing semicolon.
    bool reference = start < end && text[start] == u'&';
    while (end > start && IsTrimmed(text[end - 1]) && !(reference && text[end - 1] == u';')) --end;
    if (end > start) words.emplace_back(start, end - start);
  }
  return words;
}

void TSpellSession::Start(std::vector<std::u16string> paragraphs) {
  m_paragraphs = std::move(paragraphs);
  m_paragraph = 0;
  m_position = 0;
}

std::optional<TSpellWord> TSpellSession::NextUnknown() {
  for (; m_paragraph < m_paragraphs.size(); ++m_paragraph, m_position = 0) {
    const std::u16string& text = m_paragraphs[m_paragraph];
    for (auto [start, length] : SpellCutWords(text)) {
      // Words before the offset were dealt with by an earlier call.
      if (start < m_position) continue;
      std::u16string_view word(text.data() + start, length);
      if (SpellCanIgnore(word, m_rules) || (m_isKnown && m_isKnown(word))) continue;
      m_position = start + length;
      return TSpellWord{m_paragraph, start, length, std::u16string(word)};
    }
  }
  return std::nullopt;
}

void TSpellSession::Replaced(const TSpellWord& word, std::u16string_view replacement) {
  if (word.paragraph >= m_paragraphs.size()) return;
  std::u16string& text = m_paragraphs[word.paragraph];
  if (word.position + word.length > text.size()) return;
  text.replace(word.position, word.length, replacement);
  // The walk goes on after the new text, so the replacement is not checked itself: a 6-letter word
  // put at 10 resumes at 16.
  if (m_paragraph == word.paragraph) m_position = word.position + replacement.size();
}

}  // namespace zant
