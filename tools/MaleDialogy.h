// The small single-purpose dialogs: paste special, text of a file, diskette, path to file, page colour,
// document properties, about and what's new. Each acts on the editor core it is given.
#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zant {

class TWPEditorCore;

// What the small dialogs ask of the program around them.
struct TToolContext {
  std::function<QString(const QString& filter)> openFileName;  // empty when cancelled
  std::function<void(const QString& text)> showError;
  std::function<bool(const QUrl& url)> openUrl;
};

// The filter list of the dialogs that pick a file.
QString ToolFileFilter();

// "Vložit speciál": pastes unformatted text.
class Tfvlozit : public QDialog {
  Q_OBJECT
 public:
  Tfvlozit(std::function<void()> pasteUnformatted, QWidget* parent = nullptr);
  QListWidget* List() const { return m_list; }
  void Insert();

 private:
  std::function<void()> m_paste;
  QListWidget* m_list = nullptr;
};

// "Text souboru": a file shown read-only and its plain text put in place of the selection.
class TTextSouboru : public QDialog {
  Q_OBJECT
 public:
  TTextSouboru(TWPEditorCore& core, TToolContext context, QWidget* parent = nullptr);
  bool OpenFile(const QString& path);
  void InsertText();
  QPushButton* InsertButton() const { return m_insert; }
  QString PreviewText() const;

 private:
  TWPEditorCore& m_core;
  TToolContext m_context;
  QPlainTextEdit* m_preview = nullptr;
  QPushButton* m_insert = nullptr;
};

// "Odeslání na disketu ": the text lines saved into the target folder under a chosen name.
class Tdisketa : public QDialog {
  Q_OBJECT
 public:
  Tdisketa(TWPEditorCore& core, TToolContext context, QString targetFolder, QWidget* parent = nullptr);
  // The first writable removable volume, or an empty string.
  static QString DefaultTargetFolder();
  QComboBox* NameBox() const { return m_name; }
  bool Save();  // "Uložit"; false shows the failure message and keeps the dialog open
  void SetTargetFolder(const QString& folder) { m_target = folder; }

 protected:
  void done(int result) override;

 private:
  TWPEditorCore& m_core;
  TToolContext m_context;
  QString m_target;
  QComboBox* m_name = nullptr;
};

// "Cesta k souboru": a chosen file's full name typed into the document.
class TCesta : public QDialog {
  Q_OBJECT
 public:
  TCesta(TWPEditorCore& core, TToolContext context, QWidget* parent = nullptr);
  QComboBox* PathBox() const { return m_path; }
  void Choose();
  void Insert();

 protected:
  void done(int result) override;

 private:
  TWPEditorCore& m_core;
  TToolContext m_context;
  QComboBox* m_path = nullptr;
};

// "Stránka": the editor's paper colour.
class Tfstranka : public QDialog {
  Q_OBJECT
 public:
  Tfstranka(TWPEditorCore& core, QWidget* parent = nullptr);
  void SetColour(const QColor& colour);
  void Apply();  // "Použít"

 private:
  TWPEditorCore& m_core;
  QColor m_colour = Qt::white;
  QPushButton* m_swatch = nullptr;
};

// "Vlastnosti": the document's name and folder, and its counts.
class Tfvlastnosti : public QDialog {
  Q_OBJECT
 public:
  Tfvlastnosti(TWPEditorCore& core, QWidget* parent = nullptr);
  void Fill();
  QString Value(const char* name) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TWPEditorCore& m_core;
};

// "O Aplikaci ZANT Editor".
class Taplikace : public QDialog {
  Q_OBJECT
 public:
  Taplikace(TToolContext context, QString webAddress, QString mailAddress, QWidget* parent = nullptr);
  static QString Version() { return QStringLiteral("2.0.0"); }
  void OpenWeb();
  void OpenMail();
  QUrl MailUrl() const;

 private:
  TToolContext m_context;
  QString m_web, m_mail;
};

// "Co je nového".
class Tfnovinky : public QDialog {
  Q_OBJECT
 public:
  explicit Tfnovinky(QWidget* parent = nullptr);
};

}  // namespace zant
