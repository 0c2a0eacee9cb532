// Fragments: paragraphs read into a separate block and merged into the document at a position, copies of
// paragraphs into another block or document (attributes re-found in the target's tables), and the filling
// of merge fields with text, formatted text or objects.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "WPAttrInterfaces.h"
#include "WPCursor.h"

namespace zant {

// Merges the fragment's paragraphs into target at (paragraph, index) — the end of the block when no
// paragraph is given. The fragment block is left empty (the caller frees it). The position the cursor
// should go to, or none when it stays.
std::optional<TWPPosition> InsertFragment(TWPRTFDataBlock& fragment, TWPRTFDataBlock* target, bool asNewParagraphs,
                                          TParagraph* paragraph, int index);
// Links a chain (a paragraph and its following siblings, taken from wherever it was) after self, or as the
// first children of self when self is a cell (an empty first child of the cell goes).
void InsertChainAfter(TParagraph* self, TParagraph* chain);
// A copy of the paragraph with its children for the target block; across table sets its styles, fonts,
// colours, strings and character attributes are found or added in the target's tables.
TParagraph* CopyParagraphTo(const TParagraph& source, TWPRTFDataBlock& target, bool withText = true);
// Appends a paragraph after `after` (default: the block's last paragraph); an empty placeholder paragraph
// there hands over its page and section start and goes.
TParagraph* AppendParagraphTo(TWPRTFDataBlock& block, TParagraph* paragraph, TParagraph* after = nullptr);
// Appends a copy of source (a row joins the table the block ends in, made when missing); source then
// moves on to its next sibling.
TParagraph* AppendCopyOf(TWPRTFDataBlock& block, const TParagraph*& source, bool withText = true);
// Copies the paragraphs of another document (or block) at the end of the target block.
void CopyBlockTo(const TWPRTFDataBlock& source, TWPRTFDataBlock& target);

// Options of placing a loaded fragment at the cursor.
struct TWPPlaceFragmentOptions {
  bool AsNewParagraphs = false;
  bool DontNestTable = false;  // a table merges into the cursor's table cell by cell
  bool NestingSwitch = false;  // a one-cell table stays a table even in an empty cell
};
// The insert branch of loading: merges a loaded fragment at the cursor (one undo step) and moves the
// cursor. The fragment is left empty.
bool PlaceFragmentAtCursor(TWPRTFDataCursor& cursor, TWPRTFDataBlock& fragment, const TWPPlaceFragmentOptions& options);

// Option bits of merge-field contents.
constexpr uint32_t kMMIgnoreFonts = 1u << 7;
constexpr uint32_t kMMIgnoreFontSize = 1u << 8;
constexpr uint32_t kMMTextIsRTF = 1u << 9;
constexpr uint32_t kMMTextIsHTML = 1u << 10;
constexpr uint32_t kMMTextIsNative = 1u << 11;
constexpr uint32_t kMMRemoveFieldObjects = 1u << 16;

// What a merge-field handler is lent for one field, and what it fills in.
class TWPMMInsertTextContents {
 public:
  enum TMode : int { mmNothing = 0, mmText = 1, mmWideText = 2, mmObject = 3 };

  explicit TWPMMInsertTextContents(TWPRTFDataCollection& document);

  TWPRTFDataCollection* Document() const { return m_document; }
  TWPRTFDataBlock* Block = nullptr;
  // Preset to the attribute of the field's first character; plain text takes it.
  TWPStoredCharAttrInterface& Attr() { return m_attr; }
  int Mode = mmNothing;
  TWPTextObj* Opening = nullptr;
  TWPTextObj* Closing = nullptr;
  int CodePage = 0;  // a text of mode 1 is converted from it when set
  std::string Text;
  std::u16string WideText;
  int StartIndex = 0;
  bool Uniform = true;
  uint32_t FirstAttr = 0;
  std::shared_ptr<TWPObject> Object;
  std::string FieldName;
  std::string Command;
  std::u16string CurrentText;
  uint32_t Options = 0;
  int Tag = 0;
  TWPObject* FoundObject = nullptr;
  TWPTextObj* FirstInnerObject = nullptr;
  char16_t DisplayChar = 0;
  int PairId = 0;
  bool Changed = false;

  void SetText(std::string_view text);
  void SetWideText(std::u16string_view text);
  void SetObject(std::shared_ptr<TWPObject> object);
  void Clear();

 private:
  TWPRTFDataCollection* m_document;
  TWPStoredCharAttrInterface m_attr;
};

// The handler of a merge field: the field's name as stored and the contents to fill.
using TWPMailMergeGetTextEvent = std::function<void(void* sender, const std::string& name, TWPMMInsertTextContents&)>;
// Loads formatted text (RTF, HTML, the native format, or any recognised format for "AUTO") at the cursor;
// the format layer provides it. format is a format string with its option words.
using TWPMergeLoader = std::function<bool(TWPRTFDataCursor& cursor, std::string_view bytes, const std::string& format,
                                          uint32_t writingAttr)>;

struct TWPMergeTextParams {
  void* Sender = nullptr;
  bool ReadOnly = false;
  TParagraph* FromParagraph = nullptr;
  TParagraph* ToParagraph = nullptr;
  std::string NameFilter;     // only fields of this name (without regard to case) when set
  std::string CommandFilter;  // only fields with this command when set
  TWPMailMergeGetTextEvent OnMailMergeGetText;
  TWPMailMergeGetTextEvent Callback;
  TWPMergeLoader Loader;
};
// Fills the merge fields of the block; whether any field received contents.
bool MergeText(TWPRTFDataCursor& cursor, TWPRTFDataBlock& block, const TWPMergeTextParams& params);

// Records of named values for a letter: a field "Name" or "DB.Name", where DB is one of the databases the
// document's "Databases" variable lists, takes the record's value; fields of no record stay unchanged.
struct TWPMergeRecord {
  std::vector<std::pair<std::string, std::string>> Values;
  const std::string* Find(std::string_view name) const;
};
// The database names of the document's "Databases" variable (comma-separated).
std::vector<std::string> MergeDatabases(const TWPRTFDataCollection& document);
// A handler that fills fields from the record.
TWPMailMergeGetTextEvent RecordMergeHandler(const TWPRTFDataCollection& document, const TWPMergeRecord& record);

}  // namespace zant
