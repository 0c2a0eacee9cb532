// The window "Vlastní registrace": the user's own list of extensions that open in ZANT Editor, kept in
// "Typy.INI" (one extension a line, upper case, without the dot).
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zant {

class TFileTypeRegistration;

// The extension "Přidat" takes from the edit: upper case, the part after the first dot when there is one.
QString TypedExtension(const QString& text);
// The list of "Typy.INI"; empty when the file is missing.
QStringList ReadTypeList(const QString& path);
bool WriteTypeList(const QString& path, const QStringList& extensions);

class Treg : public QDialog {
  Q_OBJECT
 public:
  struct THost {
    std::function<void(const QString&)> Warn;
  };
  Treg(TFileTypeRegistration& registration, THost host, QWidget* parent = nullptr);

  // Shows the window through the dialog hook.
  void Execute();
  void FormCreate();
  void lbTypClick();
  void bPridejClick();
  void bSmazatClick();
  void bOkClick();
  void bZrusitClick();

  QListWidget* lbTyp;
  QLineEdit* eTyp;
  QPushButton *bPridej, *bSmazat, *bOk, *bZrusit;

 private:
  TFileTypeRegistration& m_registration;
  THost m_host;
};

}  // namespace zant
