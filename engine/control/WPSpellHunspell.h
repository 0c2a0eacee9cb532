// The spelling and hyphenation service over the system's Hunspell dictionaries and hyphenation patterns.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "WPRTEPaint.h"
#include "WPSpellAsYouGo.h"

class Hunspell;

namespace zant {

// Owns one Hunspell instance per dictionary (Czech first, then English), the program's extra word
// lists, the user's own list (written back when a word is added), an ignore list and the hyphenation
// patterns. All words go in and out as UTF-16; dictionary encodings are converted here.
class TWPHunspellChecker {
 public:
  TWPHunspellChecker();
  ~TWPHunspellChecker();
  TWPHunspellChecker(const TWPHunspellChecker&) = delete;
  TWPHunspellChecker& operator=(const TWPHunspellChecker&) = delete;

  // Folders searched for "<lang>.aff"/"<lang>.dic": the system's Hunspell folders.
  static std::vector<std::string> DefaultDictionaryFolders();
  // Loads the first dictionary found for each language, in order; returns how many were loaded.
  int LoadDictionaries(const std::vector<std::string>& languages = {"cs_CZ", "en_US"},
                       const std::vector<std::string>& folders = DefaultDictionaryFolders());
  bool HasDictionary() const { return !m_dictionaries.empty(); }

  // A word list of the program's own: one word per line (UTF-8); a leading count line is skipped.
  bool LoadWordList(const std::string& path);
  // The user's own list: read now, and written back to this path whenever a word is added.
  bool LoadUserWordList(const std::string& path);
  bool AddToUserWordList(std::u16string_view word);
  bool IsUserWord(std::u16string_view word) const;
  const std::string& UserWordListPath() const { return m_userPath; }

  void Ignore(std::u16string_view word);  // kept in lower case, for the rest of the run
  bool IsIgnored(std::u16string_view word) const;

  // Whether a word is known to a dictionary, a word list or the ignore list.
  bool Check(std::u16string_view word) const;
  std::vector<std::u16string> Suggest(std::u16string_view word) const;

  // Hyphenation patterns ("hyph_cs_CZ.dic"): the default path is the system's folder.
  static std::string DefaultHyphenationPath();
  bool LoadHyphenation(const std::string& path = DefaultHyphenationPath());
  bool HasHyphenation() const { return m_hyphen != nullptr; }
  // 1-based positions of the word's characters before which a hyphen may stand, ascending.
  std::vector<int> HyphenPositions(std::u16string_view word) const;

 private:
  struct TDictionary;
  bool WriteUserWordList() const;

  std::vector<std::unique_ptr<TDictionary>> m_dictionaries;
  std::set<std::u16string> m_extraWords;
  std::set<std::u16string> m_userWords;
  std::vector<std::u16string> m_userOrder;
  std::set<std::u16string> m_ignored;
  std::string m_userPath;
  struct THyphenDict;
  THyphenDict* m_hyphen = nullptr;
  std::string m_hyphenEncoding;
};

// A word-check hook over the checker: unknown words are marked misspelled. The checker must outlive the hook.
TWPWordCheckHook MakeHunspellHook(const TWPHunspellChecker& checker);
// Line breaking's hyphenation over the checker's patterns: the places (characters before the break) where a
// word may be broken. Nothing is stored in the text. The checker must outlive the callback.
TWPRTFEngineBasis::THyphenationCallback MakeHunspellHyphenation(const TWPHunspellChecker& checker);

}  // namespace zant
