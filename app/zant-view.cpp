// Shows a document in the editor component: zant-view FILE. With --screenshot OUT.png it writes the first
// page as shown at 100 % and exits (for comparing the screen with printed pages).
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <exception>
#include <string>

#include "WPRichText.h"

using namespace zant;

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "zant-view: %s\n", message.c_str());
  return 1;
}

// The first page as the window shows it, grabbed from the window after it is painted.
int WriteFirstPage(TWPRichText& editor, const QString& output) {
  editor.show();
  editor.ReformatNow();
  const auto& first = editor.Core().Arrangement().Pages();
  if (first.empty()) return Fail("the document has no pages");
  // A window large enough for the whole first page.
  const TWPRect page = first.front().Rect;
  editor.resize(page.Right + 60, page.Bottom + 60);
  QApplication::processEvents();
  editor.ReformatNow();
  editor.SetPageNumber(0);
  // The caret is not part of the page.
  editor.clearFocus();
  QApplication::processEvents();
  const auto& pages = editor.Core().Arrangement().Pages();
  const TWPRect rect = pages.front().Rect;
  const QRect shown(rect.Left - editor.Core().ScrollX(), rect.Top - editor.Core().ScrollY(), rect.Right - rect.Left,
                    rect.Bottom - rect.Top);
  const QImage image = editor.viewport()->grab(shown).toImage();
  if (!image.save(output, "PNG")) return Fail("cannot write " + output.toStdString());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList args = application.arguments();
  args.removeFirst();
  QString screenshot;
  const int at = static_cast<int>(args.indexOf("--screenshot"));
  if (at >= 0) {
    if (at + 1 >= args.size()) return Fail("--screenshot needs a file name");
    screenshot = args.at(at + 1);
    args.remove(at, 2);
  }
  if (args.size() > 1) return Fail("usage: zant-view [FILE] [--screenshot OUT.png]");
  TWPRichText editor;
  editor.resize(1000, 800);
  if (!args.isEmpty()) {
    try {
      if (!editor.LoadFromFile(args.front())) return Fail("cannot read " + args.front().toStdString());
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    editor.setWindowTitle(args.front());
  }
  if (!screenshot.isEmpty()) return WriteFirstPage(editor, screenshot);
  editor.show();
  editor.setFocus();
  return application.exec();
}
