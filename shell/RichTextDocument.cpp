// The editor component as the main window's document.
#include "RichTextDocument.h"

#include <QFileInfo>
#include <QMouseEvent>

#include <algorithm>
#include <exception>

#include "EditorDialogs.h"
#include "ParagraphWalker.h"
#include "WPAttrInterfaces.h"
#include "WPDocument.h"
#include "WPLayoutTypes.h"
#include "WPPreview.h"
#include "WPRichText.h"
#include "WPViewOptions.h"

namespace zant {

namespace {

// Adapts the editor widget and its page preview to the document interface of the main window. The
// constructor creates both widgets, binds the preview to the editor and forwards the editor's
// signals; most other methods delegate to the editor. Loading and saving turn exceptions and plain
// failures into a false result with an error text. The editor keeps a raw pointer to the dialogs
// and a callback capturing this object, so the destructor detaches both before anything is freed.
constexpr const char* kDefaultFontName = "times new roman";
constexpr double kDefaultFontPoints = 12;

// A paragraph without a layout, or with an empty one, counts as one line, so the total never drops
// below the number of paragraphs walked.
int LaidOutLines(const TParagraph& paragraph) {
  const TWPParLayout* layout = ParLayout(paragraph);
  return layout != nullptr ? std::max<int>(1, static_cast<int>(layout->Lines.size())) : 1;
}

// A click in the preview shows that page in the editor.
class TPreviewClick : public QObject {
 public:
  // Parented to the preview, which therefore deletes the filter along with itself.
  TPreviewClick(TWPPreview& preview, TWPRichText& editor) : QObject(&preview), m_preview(preview), m_editor(editor) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    // The mouse position is relative to the visible area, while page rectangles include the
    // scrolled part: a click at y 50 with ScrollY 300 is tested as y 350.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint() +
                      QPoint(m_preview.Core().ScrollX(), m_preview.Core().ScrollY());
    for (const TWPDisplayPage& page : m_preview.Core().Arrangement().Pages()) {
      const TWPRect& r = page.Rect;
      // Right and bottom edges are exclusive, so a point on an edge shared by two pages belongs to
      // just one.
      if (at.x() >= r.Left && at.x() < r.Right && at.y() >= r.Top && at.y() < r.Bottom) {
        // PageIndex 3 selects 2; both 1 and 0 select 0, as the result is kept from going negative.
        m_editor.SetPageNumber(std::max(0, page.PageIndex - 1));
        break;
      }
    }
    // The event is never consumed, so the preview still handles the click itself.
    return false;
  }

 private:
  TWPPreview& m_preview;
  TWPRichText& m_editor;
};

}  // namespace

QString UnreadableReason(const QString& path) {
  const QFileInfo info(path);
  // A missing path would fail the later tests too, so it's checked first to get the fitting
  // message.
  if (!info.exists()) return QStringLiteral("Soubor neexistuje.");
  if (!info.isFile()) return QStringLiteral("Nejde o soubor.");
  if (!info.isReadable()) return QStringLiteral("Soubor nelze číst.");
  return QString();
}

TRichTextDocument::TRichTextDocument(QObject* parent)
    : IEditorDocument(parent), m_editor(new TWPRichText()), m_preview(new TWPPreview()) {
  m_editor->setObjectName(QStringLiteral("richedit1"));
  m_dialogs = std::make_unique<TShellEditorDialogs>(*m_editor);
  m_editor->SetDialogs(m_dialogs.get());
  m_preview->setObjectName(QStringLiteral("WPPreview1"));
  // Bound before OnLayoutDone is wrapped below, so that a handler set by the binding is chained
  // and not lost.
  m_preview->SetWPRichText(m_editor);
  TWPEditorCore& preview = m_preview->Core();
  preview.SetLayoutMode(wplayLayout);
  preview.SetAutoZoom(wpAutoZoomFullPage);
  // Added to the options already set, which stay in force.
  preview.SetViewOptions(preview.ViewOptions() | ViewBit(TWPViewOption::wpHideSelection) |
                         ViewBit(TWPViewOption::wpCenterPaintPages));
  preview.SetOffsets(144, 144, 144, 144);
  m_preview->SetShowPagenumber(true);
  m_preview->viewport()->installEventFilter(new TPreviewClick(*m_preview, *m_editor));
  // Line counts come from the layout: a finished layout recounts as well.
  TWPEditorCore& core = m_editor->Core();
  // OnLayoutDone holds a single callable. The earlier one is copied and called first, since plain
  // assignment would drop it.
  auto previewLayoutDone = core.OnLayoutDone;
  core.OnLayoutDone = [this, previewLayoutDone] {
    if (previewLayoutDone) previewLayoutDone();
    emit Changed();
  };
  // A document cleared completely types in the program's default font again.
  connect(m_editor, &TWPCustomRichText::Cleared, this, &TRichTextDocument::ResetTypingAttributes);
  // The connection above only covers later clears; a new document needs the default font at once.
  ResetTypingAttributes();
  connect(m_editor, &TWPCustomRichText::Changed, this, &IEditorDocument::Changed);
  connect(m_editor, &TWPCustomRichText::SelectionChanged, this, &IEditorDocument::SelectionChanged);
  connect(m_editor, &TWPCustomRichText::ModifiedChanged, this, &IEditorDocument::ModifiedChanged);
}

TRichTextDocument::~TRichTextDocument() {
  // The widgets may outlive this object inside their window: nothing of theirs may call back into it.
  m_editor->SetDialogs(nullptr);
  m_editor->Core().OnLayoutDone = nullptr;
  // Widgets not taken into a window are ours to free; the preview first, it refers to the editor.
  if (m_preview->parent() == nullptr) delete m_preview;
  if (m_editor->parent() == nullptr) delete m_editor;
}

void TRichTextDocument::ResetTypingAttributes() {
  TWPOwnedCharAttrInterface& typing = m_editor->Core().Document().TypingAttributes();
  // Cleared first, so that nothing but the default font name and size remains of the earlier
  // typing attributes.
  typing.Clear();
  typing.SetFontName(kDefaultFontName);
  typing.SetFontSize(kDefaultFontPoints);
}

QWidget* TRichTextDocument::Widget() { return m_editor; }
QWidget* TRichTextDocument::PreviewWidget() { return m_preview; }

bool TRichTextDocument::LoadFromFile(const QString& path, QString& error) {
  // Checked first, so that a file that cannot be opened leaves the document as it was.
  error = UnreadableReason(path);
  if (!error.isEmpty()) return false;
  bool loaded = false;
  try {
    loaded = m_editor->LoadFromFile(path, true);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!loaded && error.isEmpty()) error = QStringLiteral("Soubor neobsahuje čitelný dokument.");
  // Sent after a failed load as well, because an attempt that got this far may already have
  // altered the text.
  emit Changed();
  // Only a successful load marks the document unmodified; a failed one leaves the flag as the
  // attempt left it.
  if (loaded) m_editor->SetModified(false);
  return loaded;
}

bool TRichTextDocument::LoadUntitled(const QByteArray& bytes, const std::string& format, QString& error) {
  error.clear();
  bool loaded = false;
  try {
    TWPEditorCore& core = m_editor->Core();
    // Bytes carry no file name to tell the format from, so the caller passes it.
    loaded = core.LoadFromString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), true, format);
    // Drops the name of a previously opened file, which this text doesn't belong to.
    if (loaded) core.SetLastFileName(std::string());
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!loaded && error.isEmpty()) error = QStringLiteral("Soubor neobsahuje čitelný dokument.");
  // The load went straight to the core and not through the widget, so a repaint is requested here.
  m_editor->viewport()->update();
  emit Changed();
  if (loaded) m_editor->SetModified(false);
  return loaded;
}

bool TRichTextDocument::SaveToFile(const QString& path, QString& error) {
  // Refused before the editor is asked to write, so a name that yields no format gets its own
  // message.
  if (TWPEditorCore::SaveFormatFor(path.toStdString(), std::string()).empty()) {
    error = QStringLiteral("Název souboru nemá příponu, podle které by se zvolil formát.");
    return false;
  }
  try {
    // On success error keeps its old content; callers must go by the result. A plain false falls
    // through to the general message, an exception supplies its own.
    if (m_editor->SaveToFile(path, false)) return true;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return false;
  }
  error = QStringLiteral("Do tohoto formátu nelze ukládat, nebo soubor nelze zapsat.");
  return false;
}

bool TRichTextDocument::SaveSelectionToFile(const QString& path, QString& error) {
  if (!HasSelection()) {
    error = QStringLiteral("Není označen žádný text.");
    return false;
  }
  try {
    if (m_editor->SaveToFile(path, true)) return true;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return false;
  }
  error = QStringLiteral("Do tohoto formátu nelze ukládat, nebo soubor nelze zapsat.");
  return false;
}

void TRichTextDocument::Clear() {
  m_editor->Clear();
  emit Changed();
}

void TRichTextDocument::InsertText(const QString& text) { m_editor->InsertText(text); }
bool TRichTextDocument::Modified() const { return m_editor->Modified(); }
void TRichTextDocument::SetModified(bool modified) { m_editor->SetModified(modified); }
QString TRichTextDocument::LastFileName() const { return m_editor->LastFileName(); }
bool TRichTextDocument::Readonly() const { return m_editor->Readonly(); }
void TRichTextDocument::SetReadonly(bool readonly) { m_editor->SetReadonly(readonly); }
bool TRichTextDocument::HasSelection() const { return m_editor->SelectionLength() != 0; }
QString TRichTextDocument::SelectedText() const { return m_editor->SelectedText(); }

std::unique_ptr<IParagraphWalker> TRichTextDocument::WalkParagraphs() const {
  // The walk stays with the text block active at this call; after a switch to another block a new
  // walker is needed.
  return std::make_unique<TBlockParagraphWalker>(&m_editor->ActiveText(), LaidOutLines);
}

}  // namespace zant
