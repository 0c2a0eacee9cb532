// Entry of the test executables that need a Qt application: the application lives for the whole run and
// ends before the program's static objects, so Qt's own globals are still there when it goes.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zant-test-XXXXXX").string();
  const char* dir = mkdtemp(pattern.data());
  if (dir == nullptr) return 1;
  setenv("ZANT_CONFIG_DIR", dir, 1);
  if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int result = 0;
  {
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return result;
}
