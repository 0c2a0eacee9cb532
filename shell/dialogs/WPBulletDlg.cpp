#include "WPBulletDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
    const int lineStep = (height() - 12) / 3;
    for (int i = 0; i < 3; ++i) {
      const int y = 6 + i * lineStep;
      const QRect numberBox(6 + m_tile.Level * 3, y, 24, lineStep);
      painter.drawText(numberBox, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(m_tile.Sample(i + 1)));
      painter.fillRect(QRect(numberBox.right() + 2, y + lineStep / 2, width() - numberBox.right() - 10, 2), Qt::gray);
    }
  }

 private:
  TWPBulletTile m_tile;
};

}  // namespace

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
  row->addLayout(main->takeAt(main->count() - 1)->layout());
  btnOk = buttons[0];
  btnCancel = buttons[1];
  ConnectOkCancel(*this, btnOk, btnCancel, {});
  Rebuild();
}

void TWPBulletDlg::Rebuild() {
  while (Pages->count() > 0) {
    QWidget* page = Pages->widget(0);
    Pages->removeTab(0);
    delete page;
  }
  m_groups.clear();
  const QString titles[] = {QString::fromUtf8("Odrážky"), QString::fromUtf8("Číslené"), "Outline"};
  for (int page = 0; page < 3; ++page) {
    if (page == wbpOutline && !m_logic.HasOutline()) break;
    auto* scroll = new QScrollArea(Pages);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* grid = new QGridLayout(holder);
    grid->setSpacing(2);
    auto* group = new QButtonGroup(holder);
    group->setExclusive(false);
    const auto& tiles = m_logic.Tiles(page);
    for (size_t i = 0; i < tiles.size(); ++i) {
      auto* tile = new TWPTileButton(tiles[i], holder);
      tile->setProperty("styleId", tiles[i].StyleId);
      tile->setChecked(tiles[i].StyleId == m_logic.Selected);
      grid->addWidget(tile, static_cast<int>(i) / kTileColumns, static_cast<int>(i) % kTileColumns);
      group->addButton(tile);
      const int id = tiles[i].StyleId;
      connect(tile, &QToolButton::toggled, this, [this, page, id](bool on) { Toggled(page, id, on); });
    }
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(kTileColumns, 1);
    scroll->setWidget(holder);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(holder->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                            2 * scroll->frameWidth());
    scroll->setMinimumHeight(std::min(holder->sizeHint().height(), 3 * 84) + 2 * scroll->frameWidth());
    Pages->addTab(scroll, titles[page]);
    m_groups.push_back(group);
  }
  Pages->setCurrentIndex(std::min(m_logic.Page, Pages->count() - 1));
}

QAbstractButton* TWPBulletDlg::Tile(int page, int styleId) const {
  if (page < 0 || page >= static_cast<int>(m_groups.size())) return nullptr;
  for (QAbstractButton* b : m_groups[page]->buttons())
    if (b->property("styleId").toInt() == styleId) return b;
  return nullptr;
}

void TWPBulletDlg::Toggled(int page, int styleId, bool on) {
  m_logic.Selected = on ? styleId : 0;
  m_logic.Page = page;
  // One tile at a time; with none chosen the "none" tiles are.
  for (QButtonGroup* group : m_groups)
    for (QAbstractButton* b : group->buttons()) {
      const bool want = b->property("styleId").toInt() == m_logic.Selected;
      if (b->isChecked() != want) {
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
  TWPNumberStyleDlg editor(this);
  if (!RunDialog(editor)) return;
  m_logic.AddNumbering(m_core, editor.Mode(), editor.Before(), editor.After());
  Rebuild();
}

TWPNumberStyleDlg::TWPNumberStyleDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Edit NumberStyle");
  auto* main = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  main->addLayout(form);
  TypeList = new QComboBox(this);
  TypeList->addItems({" ", "*", "+", "1 2 3", "I II III IV", "i ii iii iv", "A B C", "a b c"});
  TypeList->setCurrentIndex(3);
  TextBefore = new QLineEdit(this);
  TextAfter = new QLineEdit(".)", this);
  AddLabeledRow(form, "&Type", TypeList);
  AddLabeledRow(form, "Text &Before", TextBefore);
  AddLabeledRow(form, "Text &After", TextAfter);
  const auto buttons = AddButtonRow(main, this, {"&Ok", "Storno"});
  ConnectOkCancel(*this, buttons[0], buttons[1], {});
}

int TWPNumberStyleDlg::Mode() const {
  // " ", "*" and "+" are the modes none, bullet and circle; then 1, I, i, A, a.
  static const int kModes[] = {wp_none, wp_bullet, wp_circle, wp_1, wp_lg_i, wp_i, wp_lg_a, wp_a};
  return kModes[std::clamp(TypeList->currentIndex(), 0, 7)];
}
std::string TWPNumberStyleDlg::Before() const { return TextBefore->text().toStdString(); }
std::string TWPNumberStyleDlg::After() const { return TextAfter->text().toStdString(); }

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
