/*
 * Turns the document's numbering styles into dialog tiles, and the chosen tile into paragraph
 * attributes. Load rebuilds the tiles from the style collection and takes the selection from the
 * cursor paragraph. The methods that change a style therefore write it first, then call Load, and
 * set Selected and Page last, because Load overwrites both.
 */
#include "WPBulletLogic.h"

#include <algorithm>

#include "WPAttrCodes.h"
#include "WPEditorCore.h"
#include "WPNumberStyles.h"
#include "WPParagraph.h"
#include "WPParagraphCommands.h"
#include "WPRTFProps.h"
#include "WPUtf8.h"

namespace zant {
namespace {

// Styles of this group fill the outline page; those of other groups except 0 get no tile.
constexpr int kOutlineGroup = 1;

std::string Utf8(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

}  // namespace

// A bullet shows its texts even when they are empty, while another text mode without texts falls
// through to NumberText. Where NumberText gives "2", the texts "(" and ")" make "(2)".
std::string TWPBulletTile::Sample(int number) const {
  if (StyleId == 0) return {};
  if (IsTextOrBulletMode(Mode) && (Mode == wp_bullet || !(Before + After).empty())) return Before + After;
  return Before + NumberText(number, Mode) + After;
}

void TWPBulletLogic::Load(TWPEditorCore& core) {
  // Each page starts with the "none" tile alone, which is why HasOutline asks for more than one
  // tile.
  for (auto& page : m_tiles) page.assign(1, TWPBulletTile{});
  m_indentStyles.clear();
  TWPRTFNumberStyleCollection& styles = core.Document().Props()->NumberStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const TWPRTFNumberingStyle* s = styles.NumberStyleAt(i);
    TWPBulletTile tile{s->ID(),    s->Group(), s->Level(), s->TextStyle().GetAttr(WPAT_NumberMode, 0),
                       s->TextB(), s->TextA(), s->Font()};
    int v = 0;
    // Only the presence of either indent counts; the value read into v is not used.
    if (s->TextStyle().HasAttr(WPAT_IndentLeft, v) || s->TextStyle().HasAttr(WPAT_IndentFirst, v))
      m_indentStyles.push_back(s->ID());
    if (tile.Group == kOutlineGroup && tile.Level >= 1 && tile.Level <= kMaxOutlineLevel)
      m_tiles[wbpOutline].push_back(tile);
    else if (tile.Group == 0)
      m_tiles[tile.Mode == wp_bullet ? wbpBullets : wbpNumbered].push_back(tile);
  }
  // Sorting starts after the first tile, so "none" stays in front; the page is never empty at this
  // point.
  std::sort(m_tiles[wbpOutline].begin() + 1, m_tiles[wbpOutline].end(),
            [](const TWPBulletTile& a, const TWPBulletTile& b) { return a.Level < b.Level; });
  Selected = 0;
  Page = wbpBullets;
  if (TParagraph* p = core.Cursor().ActiveParagraph()) {
    int id = 0;
    // A style without a tile, such as one of group 2, leaves the selection at 0.
    if (p->GetAttrFromStyle(WPAT_NumberStyle, id) && Find(id) != nullptr) Selected = id;
  }
  // Finds the page that shows the selected style. Style 0 is skipped because its tile is on all
  // three pages, and the first page stays.
  for (int page = 0; page < 3; ++page)
    if (Selected != 0 && Find(Selected) != nullptr)
      for (const TWPBulletTile& tile : m_tiles[page])
        if (tile.StyleId == Selected) Page = page;
}

// The pointer leads into m_tiles and is invalid after the next Load.
const TWPBulletTile* TWPBulletLogic::Find(int styleId) const {
  for (const auto& page : m_tiles)
    for (const TWPBulletTile& tile : page)
      if (tile.StyleId == styleId) return &tile;
  return nullptr;
}

int TWPBulletLogic::AddBullet(TWPEditorCore& core, const std::string& font, char32_t character) {
  const int id = core.Document().Props()->NumberStyles().FindOrAddNumberStyle(wp_bullet, Utf8(character), 0, 0, false,
                                                                              0, kDefaultNumberIndent, font, "");
  Load(core);
  Selected = id;
  Page = wbpBullets;
  return id;
}

int TWPBulletLogic::AddNumbering(TWPEditorCore& core, int mode, const std::string& before, const std::string& after) {
  const int id = core.Document().Props()->NumberStyles().FindOrAddNumberStyle(
      NumberStyleOfMode(mode), before, 0, 0, false, 0, kDefaultNumberIndent, "", after);
  Load(core);
  Selected = id;
  Page = wbpNumbered;
  return id;
}

TWPNumberStyleValues TWPBulletLogic::StyleValues(TWPEditorCore& core, int styleId) {
  TWPNumberStyleValues v;
  if (const TWPRTFNumberingStyle* s = core.Document().Props()->NumberStyles().NumberStyleById(styleId)) {
    // The values follow the order in which TWPNumberStyleValues declares its fields. An unknown
    // style skips this and gives the defaults.
    v = {s->TextStyle().GetAttr(WPAT_NumberMode, 0),
         s->TextB(),
         s->TextA(),
         s->Font(),
         s->Size(),
         s->Indent(),
         s->UsePrev(),
         s->Group() != 0};
  }
  return v;
}

// An empty font keeps the old one, and an indent of 0 removes the attribute instead of storing a
// zero. The selection is saved around Load, so editing a style does not choose it. The whole
// document is laid out again, since any paragraph may use the style.
void TWPBulletLogic::EditStyle(TWPEditorCore& core, int styleId, const TWPNumberStyleValues& v) {
  TWPRTFNumberingStyle* s = core.Document().Props()->NumberStyles().NumberStyleById(styleId);
  if (s == nullptr) return;
  s->SetStyle(NumberStyleOfMode(v.Mode));
  s->SetTextB(v.Before);
  s->SetTextA(v.After);
  if (!v.Font.empty()) s->SetFont(v.Font);
  s->SetSize(v.Size);
  if (v.Indent > 0)
    s->SetIndent(v.Indent);
  else
    s->TextStyle().DeleteAttr(WPAT_NumberINDENT);
  if (s->Group() != 0) s->SetUsePrev(v.Legal);
  const int selected = Selected, page = Page;
  Load(core);
  Selected = selected;
  Page = page;
  core.ReformatAll();
}

// Without a chosen tile both style and level become 0. A style with its own indents sets no
// paragraph indents, so they are not overridden. Other grouped styles indent by level, level 2 by
// twice kIndentStep, with the first line hanging back by kHangingIndent.
TWPParChanges TWPBulletLogic::Changes() const {
  const TWPBulletTile* tile = Find(Selected);
  if (Selected == 0 || tile == nullptr) return {{WPAT_NumberStyle, 0}, {WPAT_NumberLevel, 0}};
  const bool grouped = tile->Group != 0;
  const std::optional<int> level = grouped ? std::optional<int>(tile->Level) : std::nullopt;
  if (std::find(m_indentStyles.begin(), m_indentStyles.end(), Selected) != m_indentStyles.end())
    return {{WPAT_NumberStyle, Selected}, {WPAT_NumberLevel, level}};
  if (grouped)
    return {{WPAT_NumberStyle, Selected},
            {WPAT_NumberLevel, tile->Level},
            {WPAT_IndentLeft, tile->Level * kIndentStep},
            {WPAT_IndentFirst, -kHangingIndent}};
  // An ungrouped style: a hanging indent of one step from a zero indent.
  return {{WPAT_NumberStyle, Selected},
          {WPAT_NumberLevel, std::nullopt},
          {WPAT_IndentLeft, kHangingIndent},
          {WPAT_IndentFirst, -kHangingIndent}};
}

}  // namespace zant
