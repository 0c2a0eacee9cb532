// The print preview offscreen: buttons offered, zoom box entries and typed zooms, page navigation by
// buttons, page box and keys, painted pages, and the window position remembered for the next preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>

#include "IoTestSupport.h"
#include "WPEditorCore.h"
#include "PrintTestSupport.h"
#include "WPPreviewDlg.h"
#include "WPPrintSource.h"

namespace zant {
namespace {

// The last page's "\\par}" closes the RTF, so count must be at least 1.
std::string Pages(int count) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\paperw11906\\paperh16838\\f0\\fs48 ";
  for (int i = 1; i <= count; ++i) rtf += "Page " + std::to_string(i) + (i < count ? "\\page " : "\\par}");
  return rtf;
}

// Each test gets a fresh ten-page document and a dialog not yet shown. The dialog points to the
// document's source, so it is declared after the document and destroyed before it.
class PrintPreviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    auto document = std::make_unique<TWPRTFDataCollection>();
    ASSERT_TRUE(testing_io::Load(*document, Pages(10), "RTF"));
    m_doc = std::make_unique<TWPLaidOutDocument>(std::move(document), 600);
    m_doc->Source().LayOut();
    ASSERT_EQ(m_doc->Source().PageCount(), 10);
    m_dialog.EditBox = &m_doc->Source();
    // A modal preview would keep Execute() from returning and the test could not go on. The
    // designed position and size make the window the same in each test, which the column counts
    // depend on.
    m_dialog.Modal = false;
    m_dialog.DefaultPosition = wpposDesigned;
    m_dialog.DefaultLeft = 20;
    m_dialog.DefaultTop = 30;
    m_dialog.DefaultWidth = 1600;
    m_dialog.DefaultHeight = 900;
  }
  // Uses EXPECT because the ASSERT macros need a void function. It waits for the window to be
  // exposed, so that keys, clicks and grabs reach a window on screen. The reference is good only
  // until the form is closed, since a closed form is deleted.
  TWPPreviewForm& Show() {
    EXPECT_TRUE(m_dialog.Execute());
    TWPPreviewForm* form = m_dialog.Form();
    EXPECT_NE(form, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    return *form;
  }
  // Setting the text alone does not zoom; ApplyZoomBox() reads the box and acts on it.
  void TypeZoom(TWPPreviewForm& form, const char* text) {
    form.ZoomBox()->setEditText(text);
    form.ApplyZoomBox();
  }

  std::unique_ptr<TWPLaidOutDocument> m_doc;
  TWPPreviewDlg m_dialog;
};

TEST_F(PrintPreviewTest, WithoutSourceNothingIsShown) {
  TWPPreviewDlg dialog;
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Form(), nullptr);
}

TEST_F(PrintPreviewTest, ButtonsFollowWhatTheEditorOffersAndTheDialogDisables) {
  struct TCase {
    const char* Name;
    bool Shell;
    bool AllowEdit;
    bool Save, Print, Setup, Pdf, Mail, Edit;
  } cases[] = {
      {"defaults", false, false, true, true, true, false, false, false},
      {"main window's settings", true, true, true, false, false, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWPPreviewDlg dialog;
    // Comes first, so that the settings after it override the shell's, among them AllowEditMode
    // from the table.
    if (c.Shell) ApplyShellPreviewSettings(dialog);
    dialog.EditBox = &m_doc->Source();
    dialog.Modal = false;
    dialog.WindowState = wpwsNormal;
    dialog.AllowEditMode = c.AllowEdit;
    ASSERT_TRUE(dialog.Execute());
    TWPPreviewForm& form = *dialog.Form();
    EXPECT_EQ(form.windowTitle(), c.Shell ? "Nahled pred tiskem" : "Print-Preview");
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also depend
    // on the window being shown.
    EXPECT_EQ(!form.Button("btnSave")->isHidden(), c.Save);
    EXPECT_EQ(!form.Button("btnPrint")->isHidden(), c.Print);
    EXPECT_EQ(!form.Button("btnPrinterSetup")->isHidden(), c.Setup);
    EXPECT_EQ(!form.Button("btnSavePdf")->isHidden(), c.Pdf);
    EXPECT_EQ(!form.Button("btnMail")->isHidden(), c.Mail);
    EXPECT_EQ(!form.Button("btnEditMode")->isHidden(), c.Edit);
  }
}

TEST_F(PrintPreviewTest, ZoomBoxEntriesAndTypedZooms) {
  TWPPreviewForm& form = Show();
  // A reference to the live arrangement, so each check below sees the state after the latest zoom.
  TWPPageArrangement& a = form.Preview()->Arrangement();
  EXPECT_EQ(form.ZoomBox()->currentText(), "100%");
  EXPECT_EQ(form.ZoomLabel()->text(), "100%");
  // The position in the box is also the zoom mode, as setCurrentIndex(wpPvDoublePage) below relies
  // on, so entries must not be reordered or inserted.
  EXPECT_EQ(form.ZoomBox()->itemText(9), "Page Height");
  EXPECT_EQ(a.LayoutMode, wplayFullLayout);
  EXPECT_EQ(a.AutoZoom, wpAutoZoomOff);

  // 30 %: several pages per row, re-fitted when the window narrows.
  TypeZoom(form, "30");
  EXPECT_EQ(a.AutoZoom, wpAutoZoomAdjustColumnCount);
  EXPECT_EQ(form.ZoomLabel()->text(), "30%");
  const int wide = form.Preview()->ColumnCount();
  EXPECT_GE(wide, 4);
  form.resize(700, 900);
  // Delivers the resize, after which the columns are fitted anew to the 700 pixels.
  QApplication::processEvents();
  EXPECT_LT(form.Preview()->ColumnCount(), wide);
  EXPECT_GE(form.Preview()->ColumnCount(), 1);

  // A zoom as small as 8 % switches to the thumbnail layout, where 30 % kept the normal one and
  // only fitted more columns.
  TypeZoom(form, "8");
  EXPECT_EQ(a.LayoutMode, wpThumbNailView);

  // The blank before the percent sign is accepted, and the label shows the tidy form. The column
  // count must also fall back to 1 after the multi-column zooms.
  TypeZoom(form, "75 %");
  EXPECT_EQ(a.LayoutMode, wplayFullLayout);
  EXPECT_EQ(a.AutoZoom, wpAutoZoomOff);
  EXPECT_EQ(form.Preview()->ColumnCount(), 1);
  EXPECT_EQ(form.ZoomLabel()->text(), "75%");

  form.ZoomBox()->setCurrentIndex(wpPvDoublePage);
  EXPECT_EQ(m_dialog.ZoomMode, wpPvDoublePage);
  EXPECT_EQ(a.AutoZoom, wpAutoZoomFullPage);
  EXPECT_EQ(form.Preview()->ColumnCount(), 2);

  form.ZoomBox()->setCurrentIndex(wp200Percent);
  EXPECT_EQ(m_dialog.ZoomMode, wp200Percent);
  EXPECT_EQ(form.ZoomLabel()->text(), "200%");

  TypeZoom(form, "zoom?");  // neither a number nor an entry: nothing changes
  EXPECT_EQ(form.ZoomLabel()->text(), "200%");
}

// CurrentPage() counts from 0 and the page box from 1, so page 2 in the box is current page 1 and
// typing 7 leads to 6.
TEST_F(PrintPreviewTest, NavigationByButtonsPageBoxAndKeys) {
  TWPPreviewForm& form = Show();
  TWPPrintPreviewPages& preview = *form.Preview();
  EXPECT_EQ(form.PageBox()->text(), "1");
  EXPECT_EQ(form.PageCountLabel()->text(), "/10");
  QTest::mouseClick(form.findChild<QToolButton*>("btnNext"), Qt::LeftButton);
  EXPECT_EQ(preview.CurrentPage(), 1);
  EXPECT_EQ(form.PageBox()->text(), "2");
  QTest::mouseClick(form.findChild<QToolButton*>("btnLast"), Qt::LeftButton);
  EXPECT_EQ(preview.CurrentPage(), 9);
  QTest::mouseClick(form.findChild<QToolButton*>("btnNext"), Qt::LeftButton);
  EXPECT_EQ(preview.CurrentPage(), 9);  // stays on the last page
  QTest::mouseClick(form.findChild<QToolButton*>("btnFirst"), Qt::LeftButton);
  EXPECT_EQ(preview.CurrentPage(), 0);

  // The page box takes digits only; Enter goes to the page, an empty box to the first.
  form.PageBox()->clear();
  QTest::keyClicks(form.PageBox(), "x7y");
  EXPECT_EQ(form.PageBox()->text(), "7");
  QTest::keyClick(form.PageBox(), Qt::Key_Return);
  EXPECT_EQ(preview.CurrentPage(), 6);
  form.PageBox()->clear();
  QTest::keyClick(form.PageBox(), Qt::Key_Return);
  EXPECT_EQ(preview.CurrentPage(), 0);

  // Keys anywhere in the window, by the number of page columns.
  form.ZoomBox()->setCurrentIndex(wpPvDoublePage);
  ASSERT_EQ(preview.ColumnCount(), 2);
  // A page key moves by the number of columns: from 0 to 2 with two columns, and later from 9 back
  // to 7, without lining up to the start of a row.
  QTest::keyClick(&preview, Qt::Key_PageDown);
  EXPECT_EQ(preview.CurrentPage(), 2);
  EXPECT_EQ(form.PageBox()->text(), "3");
  // Sent to the page box on purpose: the window must handle the key even while an edit field has
  // the focus.
  QTest::keyClick(form.PageBox(), Qt::Key_End);
  EXPECT_EQ(preview.CurrentPage(), 9);
  QTest::keyClick(&preview, Qt::Key_PageUp);
  EXPECT_EQ(preview.CurrentPage(), 7);
  QTest::keyClick(&preview, Qt::Key_Home);
  EXPECT_EQ(preview.CurrentPage(), 0);
}

TEST_F(PrintPreviewTest, PagesArePaintedOnTheDesktop) {
  TWPPreviewForm& form = Show();
  const QImage shot = form.Preview()->viewport()->grab().toImage();
  // Kept for a look at the window.
  form.grab().save(QString(ZANT_TEST_ARTEFACTS) + "/print-preview.png");
  int white = 0, dark = 0;
  // Takes every second pixel in both directions, so the counts are about a quarter of the real
  // numbers. Greys from 60 to 250 count as neither paper nor ink.
  for (int y = 0; y < shot.height(); y += 2) {
    for (int x = 0; x < shot.width(); x += 2) {
      const int grey = qGray(shot.pixel(x, y));
      if (grey > 250) ++white;
      if (grey < 60) ++dark;
    }
  }
  EXPECT_GT(white, 1000);  // the paper
  EXPECT_GT(dark, 20);     // frames and the text "Page 1"
}

TEST_F(PrintPreviewTest, ClosingRemembersWhereTheWindowWas) {
  TWPPreviewForm& form = Show();
  form.setGeometry(100, 120, 800, 600);
  // Lets the move and resize settle. The window system may place the window a little differently,
  // so the position is compared with the geometry read back rather than with 100 and 120.
  QApplication::processEvents();
  const QRect where = form.geometry();
  form.close();
  QApplication::processEvents();
  EXPECT_EQ(m_dialog.DefaultLeft, where.left());
  EXPECT_EQ(m_dialog.DefaultTop, where.top());
  EXPECT_EQ(m_dialog.DefaultWidth, 800);
  EXPECT_EQ(m_dialog.DefaultHeight, 600);
  EXPECT_EQ(m_dialog.DefaultPosition, wpposDesigned);
  // Unlike processEvents(), qWait() also delivers deferred deletions, so the form is gone
  // afterwards and the reference to it must not be used any more.
  QTest::qWait(10);
  EXPECT_EQ(m_dialog.Form(), nullptr);  // a closed window is freed
}

// With edit mode allowed and switched on, a click places the editor's cursor on the page and keys type into
// the document; switched off, the pages take neither.
TEST_F(PrintPreviewTest, EditModeTypesIntoTheEditorsDocument) {
  TWPQtPlatform platform;
  TWPEditorCore core(platform);
  ASSERT_TRUE(core.LoadFromString(Pages(3), true, "RTF"));
  // The source made below lends out the core's own engine, paginator and fields, so the pages must
  // be formatted before the preview asks for them.
  core.ReformatNow();
  TWPPrintSource source;
  source.Engine = &core.Engine();
  source.Paginator = &core.Paginator();
  source.Fields = &core.Fields();
  m_dialog.EditBox = &source;
  // The source is enough for showing pages; the core is what receives the cursor and the typing in
  // edit mode.
  m_dialog.EditCore = &core;
  m_dialog.AllowEditMode = true;
  TWPPreviewForm& form = Show();
  TWPPrintPreviewPages& pages = *form.Preview();
  ASSERT_TRUE(form.Button("btnEditMode")->isVisible());
  // The page rectangle is in the coordinates of the whole scrolled area, so the scroll positions
  // are subtracted to get a point in the viewport. The point lies midway across page 1 and a tenth
  // of the way down.
  const TWPRect first = pages.Arrangement().Pages().at(0).Rect;
  const QPoint inside((first.Left + first.Right) / 2 - pages.horizontalScrollBar()->value(),
                      first.Top + first.Height() / 10 - pages.verticalScrollBar()->value());
  const std::u16string before = core.TextLinesText();

  // Read-only: nothing happens.
  EXPECT_FALSE(pages.PlaceCursorAt(inside));
  QTest::keyClicks(&pages, "Q");
  EXPECT_EQ(core.TextLinesText(), before);

  form.ToggleEditMode();
  ASSERT_TRUE(form.EditMode());
  // Edit mode has to show the selection and clears the centring as well; leaving it hides the
  // selection again, as checked further down.
  EXPECT_EQ(m_dialog.ViewOptions & (kPvHideSelection | kPvCenterPaintPages), 0u);
  ASSERT_TRUE(pages.PlaceCursorAt(inside));
  EXPECT_EQ(core.Cursor().ActiveParagraph(), core.Document().Body()->FirstPar());
  QTest::keyClicks(&pages, "XY");
  const std::u16string after = core.TextLinesText();
  EXPECT_NE(after.find(u"XY"), std::u16string::npos);
  // The letters must land in page 1's text, where the click put the cursor, not at the end of the
  // document.
  EXPECT_LT(after.find(u"XY"), after.find(u"Page 2"));
  EXPECT_EQ(pages.PageCount(), 3);

  form.ToggleEditMode();
  EXPECT_FALSE(form.EditMode());
  EXPECT_NE(m_dialog.ViewOptions & kPvHideSelection, 0u);
  QTest::keyClicks(&pages, "Z");
  EXPECT_EQ(core.TextLinesText(), after);
  // The dialog belongs to the fixture and outlives this function, so the window is closed while
  // the core and the source it shows still exist.
  form.close();
}

}  // namespace
}  // namespace zant
