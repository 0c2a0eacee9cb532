// The settings window "Možnosti": a tree of pages (basic options, colours, templates, extensions, file-type
// registration, print preview), OK, Pouzit and Storno. The window edits a TSettingsLogic; its effects on the
// main window go through the host's functions.
#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

#include "SettingsLogic.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace zant {

class TFileTypeRegistration;

// QColor and the stored colour value (red + green * 256 + blue * 65536).
uint32_t ColourValue(const QColor& colour);
QColor ColourOf(uint32_t value);

class Tnastaveni : public QDialog {
  Q_OBJECT
 public:
  struct THost {
    // Steps of OK and Pouzit on the main window.
    std::function<void(const TSettingsLogic&)> Apply;
    // The autosave interval changed (milliseconds, 0: off).
    std::function<void(int)> SetAutosave;
    // The platform colour dialog: the chosen colour, or an invalid one when cancelled.
    std::function<QColor(const QColor& start)> ChooseColour;
    // The open dialog of "Procházej": the chosen file or empty.
    std::function<QString()> ChooseTemplate;
    // Information and warning boxes.
    std::function<void(const QString&)> Inform;
    std::function<void(const QString&)> Warn;
    // Writes the stored values when the window closes.
    std::function<void(const TSettingsLogic&)> Store;
  };

  // The desktop's colours the panels start with.
  static QColor ButtonFace();
  static QColor ButtonShadow();

  Tnastaveni(TSettingsLogic& logic, TFileTypeRegistration& registration, THost host, QWidget* parent = nullptr);

  // Shows the window (through the dialog hook) with the logic's values; Storno goes back to them.
  void Execute();
  void Load();     // controls from the logic
  void Collect();  // controls into the logic

  void Button1Click();   // OK
  void tpouzitClick();   // Pouzit
  void bstornoClick();   // Storno
  void TreeView1Click(int page);

  // Pages, in the tree's order.
  enum TPage { pgZakladni, pgBarvy, pgSablony, pgRozsireni, pgRegistrace, pgTisk };

  QTreeWidget* TreeView1;
  QStackedWidget* PageControl1;
  QCheckBox *cbkontrola, *cbHraniceTextu, *cbclose, *cbstred, *cbChranene, *cbskryte, *CheckBox1;
  QFrame *pStatusBar, *pPozadi, *pPravitko;
  QPushButton *bpStatusbar, *bPPozadi, *bPPravitko, *Button42, *Button43, *Button44;
  QLabel* Label24;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox2;
  QPushButton *Button5, *BitBtn1, *BitBtn2;
  QSpinBox* seUlozit;
  QKeySequenceEdit* htikona;
  QComboBox* cbdatum;
  QCheckBox *cbNahledStred, *cbEditaceTextu;
  std::vector<QPushButton*> RegistrationButtons;
  QPushButton *Button1, *tpouzit, *bstorno;

 protected:
  void done(int result) override;

 private:
  QWidget* MakeBasicPage();
  QWidget* MakeColourPage();
  QWidget* MakeTemplatePage();
  QWidget* MakeExtensionPage();
  QWidget* MakeRegistrationPage();
  QWidget* MakePreviewPage();
  void ShowColours();
  void PickColour(QFrame* panel, uint32_t& value, bool& touched);
  void EnableTemplates();
  void Register(const QString& extension, bool open, const QString& message);

  TSettingsLogic& m_logic;
  TFileTypeRegistration& m_registration;
  THost m_host;
  bool m_loading = false;
  bool m_applied = false;  // closed by OK: nothing to cancel
};

}  // namespace zant
