// "Otevřít z internetu" on the real main window against a local server: the downloaded document replaces the
// open one and is untitled, so a save never writes it over the file that was open; a failure leaves the
// document, caption and path as they were; a downloaded page's picture naming a local file is not read.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "EditorDocument.h"
#include "LocalHttpServer.h"
#include "MessageBoxes.h"
#include "OtevritNet.h"
#include "ShellServices.h"
#include "ToolCommands.h"
#include "WPRichText.h"
#include "mainForm.h"

#include <QComboBox>

namespace zant {
namespace {

class OpenFromInternetWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHook([this](const TMessageCall& call) {
      boxes.push_back(call);
      return mbNo;
    });
    window = std::make_unique<TForm1>();
    InstallToolCommands(*window);
  }
  void TearDown() override {
    window.reset();
    SetServices(nullptr);
    SetMessageBoxHook({});
  }
  TWPEditorCore& Core() { return qobject_cast<TWPRichText*>(window->Editor().Widget())->Core(); }
  QString Text() { return QString::fromStdU16String(Core().TextLinesText()); }
  // Opens the address through the window's command; the dialog is answered from the event loop.
  void OpenAddress(const QString& address) {
    QTimer::singleShot(0, [address] {
      auto* dialog = qobject_cast<TOtevritNet*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->AddressBox()->setEditText(address);
      TDownloadLimits limits;
      limits.timeoutMs = 2000;
      limits.maxBytes = 100000;
      dialog->SetLimits(limits);
      dialog->Open();
      QTest::qWaitFor([dialog] { return !dialog->Busy(); }, 10000);
      QTest::qWait(20);
      if (dialog->isVisible()) dialog->reject();  // a failure leaves it open
    });
    window->Action("mOtevritInternet")->trigger();
  }

  std::vector<TMessageCall> boxes;
  std::unique_ptr<TForm1> window;
  QTemporaryDir folder;
};

TEST_F(OpenFromInternetWindow, DownloadIsUntitledAndFailuresChangeNothing) {
  TLocalHttpServer server;
  server.Set("/dopis.rtf", {200, "{\\rtf1\\ansi Sta\\'9een\\'fd dopis\\par}", {}, false});
  server.Set("/velky", {200, QByteArray(200000, 'x'), {}, false});
  // A port on which nothing listens any more.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
  closed.close();

  const QString local = folder.filePath("mistni.rtf");
  QFile file(local);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1 M\\'edstn\\'ed\\par}");
  file.close();
  struct TServices : IShellServices {
    QString path;
    QString OpenFileName(QWidget*, const TFileDialogRequest&) override { return path; }
    QString SaveFileName(QWidget*, const TFileDialogRequest&) override { return {}; }
    bool OpenUrl(const QUrl&) override { return true; }
    bool TrayAvailable() override { return false; }
  } services;
  services.path = local;
  SetServices(&services);
  window->Action("mOtevrit")->trigger();
  ASSERT_EQ(window->DocumentPath(), local);
  const QString caption = window->windowTitle();
  const QString text = Text();

  for (const QString& address : {server.Url("/chybi"), server.Url("/velky"), refused}) {
    SCOPED_TRACE(address.toStdString());
    boxes.clear();
    OpenAddress(address);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, TOtevritNet::FailureMessage(address));
    EXPECT_EQ(Text(), text);
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(window->DocumentPath(), local);
  }

  boxes.clear();
  OpenAddress(server.Url("/dopis.rtf"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Text(), QString::fromUtf8("Stažený dopis"));
  EXPECT_TRUE(window->DocumentPath().isEmpty());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("ZANT Editor"));
  EXPECT_FALSE(window->Editor().Modified());
  // Autosave and Uložit never write the download into the file that was open before.
  window->Editor().InsertText(QStringLiteral("!"));
  window->tUkladaniTimer();
  window->Action("mUlozit")->trigger();  // the save dialog is cancelled
  SetServices(nullptr);
  QFile again(local);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), "{\\rtf1 M\\'edstn\\'ed\\par}");
}

TEST_F(OpenFromInternetWindow, PictureNamingALocalFileIsNotRead) {
  const QString picture = folder.filePath("obrazek.png");
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  TLocalHttpServer server;
  const QByteArray html = "<html><body><p>Text</p><img src=\"file://" + picture.toUtf8() + "\"><img src=\"" +
                          picture.toUtf8() + "\"></body></html>";
  server.Set("/stranka.html", {200, html, "Content-Type: text/html\r\n", false});
  OpenAddress(server.Url("/stranka.html"));
  EXPECT_TRUE(Text().startsWith(QStringLiteral("Text")));
  int pictures = 0;
  for (TParagraph* p = Core().Document().Body()->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    for (const auto& object : p->ObjectList()) pictures += object->Embedded() != nullptr ? 1 : 0;
  }
  EXPECT_EQ(pictures, 0);
}

}  // namespace
}  // namespace zant
