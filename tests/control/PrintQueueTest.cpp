// Printing to a real CUPS queue: a queue of the PDF printer driver is added, a three-page corpus document is
// printed through the QPrinter backend, and the PDF the queue wrote is checked. Skipped where CUPS cannot run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "IoTestSupport.h"
#include "PrintTestSupport.h"
#include "WPPrintBackend.h"
#include "WPPrintJob.h"
#include "WPPrintSource.h"

namespace zant {
namespace {

const char* const kQueue = "ZANT_Test_PDF";
const char* const kDriver = "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd";

// Standard output and error together.
struct TRun {
  int Code = -1;
  QString Out;
};

TRun RunProgram(const QString& program, const QStringList& arguments) {
  const TToolResult result = RunTool(program, arguments, 30000);
  return {result.ExitCode, QString::fromStdString(result.Out + result.Err)};
}

bool SchedulerRunning() { return RunProgram("lpstat", {"-r"}).Out.contains("scheduler is running"); }

// Starts the CUPS scheduler when it is not running; the reason when it cannot be started.
QString StartCups() {
  if (QStandardPaths::findExecutable("lpadmin").isEmpty() || QStandardPaths::findExecutable("lpstat").isEmpty()) {
    return "the CUPS client programs are not installed";
  }
  if (SchedulerRunning()) return QString();
  const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin"});
  if (cupsd.isEmpty()) return "cupsd is not installed";
  if (RunProgram(cupsd, {}).Code != 0) return "cupsd could not be started";
  for (int i = 0; i < 50 && !SchedulerRunning(); ++i) QThread::msleep(100);
  return SchedulerRunning() ? QString() : "the CUPS scheduler did not come up";
}

// Where the PDF driver writes the jobs of the current user.
QString OutputFolder() {
  const passwd* user = getpwuid(getuid());
  return QString::fromLocal8Bit(user != nullptr ? user->pw_dir : qgetenv("HOME").constData()) + "/PDF";
}

class PrintQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
};

TEST_F(PrintQueueTest, ThreePageDocumentComesOutOfAPdfQueue) {
  const std::filesystem::path corpus =
      std::filesystem::path(ZANT_SHARED_DIR) / "corpus" / "lo-rtf" / "fdo52052.rtf";
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus beside the repository";
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
  if (!QFileInfo::exists("/usr/lib/cups/backend/cups-pdf")) GTEST_SKIP() << "printer-driver-cups-pdf is not installed";
  const QString reason = StartCups();
  if (!reason.isEmpty()) GTEST_SKIP() << "CUPS cannot be used: " << reason.toStdString();
  const TRun added = RunProgram("lpadmin", {"-p", kQueue, "-E", "-v", "cups-pdf:/", "-m", kDriver});
  if (added.Code != 0) GTEST_SKIP() << "no PDF queue could be added: " << added.Out.toStdString();
  // The queue goes when the test ends, once its job is done.
  struct TQueueGuard {
    ~TQueueGuard() { RunProgram("lpadmin", {"-x", kQueue}); }
  } queueGuard;

  std::ifstream in(corpus, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto document = std::make_unique<TWPRTFDataCollection>();
  ASSERT_TRUE(testing_io::Load(*document, bytes, "AUTO", "rtf"));
  TWPLaidOutDocument laidOut(std::move(document));
  laidOut.Source().LayOut();
  ASSERT_EQ(laidOut.Source().PageCount(), 3);

  TWPQtPrinterBackend printer(kQueue);
  ASSERT_TRUE(printer.HasPrinters());
  ASSERT_EQ(printer.PrinterName(), kQueue);
  TWPPrintJob job(laidOut.Source(), printer);
  const std::string title = "zant-queue-test-" + std::to_string(getpid());
  const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
  ASSERT_TRUE(job.BeginPrintJob(title, 0));
  EXPECT_TRUE(job.PrintPages(1, std::numeric_limits<int>::max()));
  ASSERT_TRUE(job.EndPrintJob());

  // The driver names the file after the job title.
  QString written;
  for (int i = 0; i < 600 && written.isEmpty(); ++i) {
    for (const QFileInfo& file : QDir(OutputFolder()).entryInfoList({"*.pdf"}, QDir::Files)) {
      if (file.fileName().contains(QString::fromStdString(title)) && file.lastModified() >= started) {
        written = file.filePath();
      }
    }
    if (written.isEmpty()) QThread::msleep(100);
  }
  ASSERT_FALSE(written.isEmpty()) << "the queue wrote no PDF to " << OutputFolder().toStdString();
  // The driver may still be writing the file: it is done once a reader can open it.
  TRun info = RunProgram("pdfinfo", {written});
  for (int i = 0; i < 300 && info.Code != 0; ++i) {
    QThread::msleep(100);
    info = RunProgram("pdfinfo", {written});
  }
  EXPECT_NE(info.Out.indexOf(QRegularExpression("Pages:\\s+3\\b")), -1) << info.Out.toStdString();
  // The driver's chain (through PostScript) turns fonts into Type 3 fonts without a Unicode map, so the
  // letters cannot be read back as letters; the pages must still carry text (fonts and text on every page,
  // no pictures of pages).
  const TRun fonts = RunProgram("pdffonts", {written});
  EXPECT_GE(fonts.Out.count('\n'), 3) << fonts.Out.toStdString();
  if (!QStandardPaths::findExecutable("pdfimages").isEmpty()) {
    EXPECT_EQ(RunProgram("pdfimages", {"-list", written}).Out.count('\n'), 2) << "pages printed as pictures";
  }
  for (int page = 1; page <= 3; ++page) {
    const QString number = QString::number(page);
    const QString queued = RunProgram("pdftotext", {"-f", number, "-l", number, written, "-"}).Out;
    EXPECT_FALSE(queued.simplified().isEmpty()) << "no text on page " << page;
  }
  QFile::remove(written);
}

}  // namespace
}  // namespace zant
