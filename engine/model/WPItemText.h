// Small text forms used by the model: "name:value;" items, quoted strings, comma text and base64 data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zant {

// Kinds of values the item scanner returns.
enum class TWPItemKind {
  None = 0,    // no more items
  Word = 1,    // an unquoted value up to ";" (colour names and the like)
  Text = 2,    // a quoted or "[[...]]" bracketed value
  Number = 3,  // an integer
};

// Reads "name:value;" items from a text; never reads past its end.
class TWPItemScanner {
 public:
  explicit TWPItemScanner(std::string_view text) : m_text(text) {}
  // The next item; TWPItemKind::None when the text holds no more.
  TWPItemKind Next(std::string& name, std::string& text, long long& number);
  size_t Position() const { return m_pos; }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
};

// Appends "name:number;".
void AddItem(std::string& out, std::string_view name, long long number);
// Appends a string value in double quotes; a value holding a double quote is put in apostrophes, and one
// holding both is bracketed, so that the scanner gives back the same text.
void AddQuotedValue(std::string& out, std::string_view value);
// Appends "[[value]]".
void AddBracketedValue(std::string& out, std::string_view value);
// Appends "[[value]]" when the scanner gives that back exactly, else the value quoted.
void AddTextValue(std::string& out, std::string_view value);

// A string list as comma text: items with blanks, commas or quotes are double-quoted, quotes doubled.
std::string ToCommaText(const std::vector<std::string>& items);
std::vector<std::string> FromCommaText(std::string_view text);

// Base64 of the standard alphabet with "=" padding; groupsPerLine > 0 puts CR LF after that many groups.
std::string EncodeBase64(const uint8_t* data, size_t size, size_t groupsPerLine = 0);
// Decoding that skips every character outside the alphabet and stops at "=".
std::vector<uint8_t> DecodeBase64(std::string_view text);
// Decoding that accepts padded and unpadded text and white space, and fails on anything else.
bool DecodeBase64Strict(std::string_view text, std::vector<uint8_t>& out);

}  // namespace zant
