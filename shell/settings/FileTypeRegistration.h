// Making ZANT Editor the program that opens files of a type, on freedesktop terms: a desktop entry of its own
// in the user's applications folder, a shared-mime-info package for the types it defines itself (".zant" and
// extensions the system does not know), and the default application of the type in the user's mimeapps.list
// (through xdg-mime where it is installed). Whatever was there before is kept, so that undoing a registration
// puts the files back exactly as they were.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zant {

struct TRegistrationPaths {
  QString DataHome;    // $XDG_DATA_HOME, else ~/.local/share
  QString ConfigHome;  // $XDG_CONFIG_HOME, else ~/.config
  QString Desktop;     // the user's desktop folder
  QString Program;     // the program file the entries start
  QString StateFile;   // what was there before each registration
  static TRegistrationPaths FromEnvironment();
};

// Runs a helper program with its arguments (never through a shell); true when it ran and succeeded.
using TToolRunner = std::function<bool(const QString& program, const QStringList& arguments)>;

class TFileTypeRegistration {
 public:
  static constexpr const char* kDesktopId = "zant-editor-typy.desktop";
  static constexpr const char* kPackageName = "zant-editor.xml";
  static constexpr const char* kOwnType = "application/x-zant";

  explicit TFileTypeRegistration(TRegistrationPaths paths = TRegistrationPaths::FromEnvironment());

  // extension with its dot (".rtf"); open: ZANT Editor opens the type from now on, else what opened it
  // before does again. False when a file could not be written.
  bool Register(const QString& extension, bool open);
  // The type files of the extension have: the system's own, or one of ZANT Editor's.
  QString MimeTypeOf(const QString& extension) const;
  // Whether ZANT Editor is registered as the program of the extension's type.
  bool Registered(const QString& extension) const;

  // A launcher of the program on the desktop or in the applications menu.
  bool CreateDesktopShortcut();
  bool CreateMenuShortcut();

  // Helper programs (xdg-mime, update-mime-database) run through this; by default with QProcess when they
  // are installed. Tests may replace it.
  TToolRunner RunTool;

  const TRegistrationPaths& Paths() const { return m_paths; }

 private:
  bool Open(const QString& mime, const QString& extension);
  bool Close(const QString& mime, const QString& extension);
  bool WriteDesktopEntry();
  bool WritePackage();
  QString MimeAppsPath() const;
  QString ExecLine() const;

  TRegistrationPaths m_paths;
};

// Line-exact edits of a mimeapps.list text: the value of a key in "[Default Applications]".
namespace mimeapps {
// The line of the key in the section, or an empty string; found says whether there is one.
QString KeyLine(const QByteArray& text, const QString& key, bool& found);
// Sets the key to the value (in place, else at the end of the section, else in a new section at the end).
QByteArray SetKey(const QByteArray& text, const QString& key, const QString& value);
// Puts back the line the key had, or removes it (and the section when it was added for it and is empty).
QByteArray RestoreKey(const QByteArray& text, const QString& key, const QString& oldLine, bool hadLine,
                      bool removeEmptySection);
}  // namespace mimeapps

}  // namespace zant
