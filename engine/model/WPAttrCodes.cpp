// The attribute code table as data, and the name lookups over it.
#include "WPAttrCodes.h"

#include "WPRTFProps.h"

namespace zant {

namespace {

// Names are kept exactly as stored documents spell them, including the trailing blank of code 142.
constexpr TWPAttrCodeInfo kAttrCodes[kAttrCodeCount] = {
    {1, "CharFont", "cF", wpakFont, "Font index"},
    {2, "CharCharset", "cCS", wpakCharset, "Character set of the font"},
    {3, "CharFontSize", "cS", wpakFontSize, "Font size in 1/100 pt"},
    {4, "CharWidth", "cW", wpakInteger, "Character scaling"},
    {5, "CharEffect", "cE", wpakBits, "Special character effects"},
    {6, "CharStyleMask", "cSM", wpakBits, "Style bits decided here"},
    {7, "CharStyleON", "cSO", wpakBits, "Style bits switched on"},
    {8, "CharColor", "cC", wpakColor, "Text colour"},
    {9, "CharBGColor", "cBC", wpakColor, "Text background colour"},
    {10, "CharSpacing", "cSP", wpakTwips, "Letter spacing"},
    {11, "CharLevel", "cLVL", wpakInteger, "Raise or lower, half points"},
    {12, "CharHighlight", "cHigh", wpakInteger, "Highlight mode"},
    {13, "UnderlineMode", "cUL", wpakInteger, "Underline mode"},
    {14, "UnderlineColor", "cUC", wpakColor, "Underline colour (index + 1)"},
    {15, "TextLanguage", "cB", wpakInteger, "Language of the text"},
    {16, "CharStyleSheet", "cSTY", wpakInteger, "Character style"},
    {17, "IndentLeft", "IL", wpakTwips, "Left indent"},
    {18, "IndentRight", "IR", wpakTwips, "Right indent"},
    {19, "IndentFirst", "IF", wpakTwips, "First line indent, relative to the left indent"},
    {20, "SpaceBefore", "SB", wpakTwips, "Space before"},
    {21, "SpaceAfter", "SA", wpakTwips, "Space after"},
    {22, "LineHeight", "LH", wpakPercent, "Line height in percent"},
    {23, "SpaceBetween", "SL", wpakTwips, "Space Between  - negative : Absolute, Positive minimum"},
    {24, "PaddingLeft", "PL", wpakTwips, "Padding left"},
    {25, "PaddingRight", "PR", wpakTwips, "Padding right"},
    {26, "PaddingTop", "PT", wpakTwips, "Padding top"},
    {27, "PaddingBottom", "PB", wpakTwips, "Padding bottom"},
    {28, "WordSpacing", "WS", wpakInteger, ""},
    {29, "Alignment", "AL", wpakInteger, "Alignment: left, centre, right, justified"},
    {30, "VertAlignment", "VAL", wpakInteger, "Vertical alignment of cells"},
    {31, "NumberStyle", "NSTY", wpakInteger, "Numbering style"},
    {32, "NumberLevel", "NLVL", wpakInteger, "Outline level"},
    {33, "NumberMode", "NMOD", wpakInteger, "Numbering mode"},
    {34, "NumberTEXTB", "NTB", wpakString, "Text before the number"},
    {35, "NumberTEXTA", "NTA", wpakString, "Text after the number"},
    {36, "NumberTEXT", "NT", wpakString, "Char #1..#10 are the level placeholders, the rest is the surrounding text"},
    {37, "Number_STARTAT", "NST", wpakInteger, "First number of a list"},
    {38, "Number_ALIGN", "NA", wpakInteger, ""},
    {39, "Number_SPACE", "NSP", wpakInteger, ""},
    {40, "NumberFONT", "NF", wpakFont, ""},
    {41, "NumberFONTSIZE", "NFS", wpakInteger, ""},
    {42, "NumberFONTColor", "NFC", wpakFontSize, ""},
    {43, "NumberFONTSTYLES", "NFSty", wpakInteger, ""},
    {44, "NumberINDENT", "NIND", wpakTwips, "Number indent"},
    {45, "NumberFLAGS", "NFLAGS", wpakInteger, "Numbering flags"},
    {46, "NumberPICTURE", "NPIC", wpakInteger, ""},
    {47, "Number_RES1", "NRes1", wpakInteger, ""},
    {48, "Number_RES2", "NRes2", wpakInteger, ""},
    {49, "Number_RES3", "NRes3", wpakInteger, ""},
    {50, "BGColor", "bgBC", wpakColor, "Background colour"},
    {51, "FGColor", "bgFC", wpakColor, "Shading foreground colour"},
    {52, "ShadingValue", "shadV", wpakPercent, "Shading percentage"},
    {53, "ShadingType", "shadT", wpakInteger, "Shading type"},
    {54, "BGBitMap", "bgBit", wpakInteger, ""},
    {55, "BGBitMapMode", "bgBitM", wpakInteger, ""},
    {56, "AParRes1", "parres1", wpakInteger, ""},
    {57, "AParRes2", "parres2", wpakInteger, ""},
    {58, "AParRes3", "parres3", wpakInteger, ""},
    {59, "AParRes4", "parres4", wpakInteger, ""},
    {60, "BorderTypeL", "brTL", wpakInteger, ""},
    {61, "BorderTypeT", "brTT", wpakInteger, ""},
    {62, "BorderTypeR", "brTR", wpakInteger, ""},
    {63, "BorderTypeB", "brTB", wpakInteger, ""},
    {64, "BorderTypeDiaTLBR", "brTDa", wpakInteger, ""},
    {65, "BorderTypeDiaTRBL", "brTDb", wpakInteger, ""},
    {66, "BorderWidthL", "brWL", wpakInteger, ""},
    {67, "BorderWidthT", "brWT", wpakInteger, ""},
    {68, "BorderWidthR", "brWR", wpakInteger, ""},
    {69, "BorderWidthB", "brEB", wpakInteger, ""},
    {70, "BorderWidthDiaTLBR", "brWDa", wpakInteger, ""},
    {71, "BorderWidthDiaTRBL", "brWDb", wpakInteger, ""},
    {72, "BorderColorL", "brCL", wpakColor, ""},
    {73, "BorderColorT", "brCT", wpakColor, ""},
    {74, "BorderColorR", "brCR", wpakColor, ""},
    {75, "BorderColorB", "brCB", wpakColor, ""},
    {76, "BorderColorDiaTLBR", "brCDa", wpakColor, ""},
    {77, "BorderColorDiaTRBL", "brCDb", wpakColor, ""},
    {78, "BorderTypeH", "brTH", wpakInteger, ""},
    {79, "BorderWidthH", "brWH", wpakInteger, ""},
    {80, "BorderColorH", "brCH", wpakColor, ""},
    {81, "BorderTypeV", "brTV", wpakInteger, ""},
    {82, "BorderWidthV", "brWV", wpakInteger, ""},
    {83, "BorderColorV", "brCV", wpakColor, ""},
    {84, "BorderTypeBar", "brTBa", wpakInteger, ""},
    {85, "BorderWidthBar", "brWBa", wpakInteger, ""},
    {86, "BorderColorBar", "brCBa", wpakColor, ""},
    {87, "BorderType", "brT", wpakInteger, "Type of all outer lines"},
    {88, "BorderWidth", "brW", wpakInteger, "Width of all outer lines"},
    {89, "BorderColor", "brC", wpakColor, "Colour of all outer lines"},
    {90, "BorderFlags", "brFL", wpakInteger, "Border switches"},
    {91, "PaddingAll", "Pall", wpakInteger, "Padding on all sides"},
    {92, "ParProtected", "ParProtect", wpakInteger, "Protected paragraph"},
    {93, "ParKeep", "ParKeep", wpakInteger, "Keep the paragraph together"},
    {94, "ParKeepN", "ParKeepN", wpakInteger, "Keep with the next paragraph"},
    {95, "paresD", "resD", wpakInteger, ""},
    {96, "paresE", "resE", wpakInteger, ""},
    {97, "paresF", "resF", wpakInteger, ""},
    {98, "paresG", "resG", wpakInteger, ""},
    {99, "paresH", "resH", wpakInteger, ""},
    {100, "paresI", "resI", wpakInteger, ""},
    {101, "paresJ", "resJ", wpakInteger, ""},
    {102, "Box_HPositionMode", "bxHM", wpakInteger, ""},
    {103, "Box_VPositionMode", "bxVM", wpakInteger, ""},
    {104, "BoxWidth", "bxW", wpakInteger, ""},
    {105, "BoxHeight", "bxH", wpakInteger, ""},
    {106, "BoxMinWidth", "bxMW", wpakInteger, ""},
    {107, "BoxMinHeight", "bxMH", wpakInteger, ""},
    {108, "BoxMaxWidth", "bxMxW", wpakInteger, ""},
    {109, "BoxMaxHeight", "bxMxH", wpakInteger, ""},
    {110, "BoxOverflow", "bxOV", wpakInteger, ""},
    {111, "Box_XPos", "bxX", wpakInteger, ""},
    {112, "Box_YPos", "bxY", wpakInteger, ""},
    {113, "Boy_ZIndex", "bxZ", wpakInteger, ""},
    {114, "Box_TextDistanceX", "bxDistX", wpakInteger, ""},
    {115, "Box_TextDistanceY", "bxDistY", wpakInteger, ""},
    {116, "Box_NoWrapMode", "bxNWR", wpakInteger, ""},
    {117, "Box_TextFlow", "bxFlow", wpakInteger, ""},
    {118, "Box_Align", "bxA", wpakInteger, ""},
    {119, "BoxWidth_PC", "bxWpc", wpakInteger, "Width in percent"},
    {120, "BoxMarginLeft", "bxMargL", wpakInteger, "Left margin of a table"},
    {121, "BoxMarginRight", "bxMargR", wpakInteger, "Right margin of a table"},
    {122, "Display", "dspl", wpakInteger, ""},
    {123, "Visibility", "vis", wpakInteger, ""},
    {124, "VisibilityOptions", "visO", wpakInteger, ""},
    {125, "NoWrap", "nwrap", wpakInteger, ""},
    {126, "ParID", "ID", wpakInteger, "Paragraph id"},
    {127, "ParFlags", "FL", wpakInteger, "RTF paragraph flags"},
    {128, "HTMLSyntax", "HTMSTX", wpakInteger, ""},
    {129, "BANDFLAGS_1", "BANDFLAGS_1", wpakInteger, ""},
    {130, "BANDFLAGS_2", "BANDFLAGS_2", wpakInteger, ""},
    {131, "BANDPAR_1", "BANDPAR_1", wpakInteger, ""},
    {132, "BANDPAR_2", "BANDPAR_2", wpakInteger, ""},
    {133, "BANDPAR_STR", "BANDPAR_STR", wpakString, ""},
    {134, "CounterReset", "CounterReset", wpakInteger, ""},
    {135, "CounterID", "CounterID", wpakInteger, ""},
    {136, "CounterIncrement", "CounterIncrement", wpakInteger, ""},
    {137, "ContentBefore", "ContentBefore", wpakInteger, ""},
    {138, "ContentAfter", "ContentAfter", wpakInteger, ""},
    {139, "ContentDefault", "ContentDefault", wpakInteger, ""},
    {140, "LINENUM_INC", "LINENUM_INC", wpakInteger, ""},
    {141, "LINENUM_X", "LINENUM_X", wpakInteger, ""},
    {142, "LINENUM_START ", "LINENUM_START", wpakInteger, ""},
    {143, "LINENUM_FLAGS", "LINENUM_FLAGS", wpakInteger, ""},
    {144, "COLUMNS", "COLUMNS", wpakInteger, "Column count"},
    {145, "COLUMN_X", "COLUMN_X", wpakInteger, "Gap between columns"},
    {146, "COLFLAGS", "COLFLAGS", wpakInteger, ""},
    {147, "COLRES1", "COLRES1", wpakInteger, ""},
    {148, "COLRES2", "COLRES2", wpakInteger, ""},
    {149, "COLRES3", "COLRES3", wpakInteger, ""},
    {150, "PAR_NAME", "PAR_NAME", wpakString, ""},
    {151, "PAR_COMMAND", "PAR_COMMAND", wpakString, ""},
    {152, "PAR_FORMAT", "PAR_FORMAT", wpakInteger, ""},
    {153, "paresA", "paresA", wpakInteger, ""},
    {154, "ParProtectStyle", "ProtectStyle", wpakInteger, "Style may not be changed"},
    {155, "ParOnlyNumbers", "ParOnlyNum", wpakInteger, "Only digits accepted"},
    {156, "ParOneLine", "ParOneLine", wpakInteger, "No line break on input"},
    {157, "paresB", "paresB", wpakInteger, ""},
    {158, "paresC", "paresC", wpakInteger, ""},
    {159, "NumberStart", "NumberStart", wpakInteger, "Start number"},
    {160, "ParIsOutline", "ParIsOutline", wpakInteger, "Outline level for export"},
    {161, "ParOutlineBreak", "ParOutlineBreak", wpakInteger, "Restart numbering"},
    {162, "paresK", "resK", wpakInteger, ""},
    {163, "paresL", "resL", wpakInteger, ""},
    {164, "paresM", "resM", wpakInteger, ""},
    {165, "paresN", "resN", wpakInteger, ""},
    {166, "paresO", "resO", wpakInteger, ""},
    {167, "paresP", "resP", wpakInteger, ""},
    {168, "USERPROPA", "usrA", wpakInteger, "User property"},
    {169, "USERPROPB", "usrB", wpakInteger, "User property"},
    {170, "CellSpaceL", "clSL", wpakInteger, "Cell spacing left"},
    {171, "CellSpaceR", "clSR", wpakInteger, "Cell spacing right"},
    {172, "CellSpaceT", "clST", wpakInteger, "Cell spacing top"},
    {173, "CellSpaceB", "clSB", wpakInteger, "Cell spacing bottom"},
    {174, "CELLFlags", "clFL", wpakInteger, "Cell or row flags"},
    {175, "COLWIDTH_PC", "clWpc", wpakPercent, "Cell width in 1/100 percent"},
    {176, "COLWIDTH", "clW", wpakInteger, "Cell width"},
    {177, "COLRESERVED", "clReserved", wpakInteger, ""},
    {178, "CellRes1", "cResA", wpakInteger, ""},
    {179, "CellRes2", "cResB", wpakInteger, ""},
};

}  // namespace

// The code is the row's position plus one: code 1 reads index 0 and code 17 reads index 16. The
// number written in the row is not compared with the code asked for, so a row inserted or moved in
// the middle would silently shift the meaning of the codes after it. The result points into the
// constant table, stays valid for the whole run and must not be freed by the caller.
const TWPAttrCodeInfo* AttrCodeInfo(int code) {
  // Both ends are tested before the subtraction, since code 0 would otherwise read index -1. Zero
  // is also what FindAttrCode returns for an unknown name, so passing its result straight on gives
  // null here.
  if (code < 1 || code > kAttrCodeCount) return nullptr;
  return &kAttrCodes[code - 1];
}

// Tells how the value of a code is to be read, for example wpakString for 34 and wpakTwips for 17.
// It goes through AttrCodeInfo, so the range check exists in one place.
TWPAttrValueKind AttrCodeKind(int code) {
  const TWPAttrCodeInfo* info = AttrCodeInfo(code);
  // An unknown code is treated as a plain integer, which looks the same as a real integer code
  // such as 4. A caller that must tell the two apart has to ask AttrCodeInfo and test for null.
  return info ? info->Kind : wpakInteger;
}

// Searches in up to three passes, and the first match ends the search: short names if allowed,
// then long names, then long names stored with a trailing blank. The flag adds the short names and
// does not replace the long ones, so "IndentLeft" gives 17 with or without it, while "IL" gives 17
// only with it. Each pass is a plain walk over the table, so a caller looking up many names pays
// for up to three walks on a miss.
int FindAttrCode(std::string_view name, bool shortNames) {
  // Answered before any comparison, so an empty name cannot match a row whose name column is
  // empty.
  if (name.empty()) return 0;
  if (shortNames) {
    // Runs from the highest code down, as the other two passes do. Should two rows ever share a
    // name, the higher code would win, so adding a row with a name already in use would change
    // what that name resolves to.
    for (int code = kAttrCodeCount; code >= 1; --code) {
      // Short names must match in case as well: "IL" is found and "il" is not. A miss here is not
      // final, because the long names are still tried. Names spelled alike in both columns, such
      // as "COLUMNS", give the same code from either pass.
      if (kAttrCodes[code - 1].ShortName == name) return code;
    }
  }
  for (int code = kAttrCodeCount; code >= 1; --code) {
    // Long names are compared without regard to case, so "indentleft" also gives 17. The whole
    // name as stored is tried on every row first, so a full match takes precedence over one that
    // needs its trailing blank removed.
    if (SameTextIgnoreCase(kAttrCodes[code - 1].LongName, name)) return code;
  }
  // Readers trim the names they meet; a stored name ending in a blank still matches without it.
  for (int code = kAttrCodeCount; code >= 1; --code) {
    // Code 142 is the case this serves. Its long name has 14 characters with the blank, so a
    // trimmed "LINENUM_START" of 13 fails in the pass above and is matched here once the blank is
    // cut off. With shortNames set it is found earlier, since the short name has no blank.
    std::string_view stored = kAttrCodes[code - 1].LongName;
    // The emptiness test has to come first, because back() on an empty view is undefined. One
    // blank is cut from the stored name and nothing from the name passed in, so trimming that
    // remains the caller's work. The cut is only a narrower view of the table's text, and the
    // stored spelling stays as it is for writing.
    if (!stored.empty() && stored.back() == ' ' && SameTextIgnoreCase(stored.substr(0, stored.size() - 1), name)) {
      return code;
    }
  }
  // Codes start at 1, so 0 is free to mean that no row matched. Test for it before calling
  // AttrCodeKind, which would report an integer for it.
  return 0;
}

}  // namespace zant
