// RTF reader: text boxes. A shape's text becomes positioned paragraphs placed by the shape's
// rectangle, with its fill as the paragraphs' background and its outline as their border.
#include "WPFrameAttrs.h"
#include "WPIOReadRTFImpl.h"

namespace zant {

namespace {
constexpr int kEmuPerTwip = 635;
constexpr int kMaxBorderTwips = 75;
constexpr int kMaxInsetTwips = 31680;
constexpr int kWrapTopBottom = 1;
constexpr int kWrapNone = 3;
constexpr int kShapeRectangle = 1;
constexpr int64_t kMaxShapeNumber = 0x7FFFFFF;
}  // namespace

// The text of a shape in the body goes into a block of its own; headers and footers keep dropping it.
void TWPRTFReader::TImpl::StartShapeText() {
  TGroupState& state = State();
  state.Dest = dShapeText;
  if (!m_shape.Active || m_shape.TextBlock != nullptr || m_blockSaves > 0 || m_opt.OnlyBody) return;
  TWPRTFDataBlock* block = m_doc.AddBlock(wpIsFootnote, wpraIgnored, std::string());
  if (block == nullptr) return;
  m_shape.TextBlock = block;
  EnterBlock(*block);
  state.Dest = dBody;
}

// Fill and outline properties of the shape; false for properties that are not about its look.
bool TWPRTFReader::TImpl::ApplyShapeLook(std::string_view name, std::string_view value) {
  // Colours are red + green * 256 + blue * 65536, larger than the other values' limit.
  int64_t wide = 0;
  for (size_t i = 0; i < value.size() && value[i] >= '0' && value[i] <= '9' && wide <= kMaxShapeNumber; ++i) {
    wide = wide * 10 + (value[i] - '0');
  }
  const int number = static_cast<int>(std::min<int64_t>(wide, kMaxShapeNumber));
  if (name == "shapeType") m_shape.ShapeType = number;
  else if (name == "fillColor") m_shape.FillColor = number;
  else if (name == "fFilled") m_shape.Filled = number != 0;
  else if (name == "lineColor") m_shape.LineColor = number;
  else if (name == "fLine") m_shape.Lined = number != 0;
  else if (name == "lineWidth") m_shape.LineWidth = std::max(number, 0);
  else if (name == "dxTextLeft") m_shape.InsetLeft = std::max(number, 0);
  else if (name == "dyTextTop") m_shape.InsetTop = std::max(number, 0);
  else if (name == "dxTextRight") m_shape.InsetRight = std::max(number, 0);
  else if (name == "dyTextBottom") m_shape.InsetBottom = std::max(number, 0);
  else return false;
  return true;
}

// Gives one paragraph of a text box the box's place, width, wrap, fill and outline.
void TWPRTFReader::TImpl::FrameShapeParagraph(TParagraph& par, bool first, bool last) {
  int rect[4];
  for (int i = 0; i < 4; ++i) rect[i] = std::clamp(m_shape.Rect[i], -kFrameMaxTwips, kFrameMaxTwips);
  const int horz = m_shape.HorzRef == 0 ? kFrameHorzPage : (m_shape.HorzRef == 3 ? kFrameHorzMargin : kFrameHorzColumn);
  const int vert = m_shape.VertRef == 0 ? kFrameVertPage : (m_shape.VertRef == 1 ? kFrameVertMargin : kFrameVertParagraph);
  par.SetAttr(WPAT_ParFlags, par.GetAttr(WPAT_ParFlags, 0) | kParFlagTextBox);
  par.SetAttr(WPAT_Box_HPositionMode, horz);
  par.SetAttr(WPAT_Box_VPositionMode, vert);
  par.SetAttr(WPAT_Box_XPos, std::min(rect[0], rect[2]));
  par.SetAttr(WPAT_Box_Align, 0);
  par.SetAttr(WPAT_Box_YPos, std::min(rect[1], rect[3]));
  par.SetAttr(WPAT_BoxWidth, std::abs(rect[2] - rect[0]));
  par.SetAttr(WPAT_BoxHeight, std::abs(rect[3] - rect[1]));
  if (m_shape.WrapKind == kWrapTopBottom) par.SetAttr(WPAT_Box_NoWrapMode, kFrameNoTextBeside);
  else if (m_shape.WrapKind == kWrapNone) par.SetAttr(WPAT_Box_NoWrapMode, kFrameTextThrough);
  const int insets[4] = {m_shape.InsetLeft, m_shape.InsetTop, m_shape.InsetRight, m_shape.InsetBottom};
  static constexpr int kPadding[4] = {kAttrPaddingLeft, kAttrPaddingTop, kAttrPaddingRight, kAttrPaddingBottom};
  for (int s = 0; s < 4; ++s) {
    if ((s == 1 && !first) || (s == 3 && !last)) continue;
    par.SetAttr(kPadding[s], std::min(insets[s] / kEmuPerTwip, kMaxInsetTwips));
  }
  if (m_shape.Filled) par.SetAttr(kAttrBGColor, m_props.FindOrAddColor(static_cast<uint32_t>(m_shape.FillColor & 0xFFFFFF)));
  if (!m_shape.Lined) return;
  const int width = std::clamp(m_shape.LineWidth / kEmuPerTwip, 1, kMaxBorderTwips);
  const int color = m_props.FindOrAddColor(static_cast<uint32_t>(m_shape.LineColor & 0xFFFFFF));
  for (int s = 0; s < 4; ++s) {
    par.SetAttr(kAttrBorderTypeL + s, 0);
    par.SetAttr(kAttrBorderWidthL + s, width);
    par.SetAttr(kAttrBorderColorL + s, color);
  }
  par.SetAttr(kAttrBorderFlags, 15);
}

// The top-level paragraph of the body the shape is anchored in; null when the body has none open.
TParagraph* TWPRTFReader::TImpl::ShapeAnchor() const {
  TParagraph* anchor = m_par;
  while (anchor != nullptr && anchor->ParentPar() != nullptr) anchor = anchor->ParentPar();
  return anchor != nullptr && anchor->Block() == m_block ? anchor : nullptr;
}

// A shape's paragraph stands before its anchor paragraph, or at the body's end.
void TWPRTFReader::TImpl::InsertAtShapeAnchor(TParagraph* anchor, TParagraph& par) {
  if (anchor != nullptr) {
    anchor->InsertBefore(&par);
  } else {
    m_block->AppendParagraph(&par);
    m_lastTop = m_block->LastPar();
  }
}

// Moves the text box's paragraphs before the top-level paragraph the shape is anchored in.
void TWPRTFReader::TImpl::PlaceShapeText() {
  TWPRTFDataBlock* block = m_shape.TextBlock;
  m_shape.TextBlock = nullptr;
  TParagraph* anchor = ShapeAnchor();
  bool first = true;
  for (TParagraph* par = block->FirstPar(); par != nullptr; par = block->FirstPar()) {
    par->Unlink();
    // A frame holds paragraphs only: a table of the box flows with the body's text instead.
    if (!par->IsTable()) FrameShapeParagraph(*par, first, block->FirstPar() == nullptr);
    first = false;
    InsertAtShapeAnchor(anchor, *par);
  }
  m_doc.DeleteBlock(block);
}

// A rectangle without text is an empty text box: its fill and outline at the shape's place and size.
void TWPRTFReader::TImpl::PlaceShapeRectangle() {
  if (m_shape.ShapeType != kShapeRectangle || m_blockSaves > 0 || m_opt.OnlyBody || m_block == nullptr) return;
  m_shape.InsetLeft = m_shape.InsetTop = m_shape.InsetRight = m_shape.InsetBottom = 0;
  TParagraph* par = TParagraph::CreateParagraph(m_block->Props(), m_block);
  FrameShapeParagraph(*par, true, true);
  InsertAtShapeAnchor(ShapeAnchor(), *par);
}

}  // namespace zant
