// INI settings files of the program.
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

namespace zant {

namespace {

// Larger files are not settings files of ours; they are read as empty rather than held in memory.
constexpr qint64 kMaxIniSize = 4 * 1024 * 1024;

// Files the user chose to keep as they are for this run.
QSet<QString>& KeptFiles() {
  // One set for the whole process, shared by all TIniFile objects: KeepFromWriting fills it and
  // UpdateFile consults it. Paths are compared exactly, including case.
  static QSet<QString> files;
  return files;
}

// Section and key names match whatever their case, so "[Main]" and "[MAIN]" are one section.
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Values are kept on one line: line breaks and backslashes are escaped.
QString EscapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value) {
    // The backslash itself must be doubled, or the path C:\new would read back with a line break
    // in place of "\n".
    if (c == u'\\') out += QStringLiteral("\\\\");
    else if (c == u'\n') out += QStringLiteral("\\n");
    else if (c == u'\r') out += QStringLiteral("\\r");
    else out += c;
  }
  return out;
}

QString UnescapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (c != u'\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const QChar next = value[++i];
    if (next == u'n') out += u'\n';
    else if (next == u'r') out += u'\r';
    else out += next;
  }
  return out;
}

}  // namespace

QString SettingsFolder() {
  // The environment variable, when set, takes the place of the platform's configuration folder.
  QString folder = qEnvironmentVariable("ZANT_CONFIG_DIR");
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(folder);
  return folder;
}

QString SettingsFilePath(const QString& fileName) { return QDir(SettingsFolder()).filePath(fileName); }

TIniFile::TIniFile(QString path) : m_path(std::move(path)) {
  QFile file(m_path);
  // A missing file is an empty one and not a damaged one, so UpdateFile may create it.
  if (!file.exists()) return;
  if (file.size() > kMaxIniSize || !file.open(QIODevice::ReadOnly)) {
    // Nothing was read, so the mark keeps UpdateFile from replacing the file with an empty one.
    m_damaged = true;
    return;
  }
  const QByteArray bytes = file.readAll();
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  // The text is parsed all the same: its values can be read, but the file is not overwritten
  // unless the caller insists.
  if (decoder.hasError() || bytes.contains('\0')) m_damaged = true;
  Parse(text);
}

void TIniFile::Parse(const QString& text) {
  TSection* current = nullptr;
  for (QString line : text.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    const QString trimmed = line.trimmed();
    // Comments and blank lines are not stored, so they are gone once UpdateFile has written the
    // file.
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
      // A section that appears twice continues the first one, so its entries are gathered in one
      // place.
      current = &SectionForWrite(trimmed.mid(1, trimmed.size() - 2));
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    // A line without "=", with nothing before it, or ahead of the first section cannot be stored;
    // it is skipped and the file marked as damaged.
    if (equals <= 0 || current == nullptr) {
      m_damaged = true;
      continue;
    }
    // Split at the first "=", so "a=b=c" has the value "b=c". The key is trimmed, but spaces
    // around the value are kept.
    current->Entries.push_back({line.left(equals).trimmed(), UnescapeValue(line.mid(equals + 1))});
  }
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const {
  for (const TSection& section : m_sections) {
    if (SameName(section.Name, name)) return &section;
  }
  return nullptr;
}

TIniFile::TSection& TIniFile::SectionForWrite(const QString& name) {
  for (TSection& section : m_sections) {
    if (SameName(section.Name, name)) return section;
  }
  m_sections.push_back({name, {}});
  return m_sections.back();
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  if (const TSection* found = FindSection(section)) {
    for (const TEntry& entry : found->Entries) {
      if (SameName(entry.Key, key)) return true;
    }
  }
  return false;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  if (const TSection* found = FindSection(section)) {
    for (const TEntry& entry : found->Entries) {
      // If a file holds a key twice, the first entry wins, and WriteString changes that same one.
      if (SameName(entry.Key, key)) return entry.Value;
    }
  }
  return defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  bool ok = false;
  // An absent key reads as empty text, which fails to convert just as a malformed or overflowing
  // number does, so each of them gives the default.
  const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  const QString value = ReadString(section, key, QString()).trimmed();
  if (value == u"1") return true;
  if (value == u"0") return false;
  return defaultValue;
}

QStringList TIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  if (const TSection* found = FindSection(section)) {
    for (const TEntry& entry : found->Entries) keys << entry.Key;
  }
  return keys;
}

QStringList TIniFile::SectionNames() const {
  QStringList names;
  for (const TSection& section : m_sections) names << section.Name;
  return names;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  TSection& target = SectionForWrite(section);
  for (TEntry& entry : target.Entries) {
    // Replaced in place, keeping the entry's position and the spelling of its key.
    if (SameName(entry.Key, key)) {
      entry.Value = value;
      return;
    }
  }
  target.Entries.push_back({key, value});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::EraseSection(const QString& section) {
  std::erase_if(m_sections, [&](const TSection& s) { return SameName(s.Name, section); });
}

QStringList TIniFile::ReadList(const QString& section) const {
  QStringList items;
  const int count = ReadInteger(section, QStringLiteral("Count"), 0);
  for (int i = 0; i < count; ++i) {
    const QString key = QStringLiteral("Item%1").arg(i);
    // Ends at the first gap, so a Count larger than the stored items gives only those found; a
    // zero or negative Count gives an empty list.
    if (!ValueExists(section, key)) break;
    items << ReadString(section, key, QString());
  }
  return items;
}

void TIniFile::WriteList(const QString& section, const QStringList& items) {
  // Without this a shorter list would leave old items behind: going from three to one would keep
  // Item1 and Item2. Other keys of the section go too, and it moves to the end.
  EraseSection(section);
  WriteInteger(section, QStringLiteral("Count"), static_cast<int>(items.size()));
  for (qsizetype i = 0; i < items.size(); ++i) WriteString(section, QStringLiteral("Item%1").arg(i), items[i]);
}

void TIniFile::KeepFromWriting(const QString& path, bool keep) {
  if (keep)
    KeptFiles().insert(path);
  else
    KeptFiles().remove(path);
}

bool TIniFile::UpdateFile(bool overwriteDamaged) const {
  // overwriteDamaged passes over both guards, the damage mark and the user's choice to keep the
  // file.
  if (!overwriteDamaged && (m_damaged || KeptFiles().contains(m_path))) return false;
  QString text;
  for (const TSection& section : m_sections) {
    text += u'[' + section.Name + QStringLiteral("]\n");
    for (const TEntry& entry : section.Entries) text += entry.Key + u'=' + EscapeValue(entry.Value) + u'\n';
    text += u'\n';
  }
  QSaveFile file(m_path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = text.toUtf8();
  // QSaveFile replaces the target only in commit, which is reached only after every byte was
  // accepted; otherwise the old file stays.
  return file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace zant
