#include "WPPagePropLogic.h"

#include <algorithm>

#include "WPEditorCore.h"
#include "WPRTFSection.h"

namespace zant {

void TWPPagePropLogic::Load(TWPEditorCore& core) {
  m_papers.Rebuild({});
  m_header = &core.Document().Header();
  TWPRTFSectionProps* section = core.Document().ParagraphSection(core.Cursor().ActiveParagraph());
  m_section = section != nullptr && !section->IsPageSetup() ? section : nullptr;
  ToSection = false;
  LoadFrom(*m_header);
}

void TWPPagePropLogic::LoadFrom(const TWPRTFSectionProps& props) {
  Values.Width = props.FirstDimension();
  Values.Height = props.SecondDimension();
  Values.Landscape = props.Landscape();
  Values.Top = props.TopMargin();
  Values.Bottom = props.BottomMargin();
  Values.Left = props.LeftMargin();
  Values.Right = props.RightMargin();
  Values.Header = props.MarginHeader();
  Values.Footer = props.MarginFooter();
  Paper = m_papers.IndexOfSize(Values.Width, Values.Height);
}

void TWPPagePropLogic::SetToSection(bool on) {
  ToSection = on && m_section != nullptr;
  LoadFrom(ToSection ? *m_section : *m_header);
}

std::vector<std::string> TWPPagePropLogic::PaperNames() const {
  std::vector<std::string> names{"Custom Size"};
  for (const TWPPaperDefinition& paper : m_papers.Items()) names.push_back(paper.DisplayName);
  return names;
}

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
  for (int* margin : {&v.Top, &v.Bottom, &v.Left, &v.Right}) *margin = std::max(0, *margin);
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
  {
    TWPCoreUpdateGuard guard(core);
    target.BeginUpdate();
    // The size is stored portrait; the orientation turns it.
    target.SetLandscape(false);
    target.SetPageWidth(Values.Width);
    target.SetPageHeight(Values.Height);
    target.SetLandscape(Values.Landscape);
    target.SetTopMargin(Values.Top);
    target.SetBottomMargin(Values.Bottom);
    target.SetLeftMargin(Values.Left);
    target.SetRightMargin(Values.Right);
    target.SetMarginHeader(Values.Header);
    target.SetMarginFooter(Values.Footer);
    target.EndUpdate();
  }
  core.ReformatAll();
  core.EditDone();
  return true;
}

}  // namespace zant
