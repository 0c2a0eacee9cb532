// The RTF reader: turns Rich Text Format bytes into paragraphs, character attributes and tables of a document.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "WPDocument.h"
#include "WPIo.h"
#include "WPIOOptionBits.h"

namespace zant {

// Options of one RTF transfer, from the option words of the format string and the caller's load options.
struct TWPRTFReaderOptions {
  bool IgnoreRowMerge = false;
  bool DontFixAttr = false;
  bool IgnoreRowHeight = false;
  bool OnlyUsedStyles = false;
  bool DontOverwriteStyles = false;
  bool IgnoreTableWidth = false;
  bool IgnoreTableSeTags = false;
  bool NoCharStyles = false;
  bool IgnoreFonts = false;
  bool IgnoreFontSize = false;
  bool NoStyles = false;
  bool NoNumStyles = false;
  bool OnlyBody = false;
  bool NoPageInfo = false;
  bool Clipboard = false;
  int CompatVersion = 0;  // 3, 4 or 5 for files of earlier versions; 0 otherwise
  int CodePage = 1252;
  uint32_t LoadOptions = 0;

  // Reads the option words ("-ignorerowmerge," ...); unknown words are left to the caller.
  void ParseOptionWords(std::string_view words);
  // Whether a load option bit (a mask of WPIOOptionBits.h) is set.
  bool LoadHas(uint32_t mask) const { return (LoadOptions & mask) != 0; }
};

// Page data read from the document (twips); used when the page setup is taken from the file.
struct TWPRTFPageData {
  int PageWidth = 12240;
  int PageHeight = 15840;
  int MarginLeft = 1800;
  int MarginRight = 1800;
  int MarginTop = 1440;
  int MarginBottom = 1440;
  int DefaultTab = 720;
  int HeaderY = 720;
  int FooterY = 720;
  bool Landscape = false;
  bool FacingPages = false;
  bool TitlePage = false;
  bool MarginMirror = false;
  int PageStart = 1;
};

// A picture read from a "pict" group: its bytes and properties.
struct TWPReadPictData {
  std::string TypeName;  // "BMP", "EMF", "PNG", "JPG", "PICT", "WMF"
  std::vector<uint8_t> Data;
  int Width = 0, Height = 0, GoalWidth = 0, GoalHeight = 0;
  int ScaleX = 100, ScaleY = 100;
  int CropLeft = 0, CropTop = 0, CropRight = 0, CropBottom = 0;
  int MapMode = 0;
  // The engine's own placement words ("ppar"/"ppag", "relx", "rely", "picwrap"): 0 in the line.
  int PositionMode = 0;
  int RelX = 0, RelY = 0;
  int Wrap = -1;
  std::string Name, Source;  // the engine's name and source groups of the picture (UTF-8)
  bool InShape = false;  // read inside a shape: placed by the shape's rectangle and wrap
  TParagraph* Paragraph = nullptr;  // where it was met
  int Position = 0;
};

// A field, hyperlink or bookmark met while reading, with its place in the text.
struct TWPRTFReadMarker {
  enum TKind { Field, Hyperlink, MergeField, Bookmark, BookmarkEnd, Footnote } Kind = Field;
  std::string Name;     // field name (upper case), target, or bookmark name; UTF-8
  std::string Command;  // the rest of the field instruction
  TParagraph* Paragraph = nullptr;
  int Position = 0;
};

// One style sheet entry as read.
struct TWPRTFReadStyle {
  int Number = 0;
  bool CharacterStyle = false;
  std::string Name;  // UTF-8
  int BasedOn = -1;
  int Next = -1;
  bool Default = false;
};

class TWPRTFReader : public TWPCustomTextReader {
 public:
  static constexpr int kMaxGroupDepth = 100000;
  static constexpr int kMaxFonts = 32768;
  static constexpr int kMaxSections = 250000;  // far beyond any document; mail merges make one per letter  // font table entries kept (font numbers themselves are not capped)
  static constexpr int kMaxColors = 1024;
  static constexpr int kMaxCellDefs = 301;
  static constexpr int kMaxCellsPerRow = 1000;
  static constexpr int kMaxTableLevels = 32;
  static constexpr size_t kMaxPictureBytes = 64u * 1024u * 1024u;

  explicit TWPRTFReader(TWPRTFDataCollection* document);
  ~TWPRTFReader() override;

  // True when the bytes begin like an RTF document ("{\rtf").
  static bool UseForContents(std::span<const uint8_t> firstBytes);
  // True for the format names this reader serves ("RTF", "DOC").
  static bool UseForFormat(std::string_view formatName);

  void SetOptions(std::string_view formatString) override;
  TWPRTFDataBlock* Parse(TWPStream& stream) override;
  // Restores the selection and the selected cells the document was saved with.
  void BodyLoaded(TWPRTFDataBlock& body) override;

  TWPRTFReaderOptions& ReaderOptions() { return m_options; }
  // Reads RTF bytes straight into a block (the document's body when none is given), outside the framework.
  void ParseBuffer(std::string_view data, TWPRTFDataBlock* block = nullptr);

  // What was read besides the paragraphs.
  const std::map<std::string, std::string>& Variables() const { return m_variables; }
  const TWPRTFPageData& PageData() const { return m_page; }
  bool PageDataRead() const { return m_pageDataRead; }
  const std::vector<TWPReadPictData>& Pictures() const { return m_pictures; }
  const std::vector<TWPRTFReadMarker>& Markers() const { return m_markers; }
  const std::vector<TWPRTFReadStyle>& Styles() const { return m_styles; }
  int CompatVersion() const { return m_options.CompatVersion; }
  int DocumentCodePage() const { return m_codePage; }

 private:
  class TImpl;
  void Run(std::string_view data, TWPRTFDataBlock* block);

  TWPRTFReaderOptions m_options;
  std::map<std::string, std::string> m_variables;
  TWPRTFPageData m_page;
  bool m_pageDataRead = false;
  std::vector<TWPReadPictData> m_pictures;
  std::vector<TWPRTFReadMarker> m_markers;
  std::vector<TWPRTFReadStyle> m_styles;
  int m_codePage = 1252;
  // Selection ends (start first) and selected cells read; checked against the body before use.
  std::vector<std::pair<TParagraph*, int>> m_selectionEnds;
  std::vector<TParagraph*> m_selectedCells;
};

}  // namespace zant
