// The caller's load and save option bits, as masks of one numbering (bit n is 1u << n) shared by every
// reader and writer of the engine.
#pragma once

#include <cstdint>

namespace zant {

// Load option bits.
inline constexpr uint32_t kLoadNoDefaultTab = 1u << 0;         // the default tab width is not taken
inline constexpr uint32_t kLoadNoPageData = 1u << 1;           // page size, margins and their section forms
inline constexpr uint32_t kLoadNoHeadersFooters = 1u << 2;     // header and footer groups are skipped
inline constexpr uint32_t kLoadNoVariables = 1u << 3;          // document variables are not added
inline constexpr uint32_t kLoadIgnoreFonts = 1u << 7;          // fonts are not taken
inline constexpr uint32_t kLoadIgnoreFontSize = 1u << 8;       // font sizes are not taken
inline constexpr uint32_t kLoadPrintHeadFoot = 1u << 10;       // the header and footer print flag is taken
inline constexpr uint32_t kLoadNoStyles = 1u << 11;            // the style sheet is skipped
inline constexpr uint32_t kLoadNoNewStyles = 1u << 12;         // no style is added to the document
inline constexpr uint32_t kLoadKeepStyles = 1u << 13;          // existing styles keep their attributes
inline constexpr uint32_t kLoadNoLists = 1u << 15;             // list and list override tables are skipped
inline constexpr uint32_t kLoadNoOldNumberingLevels = 1u << 16;  // section numbering levels are skipped
inline constexpr uint32_t kLoadNoOldNumbering = 1u << 17;      // paragraph numbering groups are skipped
inline constexpr uint32_t kLoadListTextAsText = 1u << 18;      // visible list numbers are read as text
inline constexpr uint32_t kLoadDontFixAttr = 1u << 19;         // paragraphs are not reconciled with styles
inline constexpr uint32_t kLoadNoCharStyles = 1u << 20;        // character style references are ignored
inline constexpr uint32_t kLoadFormFeedIsPageBreak = 1u << 21;  // a form feed in text starts a new page
inline constexpr uint32_t kLoadNoPictures = 1u << 24;          // pictures are skipped
inline constexpr uint32_t kLoadNoObjects = 1u << 25;           // the engine's own object groups are skipped

// Save option bits.
inline constexpr uint32_t kSaveNoListRefs = 1u << 1;           // no list references in paragraphs
inline constexpr uint32_t kSaveOldNumbering = 1u << 2;         // numbering as old-style groups
inline constexpr uint32_t kSaveNoStyles = 1u << 3;             // no style sheet and no style references
inline constexpr uint32_t kSaveAllStyles = 1u << 4;            // every named style, not only the used ones
inline constexpr uint32_t kSaveBinaryObjects = 1u << 5;        // objects may be written as raw bytes
inline constexpr uint32_t kSaveEmbedLinkedPictures = 1u << 6;  // linked pictures are embedded
inline constexpr uint32_t kSaveStandardHeadFoot = 1u << 7;     // only the standard header and footer kinds
inline constexpr uint32_t kSaveNoHeaders = 1u << 8;            // no header blocks (nor their flags)
inline constexpr uint32_t kSaveNoFooters = 1u << 9;            // no footer blocks
inline constexpr uint32_t kSaveSelection = 1u << 10;           // the cursor's selection is written
inline constexpr uint32_t kSaveNoCharFormat = 1u << 13;        // no character formatting
inline constexpr uint32_t kSaveNoStartTags = 1u << 14;         // no opening and closing document group
inline constexpr uint32_t kSaveNoCodePage = 1u << 15;          // no code page declaration
inline constexpr uint32_t kSaveNoFontTable = 1u << 16;         // no font table
inline constexpr uint32_t kSaveNoColorTable = 1u << 17;        // no colour table
inline constexpr uint32_t kSaveNoPageData = 1u << 18;          // no page size and margins
inline constexpr uint32_t kSaveNoSectionBreaks = 1u << 19;     // no section breaks
inline constexpr uint32_t kSaveNoVariables = 1u << 22;         // no document variables
inline constexpr uint32_t kSaveCellsAsDiv = 1u << 23;          // native format: cells written as "div"

}  // namespace zant
