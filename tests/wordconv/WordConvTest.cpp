// Outside converters: listing, filters, failing and hanging programs, and LibreOffice for real.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "OfficeCopies.h"
#include "TextSimilarity.h"

#include "WPDocument.h"
#include "WPIo.h"
#include "WPWordConv.h"

namespace zant {
namespace {

// Checks TWPWordConverter from its settings file to its results. Small shell scripts stand in for
// outside programs, so success, failure, bad output and a hang can each be produced at will. The
// last test converts DOCX and ODT files with LibreOffice and compares their plain text with that
// of the RTF originals, both read by TextOfRtf; it is skipped where the program or the corpus is
// absent.
QApplication& App() { return testing::TestApp(); }

// Writes the body under a shell header, closes the file so the content is on disk before anything
// runs it, then makes it executable for the owner. The returned path is good only while the
// temporary directory lives.
QString WriteScript(const QTemporaryDir& dir, const QString& name, const QString& body) {
  QString path = dir.path() + "/" + name;
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TEST(WordConverter, EntriesFiltersAndSettingsFile) {
  App();
  QTemporaryDir dir;
  QString ini = dir.path() + "/konvertory.ini";
  QFile file(ini);
  file.open(QIODevice::WriteOnly);
  file.write("[Moje]\nName=Můj převod\nExtensions=doc rtf\nProgram=/opt/x/conv\nArguments=--in \"{input}\" --out {outdir}\n"
             "[Neúplný]\nName=bez přípon\nProgram=/bin/true\n");
  file.close();
  TWPWordConverter converter;
  converter.ListConverters(ini);
  // The second section names no extensions, so it is left out of the list.
  ASSERT_EQ(converter.Entries().size(), 1u);
  // Extensions are listed in upper case, each with a blank before it, followed by the program
  // path.
  EXPECT_EQ(converter.Converters(), QStringList{" DOC RTF=/opt/x/conv"});
  EXPECT_EQ(converter.FilterText(), QString::fromUtf8("Můj převod|*.doc;*.rtf"));
  // The quotes around {input} are used up when the argument line is split, while the placeholders
  // stay unfilled until a conversion.
  EXPECT_EQ(converter.Entries()[0].arguments, (QStringList{"--in", "{input}", "--out", "{outdir}"}));
}

TEST(WordConverter, FailuresLeaveNoResult) {
  App();
  QTemporaryDir dir;
  QString input = dir.path() + "/dopis.xyz";
  QFile(input).open(QIODevice::WriteOnly);
  QFile in(input);
  in.open(QIODevice::WriteOnly);
  in.write("data");
  in.close();
  // The scripts receive the input path as $1 and the output folder as $2. Backslashes in the
  // "good" script are halved twice, by the C++ literal and by printf, so four here become one in
  // the RTF. The last case has a short timeout because its script sleeps far longer.
  const struct { const char* name; const char* script; int code; int timeout; } cases[] = {
      {"good", "printf '{\\\\rtf1 Ahoj\\\\par}' > \"$2/out.rtf\"", wpcvOK, 10000},
      {"fails", "exit 3", wpcvErrorDuringRead, 10000},
      {"writes-nothing", "exit 0", wpcvErrorDuringWrite, 10000},
      {"writes-garbage", "echo nonsense > \"$2/out.rtf\"", wpcvInvalidData, 10000},
      {"hangs", "sleep 30", wpcvInternalError, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString program = WriteScript(dir, c.name, c.script);
    TWPWordConverter converter;
    converter.SetConverters({{c.name, {"xyz"}, program, {"{input}", "{outdir}"}, c.timeout}});
    QByteArray rtf;
    QString message;
    EXPECT_EQ(converter.Convert(input, rtf, message), c.code);
    if (c.code == wpcvOK) {
      EXPECT_EQ(rtf, "{\\rtf1 Ahoj\\par}");
      EXPECT_TRUE(message.isEmpty());
    } else {
      EXPECT_TRUE(rtf.isEmpty());
      // The message holds a carriage return, the program path, a colon and the text for the code.
      EXPECT_EQ(message, "\r" + program + ":" + ConverterErrorText(c.code));
    }
  }
  // A missing program, an extension nobody converts, a missing file.
  TWPWordConverter converter;
  converter.SetConverters({{"missing", {"xyz"}, dir.path() + "/no-such-program", {"{input}"}, 1000}});
  QByteArray rtf;
  QString message;
  // The input exists and its extension matches, so only the missing program can cause this code.
  EXPECT_EQ(converter.Convert(input, rtf, message), wpcvErrorOpeningConversionFile);
  // This file was never created and no entry serves "doc" either; the missing file is what gets
  // reported.
  EXPECT_EQ(converter.Convert(dir.path() + "/a.doc", rtf, message), wpcvCouldNotOpenUserFile);
  QFile other(dir.path() + "/a.abc");
  // The file exists this time, so the unserved extension decides the result.
  other.open(QIODevice::WriteOnly);
  other.close();
  EXPECT_EQ(converter.Convert(dir.path() + "/a.abc", rtf, message), wpcvUnknownFileformat);
}

// Plain text of RTF bytes through our reader and the UTF-8 text writer.
std::string TextOfRtf(const QByteArray& rtf) {
  TWPRTFDataCollection document;
  TWPMemoryStream in(std::string_view(rtf.constData(), static_cast<size_t>(rtf.size())));
  TWPLoadParams load;
  load.FormatString = "RTF";
  // Bytes that cannot be read give an empty string, the same as a document without text.
  if (!LoadFromStream(document, in, load)) return {};
  TWPMemoryStream out;
  TWPSaveParams save;
  save.FormatString = "ANSI-codepage65001,";
  SaveToStream(document, out, save);
  return out.Text();
}

TEST(WordConverter, OpensDocxAndOdtThroughLibreOffice) {
  App();
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  QString corpus = QString(ZANT_SHARED_DIR) + "/corpus/lo-rtf";
  if (!QFileInfo::exists(corpus)) GTEST_SKIP() << "no shared corpus";
  const QStringList names = {"fdo79599", "fdo66565", "fdo46662"};
  QStringList sources;
  for (const QString& name : names) sources << corpus + "/" + name + ".rtf";
  // One LibreOffice run per target format makes the foreign files that the cache does not hold yet.
  for (const char* format : {"docx", "odt"}) ASSERT_EQ(testing::OfficeCopies(sources, format).size(), names.size());
  TWPWordConverter converter;
  converter.ListConverters();
  ASSERT_FALSE(converter.Entries().empty());
  for (const QString& name : names) {
    QFile original(corpus + "/" + name + ".rtf");
    original.open(QIODevice::ReadOnly);
    std::string expected = TextOfRtf(original.readAll());
    for (const char* format : {"docx", "odt"}) {
      SCOPED_TRACE((name + "." + format).toStdString());
      QByteArray rtf;
      QString message;
      // Asks for one source, so the result is the file for this name; value(0) gives an empty
      // string instead of reading out of range when the list is empty.
      const QString foreign = testing::OfficeCopies({corpus + "/" + name + ".rtf"}, format).value(0);
      ASSERT_EQ(converter.Convert(foreign, rtf, message), wpcvOK)
          << message.toStdString();
      // Both texts pass through the same reader and writer, so what those change affects both
      // sides; the remaining 2 % leaves room for small conversion differences.
      EXPECT_GE(testing::TextSimilarity(expected, TextOfRtf(rtf)), 0.98);
    }
  }
}

}  // namespace
}  // namespace zant
