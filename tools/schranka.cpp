// Clipboard contents viewer: follows the clipboard's change signal while the window is visible.
#include "schranka.h"

#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ToolHeading.h"

namespace zant {

// Shows the clipboard on one of two stacked pages, a read-only text box or a scrollable picture.
// Refresh picks the page from the current data, and the query methods work out their answers from
// the page that is on top. It runs on each show and on each clipboard change while the window is
// visible, so changes missed when hidden are caught up at the next show.
Tobsah::Tobsah(QClipboard* clipboard, QWidget* parent) : QDialog(parent), m_clipboard(clipboard) {
  setObjectName("obsah");
  setWindowTitle(QStringLiteral("Obsah schránky"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QStringLiteral("Podívejte  se co je uloženo ve schránce"), this));
  m_pages = new QStackedWidget(this);
  m_text = new QPlainTextEdit(this);
  m_text->setReadOnly(true);
  m_text->setFrameShape(QFrame::NoFrame);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_pictureArea = new QScrollArea(this);
  m_picture = new QLabel(m_pictureArea);
  m_pictureArea->setWidget(m_picture);
  m_pages->addWidget(m_text);
  m_pages->addWidget(m_pictureArea);
  layout->addWidget(m_pages, 1);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok);
  layout->addLayout(bottom);
  resize(480, 360);
  connect(m_clipboard, &QClipboard::dataChanged, this, [this] {
    if (isVisible()) Refresh();
  });
}

// Refreshes before the base class handles the event, so the old contents are not left on the page.
void Tobsah::showEvent(QShowEvent* event) {
  Refresh();
  QDialog::showEvent(event);
}

// A picture has precedence: data offering both an image and text is shown as the image. Null data
// is accepted and ends in the message for an empty clipboard.
void Tobsah::Refresh() {
  const QMimeData* data = m_clipboard->mimeData();
  if (data && data->hasImage()) {
    QImage image = qvariant_cast<QImage>(data->imageData());
    // Data may announce an image that does not convert to a QImage; the null test then lets it
    // fall through to the text page.
    if (!image.isNull()) {
      m_picture->setPixmap(QPixmap::fromImage(image));
      // The scroll area does not resize its widget by default, so the label must take the new
      // picture's size itself.
      m_picture->adjustSize();
      m_pages->setCurrentWidget(m_pictureArea);
      return;
    }
  }
  m_pages->setCurrentWidget(m_text);
  // Clipboard text is shown as plain text only, never interpreted as markup.
  if (data && data->hasText())
    m_text->setPlainText(data->text());
  else if (!data || data->formats().isEmpty())
    m_text->setPlainText(QStringLiteral("Clipboard is empty"));
  else
    m_text->setPlainText(QStringLiteral("Cannot display. Data in Clipboard is in an unknown format."));
}

// The text box keeps its former text while a picture is shown, so the page is checked first and an
// empty string returned.
QString Tobsah::ShownText() const { return m_pages->currentWidget() == m_text ? m_text->toPlainText() : QString(); }

bool Tobsah::ShowsPicture() const { return m_pages->currentWidget() == m_pictureArea; }

}  // namespace zant
