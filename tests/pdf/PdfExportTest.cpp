// The PDF exporter: its defaults, document states and events, and the files it writes as poppler's tools
// and PoDoFo read them back (page sizes, fonts, outline, links, information, encryption, compression).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <podofo/podofo.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "WPAttrCodes.h"
#include "WPRTEDefs.h"
#include "ZPDFExport.h"

namespace zant {
namespace {

// Turns short RTF texts into PDF files and reads the files back to compare them with what the
// exporter was told. Rtf wraps a body in a minimal document with two fonts, and the fixture's
// Export lays it out, lets the test change the exporter, prints into a temporary folder and
// returns the path. From there a test either runs a poppler tool on the file and is skipped when
// the tool is missing, or loads it with PoDoFo. The laid-out document belongs to the fixture
// because the exporter only holds a pointer to its source.
std::string Rtf(const std::string& body, const std::string& head = std::string()) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}{\\f1 Liberation Sans;}}" + head + "\\f0\\fs24 " + body + "}";
}

// googletest makes a new fixture object for each test, so each has its own folder and file names
// can be used again. Within one test a second export under the same name replaces the first file.
class PdfExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  // A fatal failure here keeps the test body from running, so no test writes to an invalid folder.
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  std::string PathOf(const char* name) const { return m_dir.filePath(name).toStdString(); }

  // Exports the document to a file of the folder and returns its path.
  std::string Export(const std::string& rtf, const char* name, const std::function<void(TZPDFExport&)>& setup = {}) {
    // The document is stored in the fixture before the exporter takes its address. It must stay
    // alive through Print, and the setup function may reach it through m_doc to change paragraphs.
    m_doc = LaidOutRtf(rtf);
    // A check with ASSERT cannot be used here, as it returns without a value and this function
    // returns a string.
    EXPECT_NE(m_doc, nullptr);
    TZPDFExport exporter;
    exporter.Source = &m_doc->Source();
    exporter.Filename = PathOf(name);
    exporter.LaunchFile = nullptr;
    // Runs after the settings above so that a test can override them, such as the file name or the
    // launcher. For the same reason the path returned is the exporter's current one, not the name
    // passed in.
    if (setup) setup(exporter);
    exporter.Print();
    return exporter.Filename;
  }

  // Finds the first line that starts with the name and a colon and returns what follows the
  // padding blanks: "Pages:   2" gives "2" for "Pages". The colon keeps "Page" from matching
  // "Pages:". A missing field and an empty one both give an empty string.
  static std::string Field(const std::string& pdfinfo, const std::string& name) {
    std::istringstream lines(pdfinfo);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(name + ":", 0) == 0) {
        const size_t start = line.find_first_not_of(' ', name.size() + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
      }
    }
    return std::string();
  }

  static void ExpectPageSize(const std::string& path, int page, double width, double height) {
    const TToolResult info = RunTool("pdfinfo", {"-f", QString::number(page), "-l", QString::number(page),
                                                 QString::fromStdString(path)});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    // pdfinfo pads the page number to four columns when a page range is given, as in "Page    1
    // size:". The padding built here fits pages 1 to 99.
    const std::string size = Field(info.Out, "Page " + std::string(page < 10 ? "   " : "  ") + std::to_string(page) +
                                                 " size");
    double w = 0, h = 0;
    // Reads the two numbers and ignores the unit and paper name after them. A missing line gives
    // an empty string, which fails here before any size is compared.
    ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &w, &h), 2) << info.Out;
    EXPECT_NEAR(w, width, 0.5) << "page " << page;
    EXPECT_NEAR(h, height, 0.5) << "page " << page;
  }

  QTemporaryDir m_dir;
  // Replaced by each export, so a pointer into the earlier document must not be used after the
  // next call.
  std::unique_ptr<TWPLaidOutDocument> m_doc;
};

TEST_F(PdfExportTest, NewExporterHasTheDocumentedDefaults) {
  TZPDFExport e;
  EXPECT_TRUE(e.Filename.empty());
  EXPECT_FALSE(e.AutoLaunch);
  EXPECT_FALSE(e.InMemoryMode);
  EXPECT_EQ(e.EncodeStreamMethod, wpEncodeNone);
  EXPECT_EQ(e.CompressStreamMethod, wpCompressNone);
  EXPECT_EQ(e.PageMode, pwUseNone);
  EXPECT_EQ(e.ZoomMode, pwZoomDefault);
  EXPECT_EQ(e.FontMode, wpUseTrueTypeFonts);
  EXPECT_EQ(e.Encryption, 0u);
  EXPECT_EQ(e.Security, wpp40bit);
  EXPECT_TRUE(e.UserPassword.empty() && e.OwnerPassword.empty());
  EXPECT_EQ(e.JPEGQuality, wpNoJPEG);
  EXPECT_FALSE(e.ConvertJPEGData || e.CreateThumbnails || e.CreateOutlines);
  EXPECT_EQ(e.Modes(), SetOf(wpClipRectSupport));
  EXPECT_EQ(e.Options, 0u);
  EXPECT_EQ(e.ExtraMessages, 0u);
  EXPECT_TRUE(e.ExcludedFonts.empty());
  EXPECT_EQ(e.CanvasReference, wprefScreen);
  EXPECT_TRUE(e.InputFile.empty());
  EXPECT_EQ(e.InputfileMode, pwIgnoreInput);
  EXPECT_EQ(e.PDFReadMode, zpdfStandard);
  EXPECT_TRUE(e.MergeStart.empty());
  EXPECT_EQ(e.Info.Producer, kZPDFProducer);
  // A new exporter must hold one and the same moment in both dates, not two successive clock
  // readings.
  EXPECT_EQ(e.Info.CreationDate, e.Info.ModDate);
  EXPECT_EQ(e.Source, nullptr);
  EXPECT_FALSE(e.ReplaceBullets || e.ConvertMetafileToBitmaps);
  EXPECT_FALSE(e.InDocument());
  // At 72 dots per inch one unit is one point, the default unit of a PDF page.
  EXPECT_EQ(e.ResolutionX(), 72);
  EXPECT_EQ(e.ResolutionY(), 72);
}

// The setter compares the new set with the old one. Both later calls pass the same pair of modes,
// so only the mode that was set before decides which of the two survives.
TEST_F(PdfExportTest, HighResolutionModesExcludeEachOther) {
  TZPDFExport e;
  e.SetModes(SetOf(wpAlwaysHighResPDF));
  e.SetModes(e.Modes() | SetOf(wpNeverHighResPDF));
  EXPECT_EQ(e.Modes(), SetOf(wpNeverHighResPDF));  // newly added "never" removes "always"
  e.SetModes(e.Modes() | SetOf(wpAlwaysHighResPDF));
  EXPECT_EQ(e.Modes(), SetOf(wpAlwaysHighResPDF));  // otherwise "always" removes "never"
}

TEST_F(PdfExportTest, StatesRaiseTheirErrors) {
  struct TCase {
    const char* Name;
    std::function<void(TZPDFExport&)> Run;
    const char* Message;
  } cases[] = {
      {"begin without a target", [](TZPDFExport& e) { e.BeginDoc(); }, "No filename or InMemoryMode was specified!"},
      {"print without a source", [](TZPDFExport& e) { e.Print(); }, "No text source was specified!"},
      {"page outside a document", [](TZPDFExport& e) { e.StartPage(100, 100, 72, 72, 0); },
       "StartPage is only allowed within StartDoc and EndDoc!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TZPDFExport e;
    try {
      c.Run(e);
      // Reached only when the call did not throw. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const EWPEngineError& error) {
      EXPECT_STREQ(error.what(), c.Message);
    }
    // A refused call must not leave the exporter inside a document, or a later export would start
    // from a half-open state.
    EXPECT_FALSE(e.InDocument());
  }
}

TEST_F(PdfExportTest, EventsComeInTheirOrderAndTheGaugeReachesTheEnd) {
  std::vector<std::string> calls;
  bool launched = false;
  const std::string path = Export(Rtf("One\\page Two\\par"), "events.pdf", [&](TZPDFExport& e) {
    e.BeforeBeginDoc = [&](TZCustomPDFExport&) { calls.push_back("BeforeBeginDoc"); };
    // The state is recorded in the list itself: a wrong one puts "closed?" or "open?" in place of
    // the expected entry, so the comparison of the list also checks when the document is open.
    e.AfterBeginDoc = [&](TZCustomPDFExport& x) { calls.push_back(x.InDocument() ? "AfterBeginDoc" : "closed?"); };
    e.OnBeforePrintPage = [&](TZPDFExport&, int page) { calls.push_back("Before " + std::to_string(page)); };
    e.OnAfterPrintPage = [&](TZPDFExport&, int page) { calls.push_back("After " + std::to_string(page)); };
    e.OnUpdateGauge = [&](TZCustomPDFExport&, int position) { calls.push_back("Gauge " + std::to_string(position)); };
    e.BeforeEndDoc = [&](TZCustomPDFExport&) { calls.push_back("BeforeEndDoc"); };
    e.AfterEndDoc = [&](TZCustomPDFExport& x) { calls.push_back(x.InDocument() ? "open?" : "AfterEndDoc"); };
    e.AutoLaunch = true;
    e.LaunchFile = [&](const std::string& file) { launched = file == e.Filename; };
  });
  // The gauge counts finished pages in percent: 0 before anything starts, 50 after one of two
  // pages and 100 after the second. It reaches 100 before the document is ended.
  EXPECT_EQ(calls, (std::vector<std::string>{"Gauge 0", "BeforeBeginDoc", "AfterBeginDoc", "Before 1", "After 1",
                                             "Gauge 50", "Before 2", "After 2", "Gauge 100", "BeforeEndDoc",
                                             "AfterEndDoc"}));
  EXPECT_TRUE(launched);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(PdfExportTest, AbortStopsBeforeTheNextPage) {
  int pages = 0;
  const std::string path = Export(Rtf("A\\page B\\page C\\par"), "aborted.pdf", [&](TZPDFExport& e) {
    // Abort is called when page 1 is complete. That page is kept, the file is still written, and
    // pages 2 and 3 are not begun.
    e.OnAfterPrintPage = [&](TZPDFExport& x, int) {
      ++pages;
      x.Abort();
    };
  });
  EXPECT_EQ(pages, 1);
  PoDoFo::PdfMemDocument doc;
  doc.Load(path.c_str());
  EXPECT_EQ(doc.GetPageCount(), 1);
}

TEST_F(PdfExportTest, ThumbnailsArePicturesOfThePages) {
  const std::string path = Export(Rtf("{\\fs96 Big} text\\page Two\\par", "\\paperw11906\\paperh16838"), "thumbs.pdf",
                                  [](TZPDFExport& e) { e.CreateThumbnails = true; });
  PoDoFo::PdfMemDocument doc;
  doc.Load(path.c_str());
  ASSERT_EQ(doc.GetPageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    // The page holds only a reference to its thumbnail, so the picture has to be looked up in the
    // document's object list.
    const PoDoFo::PdfObject* thumb = doc.GetPage(i)->GetObject()->GetDictionary().GetKey("Thumb");
    ASSERT_NE(thumb, nullptr) << "page " << i + 1;
    const PoDoFo::PdfObject* image = doc.GetObjects().GetObject(thumb->GetReference());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDictionary().GetKey("Width")->GetNumber(), 106);
    // The height follows the A4 proportions: 106 * 842 / 595 is 150 in whole numbers, with one
    // pixel left for rounding.
    EXPECT_NEAR(image->GetDictionary().GetKey("Height")->GetNumber(), 106 * 842 / 595, 1);
  }
  // Without the setting there are none.
  const std::string plain = Export(Rtf("Text\\par"), "plain.pdf");
  PoDoFo::PdfMemDocument without;
  without.Load(plain.c_str());
  EXPECT_EQ(without.GetPage(0)->GetObject()->GetDictionary().GetKey("Thumb"), nullptr);
}

TEST_F(PdfExportTest, MainWindowExportWritesEveryPageWithTheInitialSettings) {
  m_doc = LaidOutRtf(Rtf("Text\\par"));
  const std::string path = PathOf("shell.pdf");
  ExportSourceAsPdf(m_doc->Source(), path, false);
  PoDoFo::PdfMemDocument doc;
  doc.Load(path.c_str());
  EXPECT_EQ(doc.GetPageCount(), 1);
  // The argument false asks for an existing outline without creating one, so null means that the
  // file has none.
  EXPECT_EQ(doc.GetOutlines(false), nullptr);
}

TEST_F(PdfExportTest, PagesHaveTheLaidOutSizesAndEmbeddedFonts) {
  if (!HasTool("pdfinfo") || !HasTool("pdffonts")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::string a4 =
      Export(Rtf("First page\\page {\\f1 Second page}\\par", "\\paperw11906\\paperh16838"), "a4.pdf");
  EXPECT_EQ(Field(RunTool("pdfinfo", {QString::fromStdString(a4)}).Out, "Pages"), "2");
  // Page sizes are given in twips, 20 to a point: 11906 / 20 is 595.3 and 16838 / 20 is 841.9.
  ExpectPageSize(a4, 1, 595.3, 841.9);
  ExpectPageSize(a4, 2, 595.3, 841.9);
  const TToolResult fonts = RunTool("pdffonts", {QString::fromStdString(a4)});
  ASSERT_EQ(fonts.ExitCode, 0) << fonts.Err;
  std::istringstream lines(fonts.Out);
  std::string line;
  int listed = 0;
  // The first two lines are the column titles and the rule below them; each line after that
  // describes one font.
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    ++listed;
    EXPECT_NE(line.find(" yes "), std::string::npos) << "not embedded: " << line;
  }
  // The text uses both fonts of the font table, so at least two must be listed. More are allowed,
  // as the check sets only a lower limit.
  EXPECT_GE(listed, 2);
  // A landscape section between portrait ones gives a page of swapped size.
  const std::string mixed =
      Export(Rtf("Portrait\\sect\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906 Landscape\\sect\\sectd\\pgwsxn11906"
                 "\\pghsxn16838 Portrait again\\par",
                 "\\paperw11906\\paperh16838"),
             "mixed.pdf");
  ExpectPageSize(mixed, 1, 595.3, 841.9);
  ExpectPageSize(mixed, 2, 841.9, 595.3);
  ExpectPageSize(mixed, 3, 595.3, 841.9);
  const TToolResult text = RunTool("pdftotext", {QString::fromStdString(mixed), "-"});
  EXPECT_NE(text.Out.find("Landscape"), std::string::npos) << text.Out;
}

// A plain copy of one outline entry. The page counts from 1, and -1 remains when an entry has no
// destination or its page cannot be found.
struct TOutlineNode {
  std::string Title;
  int Page = -1;
  double Top = 0;
  std::vector<TOutlineNode> Children;
};

// Walks the siblings in a loop and goes into the children by recursion, so the result keeps the
// order and nesting of the file. A null item, as for an entry without children, adds nothing.
void ReadOutline(PoDoFo::PdfMemDocument& doc, PoDoFo::PdfOutlineItem* item, std::vector<TOutlineNode>& out) {
  for (; item != nullptr; item = item->Next()) {
    TOutlineNode node;
    node.Title = item->GetTitle().GetStringUtf8();
    // The library hands over a new destination object, which the caller frees.
    if (std::unique_ptr<PoDoFo::PdfDestination> dest{item->GetDestination(&doc)}) {
      if (PoDoFo::PdfPage* page = dest->GetPage(&doc)) node.Page = page->GetPageNumber();
      node.Top = dest->GetTop();
    }
    ReadOutline(doc, item->First(), node.Children);
    out.push_back(std::move(node));
  }
}

// Writes a tree as one string so that a single comparison checks titles, pages and nesting. A
// "Chapter" on page 1 with the child "Section" becomes "[Chapter@1 [Section@1]]"; siblings follow
// each other without a separator.
std::string Shape(const std::vector<TOutlineNode>& nodes) {
  std::string text;
  for (const TOutlineNode& n : nodes) {
    text += "[" + n.Title + "@" + std::to_string(n.Page);
    if (!n.Children.empty()) text += " " + Shape(n.Children);
    text += "]";
  }
  return text;
}

TEST_F(PdfExportTest, OutlineFollowsTheOutlineParagraphsAndFillsSkippedLevels) {
  // Paragraph text, its outline value and its number level: a value below 2 takes the number level when
  // that is positive, and levels above 10 count as 10.
  struct TMark {
    const char* Text;
    int Outline, NumberLevel;
  } marks[] = {{"Chapter", 1, 0}, {"Detail", 1, 3}, {"Section", 2, 0}, {"Second", 1, 1},
               {"On page two", 2, 0}, {"Deep", 14, 0}};
  const std::string body = "Chapter\\par Detail\\par Section\\par Body text\\par Second\\page On page two\\par Deep\\par";
  const std::string path = Export(Rtf(body), "outline.pdf", [&](TZPDFExport&) {
    // The attributes are set after the layout and before Print, so the exporter has to read them
    // from the paragraphs when it builds the outline.
    for (TParagraph* p = m_doc->Document().CheckHasBody()->FirstPar(); p != nullptr; p = p->NextPar()) {
      for (const TMark& mark : marks) {
        // The whole text must match. "Body text" matches no mark, gets no attribute and must not
        // appear in the outline.
        if (p->Text() != std::u16string(QString(mark.Text).toStdU16String())) continue;
        p->SetAttr(WPAT_ParIsOutline, mark.Outline);
        if (mark.NumberLevel > 0) p->SetAttr(WPAT_NumberLevel, mark.NumberLevel);
      }
    }
  });
  PoDoFo::PdfMemDocument doc;
  doc.Load(path.c_str());
  PoDoFo::PdfOutlines* root = doc.GetOutlines(false);
  ASSERT_NE(root, nullptr);
  std::vector<TOutlineNode> tree;
  ReadOutline(doc, root->First(), tree);
  // Level 10 under "On page two" (level 2) gets empty entries for levels 3 to 9.
  std::string deep = "[Deep@2]";
  // Builds the expected string from the inside out: seven empty entries, levels 9 down to 3, are
  // wrapped around "Deep". Each has page 2, the page of the paragraph that made it necessary.
  for (int level = 9; level >= 3; --level) deep = "[@2 " + deep + "]";
  // "Detail" has outline value 1 and number level 3, so it lands on level 3 and needs an empty
  // level 2 entry under "Chapter". "Section" has level 2 itself and becomes the sibling of that
  // empty entry. "Second" returns to level 1 and starts a new branch.
  EXPECT_EQ(Shape(tree), "[Chapter@1 [@1 [Detail@1]][Section@1]][Second@1 [On page two@2 " + deep + "]]");
  // Destinations point at the paragraphs: top to bottom on the page, measured from the bottom in PDF.
  ASSERT_EQ(tree.size(), 2u);
  // The first child of "Chapter" is the empty entry, so index 1 is "Section".
  EXPECT_GT(tree[0].Top, tree[0].Children[1].Top);
  EXPECT_GT(tree[0].Children[1].Top, tree[1].Top);
  EXPECT_LT(tree[0].Top, 842 - 72 + 1);  // below the top margin
}

// One link with an address and the position of its clickable area, in points from the lower left
// corner of the page.
struct TLinkBox {
  std::string Uri;
  double Left, Bottom, Width;
};

// Returns copies of the values, because the loaded document and its annotations are gone when the
// function returns. The page index counts from 0.
std::vector<TLinkBox> LinksOf(const std::string& path, int pageIndex = 0) {
  PoDoFo::PdfMemDocument doc;
  doc.Load(path.c_str());
  PoDoFo::PdfPage* page = doc.GetPage(pageIndex);
  std::vector<TLinkBox> links;
  for (int i = 0; i < page->GetNumAnnots(); ++i) {
    PoDoFo::PdfAnnotation* annotation = page->GetAnnotation(i);
    EXPECT_EQ(annotation->GetType(), PoDoFo::ePdfAnnotation_Link);
    // A link to a place in the document can carry a destination instead of an action. It has no
    // address and is left out.
    if (annotation->GetAction() == nullptr) continue;
    const PoDoFo::PdfArray& box = annotation->GetObject()->GetDictionary().GetKey("Rect")->GetArray();
    // The rectangle lists left, bottom, right and top, so the width is the third number minus the
    // first.
    links.push_back({annotation->GetAction()->GetURI().GetStringUtf8(), box[0].GetReal(), box[1].GetReal(),
                     box[2].GetReal() - box[0].GetReal()});
  }
  return links;
}

// Keeps the order of the annotations, so comparing the result also checks the order in which the
// links were written.
std::vector<std::string> Uris(const std::vector<TLinkBox>& links) {
  std::vector<std::string> uris;
  for (const TLinkBox& link : links) uris.push_back(link.Uri);
  return uris;
}

TEST_F(PdfExportTest, HyperlinksBecomeLinkAnnotationsWithTheirAddresses) {
  const std::string body =
      "Go to {\\field{\\*\\fldinst HYPERLINK \"https://example.org/one\"}{\\fldrslt the first site}} now.\\par "
      "And {\\field{\\*\\fldinst HYPERLINK \"mailto:someone@example.org\"}{\\fldrslt write}} here, "
      "or see www.example.com.\\par";
  const std::vector<TLinkBox> links = LinksOf(Export(Rtf(body), "links.pdf"));
  // The address written as plain text is missing here, since it becomes a link only with the
  // option used further down.
  EXPECT_EQ(Uris(links), (std::vector<std::string>{"https://example.org/one", "mailto:someone@example.org"}));
  ASSERT_EQ(links.size(), 2u);
  // The first link covers its text on the first line: right of "Go to ", well short of the line's end.
  EXPECT_GT(links[0].Left, 90 + 10);
  EXPECT_GT(links[0].Width, 40);
  EXPECT_LT(links[0].Width, 150);
  EXPECT_GT(links[0].Bottom, links[1].Bottom + 5);  // the second line lies lower
  // Addresses written as text become links too when asked.
  const std::vector<TLinkBox> automatic = LinksOf(Export(Rtf(body), "auto.pdf", [](TZPDFExport& e) {
    e.Options = SetOf(wpCreateAutoLinks);
  }));
  EXPECT_EQ(Uris(automatic), (std::vector<std::string>{"https://example.org/one", "mailto:someone@example.org",
                                                       "http://www.example.com"}));
}

TEST_F(PdfExportTest, LinksToBookmarksLeadToTheirPlace) {
  const std::string path = Export(Rtf("{\\field{\\*\\fldinst HYPERLINK \\\\l \"target\"}{\\fldrslt go down}}\\par\\page "
                                      "Text {\\*\\bkmkstart target}Here{\\*\\bkmkend target}\\par"),
                                  "bookmark.pdf");
  PoDoFo::PdfMemDocument doc;
  doc.Load(path.c_str());
  ASSERT_EQ(doc.GetPageCount(), 2);
  PoDoFo::PdfPage* page = doc.GetPage(0);
  ASSERT_EQ(page->GetNumAnnots(), 1);
  // A jump inside the document is stored as a destination, not as an action with an address.
  ASSERT_TRUE(page->GetAnnotation(0)->HasDestination());
  PoDoFo::PdfDestination dest = page->GetAnnotation(0)->GetDestination(&doc);
  ASSERT_NE(dest.GetPage(&doc), nullptr);
  EXPECT_EQ(dest.GetPage(&doc)->GetPageNumber(), 2);
  // 90 points is the RTF default left margin of 1800 twips. The extra 10 rules out a destination
  // that only points at the start of the line.
  EXPECT_GT(dest.GetLeft(), 90 + 10);  // at "Here", right of "Text "
}

TEST_F(PdfExportTest, InformationFieldsAndDatesAreSet) {
  if (!HasTool("pdfinfo")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::string path = Export(Rtf("Text\\par"), "info.pdf", [](TZPDFExport& e) {
    e.Info.Author = "Jiří Novák";
    e.Info.Title = "Zpráva";
    e.Info.Subject = "Subject";
    e.Info.Keywords = "one, two";
    // This moment lies in the middle of November 2023, so the year is the same in every time zone.
    e.Info.CreationDate = std::chrono::system_clock::from_time_t(1700000000);
  });
  const std::string info = RunTool("pdfinfo", {QString::fromStdString(path)}).Out;
  EXPECT_EQ(Field(info, "Author"), "Jiří Novák");
  EXPECT_EQ(Field(info, "Title"), "Zpráva");
  EXPECT_EQ(Field(info, "Subject"), "Subject");
  EXPECT_EQ(Field(info, "Keywords"), "one, two");
  EXPECT_EQ(Field(info, "Producer"), kZPDFProducer);
  EXPECT_NE(Field(info, "CreationDate").find("2023"), std::string::npos) << info;
  // The modification date was not set by the test, so it must be filled in from the exporter's own
  // default.
  EXPECT_FALSE(Field(info, "ModDate").empty());
}

TEST_F(PdfExportTest, EncryptedFileAsksForItsPasswordAndKeepsItsPermissions) {
  if (!HasTool("pdfinfo") || !HasTool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  struct TCase {
    const char* Name;
    TZPDFSecurity Security;
    uint32_t Permissions;
    const char* Copy;
    const char* Print;
  } cases[] = {
      {"40 bit, print only", wpp40bit, SetOf(wpEnablePrinting), "copy:no", "print:yes"},
      {"128 bit, copy only", wpp128bit, SetOf(wpEnableCopying), "copy:yes", "print:no"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Export(Rtf("Secret text\\par"), "secret.pdf", [&](TZPDFExport& e) {
      // The permissions share one set with the flag that turns encryption on, so what is not
      // listed is expected to come back as "no".
      e.Encryption = SetOf(wpEncryptFile) | c.Permissions;
      e.Security = c.Security;
      e.UserPassword = "user-pw";
      e.OwnerPassword = "owner-pw";
    });
    // Without a password the file must not open at all, and the message must show that the
    // password is the reason.
    const TToolResult locked = RunTool("pdfinfo", {QString::fromStdString(path)});
    EXPECT_NE(locked.ExitCode, 0);
    EXPECT_NE(locked.Err.find("password"), std::string::npos) << locked.Err;
    const TToolResult open = RunTool("pdfinfo", {"-upw", "user-pw", QString::fromStdString(path)});
    ASSERT_EQ(open.ExitCode, 0) << open.Err;
    const std::string encrypted = Field(open.Out, "Encrypted");
    EXPECT_NE(encrypted.find("yes"), std::string::npos) << open.Out;
    EXPECT_NE(encrypted.find(c.Copy), std::string::npos) << encrypted;
    EXPECT_NE(encrypted.find(c.Print), std::string::npos) << encrypted;
    // The first case forbids copying text. The owner password is used because the permissions
    // limit only a reader who opens the file with the user password.
    const TToolResult text = RunTool("pdftotext", {"-opw", "owner-pw", QString::fromStdString(path), "-"});
    EXPECT_NE(text.Out.find("Secret text"), std::string::npos);
    // The passwords are nowhere in the file.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Searches the raw bytes of the file, so a password stored as plain text anywhere in it would
    // be found.
    EXPECT_FALSE(bytes.contains("user-pw") || bytes.contains("owner-pw"));
  }
}

TEST_F(PdfExportTest, StreamSettingsAreHonouredAndTextStaysReadable) {
  if (!HasTool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  struct TCase {
    const char* Name;
    TWPCompressStreamMethod Compress;
    TWPEncodeStreamMethod Encode;
    // Filters are listed in decoding order. Hex encoding is applied after compression, so a reader
    // has to undo it first and it comes before "FlateDecode".
    std::vector<std::string> Filters;
  } cases[] = {
      {"none", wpCompressNone, wpEncodeNone, {}},
      {"flate", wpCompressFlate, wpEncodeNone, {"FlateDecode"}},
      {"fast flate", wpCompressFastFlate, wpEncodeNone, {"FlateDecode"}},
      {"ASCII85", wpCompressNone, wpASCII85Encode, {"ASCII85Decode"}},
      {"hex and flate", wpCompressFlate, wpASCIIHexEncode, {"ASCIIHexDecode", "FlateDecode"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Export(Rtf("Readable words\\par"), "streams.pdf", [&](TZPDFExport& e) {
      e.CompressStreamMethod = c.Compress;
      e.EncodeStreamMethod = c.Encode;
    });
    PoDoFo::PdfMemDocument doc;
    doc.Load(path.c_str());
    PoDoFo::PdfObject* contents = doc.GetPage(0)->GetContents();
    ASSERT_NE(contents, nullptr);
    // A page's contents may be one stream or an array of references to streams. For an array the
    // first stream stands for the rest.
    if (contents->IsArray()) contents = doc.GetObjects().GetObject(contents->GetArray()[0].GetReference());
    // The filter entry may be missing, a single name or an array of names. All three become a
    // list, so a missing entry compares equal to the empty list of the "none" case.
    std::vector<std::string> filters;
    if (const PoDoFo::PdfObject* filter = contents->GetDictionary().GetKey("Filter")) {
      if (filter->IsName()) filters.push_back(filter->GetName().GetName());
      if (filter->IsArray()) {
        for (const PoDoFo::PdfObject& f : filter->GetArray()) filters.push_back(f.GetName().GetName());
      }
    }
    EXPECT_EQ(filters, c.Filters);
    // The right filter names alone do not prove that the data can be decoded; extracting the words
    // does.
    EXPECT_NE(RunTool("pdftotext", {QString::fromStdString(path), "-"}).Out.find("Readable words"), std::string::npos);
  }
}

TEST_F(PdfExportTest, FailedExportLeavesThePreviousFileAndSaysWhy) {
  const std::string path = PathOf("kept.pdf");
  {
    // The inner block closes this file before the export starts, so the old content is on disk by
    // then.
    QFile previous(QString::fromStdString(path));
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous content");
  }
  // A failure while the pages are made: nothing is written.
  try {
    Export(Rtf("One\\page Two\\par"), "kept.pdf", [](TZPDFExport& e) {
      e.OnAfterPrintPage = [](TZPDFExport&, int page) {
        // Page 1 is already finished when this is thrown, so the test also shows that a partly
        // made document does not reach the target file.
        if (page == 2) throw EWPEngineError("stopped");
      };
    });
    ADD_FAILURE() << "no error";
  } catch (const EWPEngineError& e) {
    // The exception from the event handler must come through Print with its own message.
    EXPECT_STREQ(e.what(), "stopped");
  }
  QFile kept(QString::fromStdString(path));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("previous content"));
  // A target that cannot be written: the message names it and the reason.
  const std::string missing = PathOf("no-such-folder/out.pdf");
  std::string reported;
  try {
    Export(Rtf("Text\\par"), "unused.pdf", [&](TZPDFExport& e) {
      // Replaces the name passed to Export. The folder in this path was not created, so opening
      // the target fails.
      e.Filename = missing;
      e.OnError = [&](TZCustomPDFExport&, int number, const std::string& text) {
        reported = std::to_string(number) + " " + text;
      };
    });
    ADD_FAILURE() << "no error";
  } catch (const EWPEngineError& e) {
    const std::string message = e.what();
    // The error event and the exception must carry the same text; the event adds the number 1.
    EXPECT_EQ(reported, "1 " + message);
    EXPECT_NE(message.find("Cannot write the PDF file \"" + missing + "\": "), std::string::npos) << message;
    // The message must be longer than its fixed beginning, which shows that a reason follows
    // without tying the test to the wording of the system.
    EXPECT_GT(message.size(), std::string("Cannot write the PDF file \"" + missing + "\": ").size());
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

TEST_F(PdfExportTest, RangesExportTheirPagesAndMemoryModeKeepsTheBytes) {
  m_doc = LaidOutRtf(Rtf("A\\page B\\page C\\par"));
  TZPDFExport e;
  e.Source = &m_doc->Source();
  // No file name is set: in this mode the document needs none, and its bytes are read from Output.
  e.InMemoryMode = true;
  int pages = 0;
  e.OnBeforePrintPage = [&](TZPDFExport&, int) { ++pages; };
  // Page numbers of a range count from 0 here and the end is cut to the last page. For three
  // pages, 1 to 99 gives the second and third, so two events.
  e.Print(1, 99);
  EXPECT_EQ(pages, 2);
  ASSERT_TRUE(e.Output().startsWith("%PDF-"));
  PoDoFo::PdfMemDocument doc;
  doc.LoadFromBuffer(e.Output().constData(), e.Output().size());
  EXPECT_EQ(doc.GetPageCount(), 2);
  // From past the last page: a document is still begun and ended, with no page of the source in it.
  pages = 0;
  // The same exporter is used a second time, so the first run must have closed its document and
  // left nothing that blocks a new one.
  e.Print(5, 9);
  EXPECT_EQ(pages, 0);
  EXPECT_FALSE(e.InDocument());
  EXPECT_TRUE(e.Output().startsWith("%PDF-"));
}

}  // namespace
}  // namespace zant
