// The settings of the table as the program's INI files in the settings folder hold them, and the checks made
// when the program starts: a damaged settings file gives the defaults and a message, and is replaced only
// when the user agrees (the damaged file is kept beside it).
#pragma once

#include <QString>

#include <map>
#include <memory>

#include "SettingsLogic.h"

class QWidget;

namespace zant {

class TIniFile;

class TIniSettingsFiles : public ISettingsFiles {
 public:
  TIniSettingsFiles();
  ~TIniSettingsFiles() override;

  bool Damaged(TSettingFile file) override;
  std::optional<std::string> Read(TSettingFile file, const std::string& section, const std::string& key) override;
  std::optional<std::vector<std::string>> ReadList(TSettingFile file, const std::string& section) override;
  void Write(TSettingFile file, const std::string& section, const std::string& key, const std::string& value) override;
  void WriteList(TSettingFile file, const std::string& section, const std::vector<std::string>& items) override;
  bool Commit(TSettingFile file) override;

 private:
  TIniFile& Ini(TSettingFile file);
  std::map<TSettingFile, std::unique_ptr<TIniFile>> m_files;
};

QString SettingFilePath(TSettingFile file);

// A stored setting as text, its default when missing or damaged.
QString StoredSetting(const char* key);
bool StoredBool(const char* key);
int StoredInt(const char* key);

// The date format of "Datum a čas" for this run (not stored).
QString CurrentDateFormat();
void SetCurrentDateFormat(const QString& format);

// Reads the settings; for each damaged file tells the user that the defaults apply and asks whether the file
// may be replaced by them (the damaged one is kept as "<name>.poskozeny"). A file the user keeps is not
// written during this run.
TSettingValues LoadSettingsAsking(QWidget* parent);

}  // namespace zant
