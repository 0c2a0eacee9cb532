// Shared definitions of the document model: enumerations, state bits, notification codes and the engine error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zant {

// The engine's one exception class; the message is the exact English text of the failure.
class EWPEngineError : public std::runtime_error {
 public:
  explicit EWPEngineError(const std::string& message) : std::runtime_error(message) {}
};

// A value or index outside its allowed range (a programming error, not a user-visible condition).
class EWPRangeError : public EWPEngineError {
 public:
  explicit EWPRangeError(const std::string& message) : EWPEngineError(message) {}
};

// Kinds of text blocks.
enum TWPPagePropertyKind : uint8_t {
  wpIsBody = 0,
  wpIsHeader = 1,
  wpIsFooter = 2,
  wpIsFootnote = 3,
  wpIsLoadedBody = 4,
  wpIsDeleted = 5,
  wpIsOwnerSelected = 6,
};
// The name of a footnote block that holds an endnote (shown after the text, not at the page's foot).
inline constexpr const char* kEndnoteBlockName = "endnote";
constexpr int kPagePropertyKindCount = 7;

// Pages on which a header or footer block is used.
enum TWPPagePropertyRange : uint8_t {
  wpraOnAllPages = 0,
  wpraOnOddPages = 1,
  wpraOnEvenPages = 2,
  wpraOnFirstPage = 3,
  wpraOnLastPage = 4,
  wpraNotOnFirstAndLastPages = 5,
  wpraNotOnLastPage = 6,
  wpraNamed = 7,
  wpraIgnored = 8,
  wpraNotOnFirstPage = 9,
};
constexpr int kPagePropertyRangeCount = 10;

// Names written in stored forms, and the texts shown in lists.
std::string_view PagePropertyKindName(TWPPagePropertyKind kind);
std::string_view PagePropertyRangeName(TWPPagePropertyRange range);
std::string_view PagePropertyRangeDisplayText(TWPPagePropertyRange range);
// Reverse lookups of the stored names (exact); false when the name is unknown.
bool PagePropertyKindFromName(std::string_view name, TWPPagePropertyKind& kind);
bool PagePropertyRangeFromName(std::string_view name, TWPPagePropertyRange& range);

// Paragraph types; the tree holds ordinary paragraphs, tables, rows, cells and containers alike.
enum TWPParagraphType : uint8_t {
  wpPtDiv = 0,
  wpPtP = 1,
  wpPtLi = 2,
  wpPtCode = 3,
  wpPtTag = 4,
  wpPtCom = 5,
  wpPtTable = 6,
  wpPtTr = 7,
  wpPtALevel = 8,
  wpPtBLevel = 9,
  wpPtCLevel = 10,
  wpPtGroup = 11,
  wpPtHeader = 12,
  wpPtData = 13,
  wpPtFooter = 14,
  wpPtOl = 15,
};
constexpr int kParagraphTypeCount = 16;
std::string_view ParagraphTypeName(TWPParagraphType type);
bool ParagraphTypeFromName(std::string_view name, TWPParagraphType& type);

// Bits of a paragraph's 40-bit state set.
enum TParagraphState : uint8_t {
  psNewPage = 0,
  psNewSection = 1,
  psRestartPageNr = 2,  // page numbering restarts with the section starting here
  psMustReformat = 4,
  psModified = 5,
  psSelected = 6,
  psFullySelected = 7,
  psHasMarkers = 8,
  psIsCell = 10,
  psColMerged = 12,
  psColMergeStart = 13,
  psRowMerged = 14,
  psHeaderRow = 16,
  psFooterRow = 17,
  psRightToLeft = 21,
  psHiddenRow = 25,
  psPlaceholder = 26,
  psHiddenParagraph = 27,
  psSpellCheckPending = 34,  // to be spell-checked when next painted
};
constexpr int kParStateBits = 40;
constexpr uint64_t kParStateMask = (uint64_t{1} << kParStateBits) - 1;
constexpr uint64_t ParStateBit(TParagraphState state) { return uint64_t{1} << state; }

// Bits 0-23 of a character attribute value index the attribute cache; bits 24-31 are per-character marks.
constexpr uint32_t kCharAttrIndexMask = 0x00FFFFFF;
constexpr uint32_t kCharMarkMask = 0xFF000000;
constexpr uint32_t kCharHyphenationPoint = 1u << 24;
constexpr uint32_t kCharSpellChecked = 1u << 25;
constexpr uint32_t kCharMisspelled = 1u << 26;
constexpr uint32_t kCharSpellSecondMark = 1u << 27;
constexpr uint32_t kCharSpellMarks = kCharSpellChecked | kCharMisspelled | kCharSpellSecondMark;

// Colour values: red + green * 256 + blue * 65536; this value means "no colour".
constexpr uint32_t kNoColor = 0x1FFFFFFF;

// Numbered document notifications, delivered synchronously to listeners.
enum TWPDocumentNotification : int {
  wpnRepaint = 1000,
  wpnReformat = 1006,
  wpnCursorMoved = 1007,
  wpnSelectionChanged = 1008,
  wpnBeforeBodyActive = 1009,
  wpnBlockRemoved = 1012,
  wpnBeforeClear = 1013,
  wpnAfterClear = 1014,
  wpnBodyReplaced = 1015,
  wpnObjectDeselected = 1016,
  wpnActiveBlockChanged = 1020,
  wpnShowCaret = 1028,
  wpnTextLoaded = 1030,
  wpnBlockAddedOrCleared = 1031,
  wpnReformatWindow = 1032,
  wpnAfterDeleteSelection = 1039,
};

}  // namespace zant
