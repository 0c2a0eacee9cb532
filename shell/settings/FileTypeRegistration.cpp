/*
 * Makes the program the default opener of a file type and undoes that again, editing the user's
 * mimeapps.list as lines of text. Register resolves the extension to a MIME type and hands it to
 * Open or Close. Both work from a state file with one section per type, which holds the list's
 * text before and after the change. The desktop entry and the MIME package are built anew from
 * that file, so the state must be on disk before they are written. Close puts the list back, then
 * clears away the generated files and the folders made for them.
 */
#include "FileTypeRegistration.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "IniFile.h"

namespace zant {

namespace {

const QString kSectionHeader = QStringLiteral("[Default Applications]");
// A state section is this prefix and the MIME type, as in "typ application/x-zant"; the prefix
// tells type sections from the two below.
const QString kTypePrefix = QStringLiteral("typ ");
const QString kFolders = QStringLiteral("slozky");
const QString kList = QStringLiteral("seznam");
// A helper program that does not finish in this time is given up.
constexpr int kToolTimeoutMs = 20000;

QString HomePath(const char* variable, const QString& fallback) {
  const QString value = qEnvironmentVariable(variable);
  // The specification of these variables ignores relative paths.
  return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::home().filePath(fallback);
}

// On failure bytes keeps its old content, so callers start with an empty array or check the
// result.
bool ReadBytes(const QString& path, QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  bytes = file.readAll();
  return true;
}

// QSaveFile writes to a temporary file and replaces the target in commit, so a failed write leaves
// the old file whole.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Extensions are letters, digits and a few marks: they go into file names, patterns and keys.
bool SafeExtension(const QString& ext) {
  // The letters are limited to ASCII because isLetterOrNumber alone also accepts accented ones.
  // Commas, which separate the extensions in the state, and marks with a meaning in XML or paths
  // are refused too.
  if (ext.isEmpty() || ext.size() > 32) return false;
  return std::all_of(ext.begin(), ext.end(), [](QChar c) {
    return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-' || c == u'+';
  });
}

QString BareExtension(const QString& extension) {
  return (extension.startsWith(u'.') ? extension.mid(1) : extension).toLower();
}

// These types are unknown to the system, so they need the MIME package besides the desktop entry.
bool OwnType(const QString& mime) {
  return mime == QLatin1String(TFileTypeRegistration::kOwnType) || mime.startsWith(QStringLiteral("application/x-zant-"));
}

// A value of a desktop entry's Exec key: the program quoted, with the marks quoting and the key's own escaping
// need.
QString QuotedProgram(const QString& program) {
  // Two layers of escaping, in this order: first the marks special inside quotes, then every
  // backslash doubled for the key's string value, including those just added. /opt/$x becomes
  // "/opt/\$x" and then "/opt/\\$x".
  QString quoted;
  for (QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted = u'"' + quoted + u'"';
  quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  // A single percent sign would start a field code such as %f.
  quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
  return quoted;
}

// A text that ends with a line feed gives an empty last element. Joined turns it back into the
// line feed, so lines nobody edits come through unchanged.
QStringList Lines(const QByteArray& text) {
  QStringList lines = QString::fromUtf8(text).split(u'\n');
  return lines;
}

QByteArray Joined(const QStringList& lines) { return lines.join(u'\n').toUtf8(); }

// The lines of the section: its header index and the index after its last line; -1 when there is none.
std::pair<int, int> SectionRange(const QStringList& lines) {
  int header = -1;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i].trimmed() == kSectionHeader) {
      header = i;
      break;
    }
  }
  if (header < 0) return {-1, -1};
  // The section runs to the next line that starts with a bracket, or to the end of the text; then
  // the empty last element counts as part of it.
  int end = header + 1;
  while (end < lines.size() && !lines[end].trimmed().startsWith(u'[')) ++end;
  return {header, end};
}

int KeyIndex(const QStringList& lines, const QString& key) {
  const auto [header, end] = SectionRange(lines);
  // Only the section's own lines are searched, since the same MIME type can be a key in other
  // sections. A line without a key before the equals sign is skipped, and the first match wins.
  for (int i = header + 1; header >= 0 && i < end; ++i) {
    const qsizetype equals = lines[i].indexOf(u'=');
    if (equals > 0 && lines[i].left(equals).trimmed() == key) return i;
  }
  return -1;
}

}  // namespace

namespace mimeapps {

// The line comes back whole, with its own spacing, so that it can later be restored character for
// character.
QString KeyLine(const QByteArray& text, const QString& key, bool& found) {
  const QStringList lines = Lines(text);
  const int index = KeyIndex(lines, key);
  found = index >= 0;
  return found ? lines[index] : QString();
}

QByteArray SetKey(const QByteArray& text, const QString& key, const QString& value) {
  QStringList lines = text.isEmpty() ? QStringList() : Lines(text);
  const QString line = key + u'=' + value;
  const int index = KeyIndex(lines, key);
  if (index >= 0) {
    lines[index] = line;
    return Joined(lines);
  }
  auto [header, end] = SectionRange(lines);
  if (header < 0) {
    // A new section at the end, after the file's last line.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    // The empty element gives the final line feed: setting text/rtf to a.desktop in an empty text
    // yields "[Default Applications]\ntext/rtf=a.desktop\n".
    lines << kSectionHeader << line << QString();
    return Joined(lines);
  }
  // After the section's last key line, before blank lines that separate it from the next.
  int at = end;
  while (at > header + 1 && lines[at - 1].trimmed().isEmpty()) --at;
  lines.insert(at, line);
  return Joined(lines);
}

QByteArray RestoreKey(const QByteArray& text, const QString& key, const QString& oldLine, bool hadLine,
                      bool removeEmptySection) {
  QStringList lines = Lines(text);
  const int index = KeyIndex(lines, key);
  // The key has been removed since the registration, and that later choice is left as it is.
  if (index < 0) return text;
  if (hadLine) {
    lines[index] = oldLine;
    return Joined(lines);
  }
  lines.removeAt(index);
  // The range is looked up again because the removal moved the section's end up by one line.
  const auto [header, end] = SectionRange(lines);
  if (removeEmptySection && header >= 0) {
    bool empty = true;
    for (int i = header + 1; i < end; ++i) empty = empty && lines[i].trimmed().isEmpty();
    if (empty) {
      lines.erase(lines.begin() + header, lines.begin() + end);
      // When the section stood last, the erased lines included the empty element for the final
      // line feed, so it is added again. "[A]\nx=1\n" followed by the section thus comes back as
      // "[A]\nx=1\n".
      if (!lines.isEmpty() && !lines.back().isEmpty()) lines << QString();
      if (lines.size() == 1) lines.clear();
    }
  }
  return Joined(lines);
}

}  // namespace mimeapps

TRegistrationPaths TRegistrationPaths::FromEnvironment() {
  TRegistrationPaths paths;
  paths.DataHome = HomePath("XDG_DATA_HOME", QStringLiteral(".local/share"));
  paths.ConfigHome = HomePath("XDG_CONFIG_HOME", QStringLiteral(".config"));
  paths.Desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  paths.Program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
  paths.StateFile = SettingsFilePath(QStringLiteral("registrace.dat"));
  return paths;
}

TFileTypeRegistration::TFileTypeRegistration(TRegistrationPaths paths) : m_paths(std::move(paths)) {
  // The default RunTool captures a copy of the paths and not this, so it stays valid when the
  // registration object is copied or moved.
  const TRegistrationPaths env = m_paths;
  RunTool = [env](const QString& program, const QStringList& arguments) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return false;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The helpers get the same folders as this object, so paths other than the environment's own
    // still lead them to the files edited here.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), env.DataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), env.ConfigHome);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments);
    // This also returns false when the program could not be started, so no separate wait for the
    // start is needed.
    if (!process.waitForFinished(kToolTimeoutMs)) {
      process.kill();
      process.waitForFinished();
      return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  };
}

QString TFileTypeRegistration::MimeAppsPath() const { return QDir(m_paths.ConfigHome).filePath(QStringLiteral("mimeapps.list")); }

// An empty result means the extension is not acceptable; Register and Registered then return false
// without touching a file. The leading dot is optional and case does not matter.
QString TFileTypeRegistration::MimeTypeOf(const QString& extension) const {
  const QString ext = BareExtension(extension);
  if (!SafeExtension(ext)) return QString();
  if (ext == u"zant") return QString::fromLatin1(kOwnType);
  // A type registered before keeps its name, whatever the mime database says meanwhile.
  const TIniFile state(m_paths.StateFile);
  // Without this lookup, a type that the system learns after the registration would give another
  // name, and Close would not find the section that Open wrote.
  for (const QString& section : state.SectionNames()) {
    if (section.startsWith(kTypePrefix) &&
        state.ReadString(section, QStringLiteral("Pripony"), QString()).split(u',').contains(ext))
      return section.mid(kTypePrefix.size());
  }
  // Matching goes by the name alone, so the file need not exist. The database's default type means
  // the extension is unknown, and a name is made from it: .abc1 gives application/x-zant-abc1.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("soubor.") + ext, QMimeDatabase::MatchExtension);
  if (type.isValid() && !type.isDefault()) return type.name();
  return QStringLiteral("application/x-zant-") + ext;
}

// Asks the list and not the state, so a default that another program has set since counts. The
// line must match exactly, without spaces around the equals sign.
bool TFileTypeRegistration::Registered(const QString& extension) const {
  const QString mime = MimeTypeOf(extension);
  QByteArray text;
  if (mime.isEmpty() || !ReadBytes(MimeAppsPath(), text)) return false;
  bool found = false;
  return mimeapps::KeyLine(text, mime, found) == mime + u'=' + QLatin1String(kDesktopId);
}

bool TFileTypeRegistration::Register(const QString& extension, bool open) {
  const QString mime = MimeTypeOf(extension);
  if (mime.isEmpty()) return false;
  return open ? Open(mime, BareExtension(extension)) : Close(mime, BareExtension(extension));
}

namespace {

// Makes the folder and those above it that are missing, and notes the ones made in the state.
bool MakeFolder(const QString& path, TIniFile& state) {
  QStringList missing;
  // Climbs from the wanted folder to the first one that exists. Prepending puts the outermost
  // missing folder first, the order in which mkdir can make them.
  for (QDir dir(path); !dir.exists(); dir = QDir(QFileInfo(dir.absolutePath()).path())) {
    missing.prepend(dir.absolutePath());
    if (dir.isRoot()) break;
  }
  QStringList made = state.ReadList(kFolders);
  for (const QString& folder : missing) {
    if (!QDir().mkdir(folder)) return false;
    made << folder;
  }
  if (!missing.isEmpty()) state.WriteList(kFolders, made);
  return true;
}

// Removes the folders made for the registrations that are empty again, deepest first.
void RemoveMadeFolders(TIniFile& state) {
  QStringList made = state.ReadList(kFolders);
  // Parents were noted before their children, so going backwards removes a child before its parent
  // is tested for being empty. A folder that still holds something stays noted for a later Close.
  for (qsizetype i = made.size() - 1; i >= 0; --i) {
    const QDir folder(made[i]);
    if (!folder.exists() || (folder.isEmpty() && QDir().rmdir(made[i]))) made.removeAt(i);
  }
  if (made.isEmpty())
    state.EraseSection(kFolders);
  else
    state.WriteList(kFolders, made);
}

QStringList RegisteredTypes(const TIniFile& state, bool ownOnly) {
  QStringList types;
  for (const QString& section : state.SectionNames()) {
    if (!section.startsWith(kTypePrefix)) continue;
    const QString mime = section.mid(kTypePrefix.size());
    if (!ownOnly || OwnType(mime)) types << mime;
  }
  return types;
}

}  // namespace

// The field code is added after the quoting, which would otherwise double its percent sign.
QString TFileTypeRegistration::ExecLine() const { return QuotedProgram(m_paths.Program) + QStringLiteral(" %f"); }

bool TFileTypeRegistration::WriteDesktopEntry() {
  // The state is read from disk, so callers must have called UpdateFile for their change to show
  // up here.
  const TIniFile state(m_paths.StateFile);
  const QStringList types = RegisteredTypes(state, false);
  const QString path = QDir(m_paths.DataHome).filePath(QStringLiteral("applications/") + kDesktopId);
  // With no type registered the entry is removed, and a missing file counts as success.
  if (types.isEmpty()) return !QFile::exists(path) || QFile::remove(path);
  QString text = QStringLiteral(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=ZANT Editor\n"
      "Comment=Otevírá soubory zaregistrované v ZANT Editoru\n"
      "Icon=zant-editor\n"
      "Terminal=false\n"
      "NoDisplay=true\n");
  text += QStringLiteral("Exec=") + ExecLine() + u'\n';
  text += QStringLiteral("MimeType=") + types.join(u';') + QStringLiteral(";\n");
  return WriteBytes(path, text.toUtf8());
}

bool TFileTypeRegistration::WritePackage() {
  const TIniFile state(m_paths.StateFile);
  const QString mimeFolder = QDir(m_paths.DataHome).filePath(QStringLiteral("mime"));
  const QString path = mimeFolder + QStringLiteral("/packages/") + kPackageName;
  const QStringList types = RegisteredTypes(state, true);
  bool written = true;
  if (types.isEmpty()) {
    written = !QFile::exists(path) || QFile::remove(path);
  } else {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    for (const QString& mime : types) {
      xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(mime);
      const bool own = mime == QLatin1String(kOwnType);
      xml += own ? QStringLiteral("    <comment>Dokument ZANT Editoru</comment>\n")
                 : QStringLiteral("    <comment>Soubor otevíraný v ZANT Editoru</comment>\n");
      // As a subclass of text/plain, the document type can also be opened by programs that handle
      // plain text.
      if (own) xml += QStringLiteral("    <sub-class-of type=\"text/plain\"/>\n");
      for (const QString& ext : state.ReadString(kTypePrefix + mime, QStringLiteral("Pripony"), QString()).split(u','))
        if (!ext.isEmpty()) xml += QStringLiteral("    <glob pattern=\"*.%1\"/>\n").arg(ext);
      xml += QStringLiteral("  </mime-type>\n");
    }
    xml += QStringLiteral("</mime-info>\n");
    written = WriteBytes(path, xml.toUtf8());
  }
  // The caches of a mime folder made only for this package go with it; else they are brought up to date.
  const bool madeFolder = state.ReadList(kFolders).contains(QDir(mimeFolder).absolutePath());
  const QDir packages(mimeFolder + QStringLiteral("/packages"));
  // Checked after the package file is removed. The whole mime folder goes only if it was made for
  // a registration and holds no other package; a folder that was there before just has its
  // database updated.
  if (types.isEmpty() && madeFolder && packages.isEmpty()) {
    QDir(mimeFolder).removeRecursively();
  } else {
    RunTool(QStringLiteral("update-mime-database"), {mimeFolder});
  }
  return written;
}

bool TFileTypeRegistration::Open(const QString& mime, const QString& extension) {
  TIniFile state(m_paths.StateFile);
  const QString section = kTypePrefix + mime;
  QStringList extensions = state.ReadString(section, QStringLiteral("Pripony"), QString()).split(u',', Qt::SkipEmptyParts);
  const bool already = !extensions.isEmpty();
  // Has to be found before the section is written below, or this type would count as already
  // registered.
  const bool first = RegisteredTypes(state, false).isEmpty();
  if (!extensions.contains(extension)) extensions << extension;
  state.WriteString(section, QStringLiteral("Pripony"), extensions.join(u','));
  // The type is registered already, so only the extension is added. Reading the list now would
  // replace the saved original with one that already names this program.
  if (already) return state.UpdateFile();

  const bool own = OwnType(mime);
  // Folders are made before anything is written into them, and the ones made are noted in the same
  // state object.
  if (!MakeFolder(QDir(m_paths.DataHome).filePath(QStringLiteral("applications")), state) ||
      !MakeFolder(m_paths.ConfigHome, state) ||
      (own && !MakeFolder(QDir(m_paths.DataHome).filePath(QStringLiteral("mime/packages")), state)))
    return false;

  // What the user's list said before.
  const QString list = MimeAppsPath();
  QByteArray before;
  const bool existed = ReadBytes(list, before);
  bool hadLine = false;
  const QString oldLine = mimeapps::KeyLine(before, mime, hadLine);
  if (first) {
    // The list as it was before any registration: whether the file and its section were there.
    state.WriteBool(kList, QStringLiteral("SouborByl"), existed);
    state.WriteBool(kList, QStringLiteral("SekceByla"), SectionRange(Lines(before)).first >= 0);
  }
  state.WriteBool(section, QStringLiteral("RadekByl"), hadLine);
  state.WriteString(section, QStringLiteral("Radek"), oldLine);
  state.WriteString(section, QStringLiteral("Predtim"), QString::fromLatin1(before.toBase64()));
  // The old list is on disk before any file changes, so Close can still put it back if a later
  // step fails. WriteDesktopEntry and WritePackage also read this type from there.
  if (!state.UpdateFile()) return false;

  if (!WriteDesktopEntry() || (own && !WritePackage())) return false;

  const QString wanted = mime + u'=' + QLatin1String(kDesktopId);
  // The result is ignored on purpose of the check below: what counts is whether the list now has
  // the wanted line.
  RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QLatin1String(kDesktopId), mime});
  QByteArray after;
  bool found = false;
  if (!ReadBytes(list, after) || mimeapps::KeyLine(after, mime, found) != wanted) {
    // Without xdg-mime, or where it wrote another file: the list is set here.
    after = mimeapps::SetKey(ReadBytes(list, after) ? after : QByteArray(), mime, QLatin1String(kDesktopId));
    if (!WriteBytes(list, after)) return false;
  }
  TIniFile done(m_paths.StateFile);
  // The list as this registration left it. Close compares the current list with it to tell whether
  // anything else has changed the file.
  done.WriteString(section, QStringLiteral("Potom"), QString::fromLatin1(after.toBase64()));
  return done.UpdateFile();
}

bool TFileTypeRegistration::Close(const QString& mime, const QString& extension) {
  TIniFile state(m_paths.StateFile);
  const QString section = kTypePrefix + mime;
  if (!state.ValueExists(section, QStringLiteral("Pripony"))) return true;  // not ours: nothing to put back
  // Another extension of the same type keeps it registered.
  QStringList extensions = state.ReadString(section, QStringLiteral("Pripony"), QString()).split(u',', Qt::SkipEmptyParts);
  // If .htm and .html share a type, closing one leaves the other in the section, and the default
  // stays set.
  extensions.removeAll(extension);
  if (!extensions.isEmpty()) {
    state.WriteString(section, QStringLiteral("Pripony"), extensions.join(u','));
    return state.UpdateFile() && (!OwnType(mime) || WritePackage());
  }

  const QString list = MimeAppsPath();
  QByteArray current;
  const bool exists = ReadBytes(list, current);
  const QByteArray before = QByteArray::fromBase64(state.ReadString(section, QStringLiteral("Predtim"), QString()).toLatin1());
  const QByteArray after = QByteArray::fromBase64(state.ReadString(section, QStringLiteral("Potom"), QString()).toLatin1());
  // The section is still in the state here, so a count of one means this type is the last.
  const bool last = RegisteredTypes(state, false).size() == 1;
  // Only the last type may delete the list; while others remain, the file is treated as one that
  // was there before.
  const bool existed = !last || state.ReadBool(kList, QStringLiteral("SouborByl"), true);
  bool restored = true;
  if (exists) {
    QByteArray text;
    // With types A and B registered in that order, closing A first finds B's line added since, so
    // just A's line is put back. Closing B first finds its own saved text and returns to the list
    // that still has A.
    if (current == after)
      text = before;  // untouched since: exactly what was there
    else
      text = mimeapps::RestoreKey(current, mime, state.ReadString(section, QStringLiteral("Radek"), QString()),
                                  state.ReadBool(section, QStringLiteral("RadekByl"), false),
                                  last && !state.ReadBool(kList, QStringLiteral("SekceByla"), true));
    if (!existed && text.trimmed().isEmpty())
      restored = QFile::remove(list);
    else
      restored = WriteBytes(list, text);
  }
  state.EraseSection(section);
  if (last) state.EraseSection(kList);
  // Written before the entry and the package are rebuilt, since both read the state from disk and
  // would otherwise still include this type.
  if (!state.UpdateFile()) return false;
  bool written = WriteDesktopEntry();
  // WritePackage stands first so that it runs even when the desktop entry failed.
  if (OwnType(mime)) written = WritePackage() && written;

  TIniFile rest(m_paths.StateFile);
  // Comes after the generated files are gone, as a folder is removed only when empty. The state
  // file itself is deleted once no section is left.
  RemoveMadeFolders(rest);
  if (rest.SectionNames().isEmpty())
    QFile::remove(m_paths.StateFile);
  else
    rest.UpdateFile();
  return restored && written;
}

namespace {

QString LauncherText(const QString& exec, const QString& folder) {
  // Both values go into one arg call, which fills the places in a single pass. With two calls, a
  // %2 inside the program's path would be taken for the folder's place.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=ZANT Editor\n"
             "Icon=zant-editor\n"
             "Terminal=false\n"
             "Exec=%1\n"
             "Path=%2\n")
      .arg(exec, folder);
}

}  // namespace

// Shortcuts are not noted in the state, so undoing a registration leaves them alone. An existing
// file of this name is overwritten.
bool TFileTypeRegistration::CreateDesktopShortcut() {
  if (m_paths.Desktop.isEmpty() || !QDir().mkpath(m_paths.Desktop)) return false;
  const QString path = QDir(m_paths.Desktop).filePath(QStringLiteral("ZANT Editor.desktop"));
  const QString text = LauncherText(QuotedProgram(m_paths.Program), QFileInfo(m_paths.Program).absolutePath());
  if (!WriteBytes(path, text.toUtf8())) return false;
  // Desktops start only launchers that may be run.
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  return true;
}

bool TFileTypeRegistration::CreateMenuShortcut() {
  const QString folder = QDir(m_paths.DataHome).filePath(QStringLiteral("applications"));
  if (!QDir().mkpath(folder)) return false;
  const QString text = LauncherText(QuotedProgram(m_paths.Program), QFileInfo(m_paths.Program).absolutePath()) +
                       QStringLiteral("Categories=Office;WordProcessor;\n");
  // The name differs from kDesktopId, so WriteDesktopEntry neither overwrites nor removes this
  // launcher.
  return WriteBytes(QDir(folder).filePath(QStringLiteral("zant-editor-zastupce.desktop")), text.toUtf8());
}

}  // namespace zant
