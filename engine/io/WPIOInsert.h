// Inserting a file or a string of any readable format at the cursor, as one undo step, and the loader
// mail merge uses for formatted field contents.
#pragma once

#include <string>
#include <string_view>

#include "WPFragment.h"
#include "WPIo.h"

namespace zant {

struct TWPInsertOptions {
  std::string FormatString = "AUTO";  // the reader by name, else by the first bytes; option words apply
  bool AsNewParagraphs = false;
  bool NestingSwitch = false;
  uint32_t WritingAttr = 0;  // the character attribute index text without attributes starts with
};

// Reads the stream into a fragment and merges it at the cursor (a selection is replaced). Raises what the
// reader raises, and then the document is unchanged; false when nothing was read.
bool InsertStreamAtCursor(TWPRTFDataCursor& cursor, TWPStream& stream, const TWPInsertOptions& options = {});
bool InsertTextAtCursor(TWPRTFDataCursor& cursor, std::string_view bytes, const TWPInsertOptions& options = {});
// False when the file cannot be opened.
bool InsertFileAtCursor(TWPRTFDataCursor& cursor, const std::string& path, const TWPInsertOptions& options = {});
// A merge loader that inserts formatted field contents through the readers.
TWPMergeLoader FormatMergeLoader();

}  // namespace zant
