/*
 * Picks the symbol dialog's starting font and character, finds the Unicode block of a character,
 * and puts symbols into the document. Loading fills Font and Character, and Block is derived from
 * the character. A successful InsertSymbol feeds the recent list, which is one list for the whole
 * process, shared by all TWPSymbolLogic objects and gone when the program ends.
 */
#include "WPSymbolLogic.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPEditorCore.h"
#include "WPUndo.h"

namespace zant {
namespace {

std::vector<TWPSymbol> g_recent;

// Characters above U+FFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper bits
// 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
std::u16string Utf16(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  c -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

}  // namespace

const std::vector<TWPUnicodeBlock>& SymbolBlocks() {
  static const std::vector<TWPUnicodeBlock> kBlocks = {
      {"Latin-1", 0x20, 0xFF},
      {"Latin Extended-A", 0x100, 0x17F},
      {"Greek", 0x370, 0x3FF},
      {"Cyrillic", 0x400, 0x4FF},
      {"General Punctuation", 0x2000, 0x206F},
      {"Currency Symbols", 0x20A0, 0x20CF},
      {"Letterlike Symbols", 0x2100, 0x214F},
      {"Arrows", 0x2190, 0x21FF},
      {"Mathematical Operators", 0x2200, 0x22FF},
      {"Box Drawing", 0x2500, 0x257F},
      {"Geometric Shapes", 0x25A0, 0x25FF},
      {"Miscellaneous Symbols", 0x2600, 0x26FF},
      {"Dingbats", 0x2700, 0x27BF},
      {"Private Use (symbol fonts)", 0xF020, 0xF0FF},
  };
  return kBlocks;
}

// Returns an index into SymbolBlocks. U+2022 gives 4; U+0180 lies in a gap between blocks and
// falls back to 0.
int TWPSymbolLogic::BlockOf(char32_t c) {
  const auto& blocks = SymbolBlocks();
  for (size_t i = 0; i < blocks.size(); ++i)
    if (c >= blocks[i].First && c <= blocks[i].Last) return static_cast<int>(i);
  return 0;
}

void TWPSymbolLogic::Load(TWPEditorCore& core) {
  TWPCurrentWritingmodeAttrInterface attributes(core.Cursor());
  int index = 0;
  std::string font;
  if (attributes.GetValue(WPAT_CharFont, index) && attributes.Props() != nullptr)
    font = attributes.Props()->FontName(index);
  if (font.empty() && core.Document().Props() != nullptr) font = core.Document().Props()->FontName(0);
  Load(font.empty() ? "Wingdings" : font, U'!');
}

void TWPSymbolLogic::Load(const std::string& font, char32_t character) {
  Font = font;
  Character = character;
  Block = BlockOf(character);
}

const std::vector<TWPSymbol>& TWPSymbolLogic::Recent() { return g_recent; }

// Erasing before inserting moves a repeated symbol to the front instead of listing it twice. Font
// and character must both match to count as the same symbol.
void TWPSymbolLogic::Remember(const TWPSymbol& symbol) {
  g_recent.erase(std::remove(g_recent.begin(), g_recent.end(), symbol), g_recent.end());
  g_recent.insert(g_recent.begin(), symbol);
  if (g_recent.size() > kRecentSymbols) g_recent.resize(kRecentSymbols);
}

void TWPSymbolLogic::ForgetRecent() { g_recent.clear(); }

bool InsertSymbol(TWPEditorCore& core, const std::string& font, char32_t character) {
  if (!core.EditingAllowed() || character == 0) return false;
  TWPCurrentWritingmodeAttrInterface attributes(core.Cursor());
  // Taken before SetFontName changes the attributes, so that SetIndex can put back the typing font
  // once the symbol is in, whether or not the insertion worked.
  const uint32_t saved = attributes.GetIndex();
  core.UndoStack().SetBreak();
  bool inserted = false;
  {
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    attributes.SetFontName(font);
    inserted = core.InsertText(Utf16(character));
    attributes.SetIndex(saved);
  }
  if (inserted) TWPSymbolLogic::Remember({font, character});
  core.ReformatAll();
  return inserted;
}

}  // namespace zant
