/*
 * Edits paper, orientation and margins in a dialog with a live preview of the page. The values
 * live in TWPPagePropLogic: Fill copies them into the fields, and Collect copies the fields back,
 * lets the logic correct the margins and refills the fields if anything differs. m_filling marks
 * the time when code and not the user changes the widgets, so that their signals do not write
 * half-filled values back. The document itself is changed only by Apply, after the dialog is
 * confirmed.
 */
#include "WPPagePropDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPDialogHook.h"
#include "WPDialogParts.h"
#include "WPEditorCore.h"
#include "WPPrintBackend.h"
#include "WPValueEdit.h"

namespace zant {

// The page drawn to scale with its margins.
class TWPPagePreview : public QWidget {
 public:
  explicit TWPPagePreview(QWidget* parent) : QWidget(parent) {
    setObjectName("preview");
    setMinimumSize(120, 140);
  }
  void SetValues(const TWPPageValues& values) {
    m_values = values;
    update();
  }
  QSize sizeHint() const override { return {150, 170}; }

 protected:
  // Uses the smaller of the two ratios, so the whole page fits, and centres it. With a widget of
  // 150 by 170, a page of 12000 by 16000 twips gets min(138 / 12000, 158 / 16000) = 0.009875 and
  // is drawn 118.5 by 158 pixels.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int w = m_values.Landscape ? m_values.Height : m_values.Width;
    const int h = m_values.Landscape ? m_values.Width : m_values.Height;
    // Sizes can be 0 while a field is empty; returning here avoids a division by zero.
    if (w <= 0 || h <= 0) return;
    const double scale = std::min((width() - 12) / double(w), (height() - 12) / double(h));
    const QRectF page((width() - w * scale) / 2, (height() - h * scale) / 2, w * scale, h * scale);
    painter.fillRect(page.translated(3, 3), palette().color(QPalette::Dark));
    painter.fillRect(page, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(page);
    const QRectF text =
        page.adjusted(m_values.Left * scale, m_values.Top * scale, -m_values.Right * scale, -m_values.Bottom * scale);
    painter.setPen(QPen(Qt::gray, 0, Qt::DotLine));
    painter.drawRect(text);
    for (double y = text.top() + 3; y < text.bottom() - 2; y += 4)
      painter.fillRect(QRectF(text.left() + 1, y, text.width() - 2, 1.5), QColor(170, 170, 170));
  }

 private:
  TWPPageValues m_values;
};

// The logic must already be loaded, since the constructor ends by filling the fields from it. The
// logic and the printer are not owned and must outlive the dialog; without a printer or a setup
// function the printer button stays disabled.
TWPPagePropDlg::TWPPagePropDlg(TWPPagePropLogic& logic, bool headerFooterMargins, QWidget* parent,
                               IWPPrinterBackend* printer, TWPPrinterSetupHook setup)
    : QDialog(parent), m_logic(logic), m_printer(printer), m_setup(std::move(setup)) {
  setObjectName("tisk");
  setWindowTitle("Page Layout");
  auto* main = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  main->addLayout(columns);
  auto* left = new QVBoxLayout;
  columns->addLayout(left);

  auto* paperBox = new QGroupBox("Papersize", this);
  auto* paperForm = new QFormLayout(paperBox);
  PaperList = new QComboBox(paperBox);
  PaperList->setObjectName("PaperList");
  FillPaperList();
  paperForm->addRow(PaperList);
  PW = AddValueRow(paperForm, "&Width", "PW");
  PH = AddValueRow(paperForm, "&Height", "PH");
  left->addWidget(paperBox);

  auto* orientationBox = new QGroupBox("Orientation", this);
  auto* orientation = new QHBoxLayout(orientationBox);
  Portrait = new QRadioButton("P&ortrait", orientationBox);
  Landscape = new QRadioButton("L&andscape", orientationBox);
  orientation->addWidget(Portrait);
  orientation->addWidget(Landscape);
  left->addWidget(orientationBox);

  auto* marginBox = new QGroupBox("Margins", this);
  auto* margins = new QFormLayout(marginBox);
  MarginTop = AddValueRow(margins, "&Top", "MarginTop");
  MarginBottom = AddValueRow(margins, "&Bottom", "MarginBottom");
  MarginLeft = AddValueRow(margins, "&Left", "MarginLeft");
  MarginRight = AddValueRow(margins, "&Right", "MarginRight");
  MarginHeader = AddValueRow(margins, "H&eader", "MarginHeader");
  MarginFooter = AddValueRow(margins, "&Footer", "MarginFooter");
  for (TWPValueEdit* f : {MarginHeader, MarginFooter}) {
    QWidget* row = f->parentWidget();  // the field with its spin button
    f->setVisible(headerFooterMargins);
    // The wrapper and the label are hidden along with the field, otherwise an empty row with its
    // caption would remain.
    row->setVisible(headerFooterMargins);
    if (QWidget* label = margins->labelForField(row)) label->setVisible(headerFooterMargins);
  }
  left->addWidget(marginBox);

  ApplyTo = new QComboBox(this);
  ApplyTo->setObjectName("ApplyTo");
  ApplyTo->addItems({"Whole document", "This section"});
  auto* applyLabel = new QLabel("A&pply to", this);
  applyLabel->setBuddy(ApplyTo);
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(applyLabel);
  applyRow->addWidget(ApplyTo, 1);
  left->addLayout(applyRow);
  ApplyTo->setVisible(m_logic.HasSection());
  applyLabel->setVisible(m_logic.HasSection());

  m_preview = new TWPPagePreview(this);
  columns->addWidget(m_preview, 1);

  const auto buttons = AddButtonRow(main, this, {"OK", "Cancel", "&Printer..."});
  btnOk = buttons[0];
  btnCancel = buttons[1];
  btnPrinter = buttons[2];
  btnPrinter->setEnabled(m_printer != nullptr && m_printer->HasPrinters() && m_setup);
  connect(btnPrinter, &QPushButton::clicked, this, &TWPPagePropDlg::PrinterClick);
  // Collects once more on OK, because Enter can confirm the dialog while the cursor is still in an
  // edited field.
  ConnectOkCancel(*this, btnOk, btnCancel, [this] { Collect(); });
  // This signal also comes when code changes the index, hence the check of m_filling in
  // PaperChosen. The activated signal of ApplyTo comes only from the user and needs no such check.
  connect(PaperList, qOverload<int>(&QComboBox::currentIndexChanged), this, &TWPPagePropDlg::PaperChosen);
  connect(ApplyTo, qOverload<int>(&QComboBox::activated), this, [this](int row) {
    m_logic.SetToSection(row == 1);
    Fill();
  });
  // Finds the fields through the widget tree, so it has to come after all rows are created.
  for (TWPValueEdit* field : findChildren<TWPValueEdit*>())
    connect(field, &QLineEdit::editingFinished, this, [this] {
      if (!m_filling) Collect();
    });
  // One click toggles both buttons, so Collect is called for each; it reads the state of Landscape
  // itself and not the signal's argument.
  for (QRadioButton* radio : {Portrait, Landscape})
    connect(radio, &QRadioButton::toggled, this, [this] {
      if (!m_filling) Collect();
    });
  ShareDialogUnit(*this);
  SetTabChain({PaperList, PW, PH, Portrait, Landscape, MarginTop, MarginBottom, MarginLeft, MarginRight, MarginHeader,
               MarginFooter, ApplyTo, btnOk, btnCancel, btnPrinter});
  Fill();
}

// Needs a filled paper list and an existing preview. It always ends with m_filling off, so it must
// not be called inside another filling section that goes on afterwards.
void TWPPagePropDlg::Fill() {
  m_filling = true;
  const TWPPageValues& v = m_logic.Values;
  // Row 0 of the list belongs to paper -1, so paper 0 is row 1; PaperChosen subtracts the same 1.
  PaperList->setCurrentIndex(m_logic.Paper + 1);
  PW->SetValue(v.Width);
  PH->SetValue(v.Height);
  PW->setEnabled(m_logic.SizeEditable());
  PH->setEnabled(m_logic.SizeEditable());
  (v.Landscape ? Landscape : Portrait)->setChecked(true);
  MarginTop->SetValue(v.Top);
  MarginBottom->SetValue(v.Bottom);
  MarginLeft->SetValue(v.Left);
  MarginRight->SetValue(v.Right);
  MarginHeader->SetValue(v.Header);
  MarginFooter->SetValue(v.Footer);
  m_preview->SetValues(v);
  m_filling = false;
}

void TWPPagePropDlg::FillPaperList() {
  // Clearing and adding rows changes the current index, which would otherwise count as a choice of
  // paper. The former flag is restored, so this can run within a longer filling.
  const bool filling = m_filling;
  m_filling = true;
  PaperList->clear();
  for (const std::string& name : m_logic.PaperNames()) PaperList->addItem(QString::fromStdString(name));
  m_filling = filling;
}

// The printer first takes the entered paper; what is chosen in its setup comes back into the fields.
void TWPPagePropDlg::PrinterClick() {
  if (m_printer == nullptr || !m_setup) return;
  Collect();
  m_logic.AdaptPrinter(*m_printer);
  // Read before the setup runs, since the user may switch to another printer there.
  const std::string before = m_printer->PrinterName();
  // After a cancelled setup the values stored by Collect remain in the logic.
  if (!m_setup(*m_printer, this)) return;
  m_logic.TakeFromPrinter(*m_printer, before);
  m_logic.CorrectMargins();
  // The rows come first, because Fill selects the current paper by its row.
  FillPaperList();
  Fill();
}

void TWPPagePropDlg::PaperChosen(int row) {
  if (m_filling) return;
  m_logic.SelectPaper(row - 1);
  Fill();
}

// Empty fields count as 0. v refers to the logic's own values, so corrections show up in it at
// once, while the copy in typed keeps what was entered for the comparison.
void TWPPagePropDlg::Collect() {
  TWPPageValues& v = m_logic.Values;
  // When the size is not editable it belongs to the chosen paper, and the disabled fields are not
  // read.
  if (m_logic.SizeEditable()) m_logic.SizeEntered(PW->Value().value_or(0), PH->Value().value_or(0));
  v.Landscape = Landscape->isChecked();
  v.Top = MarginTop->Value().value_or(0);
  v.Bottom = MarginBottom->Value().value_or(0);
  v.Left = MarginLeft->Value().value_or(0);
  v.Right = MarginRight->Value().value_or(0);
  v.Header = MarginHeader->Value().value_or(0);
  v.Footer = MarginFooter->Value().value_or(0);
  const TWPPageValues typed = v;
  m_logic.CorrectMargins();
  // Show the corrections and a paper found for the typed size.
  if (!(typed == v) || PaperList->currentIndex() != m_logic.Paper + 1) Fill();
  // Needed even when nothing was corrected, since Fill is skipped then.
  m_preview->SetValues(v);
}

// Works only with the Qt backend; another one answers false, which PrinterClick treats like a
// cancel.
bool QtPrinterSetup(IWPPrinterBackend& printer, QWidget* parent) {
  auto* qt = dynamic_cast<TWPQtPrinterBackend*>(&printer);
  if (qt == nullptr) return false;
  QPrintDialog dialog(&qt->Printer(), parent);
  dialog.setWindowTitle(QStringLiteral("Printer Setup"));
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  return dialog.exec() == QDialog::Accepted;
}

// Answers false when editing is not allowed or the dialog is cancelled, otherwise whatever Apply
// reports. The header and footer margins are offered unless their printing is set to wprNever.
bool ExecutePageDialog(TWPEditorCore& core, IWPPrinterBackend& printer, const TWPPrinterSetupHook& setup,
                       QWidget* parent) {
  if (!core.EditingAllowed()) return false;
  TWPPagePropLogic logic;
  logic.Load(core, &printer);
  TWPPagePropDlg dialog(logic, core.Document().PrintParameter().PrintHeaderFooter != wprNever, parent, &printer, setup);
  if (!RunDialog(dialog)) return false;
  return logic.Apply(core);
}

bool ExecutePageDialog(TWPEditorCore& core, QWidget* parent) {
  // This backend lives only for the call, so a printer chosen in the setup is not kept in it for
  // the next time.
  TWPQtPrinterBackend printer;
  return ExecutePageDialog(core, printer, QtPrinterSetup, parent);
}

}  // namespace zant
