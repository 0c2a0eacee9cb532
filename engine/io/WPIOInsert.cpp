// Inserting read fragments at the cursor.
#include "WPIOInsert.h"

#include "WPEditRecorder.h"
#include "WPStreams.h"

namespace zant {

// The undo group is opened first so that deleting the selection and placing the fragment undo
// together. The load passes the read block to the hook, whose result comes back through `placed`;
// it stays false when the hook does not run.
bool InsertStreamAtCursor(TWPRTFDataCursor& cursor, TWPStream& stream, const TWPInsertOptions& options) {
  TWPRTFDataCollection& document = cursor.Document();
  TWPUndoGroup group(&document);
  TWPPlaceFragmentOptions place;
  place.AsNewParagraphs = options.AsNewParagraphs;
  place.NestingSwitch = options.NestingSwitch;
  // The comma is part of the search text, so a longer option word that merely begins the same way
  // does not match.
  place.DontNestTable = FormatOptionPart(options.FormatString).find("-dontnesttable,") != std::string::npos;
  TWPLoadSaveHooks hooks;
  bool placed = false;
  hooks.InsertFragment = [&](TWPRTFDataBlock& loaded) {
    // Deleting here, not before the load, keeps the selection when reading fails before there is a
    // fragment.
    if (cursor.SelectionExists(true) || cursor.SelectedCellCount() > 0) cursor.DeleteSelection();
    placed = PlaceFragmentAtCursor(cursor, loaded, place);
  };
  TWPLoadParams params;
  params.Insert = true;
  params.FormatString = options.FormatString;
  params.StartAttr = options.WritingAttr;
  params.Hooks = &hooks;
  if (!LoadFromStream(document, stream, params)) return false;
  return placed;
}

bool InsertTextAtCursor(TWPRTFDataCursor& cursor, std::string_view bytes, const TWPInsertOptions& options) {
  TWPMemoryStream stream(bytes);
  return InsertStreamAtCursor(cursor, stream, options);
}

bool InsertFileAtCursor(TWPRTFDataCursor& cursor, const std::string& path, const TWPInsertOptions& options) {
  TWPFileStream stream;
  if (!stream.OpenRead(path)) return false;
  return InsertStreamAtCursor(cursor, stream, options);
}

TWPMergeLoader FormatMergeLoader() {
  // The lambda captures nothing, so the loader can be kept and called for one field after another.
  return [](TWPRTFDataCursor& cursor, std::string_view bytes, const std::string& format, uint32_t writingAttr) {
    TWPInsertOptions options;
    options.FormatString = format;
    options.WritingAttr = writingAttr;
    return InsertTextAtCursor(cursor, bytes, options);
  };
}

}  // namespace zant
