// The symbol dialog's logic: the starting font, the Unicode blocks shown in the grid, the recent symbols of
// this run, and inserting a character in its font at the cursor without changing the typing font. Qt-free.
#pragma once

#include <string>
#include <vector>

namespace zant {

class TWPEditorCore;

struct TWPUnicodeBlock {
  const char* Name;
  char32_t First;
  char32_t Last;
};
// The blocks the grid offers; the first is the characters 32 to 255.
const std::vector<TWPUnicodeBlock>& SymbolBlocks();
constexpr int kSymbolColumns = 32;
constexpr size_t kRecentSymbols = 16;

struct TWPSymbol {
  std::string Font;
  char32_t Character = 0;
  bool operator==(const TWPSymbol&) const = default;
};

class TWPSymbolLogic {
 public:
  // The font at the cursor, else the document's default font, else "Wingdings".
  void Load(TWPEditorCore& core);
  // Not bound to an editor: the given font and character.
  void Load(const std::string& font, char32_t character);
  std::string Font;
  char32_t Character = 0;
  int Block = 0;
  // The block holding the character (the first when none does).
  static int BlockOf(char32_t character);
  // The recent symbols of this run, newest first.
  static const std::vector<TWPSymbol>& Recent();
  static void Remember(const TWPSymbol& symbol);
  static void ForgetRecent();
};

// Inserts the character in the font at the cursor as one undo step; the typing attributes stay as they were.
bool InsertSymbol(TWPEditorCore& core, const std::string& font, char32_t character);

}  // namespace zant
