/*
 * Shows the document's numbering styles as tabbed grids of sample tiles, and adds or edits styles
 * through a second, smaller dialog. TWPBulletLogic holds the tiles and the selection and the
 * widgets only mirror it, so after the logic reloads its tiles, Rebuild has to make the pages
 * anew. New and edited styles go into the document at once, while the chosen style reaches the
 * paragraphs only after OK, when ExecuteBulletDialog applies Changes(). The logic has to be loaded
 * before the dialog is built, because the constructor already reads its tiles.
 */
#include "WPBulletDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPDialogHook.h"
#include "WPDialogParts.h"
#include "WPEditorCore.h"
#include "WPNumberStyles.h"
#include "WPSymbolDlg.h"

namespace zant {
namespace {

constexpr int kTileColumns = 6;
constexpr QRgb kSelectedFrame = 0x000080;

// A tile: three sample lines with the style's number or bullet, a thick frame when selected.
class TWPTileButton : public QToolButton {
 public:
  TWPTileButton(const TWPBulletTile& tile, QWidget* parent) : QToolButton(parent), m_tile(tile) {
    setCheckable(true);
    setMinimumSize(60, 80);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_tile.StyleId == 0 ? QString::fromUtf8("žádné") : QString::fromStdString(m_tile.Sample(1)));
  }
  QSize sizeHint() const override { return {60, 80}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The inset leaves room for the thick pen: on a 60 pixel wide tile the 3 pixel frame covers
    // columns 0 to 2 and 57 to 59, so nothing is cut off at the edge.
    painter.setPen(QPen(isChecked() ? QColor(kSelectedFrame) : palette().color(QPalette::Mid), isChecked() ? 3 : 1));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
    if (m_tile.StyleId == 0) {  // the crossed box of "none"
      painter.setPen(QPen(palette().color(QPalette::Mid), 1));
      painter.drawLine(rect().topLeft() + QPoint(6, 6), rect().bottomRight() - QPoint(6, 6));
      painter.drawLine(rect().topRight() + QPoint(-6, 6), rect().bottomLeft() + QPoint(6, -6));
      return;
    }
    QFont font(m_tile.Font.empty() ? painter.font().family() : QString::fromStdString(m_tile.Font));
    font.setPointSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // At the height of 80 a line gets (80 - 12) / 3 = 22 pixels, so the three samples start at 6,
    // 28 and 50.
    const int lineStep = (height() - 12) / 3;
    for (int i = 0; i < 3; ++i) {
      const int y = 6 + i * lineStep;
      // Deeper levels shift right by 3 pixels each, and the grey bar gives up the same width:
      // level 0 draws it from x = 31 and level 3 from x = 40, both ending 8 pixels before the
      // tile's right edge.
      const QRect numberBox(6 + m_tile.Level * 3, y, 24, lineStep);
      painter.drawText(numberBox, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(m_tile.Sample(i + 1)));
      painter.fillRect(QRect(numberBox.right() + 2, y + lineStep / 2, width() - numberBox.right() - 10, 2), Qt::gray);
    }
  }

 private:
  // A copy, because Load refills the logic's vectors while the old buttons still wait for their
  // deferred deletion.
  TWPBulletTile m_tile;
};

}  // namespace

// Keeps references to the logic and the core, so both must outlive the dialog.
TWPBulletDlg::TWPBulletDlg(TWPBulletLogic& logic, TWPEditorCore& core, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_core(core) {
  setObjectName("odrazky");
  setWindowTitle("Bullets");
  auto* main = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  main->addWidget(Pages, 1);
  auto* row = new QHBoxLayout;
  main->addLayout(row);
  btnAdd = new QPushButton(QString::fromUtf8("&Přidat"), this);
  btnAdd->setAutoDefault(false);
  auto* addMenu = new QMenu(btnAdd);
  addMenu->addAction(QString::fromUtf8("Nová odrážka"), this, &TWPBulletDlg::AddBullet);
  addMenu->addAction(QString::fromUtf8("Nová číselna"), this, &TWPBulletDlg::AddNumbering);
  btnAdd->setMenu(addMenu);
  row->addWidget(btnAdd);
  const auto buttons = AddButtonRow(main, this, {"&Ok", "Storno"});
  // AddButtonRow has put its row last in the main layout; it is taken out again and nested here,
  // so that OK and Storno stand on one line with the add button.
  row->addLayout(main->takeAt(main->count() - 1)->layout());
  btnOk = buttons[0];
  btnCancel = buttons[1];
  // No step before accepting is needed, since Toggled writes each choice into the logic as it is
  // made.
  ConnectOkCancel(*this, btnOk, btnCancel, {});
  Rebuild();
}

// Makes the pages from the logic's current tiles. It must run after each call that reloads the
// logic, or the buttons would show styles as they were before.
void TWPBulletDlg::Rebuild() {
  while (Pages->count() > 0) {
    QWidget* page = Pages->widget(0);
    Pages->removeTab(0);
    page->deleteLater();  // a tile's menu may still be running
  }
  m_groups.clear();
  const QString titles[] = {QString::fromUtf8("Odrážky"), QString::fromUtf8("Číslené"), "Outline"};
  for (int page = 0; page < 3; ++page) {
    // The outline page is the last one, so leaving it out keeps the index into m_groups and the
    // tab index equal to the page number.
    if (page == wbpOutline && !m_logic.HasOutline()) break;
    auto* scroll = new QScrollArea(Pages);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* grid = new QGridLayout(holder);
    grid->setSpacing(2);
    auto* group = new QButtonGroup(holder);
    // An exclusive group would not let the user switch the chosen tile off, and it could not reach
    // across pages; Toggled keeps the single choice instead.
    group->setExclusive(false);
    const auto& tiles = m_logic.Tiles(page);
    for (size_t i = 0; i < tiles.size(); ++i) {
      auto* tile = new TWPTileButton(tiles[i], holder);
      tile->setProperty("styleId", tiles[i].StyleId);
      // Checked before the signal is connected, so building the page does not run Toggled and
      // change the logic. With Selected at 0 the "none" tile of each page is the checked one.
      tile->setChecked(tiles[i].StyleId == m_logic.Selected);
      grid->addWidget(tile, static_cast<int>(i) / kTileColumns, static_cast<int>(i) % kTileColumns);
      group->addButton(tile);
      const int id = tiles[i].StyleId;
      connect(tile, &QToolButton::toggled, this, [this, page, id](bool on) { Toggled(page, id, on); });
      // The "none" tile stands for no style, so it gets no edit menu.
      if (id != 0) {
        tile->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tile, &QWidget::customContextMenuRequested, this, [this, tile, id](const QPoint& at) {
          QMenu menu(tile);
          menu.addAction("Editovat", this, [this, id] { EditStyle(id); });
          menu.exec(tile->mapToGlobal(at));
        });
      }
    }
    // The empty row below and the empty column to the right take up the spare space, which keeps
    // the tiles packed at the top left.
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(kTileColumns, 1);
    scroll->setWidget(holder);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(holder->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                            2 * scroll->frameWidth());
    // A page asks for at most 252 pixels of height plus the frame; taller pages scroll.
    scroll->setMinimumHeight(std::min(holder->sizeHint().height(), 3 * 84) + 2 * scroll->frameWidth());
    Pages->addTab(scroll, titles[page]);
    m_groups.push_back(group);
  }
  // Page may name the outline page when that tab is absent: with two tabs, page 2 becomes index 1.
  Pages->setCurrentIndex(std::min(m_logic.Page, Pages->count() - 1));
}

// Pages are looked up by their place in m_groups, so asking for the outline page when it was left
// out gives null. Style 0 finds the page's "none" tile.
QAbstractButton* TWPBulletDlg::Tile(int page, int styleId) const {
  if (page < 0 || page >= static_cast<int>(m_groups.size())) return nullptr;
  for (QAbstractButton* b : m_groups[page]->buttons())
    if (b->property("styleId").toInt() == styleId) return b;
  return nullptr;
}

// Takes over the new choice and then brings the buttons of all pages in line with it. Switching
// the chosen tile off selects 0, which checks the "none" tiles; switching a "none" tile off also
// selects 0, so it is checked again at once.
void TWPBulletDlg::Toggled(int page, int styleId, bool on) {
  m_logic.Selected = on ? styleId : 0;
  m_logic.Page = page;
  // One tile at a time; with none chosen the "none" tiles are.
  for (QButtonGroup* group : m_groups)
    for (QAbstractButton* b : group->buttons()) {
      const bool want = b->property("styleId").toInt() == m_logic.Selected;
      if (b->isChecked() != want) {
        // Without the blocker setChecked would emit toggled and enter this method again,
        // overwriting Selected and Page with those of another tile.
        QSignalBlocker block(b);
        b->setChecked(want);
        b->update();
      }
    }
}

void TWPBulletDlg::AddBullet() {
  std::string font = "Wingdings";
  char32_t character = U'1';
  if (!ChooseSymbol(font, character, this)) return;
  m_logic.AddBullet(m_core, font, character);
  Rebuild();
}

void TWPBulletDlg::AddNumbering() {
  TWPNumberStyleDlg editor(TWPNumberStyleValues{}, this);
  if (!RunDialog(editor)) return;
  const TWPNumberStyleValues v = editor.Values();
  // AddNumbering stores only the mode and the two texts; the EditStyle call after it writes the
  // font, size and indent from the same values.
  const int id = m_logic.AddNumbering(m_core, v.Mode, v.Before, v.After);
  m_logic.EditStyle(m_core, id, v);
  Rebuild();
}

// Starts from the style's stored values. Cancelling returns before anything is written, so no
// rebuild is needed then.
void TWPBulletDlg::EditStyle(int styleId) {
  TWPNumberStyleDlg editor(TWPBulletLogic::StyleValues(m_core, styleId), this);
  if (!RunDialog(editor)) return;
  m_logic.EditStyle(m_core, styleId, editor.Values());
  Rebuild();
}

namespace {

// The editor's type list in the order of the modes none to a.
constexpr int kEditorModes[] = {wp_none, wp_bullet, wp_circle, wp_1, wp_lg_i, wp_i, wp_lg_a, wp_a};
// Offered after an empty first entry, which reads back as 0, meaning no size.
constexpr int kEditorSizes[] = {6, 7, 8, 9, 10, 11, 12, 15, 18, 22, 28, 36, 48, 56, 72};

}  // namespace

// Fills the fields from the values and keeps no link to them; the caller reads the result with
// Values() after the dialog is confirmed.
TWPNumberStyleDlg::TWPNumberStyleDlg(const TWPNumberStyleValues& v, QWidget* parent)
    : QDialog(parent), m_grouped(v.Grouped) {
  setWindowTitle("Edit NumberStyle");
  auto* main = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  main->addLayout(form);
  TypeList = new QComboBox(this);
  TypeList->addItems({" ", "*", "+", "1 2 3", "I II III IV", "i ii iii iv", "A B C", "a b c"});
  const auto mode = std::find(std::begin(kEditorModes), std::end(kEditorModes), v.Mode);
  // The list index and the index into kEditorModes are the same, so both must keep one order and
  // length. A mode that is not in the table shows as entry 3, the numbers of wp_1.
  TypeList->setCurrentIndex(mode != std::end(kEditorModes) ? int(mode - std::begin(kEditorModes)) : 3);
  TextBefore = new QLineEdit(QString::fromStdString(v.Before), this);
  TextAfter = new QLineEdit(QString::fromStdString(v.After), this);
  FontList = new QComboBox(this);
  FontList->setEditable(true);
  FontList->addItem(QString());
  FontList->addItems(QFontDatabase::families());
  FontList->setCurrentText(QString::fromStdString(v.Font));
  btnSymbol = new QPushButton("...", this);
  btnSymbol->setAutoDefault(false);
  btnSymbol->setToolTip("Symbol");
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(FontList, 1);
  fontRow->addWidget(btnSymbol);
  SizeList = new QComboBox(this);
  SizeList->addItem(QString());
  for (int size : kEditorSizes) SizeList->addItem(QString::number(size));
  SizeList->setCurrentText(v.Size > 0 ? QString::number(v.Size) : QString());
  Indent = new QSpinBox(this);
  Indent->setRange(0, 14400);
  Indent->setSuffix(" tw");
  Indent->setValue(v.Indent);
  Legal = new QCheckBox("Legal mode: 1)   1.1)    1.1.1)", this);
  Legal->setChecked(v.Legal);
  // The legal mode applies to grouped styles only; EditStyle also ignores it for the others.
  Legal->setEnabled(v.Grouped);
  AddLabeledRow(form, "&Type", TypeList);
  AddLabeledRow(form, "Text &Before", TextBefore);
  AddLabeledRow(form, "Text &After", TextAfter);
  auto* fontLabel = new QLabel("&Font", this);
  fontLabel->setBuddy(FontList);
  form->addRow(fontLabel, fontRow);
  AddLabeledRow(form, "&Size", SizeList);
  AddLabeledRow(form, "&Indent", Indent);
  form->addRow(Legal);
  // The font goes in as the starting choice and comes back as the chosen one. The symbol replaces
  // the whole text before; fromUcs4 also handles characters that need two UTF-16 units.
  connect(btnSymbol, &QPushButton::clicked, this, [this] {
    std::string font = FontList->currentText().toStdString();
    char32_t character = U'1';
    if (!ChooseSymbol(font, character, this)) return;
    FontList->setCurrentText(QString::fromStdString(font));
    TextBefore->setText(QString::fromUcs4(&character, 1));
  });
  const auto buttons = AddButtonRow(main, this, {"&Ok", "Storno"});
  ConnectOkCancel(*this, buttons[0], buttons[1], {});
}

TWPNumberStyleValues TWPNumberStyleDlg::Values() const {
  TWPNumberStyleValues v;
  // With no current entry the index is -1, which the clamp turns into 0, the mode wp_none.
  v.Mode = kEditorModes[std::clamp(TypeList->currentIndex(), 0, 7)];
  v.Before = TextBefore->text().toStdString();
  v.After = TextAfter->text().toStdString();
  v.Font = FontList->currentText().toStdString();
  v.Size = SizeList->currentText().toInt();
  v.Indent = Indent->value();
  v.Legal = Legal->isChecked();
  // Not editable here; it is carried through so that the values come back complete.
  v.Grouped = m_grouped;
  return v;
}

// Answers false when editing is not allowed or the dialog is cancelled. The dialog works on the
// local logic by reference, so the final selection is read from there.
bool ExecuteBulletDialog(TWPEditorCore& core, QWidget* parent) {
  if (!core.EditingAllowed()) return false;
  TWPBulletLogic logic;
  logic.Load(core);
  TWPBulletDlg dialog(logic, core, parent);
  if (!RunDialog(dialog)) return false;
  ApplyParChanges(core, logic.Changes());
  return true;
}

}  // namespace zant
