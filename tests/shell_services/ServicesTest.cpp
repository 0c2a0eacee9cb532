// Downloads, the version check and the mail hand-off, against a local server and a recording runner.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "QtTestApp.h"

#include <optional>

#include "Download.h"
#include "LocalHttpServer.h"
#include "Odeslat.h"
#include "aktualizace.h"

namespace zant {
namespace {

// Drives the download and version-check classes through real HTTP requests to a server in the same
// thread. Results come back through callbacks, so the tests wait with qWaitFor, which runs the
// event loop that both client and server need. Local variables catch the results by reference and
// must outlive the wait. The mail tests take no server: one records the calls in a lambda, the
// other puts a script first on PATH and reads what it wrote.
QApplication& App() { return testing::TestApp(); }

struct TOutcome {
  bool ok = false;
  QByteArray data;
  QString reason;
};

// Turns one asynchronous download into a plain call. The optional stays empty until Finished
// arrives; after 10 seconds without it the expectation fails and a default outcome with ok false
// is returned, so the caller's checks still run.
TOutcome Fetch(const QString& url, TDownloadLimits limits = {}) {
  TDownloader download;
  std::optional<TOutcome> outcome;
  QObject::connect(&download, &TDownloader::Finished, [&](bool ok, const QByteArray& data, const QString& reason) {
    outcome = TOutcome{ok, data, reason};
  });
  download.Start(QUrl(url), limits);
  EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000)) << url.toStdString();
  return outcome.value_or(TOutcome{});
}

TEST(Download, OutcomesAgainstALocalServer) {
  App();
  TLocalHttpServer server;
  server.Set("/page", {200, "hello", {}, false});
  server.Set("/big", {200, QByteArray(300000, 'x'), {}, false});
  server.Set("/slow", {200, {}, {}, true});
  server.Set("/to-file", {302, {}, "Location: file:///etc/passwd\r\n", false});
  server.Set("/to-page", {302, {}, "Location: /page\r\n", false});

  TOutcome page = Fetch(server.Url("/page"));
  EXPECT_TRUE(page.ok);
  EXPECT_EQ(page.data, "hello");
  // The relative Location has to be resolved against the server's address and followed: /to-page
  // leads to /page.
  EXPECT_EQ(Fetch(server.Url("/to-page")).data, "hello");
  EXPECT_FALSE(Fetch(server.Url("/missing")).ok);
  TDownloadLimits small;
  // The body has 300000 bytes against this limit of 100000, so the size must be what ends the
  // download.
  small.maxBytes = 100000;
  TOutcome big = Fetch(server.Url("/big"), small);
  EXPECT_FALSE(big.ok);
  EXPECT_EQ(big.reason, "answer too large");
  TDownloadLimits quick;
  quick.timeoutMs = 300;
  EXPECT_FALSE(Fetch(server.Url("/slow"), quick).ok);
  TOutcome toFile = Fetch(server.Url("/to-file"));
  EXPECT_FALSE(toFile.ok);
  EXPECT_TRUE(toFile.data.isEmpty());

  // A port nobody listens on.
  quint16 port = server.serverPort();
  // The port is read before close(), because a closed server reports port 0.
  server.close();
  EXPECT_FALSE(Fetch(QStringLiteral("http://127.0.0.1:%1/page").arg(port)).ok);
}

TEST(Download, OnlyHttpAndHttpsWithAHost) {
  // With true as the second argument plain http is refused, except to the local host; with false
  // it passes for other hosts too.
  EXPECT_TRUE(DownloadAllowed(QUrl("https://example.org/a"), true));
  EXPECT_FALSE(DownloadAllowed(QUrl("http://example.org/a"), true));
  EXPECT_TRUE(DownloadAllowed(QUrl("http://example.org/a"), false));
  EXPECT_TRUE(DownloadAllowed(QUrl("http://127.0.0.1:8080/a"), true));
  EXPECT_TRUE(DownloadAllowed(QUrl("http://localhost/a"), true));
  for (const char* url : {"file:///etc/passwd", "ftp://example.org/a", "/etc/passwd", "data:text/html,x", ""})
    EXPECT_FALSE(DownloadAllowed(QUrl(url), false)) << url;
}

TEST(VersionCheck, ShowsThePageTextBesideOurVersion) {
  App();
  TLocalHttpServer server;
  server.Set("/zant_editor/verze.html", {200, "2.1.0\n", {}, false});
  EXPECT_EQ(VersionPageUrl("https://zant.example").toString(), "https://zant.example/zant_editor/verze.html");
  TVersionCheck check;
  std::optional<TVersionMessage> shown;
  // Url("") gives the address without a trailing slash, to which VersionPageUrl adds
  // /zant_editor/verze.html.
  ASSERT_TRUE(check.Start(VersionPageUrl(server.Url("")), "2.0.0", [&](const TVersionMessage& m) { shown = m; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 10000));
  EXPECT_FALSE(shown->error);
  EXPECT_EQ(shown->text, QString::fromUtf8("Na internetu je nejnovější verze : 2.1.0\rVyužíváte verzi : 2.0.0"));

  // No page, or checking switched off.
  shown.reset();
  server.Set("/zant_editor/verze.html", {404, "", {}, false});
  ASSERT_TRUE(check.Start(VersionPageUrl(server.Url("")), "2.0.0", [&](const TVersionMessage& m) { shown = m; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 10000));
  EXPECT_TRUE(shown->error);
  EXPECT_EQ(shown->text, QString::fromUtf8("Momentálně nejste připojen k internetu. "));
  int before = server.Requests();
  EXPECT_FALSE(check.Start(VersionPageUrl(server.Url("")), "2.0.0", {}, false));
  // Runs the event loop for a while, so a request sent in spite of the switch would reach the
  // server and be counted.
  QTest::qWait(50);
  EXPECT_EQ(server.Requests(), before);
  // Markup stays text, lines are joined with CR LF.
  EXPECT_EQ(VersionPageText("<b>2.1</b>\r\nnew\n\n"), "<b>2.1</b>\r\nnew");
}

// Every failed download gives the one offline message, whatever went wrong.
TEST(VersionCheck, EveryFailureShowsTheOfflineMessage) {
  App();
  const char* const page = "/zant_editor/verze.html";
  const struct {
    const char* Name;
    TLocalHttpServer::TAnswer Answer;
    bool Refused;
  } cases[] = {
      {"oversize", {200, QByteArray(300000, 'x'), {}, false}, false},
      {"timeout", {200, {}, {}, true}, false},
      {"redirect to a file", {302, {}, "Location: file:///etc/passwd\r\n", false}, false},
      {"refused", {200, "2.1.0", {}, false}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLocalHttpServer server;
    server.Set(page, c.Answer);
    // Taken before the server may be closed, while it still has its port.
    const QString site = server.Url("");
    if (c.Refused) server.close();
    TDownloadLimits limits = TVersionCheck::DefaultLimits();
    // Only the timeout is shortened; the oversize case runs against the default byte limit.
    limits.timeoutMs = 300;
    TVersionCheck check;
    std::optional<TVersionMessage> shown;
    ASSERT_TRUE(check.Start(VersionPageUrl(site), "2.0.0", [&](const TVersionMessage& m) { shown = m; }, true, limits));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 10000));
    EXPECT_TRUE(shown->error);
    EXPECT_EQ(shown->text, QString::fromUtf8("Momentálně nejste připojen k internetu. "));
    // One request shows that the server was really asked and that nothing was tried a second time.
    if (!c.Refused) EXPECT_EQ(server.Requests(), 1);
  }
}

TEST(Mail, ArgumentListsForBodyAndAttachment) {
  std::vector<std::pair<QString, QStringList>> calls;
  bool answer = true;
  // The variable answer is captured by reference, so setting it to false later makes the runner
  // fail from then on.
  TMailSender sender([&](const QString& program, const QStringList& arguments) {
    calls.emplace_back(program, arguments);
    return answer;
  });
  // Quotes, $( ), backticks and CR LF must arrive unchanged in one argument; nothing may split or
  // expand them.
  QString body = QString::fromUtf8("Příliš \"žluťoučký\" kůň; $(rm -rf ~) `x`\r\n");
  EXPECT_TRUE(sender.SendAsBody(body));
  EXPECT_TRUE(sender.SendAsAttachment("/tmp/zant-1/bez_nazvu.rtf"));
  EXPECT_TRUE(sender.SendAsAttachment("/tmp/zant-1/bez_nazvu.rtf"));
  answer = false;
  EXPECT_FALSE(sender.SendAsBody(QString()));
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].first, "xdg-email");
  EXPECT_EQ(calls[0].second, (QStringList{"--utf8", "--body", body}));
  // Each attachment send carries the current document once.
  EXPECT_EQ(calls[2].second, (QStringList{"--utf8", "--body", "", "--attach", "/tmp/zant-1/bez_nazvu.rtf"}));
  EXPECT_EQ(TMailSender::FailureMessage(), QString::fromUtf8("Nebyl nalezen žádný emailový klient"));
}

TEST(Mail, RealRunnerWithAFakeXdgEmailOnPath) {
  App();
  QTemporaryDir folder;
  QString script = folder.path() + "/xdg-email";
  QString record = folder.path() + "/args";
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + "'\nexit 0\n").toUtf8());
  // Closed before use: the text must be written out, and Linux refuses to run a file that is still
  // open for writing.
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QByteArray oldPath = qgetenv("PATH");
  // In front of the old PATH, so the script wins over an installed xdg-email.
  qputenv("PATH", (folder.path() + ":" + QString::fromLocal8Bit(oldPath)).toLocal8Bit());
  TMailSender sender;
  // The record is read right after this returns, so the script must have ended by then.
  EXPECT_TRUE(sender.SendAsBody(QString::fromUtf8("Dobrý den")));
  QFile recorded(record);
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(recorded.readAll()), QString::fromUtf8("--utf8\n--body\nDobrý den\n"));
  // No mail program at all.
  qputenv("PATH", folder.path().toLocal8Bit() + "/none");
  EXPECT_FALSE(sender.SendAsBody("x"));
  // PATH belongs to the whole process, and later tests need the old one.
  qputenv("PATH", oldPath);
}

}  // namespace
}  // namespace zant
