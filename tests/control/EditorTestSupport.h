// Shared pieces of the editor tests: the Qt application under the offscreen platform, a window-free editor
// core whose requests wait in a queue the test drains, a recording view and dialog service, and a folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WPDialogService.h"
#include "WPEditorCore.h"
#include "WPQtPlatform.h"

namespace zant::test {

class QtWidgetsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument 0 keeps a platform already set in the environment. QApplication reads the
    // variable while it is constructed, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv for its whole life, so they are static, not
    // locals of SetUp.
    static int argc = 1;
    static char name[] = "zant_test_editor";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

// Counts what the core asks of its window.
class TRecordingView : public IWPEditorView {
 public:
  int Invalidations = 0;
  int ScrollBarUpdates = 0;
  int CaretUpdates = 0;
  bool Focus = true;
  // Not owned and may be null. The -1 entries mix with numbers the test pushes itself, which shows
  // the order of events.
  std::vector<int>* Journal = nullptr;  // shared with the test: -1 caret
  void InvalidateView() override { ++Invalidations; }
  void InvalidateDesktop(const TWPRect&) override { ++Invalidations; }
  void ScrollBarsChanged() override { ++ScrollBarUpdates; }
  void CaretChanged() override {
    ++CaretUpdates;
    if (Journal != nullptr) Journal->push_back(-1);
  }
  bool ViewHasFocus() const override { return Focus; }
  void TakeFocus() override {}
};

// A core whose requests go to a queue, as through an event loop.
struct TQueuedCore {
  TWPQtPlatform Platform;
  // Built from Platform, so it must stay declared after it.
  TWPEditorCore Core{Platform};
  TRecordingView View;
  std::deque<std::pair<int, int>> Queue;

  TQueuedCore() {
    Core.SetView(&View);
    Core.Updates().SetPoster([this](int number, int argument) { Queue.emplace_back(number, argument); });
    // Delivers what was posted since the poster was set, so a test starts with an empty queue.
    Drain();
  }
  // View is declared after Core and dies first, so the core must let go of it here.
  ~TQueuedCore() { Core.SetView(nullptr); }
  void Drain() {
    while (!Queue.empty()) {
      const auto [number, argument] = Queue.front();
      // The entry is copied and removed before delivery, because Deliver may post further
      // requests. These are handled in the same loop.
      Queue.pop_front();
      Core.Updates().Deliver(number, argument);
    }
  }
  int Queued(int number) const {
    int count = 0;
    for (const auto& entry : Queue) count += entry.first == number ? 1 : 0;
    return count;
  }
};

// Records the messages and answers the dialogs.
class TRecordingDialogs : public IWPEditorDialogs {
 public:
  std::vector<std::u16string> Messages;
  TWPFontChoice FontAnswer;
  bool FontOk = false;
  std::string PictureAnswer;
  std::string SaveAnswer;
  int SaveFilterAnswer = 1;
  std::string OpenAnswer;
  int FindDialogs = 0;
  void ShowMessage(const std::u16string&, const std::u16string& text) override { Messages.push_back(text); }
  bool ChooseFont(TWPFontChoice& choice) override {
    // A cancelled dialog leaves the caller's choice untouched.
    if (FontOk) choice = FontAnswer;
    return FontOk;
  }
  bool ChoosePicture(const std::string&, const std::string&, std::string& fileName) override {
    fileName = PictureAnswer;
    // An empty answer stands for a cancelled dialog, here and in the file dialogs below.
    return !fileName.empty();
  }
  bool ChooseSaveFile(const std::string&, const std::string&, const std::string&, int& filterIndex,
                      std::string& fileName) override {
    fileName = SaveAnswer;
    filterIndex = SaveFilterAnswer;
    return !fileName.empty();
  }
  bool ChooseOpenFile(const std::string&, const std::string&, std::string& fileName) override {
    fileName = OpenAnswer;
    return !fileName.empty();
  }
  void ShowFindDialog(bool) override { ++FindDialogs; }
};

// A fresh folder under the test's temporary folder.
inline std::filesystem::path TestFolder(const std::string& name) {
  const char* base = std::getenv("ZANT_CONFIG_DIR");
  std::filesystem::path folder = std::filesystem::path(base != nullptr ? base : "/tmp") / name;
  // Wipes what an earlier run left. The name must be relative: an absolute one would replace the
  // base folder in the join above.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::string data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) data.append(buffer, n);
    std::fclose(f);
  }
  // A file that cannot be opened gives the same empty string as an empty file.
  return data;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& data) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
}

}  // namespace zant::test
