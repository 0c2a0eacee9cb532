// The RTF control word table and its lookup index.
#include "WPIORTFKeywords.h"

#include <algorithm>

namespace zant {

namespace {

// Builds the row for a word that stands for one character. The last value, which in the other
// helpers' rows is an action code, is here the UTF-16 code itself: "ldblquote" carries 0x201C.
// Code that reads Action must therefore check for wprtfChar first, as the constructor below does.
constexpr TWPRTFTagParams Ch(std::string_view word, uint32_t ch) { return {word, 0, false, wprtfChar, ch}; }
// Builds the row for a word that opens a destination. Several words can share one action and be
// told apart by a fixed number: "field" and "formfield" both carry raField, with 1 and 2, and
// "title" to "hlinkbase" share raInfoValue with 0 to 9. Such rows pass true for the third value,
// so a number written in the text cannot change which word was meant.
constexpr TWPRTFTagParams Ds(std::string_view word, TWPRTFAction action, int32_t def = 0, bool only = false) {
  return {word, def, only, wprtfDestination, action};
}
// Builds the row for an ordinary property whose number comes from the text. The default serves a
// word written without one: a bare "ul" counts as 1, while "ul0" brings its own 0 and switches
// underlining off.
constexpr TWPRTFTagParams Pr(std::string_view word, TWPRTFAction action, int32_t def = 0, bool only = false) {
  // The action goes in as it is, so its high half stays 0. The helpers below that pack an extra
  // value there rely on each action code fitting in the low 16 bits.
  return {word, def, only, wprtfProperty, action};
}
// A style bit switch ("b", "i"...): the bit number rides in the high half of the action code.
constexpr TWPRTFTagParams Sb(std::string_view word, uint32_t bit) {
  // The value packed here is a bit number, not a mask: "i" gives raStyleBit | 0x10000 and
  // "wpprot", with bit 13, gives raStyleBit | 0xD0000. "b" has bit 0, so its code equals plain
  // raStyleBit, and a high half of 0 is a real value here, not a sign that nothing was packed. The
  // default of 1 lets a bare "b" switch the style on and "b0" switch it off.
  return {word, 1, false, wprtfProperty, raStyleBit | (bit << 16)};
}
// A character effect switch: the effect bit rides in the high half of the action code.
constexpr TWPRTFTagParams Ef(std::string_view word, uint32_t bit) {
  // Effect bits are numbered apart from the style bits. Number 6 is "shad" here but "v" among the
  // style bits, and the low half of the action is what keeps the two apart. Code that unpacks the
  // bit must look at the low half first.
  return {word, 1, false, wprtfProperty, raCharEffect | (bit << 16)};
}
// A property for one side (0 left, 1 top, 2 right, 3 bottom): the side rides in the high half of the action.
constexpr TWPRTFTagParams Sd(std::string_view word, TWPRTFAction action, uint32_t side) {
  // Four words thus share one action: "trpaddr" becomes raRowPadding | 0x20000. The packed value
  // lets a width and its unit be paired, since "trpaddr" and "trpaddfr" both carry side 2. The
  // helper also serves raShapeValue, where the value is not a side but an index that runs up to
  // 14, so a reader must not assume the range 0 to 3 for every action.
  return {word, 0, false, wprtfProperty, action | (side << 16)};
}
// A list level flag: the flag value rides in the high half of the action; the number switches it.
constexpr TWPRTFTagParams Fl(std::string_view word, uint32_t flag) {
  // Unlike the style and effect helpers, this one packs the flag's value and not its bit number:
  // "levelnorestart" passes 64 and gives raLevelFlag | 0x400000. A flag has to stay below 0x10000,
  // or the shift would push it out of the 32-bit code. With the default of 1 a bare word sets the
  // flag, and a written 0 can clear it.
  return {word, 1, false, wprtfProperty, raLevelFlag | (flag << 16)};
}
// A value of an object written as a field: which value rides in the high half of the action, the number
// is the value.
constexpr TWPRTFTagParams Ov(std::string_view word, uint32_t which) {
  // Values entered through this helper start at 2. A high half of 0 is already taken by "wpomode"
  // and "wpoframe", which are entered as plain raObjectValue rows and carry their meaning in a
  // fixed number, 0 or 1. The helper should not be given 0, because such a word would look the
  // same as those two.
  return {word, 0, false, wprtfProperty, raObjectValue | (which << 16)};
}
// The section form of a page keyword: the section flag rides in the high half of the action.
constexpr TWPRTFTagParams Sx(std::string_view word, TWPRTFAction action, int32_t def, bool only = false) {
  // The document and section forms share one action and differ in bit 16: "paperw" is raPaperWidth
  // and "pgwsxn" is raPaperWidth | 0x10000, both with default 12240. A handler that drops the high
  // half too early can no longer tell whether the value belongs to the document or to the section.
  return {word, def, only, wprtfProperty, action | (1u << 16)};
}
// A positioned paragraph's value: which one rides in the high half of the action.
constexpr TWPRTFTagParams Fr(std::string_view word, TWPRTFFrameValue which) {
  // Words may share a value on purpose: "posx" and "posnegx" both give frPosX, and "dxfrtext" and
  // "dfrmtxtx" both give frDistance, so the handler sees one case for each pair. The number
  // defaults to 0, which is harmless for words such as "phpg" whose meaning lies in the packed
  // value alone.
  return {word, 0, false, wprtfProperty, raFrame | (static_cast<uint32_t>(which) << 16)};
}
// A property whose default always replaces the number.
constexpr TWPRTFTagParams Pd(std::string_view word, TWPRTFAction action, int32_t def) {
  // This turns a family of words into one action with a fixed number. "ql", "qc", "qr" and "qj"
  // become raAlign with 0, 1, 2 and 3, and a stray number in the text, as in "qc7", still yields
  // 1. Synonyms simply repeat the number, as "brdrnil" and "brdrnone" do with border type 1.
  return {word, def, true, wprtfProperty, action};
}

// clang-format off
const TWPRTFTagParams kKeywords[] = {
  // Characters.
  Ch("tab", 9), Ch("wptab", 9), Ch("line", 10),
  Ch("ldblquote", 0x201C), Ch("rdblquote", 0x201D), Ch("lquote", 0x2018), Ch("rquote", 0x2019),
  Ch("enspace", 160), Ch("emspace", 160),
  // Destinations.
  Ds("printim", raSkipGroup), Ds("rxe", raSkipGroup), Ds("tc", raSkipGroup), Ds("buptim", raSkipGroup),
  Ds("creatim", raSkipGroup), Ds("private1", raSkipGroup), Ds("revtim", raSkipGroup), Ds("ftncn", raSkipGroup),
  Ds("ftnsep", raSkipGroup), Ds("ftnsepc", raSkipGroup),
  Ds("pict", raPict), Ds("nonshppict", raNonShpPict), Ds("wptobj", raWptObj), Ds("shppict", raShpPict),
  Ds("picprop", raSkipGroup), Ds("blipuid", raSkipGroup),
  Ds("field", raField, 1, true), Ds("formfield", raField, 2, true),
  Ds("fldinst", raFldInst), Ds("wpfldparam", raFldParam), Ds("wpparname", raParName), Ds("wptable", raTableName),
  Ds("wpcellname", raCellName), Ds("wpcellcom", raCellCommand), Ds("fldrslt", raFldRslt),
  Ds("fonttbl", raFontTable), Ds("colortbl", raColorTable), Ds("nesttableprops", raNestTableProps),
  Ds("title", raInfoValue, 0, true), Ds("subject", raInfoValue, 1, true), Ds("author", raInfoValue, 2, true),
  Ds("keywords", raInfoValue, 3, true), Ds("operator", raInfoValue, 4, true), Ds("doccomm", raInfoValue, 5, true),
  Ds("comment", raInfoValue, 5, true), Ds("manager", raInfoValue, 6, true), Ds("company", raInfoValue, 7, true),
  Ds("category", raInfoValue, 8, true), Ds("hlinkbase", raInfoValue, 9, true),
  Ds("staticval", raInfoValue, 1000, true),
  Ds("info", raInfo, 0, true), Ds("userprops", raInfo, 1, true), Ds("propname", raPropName),
  Ds("wpbininfo", raBinInfo), Ds("wpbinname", raBinName), Ds("wpbindata", raBinData),
  Ds("footnote", raFootnote), Ds("bkmkstart", raBkmkStart), Ds("bkmkend", raBkmkEnd),
  Ds("bkmksingle", raBkmkSingle),
  Ds("header", raHeader, 0, true), Ds("headerf", raHeader, 3, true), Ds("headerl", raHeader, 2, true),
  Ds("headerr", raHeader, 1, true), Ds("wpheader", raHeader),
  Ds("footer", raFooter, 0, true), Ds("footerf", raFooter, 3, true), Ds("footerl", raFooter, 2, true),
  Ds("footerr", raFooter, 1, true), Ds("wpfooter", raFooter),
  Ds("wpelementname", raElementName), Ds("stylesheet", raStyleSheet), Ds("listtable", raListTable),
  Ds("list", raList), Ds("listname", raListName), Ds("listlevel", raListLevel),
  Ds("listoverridetable", raListOverrideTable), Ds("listoverride", raListOverride), Ds("leveltext", raLevelText),
  Ds("liststylename", raListStyleName), Ds("levelnumbers", raLevelNumbers), Ds("listtext", raListText),
  Ds("pn", raPn), Ds("pntxta", raPnTextAfter), Ds("pntxtb", raPnTextBefore), Ds("pntext", raPnText),
  Ds("wpmergepar", raMergePar), Ds("wpbackbmp", raBackBmp),
  Ds("shpinst", raShpInst), Ds("shprslt", raShpRslt), Ds("shptxt", raShpTxt), Ds("sn", raShpName),
  Ds("sv", raShpValue), Ds("sp", raShpProp), Ds("do", raSkipGroup), Ds("wpfldfrm", raFldFrame),
  Ds("generator", raGenerator), Ds("ffname", raFormFieldName), Ds("ffdeftext", raFormFieldDefault),
  Ds("ffformat", raFormFieldFormat), Ds("nonesttables", raSkipGroup), Ds("wppicname", raPicName),
  Ds("wppicsource", raPicSource), Ds("pnseclvl", raPnSecLvl), Ds("fldtitle", raFldTitle),
  // Properties: colour table, character formatting.
  Pr("bin", raBin), Pr("red", raRed), Pr("green", raGreen), Pr("blue", raBlue), Pr("plain", raPlain),
  Sb("b", 0), Sb("i", 1),
  Pr("ul", raUnderline, 1), Pd("ulnone", raUnderlineNone, 0),
  Pd("uld", raUnderlineMode, 2), Pd("uldash", raUnderlineMode, 3), Pd("uldashd", raUnderlineMode, 4),
  Pd("uldashdd", raUnderlineMode, 5), Pd("uldb", raUnderlineMode, 6), Pd("ulhwave", raUnderlineMode, 7),
  Pd("ulldash", raUnderlineMode, 8), Pd("ulth", raUnderlineMode, 9), Pd("ulthd", raUnderlineMode, 10),
  Pd("ulthdash", raUnderlineMode, 11), Pd("ulthdashd", raUnderlineMode, 12), Pd("ulthdashdd", raUnderlineMode, 13),
  Pd("ulthldash", raUnderlineMode, 14), Pd("ululdbwave", raUnderlineMode, 15), Pd("ulw", raUnderlineMode, 16),
  Pd("ulwave", raUnderlineMode, 17), Pd("ulcurly", raUnderlineMode, 18), Pr("wpulmode", raUnderlineMode, 1),
  Pr("ulc", raUnderlineColor), Pr("f", raFont), Pr("fcharset", raFontCharset), Pr("fs", raFontSize, 24),
  Pr("cf", raTextColor), Pr("cb", raBackColor), Pr("highlight", raBackColor), Pr("chcbpat", raBackColor), 
  Sb("wpprot", 13), Sb("v", 6), Pr("nosupersub", raNoSuperSub, 1),
  Sb("super", 4), Sb("sub", 5), Pr("up", raUp, 6), Pr("dn", raDown, 6),
  Sb("strike", 3), Sb("striked", 11),
  Sb("caps", 7), Sb("lower", 9), Sb("scaps", 8),
  Pr("wpbut", raButton, 1), Pr("wpuser", raUserStyle, 1), Pr("wphigh", raHighlightPriority),
  Pr("lang", raLanguage), Pr("deflang", raDefaultLanguage), Ds("docvar", raDocVar), Pr("charscalex", raCharScaleX, 100),
  Ef("shad", 6), Ef("embo", 7), Ef("impr", 8), Ef("outl", 9), Pr("wpcustcs", raCustomEffect),
  Pr("animtext", raAnimText), Pr("expnd", raIgnore),
  // Paragraphs.
  Pd("pard", raPard, 0), Pr("li", raIndentLeft), Pr("ri", raIndentRight), Pr("fi", raIndentFirst),
  Pd("qc", raAlign, 1), Pd("ql", raAlign, 0), Pd("qr", raAlign, 2), Pd("qj", raAlign, 3),
  Pd("vertalt", raVertAlign, 0), Pd("vertalc", raVertAlign, 1), Pd("vertalb", raVertAlign, 2),
  Pd("vertalj", raVertAlign, 3), Pd("clvertalt", raCellVertAlign, 0), Pd("clvertalc", raCellVertAlign, 1),
  Pd("clvertalb", raCellVertAlign, 2), Pd("clvertalj", raCellVertAlign, 3),
  Pr("sb", raSpaceBefore), Pr("sl", raLineSpacing), Pr("slmult", raLineMultiple), Pr("sa", raSpaceAfter),
  Pd("keep", raKeep, 1), Pd("keepn", raKeepNext, 0), Pd("wpkeepn", raKeepNext, 1),
  Pd("wpparprot", raParProtect, 2), Pd("wpmergestart", raParProtect, 3), Pd("wpmergeend", raParProtect, 4),
  Pd("tqr", raTabKind, 1), Pd("tqc", raTabKind, 2), Pd("tqdec", raTabKind, 3),
  Pd("tldot", raTabLeader, 1), Pd("tlmdot", raTabLeader, 2), Pd("tlhyph", raTabLeader, 3),
  Pd("tlul", raTabLeader, 4), Pd("tlth", raTabLeader, 5), Pd("tleq", raTabLeader, 6), Pd("tlarrow", raTabLeader, 7),
  Pr("tbxcolor", raTabColor), Pr("tx", raTabPos), Pr("tb", raTabBar),
  Pd("endash", raCharObject, 1), Pd("emdash", raCharObject, 2), Pd("bullet", raCharObject, 3),
  Pr("chftn", raFootnoteChar), Pr("ftnalt", raFootnoteAlt),
  Pr("shading", raShading), Pr("cbpat", raBGColor), Pr("cfpat", raFGColor),
  Pd("bgbnil", raShadingType, 0), Pd("bgbdiag", raShadingType, 3), Pd("bgcross", raShadingType, 4),
  Pd("bgdcross", raShadingType, 5), Pd("bgdkbdiag", raShadingType, 6), Pd("bgdkcross", raShadingType, 7),
  Pd("bgdkdcross", raShadingType, 8), Pd("bgdkfdiag", raShadingType, 9), Pd("bgdkhor", raShadingType, 10),
  Pd("bgdkvert", raShadingType, 11), Pd("bgfdiag", raShadingType, 12), Pd("bghoriz", raShadingType, 13),
  Pd("bgvert", raShadingType, 14),
  Pr("clshdng", raCellShading), Pr("clcbpat", raCellBGColor), Pr("clcfpat", raCellFGColor),
  Pd("clshdnil", raCellShadingType, 0), Pd("clbgbdiag", raCellShadingType, 3), Pd("clbgcross", raCellShadingType, 4),
  Pd("clbgdcross", raCellShadingType, 5), Pd("clbgdkbdiag", raCellShadingType, 6),
  Pd("clbgdkcross", raCellShadingType, 7), Pd("clbgdkdcross", raCellShadingType, 8),
  Pd("clbgdkfdiag", raCellShadingType, 9), Pd("clbgdkhor", raCellShadingType, 10),
  Pd("clbgdkvert", raCellShadingType, 11), Pd("clbgfdiag", raCellShadingType, 12),
  Pd("clbghoriz", raCellShadingType, 13), Pd("clbgvert", raCellShadingType, 14),
  Pr("clshdngraw", raCellShading), Pr("clcbpatraw", raCellBGColor), Pr("clcfpatraw", raCellFGColor),
  Pd("clshdrawnil", raCellShadingType, 0), Pd("rawclbgbdiag", raCellShadingType, 3),
  Pd("rawclbgcross", raCellShadingType, 4), Pd("rawclbgdcross", raCellShadingType, 5),
  Pd("rawclbgdkbdiag", raCellShadingType, 6), Pd("rawclbgdkcross", raCellShadingType, 7),
  Pd("rawclbgdkdcross", raCellShadingType, 8), Pd("rawclbgdkfdiag", raCellShadingType, 9),
  Pd("rawclbgdkhor", raCellShadingType, 10), Pd("rawclbgdkvert", raCellShadingType, 11),
  Pd("rawclbgfdiag", raCellShadingType, 12), Pd("rawclbghoriz", raCellShadingType, 13),
  Pd("rawclbgvert", raCellShadingType, 14),
  Pr("box", raBox),
  Pd("brdrl", raParBorderSide, 0), Pd("brdrt", raParBorderSide, 1), Pd("brdrr", raParBorderSide, 2),
  Pd("brdrb", raParBorderSide, 3), Pd("brdrbar", raParBorderSide, 8),
  Pd("trbrdrl", raRowBorderSide, 0), Pd("trbrdrt", raRowBorderSide, 1), Pd("trbrdrr", raRowBorderSide, 2),
  Pd("trbrdrb", raRowBorderSide, 3), Pd("trbrdrv", raRowBorderSide, 4), Pd("trbrdrh", raRowBorderSide, 5),
  Pd("clbrdrl", raCellBorderSide, 0), Pd("clbrdrt", raCellBorderSide, 1), Pd("clbrdrr", raCellBorderSide, 2),
  Pd("clbrdrb", raCellBorderSide, 3), Pd("cldglu", raCellBorderSide, 6), Pd("cldgll", raCellBorderSide, 7),
  Pd("tsbrdrl", raTableStyleBorderSide, 0), Pd("tsbrdrt", raTableStyleBorderSide, 1),
  Pd("tsbrdrr", raTableStyleBorderSide, 2), Pd("tsbrdrb", raTableStyleBorderSide, 3),
  Pd("tsbrdrv", raTableStyleBorderSide, 4), Pd("tsbrdrh", raTableStyleBorderSide, 5),
  Pd("tsbrdrdgl", raTableStyleBorderSide, 6), Pd("tsbrdrdgr", raTableStyleBorderSide, 7),
  Pd("brdrs", raBorderType, 0), Pd("brdrtbl", raBorderType, 1), Pd("brdnil", raBorderType, 1),
  Pd("brdrnil", raBorderType, 1), Pd("brdrnone", raBorderType, 1),
  Pd("brdrth", raBorderType, 2), Pd("brdrsh", raBorderType, 3), Pd("brdrdb", raBorderType, 4),
  Pd("brdrdot", raBorderType, 5), Pd("brdrdash", raBorderType, 6), Pd("brdrhair", raBorderType, 7),
  Pd("brdrinset", raBorderType, 8), Pd("brdrdashsm", raBorderType, 9), Pd("brdrdashd", raBorderType, 10),
  Pd("brdrdashdd", raBorderType, 11), Pd("brdroutset", raBorderType, 12), Pd("brdrtriple", raBorderType, 13),
  Pd("brdrtnthsg", raBorderType, 14), Pd("brdrthtnsg", raBorderType, 15), Pd("brdrtnthtnsg", raBorderType, 16),
  Pd("brdrtnthmg", raBorderType, 17), Pd("brdrthtnmg", raBorderType, 18), Pd("brdrtnthtnmg", raBorderType, 19),
  Pd("brdrtnthlg", raBorderType, 20), Pd("brdrthtnlg", raBorderType, 21), Pd("brdrtnthtnlg", raBorderType, 22),
  Pd("brdrwavy", raBorderType, 23), Pd("brdrwavydb", raBorderType, 24), Pd("brdrdashdotstr", raBorderType, 25),
  Pd("brdremboss", raBorderType, 26), Pd("brdrengrave", raBorderType, 27), Pd("brdrframe", raBorderType, 28),
  Pr("brdrw", raBorderWidth), Pr("brdrcf", raBorderColor), Pr("brsp", raBorderSpace),
  Pr("wpcellfrm", raCellFormat), Pr("wpmaxpar", raMaxPar), Pd("wpparnowwrap", raNoWrap, 1),
  Fr("posx", frPosX), Fr("posnegx", frPosX), Fr("posy", frPosY), Fr("posnegy", frPosY), Fr("absw", frWidth),
  Fr("absh", frHeight), Fr("phcol", frHorzColumn), Fr("phmrg", frHorzMargin), Fr("phpg", frHorzPage),
  Fr("pvpara", frVertParagraph), Fr("pvmrg", frVertMargin), Fr("pvpg", frVertPage), Fr("posxl", frAlignLeft),
  Fr("posxc", frAlignCenter), Fr("posxr", frAlignRight), Fr("posxi", frAlignLeft), Fr("posxo", frAlignRight),
  Fr("nowrap", frNoWrap), Fr("wpfrthrough", frTextThrough), Fr("dxfrtext", frDistance), Fr("dfrmtxtx", frDistance),
  Pd("nowwrap", raNoWrap, 1), Pr("wpformatted", raFormatted), Pr("wpparid", raParID),
  Pd("wpparhide", raParHide, 1), Pd("wpreadonly", raReadOnly, 1), Pr("wpparflg", raParFlags),
  // Tables.
  Pr("tblstart", raTableStart), Pr("tblend", raTableEnd), Pr("row", raRow), Pr("cell", raCell),
  Pr("intbl", raInTable), Pr("nestrow", raNestRow), Pr("nestcell", raNestCell), Pr("itap", raNestLevel),
  Pr("trowd", raRowDefault), Pr("tcelld", raIgnore), Pr("irow", raIgnore), Pr("irowband", raIgnore),
  Pr("lastrow", raIgnore), Pr("trleft", raRowLeft), Pr("cellx", raCellRight), Pr("clmgf", raCellMergeFirst),
  Pr("clmrg", raCellMerge), Pr("clvmgf", raCellVMergeFirst), Pr("clvmrg", raCellVMerge),
  Pr("trftswidth", raRowWidthUnit), Pr("trwwidth", raRowWidth), Pr("trgaph", raRowGap),
  Pd("tbllkborder", raIgnore, 4), Pd("tbllkshading", raIgnore, 8), Pd("tbllkfont", raIgnore, 16),
  Pd("tbllkcolor", raIgnore, 32), Pd("tbllkbestfit", raIgnore, 64), Pd("tbllkhdrrows", raIgnore, 128),
  Pd("tbllklastrow", raIgnore, 256), Pd("tbllkhdrcols", raIgnore, 512), Pd("tbllklastcol", raIgnore, 1024),
  Pr("trautofit", raIgnore),
  Pd("trhdr", raRowFlag, 1), Pd("trhidden", raRowFlag, 2048), Pd("trfooter", raRowFlag, 2), Pd("trkeep", raRowFlag, 4),
  Pd("trkeepfollow", raRowFlag, 8), Pd("taprtl", raRowFlag, 32), Pd("rtlrow", raRowFlag, 32),
  Pd("ltrrow", raRowFlag, 1000),
  Pd("trql", raRowAlign, 0), Pd("trqc", raRowAlign, 1), Pd("trqr", raRowAlign, 2), Pr("trrh", raRowHeight),
  Sd("trpaddl", raRowPadding, 0), Sd("trpaddt", raRowPadding, 1), Sd("trpaddr", raRowPadding, 2),
  Sd("trpaddb", raRowPadding, 3),
  Sd("trpaddfl", raRowPaddingUnit, 0), Sd("trpaddft", raRowPaddingUnit, 1), Sd("trpaddfr", raRowPaddingUnit, 2),
  Sd("trpaddfb", raRowPaddingUnit, 3),
  Sd("trspdl", raRowSpacing, 0), Sd("trspdt", raRowSpacing, 1), Sd("trspdr", raRowSpacing, 2),
  Sd("trspdb", raRowSpacing, 3),
  Sd("trspdfl", raRowSpacingUnit, 0), Sd("trspdft", raRowSpacingUnit, 1), Sd("trspdfr", raRowSpacingUnit, 2),
  Sd("trspdfb", raRowSpacingUnit, 3),
  Sd("clpadl", raCellPadding, 0), Sd("clpadt", raCellPadding, 1), Sd("clpadr", raCellPadding, 2),
  Sd("clpadb", raCellPadding, 3),
  Sd("clpadfl", raCellPaddingUnit, 0), Sd("clpadft", raCellPaddingUnit, 1), Sd("clpadfr", raCellPaddingUnit, 2),
  Sd("clpadfb", raCellPaddingUnit, 3),
  Pr("clwwidth", raCellWidth), Pr("clftswidth", raCellWidthUnit),
  // Pictures and objects.
  Pd("emfblip", raPictureType, 3), Pd("bmpblip", raPictureType, 2), Pd("wbmpfile", raPictureType, 2),
  Pd("pngblip", raPictureType, 4), Pd("jpegblip", raPictureType, 5), Pd("macpict", raPictureType, 6),
  Pr("pmmetafile", raMetafile), Pr("wmetafile", raWMetafile, 1), Pr("picbmp", raPicBitmap),
  Pr("dibitmap", raDIBitmap), Pr("wbitmap", raWBitmap), Pr("wbmbitspixel", raBitsPerPixel),
  Pr("picbpp", raBitsPerPixel), Pr("wbmplanes", raPlanes, 1), Pr("wbmwidthbytes", raWidthBytes),
  Pr("picw", raPicWidth), Pr("pich", raPicHeight), Pr("picwgoal", raPicGoalWidth), Pr("wpobjw", raPicGoalWidth),
  Pr("pichgoal", raPicGoalHeight), Pr("wpobjh", raPicGoalHeight), Pr("picscalex", raPicScaleX, 100),
  Pr("picscaley", raPicScaleY, 100), Pr("picscaled", raIgnore), Pr("defshp", raIgnore),
  Sd("piccropl", raPicCrop, 0), Sd("piccropt", raPicCrop, 1), Sd("piccropr", raPicCrop, 2),
  Sd("piccropb", raPicCrop, 3),
  Pr("bliptag", raPicTag), Pr("wpobjtag", raPicTag), Pr("blipupi", raPicUnitsPerInch),
  Pd("ppar", raPicPosition, 1), Pd("ppag", raPicPosition, 2), Pr("relx", raPicRelX), Pr("rely", raPicRelY),
  Pr("picwrap", raPicWrap),
  Pd("wpomode", raObjectValue, 0), Pd("wpoframe", raObjectValue, 1), Ov("wpfopen", 2),
  Ov("wpfclose", 3), Ov("wpiparam", 4), Sd("wpshppos", raShapeValue, 9),
  Pd("wprelx", raObjectValue, 6), Ov("wpframeparam", 7), Ov("wpmodeparam", 8),
  Sd("shpleft", raShapeRect, 0), Sd("shptop", raShapeRect, 1), Sd("shpright", raShapeRect, 2),
  Sd("shpbottom", raShapeRect, 3),
  Sd("shpfhdr", raShapeValue, 0), Sd("shpbypage", raShapeValue, 1), Sd("shpbypara", raShapeValue, 2),
  Sd("shpwr", raShapeValue, 3), Sd("shpwrk", raShapeValue, 4), Sd("shpfblwtxt", raShapeValue, 5),
  Sd("shpbxpage", raShapeValue, 6), Sd("shpbxpara", raShapeValue, 7), Sd("shpbxcolumn", raShapeValue, 8),
  Sd("shpbxmargin", raShapeValue, 10), Sd("shpbymargin", raShapeValue, 11), Sd("shpz", raShapeValue, 12),
  Sd("shpbxignore", raShapeValue, 13), Sd("shpbyignore", raShapeValue, 14),
  Pr("wpshpflg", raShapeFlags, 1),
  // Pages and sections.
  Pr("pgnx", raIgnore), Pr("pgny", raIgnore),
  Pd("pgndec", raPageNumberFormat, 1), Pd("pgnucrm", raPageNumberFormat, 2), Pd("pgnlcrm", raPageNumberFormat, 3),
  Pd("pgnucltr", raPageNumberFormat, 4), Pd("pgnlcltr", raPageNumberFormat, 5),
  Pd("pgnrestart", raPageNumberFormat, 6),
  Pr("paperw", raPaperWidth, 12240), Sx("pgwsxn", raPaperWidth, 12240),
  Pr("paperh", raPaperHeight, 15480), Sx("pghsxn", raPaperHeight, 15480),
  Pr("margl", raMarginLeft, 1800), Sx("marglsxn", raMarginLeft, 1800),
  Pr("margr", raMarginRight, 1800), Sx("margrsxn", raMarginRight, 1800),
  Pr("margt", raMarginTop, 1440), Sx("margtsxn", raMarginTop, 1440),
  Pr("margb", raMarginBottom, 1440), Sx("margbsxn", raMarginBottom, 1440),
  Pd("facingp", raFacingPages, 1), Pd("landscape", raLandscape, 1), Sx("lndscpsxn", raLandscape, 1, true),
  Pr("deftab", raDefaultTab, 720), Pr("wpspecialhf", raIgnore),
  Pr("margh", raHeaderY, 254), Pr("headery", raHeaderY, 254), Pr("margf", raFooterY, 254),
  Pr("footery", raFooterY, 254), Pr("wpprheadfoot", raPrintHeadFoot), Pd("titlepg", raTitlePage, 1),
  Pd("margmirror", raMarginMirror, 1),
  Pr("pgbrdrhead", raIgnore, 1), Pr("pgbrdrfoot", raIgnore, 1), Pr("pgbrdrt", raIgnore, 1),
  Pr("pgbrdrb", raIgnore, 1), Pr("pgbrdrl", raIgnore, 1), Pr("pgbrdrr", raIgnore, 1), Pd("brdrart", raIgnore, 0),
  Pr("pgnstart", raPageStart, 1), Pr("pagebb", raPageBreakBefore), Pr("page", raPage), Pr("par", raPar),
  Pr("sect", raSect),
  Pd("sbknone", raSectionBreak, 3), Pd("sbkcol", raSectionBreak, 4), Pd("sbkpage", raSectionBreak, 0),
  Pd("sbkeven", raSectionBreak, 1), Pd("sbkodd", raSectionBreak, 2),
  Pd("rtlpar", raRightToLeft, 1), Pd("ltrpar", raRightToLeft, 0), Pd("sectionpg", raSectionPage, 1),
  Pr("cols", raColumns, 1), Pr("colsx", raColumnGap, 720), Pr("sectd", raSectionDefaults),
  Pr("column", raColumnBreak), Pr("linebetcol", raLineBetweenColumns),
  Pd("wpresoutl", raRestartOutline, 1), Pr("wpignpar", raIgnorePar), Pr("wppage", raPageValue),
  // Styles and lists.
  Pr("s", raStyle), Pr("cs", raCharStyle), Pr("ds", raIgnore), Pr("fn", raIgnore), Pr("additive", raAdditive),
  Pr("sbasedon", raBasedOn), Pr("snext", raNextStyle), Pr("shidden", raHiddenStyle), Pr("autoupd", raAutoUpdate),
  Pr("listid", raListID), Pr("levelid", raListID), Pr("outlinelevel", raIgnore), Pr("listtemplateid", raIgnore),
  Pr("listsimple", raIgnore), Pd("listhybrid", raIgnore, 0), Pr("listrestarthdn", raListRestart),
  Pr("liststyleid", raIgnore), Pr("levelstartat", raLevelStartAt), Pr("levelnfc", raLevelNfc),
  Pr("levelnfcn", raLevelNfc), Pr("leveljc", raLevelJc), Pr("leveljcn", raLevelJc),
  Fl("levelold", 1), Fl("levelprev", 2), Fl("levelprevspace", 4),
  Pr("levelindent", raLevelIndent), Pr("levelspace", raLevelSpace), Pr("levelfollow", raLevelFollow),
  Fl("levellegal", 32), Fl("levelnorestart", 64), Pr("levelpicture", raIgnore),
  Pr("listoverridecount", raIgnore), Pr("ls", raListOverrideRef), Pr("ilvl", raListLevelRef),
  Pr("pnlvl", raPnLevel), Pd("pnlvlbody", raPnLevel, 10),
  Pd("pnlvlblt", raPnFormat, 24), Pd("pndec", raPnFormat, 1), Pd("pnucltr", raPnFormat, 4),
  Pd("pnlcltr", raPnFormat, 5), Pd("pnucrm", raPnFormat, 2), Pd("pnlcrm", raPnFormat, 3), Pd("pnord", raPnFormat, 6),
  Pd("pnordt", raPnFormat, 8), Pd("pncard", raPnFormat, 7), Pd("pncnum", raPnFormat, 19),
  Pr("pnindent", raPnIndent), Pr("pnf", raPnFont), Pr("pnfs", raPnFontSize), Pd("pnprev", raPnFlags, 2),
  Pd("pnhang", raPnFlags, 512), Pr("pnstart", raPnStart, 1), Pd("pnlvlcont", raPnContinue, 2048),
  Pr("proptype", raPropType),
  // Code pages, Unicode, miscellany.
  Pr("ansicpg", raAnsiCodePage, 1252), Pd("mac", raAnsiCodePage, 10000), Pd("pc", raAnsiCodePage, 437),
  Pd("pca", raAnsiCodePage, 850), Ds("xe", raSkipGroup), Pr("uc", raUnicodeSkip, 2), Pr("u", raUnicode), Pr("deff", raDefaultFont),
  Pr("ffmaxlen", raFormFieldMaxLen), Pr("fldedit", raIgnore), Pr("inspnt", raIgnore), Pr("inaut", raIgnore, 1),
  Pr("wprtf", raIgnore, 1), Pr("wpfnnr", raIgnore), Pr("wpnr", raIgnore), Pr("wpsnr", raIgnore),
  Pr("tblleft", raIgnore), Pr("tblright", raIgnore), Pr("toc", raOutline), Pr("expndtw", raCharSpacing),
  Pr("wplevel", raIgnore),
  Pd("chdate", raDateField, 1), Pd("chdpl", raDateField, 2), Pd("chdpa", raDateField, 3),
  Pd("chtime", raDateField, 4), Pd("chpgn", raDateField, 5),
  Pd("wpoutlinebreak", raIgnore, 1), Pr("wpparsel", raSelection),
  {"wpcellsel", 1, false, wprtfProperty, raSelection | (1u << 16)},
  Pr("wphzlino", raHzLineOption), Pr("wphzlinc", raHzLineColor), Pr("wphzlinw", raHzLineWidth),
  Pr("wphzline", raHzLine), Pr("wphzlinetw", raHzLineTwips), Pr("sdefault", raDefaultStyle, 1),
};
// clang-format on

}  // namespace

// Hands out the one table of the process. It is built by the first call and stays in place until
// the program ends, so the row pointers that Find returns can be kept by the caller.
const TWPRTFKeywordTable& TWPRTFKeywordTable::Instance() {
  // The language guarantees that a function-level static is constructed once even when several
  // threads arrive together: the others wait until the constructor has finished. No lock is needed
  // afterwards, because the object is const and Find just reads it.
  static const TWPRTFKeywordTable table;
  return table;
}

// The rows are copied because they must be reordered and given a group, while kKeywords is const.
// This also leaves the source list free to be arranged by topic: a new keyword can go anywhere in
// it, and its place has no effect on the lookup.
TWPRTFKeywordTable::TWPRTFKeywordTable() : m_entries(std::begin(kKeywords), std::end(kKeywords)) {
  // Sorting brings words with the same first byte next to each other, which the index below
  // depends on. The order inside such a run does not matter to Find. Words have to be unique,
  // however: std::sort does not keep the order of equal elements, so with a word entered twice it
  // would be left open which of the two rows is found.
  std::sort(m_entries.begin(), m_entries.end(),
            [](const TWPRTFTagParams& a, const TWPRTFTagParams& b) { return a.Word < b.Word; });
  // One pass over the sorted rows fills in the group of each row and, for each first byte, the
  // start and length of its run. For "a" the run is absh, absw, additive, animtext, ansicpg,
  // author and autoupd, so its start is 0 and its count ends at 7, and the "b" words begin at
  // index 7.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    // The mask removes the packed high half, so "trpaddr", stored as raRowPadding | 0x20000, is
    // looked up as raRowPadding and lands in kgTable. Character rows are left out because their
    // Action is a character code: the 9 of "tab" would otherwise be taken for whichever action has
    // that number.
    if (m_entries[i].Kind != wprtfChar) m_entries[i].Group = GroupOf(m_entries[i].Action & 0xFFFF);
    // Plain char may be signed, and a byte of 128 or more would then become a negative index. Find
    // makes the same conversion, and the two must agree. Reading Word[0] also means that no row
    // may have an empty word.
    const auto first = static_cast<unsigned char>(m_entries[i].Word[0]);
    // A count of 0 means this is the first row of its run, so its index is the start. This holds
    // because the rows are sorted and the counts begin at zero. The start is kept in 16 bits,
    // which limits the table to 65536 rows.
    if (m_count[first] == 0) m_first[first] = static_cast<uint16_t>(i);
    // The increment has to follow the test above, since that test recognises the start of a run by
    // a count still at 0. Bytes that begin no keyword keep the count 0, which Find sees as an
    // empty range.
    ++m_count[first];
  }
}

// Sorts an action into the family that handles it. The argument must be the bare low half: a code
// with a packed value, such as raStyleBit | 0x10000, would match no case and fall through to
// kgNone. Whoever adds an action must list it here too, or its keywords end up in no group without
// any error.
TWPRTFKeywordGroup TWPRTFKeywordTable::GroupOf(uint32_t action) {
  switch (action) {
    // These two would reach the same result through the default branch, but naming them separates
    // words that are known and passed over from an action that was not listed. They belong to
    // different kinds of row: raSkipGroup stands on destinations such as "creatim", raIgnore on
    // properties such as "irow".
    case raSkipGroup: case raIgnore:
      return kgNone;
    case raFontTable: case raColorTable: case raInfo: case raInfoValue: case raPropName: case raDocVar:
    case raGenerator: case raBinInfo: case raBinName: case raBinData: case raBackBmp:
    // raFont is grouped with the font table and the code page actions, although "f" reads like
    // character formatting and raFontSize is in the character group. In RTF the same word numbers
    // an entry inside the font table and selects a font in the text, so its handler has to deal
    // with both situations.
    case raBin: case raRed: case raGreen: case raBlue: case raFont: case raFontCharset: case raDefaultFont:
    case raAnsiCodePage: case raUnicodeSkip: case raUnicode: case raPropType: case raDefaultLanguage: case raFormatted:
      return kgDocument;
    case raPlain: case raStyleBit: case raCharEffect: case raCustomEffect: case raAnimText: case raButton:
    case raUserStyle: case raUnderline: case raUnderlineNone: case raUnderlineMode: case raUnderlineColor:
    case raFontSize: case raTextColor: case raBackColor: case raHighlightPriority: case raNoSuperSub: case raUp:
    // raCharStyle, the word "cs", counts as character formatting, while raStyle, the word "s", is
    // in the style group further down. A change to how style references are read therefore touches
    // two groups.
    case raDown: case raCharSpacing: case raCharScaleX: case raLanguage: case raCharStyle:
      return kgCharacter;
    case raParName:
    case raPard: case raIndentLeft: case raIndentRight: case raIndentFirst: case raAlign: case raVertAlign:
    case raSpaceBefore: case raSpaceAfter: case raLineSpacing: case raLineMultiple: case raKeep: case raKeepNext:
    case raParProtect: case raTabKind: case raTabLeader: case raTabColor: case raTabPos: case raTabBar:
    case raShading: case raBGColor: case raFGColor: case raShadingType: case raBox: case raParBorderSide:
    // The border type, width, colour and space words are shared by paragraph, row and cell
    // borders, and they apply to the side named just before them. In "trbrdrt" followed by "brdrs"
    // the first word is in kgTable and the second here, so the current side has to be state that
    // both groups can reach.
    case raTableStyleBorderSide: case raBorderType: case raBorderWidth: case raBorderColor: case raBorderSpace:
    case raCellFormat: case raMaxPar: case raNoWrap: case raParID: case raParHide: case raReadOnly: case raParFlags:
    case raIgnorePar: case raOutline: case raSelection: case raRightToLeft: case raPar: case raHzLineOption:
    case raHzLineColor: case raHzLineWidth: case raHzLine: case raHzLineTwips: case raFrame:
      return kgParagraph;
    // Destinations and properties are mixed in one group, here as in others: raNestTableProps
    // opens a group of its own, while raCellRight is a plain number. The group says nothing about
    // the kind of a word, which has to be read from Kind.
    case raNestTableProps: case raTableName: case raCellName: case raCellCommand:
    case raCellVertAlign: case raCellShading: case raCellBGColor: case raCellFGColor: case raCellShadingType:
    case raRowBorderSide: case raCellBorderSide: case raTableStart: case raTableEnd: case raRow: case raCell:
    case raInTable: case raNestRow: case raNestCell: case raNestLevel: case raRowDefault: case raRowLeft:
    case raCellRight: case raCellMergeFirst: case raCellMerge: case raCellVMergeFirst: case raCellVMerge:
    case raRowWidthUnit: case raRowWidth: case raRowGap: case raRowFlag: case raRowAlign: case raRowHeight:
    case raRowPadding: case raRowPaddingUnit: case raRowSpacing: case raRowSpacingUnit: case raCellPadding:
    case raCellPaddingUnit: case raCellWidth: case raCellWidthUnit:
      return kgTable;
    // Breaks, columns and page numbering are here, but page size and margins are in the next
    // group, even in their section form. "pgwsxn" has the same low half as "paperw", and the mask
    // in the constructor removes the section flag before this switch sees it.
    case raPage: case raColumnBreak: case raPageBreakBefore: case raSect: case raColumns: case raColumnGap:
    case raLineBetweenColumns: case raSectionDefaults: case raSectionBreak: case raSectionPage:
    case raRestartOutline: case raPageNumberFormat: case raPageStart: case raPageValue:
      return kgSection;
    case raPaperWidth: case raPaperHeight: case raMarginLeft: case raMarginRight: case raMarginTop:
    case raMarginBottom: case raFacingPages: case raLandscape: case raDefaultTab: case raHeaderY: case raFooterY:
    case raPrintHeadFoot: case raTitlePage: case raMarginMirror:
      return kgPage;
    case raField: case raFldInst: case raFldParam: case raFldRslt: case raFldFrame: case raFldTitle:
    case raFormFieldName: case raFormFieldDefault: case raFormFieldFormat: case raBkmkStart: case raBkmkEnd:
    case raBkmkSingle: case raMergePar:
    // raCharObject covers "endash", "emdash" and "bullet", which are entered as properties with
    // the numbers 1 to 3 and not as character rows like "lquote". They therefore pass through the
    // field group and not through the path for plain characters.
    case raCharObject: case raFootnoteChar: case raFootnoteAlt: case raDateField: case raFormFieldMaxLen:
      return kgField;
    case raPict: case raNonShpPict: case raWptObj: case raShpPict: case raShpInst: case raShpRslt: case raShpTxt:
    case raShpName: case raShpValue: case raShpProp: case raPicName: case raPicSource:
    case raPictureType: case raMetafile: case raWMetafile: case raPicBitmap: case raDIBitmap: case raWBitmap:
    case raBitsPerPixel: case raPlanes: case raWidthBytes: case raPicWidth: case raPicHeight: case raPicGoalWidth:
    case raPicGoalHeight: case raPicScaleX: case raPicScaleY: case raPicCrop: case raPicTag:
    case raPicUnitsPerInch: case raPicPosition: case raPicRelX: case raPicRelY: case raPicWrap:
    // Each of these actions except raShapeFlags stands for many words, told apart by the packed
    // high half or by a fixed number. The group alone is not enough for them: the handler needs
    // the full Action of the row as well.
    case raObjectValue: case raShapeRect: case raShapeValue: case raShapeFlags:
      return kgPicture;
    // Both ways of numbering meet in this group: the list and override tables with their level
    // words, and the older paragraph numbering whose words begin with "pn". Text written for
    // readers without list support, "listtext" and "pntext", is here too, so one handler can
    // decide between the list and its visible text.
    case raListTable: case raList: case raListName: case raListLevel: case raListOverrideTable:
    case raListOverride: case raLevelText: case raListStyleName: case raLevelNumbers: case raListText: case raPn:
    case raPnTextAfter: case raPnTextBefore: case raPnText: case raPnSecLvl:
    case raListID: case raListRestart: case raLevelStartAt: case raLevelNfc: case raLevelJc: case raLevelFlag:
    case raLevelIndent: case raLevelSpace: case raLevelFollow: case raListOverrideRef: case raListLevelRef:
    case raPnLevel: case raPnFormat: case raPnIndent: case raPnFont: case raPnFontSize: case raPnFlags:
    case raPnStart: case raPnContinue:
      return kgList;
    case raStyleSheet:
    case raStyle: case raAdditive: case raBasedOn: case raNextStyle: case raHiddenStyle: case raAutoUpdate:
    case raDefaultStyle:
      return kgStyle;
    // One action serves all the kinds of header, and one all the kinds of footer. "header",
    // "headerr", "headerl" and "headerf" fix the number to 0, 1, 2 and 3, whereas "wpheader" takes
    // its number from the text. The footnote text is here as well, but the footnote mark, "chftn",
    // is in the field group.
    case raFootnote: case raHeader: case raFooter: case raElementName:
      return kgHeaderNote;
    default:
      return kgNone;
  }
}

// Looks a control word up by exact, case-sensitive match and returns its row, or null when the
// word is not in the table. The caller passes the bare word, without the backslash and the number.
// The view need not end in a zero byte, as its length is what limits the reading.
const TWPRTFTagParams* TWPRTFKeywordTable::Find(std::string_view word) const {
  // The index is chosen by the first byte, so an empty word has to be turned away before word[0]
  // is read.
  if (word.empty()) return nullptr;
  const auto first = static_cast<unsigned char>(word[0]);
  // The range covers just the rows that share the first byte. For a byte that begins no keyword
  // the count is 0, so begin equals end, the loop does not run and the result is null, without a
  // separate test for that case.
  const TWPRTFTagParams* begin = m_entries.data() + m_first[first];
  const TWPRTFTagParams* end = begin + m_count[first];
  // Most keywords differ in length, so the length check rejects nearly every candidate before any compare.
  const size_t length = word.size();
  const char* text = word.data();
  for (const TWPRTFTagParams* p = begin; p != end; ++p) {
    // For "keepn" the run holds keep, keepn and keywords, with lengths 4, 5 and 8, so a single row
    // is left to compare. Equal length also keeps the byte loop inside both words and rules out a
    // prefix match, such as "b" being found in "bin".
    if (p->Word.size() != length) continue;
    // Keywords are short: a byte loop after the known first byte beats a library compare.
    const char* candidate = p->Word.data();
    // Byte 0 is known to be equal, since each row of the run starts with it. For a one-letter word
    // such as "b" this makes i equal to the length at once: the loop is skipped and the row is
    // accepted by the test below.
    size_t i = 1;
    while (i < length && candidate[i] == text[i]) ++i;
    // The loop stops at the first difference or at the end, so reaching the length means that each
    // byte agreed. Looking for "brdrt", the row "brdrl" stops at i = 4, short of 5, and the search
    // moves on to the next row.
    if (i == length) return p;
  }
  // An unknown word is an ordinary result and not an error. RTF lets writers add words of their
  // own, so the caller has to test for null before using the row.
  return nullptr;
}

}  // namespace zant
