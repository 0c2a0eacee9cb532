// The editor window under test: keys and mouse events sent to it, its text and caret read back.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "EditorTestSupport.h"
#include "WPRichText.h"

namespace zant::test {

inline void Settle() { ProcessEventsFor(30); }

class EditorInput : public ::testing::Test {
 protected:
  void SetUp() override {
    editor.resize(800, 600);
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    Settle();
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&editor, &press);
    Settle();
  }
  // Keys of the characters of the text, sent one after the other as a burst, then the events run.
  void Type(const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, c == ' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(&editor, &press);
    }
    Settle();
  }
  QString Text() { return editor.TextLines().join("|"); }
  // "start" and then count paragraphs of the line, typed at once.
  void TypeLines(int count, const std::u16string& line) {
    TWPCoreUpdateGuard guard(editor.Core());
    std::u16string text = u"start";
    for (int i = 0; i < count; ++i) text += u"\r" + line;
    editor.Cursor().TypeText(text);
  }
  // The desktop point of the caret, in window coordinates.
  QPoint CaretPoint() {
    TWPRect caret;
    EXPECT_TRUE(editor.Core().CaretRect(caret));
    return QPoint(caret.Left - editor.Core().ScrollX(), (caret.Top + caret.Bottom) / 2 - editor.Core().ScrollY());
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, editor.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
    QApplication::sendEvent(editor.viewport(), &event);
    Settle();
  }

  TWPRichText editor;
};

}  // namespace zant::test
