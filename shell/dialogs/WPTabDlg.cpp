/*
 * Shows the tab stops of a TWPTabLogic and edits them in place. Insert, Delete and Delete All
 * change the logic first and then call Rebuild, which fills the list again and selects a row;
 * selecting a row loads that stop into the position field and the radio groups. A click on a radio
 * button goes the other way, into the selected stop. The default width is copied to the logic only
 * on OK, and the document changes only when ExecuteTabDialog applies the logic after the dialog
 * was accepted.
 */
#include "WPTabDlg.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPDialogHook.h"
#include "WPDialogParts.h"
#include "WPEditorCore.h"
#include "WPValueEdit.h"

namespace zant {
namespace {

// The button ids are the caption indexes and are stored directly as a stop's Kind or Fill, so the
// order of the captions must match those numbers. Button 0 is checked at once, so checkedId has a
// valid answer before the first click. The caption list must not be empty.
QButtonGroup* RadioGroup(QWidget* owner, QBoxLayout* into, const QString& title, const QStringList& captions) {
  auto* box = new QGroupBox(title, owner);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(owner);
  for (int i = 0; i < captions.size(); ++i) {
    auto* radio = new QRadioButton(captions[i], box);
    layout->addWidget(radio);
    group->addButton(radio, i);
  }
  layout->addStretch();
  group->button(0)->setChecked(true);
  into->addWidget(box);
  return group;
}

}  // namespace

TWPTabDlg::TWPTabDlg(TWPTabLogic& logic, QWidget* parent) : QDialog(parent), m_logic(logic) {
  setObjectName("tabulatory");
  setWindowTitle(QString::fromUtf8("Tabulátory"));
  auto* main = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  main->addLayout(columns);

  auto* left = new QVBoxLayout;
  columns->addLayout(left);
  auto* form = new QFormLayout;
  left->addLayout(form);
  DefaultTab = AddValueRow(form, QString::fromUtf8("Výc&hozí hodnota"), "DefaultTab");
  auto* listLabel = new QLabel(QString::fromUtf8("&Umístění zařážek"), this);
  left->addWidget(listLabel);
  Position = new TWPValueEdit(this);
  Position->setObjectName("Position");
  left->addWidget(Position);
  TabList = new QListWidget(this);
  TabList->setObjectName("TabList");
  QFont fixed = TabList->font();
  fixed.setFamily("monospace");
  TabList->setFont(fixed);
  listLabel->setBuddy(Position);
  left->addWidget(TabList, 1);
  auto* editButtons = new QHBoxLayout;
  left->addLayout(editButtons);
  btnInsert = new QPushButton(QString::fromUtf8("&Vložit"), this);
  btnDelete = new QPushButton("&Delete", this);
  btnDeleteAll = new QPushButton("Delete &All", this);
  for (QPushButton* b : {btnInsert, btnDelete, btnDeleteAll}) {
    // Otherwise Enter could press one of these buttons instead of Ok.
    b->setAutoDefault(false);
    editButtons->addWidget(b);
  }

  Kinds =
      RadioGroup(this, columns, QString::fromUtf8("Zarovnání"),
                 {"&Vlevo", "&Vpravo", QString::fromUtf8("&Na střed"), QString::fromUtf8("&Desetinný"), "&Sloupec"});
  Fills =
      RadioGroup(this, columns, " Fill  ",
                 {QString::fromUtf8("&1 žádny"), "&2 .....", QString::fromUtf8("&3 ..... (střední)"), "&4 - - - - - ",
                  "&5 ______", QString::fromUtf8("&6 - - - - (silný)"), "&7 = = = = = = ", "&8 ------->"});

  const auto buttons = AddButtonRow(main, this, {"&Ok", "Storno"});
  btnOk = buttons[0];
  btnCancel = buttons[1];
  ConnectOkCancel(*this, btnOk, btnCancel, [this] { m_logic.DefaultTab = DefaultTab->Value(); });
  connect(btnInsert, &QPushButton::clicked, this, [this] {
    const std::optional<int> position = Position->Value();
    if (!position) return;
    // Insert answers the index of the new stop, which becomes the selected row.
    Rebuild(m_logic.Insert(*position, Kinds->checkedId(), Fills->checkedId()));
  });
  connect(btnDelete, &QPushButton::clicked, this, [this] {
    const int row = TabList->currentRow();
    m_logic.Delete(row);
    // Keeps the selection at the same place, or on the new last row. With three stops, deleting
    // row 2 selects min(2, 1) = 1; deleting the only stop gives -1, no selection.
    Rebuild(std::min(row, static_cast<int>(m_logic.Tabs.size()) - 1));
  });
  connect(btnDeleteAll, &QPushButton::clicked, this, [this] {
    m_logic.DeleteAll();
    Rebuild(-1);
  });
  connect(TabList, &QListWidget::currentRowChanged, this, &TWPTabDlg::Selected);
  connect(Kinds, &QButtonGroup::idClicked, this, &TWPTabDlg::KindOrFillChanged);
  connect(Fills, &QButtonGroup::idClicked, this, &TWPTabDlg::KindOrFillChanged);
  connect(Position, &QLineEdit::textChanged, this, &TWPTabDlg::UpdateButtons);
  ShareDialogUnit(*this);
  // Must be connected after ShareDialogUnit. Slots run in the order of connection, so the fields
  // already have the new unit when Rebuild writes the list entries in Position's unit.
  connect(Position, &TWPValueEdit::UnitChosen, this, [this] { Rebuild(TabList->currentRow()); });
  SetTabChain({DefaultTab, Position, TabList, btnInsert, btnDelete, btnDeleteAll, Kinds->button(0), Fills->button(0),
               btnOk, btnCancel});
  DefaultTab->SetValue(m_logic.DefaultTab);
  Rebuild(m_logic.Tabs.empty() ? -1 : 0);
}

// While m_loading is set, row changes caused by clearing and filling the list do not overwrite the
// position field and the radio buttons. The flag is cleared before setCurrentRow so that the final
// selection does load its stop.
void TWPTabDlg::Rebuild(int select) {
  m_loading = true;
  TabList->clear();
  for (const TWPTabEntry& tab : m_logic.Tabs)
    TabList->addItem(QString::fromStdString(TWPTabLogic::EntryText(tab, Position->Unit())));
  m_loading = false;
  TabList->setCurrentRow(select);
  UpdateButtons();
}

// setChecked does not emit idClicked, so loading a stop does not come back through
// KindOrFillChanged. A Kind or Fill without a button leaves that group as it was.
void TWPTabDlg::Selected(int row) {
  if (m_loading || row < 0 || row >= static_cast<int>(m_logic.Tabs.size())) return UpdateButtons();
  const TWPTabEntry& tab = m_logic.Tabs[static_cast<size_t>(row)];
  Position->SetValue(tab.Position);
  if (QAbstractButton* kind = Kinds->button(tab.Kind)) kind->setChecked(true);
  if (QAbstractButton* fill = Fills->button(tab.Fill)) fill->setChecked(true);
  UpdateButtons();
}

// With no row selected the choice just waits for the next Insert. Otherwise only the text of the
// one item is replaced, which keeps the selection and the typed position.
void TWPTabDlg::KindOrFillChanged() {
  const int row = TabList->currentRow();
  if (row < 0 || row >= static_cast<int>(m_logic.Tabs.size())) return;
  TWPTabEntry& tab = m_logic.Tabs[static_cast<size_t>(row)];
  tab.Kind = Kinds->checkedId();
  tab.Fill = Fills->checkedId();
  TabList->item(row)->setText(QString::fromStdString(TWPTabLogic::EntryText(tab, Position->Unit())));
}

void TWPTabDlg::UpdateButtons() {
  // A stop just selected shows its own position, at distance 0 from itself, so Insert is disabled
  // until another position is typed.
  btnInsert->setEnabled(m_logic.CanInsert(Position->Value()));
  btnDelete->setEnabled(TabList->currentRow() >= 0);
  btnDeleteAll->setEnabled(TabList->count() > 0);
}

bool ExecuteTabDialog(TWPEditorCore& core, QWidget* parent) {
  if (!core.EditingAllowed()) return false;
  // The dialog edits this local copy, so cancelling simply drops the changes.
  TWPTabLogic logic;
  logic.Load(core);
  TWPTabDlg dialog(logic, parent);
  if (!RunDialog(dialog)) return false;
  return logic.Apply(core);
}

}  // namespace zant
