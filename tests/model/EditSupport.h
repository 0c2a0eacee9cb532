// Helpers for editing tests: building documents from text, whole-model dumps and tree invariants.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "WPCursor.h"
#include "WPDocument.h"

namespace zant::testing {

std::u16string U(std::string_view ascii);
std::string A(std::u16string_view text);

// Replaces the body with one paragraph per line of text ('|' separates paragraphs).
void SetBody(TWPRTFDataCollection& doc, std::string_view text);
// Appends a table of rows × cols cells after `after` (or at the end of the body); cell texts "r<row>c<col>".
TParagraph* AddTable(TWPRTFDataCollection& doc, TParagraph* after, int rows, int cols);
// The body's text: paragraphs separated by '|', cells in [ ], tables in { }.
std::string BodyText(const TWPRTFDataCollection& doc);
// Every stored fact of the document that editing may change, except working marks.
std::string DumpModel(const TWPRTFDataCollection& doc);
// Checks links, table shapes, capacities and every reference the cursor holds; empty when all hold.
std::string CheckInvariants(TWPRTFDataCollection& doc);
// The n-th text paragraph of the body in document order.
TParagraph* TextPar(const TWPRTFDataCollection& doc, int n);

}  // namespace zant::testing
