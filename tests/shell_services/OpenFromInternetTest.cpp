// Opening a document from an address: the download handed to the host, failures leave everything as it was.
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "QtTestApp.h"

#include "LocalHttpServer.h"
#include "OtevritNet.h"

namespace zant {
namespace {

QApplication& App() { return testing::TestApp(); }

struct TRecordingHost {
  QStringList errors;
  QByteArray opened;
  int asked = 0;
  bool allowDiscard = true;
  TOtevritNet::THost Host() {
    return {[this] {
              ++asked;
              return allowDiscard;
            },
            [this](const QByteArray& bytes, const QUrl&, QString& reason) {
              if (!bytes.startsWith("{\\rtf")) {
                reason = "not a document";
                return false;
              }
              opened = bytes;
              return true;
            },
            [this](const QString& e) { errors << e; }};
  }
};

TEST(OpenFromInternet, SuccessAndEveryFailure) {
  App();
  TLocalHttpServer server;
  server.Set("/dopis.rtf", {200, "{\\rtf1 Ahoj}", {}, false});
  server.Set("/to-file", {302, {}, "Location: file:///etc/passwd\r\n", false});
  server.Set("/slow", {200, {}, {}, true});
  server.Set("/big", {200, QByteArray(200000, 'x'), {}, false});
  const struct { const char* path; bool opens; } cases[] = {
      {"/dopis.rtf", true}, {"/missing", false}, {"/to-file", false}, {"/slow", false}, {"/big", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TRecordingHost host;
    TOtevritNet dialog(host.Host(), "https://zant.example/");
    TDownloadLimits limits;
    limits.timeoutMs = 500;
    limits.maxBytes = 100000;
    dialog.SetLimits(limits);
    dialog.AddressBox()->setEditText(server.Url(c.path));
    ASSERT_TRUE(dialog.Open());
    EXPECT_EQ(host.asked, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Busy(); }, 10000));
    QTest::qWait(10);
    EXPECT_EQ(!host.opened.isEmpty(), c.opens);
    EXPECT_EQ(host.errors.size(), c.opens ? 0 : 1);
  }
  // A file address is never fetched; a refused save prompt stops before any download.
  TRecordingHost host;
  TOtevritNet dialog(host.Host(), "https://zant.example/");
  dialog.AddressBox()->setEditText("file:///etc/passwd");
  EXPECT_FALSE(dialog.Open());
  EXPECT_EQ(host.errors.size(), 1);
  host.allowDiscard = false;
  int before = server.Requests();
  dialog.AddressBox()->setEditText(server.Url("/dopis.rtf"));
  EXPECT_FALSE(dialog.Open());
  EXPECT_EQ(server.Requests(), before);
}

// The dialog opens at the size it had when it was last closed, in this run or the one before.
TEST(OpenFromInternet, RemembersItsSize) {
  App();
  TRecordingHost host;
  QSize first;
  {
    TOtevritNet dialog(host.Host(), "https://zant.example/");
    dialog.show();
    dialog.resize(dialog.width() + 123, dialog.height() + 45);
    first = dialog.size();
    dialog.close();
  }
  TOtevritNet again(host.Host(), "https://zant.example/");
  EXPECT_EQ(again.size(), first);
}

}  // namespace
}  // namespace zant
