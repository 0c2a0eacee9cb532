// The tag scanner shared by the HTML and native-format readers: one tag, read from just after its "<",
// with its name, kind and attributes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zant {

class TWPCustomTextReader;
class TParagraph;

// What the scanner found after a "<".
enum TWPHTMLTagKind : int {
  wptagNone = 0,        // not a tag: the bytes after "<" were given back
  wptagEmpty = 1,       // "<name .../>" (the reader also treats some names this way)
  wptagStart = 2,       // "<name ...>"
  wptagEnd = 3,         // "</name>"
  wptagProcessing = 5,  // "<?name ...?>"
  wptagComment = 6,     // "<!-- ... -->" or "<![ ... >": the text is kept in pieces as values
};

class TWPCustomHTMLTag {
 public:
  // Names of this length or longer are no tag names.
  static constexpr size_t kMaxNameLength = 50;
  static constexpr size_t kMaxAttributeNameLength = 50;
  // Attributes beyond this count are read over and dropped.
  static constexpr size_t kMaxAttributes = 1000;
  // Longer values are cut (the rest is read over); room for pictures given as data addresses.
  static constexpr size_t kMaxValueSize = size_t{64} << 20;
  // Comment text kept, in pieces of kPieceSize bytes; the rest is read over.
  static constexpr size_t kMaxCommentSize = size_t{1} << 20;
  static constexpr size_t kPieceSize = 1000;

  // Reads a tag from the reader's input positioned just after "<". Never null: a kind of wptagNone means
  // the bytes were given back and the "<" is text.
  static std::unique_ptr<TWPCustomHTMLTag> ReadTag(TWPCustomTextReader& reader);
  // The same on text in memory; `pos` is just after "<" and is moved behind the tag (left as it was for
  // wptagNone).
  static std::unique_ptr<TWPCustomHTMLTag> ReadTag(std::string_view text, size_t& pos);
  // The same into an existing tag, which keeps its storage (for readers that scan many tags).
  static void ReadTag(std::string_view text, size_t& pos, TWPCustomHTMLTag& into);
  // Back to an empty tag of kind wptagNone.
  void Clear();

  TWPHTMLTagKind Kind() const { return m_kind; }
  void SetKind(TWPHTMLTagKind kind) { m_kind = kind; }
  // The name as written, and in lower case.
  const std::string& Name() const { return m_name; }
  const std::string& LowerName() const { return m_lowerName; }
  void SetName(std::string_view name);
  // The lower-case name equals `lowerName` exactly.
  bool IsTag(std::string_view lowerName) const { return m_lowerName == lowerName; }

  bool HasAttribute(std::string_view lowerName) const { return Find(lowerName) >= 0; }
  // The value without one leading and one trailing quote.
  std::string GetAttribute(std::string_view lowerName, std::string_view defaultValue = {}) const;
  // The value as a decimal integer, quotes removed; the default when it is none.
  int GetAttributeInt(std::string_view lowerName, int defaultValue) const;
  // GetAttribute with character references and "%hh" escapes decoded (for file names), as UTF-8.
  std::string GetAttributeDecoded(std::string_view lowerName, std::string_view defaultValue = {}) const;
  // GetAttribute with character references decoded, as UTF-8 (for texts and addresses).
  std::string GetAttributeText(std::string_view lowerName, std::string_view defaultValue = {}) const;
  size_t AttributeCount() const { return m_used; }
  const std::string& AttributeName(size_t index) const { return m_names[index]; }
  // The value as written (quotes kept).
  const std::string& AttributeValue(size_t index) const { return m_values[index]; }
  int AttributeIntAt(size_t index, int defaultValue) const;
  void AddAttribute(std::string_view lowerName, std::string_view value);

  // A comment's or declaration's text, its pieces joined.
  std::string Text() const;

  // For an opened container tag: the paragraph and nesting depth current when it was opened.
  TParagraph* OpenedParagraph = nullptr;
  int OpenedDepth = 0;

 private:
  int Find(std::string_view lowerName) const;
  template <class Source>
  friend void ScanTag(Source& source, TWPCustomHTMLTag& tag);

  TWPHTMLTagKind m_kind = wptagNone;
  std::string m_name;
  std::string m_lowerName;
  std::vector<std::string> m_names;
  std::vector<std::string> m_values;
  size_t m_used = 0;  // attributes in use; the strings beyond stay for the next tag read into this one
};

// Removes one leading and one trailing double or single quote.
std::string_view UnquoteHTMLValue(std::string_view value);

}  // namespace zant
