// The RTF reader's table of control words: kind, action code and default parameter of every known keyword.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zant {

// What a keyword does when the tokenizer meets it.
enum TWPRTFTagKind : uint8_t {
  wprtfChar = 1,         // the action code is the character to insert
  wprtfDestination = 2,  // opens a group kind
  wprtfProperty = 3,     // changes a property
};

// Action codes of destination and property keywords.
enum TWPRTFAction : uint16_t {
  // Destinations.
  raSkipGroup = 1,
  raPict,
  raNonShpPict,
  raWptObj,
  raShpPict,
  raField,
  raFldInst,
  raFldParam,
  raParName,
  raTableName,
  raCellName,
  raCellCommand,
  raFldRslt,
  raFontTable,
  raColorTable,
  raNestTableProps,
  raInfoValue,
  raInfo,
  raPropName,
  raBinInfo,
  raBinName,
  raBinData,
  raFootnote,
  raBkmkStart,
  raBkmkEnd,
  raBkmkSingle,
  raHeader,
  raFooter,
  raElementName,
  raStyleSheet,
  raListTable,
  raList,
  raListName,
  raListLevel,
  raListOverrideTable,
  raListOverride,
  raLevelText,
  raListStyleName,
  raLevelNumbers,
  raListText,
  raPn,
  raPnTextAfter,
  raPnTextBefore,
  raPnText,
  raMergePar,
  raBackBmp,
  raShpInst,
  raShpRslt,
  raShpTxt,
  raShpName,
  raShpValue,
  raShpProp,
  raFldFrame,
  raGenerator,
  raFormFieldName,
  raFormFieldDefault,
  raFormFieldFormat,
  raPicName,
  raPicSource,
  raPnSecLvl,
  raFldTitle,
  raDocVar,
  // Properties.
  raIgnore = 100,
  raBin,
  raRed,
  raGreen,
  raBlue,
  raPlain,
  raStyleBit,  // style bit in the high half of the action
  raUnderline,
  raUnderlineNone,
  raUnderlineMode,
  raUnderlineColor,
  raFont,
  raFontCharset,
  raFontSize,
  raTextColor,
  raBackColor,
  raNoSuperSub,
  raUp,
  raDown,
  raPard,
  raIndentLeft,
  raIndentRight,
  raIndentFirst,
  raAlign,
  raVertAlign,
  raCellVertAlign,
  raSpaceBefore,
  raSpaceAfter,
  raLineSpacing,
  raLineMultiple,
  raKeep,
  raKeepNext,
  raParProtect,
  raTabKind,
  raTabLeader,
  raTabColor,
  raTabPos,
  raTabBar,
  raCharObject,
  raFootnoteChar,
  raFootnoteAlt,
  raShading,
  raBGColor,
  raFGColor,
  raShadingType,
  raCellShading,
  raCellBGColor,
  raCellFGColor,
  raCellShadingType,
  raBox,
  raParBorderSide,
  raRowBorderSide,
  raCellBorderSide,
  raTableStyleBorderSide,
  raBorderType,
  raBorderWidth,
  raBorderColor,
  raBorderSpace,
  raCellFormat,
  raMaxPar,
  raNoWrap,
  raFormatted,
  raParID,
  raParHide,
  raReadOnly,
  raParFlags,
  raTableStart,
  raTableEnd,
  raRow,
  raCell,
  raInTable,
  raNestRow,
  raNestCell,
  raNestLevel,
  raRowDefault,
  raRowLeft,
  raCellRight,
  raCellMergeFirst,
  raCellMerge,
  raCellVMergeFirst,
  raCellVMerge,
  raRowWidthUnit,
  raRowWidth,
  raRowGap,
  raRowFlag,
  raRowAlign,
  raRowHeight,
  raRowPadding,      // default: side 0..3
  raRowPaddingUnit,
  raRowSpacing,
  raRowSpacingUnit,
  raCellPadding,
  raCellPaddingUnit,
  raCellWidth,
  raCellWidthUnit,
  raPictureType,
  raMetafile,
  raWMetafile,
  raPicBitmap,
  raDIBitmap,
  raWBitmap,
  raBitsPerPixel,
  raPlanes,
  raWidthBytes,
  raPicWidth,
  raPicHeight,
  raPicGoalWidth,
  raPicGoalHeight,
  raPicScaleX,
  raPicScaleY,
  raPicCrop,  // default: side 0..3
  raPicTag,
  raPicUnitsPerInch,
  raPicPosition,
  raPicRelX,
  raPicRelY,
  raPicWrap,
  raObjectValue,  // default: which stored value
  raShapeRect,    // default: side 0..3
  raShapeValue,   // default: which stored value
  raPageNumberFormat,
  raPaperWidth,
  raPaperHeight,
  raMarginLeft,
  raMarginRight,
  raMarginTop,
  raMarginBottom,
  raFacingPages,
  raLandscape,
  raDefaultTab,
  raHeaderY,
  raFooterY,
  raPrintHeadFoot,
  raTitlePage,
  raMarginMirror,
  raPageStart,
  raPageBreakBefore,
  raPage,
  raPar,
  raSect,
  raSectionBreak,
  raRightToLeft,
  raSectionPage,
  raRestartOutline,
  raIgnorePar,
  raPageValue,
  raShapeFlags,
  raStyle,
  raCharStyle,
  raAdditive,
  raBasedOn,
  raNextStyle,
  raHiddenStyle,
  raAutoUpdate,
  raListID,
  raListRestart,
  raLevelStartAt,
  raLevelNfc,
  raLevelJc,
  raLevelFlag,  // default: flag bit value
  raLevelIndent,
  raLevelSpace,
  raLevelFollow,
  raListOverrideRef,
  raListLevelRef,
  raPnLevel,
  raPnFormat,
  raPnIndent,
  raPnFont,
  raPnFontSize,
  raPnFlags,
  raPnStart,
  raPnContinue,
  raPropType,
  raAnsiCodePage,
  raUnicodeSkip,
  raUnicode,
  raDefaultFont,
  raFormFieldMaxLen,
  raOutline,
  raCharSpacing,
  raDateField,  // default: 1..5
  raHzLineOption,
  raHzLineColor,
  raHzLineWidth,
  raHzLine,
  raHzLineTwips,
  raFrame,  // positioned paragraph: which value in the high half of the action (TWPRTFFrameValue)
  raDefaultStyle,
  raLanguage,
  raDefaultLanguage,
  raCharScaleX,
  raCharEffect,  // effect bit in the high half of the action
  raCustomEffect,
  raAnimText,
  raHighlightPriority,
  raButton,
  raUserStyle,
  raSelection,  // high half: 0 a selection end in the paragraph ("wpparsel"), 1 a selected cell ("wpcellsel")
  raColumns,
  raColumnGap,
  raSectionDefaults,
  raColumnBreak,
  raLineBetweenColumns,
};

// The group of keywords an action belongs to; the reader hands each group to a handler of its own.
enum TWPRTFKeywordGroup : uint8_t {
  kgNone = 0,    // keywords that change nothing
  kgDocument,    // fonts, colours, code pages, binary data and document information
  kgCharacter,   // character formatting
  kgParagraph,   // paragraph formatting, tabs, shading and borders
  kgTable,       // rows, cells and their definitions
  kgSection,     // sections, columns, page and column breaks
  kgPage,        // page size, margins and the document's page settings
  kgField,       // fields, notes and special characters
  kgPicture,     // pictures, shapes and the engine's own objects
  kgList,        // list levels, list references and old-style numbering
  kgStyle,       // style sheet entries and style references
  kgHeaderNote,  // header, footer and footnote destinations
};

// One keyword of the table.
// Values of a positioned paragraph (frame), carried by raFrame.
enum TWPRTFFrameValue : uint32_t {
  frPosX = 1,
  frPosY,
  frWidth,
  frHeight,
  frHorzColumn,
  frHorzMargin,
  frHorzPage,
  frVertParagraph,
  frVertMargin,
  frVertPage,
  frAlignLeft,
  frAlignCenter,
  frAlignRight,
  frNoWrap,
  frTextThrough,  // the engine's own: the text runs through the frame
  frDistance,
};

struct TWPRTFTagParams {
  std::string_view Word;
  int32_t Default = 0;
  bool DefaultOnly = false;
  TWPRTFTagKind Kind = wprtfProperty;
  uint32_t Action = 0;
  TWPRTFKeywordGroup Group = kgNone;  // the handler group of the action, set when the table is built
};

// The keyword table, sorted by ordinal comparison and indexed by first byte and length for lookup.
class TWPRTFKeywordTable {
 public:
  // The one table of the process, built on first use.
  static const TWPRTFKeywordTable& Instance();

  // The keyword of exactly this text, or null.
  const TWPRTFTagParams* Find(std::string_view word) const;
  const std::vector<TWPRTFTagParams>& Entries() const { return m_entries; }
  // The keyword group of an action code (the low half of a keyword's action).
  static TWPRTFKeywordGroup GroupOf(uint32_t action);

 private:
  TWPRTFKeywordTable();

  std::vector<TWPRTFTagParams> m_entries;
  // Per first byte: first entry and count; entries with that first byte are sorted by length, then text.
  uint16_t m_first[256] = {};
  uint16_t m_count[256] = {};
};

}  // namespace zant
