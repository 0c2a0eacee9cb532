// The bullets and numbering dialog's logic: the tiles of each page (bullet styles, numbering styles, the
// outline levels of group 1), the tile of the cursor paragraph, new styles, and the attributes a chosen
// tile sets on the selected paragraphs. Qt-free.
#pragma once

#include <string>
#include <vector>

#include "WPParagraphPropLogic.h"

namespace zant {

enum TWPBulletPage { wbpBullets = 0, wbpNumbered = 1, wbpOutline = 2 };

struct TWPBulletTile {
  int StyleId = 0;  // 0 is the "none" tile
  int Group = 0, Level = 0;
  int Mode = 0;
  std::string Before, After, Font;
  // The sample number or bullet of the tile's first line.
  std::string Sample(int number) const;
};

// The numbering style editor's values.
struct TWPNumberStyleValues {
  int Mode = 1;  // wp_1
  std::string Before, After = ".)", Font;
  int Size = 0;  // points, 0 none
  int Indent = 0;
  bool Legal = false;  // prepend the numbers of the enclosing levels
  bool Grouped = false;
  bool operator==(const TWPNumberStyleValues&) const = default;
};

class TWPBulletLogic {
 public:
  void Load(TWPEditorCore& core);
  // The tiles of a page, the "none" tile first; the outline page is empty when there is no group 1.
  const std::vector<TWPBulletTile>& Tiles(int page) const { return m_tiles[page]; }
  bool HasOutline() const { return m_tiles[wbpOutline].size() > 1; }
  // The chosen style (0 none) and the page showing it.
  int Selected = 0;
  int Page = wbpBullets;
  // New ungrouped styles: a bullet of the character in the font (indent 360), a numbering of the mode
  // with the texts before and after. The tiles are rebuilt; the new style is selected.
  int AddBullet(TWPEditorCore& core, const std::string& font, char32_t character);
  int AddNumbering(TWPEditorCore& core, int mode, const std::string& before, const std::string& after);
  // The editor's values of a style, and the style changed to them.
  static TWPNumberStyleValues StyleValues(TWPEditorCore& core, int styleId);
  void EditStyle(TWPEditorCore& core, int styleId, const TWPNumberStyleValues& values);
  // The attribute changes of the selected tile.
  TWPParChanges Changes() const;

 private:
  const TWPBulletTile* Find(int styleId) const;
  std::vector<TWPBulletTile> m_tiles[3];
  std::vector<int> m_indentStyles;  // styles that define their own indents
};

}  // namespace zant
