// The editing, formatting, view, picture and insert commands of the real main window, run through its
// actions with answered dialogs and message boxes.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontComboBox>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "Commands.h"
#include "EditorDocument.h"
#include "FormatCommands.h"
#include "ShellTestSupport.h"
#include "ToolCommands.h"
#include "WPAttrCodes.h"
#include "WPAttrInterfaces.h"
#include "WPOBJ_Image.h"
#include "WPParagraphCommands.h"
#include "WPRichText.h"
#include "hyperText.h"
#include "mainForm.h"
#include "special_open.h"

namespace zant::test {
namespace {

// Drives a real main window through its own QActions and checks the result in the editor core:
// text, attributes, objects, view options and undo steps. Each test gets a fresh window; text goes
// in through Type, a command is run with Trigger, and the small readers such as CharValue and
// FirstObject look at the document afterwards. Dialogs do not wait for a user: the colour dialog
// is replaced by a hook that hands out colourAnswer, while file choices and message boxes go
// through m_services and m_boxes of the base fixture. Answers therefore have to be set before the
// command that asks for them is triggered.
class FormatCommands : public TShellTest {
 protected:
  void SetUp() override {
    TShellTest::SetUp();
    QApplication::clipboard()->clear();
    window = std::make_unique<TForm1>();
    InstallToolCommands(*window);
    // The hook stands in for the modal colour dialog. It counts the call first, so a cancelled
    // dialog is counted too, and returns false without touching the colour when colourAnswer is
    // invalid.
    SetColorDialogHook([this](QWidget*, QColor& colour) {
      ++colourDialogs;
      if (!colourAnswer.isValid()) return false;
      colour = colourAnswer;
      return true;
    });
  }
  void TearDown() override {
    // The hook captured this fixture, so it is taken out before the fixture goes away; the window
    // is destroyed while the base fixture is still set up.
    SetColorDialogHook({});
    window.reset();
    TShellTest::TearDown();
  }
  // The cast result is dereferenced unchecked: the window's editor widget has to be a TWPRichText.
  TWPRichText& Editor() { return *qobject_cast<TWPRichText*>(window->Editor().Widget()); }
  TWPEditorCore& Core() { return Editor().Core(); }
  // Looks in the window's own commands first and then among its child actions by object name. An
  // unknown name records a failure but still returns null, so a caller that goes on to use the
  // pointer has to check it.
  QAction* Action(const char* name) {
    QAction* action = window->Action(name);
    if (action == nullptr) action = window->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // QAction::trigger does nothing on a disabled action, so the state is asserted first; otherwise
  // a disabled command would only show up as a puzzling missing effect. A failed assertion leaves
  // this helper only, and the calling test runs on.
  void Trigger(const char* name) {
    QAction* action = Action(name);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
  // Objects appear in this text as single control characters, for example 1 for a field or a
  // horizontal line, so comparisons must either expect them or remove them.
  std::u16string Text() { return Core().TextLinesText(); }
  std::string Rtf() { return Core().SaveToString("RTF"); }
  // Puts UTF-8 text straight into the core without key events. A \r in it starts a new paragraph,
  // which is how the tests build documents of several paragraphs.
  void Type(const char* text) { Core().InsertText(QString::fromUtf8(text).toStdU16String()); }
  TParagraph* First() { return Core().ActiveText().FirstPar(); }
  // The character's attribute word holds more than the cache index, so it is masked before the
  // lookup.
  CharAttrRecord RecordAt(TParagraph* p, int index) {
    return Core().Document().Props()->AttrCache().GetCharAttr(p->CharAttr(index) & kCharAttrIndexMask);
  }
  // Gives -1 when the character has no such attribute of its own, which lets a test tell "not set"
  // from a value of 0.
  int CharValue(TParagraph* p, int index, int code) {
    const CharAttrRecord record = RecordAt(p, index);
    return record.Has(code) ? record.Value(code) : -1;
  }
  // The attribute stores a number that ColorAt turns into the colour, with red in the lowest byte.
  // A missing attribute gives 0xFFFFFFFF, which no 24-bit colour can equal.
  uint32_t ColourAt(TParagraph* p, int index, int code) {
    const int value = CharValue(p, index, code);
    return value < 0 ? 0xFFFFFFFFu : Core().Document().Props()->ColorAt(value);
  }
  // Counts places in the text, not logical items: a hyperlink has an object at each of its two
  // ends and so counts as 2.
  int ObjectCount(TWPTextObjType kind) {
    int count = 0;
    for (TParagraph* p = First(); p != nullptr; p = p->NextInDocument())
      for (int i = 0; i < p->CharCount(); ++i)
        if (TWPTextObj* o = p->ObjectAt(i); o != nullptr && o->ObjType() == kind) ++count;
    return count;
  }
  // Returns the first match in document order, or null; the object still belongs to its paragraph.
  TWPTextObj* FirstObject(TWPTextObjType kind) {
    for (TParagraph* p = First(); p != nullptr; p = p->NextInDocument())
      for (int i = 0; i < p->CharCount(); ++i)
        if (TWPTextObj* o = p->ObjectAt(i); o != nullptr && o->ObjType() == kind) return o;
    return nullptr;
  }
  // Writes a one-colour PNG of the given pixel size into the test's files and returns its path. A
  // failed save is recorded, but the path is returned all the same.
  QString PictureFile(const char* name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = PathOf(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  // Saves a rendering of the widget for people to look at; only the saving is checked, not what
  // the picture shows.
  void KeepPicture(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(ZANT_ARTEFACT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + "/commands-" + name + ".png"));
  }

  std::unique_ptr<TForm1> window;
  // Invalid by default, which the hook treats as a cancelled dialog.
  QColor colourAnswer;
  int colourDialogs = 0;
};

// Every command of the edit, view, format, insert, table and tool menus and of the context menus works now.
TEST_F(FormatCommands, NoCommandOfTheEditorMenusIsLeftForLater) {
  const QString later = QString::fromUtf8(kLaterHint).trimmed();
  // Names are collected rather than checked one at a time, so a failure lists the unfinished
  // commands together.
  QStringList left;
  for (const TCommandRow& row : CommandTable()) {
    if (window->Action(row.Name)->toolTip().contains(later)) left << QString::fromLatin1(row.Name);
  }
  EXPECT_EQ(left, QStringList());
  for (const char* box : {"FontCombo", "FontSizeCombo"}) {
    QWidget* widget = window->findChild<QWidget*>(QString::fromLatin1(box));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isEnabled()) << box;
    EXPECT_FALSE(widget->toolTip().contains(later)) << box;
  }
}

// Commands that change the document wait for editing to be allowed, those of the selection for a selection.
TEST_F(FormatCommands, EnabledWithAndWithoutSelectionAndReadOnly) {
  // Expected state of one command in the three phases: nothing selected, everything selected, and
  // read-only.
  struct TCase {
    const char* Name;
    bool Plain, Selected, ReadOnly;
  };
  const TCase cases[] = {
      {"mVelkaPismena", false, true, false}, {"mMalaPismena", false, true, false}, {"akopirovat", false, true, true},
      {"avyjmout", false, true, false},      {"Horizontlnra1", true, true, false}, {"mObrazek", true, true, false},
      {"cbpismo", true, true, false},        {"mRadkovani15", true, true, false},  {"mCas", true, true, false},
      {"mStyl2", true, true, false},         {"mNaKonec", true, true, true},       {"mridici", true, true, true},
      {"mZoom50", true, true, true},         {"mCelyText", true, true, true},      {"mPismo", true, true, false},
  };
  Type("slovo a slovo");
  QApplication::processEvents();
  // The phases build on each other: the selection made in phase 1 is still there in phase 2. That
  // is why "akopirovat", which needs a selection but changes nothing, is expected to be enabled
  // when read-only.
  for (int phase = 0; phase < 3; ++phase) {
    if (phase == 1) Core().SelectAll();
    if (phase == 2) Core().SetReadonly(true);
    // Sent by hand so that the window has a reason to update its commands in each phase, including
    // phase 2, where only the read-only state changed.
    emit Editor().SelectionChanged();
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + " phase " + std::to_string(phase));
      const bool expected = phase == 0 ? c.Plain : phase == 1 ? c.Selected : c.ReadOnly;
      EXPECT_EQ(Action(c.Name)->isEnabled(), expected);
    }
  }
  // The document is still read-only from the last phase, so the font box must be disabled as well.
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("FontCombo"))->isEnabled());
}

// Case conversion changes the letters in place: accents, bold, the hyperlink and the selection stay.
TEST_F(FormatCommands, CaseConversionKeepsFormattingAndObjects) {
  Type("příliš žluťoučký kůň www.kun.cz");
  THyperLink links(Core(), {});
  ASSERT_EQ(LinkAddresses(Core()), 1);
  // The range is a start and a length: 0 and 6 cover just the first word, so character 0 becomes
  // bold and character 8, in the second word, does not.
  Core().Cursor().SelectRange(0, 6);
  Trigger("Tucne");
  Core().SelectAll();
  // Taken before the conversion, because the same range has to be selected after it.
  const int start = Core().SelectionStart(), length = Core().SelectionLength();
  Trigger("mVelkaPismena");
  // Characters 2 and 3 are the places of the link's ends in the text; they are removed so that
  // only the letters are compared.
  EXPECT_EQ(QString::fromStdU16String(Text()).remove(QChar(2)).remove(QChar(3)),
            QString::fromUtf8("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ WWW.KUN.CZ"));
  EXPECT_EQ(ObjectCount(wpobjHyperlink), 2) << "the link's two ends";
  EXPECT_EQ(Core().SelectionStart(), start);
  EXPECT_EQ(Core().SelectionLength(), length);
  EXPECT_TRUE(RecordAt(First(), 0).Has(WPAT_CharStyleON));
  EXPECT_FALSE(RecordAt(First(), 8).Has(WPAT_CharStyleON));
  Trigger("mMalaPismena");
  EXPECT_EQ(QString::fromStdU16String(Text()).remove(QChar(2)).remove(QChar(3)),
            QString::fromUtf8("příliš žluťoučký kůň www.kun.cz"));
  // Each conversion is one undo step.
  ASSERT_TRUE(Core().Undo());
  // The first undo takes back the lower-casing and shows capitals again, the second takes back the
  // capitals and shows the text as typed.
  EXPECT_TRUE(QString::fromStdU16String(Text()).startsWith(QString::fromUtf8("PŘÍLIŠ ŽLUŤOUČKÝ")));
  ASSERT_TRUE(Core().Undo());
  EXPECT_TRUE(QString::fromStdU16String(Text()).startsWith(QString::fromUtf8("příliš žluťoučký")));
}

// Line spacing removes a fixed spacing and sets the percentage; each choice is one undo step.
TEST_F(FormatCommands, LineSpacingValues) {
  const std::pair<const char*, int> cases[] = {{"mRadkovani10", 100}, {"mRadkovani15", 150}, {"mRadkovani20", 200},
                                               {"mRadkovani25", 250}, {"mRadkovani30", 300}, {"pmRadkovani10", 100},
                                               {"pmRadkovani15", 150}, {"pmRadkovani20", 200}};
  Type("první\rdruhý");
  for (auto [name, percent] : cases) {
    SCOPED_TRACE(name);
    // The fixed spacing is put back before each command, since the one before has removed it;
    // without this only the first row would test the removal.
    for (TParagraph* p = First(); p != nullptr; p = p->NextPar()) p->SetAttr(WPAT_SpaceBetween, -300);
    Core().SelectAll();
    Trigger(name);
    for (TParagraph* p = First(); p != nullptr; p = p->NextPar()) {
      EXPECT_EQ(p->GetAttr(WPAT_LineHeight, 0), percent);
      int spacing = 0;
      EXPECT_FALSE(p->HasAttr(WPAT_SpaceBetween, spacing));
    }
  }
  ASSERT_TRUE(Core().Undo());
  // The last two rows set 150 and then 200, so one undo must lead back to 150 in the paragraph.
  EXPECT_EQ(First()->GetAttr(WPAT_LineHeight, 0), 150);
}

// The colour buttons: a click applies the button's colour, the palette and "Další barvy..." choose one,
// "Automaticky" takes the colour away; "Formát" → "Barva" asks the colour dialog.
TEST_F(FormatCommands, ColourButtonsAndTheirDropDowns) {
  Type("barevný text");
  Core().SelectAll();
  colourAnswer = QColor(0x12, 0x34, 0x56);
  Trigger("cbpismoDalsi");
  EXPECT_EQ(colourDialogs, 1);
  // Red 0x12 is the lowest byte and blue 0x56 the highest, so the colour 12 34 56 reads as
  // 0x563412.
  EXPECT_EQ(ColourAt(First(), 2, WPAT_CharColor), 0x563412u);
  auto* menu = window->findChild<QMenu*>(QStringLiteral("pmBarvaPozadi"));
  ASSERT_NE(menu, nullptr);
  auto* yellow = menu->findChild<QToolButton*>(QStringLiteral("cbbarvaBarva11"));
  ASSERT_NE(yellow, nullptr);
  yellow->click();
  // Yellow is full red and full green, the two low bytes, hence 0x00FFFF.
  EXPECT_EQ(ColourAt(First(), 2, WPAT_CharBGColor), 0x00FFFFu);
  // The button keeps its colour for the next click.
  Core().Cursor().SelectRange(0, 3);
  Core().Cursor().HideSelection();
  Core().Cursor().SelectRange(0, 3);
  Trigger("cbpismoAuto");
  // Only the first three characters were selected: character 1 loses its colour while character 5
  // keeps the one from the dialog.
  EXPECT_EQ(CharValue(First(), 1, WPAT_CharColor), -1);
  EXPECT_EQ(ColourAt(First(), 5, WPAT_CharColor), 0x563412u);
  colourAnswer = QColor(Qt::red);
  Trigger("mBarva");
  EXPECT_EQ(ColourAt(First(), 1, WPAT_CharColor), 0x0000FFu);
  // An invalid answer makes the hook return false, as if the dialog had been cancelled.
  colourAnswer = QColor();
  Trigger("mBarva");  // cancelled: nothing changes
  EXPECT_EQ(ColourAt(First(), 1, WPAT_CharColor), 0x0000FFu);
  // A single undo must go back past the red colour to none at all, which also shows that the
  // cancelled dialog left no undo step behind.
  ASSERT_TRUE(Core().Undo());
  EXPECT_EQ(CharValue(First(), 1, WPAT_CharColor), -1);
  window->resize(1200, 700);
  window->show();
  for (QToolBar* bar : window->findChildren<QToolBar*>()) KeepPicture(*bar, bar->objectName());
  for (const char* name : {"pmBarvaPozadi", "pmBarvaPisma", "pmRadkovaniTlacitko", "pmobrazek", "pmhlavni"}) {
    auto* shown = window->findChild<QMenu*>(QString::fromLatin1(name));
    ASSERT_NE(shown, nullptr) << name;
    // popup returns at once, unlike exec, so the menu can be pictured and hidden without a user.
    shown->popup(QPoint(0, 0));
    KeepPicture(*shown, QString::fromLatin1(name));
    shown->hide();
  }
}

// The font boxes apply to the selection and show what the cursor stands on.
TEST_F(FormatCommands, FontBoxesApplyAndFollowTheCursor) {
  Type("jedna dva");
  auto* name = window->findChild<QFontComboBox*>(QStringLiteral("FontCombo"));
  auto* size = window->findChild<QComboBox*>(QStringLiteral("FontSizeCombo"));
  ASSERT_TRUE(name != nullptr && size != nullptr);
  Core().Cursor().SelectRange(0, 5);
  name->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono")));
  // Changing a combo box from code does not send activated, which Qt keeps for choices made by the
  // user, so the test sends it itself.
  emit name->activated(name->currentIndex());
  size->setCurrentText(QStringLiteral("20"));
  emit size->activated(size->currentIndex());
  // The font attribute is a number that FontName turns into the name.
  EXPECT_EQ(Core().Document().Props()->FontName(CharValue(First(), 1, WPAT_CharFont)), "DejaVu Sans Mono");
  // Sizes are stored in hundredths of a point: 20 becomes 2000. Character 7 lies in the second
  // word, outside the selection, and stays without a size.
  EXPECT_EQ(CharValue(First(), 1, WPAT_CharFontSize), 2000);
  EXPECT_EQ(CharValue(First(), 7, WPAT_CharFontSize), -1);
  Core().Cursor().HideSelection();
  // Position 2 is inside the changed word and position 8 inside the untouched one, so the boxes
  // must show different values for them.
  Core().Cursor().GotoPosition(First(), 2);
  emit Editor().CursorPositionChanged();
  EXPECT_EQ(size->currentText(), QStringLiteral("20"));
  EXPECT_EQ(name->currentText(), QStringLiteral("DejaVu Sans Mono"));
  Core().Cursor().GotoPosition(First(), 8);
  emit Editor().CursorPositionChanged();
  EXPECT_NE(size->currentText(), QStringLiteral("20"));
  // Font size steps of the menus.
  Core().Cursor().SelectRange(0, 5);
  // One step is a whole point: 2000 grows to 2100, and later 7200 shrinks to 7100.
  Trigger("mZvetsit");
  EXPECT_EQ(CharValue(First(), 1, WPAT_CharFontSize), 2100);
  Trigger("pmVelikost72");
  EXPECT_EQ(CharValue(First(), 1, WPAT_CharFontSize), 7200);
  Trigger("pmZmensitPismo");
  EXPECT_EQ(CharValue(First(), 1, WPAT_CharFontSize), 7100);
}

// "Celý text" disables exactly the listed commands and makes the document read-only; twice undoes it.
TEST_F(FormatCommands, WholeTextProtection) {
  const char* listed[] = {"avlozit", "mVlozitSpecial", "akopirovat", "avyjmout", "mObrazek", "mZakladniZnakyItem",
                          "mCas", "mDatum", "mDatumCas", "mHyperLink", "mSouborVlozitItem", "mCestaKSouboru",
                          "mDatumcasDialog", "mMalaPismena", "mVelkaPismena", "mZmensitOdsazeni",
                          "mZvetsitOdsazeni", "mPismo", "mPravopis", "avpred", "azpet", "anahradit"};
  Type("chráněný text");
  Core().SelectAll();
  QApplication::clipboard()->setText(QStringLiteral("schránka"));
  Core().Cursor().SelectRange(0, 3);
  emit Editor().SelectionChanged();
  // Copying and pasting over the same three characters gives an editing step, and the undo below
  // turns it into one that can be redone; the redo and undo commands on the list need such steps
  // to be enabled.
  Trigger("akopirovat");
  Trigger("avlozit");  // something to undo and redo
  ASSERT_TRUE(Core().Undo());
  // Selected again because commands on the list, copying and cutting among them, are enabled only
  // with a selection.
  Core().Cursor().SelectRange(0, 3);
  emit Editor().SelectionChanged();
  for (const char* name : listed) EXPECT_TRUE(Action(name)->isEnabled()) << name;
  Trigger("mCelyText");
  EXPECT_TRUE(Core().Readonly());
  // No SelectionChanged is sent here by the test, so the command itself has to bring the states up
  // to date.
  for (const char* name : listed) EXPECT_FALSE(Action(name)->isEnabled()) << name;
  EXPECT_TRUE(Action("mZoom100")->isEnabled());
  // The command must stay enabled while the protection is on, or it could not be used to switch it
  // off.
  EXPECT_TRUE(Action("mCelyText")->isEnabled());
  Trigger("mCelyText");
  EXPECT_FALSE(Core().Readonly());
  for (const char* name : listed) EXPECT_TRUE(Action(name)->isEnabled()) << name;
}

// The control character button and the menu item are one command: tick, button and view options agree.
TEST_F(FormatCommands, ControlCharactersAndWordWrap) {
  window->show();
  auto* button = window->findChild<QToolButton*>(QStringLiteral("tbridici"));
  ASSERT_NE(button, nullptr);
  // Comparing the masked options with the whole mask demands all three marks on; comparing with 0
  // further down demands all three off, whatever other options are set.
  const uint32_t bits = ViewBit(TWPViewOption::wpShowCR) | ViewBit(TWPViewOption::wpShowTAB) |
                        ViewBit(TWPViewOption::wpShowSPC);
  // Switched on through the button and off through the action, so the agreement is checked in both
  // directions.
  button->click();
  EXPECT_TRUE(Action("mridici")->isChecked());
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(Core().ViewOptions() & bits, bits);
  Trigger("mridici");
  EXPECT_FALSE(Action("mridici")->isChecked());
  EXPECT_FALSE(button->isChecked());
  EXPECT_EQ(Core().ViewOptions() & bits, 0u);
  Trigger("mHranice");
  EXPECT_TRUE(Core().HasViewOption(TWPViewOption::wpDrawPageMarginLines));
  // Word wrap: ticked at start with wrapping off; from the first click on the tick is the state.
  EXPECT_TRUE(Action("mLamani")->isChecked());
  EXPECT_FALSE(Core().WordWrap());
  // The first click only removes the tick and wrapping stays off. From the second on they go
  // together, and with wrapping on only the vertical scroll bar is left.
  Trigger("mLamani");
  EXPECT_FALSE(Action("mLamani")->isChecked());
  EXPECT_FALSE(Core().WordWrap());
  EXPECT_EQ(Core().ScrollBars, TWPScrollBars::Both);
  Trigger("mLamani");
  EXPECT_TRUE(Action("mLamani")->isChecked());
  EXPECT_TRUE(Core().WordWrap());
  EXPECT_EQ(Core().ScrollBars, TWPScrollBars::Vertical);
}

// A picture from a file is scaled to the text area and takes the picture menu's styles; a file that is
// not a picture is refused with a message.
TEST_F(FormatCommands, PictureFromAFileAndItsStyles) {
  // Answers holds the paths the file dialogs will return. The name ends in .png but the content is
  // plain text, so the refusal has to come from reading the file.
  m_services.Answers = {WriteFile(QStringLiteral("ne.png"), "no picture at all")};
  Trigger("mObrazek");
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].Text, QString::fromUtf8("Obrázek nelze načíst: ne.png"));
  EXPECT_EQ(ObjectCount(wpobjImage), 0);
  // A refused file must not leave the document marked as changed.
  EXPECT_FALSE(Core().Modified());

  m_services.Answers = {PictureFile("velky.png", 3000, 1500)};
  Trigger("mObrazek");
  EXPECT_EQ(m_services.Asked.back().Name, QStringLiteral("OpenPictureDialog1"));
  // The count is still 1 from the refused file: the good picture brings no new message.
  EXPECT_EQ(m_boxes.size(), 1u) << m_boxes.back().Text.toStdString();
  TWPTextObj* picture = FirstObject(wpobjImage);
  ASSERT_NE(picture, nullptr);
  const TTextHeader& header = Core().Document().Header();
  // The text area is the page width less both margins. The picture is twice as wide as high, so
  // scaled to that width its height must be half of it; 1 is allowed for rounding.
  const int area = header.PageWidth() - header.LeftMargin() - header.RightMargin();
  auto* image = dynamic_cast<TWPOImage*>(picture->Embedded());
  ASSERT_NE(image, nullptr);
  EXPECT_NEAR(image->WidthTW(), area, 1);
  EXPECT_NEAR(image->HeightTW(), area / 2, 1);

  // A right click on the picture shows the picture menu, elsewhere the editor's own.
  window->show();
  Editor().resize(800, 600);
  // The caret rectangle comes from the layout, so the text is laid out at the new size before it
  // is asked for.
  Core().ReformatNow();
  TWPRect caret;
  ASSERT_TRUE(Core().CaretRect(caret));
  auto* pictureMenu = window->findChild<QMenu*>(QStringLiteral("pmobrazek"));
  auto* textMenu = window->findChild<QMenu*>(QStringLiteral("pmhlavni"));
  // The caret stands behind the inserted picture, so a point 20 to the left of it and 20 above its
  // bottom falls on the picture. The scroll offsets are subtracted to turn a place in the document
  // into one in the widget.
  const QPoint onPicture(caret.Left - 20 - Core().ScrollX(), caret.Bottom - 20 - Core().ScrollY());
  emit Editor().customContextMenuRequested(onPicture);
  EXPECT_TRUE(pictureMenu->isVisible());
  EXPECT_FALSE(textMenu->isVisible());
  pictureMenu->hide();
  const QPoint belowIt(caret.Left - 20 - Core().ScrollX(), caret.Bottom + 150 - Core().ScrollY());
  emit Editor().customContextMenuRequested(belowIt);
  EXPECT_TRUE(textMenu->isVisible());
  textMenu->hide();
  Core().Cursor().HideSelection();
  Core().Cursor().GotoPosition(First(), 1);

  struct TCase {
    const char* Name;
    int Wrap, Position;
  };
  // Neighbouring rows differ in wrap or position, so no style can pass on what the one before it
  // left behind.
  const TCase styles[] = {{"mStyl2", 4, 1}, {"mStyl4", 4, 2}, {"mStyl1", 0, 1}, {"mStyl3", 4, 1}, {"mStyl5", 0, 1}};
  for (const TCase& c : styles) {
    SCOPED_TRACE(c.Name);
    Trigger(c.Name);
    EXPECT_EQ(picture->Wrap(), c.Wrap);
    EXPECT_EQ(picture->PositionMode(), c.Position);
    // Position mode 1 must go with the paragraph flag and mode 2 with the page flag; the mask
    // keeps other object flags out of the comparison.
    EXPECT_EQ(picture->ObjFlags() & wpobjfPositionMask,
              c.Position == 1 ? wpobjfRelativeToParagraph : wpobjfRelativeToPage);
  }
  Trigger("mPodText");
  EXPECT_TRUE(picture->ObjFlags() & wpobjfBehindText);
  Trigger("mPodText");
  EXPECT_FALSE(picture->ObjFlags() & wpobjfBehindText);
  ASSERT_TRUE(Core().Undo());
  // The last click took the flag away, so undo must bring it back. The picture is looked up again
  // rather than read through the pointer taken before the undo.
  EXPECT_TRUE(FirstObject(wpobjImage)->ObjFlags() & wpobjfBehindText);
}

// The insert commands put their text or object at the cursor, each as one undo step.
TEST_F(FormatCommands, InsertMenuEffects) {
  struct TCase {
    const char* Name;
    const char16_t* Text;     // the document's text afterwards, objects as their places
    TWPTextObjType Object;    // an object the command inserts, or wpobjCustom for none
    const char* ObjectName;   // the field's name
  };
  const TCase cases[] = {
      {"mZnak1", u"{ }", wpobjCustom, ""},      {"mZnak5", u"\\", wpobjCustom, ""},
      {"mZnak8", u"\"", wpobjCustom, ""},      {"mZnak13", u"-", wpobjCustom, ""},
      {"mZnak16", u"^", wpobjCustom, ""},       {"mVlozitStranku", u"\r\n", wpobjCustom, ""},
      {"dfsd1", u"\x01", wpobjTextObject, "PAGE"}, {"Dalstrnka1", u"\x01", wpobjTextObject, "NEXTPAGE"},
      {"Pedchozstrnka1", u"\x01", wpobjTextObject, "PRIORPAGE"}, {"Celkovpoet1", u"\x01", wpobjTextObject, "NUMPAGES"},
      {"Horizontlnra1", u"\x01 ", wpobjHorizontalLine, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row starts from an empty document, so the text afterwards is exactly what the command
    // put in.
    Core().ClearAll();
    Trigger(c.Name);
    // The page break shows as \r\n because it splits the single paragraph in two; the horizontal
    // line brings a space after its object.
    EXPECT_EQ(Text(), std::u16string(c.Text));
    // A page break starts a new page with the paragraph after it.
    if (c.Name == std::string("mVlozitStranku")) EXPECT_TRUE(First()->NextPar()->Has(psNewPage));
    if (c.Object != wpobjCustom) {
      TWPTextObj* object = FirstObject(c.Object);
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->Name(), c.ObjectName);
    }
    EXPECT_TRUE(Core().Undo());
    // A command that made two steps, such as the line and its space separately, would still leave
    // text here after one undo.
    EXPECT_EQ(Text(), u"");
  }
}

// The horizontal line, a whole file as text, and the borders of the border toolbar.
TEST_F(FormatCommands, HorizontalLineWholeFileAndBorders) {
  Trigger("Horizontlnra1");
  TWPTextObj* line = FirstObject(wpobjHorizontalLine);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->IParam(), 4);
  EXPECT_EQ(Text(), std::u16string(u"\x01 "));
  ASSERT_TRUE(Core().Undo());
  EXPECT_EQ(ObjectCount(wpobjHorizontalLine), 0) << "one undo step";

  // The file starts like RTF and mixes a lone \r with a lone \n; the two escaped bytes are one
  // UTF-8 letter.
  m_services.Answers = {WriteFile(QStringLiteral("radky.rtf"), "{\\rtf1 a}\rdruh\xc3\xbd\nkonec")};
  Trigger("Cel1");
  // The RTF markup stays as literal text, both kinds of line end become paragraph ends, and the
  // last line gets one though the file has none there.
  EXPECT_EQ(Text(), QString::fromUtf8("{\\rtf1 a}\r\ndruhý\r\nkonec\r\n").toStdU16String());
  // The inserted text is left selected; its first line is 9 characters long.
  EXPECT_EQ(Core().SelectedText().substr(0, 9), u"{\\rtf1 a}");

  Core().SelectAll();
  Trigger("VsechnoOznaceni");
  // The low four bits of the flags stand for the borders set here, so 15 means all of them and 0
  // none; higher bits are ignored.
  for (TParagraph* p = First(); p != nullptr; p = p->NextPar()) EXPECT_EQ(p->GetAttr(WPAT_BorderFlags, 0) & 15, 15);
  Trigger("ZadneOznaceni");
  for (TParagraph* p = First(); p != nullptr; p = p->NextPar()) EXPECT_EQ(p->GetAttr(WPAT_BorderFlags, 0) & 15, 0);
}

// A search that finds nothing more ends with "Další text nenalezen"; from the very start the editor's own box.
TEST_F(FormatCommands, FindWithoutFurtherMatch) {
  Type("hledat něco");
  TWPFindRequest request;
  request.FindText = u"nic";
  // Starting at 3 means part of the text has not been searched, which brings the window's own
  // message; starting at 0 below brings the editor's.
  Core().SetSelectionStart(3);
  EXPECT_FALSE(Editor().FindReplace().FindStep(request));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].Text, QString::fromUtf8("Další text nenalezen"));
  EXPECT_EQ(m_boxes[0].Type, TMsgDlgType::mtWarning);
  Core().SetSelectionStart(0);
  EXPECT_FALSE(Editor().FindReplace().FindStep(request));
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].Text, QStringLiteral("Text not found"));
}

// Open with parameters applies the font also when the same unmodified file is opened again.
TEST_F(FormatCommands, OpenWithParametersReopeningTheSameFile) {
  const QString path = WriteFile(QStringLiteral("dopis.rtf"), "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 Dopis}");
  m_services.Answers = {path};
  Trigger("mOtevrit");
  ASSERT_EQ(window->Editor().LastFileName(), path);
  ASSERT_FALSE(Core().Modified());
  bool opened = false;
  m_services.Answers = {path};
  // The command blocks in the modal dialog's event loop, so the code that works the dialog is
  // queued first and runs inside that loop. If no dialog is up it returns early, opened stays
  // false and the test fails instead of crashing.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfOpen*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    dialog->findChild<QFontComboBox*>()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    opened = dialog->Open();
    dialog->accept();
  });
  Trigger("Suritmiparametry1");
  EXPECT_TRUE(opened);
  EXPECT_EQ(Core().Document().Props()->FontName(CharValue(First(), 1, WPAT_CharFont)), "DejaVu Serif");
  // Applying the font on opening must not count as an edit by the user.
  EXPECT_FALSE(Core().Modified());
  // A cancelled open dialog changes nothing.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfOpen*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    // No new file answer is set this time, so the choice of a file ends as cancelled and Open
    // returns false. That overwrites the true left in opened by the first dialog.
    opened = dialog->Open();
    dialog->reject();
  });
  Trigger("Suritmiparametry1");
  EXPECT_FALSE(opened);
}

// Linking the addresses of a document lays out again only the paragraphs that got a link.
TEST_F(FormatCommands, LinkingRelaysOutOnlyTheLinkedParagraphs) {
  Type("jedna\rviz http://a.cz\rtři\rčtyři");
  Core().ReformatNow();
  // Precondition: after the reformat no paragraph is waiting for layout, so a mark found later can
  // only come from the linking.
  for (TParagraph* p = First(); p != nullptr; p = p->NextPar()) ASSERT_FALSE(p->Has(psMustReformat));
  ASSERT_EQ(LinkAddresses(Core()), 1);
  std::vector<bool> marked;
  for (TParagraph* p = First(); p != nullptr; p = p->NextPar()) marked.push_back(p->Has(psMustReformat));
  // Only the second of the four paragraphs holds an address, so only it may be marked.
  EXPECT_EQ(marked, (std::vector<bool>{false, true, false, false}));
}

// Printing the selection prints a document holding only the selected text, with the document's page.
TEST_F(FormatCommands, SelectedTextBecomesADocumentOfItsOwnForPrinting) {
  // With nothing selected there is no document to print, and the result is null.
  EXPECT_EQ(SelectedTextAsDocument(Core()), nullptr);
  Type("Prvni odstavec Druhy konec");
  // The width is set explicitly so that the check at the end shows it was carried over to the
  // copy.
  Core().Document().Header().SetPageWidth(16838);
  // The first two words with their spaces take 15 characters, so start 15 and length 5 select
  // exactly "Druhy".
  Core().Cursor().SelectRange(15, 5);
  std::unique_ptr<TWPRTFDataCollection> copy = SelectedTextAsDocument(Core());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->Body(), nullptr);
  std::u16string text;
  for (TParagraph* par = copy->Body()->FirstPar(); par != nullptr; par = par->NextPar()) text += par->Text();
  EXPECT_EQ(text, u"Druhy");
  EXPECT_EQ(copy->Header().PageWidth(), 16838);
}


}  // namespace
}  // namespace zant::test
