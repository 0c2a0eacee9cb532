// Hunspell and libhyphen behind UTF-16 words; encodings converted with iconv at the boundary.
#include "WPSpellHunspell.h"

#include <hunspell/hunspell.hxx>
#include <hyphen.h>
#include <iconv.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <fstream>

#include "WPParagraph.h"
#include "WPTextPositions.h"

namespace zant {

namespace {

// Converts between UTF-8 and another encoding; an unconvertible word gives an empty result.
std::string Recode(const std::string& text, const std::string& from, const std::string& to) {
  // Equal names skip iconv, so the text comes back unchecked. Both names must be spelled alike for
  // this, which NormalisedEncoding sees to for UTF-8.
  if (from == to) return text;
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // Four output bytes per input byte plus 8 leave room to convert a word in one iconv call.
  // Running out of room would count as a failure too and give an empty result.
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

std::string Utf8(std::u16string_view word) {
  return QString::fromUtf16(word.data(), static_cast<qsizetype>(word.size())).toStdString();
}

std::u16string Utf16(const std::string& utf8) { return QString::fromStdString(utf8).toStdU16String(); }

std::u16string Lower(std::u16string_view word) {
  return QString::fromUtf16(word.data(), static_cast<qsizetype>(word.size())).toLower().toStdU16String();
}

// Brings the encoding names found in dictionary and pattern files to one spelling: "utf8" becomes
// "UTF-8", which Recode and HyphenPositions compare against, and a missing name is taken as
// ISO-8859-1.
std::string NormalisedEncoding(std::string encoding) {
  for (char& c : encoding) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (encoding == "UTF8") encoding = "UTF-8";
  if (encoding.empty()) encoding = "ISO-8859-1";
  return encoding;
}

}  // namespace

struct TWPHunspellChecker::TDictionary {
  std::unique_ptr<Hunspell> speller;
  std::string encoding;
};

struct TWPHunspellChecker::THyphenDict {
  HyphenDict* dict = nullptr;
};

TWPHunspellChecker::TWPHunspellChecker() = default;

// The pattern dictionary comes from libhyphen and must be released by its own function before the
// holder is deleted. The Hunspell instances go with their unique_ptrs.
TWPHunspellChecker::~TWPHunspellChecker() {
  if (m_hyphen) {
    hnj_hyphen_free(m_hyphen->dict);
    delete m_hyphen;
  }
}

std::vector<std::string> TWPHunspellChecker::DefaultDictionaryFolders() {
  return {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"};
}

int TWPHunspellChecker::LoadDictionaries(const std::vector<std::string>& languages,
                                         const std::vector<std::string>& folders) {
  int loaded = 0;
  for (const std::string& language : languages) {
    for (const std::string& folder : folders) {
      std::string aff = folder + "/" + language + ".aff", dic = folder + "/" + language + ".dic";
      // Both files must be in the same folder; an .aff in one and a .dic in another do not make a
      // dictionary.
      if (!QFileInfo(QString::fromStdString(aff)).isFile() || !QFileInfo(QString::fromStdString(dic)).isFile())
        continue;
      auto dictionary = std::make_unique<TDictionary>();
      dictionary->speller = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
      dictionary->encoding = NormalisedEncoding(dictionary->speller->get_dict_encoding());
      // Dictionaries are appended, so a further call adds to those already loaded. Their order
      // here is the order in which Check and Suggest ask them.
      m_dictionaries.push_back(std::move(dictionary));
      ++loaded;
      break;
    }
  }
  return loaded;
}

bool TWPHunspellChecker::LoadWordList(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  bool first = true;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine()).trimmed();
    // Hunspell's own .dic files start with a count and may carry "/flags" after a word.
    if (first && !line.isEmpty() && line.front().isDigit()) {
      bool number = false;
      // Only a first line that is a number as a whole is dropped: "52000" is skipped as the count,
      // while "3D" fails the conversion and stays a word.
      line.toInt(&number);
      first = false;
      if (number) continue;
    }
    first = false;
    qsizetype slash = line.indexOf('/');
    // "house/AB" is stored as "house". A line that begins with a slash is kept whole, since
    // cutting it would leave nothing.
    if (slash > 0) line.truncate(slash);
    if (!line.isEmpty()) m_extraWords.insert(line.toStdU16String());
  }
  return true;
}

bool TWPHunspellChecker::LoadUserWordList(const std::string& path) {
  // The path is kept even when the file cannot be opened, so the first word added later can create
  // the list.
  m_userPath = path;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty()) continue;
    std::u16string word = line.toStdU16String();
    // The set answers lookups and drops duplicates, while the vector keeps the file's order for
    // writing it back. Both must be changed together.
    if (m_userWords.insert(word).second) m_userOrder.push_back(word);
  }
  return true;
}

bool TWPHunspellChecker::WriteUserWordList() const {
  if (m_userPath.empty()) return false;
  // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
  // leaves the earlier list as it was. An earlier write error also makes commit return false.
  QSaveFile file(QString::fromStdString(m_userPath));
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const std::u16string& word : m_userOrder) {
    file.write(QString::fromStdU16String(word).toUtf8());
    file.write("\n");
  }
  return file.commit();
}

// False means that the word was empty, was already listed, or could not be written to disk. In the
// last case it still stays in memory and is accepted for the rest of the run.
bool TWPHunspellChecker::AddToUserWordList(std::u16string_view word) {
  std::u16string w(word);
  if (w.empty() || !m_userWords.insert(w).second) return false;
  m_userOrder.push_back(w);
  return WriteUserWordList();
}

bool TWPHunspellChecker::IsUserWord(std::u16string_view word) const { return m_userWords.count(std::u16string(word)) > 0; }

// Stored and looked up in lower case, so ignoring "Foo" also covers "FOO". The user's and the
// program's lists compare the exact case instead.
void TWPHunspellChecker::Ignore(std::u16string_view word) { m_ignored.insert(Lower(word)); }

bool TWPHunspellChecker::IsIgnored(std::u16string_view word) const { return m_ignored.count(Lower(word)) > 0; }

// The lists are asked before the dictionaries, and one dictionary that knows the word is enough. A
// dictionary whose encoding cannot express the word is passed over, so a word foreign to all of
// them counts as unknown.
bool TWPHunspellChecker::Check(std::u16string_view word) const {
  if (word.empty()) return true;
  std::u16string w(word);
  if (m_userWords.count(w) || m_extraWords.count(w) || IsIgnored(word)) return true;
  std::string utf8 = Utf8(word);
  for (const auto& dictionary : m_dictionaries) {
    std::string encoded = Recode(utf8, "UTF-8", dictionary->encoding);
    if (!encoded.empty() && dictionary->speller->spell(encoded)) return true;
  }
  return false;
}

std::vector<std::u16string> TWPHunspellChecker::Suggest(std::u16string_view word) const {
  std::vector<std::u16string> result;
  std::string utf8 = Utf8(word);
  for (const auto& dictionary : m_dictionaries) {
    std::string encoded = Recode(utf8, "UTF-8", dictionary->encoding);
    if (encoded.empty()) continue;
    for (const std::string& s : dictionary->speller->suggest(encoded)) {
      std::u16string suggestion = Utf16(Recode(s, dictionary->encoding, "UTF-8"));
      // A linear search drops repeats and keeps the order in which the dictionary ranks its
      // suggestions. Those that cannot be converted arrive empty and are left out.
      if (!suggestion.empty() && std::find(result.begin(), result.end(), suggestion) == result.end())
        result.push_back(suggestion);
    }
    if (!result.empty()) break;  // the first language that knows something answers
  }
  return result;
}

std::string TWPHunspellChecker::DefaultHyphenationPath() { return "/usr/share/hyphen/hyph_cs_CZ.dic"; }

bool TWPHunspellChecker::LoadHyphenation(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The first line of a pattern file names its encoding. It is read here because words must be
  // converted to it before they are matched.
  std::string encoding = NormalisedEncoding(file.readLine().trimmed().toStdString());
  HyphenDict* dict = hnj_hyphen_load(path.c_str());
  // The old patterns are released only after the new ones have loaded, so a failed call leaves the
  // previous hyphenation working.
  if (!dict) return false;
  if (m_hyphen) hnj_hyphen_free(m_hyphen->dict);
  else m_hyphen = new THyphenDict;
  m_hyphen->dict = dict;
  m_hyphenEncoding = encoding;
  return true;
}

std::vector<int> TWPHunspellChecker::HyphenPositions(std::u16string_view word) const {
  std::vector<int> positions;
  if (!m_hyphen || word.empty()) return positions;
  // Patterns are written for lower-case letters; an 8-bit pattern file keeps one byte per character.
  std::u16string lower = Lower(word);
  std::string encoded = Recode(Utf8(lower), "UTF-8", m_hyphenEncoding);
  bool utf8 = m_hyphenEncoding == "UTF-8";
  // In an 8-bit encoding, byte index and character index agree only when the sizes match.
  // Otherwise the positions would point at the wrong letters, so none are given.
  if (encoded.empty() || (!utf8 && encoded.size() != lower.size())) return positions;
  // libhyphen needs a buffer five bytes longer than the word.
  std::vector<char> hyphens(encoded.size() + 5, '\0');
  // The library may allocate these arrays to describe spelling changes at a break. Such changes
  // are not used here, but the arrays have to be freed by the caller.
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  if (hnj_hyphen_hyphenate2(m_hyphen->dict, encoded.c_str(), static_cast<int>(encoded.size()), hyphens.data(),
                            nullptr, &rep, &pos, &cut) != 0)
    return positions;
  // Map bytes back to characters: a UTF-8 pattern file counts bytes of multi-byte letters.
  int character = 0;
  for (size_t i = 0; i + 1 < encoded.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(encoded[i]);
    bool startsCharacter = !utf8 || (byte & 0xC0) != 0x80;
    if (startsCharacter) ++character;
    bool lastByteOfCharacter = !utf8 || (static_cast<unsigned char>(encoded[i + 1]) & 0xC0) != 0x80;
    // An odd value allows a break after this character, an even one forbids it. With one byte per
    // character, an odd value at i = 1 follows the second character and gives position 3, the
    // character that would start the next line.
    if (lastByteOfCharacter && (hyphens[i] & 1)) positions.push_back(character + 1);
  }
  if (rep) {
    for (size_t i = 0; i < encoded.size(); ++i) std::free(rep[i]);
    std::free(rep);
  }
  std::free(pos);
  std::free(cut);
  return positions;
}

TWPWordCheckHook MakeHunspellHook(const TWPHunspellChecker& checker) {
  // No hyphenation points are handed back here: marks in the text's attributes are what the writers store as
  // the author's optional hyphens, so points of the patterns would be saved into the document.
  return [&checker](TWPWordCheck& check) {
    // Without a dictionary nearly every word would be unknown, so nothing is marked at all.
    if (!checker.HasDictionary()) return;
    if (!checker.Check(check.Word)) check.Flags |= wpspMisspelled;
  };
}

TWPRTFEngineBasis::THyphenationCallback MakeHunspellHyphenation(const TWPHunspellChecker& checker) {
  return [&checker](TWPRTFDataBlock*, TParagraph& paragraph, int wordStart, int wordLength) {
    std::vector<int> cuts;
    // A word range that does not lie within the paragraph gives no cuts, which keeps the character
    // reads below in bounds.
    if (!checker.HasHyphenation() || wordStart < 0 || wordLength <= 0 || wordStart + wordLength > paragraph.CharCount())
      return cuts;
    // The letters of the word, without the punctuation that may follow them.
    int letters = 0;
    while (letters < wordLength && !IsLayoutWordSeparator(paragraph.CharItem(wordStart + letters))) ++letters;
    const std::u16string word(paragraph.Text().substr(static_cast<size_t>(wordStart), static_cast<size_t>(letters)));
    // HyphenPositions names the character after the break, while line breaking wants the number of
    // characters before it: position 3 becomes cut 2.
    for (int place : checker.HyphenPositions(word))
      if (place > 1) cuts.push_back(place - 1);
    return cuts;
  };
}

}  // namespace zant
