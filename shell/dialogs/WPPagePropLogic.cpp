/*
 * Keeps the page setup being edited as plain values in twips and moves them between the document
 * and the printer. Load takes the values from the document and keeps pointers into it, so it has
 * to run before SetToSection, and the document's setup and section must outlive the logic's use of
 * them. Nothing reaches the document until Apply, which also records an undo action holding the
 * former values. Around a printer setup, AdaptPrinter hands the values out and TakeFromPrinter
 * reads the outcome back.
 */
#include "WPPagePropLogic.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "WPEditorCore.h"
#include "WPPrintBackend.h"
#include "WPRTFSection.h"
#include "WPUndo.h"

namespace zant {

namespace {

constexpr double kTenthMMPerTwip = 254.0 / 1440.0;

// Rounds to the nearest twip: 2100 tenths give 11905.5 and so 11906, and TwipsToTenthMM turns
// 11906 back into 2100.
int TenthMMToTwips(int tenths) { return static_cast<int>(std::lround(tenths / kTenthMMPerTwip)); }
int TwipsToTenthMM(int twips) { return static_cast<int>(std::lround(twips * kTenthMMPerTwip)); }
// The 64-bit product keeps large pixel counts from overflowing, and the division drops the
// fraction: 4960 pixels at 600 per inch are 11904 twips. A resolution of zero or less gives 0.
int PixelsToTwips(int pixels, int resolution) {
  return resolution > 0 ? static_cast<int>(int64_t{pixels} * 1440 / resolution) : 0;
}

// The list is positional and has to follow the field order of TWPPageValues; two swapped margins
// would still compile.
TWPPageValues ValuesOf(const TWPRTFSectionProps& props) {
  return {props.FirstDimension(), props.SecondDimension(), props.Landscape(),   props.TopMargin(),
          props.BottomMargin(),   props.LeftMargin(),      props.RightMargin(), props.MarginHeader(),
          props.MarginFooter()};
}

void WriteValues(TWPRTFSectionProps& target, const TWPPageValues& values) {
  target.BeginUpdate();
  // The size is stored portrait; the orientation turns it.
  target.SetLandscape(false);
  target.SetPageWidth(values.Width);
  target.SetPageHeight(values.Height);
  target.SetLandscape(values.Landscape);
  target.SetTopMargin(values.Top);
  target.SetBottomMargin(values.Bottom);
  target.SetLeftMargin(values.Left);
  target.SetRightMargin(values.Right);
  target.SetMarginHeader(values.Header);
  target.SetMarginFooter(values.Footer);
  target.EndUpdate();
}

// A page setup as it was: undo puts it back and leaves the one it replaced for redo. The section is found by
// its number, so an action never refers to a section that went away.
class TWPPageSetupUndo : public TWPUndoObject {
 public:
  TWPPageSetupUndo(TWPRTFDataCollection& document, int sectionId, const TWPPageValues& values)
      : m_sectionId(sectionId), m_values(values) {
    SetSourceDocument(&document);
    SetText("Page Setup");
  }
  void Apply() override {
    TWPRTFDataCollection& document = *SourceDocument();
    // Number 0 stands for the document's own page setup, any other for a section. When that
    // section is gone the action does nothing and leaves no inverse.
    TWPRTFSectionProps* target = m_sectionId == 0 ? &document.Header() : document.GetSectionProps(m_sectionId);
    if (target == nullptr) return;
    // The inverse has to be taken before the write below, while the target still holds the values
    // being replaced.
    auto inverse = std::make_unique<TWPPageSetupUndo>(document, m_sectionId, ValuesOf(*target));
    WriteValues(*target, m_values);
    if (Owner() != nullptr) Owner()->AddAction(std::move(inverse), !InRedo());
  }

 private:
  int m_sectionId;
  TWPPageValues m_values;
};

}  // namespace

void TWPPagePropLogic::RebuildPapers(IWPPrinterBackend* printer) {
  std::vector<TWPPrinterPaper> papers;
  // A failed read may have left some papers behind, so they are dropped and the list is rebuilt as
  // if the printer offered none.
  if (printer != nullptr && printer->HasPrinters() && !printer->ReadPapers(papers)) papers.clear();
  m_papers.Rebuild(papers);
}

void TWPPagePropLogic::Load(TWPEditorCore& core, IWPPrinterBackend* printer) {
  // The papers come first, because LoadFrom looks up the page size in them.
  RebuildPapers(printer);
  m_header = &core.Document().Header();
  TWPRTFSectionProps* section = core.Document().ParagraphSection(core.Cursor().ActiveParagraph());
  // Only a section with a setup apart from the document's is kept; otherwise the null makes
  // HasSection false and the values stay with the document.
  m_section = section != nullptr && !section->IsPageSetup() ? section : nullptr;
  ToSection = false;
  LoadFrom(*m_header);
}

void TWPPagePropLogic::LoadFrom(const TWPRTFSectionProps& props) {
  Values = ValuesOf(props);
  Paper = m_papers.IndexOfSize(Values.Width, Values.Height);
}

// Values typed but not applied are lost here, since both directions reload from the document.
// Asking for a section when there is none falls back to the page setup.
void TWPPagePropLogic::SetToSection(bool on) {
  ToSection = on && m_section != nullptr;
  LoadFrom(ToSection ? *m_section : *m_header);
}

std::vector<std::string> TWPPagePropLogic::PaperNames() const {
  // The extra first name shifts the rows by one: row 0 is kCustomSize (-1) and row 3 is paper 2.
  std::vector<std::string> names{"Custom Size"};
  for (const TWPPaperDefinition& paper : m_papers.Items()) names.push_back(paper.DisplayName);
  return names;
}

// An index outside the list, kCustomSize included, means custom and leaves the size alone. The
// orientation is never touched.
void TWPPagePropLogic::SelectPaper(int index) {
  if (index < 0 || index >= static_cast<int>(m_papers.Items().size())) {
    Paper = kCustomSize;
    return;
  }
  Paper = index;
  Values.Width = m_papers.Items()[static_cast<size_t>(index)].Width;
  Values.Height = m_papers.Items()[static_cast<size_t>(index)].Height;
}

void TWPPagePropLogic::SizeEntered(int width, int height) {
  Values.Width = std::max(0, width);
  Values.Height = std::max(0, height);
  Paper = m_papers.IndexOfSize(Values.Width, Values.Height);
}

void TWPPagePropLogic::CorrectMargins() {
  // The limits are those of the page as it is printed, turned for landscape.
  const int width = Values.Landscape ? Values.Height : Values.Width;
  const int height = Values.Landscape ? Values.Width : Values.Height;
  TWPPageValues& v = Values;
  // Negative margins go first, so that the limits below subtract only values of zero or more.
  for (int* margin : {&v.Top, &v.Bottom, &v.Left, &v.Right}) *margin = std::max(0, *margin);
  // Left and top give way first, then right and bottom are held to what is left. On a width of
  // 10000, left 7000 and right 5000 become 5000 and 5000; with right 12000, left falls to 0 and
  // right to 10000.
  v.Left = std::min(v.Left, std::max(0, width - v.Right));
  v.Top = std::min(v.Top, std::max(0, height - v.Bottom));
  v.Right = std::min(v.Right, std::max(0, width - v.Left));
  v.Bottom = std::min(v.Bottom, std::max(0, height - v.Top));
  v.Header = std::max(0, v.Header);
  v.Footer = std::max(0, v.Footer);
}

bool TWPPagePropLogic::Apply(TWPEditorCore& core) const {
  if (!core.EditingAllowed() || m_header == nullptr) return false;
  TWPRTFSectionProps& target = ToSection && m_section != nullptr ? *m_section : *m_header;
  const TWPPageValues before = ValuesOf(target);
  {
    // The guard's scope ends before the undo action is stored and the document is laid out again.
    TWPCoreUpdateGuard guard(core);
    WriteValues(target, Values);
  }
  // One undo step of its own.
  TWPUndoManagerLink* link = core.UndoStack().LinkOf(&core.Document());
  // The values are read back from the target, so a setup that ends up the same adds no undo step.
  if (!(before == ValuesOf(target)) && link != nullptr && link->Recording() &&
      core.HasEditOption(TWPEditOption::wpActivateUndo)) {
    core.UndoBreak();
    core.UndoStack().AddAction(
        std::make_unique<TWPPageSetupUndo>(core.Document(), &target == m_header ? 0 : target.SectionID(), before), false);
    core.UndoBreak();
  }
  core.ReformatAll();
  core.EditDone();
  return true;
}

void TWPPagePropLogic::AdaptPrinter(IWPPrinterBackend& printer) const {
  TWPPrinterDevMode mode = printer.DevMode();
  // Custom is -1 and fails this test, so the list is not indexed with it.
  const bool known = Paper >= 0 && Paper < static_cast<int>(m_papers.Items().size());
  const int code = known ? m_papers.Items()[static_cast<size_t>(Paper)].DEFCode : 0;
  if (code != 0 && code != kWPUserDefinedPaper) {
    mode.PaperCode = code;
  } else {
    mode.PaperCode = kWPUserDefinedPaper;
  }
  // The size goes along even with a known paper code, and stays portrait because the orientation
  // is set apart from it.
  mode.PaperWidthTenthMM = TwipsToTenthMM(Values.Width);
  mode.PaperHeightTenthMM = TwipsToTenthMM(Values.Height);
  mode.Orientation = Values.Landscape ? wpoLandscape : wpoPortrait;
  printer.SetDevMode(mode);
}

void TWPPagePropLogic::TakeFromPrinter(IWPPrinterBackend& printer, const std::string& printerBefore) {
  // Paper codes are looked up further down, so a changed printer needs its own list before that.
  if (printer.PrinterName() != printerBefore) RebuildPapers(&printer);
  const TWPPrinterDevMode mode = printer.DevMode();
  Values.Landscape = mode.Orientation == wpoLandscape;
  const int width = PixelsToTwips(printer.PhysicalWidth(), printer.ResolutionX());
  const int height = PixelsToTwips(printer.PhysicalHeight(), printer.ResolutionY());
  // The physical paper is reported turned; the values keep it portrait.
  Values.Width = Values.Landscape ? height : width;
  // In landscape a sheet reported as 16838 by 11906 twips is kept as width 11906 and height 16838.
  Values.Height = Values.Landscape ? width : height;
  Paper = kCustomSize;
  if (mode.PaperCode == kWPUserDefinedPaper) {
    // The size in the printer's settings replaces the physical one only when both sides are given.
    if (mode.PaperWidthTenthMM > 0 && mode.PaperHeightTenthMM > 0) {
      Values.Width = TenthMMToTwips(mode.PaperWidthTenthMM);
      Values.Height = TenthMMToTwips(mode.PaperHeightTenthMM);
    }
  } else {
    // The code decides before the size does, and the last paper with that code wins. The match
    // sets only the index; width and height stay as the printer reported them.
    for (size_t i = 0; i < m_papers.Items().size(); ++i)
      if (m_papers.Items()[i].DEFCode == mode.PaperCode) Paper = static_cast<int>(i);
    if (Paper == kCustomSize) Paper = m_papers.IndexOfSize(Values.Width, Values.Height);
  }
  // The margins keep clear of what the printer cannot print.
  const int offsetX = PixelsToTwips(printer.PhysicalOffsetX(), printer.ResolutionX());
  const int offsetY = PixelsToTwips(printer.PhysicalOffsetY(), printer.ResolutionY());
  // Margins are only raised, never lowered, and one offset serves both opposite edges: 100 pixels
  // at 600 per inch lift a smaller margin to 240 twips.
  Values.Top = std::max(Values.Top, offsetY);
  Values.Bottom = std::max(Values.Bottom, offsetY);
  Values.Left = std::max(Values.Left, offsetX);
  Values.Right = std::max(Values.Right, offsetX);
}

}  // namespace zant
