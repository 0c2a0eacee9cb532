// The engine-backed stand-in for the editor widget.
#include "DocumentPlaceholder.h"

#include <QFileInfo>
#include <QLabel>

#include <exception>

#include "FileFormats.h"
#include "ParagraphWalker.h"
#include "WPDocument.h"
#include "WPIo.h"
#include "WPParagraph.h"
#include "WPStreams.h"

namespace zant {

// Keeps one engine document and shows only its paragraph count in a centred label. Loading and
// clearing put a new document in place of the old one, while inserted text goes to the end of the
// present one. Each of these then refreshes the label and emits Changed. CheckHasBody runs on
// every new document before it is used, as the summary and the paragraph walker work on its body.
TDocumentPlaceholder::TDocumentPlaceholder(QObject* parent)
    : IEditorDocument(parent), m_document(std::make_unique<TWPRTFDataCollection>()) {
  m_document->CheckHasBody();
  m_widget = new QLabel();
  m_widget->setObjectName(QStringLiteral("richedit1"));
  m_widget->setAlignment(Qt::AlignCenter);
  m_widget->setAutoFillBackground(true);
  m_widget->setMinimumSize(200, 200);
  ShowSummary();
}

TDocumentPlaceholder::~TDocumentPlaceholder() {
  if (m_widget != nullptr && m_widget->parent() == nullptr) delete m_widget;
}

QWidget* TDocumentPlaceholder::Widget() { return m_widget; }

void TDocumentPlaceholder::ShowSummary() {
  const TWPRTFDataBlock* body = m_document->Body();
  const int paragraphs = body != nullptr ? body->ParagraphCount() : 0;
  m_widget->setText(QStringLiteral("Dokument: %1 odstavců").arg(paragraphs));
}

bool TDocumentPlaceholder::LoadFromFile(const QString& path, QString& error) {
  // Read into a separate document, so that each failure return below leaves the shown document,
  // its name and its modified flag as they were.
  auto loaded = std::make_unique<TWPRTFDataCollection>();
  TWPFileStream stream;
  if (!stream.OpenRead(path.toStdString())) {
    error = QStringLiteral("Soubor nelze číst.");
    return false;
  }
  try {
    TWPLoadParams params;
    params.FormatString = "AUTO";
    params.Extension = ExtensionOfPath(path);
    params.FileName = path.toStdString();
    if (!LoadFromStream(*loaded, stream, params)) {
      error = QStringLiteral("Soubor neobsahuje čitelný dokument.");
      return false;
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return false;
  }
  loaded->CheckHasBody();
  m_document = std::move(loaded);
  m_lastFileName = path;
  ShowSummary();
  emit Changed();
  // Comes after Changed, so a directly connected slot that sets the flag on Changed cannot leave a
  // freshly loaded document marked as modified.
  SetModified(false);
  return true;
}

bool TDocumentPlaceholder::SaveToFile(const QString& path, QString& error) {
  const std::string format = SaveFormatForPath(path);
  // Checked before the stream is opened, so a name without an extension or with a format that has
  // no writer never touches the target.
  if (format.empty() || FindWriterClass(format, std::string()) == nullptr) {
    error = QStringLiteral("Do formátu souboru %1 zatím nelze ukládat.").arg(QFileInfo(path).fileName());
    return false;
  }
  TWPSafeFileStream stream(path.toStdString());
  if (!stream.Open()) {
    error = QStringLiteral("Soubor nelze vytvořit.");
    return false;
  }
  TWPSaveParams params;
  params.FormatString = format;
  params.FileName = path.toStdString();
  try {
    // Commit runs only when the writer reports success; a failed or throwing write returns without
    // it and keeps the last file name.
    if (!SaveToStream(*m_document, stream, params) || !stream.Commit()) {
      error = QStringLiteral("Zápis souboru se nezdařil.");
      return false;
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return false;
  }
  m_lastFileName = path;
  return true;
}

bool TDocumentPlaceholder::SaveSelectionToFile(const QString&, QString& error) {
  error = QStringLiteral("Není označen žádný text.");
  return false;
}

void TDocumentPlaceholder::Clear() {
  m_document = std::make_unique<TWPRTFDataCollection>();
  m_document->CheckHasBody();
  ShowSummary();
  emit Changed();
}

void TDocumentPlaceholder::InsertText(const QString& text) {
  if (m_readonly || text.isEmpty()) return;
  TWPRTFDataBlock* body = m_document->CheckHasBody();
  TParagraph* last = body->LastPar();
  const std::u16string chars(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  // There is no cursor here: the character count of the last paragraph is the position just after
  // its text, so the insertion appends.
  last->InsertTextAt(last->CharCount(), chars, 0);
  ShowSummary();
  emit Changed();
  SetModified(true);
}

void TDocumentPlaceholder::SetModified(bool modified) {
  // Setting the same value again is silent, so ModifiedChanged is emitted only on a real change,
  // such as the first of several insertions.
  if (m_modified == modified) return;
  m_modified = modified;
  emit ModifiedChanged(modified);
}

std::unique_ptr<IParagraphWalker> TDocumentPlaceholder::WalkParagraphs() const {
  // The walker is given the body of the present document; loading or clearing replaces that
  // document, so ask for a new walker afterwards.
  return std::make_unique<TBlockParagraphWalker>(m_document->Body());
}

}  // namespace zant
