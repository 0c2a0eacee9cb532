// One interactive spelling check: walks a document's paragraphs word by word and finds unknown words.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zant {

// Where a word stands: its paragraph (index among the checked paragraphs) and its place in it.
struct TSpellWord {
  size_t paragraph = 0;
  size_t position = 0;
  size_t length = 0;
  std::u16string word;
};

// The ignore rules of the dialog's check boxes; words of three characters or fewer are always ignored.
struct TSpellIgnoreRules {
  bool upperCase = false;   // "Velký znaky"
  bool withNumbers = false; // "Slova s čísly"
  bool urlsAndPaths = false;// "Internet a cesty k souborům"
  bool html = false;        // "HT&ML kod"
};

bool SpellCanIgnore(std::u16string_view word, const TSpellIgnoreRules& rules);

// Words are runs of non-blank characters with the punctuation around them trimmed, so that addresses,
// paths and markup stay whole for the ignore rules.
std::vector<std::pair<size_t, size_t>> SpellCutWords(std::u16string_view paragraph);

class TSpellSession {
 public:
  using KnownWord = std::function<bool(std::u16string_view)>;

  explicit TSpellSession(KnownWord isKnown) : m_isKnown(std::move(isKnown)) {}

  void Start(std::vector<std::u16string> paragraphs);
  void SetRules(const TSpellIgnoreRules& rules) { m_rules = rules; }
  const TSpellIgnoreRules& Rules() const { return m_rules; }

  // The next word that is not known and not ignored, from where the check stands.
  std::optional<TSpellWord> NextUnknown();
  // The current word was replaced in the document: the session's copy and later places follow.
  void Replaced(const TSpellWord& word, std::u16string_view replacement);

 private:
  KnownWord m_isKnown;
  TSpellIgnoreRules m_rules;
  std::vector<std::u16string> m_paragraphs;
  size_t m_paragraph = 0;
  size_t m_position = 0;
};

}  // namespace zant
