// The RTF reader's working state: group stack, destinations and the handlers of the keyword groups.
// Private to the reader's source files.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "WPIOReadRTF.h"
#include "WPCodePages.h"
#include "WPCursor.h"
#include "WPOBJ_Image.h"
#include "WPRTFSection.h"
#include "WPNumberStyles.h"
#include "WPObjectRecord.h"
#include "WPStyleSheet.h"
#include "WPTextObj.h"
#include "WPVariables.h"
#include "WPIORTFKeywords.h"
#include "WPUtf8.h"

namespace zant {

namespace rtfread {

// Paragraph attribute codes the reader sets.
constexpr int kAttrIndentLeft = 17, kAttrIndentRight = 18, kAttrIndentFirst = 19;
constexpr int kAttrSpaceBefore = 20, kAttrSpaceAfter = 21, kAttrLineHeight = 22, kAttrSpaceBetween = 23;
constexpr int kAttrPaddingLeft = 24, kAttrPaddingRight = 25, kAttrPaddingTop = 26, kAttrPaddingBottom = 27;
constexpr int kAttrAlignment = 29, kAttrVertAlignment = 30;
constexpr int kAttrNumberLevel = 32;
constexpr int kAttrBGColor = 50, kAttrFGColor = 51, kAttrShadingValue = 52, kAttrShadingType = 53;
constexpr int kAttrBorderTypeL = 60, kAttrBorderWidthL = 66, kAttrBorderColorL = 72;
constexpr int kAttrBorderTypeH = 78, kAttrBorderWidthH = 79, kAttrBorderColorH = 80;
constexpr int kAttrBorderTypeV = 81, kAttrBorderWidthV = 82, kAttrBorderColorV = 83;
constexpr int kAttrBorderTypeBar = 84, kAttrBorderWidthBar = 85, kAttrBorderColorBar = 86;
constexpr int kAttrBorderFlags = 90, kAttrParProtected = 92, kAttrParKeep = 93, kAttrParKeepN = 94;
constexpr int kAttrBoxWidth = 104, kAttrBoxMinHeight = 107, kAttrBoxMaxHeight = 109;
constexpr int kAttrBoxWidthPC = 119, kAttrBoxMarginLeft = 120;
constexpr int kAttrNoWrap = 125, kAttrParID = 126, kAttrParFlags = 127;
constexpr int kAttrParFormat = 152, kAttrParIsOutline = 160, kAttrMaxPar = 162;
constexpr int kAttrCellSpaceL = 170, kAttrCellSpaceR = 171, kAttrCellSpaceT = 172, kAttrCellSpaceB = 173;
constexpr int kAttrCellFlags = 174;
constexpr int kMaxSectionColumns = 20;  // as many as pagination lays out
constexpr size_t kMaxObjectsPerParagraph = 65535;
constexpr size_t kMaxDocVars = 100000;
constexpr char kDocVarPartMark = '\x01';  // between the parts of a document variable in the text buffer

// The decimal separator of a language number: a point for English, the East Asian languages, Thai, Hebrew
// and Arabic, a comma for the others.
inline char16_t DecimalSeparatorOf(int language) {
  switch (language & 0x3FF) {
    case 0x01: case 0x04: case 0x09: case 0x0D: case 0x11: case 0x12: case 0x1E: case 0x20: case 0x21: case 0x39:
      return u'.';
    default:
      return u',';
  }
}
constexpr size_t kMaxStyles = 100000;
constexpr int kRtfDefaultFontSize = 1200;  // 1/100 point

// Destination codes: what the text of a group is collected as.
enum TDest : uint8_t {
  dBody = 0,
  dSkip = 1,
  dFieldResult = 3,
  dFontTable = 5,
  dColorTable = 6,
  dNestTableProps = 7,
  dPicture = 8,
  dPicName = 9,
  dPicSource = 10,
  dField = 11,
  dFieldInst = 12,
  dParName = 14,
  dTableName = 15,
  dCellName = 16,
  dCellCommand = 17,
  dStyleSheet = 19,
  dListTable = 20,
  dList = 21,
  dListName = 22,
  dListLevel = 23,
  dListOverride = 24,
  dListOverrideTable = 25,
  dLevelText = 26,
  dLevelNumbers = 27,
  dPn = 28,
  dPnTextAfter = 29,
  dPnTextBefore = 30,
  dPnLevel = 31,
  dInfo = 33,
  dUserProps = 34,
  dPropName = 35,
  dPropValue = 36,
  dFootnote = 37,
  dBookmark = 40,
  dMergePar = 45,
  dElementName = 50,
  dShapeInst = 51,
  dShapeResult = 52,
  dShapeText = 53,
  dShapeProp = 54,
  dShapeName = 55,
  dShapeValue = 56,
  dBinInfo = 60,
  dFormFieldData = 61,
  dBinData = 62,
  dFormFieldName = 63,
  dFormFieldDefault = 64,
  dFormFieldFormat = 65,
  dDocVar = 66,
};

// Whether text of the destination goes into paragraphs.
inline bool IsTextDest(uint8_t dest) { return dest == dBody || dest == dFieldResult || dest == dField || dest == dFootnote; }
// Whether the destination collects its text into the reader's text buffer.
inline bool IsBufferDest(uint8_t dest) {
  switch (dest) {
    case dFieldInst: case dPicName: case dPicSource: case dParName: case dTableName: case dCellName:
    case dCellCommand: case dListName: case dLevelText: case dLevelNumbers: case dPnTextAfter: case dPnTextBefore: case dInfo:
    case dPropName: case dPropValue: case dBookmark: case dMergePar: case dElementName: case dFormFieldName:
    case dFormFieldDefault: case dFormFieldFormat: case dStyleSheet: case dShapeName: case dShapeValue:
    case dDocVar:
      return true;
    default:
      return false;
  }
}

// One byte of 8-bit text in a code page; bytes a page leaves unassigned keep their own value.
inline char16_t DecodeByte(int codePage, uint8_t byte) {
  if (byte < 128) return byte;
  const char16_t ch = IsDoubleByteCodePage(codePage) ? DoubleByteSingleToUnicode(codePage, byte)
                                                      : SingleByteToUnicode(IsSingleByteCodePage(codePage) ? codePage : 1252, byte);
  return ch == u'\uFFFD' ? static_cast<char16_t>(byte) : ch;
}

inline char16_t DecodePair(int codePage, uint8_t lead, uint8_t trail) {
  const char16_t ch = DoubleBytePairToUnicode(codePage, lead, trail);
  return ch == 0 ? u'\uFFFD' : ch;
}

// The code page of a font charset; the default and symbol charsets (1, 2) need none.
inline int FontCodePage(int charset) { return charset == 1 || charset == 2 ? 0 : CharsetCodePage(charset); }

// Character attribute values, by record index, kept as 16-bit values.
inline void SetCharValue(CharAttrRecord& record, int code, int value) { record.Set(code, value & 0xFFFF); }

inline void SetStyleBit(CharAttrRecord& record, int bit, bool on) {
  const uint16_t mask = static_cast<uint16_t>(1u << bit);
  const uint16_t setMask = record.Has(WPAT_CharStyleMask) ? record.Value(WPAT_CharStyleMask) : 0;
  const uint16_t onMask = record.Has(WPAT_CharStyleON) ? record.Value(WPAT_CharStyleON) : 0;
  record.Set(WPAT_CharStyleMask, setMask | mask);
  record.Set(WPAT_CharStyleON, on ? (onMask | mask) : (onMask & ~mask));
}

inline void SetEffectBit(CharAttrRecord& record, int bit, bool on) {
  const uint16_t value = record.Has(WPAT_CharEffect) ? record.Value(WPAT_CharEffect) : 0;
  const uint16_t mask = static_cast<uint16_t>(1u << bit);
  record.Set(WPAT_CharEffect, on ? (value | mask) : (value & ~mask));
}

inline std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

inline std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Splits off the first word of a field instruction; a word may be double-quoted.
inline std::string_view NextWord(std::string_view& text) {
  text = TrimView(text);
  if (text.empty()) return {};
  if (text.front() == '"') {
    const size_t end = text.find('"', 1);
    std::string_view word = text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return word;
  }
  size_t end = 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
  std::string_view word = text.substr(0, end);
  text = text.substr(end);
  return word;
}

// Fields whose result is computed when shown: one object stands for the field, its stored result kept in it.
inline bool IsPageLikeField(std::string_view name) {
  return name == "PAGE" || name == "NEXTPAGE" || name == "PRIORPAGE" || name == "NUMPAGES" || name == "DATE" ||
         name == "TIME" || name == "SECTIONPAGES" || name == "SECTION" || name == "CREATEDATE" ||
         name == "SAVEDATE" || name == "PRINTDATE" || name == "PARNUM" || name == "SYMBOL" || name == "FORMCHECKBOX" ||
         name == "EQ";
}

constexpr size_t kMaxStoredResult = 4096;  // bytes of a computed field's stored result kept

// One cell of a row definition.
struct TCellDef {
  int Right = 0;
  int PreferredWidth = 0;
  int WidthUnit = 0;
  bool MergeFirst = false, Merged = false, VMergeFirst = false, VMerged = false;
  int Padding[4] = {0, 0, 0, 0};      // left, top, right, bottom
  int PaddingUnit[4] = {0, 0, 0, 0};  // 3: twips, the only unit that takes effect
  std::vector<uint32_t> Attrs;  // cell attribute slots (borders, shading, padding, alignment)
};

// Table state of one nesting level.
struct TTableLevel {
  TParagraph* Table = nullptr;
  TParagraph* LastRow = nullptr;
  std::unique_ptr<TWPTableRowStyle> Builder;
  TParagraph* Cell = nullptr;       // the open cell, or null between cells
  TParagraph* CellLast = nullptr;   // last paragraph of the open cell's own text
  bool CellTextUsed = false;        // the cell paragraph itself already holds a finished paragraph
  int CellIndex = 0;
  std::vector<TCellDef> Defs;
  std::vector<uint32_t> RowAttrs;
  int RowLeft = 0, RowHeight = 0, Gap = 0, RowFlags = 0, RowWidth = 0, RowWidthUnit = 0;
  int Padding[4] = {0, 0, 0, 0}, PaddingUnit[4] = {0, 0, 0, 0};
  int Spacing[4] = {0, 0, 0, 0}, SpacingUnit[4] = {0, 0, 0, 0};
  bool RowDefRead = false;

  void ResetRowDef() {
    Defs.clear();
    RowAttrs.clear();
    for (int i = 0; i < 4; ++i) Padding[i] = PaddingUnit[i] = Spacing[i] = SpacingUnit[i] = 0;
    RowLeft = RowHeight = Gap = RowFlags = RowWidth = RowWidthUnit = 0;
    RowDefRead = true;
  }
};

// The state RTF scopes to one brace group.
struct TGroupState {
  CharAttrRecord Char;
  std::vector<uint32_t> ParAttrs;
  std::vector<uint32_t> Tabs;  // tab stop entries for the next paragraph
  uint8_t Dest = dBody;
  uint8_t ParentDest = dBody;
  bool InTable = false;
  int TableLevel = 0;
  int CodePage = 1252;
  int FontCharset = -1;
  bool SymbolFont = false;
  int UnicodeSkip = 1;
  int StyleNumber = 0;
  int ListOverride = 0;  // "ls" number of the paragraph; 0 none
  int ListLevel = 0;     // "ilvl"
  int BorderSide = -1;     // 0..3 sides, 8 bar, 100+ row sides, 200+ cell sides; -1 none
  bool StyleDefinition = false;
  // For header, footer and footnote groups: where the reader returns when the group closes.
  bool SavesBlock = false;
  TWPRTFDataBlock* SavedBlock = nullptr;
  TParagraph* SavedPar = nullptr;
  bool RightToLeft = false;  // "rtlpar" until "ltrpar" or "pard"
  bool ParHidden = false;    // "wpparhide" until "pard"
};

inline void SetSlot(std::vector<uint32_t>& slots, int code, int value) {
  const uint32_t slot = MakeAttrSlot(code, value);
  for (uint32_t& existing : slots) {
    if (AttrSlotCode(existing) == code) {
      existing = slot;
      return;
    }
  }
  slots.push_back(slot);
}

inline bool HasSlot(const std::vector<uint32_t>& slots, int code) {
  return std::any_of(slots.begin(), slots.end(), [code](uint32_t s) { return AttrSlotCode(s) == code; });
}

inline void DeleteSlot(std::vector<uint32_t>& slots, int code) {
  slots.erase(std::remove_if(slots.begin(), slots.end(), [code](uint32_t s) { return AttrSlotCode(s) == code; }),
              slots.end());
}

// Field in progress.
struct TFieldState {
  int Depth = 0;  // group depth of the field group
  std::string Instruction;
  std::string Name;
  bool HideResult = false;  // computed when shown: the stored result goes into the field object
  bool PictureResult = false;  // an INCLUDEPICTURE whose file was loaded stands for the result
  bool InstructionRead = false;
  const TWPRTFDataBlock* OpenBlock = nullptr;  // where the opening object of the pair was placed
  const TParagraph* OpenCell = nullptr;
  std::string Result;  // the stored result of a computed field (UTF-8)
  TWPTextObjType PairKind = wpobjTextObject;  // kind of the pair around the result, when PairId is set
  bool ResultStarted = false;
  bool ClosedWithItsText = false;  // the result's closing object went where the text it began in ended
  int PairId = 0;  // pair id of the opening object placed before the result, 0 when none
  std::string FormName, FormDefault, FormFormat;  // of a form field
  TParagraph* Paragraph = nullptr;
  int Position = 0;
  // An engine object written as a field: its kind from "wpfopen"/"wpfclose" (both for a single object).
  int ObjOpen = -1, ObjClose = -1;
  int ObjIParam = 0, ObjFrame = 0, ObjMode = 0;
};

struct TFontEntry {
  int Index = -1;
  int Charset = -1;
  int CodePage = 0;
  bool Symbol = false;
};

}  // namespace rtfread

using namespace rtfread;

// The working state of one parse.
class TWPRTFReader::TImpl {
 public:
  TImpl(TWPRTFReader& owner, TWPRTFDataBlock* block)
      : m_owner(owner),
        m_opt(owner.m_options),
        m_doc(owner.Document()),
        m_props(owner.Props()),
        m_cache(m_props.AttrCache()),
        m_keywords(TWPRTFKeywordTable::Instance()),
        m_block(block) {
    m_fonts.resize(kDirectFontNumbers);
    m_colors.reserve(64);
    m_stack.resize(16);
    m_codePage = m_opt.CodePage > 0 ? m_opt.CodePage : 1252;
    m_stack[0].CodePage = m_codePage;
    m_levels.resize(1);
  }

  void Run(std::string_view data);

 private:
  // Tokenizer helpers.
  bool ReadControlWord(std::string_view& word, bool& hasParam, int32_t& param);
  void HandleControlSymbol(uint8_t c);
  void HandleKeyword(std::string_view word, bool hasParam, int32_t param);
  void PushGroup();
  void PopGroup();
  TGroupState& State() { return m_stack[m_depth]; }

  // Characters.
  void AppendByte(uint8_t byte, bool escaped);
  void AppendUnicode(char16_t ch);
  void AppendTextChar(char16_t ch);
  void AppendStoredResult(TFieldState& field, char16_t ch);
  void AppendAsciiRun();
  void BufferChars(TParagraph* par, const char16_t* chars, int count, uint32_t attr);
  void FlushText();
  TWPTextObj* AppendObject(TWPTextObjType type, bool paired, bool closing, int pairId);
  void AppendToBuffer(uint32_t cp);
  uint32_t CurrentAttr();

  // Destinations and properties, each handed to the handler of its keyword group.
  void StartDestination(const TWPRTFTagParams& tag, int32_t param, bool starred);
  void DoProperty(TWPRTFKeywordGroup group, uint32_t action, uint32_t extra, int32_t param);
  void FinishGroup(uint8_t oldDest, uint8_t newDest, const TGroupState& closing);
  void SkipGroup() { State().Dest = dSkip; }
  // A destination whose text is collected in the text buffer.
  void BufferGroup(uint8_t dest) {
    State().Dest = dest;
    m_buffer.clear();
  }
  // Fonts, colours, code pages and document information.
  void DocumentProperty(uint32_t action, int32_t param);
  void SetDocumentCodePage(int32_t param);
  void DocumentDestination(const TWPRTFTagParams& tag, int32_t param, bool starred);
  void FinishDocumentGroup(uint8_t oldDest);
  void FinishDocumentVariable();
  void FinishPropertyValue();
  // Character formatting.
  void CharacterProperty(uint32_t action, uint32_t extra, int32_t param);
  void CharacterPlacement(uint32_t action, int32_t param);
  void CharacterStyleReference(int32_t param);
  // Paragraph formatting and borders.
  void ParagraphProperty(uint32_t action, uint32_t extra, int32_t param);
  void ResetParagraph();
  void LineSpacingProperty(uint32_t action, int32_t param);
  void TabProperty(uint32_t action, int32_t param);
  void BorderProperty(uint32_t action, int32_t param);
  // Position, size and wrap of a positioned paragraph ("posx", "absw", "phpg"...).
  void FrameProperty(uint32_t which, int32_t param);
  // Tables.
  void TableProperty(uint32_t action, uint32_t extra, int32_t param);
  void CellDefinitionProperty(uint32_t action, uint32_t extra, int32_t param);
  TCellDef* OpenCellDef();
  void TableDestination(const TWPRTFTagParams& tag);
  // Sections, pages, headers, footers and notes.
  void SectionProperty(uint32_t action, int32_t param);
  void StartSection();
  void ColumnProperty(uint32_t action, int32_t param);
  void PageProperty(uint32_t action, int32_t param);
  void HeaderNoteDestination(const TWPRTFTagParams& tag, int32_t param);
  void EnterBlock(TWPRTFDataBlock& target);
  void LeaveBlock(const TGroupState& closing);
  // Fields, bookmarks and special characters.
  void FieldProperty(uint32_t action, int32_t param);
  void FieldDestination(const TWPRTFTagParams& tag, int32_t param);
  void FinishFieldGroup(uint8_t oldDest);
  void FinishFieldInstruction();
  void FinishBookmark();
  // Pictures, shapes and objects.
  void PictureProperty(uint32_t action, uint32_t extra, int32_t param);
  void StartPicture(const char* typeName);
  void PictureDestination(const TWPRTFTagParams& tag);
  void FinishPictureGroup(uint8_t oldDest);
  // Lists, numbering and styles.
  void ListProperty(uint32_t action, uint32_t extra, int32_t param);
  void ListDestination(const TWPRTFTagParams& tag, int32_t param);
  void FinishListGroup(uint8_t oldDest);
  void StyleProperty(uint32_t action, int32_t param);
  void StyleDestination();
  void SetParAttr(int code, int value) { SetSlot(State().ParAttrs, code, value); }
  void SetBorderValue(int kind, int value);
  void FontTableChar(uint8_t byte);
  void EndFontEntry();
  void ColorTableEnd();
  void SelectFont(int number);

  // Paragraphs and tables.
  TParagraph* PrepareParagraph();
  void AppendTop(TParagraph* p);
  void EndParagraph(bool isCellEnd);
  void ApplyParAttrs(TParagraph* par);
  TParagraph* EnsureCell(int level);
  void TakePendingBreaks(TParagraph* p);
  void EndCell(int level);
  void EndRow(int level);
  void CloseTablesFrom(int level);
  void FinishRow(TTableLevel& level);
  int NestedTableOrigin(const TTableLevel& level) const;
  TTableLevel& Level(int level);
  void FinishField(TFieldState& field);
  void AppendFieldClosing(TParagraph& par, const TFieldState& field);
  void CloseResultsEndingWith(const TParagraph* cell, TParagraph* last);
  void SetFieldInstruction(TWPTextObj& object, const TFieldState& field);
  void StartFieldResult(TFieldState& field);
  // Engine objects written as "WPTOBJ" fields: their values, and the object when the field ends.
  bool ReadObjectFieldValue(uint32_t extra, int32_t param);
  bool FinishObjectField(const TFieldState& field);
  void TakeSelectionMarks(TParagraph* par);
  void FinishPicture();
  // A picture group takes the name and source groups written just before it.
  void TakePendingPictureNames();
  TWPTextObj* InsertPicture();
  void ApplyPictureSize(TWPTextObj& object, TWPObject& embedded, int naturalWidth, int naturalHeight);
  void ApplyPicturePlacement(TWPTextObj& object);
  // Shapes: a picture read inside a shape becomes a floating object placed by the shape.
  void StartShape();
  void SetShapeValue(int which, int value);
  void ApplyShapeProperty(std::string_view name, std::string_view value);
  void FinishShape();
  void PlaceShapeObject(TWPTextObj& object);
  // Text boxes: the shape's text becomes positioned paragraphs before the anchor paragraph.
  void StartShapeText();
  bool ApplyShapeLook(std::string_view name, std::string_view value);
  void PlaceShapeText();
  void PlaceShapeRectangle();
  TParagraph* ShapeAnchor() const;
  void InsertAtShapeAnchor(TParagraph* anchor, TParagraph& par);
  void FrameShapeParagraph(TParagraph& par, bool first, bool last);
  std::shared_ptr<TWPOImage> LoadLinkedPicture(const std::string& name);
  void FinishStyle(const TGroupState& closing);
  void EndOfInput();
  void ReconcileParagraphs();

  TWPRTFReader& m_owner;
  TWPRTFReaderOptions& m_opt;
  TWPRTFDataCollection& m_doc;
  TWPRTFProps& m_props;
  TWPAttrCache& m_cache;
  const TWPRTFKeywordTable& m_keywords;

  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_pos = 0;

  std::vector<TGroupState> m_stack;
  int m_depth = 0;
  std::vector<uint8_t> m_overflowDests;  // destinations of the groups opened beyond the depth cap

  // Output place.
  TWPRTFDataBlock* m_block;
  TParagraph* m_par = nullptr;       // paragraph being filled; null until text or a paragraph end arrives
  TParagraph* m_lastTop = nullptr;   // last top-level paragraph or table created in the block
  bool m_lastWasTable = false;
  std::vector<TTableLevel> m_levels;
  bool m_pendingNewPage = false;
  bool m_pendingNewColumn = false;
  bool m_ignoreNextPar = false;
  int m_pendingSection = 0;
  bool m_pendingPageRestart = false;  // "pgnrestart" read for the next section's first paragraph
  // The break kind of the section being read starts a new page ("sbkpage", the default until another kind is
  // given); like the other section values it carries over to the next section until "sectd".
  bool m_sectionStartsPage = true;
  bool m_lastKeywordPar = false;
  // The section started by the last "sect", and the section-form page values read for it.
  int m_sectionId = 0;
  // Columns per section id (0 the first section), for the section's first paragraph.
  struct TSectionColumns {
    int Count = 1;
    int Gap = 720;
    bool HasCount = false;
    bool HasGap = false;
    bool LineBetween = false;
  };
  std::map<int, TSectionColumns> m_sectionColumns;
  void ApplySectionColumns();
  struct TSectionPage {
    int Id = 0;
    TWPRTFPageData Page;
    uint32_t Given = 0;  // bit per page action that was given
  };
  std::vector<TSectionPage> m_sectionPages;
  std::vector<int> m_readSectionIds;  // the sections the reading made, in order
  void SetSectionPageValue(uint32_t action, int32_t param);
  void ApplySectionPages();
  // Paragraph groups marked by merge start and end.
  bool m_mergeStart = false, m_mergeEnd = false;
  bool m_groupMarks = false;
  std::string m_mergeName;
  std::map<TParagraph*, std::pair<bool, bool>> m_groupMarkers;  // body paragraph: starts a group, ends one
  void MarkGroupParagraph(TParagraph* par);
  void GroupParagraphs();
  int m_blockSaves = 0;  // open header, footer or footnote groups
  // What waited for the body's next paragraph when a header, footer or footnote group began.
  struct TPendingStarts {
    bool NewPage = false;
    int Section = 0;
    bool PageRestart = false;
  } m_savedPending;
  // The header or footer block of a range in the section being read, created for it or cleared.
  TWPRTFDataBlock* SectionBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range);
  std::vector<TTableLevel> m_savedLevels;

  // Character attribute index of the current record, when known.
  struct TAttrMemo {
    CharAttrRecord Record;
    uint32_t Index = 0;
    bool Valid = false;
  };
  static constexpr int kAttrMemoSize = 8;
  TAttrMemo m_attrMemo[kAttrMemoSize];
  int m_attrMemoNext = 0;
  uint32_t m_attrIndex = 0;
  bool m_attrValid = false;
  bool m_hyphenNext = false;
  // Text of the current paragraph not yet stored in it: it goes in at once, in arrays of the exact size.
  TParagraph* m_runPar = nullptr;
  std::vector<char16_t> m_runText;
  std::vector<std::pair<uint32_t, int>> m_runs;  // attribute value and start of each run in m_runText

  // Unicode replacement characters still to skip.
  int m_skip = 0;
  // Double-byte lead byte waiting for its trail byte.
  int m_leadByte = -1;

  // Fonts and colours.
  // Font entries by number: small numbers directly, the large ones later producers use (theme and East Asian
  // fonts numbered 31500 and up) in a map capped at kMaxFonts entries.
  static constexpr int kDirectFontNumbers = 4096;
  std::vector<TFontEntry> m_fonts;
  std::unordered_map<int, TFontEntry> m_highFonts;
  TFontEntry* FontEntry(int number, bool create);
  int m_fontNumber = -1;
  int m_fontCharset = -1;
  std::string m_fontName;
  bool m_fontNameDone = false;
  int m_defaultFontNumber = -1;
  int m_defaultFontIndex = -1;
  std::vector<int> m_colors;
  int m_red = 0, m_green = 0, m_blue = 0;
  bool m_colorHasValue = false;

  int m_codePage = 1252;

  // Text buffer of the open text destination (bytes, decoded by the reader's code page).
  std::string m_buffer;
  std::string m_propName;

  // Fields and bookmarks.
  std::vector<TFieldState> m_fields;
  std::vector<TFieldState> m_unclosedResults;  // results that ended outside the text they began in
  static constexpr size_t kMaxUnclosedResults = 4096;
  std::map<std::string, int> m_bookmarkPairs;  // open bookmarks by name
  std::vector<std::pair<int, int>> m_objectPairs;  // open engine object pairs: kind and pair id
  std::vector<std::pair<uint32_t, int>> m_pendingSelection;  // selection marks of the open paragraph

  // Pictures.
  TWPReadPictData m_pict;
  bool m_pictBinary = false;
  int m_pictNibble = -1;
  int m_pictDepth = -1;
  bool m_shapePictTaken = false;
  std::string m_pendingPicName, m_pendingPicSource;

  // The shape being read ("shpinst"): rectangle, references, wrap and the picture it holds.
  struct TShapeState {
    bool Active = false;
    int Depth = 0;
    int Rect[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int HorzRef = 2;             // 0 page, 1 paragraph, 2 column, 3 margin
    int VertRef = 2;             // 0 page, 1 margin, 2 paragraph
    int WrapKind = 3, WrapSide = 0;
    bool Behind = false;
    int PosFlags = 0;  // engine's own alignment: 1 in the margin, 2 centred, 3 right-aligned
    bool HasPict = false;
    TWPReadPictData Pict;
    std::string PropName;
    // A text box: its paragraphs wait in a block of their own until the shape ends.
    TWPRTFDataBlock* TextBlock = nullptr;
    bool Filled = true, Lined = true;
    int FillColor = 0xFFFFFF, LineColor = 0;  // red + green * 256 + blue * 65536
    int LineWidth = 9525;                     // EMU
    int ShapeType = 0;                        // 1 rectangle, 202 text box
    int InsetLeft = 91440, InsetTop = 45720, InsetRight = 91440, InsetBottom = 45720;  // EMU
  } m_shape;

  // Lists read from the list table, the override table, and the numbering styles made of them.
  struct TReadLevel {
    std::vector<uint32_t> Slots;
    int Nfc = 0;
    std::string Text;  // level text: length byte, text, placeholders 0..8
    std::vector<int> Numbers;  // places of the placeholders in the level text (1 = its first character)
  };
  struct TReadList {
    int Id = 0;
    std::vector<TReadLevel> Levels;
    std::array<int, 9> StyleIds{};
  };
  std::vector<TReadList> m_lists;
  std::map<int, int> m_overrides;  // "ls" number to list id
  int m_overrideId = 0, m_overrideNumber = 0;
  int m_listGroup = 0;
  TReadLevel* CurrentLevel() {
    if (m_lists.empty() || m_lists.back().Levels.empty()) return nullptr;
    return &m_lists.back().Levels.back();
  }
  void ListLevelProperty(TReadLevel& level, uint32_t action, uint32_t extra, int32_t param);
  int NumberStyleFor(int overrideNumber, int level);
  // templ receives the whole text with the placeholders as level numbers 1..9 when it shows several levels.
  bool SplitLevelText(const TReadLevel& read, std::string& before, std::string& after, std::string& templ);
  // Old-style numbering: a "pn" group of a paragraph, or a "pnseclvl" group giving a level of the section.
  struct TOldNumbering {
    int Level = -1;   // 1..9 outline level, 10 body text; -1 when not given
    int Format = -1;  // number style (1 decimal ... 24 bullet); -1 when not given
    int Indent = -1, Font = -1, FontSize = -1, Start = -1;
    int Flags = 0;  // 2 previous levels shown, 512 hanging
    bool Continue = false;
    bool HasBefore = false, HasAfter = false;
    std::string Before, After;  // UTF-8
  };
  TOldNumbering m_pn;
  std::array<TOldNumbering, 9> m_pnLevels{};
  std::array<bool, 9> m_pnLevelSet{};
  int m_pnSecLevel = 1;
  int m_pnGroup = 0;
  std::vector<uint32_t> m_pnSlots;  // numbering of the paragraph being read, from its "pn" group
  void SetOldNumbering(uint32_t action, int32_t param);
  void ApplyOldNumbering();
  // Styles.
  TWPRTFReadStyle m_style;
  std::map<int, int> m_styleIds;  // style numbers of the file to ids of the document's style sheet
  // Style definitions as read, kept until they are mapped (at once, or on first use with "-onlyusedstyles,").
  struct TStyleDef {
    TWPRTFReadStyle Info;
    CharAttrRecord Char;
    std::vector<uint32_t> ParAttrs;
    std::vector<uint32_t> Tabs;
    int Id = 0;             // the document style it became; 0 while not mapped
    bool TookAttrs = false;  // false for an existing style kept as it was
  };
  std::vector<TStyleDef> m_styleDefs;
  std::map<int, size_t> m_parStyleDefs, m_charStyleDefs;  // style numbers to definitions
  std::map<int, int> m_charStyleIds;                      // character style numbers to document style ids
  int MapStyle(size_t index, int depth = 0);
  int ParStyleId(int number);
  int CharStyleId(int number);
  void ResolveStyleLinks();

  // Tab stop being defined.
  int m_tabKind = 0, m_tabLeader = 0, m_tabColor = 0;
  // User property types, document variables and the document's language.
  int m_propType = 0;
  std::map<std::string, int> m_propTypes;
  std::vector<std::pair<std::string, std::string>> m_docVars;
  int m_defaultLanguage = 0;
};

}  // namespace zant
