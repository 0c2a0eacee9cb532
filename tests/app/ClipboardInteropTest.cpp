// The real X clipboard between the running program and another program (xclip): text copied in the editor is
// read back in every format it offers, and HTML, RTF and plain text set by xclip paste into the editor with
// their bold, italic and table structure. Skipped where the display, xclip or LibreOffice is missing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>
#include <vector>

#include <QImage>

#include "XvfbSession.h"

using namespace zant::test;

namespace {

// Runs the editor as a child process on a virtual display, steers it with xdotool and looks at the
// clipboard through xclip, so both ends of a copy or paste are separate processes. StartEditor
// opens the document SetUp has written, Keys sends shortcuts, Output and Input play the other
// program, and Converted turns a file into text or HTML to compare. The copy test reads while the
// editor still runs, since an X clipboard's content comes from its owner on request. The paste and
// drag tests save and close the editor before they read the file. Fixed pauses separate the steps,
// so their order matters.
const QString kCopied = QStringLiteral("Příliš žluťoučký kůň");
const QByteArray kStartDocument =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0 P\\u345?\\u237?li\\u353? "
    "{\\b \\u382?lu\\u357?ou\\u269?k\\u253?} k\\u367?\\u328?\\par}";
// Nothing reports that the editor has finished a step, so the tests pause: the full time after
// start and mouse actions, half (300 ms) after keys, a third (200 ms) after new clipboard content.
constexpr int kSettleMs = 600;

// Googletest builds a new fixture for each test, so folder, editor process and clip counter start
// fresh, while the display session is one shared instance.
class ClipboardInterop : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, but TearDown still runs,
  // which is why that one asks for the process state first.
  void SetUp() override {
    const TXvfbSession& x = TXvfbSession::Instance();
    if (!x.Unavailable().isEmpty()) GTEST_SKIP() << "clipboard interop skipped: " << x.Unavailable().toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
      GTEST_SKIP() << "clipboard interop skipped: xclip is not installed";
    ASSERT_TRUE(m_folder.isValid());
    m_document = Write(QStringLiteral("schranka.rtf"), kStartDocument);
  }
  // The copy test leaves the editor open on purpose, and a failed assertion may do so too. Waiting
  // after the kill lets the process end before its QProcess is destroyed.
  void TearDown() override {
    if (m_editor.state() != QProcess::NotRunning) {
      m_editor.kill();
      m_editor.waitForFinished(5000);
    }
  }
  const TXvfbSession& X() const { return TXvfbSession::Instance(); }

  // An existing file of that name is replaced, which the drag test uses to swap the start
  // document. The file is closed on return, so its bytes are written out before another process
  // opens the path.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // A file that cannot be opened is recorded as a failure and gives empty bytes, so the caller's
  // comparison still runs.
  QByteArray Read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
  }

  void StartEditor() {
    m_editor.setProcessEnvironment(X().Environment(m_folder.filePath(QStringLiteral("config"))));
    m_editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_editor.start(QStringLiteral(ZANT_EDITOR_EXE), {m_document});
    ASSERT_TRUE(m_editor.waitForStarted(10000));
    // With --sync the search blocks until a visible window with this title exists, so it doubles
    // as the wait for the editor's start.
    const TToolResult found = X().Run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QStringLiteral("^ZANT Editor - ")}, 20000);
    ASSERT_EQ(found.ExitCode, 0) << found.Output.toStdString();
    // The search prints one window id per line and the first is taken. Activating that window
    // matters because Keys names no window: strokes go to whatever has the focus.
    const QString window = found.Output.split(u'\n', Qt::SkipEmptyParts).value(0).trimmed();
    X().Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(kSettleMs);
  }
  void Keys(const QString& keys) const {
    const TToolResult result = X().Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    // xdotool returns once the stroke is sent, not once the editor has acted on it.
    QThread::msleep(kSettleMs / 2);
  }

  // What another program reads from the clipboard in one format.
  QByteArray Output(const QString& target) const {
    // The bytes come back undecoded and apart from xclip's error text, so the caller decides how
    // to read them. The owner of the clipboard must still be running to answer.
    QProcess xclip;
    xclip.setProcessEnvironment(X().Environment(QDir::tempPath()));
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target});
    EXPECT_TRUE(xclip.waitForFinished(10000)) << target.toStdString();
    EXPECT_EQ(xclip.exitCode(), 0) << target.toStdString() << ": " << xclip.readAllStandardError().toStdString();
    return xclip.readAllStandardOutput();
  }
  // Another program puts a file's bytes on the clipboard in one format (xclip stays to serve them).
  void Input(const QString& target, const QByteArray& bytes) {
    // The counter gives each input its own file: clip-1 for the first call, clip-2 for the next.
    const QString file = Write(QStringLiteral("clip-%1").arg(++m_clips), bytes);
    const TToolResult result = X().Run(QStringLiteral("xclip"),
        {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target, file});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    QThread::msleep(kSettleMs / 3);
  }

  // A document converted by our converter (the format from the output's extension).
  QString Converted(const QString& input, const QString& output) {
    QProcess convert;
    // Code page 65001 is UTF-8, matching the decoding of the output below.
    convert.start(QStringLiteral(ZANT_CONVERT_EXE), {QStringLiteral("--options"), QStringLiteral("-codepage65001,"), input, output});
    EXPECT_TRUE(convert.waitForFinished(20000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    return QString::fromUtf8(Read(output));
  }
  // Line ends and repeated blanks stop mattering in comparisons: "a\r\n b\n" becomes "a b". A test
  // that must see exact spacing cannot use this.
  static QString Blanked(QString text) {
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
  }

  // Declared before the process, so it is destroyed after it and the folder outlives the program
  // working in it.
  QTemporaryDir m_folder;
  QString m_document;
  QProcess m_editor;
  int m_clips = 0;
};

}  // namespace

TEST_F(ClipboardInterop, CopiedTextIsReadByAnotherProgramInEveryFormat) {
  StartEditor();
  Keys(QStringLiteral("ctrl+a"));
  Keys(QStringLiteral("ctrl+c"));
  // TARGETS is the X request for the list of formats on offer. The check is by substring, so
  // "text/plain" is also found inside a longer name; the reads below ask for the exact names.
  const QString targets = QString::fromUtf8(Output(QStringLiteral("TARGETS")));
  for (const char* type : {"text/html", "text/rtf", "text/plain", "UTF8_STRING"})
    EXPECT_TRUE(targets.contains(QString::fromLatin1(type))) << type << " in " << targets.toStdString();

  // Plain text is exact UTF-8, in both names other programs ask for.
  for (const char* type : {"text/plain", "UTF8_STRING"}) {
    SCOPED_TRACE(type);
    // Only white space at the ends is dropped, such as a final line end; blanks between the words
    // must match.
    EXPECT_EQ(QString::fromUtf8(Output(QString::fromLatin1(type))).trimmed(), kCopied);
  }
  // The RTF keeps the bold word; our reader and LibreOffice read it to the same text.
  const QByteArray rtf = Output(QStringLiteral("text/rtf"));
  EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(40).toStdString();
  EXPECT_NE(rtf.indexOf("\\b"), -1);
  // The base name counts: LibreOffice names its result after it, giving office/copied.txt, while
  // our converter writes copied.txt one folder higher.
  const QString rtfFile = Write(QStringLiteral("copied.rtf"), rtf);
  EXPECT_EQ(Blanked(Converted(rtfFile, m_folder.filePath(QStringLiteral("copied.txt")))), kCopied);
  const QString html = QString::fromUtf8(Output(QStringLiteral("text/html")));
  // One font tag may stand between the bold tag and the word, but the word must be followed
  // directly by a tag, so a blank drawn into the bold run does not match.
  EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<b>(<font[^>]*>)?žluťoučký<")))) << html.toStdString();

  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
    std::cout << "LibreOffice reading of the copied RTF skipped: soffice is not installed\n";
    return;
  }
  QProcess office;
  // A profile of its own keeps this run from handing its work to a LibreOffice already open under
  // the user's profile.
  office.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=file://") + m_folder.filePath(QStringLiteral("office-profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                QStringLiteral("--outdir"), m_folder.filePath(QStringLiteral("office")), rtfFile});
  ASSERT_TRUE(office.waitForFinished(120000));
  QString officeText = QString::fromUtf8(Read(m_folder.filePath(QStringLiteral("office/copied.txt"))));
  // A byte order mark is not white space to Blanked, so left in place it would spoil the
  // comparison.
  officeText.remove(QChar(0xFEFF));
  EXPECT_EQ(Blanked(officeText), kCopied);
}

TEST_F(ClipboardInterop, HtmlRtfAndTextFromAnotherProgramPasteWithTheirStructure) {
  // Three pastes follow, each at the document's end and each after new clipboard content. The
  // results are checked together in the saved file.
  StartEditor();
  Keys(QStringLiteral("ctrl+End"));
  // The bytes are UTF-8. The literal is split after \x99 because the "e" that follows would
  // otherwise be read as another hex digit. The H in the cells, like the R in the RTF below, tells
  // which paste a piece came from.
  Input(QStringLiteral("text/html"),
        "<p>p\xC5\x99" "ed <b>tu\xC4\x8Dn\xC4\x9B</b> a <i>kurz\xC3\xADva</i></p>"
        "<table><tr><td>H1</td><td>H2</td></tr></table>");
  Keys(QStringLiteral("ctrl+v"));
  Keys(QStringLiteral("ctrl+End"));
  Input(QStringLiteral("text/rtf"),
        "{\\rtf1\\ansi {\\b Rtu\\u269?n\\u283?} {\\i Rkurz}\\par\\trowd\\cellx2000\\cellx4000 R1\\cell R2\\cell\\row}");
  Keys(QStringLiteral("ctrl+v"));
  Keys(QStringLiteral("ctrl+End"));
  Input(QStringLiteral("UTF8_STRING"), QStringLiteral(" čistý text").toUtf8());
  Keys(QStringLiteral("ctrl+v"));
  EXPECT_TRUE(X().Screenshot(QDir(TestArtefactsFolder()).filePath(QStringLiteral("clipboard-pasted.png"))));
  // Saving comes first, as a prompt about unsaved changes would keep the window open and the wait
  // below would run out.
  Keys(QStringLiteral("ctrl+s"));
  Keys(QStringLiteral("alt+F4"));
  ASSERT_TRUE(m_editor.waitForFinished(15000)) << "the window did not close";

  const QString html = Converted(m_document, m_folder.filePath(QStringLiteral("saved.html")));
  for (const char* expected : {"<b>tučně</b>", "<i>kurzíva</i>", "<b>Rtučně</b>", "<i>Rkurz</i>"})
    EXPECT_TRUE(html.contains(QString::fromUtf8(expected))) << expected << " in " << html.toStdString();
  // Each table's two cells in one row, in order.
  for (const char* row : {"H1</td>\\s*<td[^>]*>H2", "R1</td>\\s*<td[^>]*>R2"})
    EXPECT_TRUE(html.contains(QRegularExpression(QString::fromLatin1(row)))) << row << " in " << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("čistý text"))) << html.toStdString();
}

namespace {

// The dark columns of a screenshot's page area grouped into words (gaps wider than between two letters of
// the large test font), left to right.
std::vector<QRect> WordsOnScreen(const QImage& screen, const QRect& area) {
  std::vector<QRect> words;
  constexpr int kDark = 90;
  // Counted between dark columns: with the last one at 110, a dark column at 127 still joins the
  // word and one at 128 starts a new word.
  constexpr int kWordGap = 17;
  // Far enough left that the first dark column opens a word, so words.back() below has an element
  // to grow.
  int lastDark = -1000;
  for (int x = area.left(); x <= area.right(); ++x) {
    int top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const QRgb pixel = screen.pixel(x, y);
      if (qRed(pixel) < kDark && qGreen(pixel) < kDark && qBlue(pixel) < kDark) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    // A column without dark pixels leaves lastDark alone, and that is how a gap gets its width.
    if (top < 0) continue;
    if (x - lastDark > kWordGap) words.push_back(QRect(x, top, 1, bottom - top + 1));
    words.back() = words.back().united(QRect(x, top, 1, bottom - top + 1));
    lastDark = x;
  }
  // The caret and page edges are lines, not words.
  std::erase_if(words, [](const QRect& r) { return r.width() < 5; });
  return words;
}

}  // namespace

// A real drag with the mouse on the display: the middle word, selected by a double click, dragged before the
// first one moves there with the blank after it.
TEST_F(ClipboardInterop, DraggingAWordWithTheMouseMovesIt) {
  // Must come before StartEditor, which opens this same path. \fs96 is in half points, so the
  // letters are 48 points high and the gaps between words stand out from those between letters.
  Write(QStringLiteral("schranka.rtf"), "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs96 MMM WWW NNN\\par}");
  StartEditor();
  const QString shot = QDir(TestArtefactsFolder()).filePath(QStringLiteral("before-drag.png"));
  ASSERT_TRUE(X().Screenshot(shot));
  const QImage screen(shot);
  ASSERT_FALSE(screen.isNull());
  // The page's text, below the toolbars and rulers, left of the assistant pane.
  const std::vector<QRect> words =
      WordsOnScreen(screen, QRect(100, 160, screen.width() * 2 / 3 - 60, screen.height() / 2 - 160));
  QString found;
  for (const QRect& w : words) found += QStringLiteral("(%1,%2 %3x%4) ").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height());
  // The words are indexed below, so the count must hold first. The rectangles in the message show
  // whether the area or the gap width no longer fits the window.
  ASSERT_EQ(words.size(), 3u) << "words found on the screen: " << found.toStdString();
  const QPoint second = words[1].center();
  const QString x = QString::number(second.x()), y = QString::number(second.y());
  X().Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("--repeat"),
                                      QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
  // Long enough that the next press is not counted as a third click, which could change the
  // selection.
  QThread::msleep(kSettleMs);
  X().Run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
  const int targetX = words[0].left() - 3;
  for (int step = 1; step <= 10; ++step) {
    // Ten small moves imitate a hand, since a drag starts only after some movement with the button
    // down. From 500 to 200 the pointer goes 470, 440 and so on, and step 10 lands exactly on the
    // target.
    const int px = second.x() + (targetX - second.x()) * step / 10;
    X().Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(px), y});
    QThread::msleep(60);
  }
  QThread::msleep(300);
  X().Run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
  QThread::msleep(kSettleMs);
  EXPECT_TRUE(X().Screenshot(QDir(TestArtefactsFolder()).filePath(QStringLiteral("dragged-word.png"))));
  Keys(QStringLiteral("ctrl+s"));
  Keys(QStringLiteral("alt+F4"));
  ASSERT_TRUE(m_editor.waitForFinished(15000)) << "the window did not close";
  EXPECT_EQ(Blanked(Converted(m_document, m_folder.filePath(QStringLiteral("dragged.txt")))), QStringLiteral("WWW MMM NNN"));
}
