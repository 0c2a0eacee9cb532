// The program's settings files: a small INI reader and writer that keeps key spelling, writes booleans as "1"
// and "0" and text as UTF-8, and the folder the files live in.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zant {

// The folder of the settings files: $ZANT_CONFIG_DIR when set, else the per-user configuration folder of the
// program. Created when missing.
QString SettingsFolder();
// A settings file of that folder by name ("editor.dat").
QString SettingsFilePath(const QString& fileName);

class TIniFile {
 public:
  // Reads the file when it exists; a missing or unreadable file is an empty one.
  explicit TIniFile(QString path);

  const QString& FileName() const { return m_path; }
  // The file exists but could not be read as a settings file (unreadable, too large, not UTF-8 text, or lines
  // that are neither sections nor keys). What could be read is kept; the rest reads as missing.
  bool Damaged() const { return m_damaged; }

  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList ReadSection(const QString& section) const;  // the keys of a section, in file order
  QStringList SectionNames() const;                       // in file order

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);
  void EraseSection(const QString& section);

  // A list kept as "Count" and "Item0".."ItemN-1" in a section of its own.
  QStringList ReadList(const QString& section) const;
  void WriteList(const QString& section, const QStringList& items);

  // Writes the file through a temporary file renamed over it; false when it could not be written. A damaged
  // file, or one kept from writing, is not replaced unless overwriteDamaged says so.
  bool UpdateFile(bool overwriteDamaged = false) const;

  // Keeps every writer of the file from replacing it for the rest of the run (the user chose to keep a
  // damaged settings file as it is), or allows it again.
  static void KeepFromWriting(const QString& path, bool keep);

 private:
  struct TEntry {
    QString Key;
    QString Value;
  };
  struct TSection {
    QString Name;
    std::vector<TEntry> Entries;
  };

  const TSection* FindSection(const QString& name) const;
  TSection& SectionForWrite(const QString& name);
  void Parse(const QString& text);

  QString m_path;
  std::vector<TSection> m_sections;
  bool m_damaged = false;
};

}  // namespace zant
