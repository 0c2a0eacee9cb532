// The editing, formatting, view, picture and insert commands of the main window that work on the editor
// itself. Each change of the document is one undo step; the enabled states follow the selection, the
// clipboard, read-only and the protection of the whole text.
#include "FormatCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStringDecoder>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <climits>
#include <memory>
#include <vector>

#include "MessageBoxes.h"
#include "ShellServices.h"
#include "ToolCommands.h"
#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPClipboard.h"
#include "WPDispatcher.h"
#include "WPEditRecorder.h"
#include "WPOBJ_Image.h"
#include "WPParagraphCommands.h"
#include "WPRichText.h"
#include "WPTableEdit.h"
#include "WPTextCodec.h"
#include "mainForm.h"
#include "EditorDocument.h"

namespace zant {

// Connects the window's named actions to the editor core and keeps their enabled states and the
// font boxes in step with it. InstallFormatCommands creates one command object, whose Install runs
// the binding groups and finishes with the state connections, because the first refresh reads what
// the groups have collected. A document command usually passes through BindEdit, which checks that
// editing is allowed and puts an undo break on both sides; the colour buttons and font boxes make
// the same check and breaks themselves. Editor and clipboard signals then lead back to
// RefreshStates and ShowFontOfCursor. The table of rule bits, the list of bound edit commands and
// the whole-text flag together decide what is enabled.
const char* const kPictureFileFilter =
    "Graphic Files (*.BMP,*.WMF,*.JPG)|*.BMP;*.WMF;*.EMF;*.JPG;*.JPEG;*.PNG;*.GIF|";

namespace {

// The hook lives in a function-local static, so it is shared by the whole program and starts out
// empty. ChooseColour reads it on each call, so a hook set later takes effect from the next dialog
// on.
TColorDialogHook& ColorHook() {
  static TColorDialogHook hook;
  return hook;
}

// The colour goes in as the dialog's starting value and comes out as the choice. When Qt's dialog
// is cancelled it returns an invalid colour; the argument then keeps its value and the result is
// false, so callers change nothing.
bool ChooseColour(QWidget* parent, QColor& colour) {
  if (ColorHook()) return ColorHook()(parent, colour);
  const QColor chosen = QColorDialog::getColor(colour, parent);
  if (!chosen.isValid()) return false;
  colour = chosen;
  return true;
}

// Colours of attributes: red + green × 256 + blue × 65536.
uint32_t EngineColour(const QColor& colour) {
  // Red is in the lowest byte, the reverse of QRgb, so a QRgb value cannot be passed on directly.
  // Red 255, green 128, blue 0 gives 255 + 128 × 256 = 33023. The mBarva command takes such a
  // value apart again with the same shifts.
  return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
         (static_cast<uint32_t>(colour.blue()) << 16);
}

constexpr uint32_t kControlCharacterViews = ViewBit(TWPViewOption::wpShowCR) | ViewBit(TWPViewOption::wpShowFF) | ViewBit(TWPViewOption::wpShowNL) |
                                            ViewBit(TWPViewOption::wpShowSPC) | ViewBit(TWPViewOption::wpShowHardSPC) | ViewBit(TWPViewOption::wpShowTAB);
// A file inserted as text is read up to this size.
constexpr qint64 kMaxInsertedFile = 64 * 1024 * 1024;
// The image objects' limit for a picture file.
constexpr qint64 kMaxPictureFile = 256 * 1024 * 1024;
// Line spacing in the units of the paragraph dialog: 240 is single spacing.
constexpr int kSingleSpacing = 240;
// Border side bits of a paragraph: left, top, right, bottom.
constexpr int kAllBorderSides = 15;

// Rules of the enabled states kept here.
enum : unsigned {
  // Bits of one row add up as conditions: each can only switch an action off, and the action is
  // enabled when no bit objects. RefreshStates evaluates them.
  kRuleEdit = 1u << 0,       // changes the document: off while it is read-only
  kRuleSelection = 1u << 1,  // needs selected text
  kRulePaste = 1u << 2,      // needs something on the clipboard the editor can paste
  kRuleWholeText = 1u << 3,  // off while the whole text is protected
  kRuleUndo = 1u << 4,
  kRuleRedo = 1u << 5,
};

struct TStateRow {
  const char* Name;  // an action of the window, or a submenu's item
  unsigned Rules;
};

constexpr unsigned E = kRuleEdit;
constexpr unsigned W = kRuleWholeText;
// An action listed here follows its row alone, even when it was also bound with BindEdit. Names
// that the window does not have are skipped. Copying has no edit rule and so stays available in a
// read-only document, while undo and redo ask the core whether there is a step to take.
const TStateRow kStateRows[] = {
    {"avlozit", E | kRulePaste | W},
    {"mNenaformatovany", E | kRulePaste},
    {"mVlozitSpecial", E | W},
    {"akopirovat", kRuleSelection | W},
    {"avyjmout", E | kRuleSelection | W},
    {"mVybratKopirovat", E},
    {"azpet", kRuleUndo | W},
    {"avpred", kRuleRedo | W},
    {"anahradit", E | W},
    {"mPravopis", E | W},
    {"mPismo", E | W},
    {"mBarva", E},
    {"mMalaPismena", E | kRuleSelection | W},
    {"mVelkaPismena", E | kRuleSelection | W},
    {"mZvetsitOdsazeni", E | W},
    {"mZmensitOdsazeni", E | W},
    {"mZvetsit", E},
    {"mZmensit", E},
    {"pmZvetsitPismo", E},
    {"pmZmensitPismo", E},
    {"mChranenyOznaceny", E},
    {"cbpismo", E},
    {"cbbarva", E},
    {"tbRadkovani", E},
    // Vložit
    {"Konec1", E},
    {"mObrazek", E | W},
    {"Horizontlnra1", E},
    {"mZakladniZnakyItem", E | W},
    {"mSymboly", E},
    {"mZahlaviItem", E},
    {"mZapatiItem", E},
    {"mVlozitStranku", E},
    {"mPocetStranekItem", E},
    {"mCas", E | W},
    {"mDatum", E | W},
    {"mDatumCas", E | W},
    {"mDatumcasDialog", E | W},
    {"mHyperLink", E | W},
    {"mSouborVlozitItem", E | W},
    {"mCestaKSouboru", E | W},
    // Picture menu
    {"mStyl1", E}, {"mStyl2", E}, {"mStyl3", E}, {"mStyl4", E}, {"mStyl5", E}, {"mPodText", E},
};

// The styles of the picture menu: wrap mode and position mode.
struct TPictureStyle {
  const char* Name;
  int Wrap;
  int Position;
};
// Each row becomes one command in InstallPictureCommands, which hands the two numbers to SetWrap
// and SetPositionMode. mPodText is not a row because it toggles a flag and leaves both modes
// alone.
constexpr TPictureStyle kPictureStyles[] = {
    {"mStyl1", 0, 1}, {"mStyl2", 4, 1}, {"mStyl3", 4, 1}, {"mStyl4", 4, 2}, {"mStyl5", 0, 1}};

// The colours offered in the drop-downs of the colour buttons.
struct TPaletteColour {
  QRgb Value;
  const char* Name;
};
// The order is the order on screen: PaletteAction lays the entries out eight to a row, so the
// ninth, 0xC0C0C0, starts the second row. The values carry no alpha; QColor::fromRgb ignores it
// and gives opaque colours.
constexpr TPaletteColour kPalette[] = {
    {0x000000, "Černá"},       {0x800000, "Tmavě červená"}, {0x008000, "Zelená"},  {0x808000, "Olivová"},
    {0x000080, "Tmavě modrá"}, {0x800080, "Fialová"},       {0x008080, "Modrozelená"}, {0x808080, "Šedá"},
    {0xC0C0C0, "Stříbrná"},    {0xFF0000, "Červená"},       {0x00FF00, "Světle zelená"}, {0xFFFF00, "Žlutá"},
    {0x0000FF, "Modrá"},       {0xFF00FF, "Purpurová"},     {0x00FFFF, "Azurová"}, {0xFFFFFF, "Bílá"},
};

// A picture file into an image object: the kind from the file's first bytes, metafiles by their name.
bool LoadPicture(TWPOImage& picture, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // The span only points into the byte array, which therefore has to stay alive and unchanged
  // until LoadPictureData returns.
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                      static_cast<size_t>(bytes.size()));
  TWPGraphicKind kind = TWPGraphicKind::None;
  // The signature outranks the file name, so a PNG saved with a .jpg ending is still loaded as
  // PNG. Only data that matches none of the four signatures goes to LoadFromFile, which gets the
  // path.
  if (bytes.startsWith("\x89PNG")) kind = TWPGraphicKind::Png;
  else if (bytes.startsWith("GIF8")) kind = TWPGraphicKind::Gif;
  else if (bytes.startsWith("\xFF\xD8")) kind = TWPGraphicKind::Jpeg;
  else if (bytes.startsWith("BM")) kind = TWPGraphicKind::Bitmap;
  if (kind != TWPGraphicKind::None) return picture.LoadPictureData(kind, data);
  return picture.LoadFromFile(path.toStdString());
}

// Null is accepted and counts as no picture, so lookup results can be passed in without a check of
// their own.
bool IsPicture(const TWPTextObj* object) { return object != nullptr && object->ObjType() == wpobjImage; }

// Changes letters of the selection in place: every character keeps its attributes, every object stays.
bool ConvertSelectionCase(TWPEditorCore& core, bool upper) {
  // Works by replacing single code units and never changes the length of a paragraph, so the
  // positions taken from the selection at the start stay valid through the whole loop. Returns
  // false when editing is not allowed or nothing is selected. Letters whose other case needs more
  // than one character, such as ß, stay as they are, because QChar maps one character to one.
  TWPRTFDataCursor& cursor = core.Cursor();
  if (!core.EditingAllowed() || !cursor.SelectionExists(true)) return false;
  const TWPPosition start = cursor.SelStart();
  const TWPPosition end = cursor.SelEnd();
  const auto convert = [upper](char32_t c) { return upper ? QChar::toUpper(c) : QChar::toLower(c); };
  TWPCoreUpdateGuard guard(core);
  TWPUndoGroup group(&core.Document());
  // Walks from the paragraph of the selection's start to that of its end. With a selection from
  // index 3 of one paragraph to index 5 of the next but one, it converts the first from 3 to its
  // end, the middle one whole, and places 0 to 4 of the last.
  for (TParagraph* p = start.Paragraph; p != nullptr; p = p->NextInDocument()) {
    const int from = p == start.Paragraph ? start.Index : 0;
    const int to = std::min(p == end.Paragraph ? end.Index : p->CharCount(), p->CharCount());
    bool changed = false;
    for (int i = from; i < to; ++i) {
      const char16_t c = p->CharItem(i);
      // A character outside the basic plane takes two places and is converted as a whole. Both
      // halves must lie inside the selected range; a pair cut by its end is left alone by the
      // surrogate test below. The halves are written back only when the result again needs two
      // places, since a shorter one would leave half a character behind. The extra step of the
      // index passes over the low half.
      if (QChar::isHighSurrogate(c) && i + 1 < to && QChar::isLowSurrogate(p->CharItem(i + 1))) {
        const char32_t mapped = convert(QChar::surrogateToUcs4(c, p->CharItem(i + 1)));
        if (QChar::requiresSurrogates(mapped)) {
          p->ReplaceCharItem(i, QChar::highSurrogate(mapped));
          p->ReplaceCharItem(i + 1, QChar::lowSurrogate(mapped));
        }
        ++i;
        changed = true;
        continue;
      }
      if (c < u' ' || QChar::isSurrogate(c)) continue;  // object places, breaks and stray halves stay
      const char32_t mapped = convert(c);
      // The result must fit the one place that the letter occupies; a mapping that would need two
      // units is dropped.
      if (mapped != c && !QChar::requiresSurrogates(mapped)) {
        p->ReplaceCharItem(i, static_cast<char16_t>(mapped));
        changed = true;
      }
    }
    // Reported once for a paragraph after all its letters are done, and not at all for a paragraph
    // where nothing was converted.
    if (changed) core.EditDone(p);
    if (p == end.Paragraph) break;
  }
  return true;
}

// The text of a file as lines, each ended by CR LF: UTF-8 when the bytes are UTF-8, else the 8-bit text of
// the editor's code page.
QString FileAsLines(const QByteArray& bytes, int codePage) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  // Qt's decoder returns a deferred result; the conversion to QString is what runs it. The error
  // state below is therefore meaningful only after this line.
  QString text = utf8.decode(bytes);
  // A single invalid sequence makes the whole file count as 8-bit text, and it is decoded again
  // from the original bytes. Plain ASCII passes as UTF-8.
  if (utf8.hasError()) {
    text = QString::fromStdU16String(
        CodePageCodec().Decode(codePage, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
  }
  // The pairs go first; replacing lone CR first would turn each CR LF into two line ends. "a CR LF
  // b CR c" becomes three lines parted by LF, and leaves the function with CR LF after each of a,
  // b and c.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  // Without this exit an empty file would come back as one empty line.
  if (text.isEmpty()) return text;
  // Removes just one final line end, because the return line adds one to every text. "a LF" and
  // "a" both give one line, while "a LF LF" keeps its blank second line.
  if (text.endsWith(u'\n')) text.chop(1);
  return text.replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Lives as long as its QObject owner. The bound lambdas hold this and references to the colour
// button members, so the object must stay at one address, which a QObject does since it can be
// neither copied nor moved. It looks the core up afresh on each use and keeps no pointer to it.
class TFormatCommands : public QObject {
 public:
  TFormatCommands(TForm1& window, QObject* owner) : QObject(owner), m_window(window) {}

  // The cast is dereferenced without a test. InstallFormatCommands establishes the precondition by
  // creating this object only when the editor widget is a TWPRichText.
  TWPRichText& RichText() const { return *qobject_cast<TWPRichText*>(m_window.Editor().Widget()); }
  TWPEditorCore& Core() const { return RichText().Core(); }

  // InstallStates has to be last: it ends with a first RefreshStates, which needs m_editCommands
  // filled and the font boxes found by the steps before it.
  void Install() {
    InstallColours();
    InstallFontBoxes();
    InstallTextCommands();
    InstallViewCommands();
    InstallPictureCommands();
    InstallInsertCommands();
    InstallStates();
  }

 private:
  void Bind(const char* name, std::function<void()> command) { BindCommand(m_window, name, this, std::move(command)); }
  // A command that changes the document: its own undo step, nothing while editing is not allowed.
  void BindEdit(const char* name, std::function<void()> command) {
    // Remembers the action so that RefreshStates can switch it off in a read-only document. The
    // entry may be null when the window lacks the action, which is why that loop tests for null.
    m_editCommands.push_back(Action(name));
    Bind(name, [this, command = std::move(command)] {
      // Tested again when the command runs, so the result does not depend on the enabled state
      // being up to date. The two breaks keep the change from merging with typing before or after
      // it.
      if (!Core().EditingAllowed()) return;
      Core().UndoBreak();
      command();
      Core().UndoBreak();
    });
  }
  // The window's own lookup goes first; items it does not know, such as those of submenus, are
  // then sought among its children by object name. Returns null when neither finds one.
  QAction* Action(const char* name) const {
    if (QAction* action = m_window.Action(name)) return action;
    return m_window.findChild<QAction*>(QString::fromLatin1(name));
  }
  QMenu* Menu(const char* name) const { return m_window.findChild<QMenu*>(QString::fromLatin1(name)); }
  void Warn(const QString& text) const { MessageDlg(text, TMsgDlgType::mtWarning, mbOK); }

  // ------------------------------------------------------------------ colours
  struct TColourButton {
    QAction* Action = nullptr;
    QIcon Base;
    int Code = 0;
    QColor Colour;  // invalid: automatic
  };

  // An invalid colour means automatic: the attribute is deleted instead of being set to some
  // default value. Any code other than WPAT_CharColor is treated as the background. Undo breaks
  // are left to the callers, ChooseButtonColour and BindEdit.
  void ApplyColour(int code, const QColor& colour) {
    TWPEditorCore& core = Core();
    TWPAbstractCharParAttrInterface& attrs = CurrentAttributes(core);
    attrs.BeginUpdate();
    if (!colour.isValid()) {
      attrs.DeleteValue(code);
    } else if (code == WPAT_CharColor) {
      attrs.SetColor(EngineColour(colour));
    } else {
      attrs.SetBKColor(EngineColour(colour));
    }
    attrs.EndUpdate();
    core.EditDone(core.Cursor().ActiveParagraph());
  }

  void ShowColour(TColourButton& button) {
    // Starts from the untouched base icon each time, so a new bar never lies over an old one. A
    // missing icon is replaced by a transparent picture. In a 22 by 22 pixmap the bar is max(3, 22
    // / 6) = 3 high and begins at row 19. Automatic is shown as black.
    QPixmap picture = button.Base.pixmap(QSize(22, 22));
    if (picture.isNull()) picture = QPixmap(22, 22), picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const int bar = std::max(3, picture.height() / 6);
    const QColor shown = button.Colour.isValid() ? button.Colour : QColor(Qt::black);
    painter.fillRect(QRect(1, picture.height() - bar, picture.width() - 2, bar), shown);
    painter.end();
    button.Action->setIcon(QIcon(picture));
  }

  // The common path for the button, its palette and its two menu items. The check comes before the
  // colour is remembered, so the bar on the button does not change to a colour that was refused.
  // These callers are bound with plain Bind because the breaks are made here.
  void ChooseButtonColour(TColourButton& button, const QColor& colour) {
    if (!Core().EditingAllowed()) return;
    button.Colour = colour;
    ShowColour(button);
    Core().UndoBreak();
    ApplyColour(button.Code, colour);
    Core().UndoBreak();
  }

  // The menu is the parent of the widget and the action, so nothing has to be deleted here. The
  // button is captured by reference and must outlive the menu's clicks; it is a member of the
  // command object.
  QWidgetAction* PaletteAction(QMenu* menu, TColourButton& button, const QString& prefix) {
    auto* palette = new QWidget(menu);
    palette->setObjectName(prefix + QStringLiteral("Paleta"));
    auto* grid = new QGridLayout(palette);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    int index = 0;
    for (const TPaletteColour& entry : kPalette) {
      auto* swatch = new QToolButton(palette);
      swatch->setObjectName(prefix + QStringLiteral("Barva%1").arg(index));
      swatch->setAutoRaise(true);
      QPixmap fill(14, 14);
      fill.fill(QColor::fromRgb(entry.Value));
      QPainter frame(&fill);
      frame.setPen(palette->palette().color(QPalette::Mid));
      // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
      // height. The rectangle is therefore reduced to 13 by 13, which frames the 14 by 14 swatch
      // exactly.
      frame.drawRect(fill.rect().adjusted(0, 0, -1, -1));
      frame.end();
      swatch->setIcon(QIcon(fill));
      swatch->setToolTip(QString::fromUtf8(entry.Name));
      const QColor colour = QColor::fromRgb(entry.Value);
      connect(swatch, &QToolButton::clicked, this, [this, menu, &button, colour] {
        // A click on a widget inside a menu does not close the menu by itself as a click on an
        // ordinary item does.
        menu->hide();
        ChooseButtonColour(button, colour);
      });
      // Eight columns: index 10 lands in row 1, column 2, both counted from zero.
      grid->addWidget(swatch, index / 8, index % 8);
      ++index;
    }
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(palette);
    return action;
  }

  void InstallColourButton(TColourButton& button, const char* name, const char* menuName, const char* automatic,
                           const char* more, int code) {
    button.Action = Action(name);
    if (button.Action == nullptr) return;
    // The icon must be saved before ShowColour below, which replaces the action's icon with the
    // painted one.
    button.Base = button.Action->icon();
    button.Code = code;
    // The text button starts with explicit black, the background button with an invalid colour. A
    // first click on the background button therefore removes the background instead of setting
    // one.
    if (code == WPAT_CharColor) button.Colour = QColor(Qt::black);
    ShowColour(button);
    Bind(name, [this, &button] { ChooseButtonColour(button, button.Colour); });
    Bind(automatic, [this, &button] { ChooseButtonColour(button, QColor()); });
    Bind(more, [this, &button] {
      QColor colour = button.Colour.isValid() ? button.Colour : QColor(Qt::black);
      if (ChooseColour(&m_window, colour)) ChooseButtonColour(button, colour);
    });
    if (QMenu* menu = Menu(menuName)) {
      const QList<QAction*> items = menu->actions();
      // The palette goes in behind the menu's first item. With fewer than two items the pointer is
      // null, and insertAction then appends.
      QAction* before = items.size() > 1 ? items[1] : nullptr;
      menu->insertAction(before, PaletteAction(menu, button, QString::fromLatin1(name)));
    }
  }

  void InstallColours() {
    InstallColourButton(m_text, "cbpismo", "pmBarvaPisma", "cbpismoAuto", "cbpismoDalsi", WPAT_CharColor);
    InstallColourButton(m_background, "cbbarva", "pmBarvaPozadi", "cbbarvaAuto", "cbbarvaDalsi", WPAT_CharBGColor);
    BindEdit("mBarva", [this] {
      QColor colour = m_text.Colour.isValid() ? m_text.Colour : QColor(Qt::black);
      int index = 0;
      // The attribute holds an index into the document's colour table, not the colour. When the
      // current attributes give no value, the dialog opens with the text button's colour. The
      // button's own colour is not changed by this command.
      if (CurrentAttributes(Core()).GetValue(WPAT_CharColor, index)) {
        const uint32_t value = Core().Document().Props()->ColorAt(index);
        colour = QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
      }
      if (ChooseColour(&m_window, colour)) ApplyColour(WPAT_CharColor, colour);
    });
  }

  // ------------------------------------------------------------------ font boxes
  void InstallFontBoxes() {
    m_fontName = m_window.findChild<QFontComboBox*>(QStringLiteral("FontCombo"));
    m_fontSize = m_window.findChild<QComboBox*>(QStringLiteral("FontSizeCombo"));
    if (m_fontName != nullptr) {
      m_fontName->setToolTip(QStringLiteral("Písmo"));
      m_fontName->setStatusTip(m_fontName->toolTip());
      m_fontName->setEnabled(true);
      // The activated signal comes only from a choice by the user, so names written into the box
      // by ShowFontOfCursor do not come back as commands. A typed name is applied on Enter.
      connect(m_fontName, &QComboBox::activated, this, [this] { ApplyFontName(m_fontName->currentText()); });
      if (QLineEdit* edit = m_fontName->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, [this] { ApplyFontName(m_fontName->currentText()); });
    }
    if (m_fontSize != nullptr) {
      m_fontSize->setToolTip(QStringLiteral("Velikost písma"));
      m_fontSize->setStatusTip(m_fontSize->toolTip());
      // Has to precede the validator: lineEdit() is null while a combo box is not editable.
      // NoInsert keeps typed sizes out of the list.
      m_fontSize->setEditable(true);
      m_fontSize->setInsertPolicy(QComboBox::NoInsert);
      m_fontSize->lineEdit()->setValidator(new QIntValidator(1, 1638, m_fontSize));
      m_fontSize->setEnabled(true);
      connect(m_fontSize, &QComboBox::activated, this, [this] { ApplyFontSize(m_fontSize->currentText()); });
    }
    ShowFontOfCursor();
  }

  void ApplyFontName(const QString& name) {
    TWPEditorCore& core = Core();
    // The boxes are connected to signals and not through BindEdit, so the check and the undo
    // breaks are made here. A blank name is ignored.
    if (name.trimmed().isEmpty() || !core.EditingAllowed()) return;
    core.UndoBreak();
    CurrentAttributes(core).SetFontName(name.trimmed().toStdString());
    core.EditDone(core.Cursor().ActiveParagraph());
    core.UndoBreak();
    // Besides letting the user type on, this takes the focus from the box, which ShowFontOfCursor
    // leaves alone as long as it has it.
    RichText().setFocus(Qt::OtherFocusReason);
  }

  void ApplyFontSize(const QString& text) {
    bool number = false;
    const int points = text.trimmed().toInt(&number);
    // Text that is not a whole number, such as "abc" or an empty box, leaves the document
    // unchanged, as does zero or less.
    if (!number || points <= 0 || !Core().EditingAllowed()) return;
    Core().UndoBreak();
    RichText().SetFontSize(points);
    Core().UndoBreak();
    RichText().setFocus(Qt::OtherFocusReason);
  }

  // The boxes show the font at the cursor, or the one the selection shares; text without a font of its own
  // shows the document's default font.
  void ShowFontOfCursor() {
    TWPEditorCore& core = Core();
    TWPAbstractCharParAttrInterface& attrs = CurrentAttributes(core);
    // A box with the focus is skipped so that a name being typed is not overwritten. The blocker
    // stops the box from emitting change signals while it is filled.
    if (m_fontName != nullptr && !m_fontName->hasFocus()) {
      const QSignalBlocker block(m_fontName);
      int index = 0;
      const QString name = QString::fromStdString(attrs.GetValue(WPAT_CharFont, index)
                                                      ? core.Document().Props()->FontName(index)
                                                      : core.Document().DefaultFont().Name());
      m_fontName->setCurrentFont(QFont(name));
      // Written as text too, so the box shows the document's own font name and does not depend on
      // what setCurrentFont selects.
      m_fontName->setEditText(name);
    }
    if (m_fontSize != nullptr && !m_fontSize->hasFocus()) {
      const QSignalBlocker block(m_fontSize);
      m_fontSize->setEditText(QString::number(RichText().FontSize()));
    }
  }

  // ------------------------------------------------------------------ text commands
  void SetLineSpacing(int spacing) {
    TWPEditorCore& core = Core();
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    const std::vector<TParagraph*> paragraphs = CommandParagraphs(core);
    // The recorder is told of every paragraph before the first attribute changes, so that it can
    // still see the old values. Without a recorder the spacing is changed all the same.
    if (IWPEditRecorder* recorder = core.Document().EditRecorder()) {
      for (TParagraph* p : paragraphs) recorder->ParagraphChanged(*p);
    }
    for (TParagraph* p : paragraphs) {
      p->DeleteAttr(WPAT_SpaceBetween);
      // Converts to percent of single spacing, multiplying first because the division is between
      // integers: 360 × 100 / 240 = 150, whereas 360 / 240 would already be 1. 240 gives 100 and
      // 600 gives 250.
      p->SetAttr(WPAT_LineHeight, spacing * 100 / kSingleSpacing);
      core.EditDone(p);
    }
  }

  void ChangeFontSize(double delta) {
    const double points = RichText().FontSize() + delta;
    // A result under one point is ignored, so shrinking text of size 1 does nothing.
    if (points >= 1) RichText().SetFontSize(points);
  }

  void SetBorders(bool on) { Core().Dispatcher().Execute(wpcgTable, on ? wptcBordersOuter : wptcBordersNone); }

  void InstallTextCommands() {
    BindEdit("mMalaPismena", [this] { ConvertSelectionCase(Core(), false); });
    BindEdit("mVelkaPismena", [this] { ConvertSelectionCase(Core(), true); });
    const std::pair<const char*, int> spacings[] = {
        {"mRadkovani10", 240}, {"mRadkovani15", 360}, {"mRadkovani20", 480}, {"mRadkovani25", 600},
        {"mRadkovani30", 720}, {"pmRadkovani10", 240}, {"pmRadkovani15", 360}, {"pmRadkovani20", 480}};
    // The number is copied into the lambda by name, since the loop variable is gone when the
    // command runs.
    for (auto [name, spacing] : spacings) BindEdit(name, [this, spacing = spacing] { SetLineSpacing(spacing); });
    Bind("mRadkovaniDalsi", [this] {
      if (QAction* dialog = Action("mOdstavec")) dialog->trigger();
    });
    // The line spacing button opens its list.
    Bind("tbRadkovani", [this] {
      for (QToolBar* bar : m_window.findChildren<QToolBar*>()) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(Action("tbRadkovani")))) button->showMenu();
      }
    });
    BindEdit("mZvetsit", [this] { ChangeFontSize(1); });
    BindEdit("mZmensit", [this] { ChangeFontSize(-1); });
    BindEdit("pmZvetsitPismo", [this] { ChangeFontSize(1); });
    BindEdit("pmZmensitPismo", [this] { ChangeFontSize(-1); });
    for (int points : {10, 12, 14, 15, 16, 18, 20, 22, 24, 26, 28, 30, 35, 40, 50, 60, 72}) {
      const QByteArray name = "pmVelikost" + QByteArray::number(points);
      BindEdit(name.constData(), [this, points] { RichText().SetFontSize(points); });
    }
    // Makes its own breaks around the dialog instead of using BindEdit; its row in kStateRows
    // governs whether it is enabled.
    Bind("mPismo", [this] {
      Core().UndoBreak();
      RichText().ShowFontDialog();
      Core().UndoBreak();
    });
    BindEdit("mZvetsitOdsazeni", [this] { Core().Dispatcher().Execute(wpcgParagraph, 3); });
    BindEdit("mZmensitOdsazeni", [this] { Core().Dispatcher().Execute(wpcgParagraph, 4); });
    BindEdit("ZadneOznaceni", [this] { SetBorders(false); });
    BindEdit("VsechnoOznaceni", [this] { SetBorders(true); });
    BindEdit("mChranenyOznaceny", [this] {
      TWPAbstractCharParAttrInterface& attrs = CurrentAttributes(Core());
      attrs.BeginUpdate();
      // A checkable action has already changed its tick when its command runs, so the tick states
      // what is wanted now.
      Action("mChranenyOznaceny")->isChecked() ? attrs.StyleOn(afsProtected) : attrs.StyleOff(afsProtected);
      attrs.EndUpdate();
      Core().EditDone(Core().Cursor().ActiveParagraph());
    });
    Bind("mNaKonec", [this] { MoveTo(INT_MAX); });
    Bind("mNaZacatek", [this] { MoveTo(0); });
    const std::pair<const char*, int> selections[] = {{"mOznacitTabulku", 0}, {"mOznacitRadek", 1}, {"mOznacitBunku", 2}};
    for (auto [name, kind] : selections) {
      Bind(name, [this, kind = kind] {
        TWPRTFDataCursor& cursor = Core().Cursor();
        const bool done = kind == 0 ? cursor.SelectTable() : kind == 1 ? cursor.SelectRow() : cursor.SelectCell();
        // Listeners are told only when a table, row or cell was really selected; the repaint is
        // requested either way.
        if (done) Core().Document().Notify(wpnSelectionChanged);
        Core().Updates().Request(wpurRepaint);
      });
    }
    // A search that meets no further match ends with the window's own message.
    RichText().FindReplace().OnTextNotFound = [this](bool& tryFromStart) {
      tryFromStart = false;
      Warn(QString::fromUtf8("Další text nenalezen"));
    };
  }

  void MoveTo(int position) {
    TWPEditorCore& core = Core();
    // Text typed after the jump becomes an undo step of its own. Setting the length to zero
    // afterwards collapses any selection.
    core.UndoBreak();
    core.SetSelectionStart(position);
    core.SetSelectionLength(0);
    core.ScrollCursorIntoView();
    core.Updates().Request(wpurCursor);
  }

  // ------------------------------------------------------------------ view commands
  void SetViewBits(uint32_t bits, bool on) {
    const uint32_t options = Core().ViewOptions();
    // Only the given bits change and the other view options keep their state, so control
    // characters and page margins can be switched independently.
    Core().SetViewOptions(on ? (options | bits) : (options & ~bits));
  }

  void InstallViewCommands() {
    Bind("mridici", [this] { SetViewBits(kControlCharacterViews, Action("mridici")->isChecked()); });
    Bind("mHranice", [this] { SetViewBits(ViewBit(TWPViewOption::wpDrawPageMarginLines), Action("mHranice")->isChecked()); });
    // Word wrap: the tick before the click decides, so the first click of a fresh window keeps wrapping off.
    Bind("mLamani", [this] {
      const bool before = !Action("mLamani")->isChecked();
      Core().SetWordWrap(!before);
      // Unwrapped lines can be wider than the window and need the horizontal bar; wrapped ones do
      // not. The layout is rebuilt before the repaint so that the new line breaks are what is
      // drawn.
      Core().ScrollBars = before ? TWPScrollBars::Both : TWPScrollBars::Vertical;
      Core().ReformatNow();
      RichText().viewport()->update();
    });
    Bind("mCelyText", [this] { ProtectWholeText(Action("mCelyText")->isChecked()); });
    // Ticks stored from the last run take effect at once.
    if (QAction* controls = Action("mridici"); controls != nullptr && controls->isChecked())
      SetViewBits(kControlCharacterViews, true);
    if (QAction* margins = Action("mHranice"); margins != nullptr && margins->isChecked())
      SetViewBits(ViewBit(TWPViewOption::wpDrawPageMarginLines), true);
  }

  void ProtectWholeText(bool on) {
    // Repeating the current state must do nothing: a second switch-on would store the read-only
    // state set by the protection itself, and switching off could no longer restore the earlier
    // one.
    if (on == m_wholeText) return;
    // Set before the read-only change, because ReadonlyChanged is connected to RefreshStates,
    // which reads this flag.
    m_wholeText = on;
    if (on) {
      m_readonlyBefore = Core().Readonly();
      Core().SetReadonly(true);
    } else {
      Core().SetReadonly(m_readonlyBefore);
    }
    RefreshStates();
  }

  // ------------------------------------------------------------------ pictures
  TWPTextObj* TargetPicture() const {
    // The active object wins, then the one at the cursor, then the one just before it, which
    // covers a cursor standing directly behind a picture. Returns null when none of the three is a
    // picture.
    TWPRTFDataCursor& cursor = Core().Cursor();
    if (TWPTextObj* active = cursor.ActiveObject(); IsPicture(active)) return active;
    if (TWPTextObj* at = cursor.ObjectAtCursor(); IsPicture(at)) return at;
    if (TWPTextObj* before = cursor.ObjectBeforeCursor(); IsPicture(before)) return before;
    return nullptr;
  }

  void ChangePicture(const std::function<void(TWPTextObj&)>& change) {
    TWPTextObj* picture = TargetPicture();
    if (picture == nullptr || picture->Paragraph() == nullptr) return;
    TParagraph* paragraph = picture->Paragraph();
    // The recorder must get the object before the change, while it still has its old state. The
    // block may have no recorder; the change is then made without one. Marking the paragraph and
    // calling EditDone follow once the object has its new values.
    if (IWPUndoRecorder* recorder = UndoRecorderFor(paragraph->Block())) recorder->RecordTextObjectUndo(*picture);
    change(*picture);
    paragraph->Include(psModified);
    Core().EditDone(paragraph);
  }

  void InstallPictureCommands() {
    for (const TPictureStyle& style : kPictureStyles) {
      BindEdit(style.Name, [this, wrap = style.Wrap, position = style.Position] {
        ChangePicture([wrap, position](TWPTextObj& picture) {
          picture.SetWrap(wrap);
          picture.SetPositionMode(position);
        });
      });
    }
    BindEdit("mPodText", [this] {
      // Toggles by the picture's own flag and not by the menu item's tick, which is only set from
      // that flag before the menu opens.
      ChangePicture([](TWPTextObj& picture) { picture.SetFlag(wpobjfBehindText, !(picture.ObjFlags() & wpobjfBehindText)); });
    });
    // Over a picture the editor shows the picture menu instead of its own.
    QWidget* editor = &RichText();
    QMenu* textMenu = Menu("pmhlavni");
    QMenu* pictureMenu = Menu("pmobrazek");
    if (textMenu == nullptr || pictureMenu == nullptr) return;
    // Removes every connection of this signal to the window, otherwise a right click would be
    // handled twice. It comes after the test for both menus, so a window lacking one of them keeps
    // its own handling.
    disconnect(editor, &QWidget::customContextMenuRequested, &m_window, nullptr);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor, textMenu, pictureMenu](const QPoint& at) {
      if (SelectPictureAt(at)) {
        if (QAction* below = Action("mPodText")) below->setChecked(TargetPicture()->ObjFlags() & wpobjfBehindText);
        pictureMenu->popup(editor->mapToGlobal(at));
      } else {
        textMenu->popup(editor->mapToGlobal(at));
      }
    });
  }

  // Selects the picture under a point of the editor's view; false when there is none.
  bool SelectPictureAt(const QPoint& at) {
    TWPEditorCore& core = Core();
    // Pending layout is completed first so that the point is tested against current positions.
    // Adding the scroll offset turns view into document coordinates: x = 40 with the view scrolled
    // by 200 is looked up at 240.
    core.ReformatNow();
    TWPPointPosition hit;
    if (!core.PositionAtDesktop(at.x() + core.ScrollX(), at.y() + core.ScrollY(), hit)) return false;
    TWPTextObj* picture = IsPicture(hit.Object) ? hit.Object : nullptr;
    if (picture == nullptr && hit.Paragraph != nullptr && hit.Exact) {
      // The hit may name the place just behind the picture, so the one before it is tried as well.
      // At index 0 the second try is -1, and at the paragraph's end the first equals CharCount;
      // the range test drops both.
      for (int index : {hit.CharIndex, hit.CharIndex - 1}) {
        if (index >= 0 && index < hit.Paragraph->CharCount() && IsPicture(hit.Paragraph->ObjectAt(index))) {
          picture = hit.Paragraph->ObjectAt(index);
          break;
        }
      }
    }
    if (picture == nullptr || !core.Cursor().SelectObject(picture)) return false;
    core.Updates().Request(wpurRepaint);
    return true;
  }

  // ------------------------------------------------------------------ insert commands
  void InsertHorizontalLine() {
    TWPEditorCore& core = Core();
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    // The blank is inserted only if the line object was, so a refused insertion leaves no stray
    // space.
    if (TWPTextObj* line = core.InsertTextObject(wpobjHorizontalLine)) {
      line->SetIParam(4);
      core.InsertText(u" ");
    }
  }

  void InsertPictureFile() {
    TFileDialogRequest request;
    request.Name = QStringLiteral("OpenPictureDialog1");
    request.Filter = QString::fromUtf8(kPictureFileFilter);
    request.FileName = RichText().LastPictureFolder;
    const QString path = Services().OpenFileName(&m_window, request);
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    auto picture = std::make_shared<TWPOImage>();
    picture->SetDocument(&Core().Document());
    // The tests run from left to right, so size is checked before LoadPicture reads the whole file
    // into memory. A picture that loads but is empty is refused with the same message.
    if (!info.isFile() || info.size() > kMaxPictureFile || !LoadPicture(*picture, path) || picture->IsEmpty()) {
      Warn(QString::fromUtf8("Obrázek nelze načíst: ") + info.fileName());
      return;
    }
    int width = 0;
    int height = 0;
    picture->NaturalSize(width, height);
    // The folder is remembered only after a successful insertion and is the starting place of the
    // next dialog.
    if (InsertImageScaled(Core(), picture, width, height)) RichText().LastPictureFolder = info.path();
  }

  void InsertWholeFile() {
    TFileDialogRequest request;
    request.Name = QStringLiteral("odTextSoubor");
    request.Filter = QStringLiteral("Všechny soubory (*.*)|*.*|");
    const QString path = Services().OpenFileName(&m_window, request);
    if (path.isEmpty()) return;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
      Warn(QString::fromUtf8("Soubor nelze otevřít: ") + QFileInfo(path).fileName());
      return;
    }
    const QByteArray bytes = file.read(kMaxInsertedFile);
    // Takes the place of the selection. The text arrives with CR LF line ends whatever the file
    // used.
    Core().SetSelectedText(FileAsLines(bytes, Core().CodePage()).toStdU16String());
  }

  // "Žádné" empties the header of all pages.
  void RemoveHeader() {
    TWPEditorCore& core = Core();
    TWPRTFDataBlock* header = nullptr;
    for (int i = 0; i < core.Document().BlockCount(); ++i) {
      TWPRTFDataBlock* block = core.Document().BlockAt(i);
      // Only an unnamed header meant for all pages qualifies; headers with another range or a name
      // are left alone. If several match, the last one is taken. The block itself remains and only
      // its text is removed.
      if (block->Kind() == wpIsHeader && block->Range() == wpraOnAllPages && block->Name().empty()) header = block;
    }
    if (header == nullptr || header->FirstPar() == nullptr) return;
    TWPCoreUpdateGuard guard(core);
    // The cursor is saved before the header becomes the active text and restored after the return
    // to the body, so the user's place there survives.
    const int saved = core.PushCursor();
    core.SetActiveText(header);
    core.SelectAll();
    core.SetSelectedText(u"");
    core.BackToBody();
    core.PopCursor(saved);
    core.ReformatAll();
  }

  void InstallInsertCommands() {
    BindEdit("Horizontlnra1", [this] { InsertHorizontalLine(); });
    BindEdit("mObrazek", [this] { InsertPictureFile(); });
    BindEdit("Cel1", [this] { InsertWholeFile(); });
    BindEdit("Zadne1", [this] { RemoveHeader(); });
  }

  // ------------------------------------------------------------------ enabled states
  void InstallStates() {
    TWPRichText* editor = &RichText();
    for (auto signal : {&TWPRichText::CursorPositionChanged, &TWPRichText::SelectionChanged, &TWPRichText::Changed,
                        &TWPRichText::UndoStateChanged, &TWPRichText::StatesChanged})
      connect(editor, signal, this, &TFormatCommands::RefreshStates);
    connect(editor, &TWPRichText::ReadonlyChanged, this, &TFormatCommands::RefreshStates);
    for (auto signal : {&TWPRichText::CursorPositionChanged, &TWPRichText::SelectionChanged,
                        &TWPRichText::CharacterAttrChanged, &TWPRichText::Changed})
      connect(editor, signal, this, &TFormatCommands::ShowFontOfCursor);
    // Pasting depends on the clipboard, which other programs can change without any signal from
    // the editor.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TFormatCommands::RefreshStates);
    RefreshStates();
  }

  void RefreshStates() {
    TWPEditorCore& core = Core();
    const bool editing = core.EditingAllowed();
    const bool selection = core.Cursor().SelectionExists(true);
    // An image counts as pasteable as well as text. The mime data can be null and is tested before
    // use.
    const bool paste = ClipboardHasText(*QApplication::clipboard()) ||
                       (QApplication::clipboard()->mimeData() != nullptr && QApplication::clipboard()->mimeData()->hasImage());
    for (const TStateRow& row : kStateRows) {
      QAction* action = Action(row.Name);
      if (action == nullptr) continue;
      bool enabled = true;
      if ((row.Rules & kRuleEdit) && !editing) enabled = false;
      if ((row.Rules & kRuleSelection) && !selection) enabled = false;
      if ((row.Rules & kRulePaste) && !paste) enabled = false;
      if ((row.Rules & kRuleWholeText) && m_wholeText) enabled = false;
      if ((row.Rules & kRuleUndo) && !core.CanUndo()) enabled = false;
      if ((row.Rules & kRuleRedo) && !core.CanRedo()) enabled = false;
      action->setEnabled(enabled);
    }
    // Bound commands without a row of their own, such as Cel1 and Zadne1, follow editing alone.
    // Those with a row are left out, because this loop would otherwise enable mVelkaPismena again
    // when nothing is selected.
    for (QAction* action : m_editCommands) {
      if (action != nullptr && !IsStateRow(action)) action->setEnabled(editing);
    }
    for (QWidget* box : {static_cast<QWidget*>(m_fontName), static_cast<QWidget*>(m_fontSize)})
      if (box != nullptr) box->setEnabled(editing);
  }

  static bool IsStateRow(const QAction* action) {
    for (const TStateRow& row : kStateRows) {
      if (action->objectName() == QLatin1String(row.Name)) return true;
    }
    return false;
  }

  TForm1& m_window;
  std::vector<QAction*> m_editCommands;  // commands that change the document, beside the rows above
  TColourButton m_text;
  TColourButton m_background;
  QFontComboBox* m_fontName = nullptr;
  QComboBox* m_fontSize = nullptr;
  bool m_wholeText = false;
  // Meaningful only while m_wholeText is true: the read-only state to return to when the
  // protection ends.
  bool m_readonlyBefore = false;
};

}  // namespace

// An empty hook brings Qt's own colour dialog back.
void SetColorDialogHook(TColorDialogHook hook) { ColorHook() = std::move(hook); }

// Does nothing when the editor widget is not a TWPRichText, since the commands rely on that type
// throughout. The new object is handed to its QObject parent, which deletes it; no pointer is kept
// here.
void InstallFormatCommands(TForm1& window, QObject* owner) {
  if (qobject_cast<TWPRichText*>(window.Editor().Widget()) == nullptr) return;
  auto* commands = new TFormatCommands(window, owner);
  commands->Install();
}

}  // namespace zant
