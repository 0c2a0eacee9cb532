// The HTML reader's working state, shared by its source files (not part of the engine's interface).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "WPIOHTMLReader.h"
#include "WPTextStyle.h"

namespace zant {

struct TWPHTMLReader::TImpl {
  explicit TImpl(TWPHTMLReader& reader);

  // An open block element: what the paragraphs made inside it take over.
  struct TBlock {
    std::string Tag;
    TWPParagraphType Type = wpPtDiv;
    std::unique_ptr<TWPTextStyle> Style;  // slots from attributes and "style"
    int StyleId = 0;
    bool Preserve = false;                // white space kept ("pre", "white-space:pre…")
    bool SplitLines = false;              // each line end starts a paragraph ("pre")
    int ListLevel = 0;                    // "li": the list depth it numbers at
    bool Numbered = false;                // "li": its first paragraph was numbered
    bool PageBreak = false;
  };
  // An inline format: the character values it sets and the style bits it switches.
  struct TFormat {
    std::string Tag;
    CharAttrRecord Values;
    uint16_t On = 0;
    uint16_t Off = 0;
  };
  struct TTable {
    TParagraph* Table = nullptr;
    TParagraph* Row = nullptr;
    TParagraph* Cell = nullptr;
    bool CellUsed = false;  // the cell's own text has been given to a paragraph
    size_t BlockDepth = 0;  // blocks open outside the cell
    size_t FormatDepth = 0;
    size_t ElementDepth = 0;
    size_t ListDepth = 0;
    TParagraph* LastRow = nullptr;
    TParagraph* LastCell = nullptr;       // of the current row
    TParagraph* LastCellChild = nullptr;  // of the current cell
    std::vector<int> RowSpans;  // per column: rows still covered by a cell above
    int Column = 0;
    bool Borders = false;
    int Padding = -1;
  };
  struct TList {
    bool Ordered = false;
    int Mode = 24;
    int StyleId = 0;
  };
  struct TOpenLink {
    TWPTextObj* Object;
  };

  // Whole input.
  void Run(std::string_view text);
  void ParseText(std::string_view text);
  void HandleTag(TWPCustomHTMLTag& tag);
  void HandleStart(TWPCustomHTMLTag& tag);
  void HandleEnd(std::string_view name);
  void HandleEmpty(TWPCustomHTMLTag& tag);
  void Finish();
  void LeaveBlockContent();

  // Text.
  void AppendText(std::string_view utf8);
  void AppendChar(char32_t ch);
  void AppendSpaceIfPending();
  void FlushRun();
  void LineBreak();

  // Paragraphs. Appending goes after the remembered last paragraph: the tree's own append walks the list.
  void AppendTop(TParagraph* p);
  static void AppendAfter(TParagraph* parent, TParagraph*& last, TParagraph* p);
  TParagraph* EnsureParagraph();
  void EndParagraph();
  void BeginBlock(TWPCustomHTMLTag& tag, TWPParagraphType type);
  void CloseBlocksTo(size_t depth);
  void CloseOpenParagraphTag();
  void ApplyBlockAttributes(TWPCustomHTMLTag& tag, TWPTextStyle& style, bool isTable);
  int StyleFor(const std::string& tagName, const std::string& className);
  int DefaultTagStyle(const std::string& tagName);

  // Element stack (end tags close what they match, within table boundaries).
  void PushElement(const std::string& name);
  bool CloseElement(std::string_view name);
  void PopElementEffects(const std::string& name);

  // Formats.
  void PushFormat(TFormat format);
  void PopFormat(std::string_view tag);
  void UpdateAttr();
  TFormat FormatOf(TWPCustomHTMLTag& tag);
  TFormat MakeFormat(TWPCustomHTMLTag& tag);

  // Tables and lists.
  void StartTable(TWPCustomHTMLTag& tag);
  void StartRow(TWPCustomHTMLTag* tag);
  void StartCell(TWPCustomHTMLTag& tag);
  void EndCell();
  void EndRow();
  void EndTable();
  TParagraph* AddPlaceholderCell(TParagraph* row, TParagraphState state);
  void FillRowSpans();
  void StartList(TWPCustomHTMLTag& tag, bool ordered);
  void EndList();

  // Objects.
  TWPTextObj* InsertObject(TWPTextObjType type, std::string name, std::string source, bool paired, bool closing);
  void StartLink(TWPCustomHTMLTag& tag);
  void EndLink();
  void CloseLinks(size_t keep);
  void Image(TWPCustomHTMLTag& tag);
  bool LoadPicture(TWPTextObj& object, const std::string& source);
  bool LocalFile(const std::string& address, std::string& path) const;
  void StyleSheet(std::string_view text);
  void LinkedStyleSheet(TWPCustomHTMLTag& tag);
  // Page size, margins and orientation from CSS declarations (not while inserting).
  void PageSetup(std::string_view declarations);
  // The declarations of a tag's "style" attribute (valid until the next call).
  const TWPCSSParserStyle& InlineDeclarations(const TWPCustomHTMLTag& tag, bool charLevel);

  TWPHTMLReader& r;
  TWPRTFDataCollection& doc;
  TWPRTFProps& props;
  TWPRTFDataBlock* block = nullptr;
  int ppi = 96;

  TParagraph* cur = nullptr;
  TParagraph* lastTop = nullptr;  // the block's last top-level paragraph
  bool curHasContent = false;
  bool pendingSpace = false;
  uint32_t pendingSpaceAttr = 0;
  bool pendingPageBreak = false;
  bool trailingBreak = false;  // the paragraph ends with a line break from "<br>"
  std::u16string run;
  uint32_t attr = 0;

  std::vector<TBlock> blocks;
  std::vector<TFormat> formats;
  CharAttrRecord baseRecord;
  std::vector<std::string> elements;
  std::vector<TTable> tables;
  std::vector<TList> lists;
  std::vector<TOpenLink> links;
  std::vector<TWPTextObj*> mergeFields;
  std::vector<TWPTextObj*> textFields;

  bool inHead = false;
  int hiddenDepth = 0;
  bool ignoreText = false;  // the reading switches that read only the body (or only the html element)  // inside the system's own footnote marks: their text is the object's
  bool bbBlock = false;
  TWPCSSParser css;
  TWPCustomHTMLTag scanTag;
  std::unordered_map<std::string, int> classStyles;  // "class", "tag.class", "tag" -> style id
  std::unordered_map<std::string, int> defaultStyles;
  // Pages repeat the same tags and declarations: what they give is worked out once.
  static constexpr size_t kMaxCached = 4096;
  static constexpr size_t kMaxCachedKey = 1024;  // longer tags are worked out each time
  std::unordered_map<std::string, TFormat> formatCache;
  std::string formatKey;
  std::unordered_map<std::string, TWPCSSParserStyle> declarationCache;
  TWPCSSParserStyle scratchDeclarations[2];
  // A "textbox" block: the body's state while it is read.
  TParagraph* savedCur = nullptr;
  TWPRTFDataBlock* bodyBlock = nullptr;
};

}  // namespace zant
