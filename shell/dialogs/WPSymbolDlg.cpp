/*
 * Shows the characters of a font block by block, lets the user pick one, and either inserts it
 * through a callback or returns it to the caller. The font, block and character live in the logic
 * object; the grid, the enlarged view and the lists are refreshed from it. Selecting a cell,
 * clicking a recent symbol or changing the font all end in ShowCurrent. The grid has to be filled
 * for the current block before a character can be selected in it.
 */
#include "WPSymbolDlg.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ToolHeading.h"
#include "WPDialogHook.h"
#include "WPDialogParts.h"
#include "WPEditorCore.h"

namespace zant {
namespace {

// Each grid item carries its code point under this role, so the character is not read back from
// the displayed text.
constexpr int kCellRole = Qt::UserRole + 1;

// The dialog's last size while the program runs.
QSize g_lastSize;

// Code points above 0xFFFF become two UTF-16 units, so a cast to a single QChar would not do.
QString CharText(char32_t c) { return QString::fromUcs4(&c, 1); }

QTableWidget* CharTable(QWidget* parent, int rows, int columns) {
  auto* table = new QTableWidget(rows, columns, parent);
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  // The small minimum lets the stretched columns and rows shrink with the dialog.
  table->horizontalHeader()->setMinimumSectionSize(4);
  table->verticalHeader()->setMinimumSectionSize(4);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return table;
}

}  // namespace

TWPSymbolDlg::TWPSymbolDlg(TWPSymbolLogic& logic, TInsert insert, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_insert(std::move(insert)) {
  setObjectName("fznaky");
  setWindowTitle("Symbol");
  setSizeGripEnabled(true);
  auto* main = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  main->addLayout(top);
  FontList = new QComboBox(this);
  FontList->setObjectName("FontList");
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  // A font that is not installed is still added, because a list that can't be edited can only
  // select text among its entries.
  if (!families.contains(QString::fromStdString(m_logic.Font))) families.prepend(QString::fromStdString(m_logic.Font));
  FontList->addItems(families);
  FontList->setCurrentText(QString::fromStdString(m_logic.Font));
  AddLabeledRow(top, "&Font", FontList);
  BlockList = new QComboBox(this);
  for (const TWPUnicodeBlock& block : SymbolBlocks()) BlockList->addItem(block.Name);
  AddLabeledRow(top, "&Subset", BlockList);

  auto* middle = new QHBoxLayout;
  main->addLayout(middle, 1);
  Grid = CharTable(this, 1, kSymbolColumns);
  Grid->setObjectName("Grid");
  Grid->setMinimumSize(kSymbolColumns * 20, 7 * 22);
  middle->addWidget(Grid, 1);
  auto* side = new QVBoxLayout;
  middle->addLayout(side);
  Enlarged = new QLabel(this);
  Enlarged->setAlignment(Qt::AlignCenter);
  Enlarged->setMinimumSize(72, 72);
  Enlarged->setFrameShape(QFrame::Box);
  Code = new QLabel(this);
  Code->setAlignment(Qt::AlignCenter);
  side->addWidget(Enlarged);
  side->addWidget(Code);
  side->addStretch();

  auto* recentLabel = new QLabel(QString::fromUtf8("&Naposledy použité"), this);
  RecentList = CharTable(this, 1, static_cast<int>(kRecentSymbols));
  RecentList->setFixedHeight(RecentList->fontMetrics().height() * 2 + 6);
  recentLabel->setBuddy(RecentList);
  main->addWidget(recentLabel);
  main->addWidget(RecentList);

  const auto buttons = AddButtonRow(main, this, {"OK", "Cancel"});
  btnOk = buttons[0];
  btnCancel = buttons[1];
  ConnectOkCancel(*this, btnOk, btnCancel, [this] { InsertCurrent(); });
  // This signal also fires on changes made by code, which the recent symbols rely on: setting the
  // font there refills the grid through this handler.
  connect(FontList, &QComboBox::currentTextChanged, this, [this](const QString& font) {
    m_logic.Font = font.toStdString();
    FillGrid();
    ShowCurrent();
  });
  // Fires only for the user's choice, so SelectCharacter can set the list's index without a second
  // refill.
  connect(BlockList, qOverload<int>(&QComboBox::activated), this, [this](int block) {
    m_logic.Block = block;
    FillGrid();
  });
  connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // A cell past the end of the block has no item and gives 0, which leaves the current character
    // alone.
    if (const char32_t c = CharacterAt(row, column)) {
      m_logic.Character = c;
      ShowCurrent();
    }
  });
  // Inserts without closing the dialog, so several symbols can be inserted in a row.
  connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (const char32_t c = CharacterAt(row, column)) {
      m_logic.Character = c;
      ShowCurrent();
      InsertCurrent();
    }
  });
  connect(RecentList, &QTableWidget::cellClicked, this, [this](int, int column) {
    const auto& recent = TWPSymbolLogic::Recent();
    // The row has a fixed number of cells, so clicks beyond the stored symbols are ignored.
    if (column < 0 || column >= static_cast<int>(recent.size())) return;
    FontList->setCurrentText(QString::fromStdString(recent[column].Font));
    SelectCharacter(recent[column].Character);
  });
  BlockList->setCurrentIndex(m_logic.Block);
  // Needed before SelectCharacter, which refills the grid only when the block changes.
  FillGrid();
  FillRecent();
  SelectCharacter(m_logic.Character);
  // Invalid until a dialog has been closed once, so the first one opens at its natural size.
  if (g_lastSize.isValid()) resize(g_lastSize);
  connect(this, &QDialog::finished, this, [this] {
    if (width() > 50 && height() > 50) g_lastSize = size();
  });
}

char32_t TWPSymbolDlg::CharacterAt(int row, int column) const {
  const QTableWidgetItem* item = Grid->item(row, column);
  return item != nullptr ? static_cast<char32_t>(item->data(kCellRole).toUInt()) : 0;
}

void TWPSymbolDlg::FillGrid() {
  // The block index must be valid here; it is not checked.
  const TWPUnicodeBlock& block = SymbolBlocks()[static_cast<size_t>(m_logic.Block)];
  const int count = static_cast<int>(block.Last - block.First + 1);
  Grid->clear();
  // Rounds up so that a partly filled last row is kept: 96 characters in 20 columns would need (96
  // + 19) / 20 = 5 rows.
  Grid->setRowCount((count + kSymbolColumns - 1) / kSymbolColumns);
  const QFont font(QString::fromStdString(m_logic.Font));
  for (int i = 0; i < count; ++i) {
    const char32_t c = block.First + static_cast<char32_t>(i);
    auto* item = new QTableWidgetItem(CharText(c));
    item->setData(kCellRole, static_cast<unsigned>(c));
    item->setTextAlignment(Qt::AlignCenter);
    item->setFont(font);
    Grid->setItem(i / kSymbolColumns, i % kSymbolColumns, item);
  }
}

void TWPSymbolDlg::FillRecent() {
  RecentList->clear();
  const auto& recent = TWPSymbolLogic::Recent();
  for (size_t i = 0; i < recent.size(); ++i) {
    auto* item = new QTableWidgetItem(CharText(recent[i].Character));
    item->setFont(QFont(QString::fromStdString(recent[i].Font)));
    item->setTextAlignment(Qt::AlignCenter);
    item->setToolTip(QString::fromStdString(recent[i].Font));
    RecentList->setItem(0, static_cast<int>(i), item);
  }
}

// Moves to the block containing the character, then to its cell. The new current cell sets the
// same character again through the grid's signal, which doesn't lead back here.
void TWPSymbolDlg::SelectCharacter(char32_t character) {
  const int block = TWPSymbolLogic::BlockOf(character);
  if (block != m_logic.Block) {
    m_logic.Block = block;
    BlockList->setCurrentIndex(block);
    FillGrid();
  }
  m_logic.Character = character;
  // A character below the block's first one gives a negative index after the cast, and no cell is
  // selected.
  const int index = static_cast<int>(character - SymbolBlocks()[static_cast<size_t>(block)].First);
  if (index >= 0) Grid->setCurrentCell(index / kSymbolColumns, index % kSymbolColumns);
  // Called directly because the grid sends no signal when the current cell stays the same.
  ShowCurrent();
}

void TWPSymbolDlg::ShowCurrent() {
  QFont font(QString::fromStdString(m_logic.Font));
  font.setPixelSize(48);
  Enlarged->setFont(font);
  Enlarged->setText(CharText(m_logic.Character));
  // The code is shown in decimal, so "A" reads 65.
  Code->setText(QString::number(static_cast<unsigned>(m_logic.Character)));
}

void TWPSymbolDlg::InsertCurrent() {
  // Without a callback the dialog serves only to choose, and OK has nothing to insert.
  if (!m_insert || m_logic.Character == 0) return;
  m_insert(m_logic.Font, m_logic.Character);
  ++m_insertions;
  // The callback may have changed the recent symbols, so the row is rebuilt after it.
  FillRecent();
}

bool ExecuteSymbolDialog(TWPEditorCore& core, QWidget* parent) {
  if (!core.EditingAllowed()) return false;
  TWPSymbolLogic logic;
  logic.Load(core);
  // Holds the outcome of the latest insertion only. On Cancel that one is undone, while symbols
  // inserted earlier by double-click stay.
  bool lastInserted = false;
  TWPSymbolDlg dialog(
      logic, [&](const std::string& font, char32_t c) { lastInserted = InsertSymbol(core, font, c); }, parent);
  if (RunDialog(dialog)) return true;
  // Cancel takes back the last insertion.
  if (lastInserted) core.Undo();
  return false;
}

// Font and character are both the starting selection and the result; on Cancel they keep their
// values.
bool ChooseSymbol(std::string& font, char32_t& character, QWidget* parent) {
  TWPSymbolLogic logic;
  logic.Load(font, character);
  TWPSymbolDlg dialog(logic, {}, parent);
  if (!RunDialog(dialog)) return false;
  font = logic.Font;
  character = logic.Character;
  return true;
}

}  // namespace zant
