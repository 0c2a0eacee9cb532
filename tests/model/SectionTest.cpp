// Page setup and sections: defaults, paper sizes, orientation, override rules, device values, text form.
#include <gtest/gtest.h>

#include "WPDocument.h"

using namespace zant;

namespace {

// Counts only reformat notifications and ignores the other codes, which lets a test see when and
// how often a change of the page setup reaches the document's listeners.
struct CountingListener : IWPDocumentListener {
  int reformats = 0;
  void DocumentNotification(TWPRTFDataCollection&, int code, const TWPNotifyArgs&) override {
    if (code == wpnReformat) ++reformats;
  }
};

}  // namespace

TEST(PageSetup, NewDocumentHasTheDefaultPage) {
  TWPRTFDataCollection doc;
  const TTextHeader& header = doc.Header();
  // Lengths are in twips, 1440 to the inch: 12240 x 15840 is 8.5 x 11 inches. Although these are
  // the Letter dimensions, PageSize reports wp_Custom, so it isn't derived from the width and
  // height.
  EXPECT_EQ(header.PageWidth(), 12240);
  EXPECT_EQ(header.PageHeight(), 15840);
  EXPECT_EQ(header.LeftMargin(), 1880);
  EXPECT_EQ(header.RightMargin(), 1880);
  EXPECT_EQ(header.TopMargin(), 1440);
  EXPECT_EQ(header.BottomMargin(), 1440);
  EXPECT_EQ(header.MarginHeader(), 720);
  EXPECT_EQ(header.MarginFooter(), 720);
  EXPECT_EQ(header.DefTabstop(), 720);
  EXPECT_EQ(header.UsedUnit(), UnitCm);
  EXPECT_TRUE(header.PrintHeaderFooterInPageMargins());
  EXPECT_EQ(header.PageSize(), wp_Custom);
  EXPECT_EQ(header.Select(), 0x1Fu);
  const TWPPrintParameter& print = doc.PrintParameter();
  EXPECT_EQ(print.PageRange, wprAllPages);
  EXPECT_EQ(print.PrintHeaderFooter, wprOnAllPages);
  EXPECT_EQ(print.PrintFooterFirstPage, wprHeader | wprFooter);
  EXPECT_TRUE(print.RespectPhysicalMargins);
  EXPECT_EQ(print.DuplexMode, wpdDontChangeDuplex);
}

TEST(PageSetup, PaperSizesComeFromTheTable) {
  struct Case {
    TWPPageSettings paper;
    int width;
    int height;
    const char* name;
  };
  // The expected values are the paper's size in twips, rounded: 210 mm / 25.4 * 1440 is 11905.5
  // and gives 11906.
  const Case cases[] = {
      {wp_Letter, 12240, 15840, "Letter 8 1/2 x 11 in"}, {wp_Legal, 12240, 20160, "Legal 8 1/2 x 14 in"},
      {wp_Executive, 10440, 15120, "Executive 7.25 x 10.5 in"}, {wp_DinA1, 33676, 47622, "DIN A1 594 x 840 mm"},
      {wp_DinA2, 23811, 33676, "DIN A2 420 x 594 mm"},   {wp_DinA3, 16838, 23811, "DIN A3 297 x 420 mm"},
      {wp_DinA4, 11906, 16838, "DIN A4 210 x 297 mm"},   {wp_DinA5, 8391, 11906, "DIN A5 148 x 210 mm"},
      {wp_DinA6, 5953, 8391, "DIN A6 105 x 148 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWPRTFDataCollection doc;
    doc.Header().SetPageSize(c.paper);
    EXPECT_EQ(doc.Header().PageWidth(), c.width);
    EXPECT_EQ(doc.Header().PageHeight(), c.height);
    EXPECT_EQ(doc.Header().PageSize(), c.paper);
    EXPECT_EQ(PaperInfo(c.paper).Name, c.name);
    doc.Header().SetDefaultPageSize(c.paper);
    EXPECT_EQ(doc.Header().DefaultPageWidth(), c.width);
    EXPECT_EQ(doc.Header().DefaultPageHeight(), c.height);
  }
  TWPRTFDataCollection doc;
  doc.Header().SetPageWidth(1000);
  doc.Header().SetPageSize(wp_Custom);
  EXPECT_EQ(doc.Header().PageWidth(), 1000);
  EXPECT_EQ(PaperInfo(wp_DinA4).PaperNumber, 9);
}

TEST(PageSetup, LandscapeExchangesTheRolesOfTheDimensions) {
  TWPRTFDataCollection doc;
  TTextHeader& header = doc.Header();
  // Orientation doesn't swap the stored dimensions, only which of them is read as width. Hence the
  // 20000 written as the width in landscape comes back as the height in portrait.
  header.SetLandscape(true);
  EXPECT_EQ(header.PageWidth(), 15840);
  EXPECT_EQ(header.PageHeight(), 12240);
  header.SetPageWidth(20000);  // stored into the dimension that plays the width now
  EXPECT_EQ(header.SecondDimension(), 20000);
  EXPECT_EQ(header.FirstDimension(), 12240);
  header.SetLandscape(false);
  EXPECT_EQ(header.PageWidth(), 12240);
  EXPECT_EQ(header.PageHeight(), 20000);
  header.SetPageHeight(99999999);
  EXPECT_EQ(header.PageHeight(), kMaxPageLength);
}

TEST(Sections, GettersAndSettersFollowTheOverrideBits) {
  TWPRTFDataCollection doc;
  TWPRTFSectionProps* section = doc.NewSection();
  EXPECT_EQ(section->SectionID(), 1);
  EXPECT_EQ(section->Select(), 0u);
  doc.Header().SetLeftMargin(1000);
  EXPECT_EQ(section->LeftMargin(), 1000);  // from the page setup

  // Naming a single margin sets the override bit for the whole margin group. From here on the
  // right and header margins are the section's too, so the later changes of the page setup to 3000
  // and 400 don't reach it.
  section->FromText("margl:720;");
  EXPECT_EQ(section->Select(), wpsoMargins);
  EXPECT_EQ(section->LeftMargin(), 720);
  // The other margins come from the section's own values, those it was initialised with.
  EXPECT_EQ(section->RightMargin(), 1880);
  doc.Header().SetRightMargin(3000);
  doc.Header().SetMarginHeader(400);
  EXPECT_EQ(section->RightMargin(), 1880);
  EXPECT_EQ(section->MarginHeader(), 720);
  // Page size and tab width still come from the page setup.
  doc.Header().SetDefTabstop(500);
  doc.Header().SetPageSize(wp_DinA4);
  EXPECT_EQ(section->DefTabstop(), 500);
  EXPECT_EQ(section->PageWidth(), 11906);

  // Setters write into the page setup for groups the section does not override ...
  section->SetDefTabstop(360);
  EXPECT_EQ(doc.Header().DefTabstop(), 360);
  // ... into the section for groups it does, unless it reads through.
  section->SetTopMargin(100);
  EXPECT_EQ(section->TopMargin(), 100);
  EXPECT_EQ(doc.Header().TopMargin(), 1440);
  // Read-through redirects only the setter in this case: 200 lands in the page setup while the
  // getter still returns the section's 100.
  section->SetReadThrough(true);
  section->SetTopMargin(200);
  EXPECT_EQ(doc.Header().TopMargin(), 200);
  EXPECT_EQ(section->TopMargin(), 100);
}

TEST(Sections, TextFormRoundTripsAndWritesOnlyOverriddenGroups) {
  TWPRTFDataCollection doc;
  EXPECT_EQ(doc.Header().ToText(),
            "landscape:0;paperw:12240;paperh:15840;margr:1880;margl:1880;margt:1440;margb:1440;"
            "marg_header:720;marg_footer:720;deftabstop:720;marginmirror:0;pagenumberingmode:0;");
  TWPRTFSectionProps* section = doc.NewSection();
  EXPECT_EQ(section->ToText(), "");
  // paperw and paperh are the stored dimensions, independent of orientation. With landscape:1 the
  // page is therefore 16838 wide, and ToText still writes paperw:11906. The output has its own
  // order, so selectnewhdr moves behind pagenumberingmode.
  section->FromText("landscape:1;paperw:11906;paperh:16838;selectnewhdr:1;resetoutlnum:1;pagenumberingmode:2;");
  EXPECT_EQ(section->Select(), wpsoPageSize | wpsoNewHeaders | wpsoResetOutline | wpsoPageNumbering);
  EXPECT_EQ(section->PageWidth(), 16838);
  EXPECT_EQ(section->PageNumberingMode(), 2);
  const std::string text = section->ToText();
  EXPECT_EQ(text,
            "landscape:1;paperw:11906;paperh:16838;pagenumberingmode:2;selectnewhdr:1;resetoutlnum:1;");
  TWPRTFSectionProps* copy = doc.NewSection();
  copy->FromText(text);
  EXPECT_EQ(copy->ToText(), text);
  copy->FromText("selectnewhdr:0;");
  EXPECT_FALSE(copy->Overrides(wpsoNewHeaders));
}

TEST(Sections, DocumentFindsSectionsAndRaisesForBadIndex) {
  TWPRTFDataCollection doc;
  EXPECT_EQ(doc.GetSectionProps(0), &doc.Header());
  // ID 5 doesn't exist yet, so this call creates the section; the second call finds the same one.
  // GetSectionProperty below takes an index into the list instead, where this section is number 0.
  TWPRTFSectionProps* s5 = doc.GetSectionProps(5);
  EXPECT_EQ(doc.GetSectionProps(5), s5);
  EXPECT_EQ(doc.SectionCount(), 1);
  EXPECT_EQ(doc.GetSectionProperty(0), s5);
  try {
    doc.GetSectionProperty(1);
    FAIL() << "no error raised";
  } catch (const EWPEngineError& e) {
    EXPECT_STREQ(e.what(), "Wrong index in GetSectionProperty!\r(Hint: Use GetSectionProps() with par.SectionID)");
  }

  TWPRTFDataBlock* body = doc.Body();
  TParagraph* first = body->FirstPar();
  TParagraph* second = body->AppendParagraph();
  TParagraph* third = body->AppendParagraph();
  second->SetSectionID(5);
  second->Include(psNewSection);
  EXPECT_EQ(doc.ParagraphSection(first), &doc.Header());
  // `third` is given neither an ID nor the flag here. It belongs to section 5 because the nearest
  // paragraph before it with psNewSection starts that section.
  EXPECT_EQ(doc.ParagraphSection(third), s5);

  doc.ClearDocument(false, false, false);
  EXPECT_EQ(doc.SectionCount(), 0);
}

TEST(PageSetup, ResetToDefaultsMakesRoomForTheMargins) {
  TWPRTFDataCollection doc;
  TTextHeader& header = doc.Header();
  header.SetDefaultLeftMargin(6000);
  header.SetDefaultRightMargin(6000);
  header.SetDefaultPageWidth(12000);
  header.SetDefaultLandscape(true);
  header.SetSelect(0);
  header.ResetToDefaults();
  // The margins take 6000 + 6000 = 12000, the full default width, so the page is widened to leave
  // 100 twips for text. In landscape the first dimension plays the height, which is why PageHeight
  // shows the 12100.
  EXPECT_EQ(header.DefaultPageWidth(), 12100);
  EXPECT_TRUE(header.Landscape());
  EXPECT_EQ(header.PageHeight(), 12100);
  EXPECT_EQ(header.LeftMargin(), 6000);
  EXPECT_EQ(header.Select(), 0x0Fu);

  header.SetLeftMargin(10);
  // The second argument makes ClearDocument reset the page setup too, so the margin of 10 gives
  // way to the default.
  doc.ClearDocument(false, true, false);
  EXPECT_EQ(doc.Header().LeftMargin(), 6000);

  TTextHeader other;
  other.Assign(header);
  EXPECT_EQ(other.PageWidth(), header.PageWidth());
  EXPECT_EQ(other.DefaultLeftMargin(), 6000);
}

TEST(PageSetup, DeviceValuesAndNestedUpdates) {
  TWPRTFDataCollection doc;
  CountingListener listener;
  doc.AddListener(&listener);
  TTextHeader& header = doc.Header();
  header.SetDeviceResolution(144, 72);
  header.BeginUpdate();
  header.SetMarginHeader(100);
  header.SetLeftMargin(1440);
  header.SetRightMargin(1440);
  EXPECT_EQ(listener.reformats, 0);
  header.EndUpdate();
  EXPECT_EQ(listener.reformats, 1);
  // Pixels are twips * resolution / 1440: 12240 * 144 / 1440 = 1224 across and 15840 * 72 / 1440 =
  // 792 down. The header margin of 254 gives 12.7, rounded to 13; the unraised 100 would give 5.
  EXPECT_EQ(header.PageWidthPx(), 1224);
  EXPECT_EQ(header.PageHeightPx(), 792);
  EXPECT_EQ(header.MarginHeaderPx(), 13);  // raised to 254 twips first
  EXPECT_EQ(header.PrintableWidthPx(), 1224 - 144 - 144);
  EXPECT_EQ(header.PrintableHeightPx(), 792 - 72 - 72);
  header.SetLandscape(true);  // resolutions exchange with the roles
  EXPECT_EQ(header.PageWidthPx(), 792);
  EXPECT_EQ(header.PageHeightPx(), 1224);
  // `listener` is destroyed before `doc`, being declared later, so it has to be removed while both
  // exist.
  doc.RemoveListener(&listener);
}
