/*
 * Connects the settings table to the INI files on disk. TIniSettingsFiles opens a TIniFile at the
 * first use of a file and shares it between reads and writes until Commit drops it. The Stored
 * functions load the whole table afresh for a single value, while LoadSettingsAsking loads it once
 * and then settles with the user what happens to damaged files. The date format lives in a
 * variable of this run and touches no file.
 */
#include "SettingsStore.h"

#include <QFile>

#include "IniFile.h"
#include "MessageBoxes.h"

namespace zant {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString g_dateFormat = QString::fromUtf8(TSettingsLogic::kDefaultDateFormat);

}  // namespace

QString SettingFilePath(TSettingFile file) {
  return SettingsFilePath(QString::fromUtf8(SettingFileName(file).data(), static_cast<int>(SettingFileName(file).size())));
}

// Constructor and destructor are defined here because the header merely declares TIniFile, and
// unique_ptr needs the complete type to delete it.
TIniSettingsFiles::TIniSettingsFiles() = default;
TIniSettingsFiles::~TIniSettingsFiles() = default;

// The reference is good until Commit of the same file, which destroys the object.
TIniFile& TIniSettingsFiles::Ini(TSettingFile file) {
  std::unique_ptr<TIniFile>& slot = m_files[file];
  if (!slot) slot = std::make_unique<TIniFile>(SettingFilePath(file));
  return *slot;
}

bool TIniSettingsFiles::Damaged(TSettingFile file) { return Ini(file).Damaged(); }

std::optional<std::string> TIniSettingsFiles::Read(TSettingFile file, const std::string& section, const std::string& key) {
  const TIniFile& ini = Ini(file);
  // Tells a missing key from an empty one: a missing shortcut quietly keeps its default, while an
  // empty one reaches Valid and is reported as damaged.
  if (!ini.ValueExists(Q(section), Q(key))) return std::nullopt;
  return ini.ReadString(Q(section), Q(key), QString()).toStdString();
}

std::optional<std::vector<std::string>> TIniSettingsFiles::ReadList(TSettingFile file, const std::string& section) {
  const TIniFile& ini = Ini(file);
  // The Count value marks a stored list, so a list saved empty comes back as empty and not as
  // missing.
  if (!ini.ValueExists(Q(section), QStringLiteral("Count"))) return std::nullopt;
  std::vector<std::string> items;
  for (const QString& item : ini.ReadList(Q(section))) items.push_back(item.toStdString());
  return items;
}

void TIniSettingsFiles::Write(TSettingFile file, const std::string& section, const std::string& key, const std::string& value) {
  Ini(file).WriteString(Q(section), Q(key), Q(value));
}

void TIniSettingsFiles::WriteList(TSettingFile file, const std::string& section, const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << Q(item);
  Ini(file).WriteList(Q(section), list);
}

// The object is dropped even when writing failed, so a new attempt has to begin with the writes
// again, as Save does.
bool TIniSettingsFiles::Commit(TSettingFile file) {
  const bool written = Ini(file).UpdateFile();
  m_files.erase(file);  // the next use reads the file as it now is
  return written;
}

QString StoredSetting(const char* key) {
  TIniSettingsFiles files;
  TSettingValues values;
  values.Load(files);
  return Q(values.Text(key));
}

bool StoredBool(const char* key) { return StoredSetting(key) == u"1"; }

// Goes through Int rather than StoredSetting to get the number with the row's range applied.
int StoredInt(const char* key) {
  TIniSettingsFiles files;
  TSettingValues values;
  values.Load(files);
  return values.Int(key);
}

QString CurrentDateFormat() { return g_dateFormat; }
void SetCurrentDateFormat(const QString& format) { g_dateFormat = format; }

// The returned values are complete before the first question; the answers decide only what happens
// to the files. An autosave text of "9999", for example, is returned as 10, and after Yes
// "nastav.dat" is copied aside and gets "10" written for that key.
TSettingValues LoadSettingsAsking(QWidget* parent) {
  TIniSettingsFiles files;
  TSettingValues values;
  const TSettingProblems problems = values.Load(files);
  for (TSettingFile file : {TSettingFile::Nastav, TSettingFile::Nastaveni, TSettingFile::Editor}) {
    if (!problems.Touches(file)) continue;
    const QString path = SettingFilePath(file);
    const QString name = QString::fromUtf8(SettingFileName(file).data(), static_cast<int>(SettingFileName(file).size()));
    const QString text =
        QStringLiteral("Soubor nastavení \"%1\" je poškozený nebo ho nelze přečíst, proto platí výchozí nastavení.\n"
                       "Nahradit ho výchozím nastavením? Poškozený soubor zůstane uložen jako \"%1.poskozeny\".")
            .arg(name);
    // Any answer other than Yes counts as a refusal.
    if (MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbNo, parent) != mbYes) {
      TIniFile::KeepFromWriting(path, true);
      continue;
    }
    const QString kept = path + QStringLiteral(".poskozeny");
    // QFile::copy does not overwrite, so a copy left from an earlier time has to go first.
    QFile::remove(kept);
    if (!QFile::copy(path, kept)) {
      // Without a copy of it the damaged file stays as it is.
      TIniFile::KeepFromWriting(path, true);
      continue;
    }
    // What could be read stays; damaged values become their defaults.
    TIniFile salvage(path);
    // The damaged keys of all files are in one list, so the row's file is checked before writing.
    for (const std::string& key : problems.DamagedKeys) {
      const TSettingKey* row = FindSettingKey(key);
      if (row != nullptr && row->File == file) salvage.WriteString(Q(row->Section), Q(row->Key), Q(row->Default));
    }
    if (!salvage.UpdateFile(true)) TIniFile::KeepFromWriting(path, true);
  }
  return values;
}

}  // namespace zant
