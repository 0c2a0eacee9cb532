// Copy and paste through QMimeData: formats offered, the order of formats read, the space rule, pictures.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include "QtTestApp.h"

#include "WPClipboard.h"
#include "WPDocument.h"
#include "WPEditorCore.h"
#include "WPFakePlatform.h"
#include "WPIo.h"
#include "WPTextObj.h"

namespace zant {
namespace {

// Exercises copy and paste inside one process, with an editor core on a fake platform in place of
// a window. Most tests load a small RTF document, set the cursor or selection, and pass a
// QMimeData straight to or from the clipboard functions; the last one goes through the
// application's QClipboard. Copied formats are checked by loading them into a separate document,
// and pastes by the core's text or saved RTF. The application object must exist before clipboard
// and images are used, so the fixture's SetUp asks for it first.
QApplication& App() { return testing::TestApp(); }

struct TClipboardFixture : ::testing::Test {
  TWPFakePlatform platform;
  // Built from the platform, so it has to be declared after it.
  TWPEditorCore core{platform};
  void SetUp() override {
    App();
    core.Updates().SetSynchronous(true);
  }
  void Load(const std::string& rtf) { ASSERT_TRUE(core.LoadFromString(rtf, true, "RTF")); }
  std::u16string Text() { return core.TextLinesText(); }
  // Paragraphs are counted from 0 along the document chain, and the index is a place between
  // characters: in "next", 0 is before the n and 4 is the paragraph's end.
  void Place(int paragraph, int index) {
    TParagraph* p = core.ActiveText().FirstPar();
    while (paragraph-- > 0 && p != nullptr) p = p->NextInDocument();
    core.Cursor().GotoPosition(p, index, false, false);
  }
  // Whether the character at a place of the first paragraph is bold, read from the document's RTF.
  bool BoldSaved() { return core.SaveToString("RTF").find("\\b") != std::string::npos; }
};

TEST_F(TClipboardFixture, CopyOffersEveryFormatAndEachReadsBack) {
  Load("{\\rtf1\\ansi P\\u345?\\u237?li\\u353? {\\b \\u382?lu\\u357?ou\\u269?k\\u253?} k\\u367?\\u328?\\par}");
  EXPECT_EQ(CopyData(core, false, 0), nullptr);  // nothing selected
  core.SelectAll();
  // Asks for pictures inside the copied data, so a format can be read back without outside files.
  std::unique_ptr<QMimeData> data = CopyData(core, false, ClipboardBit(wpcoAlwaysCopyImagesEmbedded));
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(kMimeRtf));
  EXPECT_TRUE(data->hasFormat(kMimeRtfAlt));
  EXPECT_EQ(data->text(), QString::fromUtf8("Příliš žluťoučký kůň"));
  // The RTF offered reads back with our reader to the same text and the bold word.
  TWPRTFDataCollection copy;
  QByteArray rtf = data->data(kMimeRtf);
  TWPMemoryStream stream(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())));
  TWPLoadParams params;
  params.FormatString = "RTF";
  ASSERT_TRUE(LoadFromStream(copy, stream, params));
  EXPECT_EQ(std::u16string(copy.Body()->FirstPar()->Text()), QString::fromUtf8("Příliš žluťoučký kůň").toStdU16String());
  EXPECT_NE(rtf.indexOf("\\b"), -1);
}

// What a document read back from one clipboard format holds: its text, whether a bold run survived (as its
// RTF shows), the texts of its table cells in order, and how many pictures it has.
struct TContent {
  // Each text paragraph is followed by "|", so paragraph borders show up in the comparison.
  std::u16string Text;
  bool Bold = false;
  std::vector<std::u16string> Cells;
  int Pictures = 0;
};

// Loads the bytes into a document of its own, so nothing can be carried over from the core that
// made the copy. A failed load is recorded and the counting goes on with what was read.
TContent ContentOf(const QByteArray& bytes, const std::string& format) {
  TWPRTFDataCollection document;
  // The length is given explicitly, so a zero byte in the data does not end it.
  TWPMemoryStream stream(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  TWPLoadParams params;
  params.FormatString = format;
  EXPECT_TRUE(LoadFromStream(document, stream, params)) << format;
  TContent content;
  for (TParagraph* p = document.Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    if (!IsTextPar(p)) continue;
    content.Text += std::u16string(p->Text()) + u"|";
    // A cell may be the paragraph itself or enclose it; either way its text is listed.
    if (p->IsCell() || p->Cell() != nullptr) content.Cells.emplace_back(p->Text());
    for (int i = 0; i < p->CharCount(); ++i)
      if (const TWPTextObj* object = p->ObjectAt(i); object != nullptr && object->ObjType() == wpobjImage) ++content.Pictures;
  }
  // Saving again as RTF gives one test for bold that works whatever format was read.
  TWPMemoryStream out;
  TWPSaveParams save;
  save.FormatString = "RTF";
  SaveToStream(document, out, save);
  content.Bold = out.Text().find("\\b") != std::string::npos;
  return content;
}

TEST_F(TClipboardFixture, CopyOfTextBoldTableAndPictureReadsBackFromEveryFormat) {
  QImage picture(30, 20, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  // One paragraph with a bold word, one row of two cells and one picture: the smallest document
  // that has everything TContent records. The PNG is made in memory and written into the RTF as
  // hex digits.
  Load("{\\rtf1\\ansi P\\u345?\\u237?li\\u353? {\\b \\u382?lu\\u357?ou\\u269?k\\u253?} k\\u367?\\u328?\\par "
       "\\trowd\\cellx2000\\cellx4000 \\u250?pal\\cell \\u271?\\u225?belsk\\u233?\\cell\\row "
       "\\pard {\\pict\\pngblip\\picw30\\pich20 " + png.toHex().toStdString() + "}\\par}");
  core.SelectAll();
  std::unique_ptr<QMimeData> data = CopyData(core, false, ClipboardBit(wpcoAlwaysCopyImagesEmbedded));
  ASSERT_NE(data, nullptr);
  const struct {
    const char* Mime;
    const char* Format;
  } formats[] = {{kMimeWpt, "WPTNATIVE"}, {kMimeRtf, "RTF"}, {kMimeRtfAlt, "RTF"}, {kMimeHtml, "HTML"}};
  // The comparison is exact, so a lost, added or reordered cell fails.
  const std::vector<std::u16string> cells = {QString::fromUtf8("úpal").toStdU16String(),
                                             QString::fromUtf8("ďábelské").toStdU16String()};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.Mime);
    ASSERT_TRUE(data->hasFormat(f.Mime));
    const TContent content = ContentOf(data->data(f.Mime), f.Format);
    // The first paragraph has 20 characters and its "|" makes 21. What follows it is left to the
    // cell and picture checks.
    EXPECT_EQ(content.Text.substr(0, 21), QString::fromUtf8("Příliš žluťoučký kůň|").toStdU16String());
    EXPECT_TRUE(content.Bold);
    EXPECT_EQ(content.Cells, cells);
    EXPECT_EQ(content.Pictures, 1);
  }
  // Plain text: the words, cells and all, as UTF-8.
  const QString text = data->text();
  for (const char* word : {"Příliš žluťoučký kůň", "úpal", "ďábelské"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
}

// The richest usable source wins: native, then HTML where it is preferred or no RTF is there, RTF, text; a
// source its reader cannot read gives way to the next.
TEST_F(TClipboardFixture, PasteTakesTheFormatsInTheirOrder) {
  Load("{\\rtf1 nativ\\par}");
  // Saved by the core itself, so the native source is known to be readable by the same program.
  const std::string wpt = core.SaveToString("WPTNATIVE");
  struct TCase {
    const char* Name;
    bool Native, BrokenNative, Html, Rtf, Text;
    uint32_t Options;
    const char16_t* Expected;
  };
  const uint32_t preferHtml = ClipboardBit(wpcoPasteHTMLWhenAvailable);
  // Each source carries a different word, so the pasted text names the source that was used. In
  // "HTML without RTF", HTML and plain text are on offer and "html" must come out.
  const TCase cases[] = {
      {"native first", true, false, true, true, true, 0, u"nativ"},
      {"RTF before HTML", false, false, true, true, true, 0, u"rtf"},
      {"HTML when preferred", false, false, true, true, true, preferHtml, u"html"},
      {"HTML without RTF", false, false, true, false, true, 0, u"html"},
      {"broken native gives way", false, true, false, true, true, 0, u"rtf"},
      {"no native when refused", true, false, false, true, true, ClipboardBit(wpcoDontPasteWPT), u"rtf"},
      {"text when RTF is refused", false, false, false, true, true, ClipboardBit(wpcoDontPasteRTF), u"text"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QMimeData data;
    if (c.Native) data.setData(kMimeWpt, QByteArray::fromStdString(wpt));
    if (c.BrokenNative) data.setData(kMimeWpt, QByteArray("\x01\x02 not a document", 20));
    if (c.Html) data.setHtml(QStringLiteral("<p>html</p>"));
    if (c.Rtf) data.setData(kMimeRtf, "{\\rtf1 rtf}");
    if (c.Text) data.setText(QStringLiteral("text"));
    // Starts each case from an empty paragraph, so the text afterwards is the pasted word alone.
    Load("{\\rtf1 \\par}");
    Place(0, 0);
    ASSERT_TRUE(PasteData(core, data, c.Options));
    EXPECT_EQ(Text(), c.Expected);
  }
}

TEST_F(TClipboardFixture, PastePrefersRtfAndFallsBackToText) {
  Load("{\\rtf1 x\\par}");
  QMimeData data;
  data.setData(kMimeRtf, "{\\rtf1 {\\b tu\\u269?n\\u233?}}");
  data.setText("plain");
  Place(0, 0);
  ASSERT_TRUE(PasteData(core, data, 0));
  // The blank before the x is in neither source: the paste adds it between two words, as
  // SpaceRuleAndUndo shows in detail.
  EXPECT_EQ(Text(), QString::fromUtf8("tučné x").toStdU16String());
  EXPECT_TRUE(BoldSaved());
  // Unformatted paste: only the text.
  Load("{\\rtf1 x\\par}");
  Place(0, 0);
  // With both rich formats refused, the same data falls through to its plain text and the bold is
  // gone.
  ASSERT_TRUE(PasteData(core, data, ClipboardBit(wpcoDontPasteWPT) | ClipboardBit(wpcoDontPasteRTF)));
  EXPECT_EQ(Text(), u"plain x");
  EXPECT_FALSE(BoldSaved());
  // Broken RTF still gives its text; an empty clipboard changes nothing.
  Load("{\\rtf1 x\\par}");
  Place(0, 1);
  QMimeData broken;
  // Both groups are left open, yet the text read up to the end is expected. At index 1 nothing
  // follows in the paragraph, so no blank is added.
  broken.setData(kMimeRtf, "{\\rtf1 {\\b ab");
  PasteData(core, broken, 0);
  EXPECT_EQ(Text(), u"xab");
  QMimeData empty;
  EXPECT_FALSE(PasteData(core, empty, 0));
  EXPECT_EQ(Text(), u"xab");
}

TEST_F(TClipboardFixture, SpaceRuleAndUndo) {
  // A blank is added after the pasted text only where a word would otherwise touch the next one.
  // In the second case the first blank ends the control word and the second is text, so there is
  // already one. In the last case the paste ends with a bracket and stays as it is.
  const struct { const char* document; int index; const char* paste; const char* result; } cases[] = {
      {"{\\rtf1 next\\par}", 0, "word", "word next"},
      {"{\\rtf1  next\\par}", 0, "word", "word next"},
      {"{\\rtf1 a next\\par}", 2, "word", "a word next"},
      {"{\\rtf1 next\\par}", 4, "word", "nextword"},  // at the paragraph end nothing follows
      {"{\\rtf1 (next)\\par}", 1, "word (", "(word (next)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    Load(c.document);
    Place(0, c.index);
    QMimeData data;
    data.setText(c.paste);
    ASSERT_TRUE(PasteData(core, data, 0));
    EXPECT_EQ(QString::fromStdU16String(Text()).toStdString(), c.result);
  }
  Load("{\\rtf1 next\\par}");
  // Set before the paste, so that one Undo must take back the word together with its added blank
  // and leave the loaded text.
  core.UndoStack().SetBreak();
  std::u16string before = Text();
  Place(0, 0);
  QMimeData data;
  data.setText("word");
  ASSERT_TRUE(PasteData(core, data, 0));
  EXPECT_TRUE(core.Undo());
  EXPECT_EQ(Text(), before);
}

TEST_F(TClipboardFixture, PicturesAreScaledToThePage) {
  // The text area is 12240 - 1440 - 2160 = 8640 twips wide. At 15 twips a pixel the picture of
  // 2000 pixels would need 30000, so it is cut to 8640, and its 2:1 shape makes the height 4320.
  Load("{\\rtf1\\paperw12240\\paperh15840\\margl1440\\margr2160\\margt1440\\margb1440 x\\par}");
  Place(0, 1);
  QImage big(2000, 1000, QImage::Format_RGB32);
  big.fill(Qt::blue);
  QMimeData data;
  data.setImageData(big);
  ASSERT_TRUE(PasteData(core, data, 0));
  TParagraph* p = core.ActiveText().FirstPar();
  // The x and the picture: an image takes one character place in its paragraph.
  ASSERT_EQ(p->CharCount(), 2);
  TWPTextObj* image = p->ObjectAt(1);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->Embedded(), nullptr);
  EXPECT_EQ(image->Embedded()->WidthTW(), 8640);  // the 6-inch text area
  EXPECT_EQ(image->Embedded()->HeightTW(), 4320);
  // A small picture keeps its natural size.
  QImage small(96, 48, QImage::Format_RGB32);
  small.fill(Qt::red);
  ASSERT_TRUE(PasteImage(core, small));
  // 96 pixels at 15 twips each are 1440, well within the text area. Index 2 shows that the cursor
  // stood behind the first picture after its paste.
  EXPECT_EQ(core.ActiveText().FirstPar()->ObjectAt(2)->Embedded()->WidthTW(), 1440);
  // Without graphics, nothing.
  EXPECT_FALSE(PasteData(core, data, ClipboardBit(wpcoDontPasteGraphics)));
}

TEST_F(TClipboardFixture, CutRemovesTheSelectionAndTheSystemClipboardCarriesIt) {
  Load("{\\rtf1 abc def\\par}");
  TParagraph* p = core.ActiveText().FirstPar();
  // Covers the first four characters, "abc" and its blank, which is why the clipboard text below
  // ends with a blank.
  core.Cursor().SetSelection(p, 0, 4, p);
  QClipboard* clipboard = QApplication::clipboard();
  ASSERT_TRUE(CutToClipboard(core, *clipboard, 0));
  EXPECT_EQ(Text(), u"def");
  EXPECT_EQ(clipboard->text(), "abc ");
  // The paragraph's end, where the paste adds no blank of its own; the last one in the result was
  // cut with the word.
  Place(0, 3);
  ASSERT_TRUE(PasteFromClipboard(core, *clipboard, 0));
  EXPECT_EQ(Text(), u"defabc ");
}

}  // namespace
}  // namespace zant
