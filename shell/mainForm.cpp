// The main window: construction of its actions, menus, toolbars, central area, status bar and tray icon.
#include "mainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppInfo.h"
#include "Commands.h"
#include "EditorRulers.h"
#include "RichTextDocument.h"
#include "WPIo.h"
#include "MessageBoxes.h"

namespace zant {

namespace {

// Pixel widths used by CreateCentralArea and CreateStatusBar. The assistant width is a starting
// size for the splitter, while the panel widths are minimums: four count panels take at least 4 x
// 120 = 480 pixels and the hint panel another 50, before spacing.
constexpr int kAssistantWidth = 280;
constexpr int kCountPanelWidth = 120;
constexpr int kHintPanelWidth = 50;

// Picks the theme icon named in the row when there is one and falls back to the bundled picture
// named after the command, so "mNovy" falls back to ":/icons/mNovy.png". A row with a null Icon
// goes straight to the bundled picture and never consults the theme.
QIcon CommandIcon(const TCommandRow& row) {
  const QIcon fallback(QStringLiteral(":/icons/%1.png").arg(QString::fromLatin1(row.Name)));
  if (row.Icon == nullptr) return fallback;
  return QIcon::fromTheme(QString::fromLatin1(row.Icon), fallback);
}

// A header of an assistant page: the program's name over a line about the page.
QWidget* PageHeader(const QString& title, const QString& line) {
  // Created without a parent: the page that adds the header to its layout takes ownership, just as
  // the two labels pass to the header when they are added below.
  auto* header = new QWidget();
  auto* layout = new QVBoxLayout(header);
  auto* name = new QLabel(title);
  QFont bold = name->font();
  bold.setBold(true);
  // The title size is relative to the label's own font, so it follows the application font: 10
  // points become 13.
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  name->setFont(bold);
  auto* text = new QLabel(line);
  text->setWordWrap(true);
  layout->addWidget(name);
  layout->addWidget(text);
  return header;
}

}  // namespace

// Builds the window in a fixed order, because later steps look up what earlier ones created.
// m_editor is declared before m_counts and so is set first. The lambda given to m_counts reads
// m_editor at the time of the call, through this, and holds no pointer of its own. A null editor
// is replaced by a TRichTextDocument, so the steps below can use m_editor unchecked.
TForm1::TForm1(const QString& documentPath, std::unique_ptr<IEditorDocument> editor, QWidget* parent)
    : QMainWindow(parent),
      m_editor(editor != nullptr ? std::move(editor) : std::make_unique<TRichTextDocument>()),
      m_counts([this] { return m_editor->WalkParagraphs(); }) {
  setObjectName(QStringLiteral("Form1"));
  // Must precede CreateTray, which takes its picture from windowIcon().
  setWindowIcon(QIcon(QStringLiteral(":/icons/zant-editor.png")));
  // Must precede CreateCentralArea, which divides the current width between editor and assistant.
  resize(900, 700);
  // Actions come first because menus, toolbars, pages and the tray find them by name. Menus come
  // before toolbars because AddToolBar puts its show and hide entry into m_toolBarMenu, which
  // CreateMenus sets.
  CreateActions();
  CreateMenus();
  CreateToolBars();
  CreateCentralArea();
  CreateContextMenus();
  CreateStatusBar();
  CreateTray();
  // The signals are connected before RestoreState and FormCreate run, so a change of the document
  // during those last steps already reaches the handlers.
  connect(m_editor.get(), &IEditorDocument::Changed, this, &TForm1::DocumentChanged);
  connect(m_editor.get(), &IEditorDocument::SelectionChanged, this, &TForm1::UpdateSelectionCommands);
  connect(m_editor.get(), &IEditorDocument::ModifiedChanged, this, &TForm1::ModifiedChanged);
  connect(&m_counts, &TCountsUpdater::Ready, this, &TForm1::ShowCounts);
  connect(&m_autosave, &QTimer::timeout, this, &TForm1::tUkladaniTimer);
  SetAutosaveMinutes(StoredAutosaveMinutes());
  RestoreState();
  FormCreate(documentPath);
}

// Defaulted here and not in the header: deleting through the unique_ptr needs the complete
// IEditorDocument type, which the header only declares.
TForm1::~TForm1() = default;

// Looks the name up exactly, including case, and returns null for an unknown one. AddItems and
// AddToolBar skip such a name; a caller that uses the result directly has to name a row that
// exists in the command table.
QAction* TForm1::Action(const char* name) const {
  const auto found = m_actions.find(QString::fromLatin1(name));
  return found != m_actions.end() ? found->second : nullptr;
}

// Turns the rows of the command table into actions owned by the window and registers them in
// m_actions under the row's name. Menus and toolbars then share one action, so its enabled and
// checked state shows in all places at once. If two rows had the same name, the later one would
// win the lookup.
void TForm1::CreateActions() {
  for (const TCommandRow& row : CommandTable()) {
    auto* action = new QAction(QString::fromUtf8(row.Caption), this);
    action->setObjectName(QString::fromLatin1(row.Name));
    // A local copy, since the next line may add kLater for this run without touching the table.
    unsigned flags = row.Flags;
    // Without a registered HTML writer a command that depends on it is treated as a kLater row: it
    // gets the hint suffix and stays disabled. The check must come before the hint and the enabled
    // state are worked out.
    if ((flags & kNeedsHtmlWriter) && FindWriterClass("HTML", std::string()) == nullptr) flags |= kLater;
    // A row without a hint uses its caption, trimmed so that surrounding blanks don't show in the
    // tooltip and the status bar.
    QString hint = QString::fromUtf8(row.Hint != nullptr ? row.Hint : row.Caption).trimmed();
    if (flags & kLater) hint += QString::fromUtf8(kLaterHint);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (row.Shortcut != nullptr) action->setShortcut(QKeySequence(QString::fromLatin1(row.Shortcut)));
    action->setIcon(CommandIcon(row));
    action->setIconVisibleInMenu(false);
    // The action is made checkable first, as a check mark has no meaning on an action that isn't.
    // setChecked doesn't emit triggered, so the starting state runs no handler.
    action->setCheckable(row.Flags & kCheckable);
    action->setChecked(row.Flags & kChecked);
    // Either flag starts the action disabled. A selection command without kLater is left to
    // UpdateSelectionCommands, which is connected to the editor's SelectionChanged signal.
    action->setEnabled((flags & (kLater | kNeedsSelection)) == 0);
    if (row.Handler != nullptr) {
      // The member pointer is copied so that the lambda doesn't hold a reference to the loop
      // variable. The lambda also drops the checked argument of triggered, as the handlers take
      // none.
      const auto handler = row.Handler;
      connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
    addAction(action);  // shortcuts work while menus and toolbars are hidden too
    m_actions[action->objectName()] = action;
  }
}

// A null parent puts the menu on the menu bar, otherwise it becomes a submenu at the current end
// of the parent. The entry that opens it gets the name plus "Item", so "mSoubor" is opened by
// "mSouborItem" and the two can be told apart by object name.
QMenu* TForm1::AddMenu(QMenu* parent, const char* objectName, const char* caption) {
  QMenu* menu = parent != nullptr ? parent->addMenu(QString::fromUtf8(caption))
                                  : menuBar()->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromLatin1(objectName));
  menu->menuAction()->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Item"));
  return menu;
}

// Appends the named actions in order. Only the first character is tested for a separator, so no
// command name may begin with '-'. A name missing from m_actions is skipped without a message,
// which means a typing error here shows only as an absent entry.
void TForm1::AddItems(QMenu* menu, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (name[0] == '-') menu->addSeparator();
    else if (QAction* action = Action(name)) menu->addAction(action);
  }
}

// Entries appear in the order of the calls, and a submenu lands where its AddMenu call stands.
// That is why a menu is filled by several AddItems calls: in Soubor the first two commands are
// added, then the submenu "mOtevritSpecial", then the separator and the save commands. Moving a
// call moves its entries.
void TForm1::CreateMenus() {
  QMenu* soubor = AddMenu(nullptr, "mSoubor", "Soubor");
  AddItems(soubor, {"mNovy", "mOtevrit"});
  AddItems(AddMenu(soubor, "mOtevritSpecial", "Otevřít speciál"),
           {"mOtevritInternet", "JenProCteni", "Suritmiparametry1"});
  AddItems(soubor, {"-", "mUlozit", "mUlozitJako"});
  AddItems(AddMenu(soubor, "mUlozitSpecial", "Uložit speciál"), {"jakoHTML1", "JakoPDF1"});
  AddItems(soubor, {"mOznacenyText", "-"});
  AddItems(AddMenu(soubor, "mOdeslat", "Odeslat"), {"DisketaA", "mObsahTextu", "PrilohaEmal"});
  AddItems(soubor, {"-", "mTisk", "mTiskOznaceny", "Nhledpedtiskem1", "mTiskarna", "-", "Vlastnosti1", "-",
                    "mikona", "mKonec"});

  QMenu* upravy = AddMenu(nullptr, "mUpravy", "Úpravy");
  AddItems(upravy, {"akopirovat", "avlozit", "avyjmout", "mVlozitSpecial", "-", "mVybratVse", "mVybratRadek",
                    "mVybratKopirovat", "-", "azpet", "avpred", "-", "mLamani", "mJdiNaRadek"});

  AddItems(AddMenu(nullptr, "mHledat", "Hledat"), {"ahledat", "anahradit", "mNajitSpecial"});

  QMenu* zobrazeni = AddMenu(nullptr, "mZobrazeni", "Zobrazení");
  // Left empty here; AddToolBar adds one entry for each bar it creates.
  m_toolBarMenu = AddMenu(zobrazeni, "mPanelNastroju", "Panel nástroju");
  AddItems(zobrazeni, {"mPravitko", "mStatusBar", "mHranice", "mridici"});
  QMenu* oznaceny = AddMenu(zobrazeni, "mOznacenyTextMenu", "Označený text");
  AddItems(AddMenu(oznaceny, "mChranenyTextMenu", "Chránený text"), {"mChranenyOznaceny", "mCelyText"});
  AddItems(AddMenu(oznaceny, "mNeviditelnyTextMenu", "Neviditelný text"), {"NevyditelnyText"});
  AddItems(zobrazeni, {"-", "mpomocnik", "mLupa"});

  QMenu* vlozit = AddMenu(nullptr, "mVlozit", "Vložit");
  AddItems(vlozit, {"Konec1"});
  AddItems(AddMenu(vlozit, "mObrazekMenu", "Obrázek"), {"mObrazek"});
  AddItems(vlozit, {"Horizontlnra1"});
  AddItems(AddMenu(vlozit, "mZakladniZnaky", "Základní znaky"),
           {"mZnak1", "mZnak2", "mZnak3", "mZnak4", "-", "mZnak5", "mZnak6", "mZnak7", "mZnak8", "mZnak9", "mZnak10",
            "-", "mZnak11", "mZnak12", "mZnak13", "mZnak14", "mZnak15", "mZnak16"});
  AddItems(vlozit, {"mSymboly"});
  AddItems(AddMenu(vlozit, "mZahlavi", "Záhlaví"), {"Vchoz1", "Zadne1", "Poetstrnek1", "VytvoenoZANTEditorem1"});
  AddItems(AddMenu(vlozit, "mZapati", "Zapatí"), {"Vchoz2", "Poetstrnek2", "VytvoenoZANTEditorem2"});
  AddItems(vlozit, {"mVlozitStranku"});
  AddItems(AddMenu(vlozit, "mPocetStranek", "Počet stránek"), {"dfsd1", "Dalstrnka1", "Pedchozstrnka1", "Celkovpoet1"});
  AddItems(vlozit, {"mCas", "mDatum", "mDatumCas", "mDatumcasDialog", "mHyperLink"});
  AddItems(AddMenu(vlozit, "mSouborVlozit", "Soubor"), {"Text1", "Cel1"});
  AddItems(vlozit, {"mCestaKSouboru"});

  QMenu* format = AddMenu(nullptr, "mFormat", "Formát");
  AddItems(format, {"mPismo", "mBarva", "mOdstavec", "mOdrazky", "mTabulatory", "mOhraniceni", "mStranka", "-"});
  AddItems(AddMenu(format, "mVelikostPisma", "Velikost písma"),
           {"mMalaPismena", "mVelkaPismena", "-", "mZvetsit", "mZmensit"});
  AddItems(AddMenu(format, "mZarovnani", "Zarovnání"), {"Vlevo", "Stred", "Vpravo", "DoBLoku"});
  AddItems(AddMenu(format, "mEfekty", "Efekty"),
           {"Tucne", "Kurziva", "Podtrzene", "Preskrtnute", "DolniIndex", "HorniIndex"});
  AddItems(format, {"-", "mNaKonec", "mNaZacatek", "-", "mZvetsitOdsazeni", "mZmensitOdsazeni"});

  QMenu* tabulka = AddMenu(nullptr, "mTabulka", "Tabulka");
  AddItems(AddMenu(tabulka, "mTabulkaVlozit", "Vložit"), {"mVlozitTabulku", "PridatCloupec", "PridatRadek"});
  AddItems(AddMenu(tabulka, "mTabulkaOdstranit", "Odstanit"), {"mSmazatTabulku", "SmazatSloupec", "SmazatRadek"});
  AddItems(AddMenu(tabulka, "mTabulkaOznacit", "Označit"),
           {"mOznacitTabulku", "mOznacitSloupec", "mOznacitRadek", "mOznacitBunku"});
  AddItems(tabulka, {"-", "RozdelitRadek", "SloucitBunky"});

  AddItems(AddMenu(nullptr, "mNastroje", "Nástroje"),
           {"mMoznosti", "mPravopis", "mPocetZnaku", "mCislaSlovy", "mObsahSchranky", "mKalkulacka"});

  // The help menu stands at the right end of the menu bar, in a bar of its own in the corner.
  auto* helpBar = new QMenuBar(menuBar());
  helpBar->setObjectName(QStringLiteral("mNapovedaBar"));
  // Added to the corner bar directly, because AddMenu with a null parent would put it on the main
  // menu bar. Its submenu below can use AddMenu again, since it has a parent.
  QMenu* napoveda = helpBar->addMenu(QStringLiteral("Nápověda"));
  napoveda->setObjectName(QStringLiteral("mNapoveda"));
  AddItems(napoveda, {"WWWZANTEditoru1", "mNovinky", "Nejnovjverze1", "-", "mPodporte", "-"});
  QMenu* kontakt = AddMenu(napoveda, "mKontaktovat", "Kontaktovat podpru");
  AddItems(kontakt, {"mZadost", "mNalezenaChyba"});
  AddItems(napoveda, {"-", "mOAplikaci"});
  menuBar()->setCornerWidget(helpBar, Qt::TopRightCorner);
}

// The editor's context menu and the one it shows over a picture.
void TForm1::CreateContextMenus() {
  m_editorMenu = new QMenu(this);
  m_editorMenu->setObjectName(QStringLiteral("pmhlavni"));
  // These are the same action objects as in the menu bar wherever the names agree, such as
  // "mPismo", so they need no separate updating.
  AddItems(m_editorMenu, {"mPismo"});
  AddItems(AddMenu(m_editorMenu, "pmVelikost", "Velikost"),
           {"pmVelikost10", "pmVelikost12", "pmVelikost14", "pmVelikost15", "pmVelikost16", "pmVelikost18",
            "pmVelikost20", "pmVelikost22", "pmVelikost24", "pmVelikost26", "pmVelikost28", "pmVelikost30",
            "pmVelikost35", "pmVelikost40", "pmVelikost50", "pmVelikost60", "pmVelikost72"});
  AddItems(AddMenu(m_editorMenu, "pmStyl", "Styl"),
           {"Tucne", "Kurziva", "Podtrzene", "Preskrtnute", "DolniIndex", "HorniIndex"});
  AddItems(AddMenu(m_editorMenu, "pmZarovnani", "Zarovnání"), {"Vlevo", "Stred", "Vpravo", "DoBLoku"});
  AddItems(AddMenu(m_editorMenu, "pmRadkovani", "Řádkování"), {"pmRadkovani10", "pmRadkovani15", "pmRadkovani20"});
  AddItems(m_editorMenu, {"mOdstavec", "pmCislovani"});
  AddItems(AddMenu(m_editorMenu, "pmVelikostPisma", "Velikost písma"), {"pmZmensitPismo", "pmZvetsitPismo"});
  AddItems(m_editorMenu, {"mHyperLink", "avlozit"});
  QWidget* editor = m_editor->Widget();
  // With this policy the widget emits customContextMenuRequested and shows no menu of its own. The
  // signal gives a position in the widget's coordinates, while popup wants screen coordinates,
  // hence the mapping.
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editor, &QWidget::customContextMenuRequested, this,
          [this, editor](const QPoint& at) { m_editorMenu->popup(editor->mapToGlobal(at)); });
  m_pictureMenu = new QMenu(this);
  m_pictureMenu->setObjectName(QStringLiteral("pmobrazek"));
  AddItems(m_pictureMenu, {"mStyl1", "mStyl2", "mStyl3", "mStyl4", "mStyl5", "-", "mPodText"});
}

// Needs m_toolBarMenu, so CreateMenus must have run. The names follow the rules of AddItems: '-'
// makes a separator and an unknown name is skipped. The object name serves as the key in
// m_toolBars and is also what QMainWindow uses to recognise a bar when it saves and restores the
// layout, so it should stay unique and unchanged.
QToolBar* TForm1::AddToolBar(const char* objectName, const char* caption, std::initializer_list<const char*> names) {
  QToolBar* bar = addToolBar(QString::fromUtf8(caption));
  bar->setObjectName(QString::fromLatin1(objectName));
  bar->setIconSize(QSize(22, 22));
  for (const char* name : names) {
    if (name[0] == '-') bar->addSeparator();
    else if (QAction* action = Action(name)) bar->addAction(action);
  }
  // Qt supplies this checkable action and keeps it in step with the bar's visibility. For the bar
  // "ohrani" it is named "ohraniCheck".
  QAction* toggle = bar->toggleViewAction();
  toggle->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Check"));
  toggle->setText(QString::fromUtf8(caption));
  m_toolBarMenu->addAction(toggle);
  m_toolBars[bar->objectName()] = bar;
  return bar;
}

// Hangs a menu on the button that the bar made for an action. The action must already be on this
// bar; if it isn't, there is no button and the call does nothing. The menu belongs to the button
// and is deleted with it.
void TForm1::AddDropDown(QToolBar* bar, const char* buttonAction, const char* menuName,
                         std::initializer_list<const char*> names) {
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(Action(buttonAction)));
  if (button == nullptr) return;
  auto* menu = new QMenu(button);
  menu->setObjectName(QString::fromLatin1(menuName));
  AddItems(menu, names);
  button->setMenu(menu);
  // Clicking the button itself still triggers its action; only the arrow beside it opens the menu.
  button->setPopupMode(QToolButton::MenuButtonPopup);
}

void TForm1::CreateToolBars() {
  QToolBar* standard = AddToolBar(
      "ToolBarStandart", "Standartní",
      {"mNovy", "mOtevrit", "mUlozit", "mUlozitJako", "mTisk", "Nhledpedtiskem1", "-", "mPravopis", "avlozit",
       "akopirovat", "avyjmout", "azpet", "avpred", "ahledat", "anahradit", "-", "mDatum", "mDatumCas", "mCas",
       "mHyperLink", "mObsahTextu", "VytvoritTabulku", "mLupa", "mridici", "mZmensitOdsazeni", "mZvetsitOdsazeni"});
  // Starts a second row for the bars created after this point, which leaves the standard bar alone
  // on the first. The drop-downs below are unaffected, as they only change buttons already on
  // their bar.
  addToolBarBreak();
  AddDropDown(standard, "mOtevrit", "pmOtevrit",
              {"Otevtskonvertorem1", "mOtevritInternet", "JenProCteni", "Suritmiparametry2"});
  AddDropDown(standard, "mUlozit", "pmUlozit", {"jakoHTML1", "JakoPDF1"});
  AddDropDown(standard, "avlozit", "pmVlozit", {"mNenaformatovany"});
  AddDropDown(standard, "mLupa", "pmLupa", {"mZoom25", "mZoom50", "mZoom75", "mZoom100", "mZoom150", "mZoom200"});
  // The button gets a name of its own so that it can be found as a widget, apart from the action
  // "mridici".
  if (QWidget* button = standard->widgetForAction(Action("mridici"))) button->setObjectName(QStringLiteral("tbridici"));

  QToolBar* format = AddToolBar("mToolBarFormat", "Formát",
                                {"Tucne", "Kurziva", "Podtrzene", "Preskrtnute", "HorniIndex", "DolniIndex", "-",
                                 "Vlevo", "Stred", "Vpravo", "DoBLoku", "-", "Orazky", "cislene", "tbRadkovani", "-",
                                 "cbpismo", "cbbarva"});
  AddDropDown(format, "tbRadkovani", "pmRadkovaniTlacitko",
              {"mRadkovani10", "mRadkovani15", "mRadkovani20", "mRadkovani25", "mRadkovani30", "-", "mRadkovaniDalsi"});
  AddDropDown(format, "cbpismo", "pmBarvaPisma", {"cbpismoAuto", "-", "cbpismoDalsi"});
  AddDropDown(format, "cbbarva", "pmBarvaPozadi", {"cbbarvaAuto", "-", "cbbarvaDalsi"});
  // Called after the bar has its buttons, so the two boxes stand at its right end, after
  // "cbbarva".
  CreateFormatBoxes(format);
  AddToolBar("ohrani", "Ohraničení",
             {"DolniOznaceni", "LevyOznaceni", "PravyOznaceni", "HorniOznaceni", "ZadneOznaceni", "VsechnoOznaceni"});
  AddToolBar("tbtabulka", "Tabulka",
             {"VytvoritTabulku", "PridatRadek", "SmazatRadek", "SmazatSloupec", "PridatCloupec", "RozdelitRadek",
              "SloucitBunky"});
}

// The font name and size boxes; they act on the editor's attributes, which the editor itself provides.
void TForm1::CreateFormatBoxes(QToolBar* bar) {
  auto* fontName = new QFontComboBox(bar);
  fontName->setObjectName(QStringLiteral("FontCombo"));
  fontName->setMaxVisibleItems(15);
  fontName->setCurrentFont(QFont(QStringLiteral("Times New Roman")));
  auto* fontSize = new QComboBox(bar);
  fontSize->setObjectName(QStringLiteral("FontSizeCombo"));
  // The list holds the sizes 6 to 72 without gaps, so the text "12" chosen below matches the entry
  // at index 6.
  for (int size = 6; size <= 72; ++size) fontSize->addItem(QString::number(size));
  fontSize->setCurrentText(QStringLiteral("12"));
  const QString hint = QStringLiteral("Písmo") + QString::fromUtf8(kLaterHint);
  // The casts give both list elements the same type, without which the initializer list could not
  // be deduced.
  for (QWidget* box : {static_cast<QWidget*>(fontName), static_cast<QWidget*>(fontSize)}) {
    box->setToolTip(hint);
    box->setStatusTip(hint);
    box->setEnabled(false);
  }
  bar->addWidget(fontName);
  bar->addWidget(fontSize);
}

// Places the editor at splitter index 0 and the assistant at index 1; the stretch factors and
// sizes below rely on that order. Both pages are built here, so the actions they show must exist
// already.
void TForm1::CreateCentralArea() {
  m_splitter = new QSplitter(Qt::Horizontal, this);
  m_splitter->setObjectName(QStringLiteral("Splitter1"));
  m_splitter->addWidget(m_editor->Widget());
  m_assistant = new QTabWidget(m_splitter);
  m_assistant->setObjectName(QStringLiteral("pcpomocnik"));
  m_assistant->addTab(CreateFavouritesPage(), QStringLiteral("Oblíbené"));
  m_assistant->addTab(CreatePreviewPage(), QStringLiteral("Rychlý náhled"));
  // Index 1 is the preview page, because the favourites page was added first.
  m_assistant->setCurrentIndex(1);
  m_splitter->addWidget(m_assistant);
  // When the window is resized the editor takes the change in width and the assistant keeps its
  // own.
  m_splitter->setStretchFactor(0, 1);
  m_splitter->setStretchFactor(1, 0);
  // At the constructor's width of 900 this gives the editor 620 and the assistant 280.
  m_splitter->setSizes({width() - kAssistantWidth, kAssistantWidth});
  // The splitter isn't the central widget itself: it is handed to CreateRulerArea with the editor
  // and the "mPravitko" action, and the widget that returns becomes the central one.
  setCentralWidget(CreateRulerArea(*m_editor, m_splitter, Action("mPravitko")));
}

QWidget* TForm1::CreateFavouritesPage() {
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("tsOblibene"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(PageHeader(QStringLiteral("ZANT Editor"),
                               QStringLiteral("Mějte po ruce dokumenty, který často používáte")));
  m_favourites = new QListWidget(page);
  m_favourites->setObjectName(QStringLiteral("ListBox1"));
  // A double click takes the same path as the "Button4" command. The clicked item isn't passed on,
  // as the handler has no parameter.
  connect(m_favourites, &QListWidget::itemDoubleClicked, this, [this] { Button4Click(); });
  // Under this policy Qt builds the context menu from the actions added to the widget, so adding
  // the action below is enough and no popup code is needed.
  m_favourites->setContextMenuPolicy(Qt::ActionsContextMenu);
  m_favourites->addAction(Action("Otevtskonvertorem2"));
  layout->addWidget(m_favourites, 1);
  auto* buttons = new QHBoxLayout();
  for (const char* name : {"Button3", "bsmazat", "Button4"}) {
    auto* button = new QToolButton(page);
    // The button takes text, tooltip and enabled state from the action and triggers it when
    // clicked, so it needs no connection of its own. The suffix in the object name, as in
    // "Button3Button", keeps it distinct from the action "Button3".
    button->setDefaultAction(Action(name));
    button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  return page;
}

QWidget* TForm1::CreatePreviewPage() {
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("tsNahled"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(PageHeader(QStringLiteral("ZANT Editor"), QStringLiteral("Rychlý náhled tisku")));
  // An editor may return no preview widget; the page then holds only its header. Otherwise the
  // stretch of 1 gives the preview the height the header leaves.
  if (QWidget* preview = m_editor->PreviewWidget()) layout->addWidget(preview, 1);
  return page;
}

// Creates panels 0 to 4. The first four keep a minimum width and don't stretch; the last is bold
// and takes the remaining width, so a long hint has the most room.
void TForm1::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  for (int i = 0; i < 5; ++i) {
    m_panels[i] = new QLabel(bar);
    m_panels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    // Without tracking, Qt reports mouse moves only while a button is held. The setting isn't
    // inherited and the labels cover parts of the bar, so both the labels and the bar need it,
    // together with the window's eventFilter.
    m_panels[i]->setMouseTracking(true);
    m_panels[i]->installEventFilter(this);
    if (i < 4) {
      m_panels[i]->setMinimumWidth(kCountPanelWidth);
      bar->addWidget(m_panels[i]);
    } else {
      QFont bold = m_panels[i]->font();
      bold.setBold(true);
      m_panels[i]->setFont(bold);
      m_panels[i]->setMinimumWidth(kHintPanelWidth);
      m_panels[i]->setContentsMargins(2, 1, 0, 0);
      bar->addWidget(m_panels[i], 1);
    }
  }
  bar->setMouseTracking(true);
  bar->installEventFilter(this);
  m_statusMenu = new QMenu(bar);
  m_statusMenu->setObjectName(QStringLiteral("pmStatusBar"));
  m_statusMenu->addAction(Action("Skrt1"));
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(bar, &QWidget::customContextMenuRequested, this,
          [this, bar](const QPoint& at) { m_statusMenu->popup(bar->mapToGlobal(at)); });
}

// Builds the tray icon and its menu but doesn't show it. The menu is parented to the window
// because QSystemTrayIcon doesn't take ownership of its context menu.
void TForm1::CreateTray() {
  m_tray = new QSystemTrayIcon(windowIcon(), this);
  m_tray->setObjectName(QStringLiteral("ikona"));
  m_tray->setToolTip(QStringLiteral("ZANT Editor"));
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("pmIkona"));
  menu->addAction(Action("kjhg1"));
  menu->addAction(Action("Ukonit1"));
  m_tray->setContextMenu(menu);
  connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // A single and a double click both lead to kjhg1Click; other reasons, such as a middle click
    // or the request for the context menu, are ignored here.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) kjhg1Click();
  });
}

}  // namespace zant
