// The print preview: TWPPreviewDlg, the dialog component with its settings, and TWPPreviewForm, the window
// it shows — a bar of buttons with the zoom box, the pages painted by the page painter, and page navigation.
#pragma once

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "WPPageArrange.h"
#include "WPPrintSource.h"

namespace zant {

class TWPEditorCore;
class TWPKeyboard;

enum TWPPvZoomMode : uint8_t {
  wp500Percent,
  wp200Percent,
  wp150Percent,
  wp100Percent,
  wp75Percent,
  wp50Percent,
  wp25Percent,
  wp10Percent,
  wpPvFullWidth,
  wpPvFullPage,
  wpPvDoublePage,
};

// The editor's dialogs and functions a preview may offer (bit n is member n).
enum TWPCustomRtfEditDialog : uint8_t {
  wpStartPrint,
  wpdiaPrint,
  wpdiaPrinterSetup,
  wpStartSave,
  wpdiaSaveAs,
  wpdiaLoad,
  wpdiaCanClose,
  wpStartNewDocument,
  wpEditHyperlink,
  wpdiaFind,
  wpStartFindNext,
  wpdiaReplace,
  wpdiaThesaurus,
  wpdiaSaveAsPDF,
  wpdiaSendByEMail,
  wpdiaSpellCheckSetup,
};

enum TWPPreviewPosition : uint8_t { wpposDesigned, wpposScreenCenter };
enum TWPPreviewWindowState : uint8_t { wpwsNormal, wpwsMaximized };

// Members of the preview's view options that it reads (bit n is member n of the editor's view options).
constexpr uint32_t kPvHideSelection = 1u << 0;
constexpr uint32_t kPvDisableMisspellMarkers = 1u << 1;
constexpr uint32_t kPvDontGrayHeaderFooterInLayout = 1u << 2;
constexpr uint32_t kPvCenterPaintPages = 1u << 3;

// The pages of a print source arranged on a scrolled desktop and painted through the page painter.
class TWPPrintPreviewPages : public QAbstractScrollArea {
 public:
  explicit TWPPrintPreviewPages(QWidget* parent = nullptr);
  ~TWPPrintPreviewPages() override;

  void SetSource(const TWPPrintSource* source);
  TWPPageArrangement& Arrangement() { return m_arrange; }
  // Lays the pages out on the desktop again (after a change of zoom, mode or size).
  void Rearrange();
  int PageCount() const;
  int CurrentPage() const { return m_current; }  // 0-based
  void SetCurrentPage(int index);
  int ColumnCount() const { return std::max(m_arrange.ColumnCount(), 1); }
  double Zoom() const { return m_arrange.Zoom(); }
  // Whether the pages take clicks and keys; only with an editor core behind the source.
  bool ReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool readOnly);
  // The editor whose document the source shows: editing in the preview moves its cursor and types into it.
  void SetEditCore(TWPEditorCore* core);
  // Places the editor's cursor at a point of the viewport; false when no text is near it.
  bool PlaceCursorAt(const QPoint& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateScrollBars();
  bool Editable() const { return !m_readOnly && m_core != nullptr; }
  void PaintCaret(QPainter& painter, int pageIndex, int originX, int originY, double scale);

  const TWPPrintSource* m_source = nullptr;
  TWPEditorCore* m_core = nullptr;
  std::unique_ptr<TWPKeyboard> m_keyboard;
  bool m_readOnly = true;
  TWPPageArrangement m_arrange;
  int m_current = 0;
};

class TWPPreviewDlg;

class TWPPreviewForm : public QDialog {
 public:
  TWPPreviewForm(TWPPreviewDlg& dialog, QWidget* parent = nullptr);

  TWPPrintPreviewPages* Preview() const { return m_preview; }
  QComboBox* ZoomBox() const { return m_zoomBox; }
  QLineEdit* PageBox() const { return m_pageBox; }
  QLabel* ZoomLabel() const { return m_zoomLabel; }
  QLabel* PageCountLabel() const { return m_countLabel; }
  QToolButton* Button(const char* objectName) const;

  // Applies the zoom box's entry or typed number; ignored while the window sets the box itself.
  void ApplyZoomBox();
  void GoToPage(int index);
  void NextPage() { GoToPage(m_preview->CurrentPage() + m_preview->ColumnCount()); }
  void PreviousPage() { GoToPage(m_preview->CurrentPage() - m_preview->ColumnCount()); }
  void FirstPage() { GoToPage(0); }
  void LastPage() { GoToPage(m_preview->PageCount() - 1); }
  void ToggleEditMode();
  bool EditMode() const { return !m_preview->ReadOnly(); }
  void StartZoomTimer() { m_zoomTimer.start(); }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void BuildTopBar(QBoxLayout& layout);
  void BuildBottomBar(QBoxLayout& layout);
  void UpdatePageDisplay();
  void PageBoxEntered();
  void RememberGeometry();

  TWPPreviewDlg& m_dialog;
  TWPPrintPreviewPages* m_preview = nullptr;
  QComboBox* m_zoomBox = nullptr;
  QLineEdit* m_pageBox = nullptr;
  QLabel* m_zoomLabel = nullptr;
  QLabel* m_countLabel = nullptr;
  QTimer m_zoomTimer;
  bool m_settingBox = false;
  bool m_autoColumns = false;  // zooms of 11 to 50 % fit columns to the window on every tick
  bool m_remembered = false;
};

// The preview dialog component: shows the pages of its source in a TWPPreviewForm.
class TWPPreviewDlg {
 public:
  TWPPreviewDlg() = default;
  ~TWPPreviewDlg();
  TWPPreviewDlg(const TWPPreviewDlg&) = delete;
  TWPPreviewDlg& operator=(const TWPPreviewDlg&) = delete;

  const TWPPrintSource* EditBox = nullptr;  // the document and layout shown
  TWPEditorCore* EditCore = nullptr;        // the editor behind EditBox, edited in edit mode; none: view only
  std::string Caption;
  TWPPreviewPosition DefaultPosition = wpposScreenCenter;
  int DefaultLeft = 10, DefaultTop = 10, DefaultWidth = 319, DefaultHeight = 426;
  int MinWidth = 220, MinHeight = 220;
  TWPPvZoomMode ZoomMode = wp100Percent;
  TWPPreviewWindowState WindowState = wpwsNormal;
  bool Modal = true;
  uint32_t ViewOptions = kPvHideSelection | kPvDisableMisspellMarkers | kPvDontGrayHeaderFooterInLayout;
  uint32_t DisabledDialogs = 0;  // TWPCustomRtfEditDialog members
  // What the editor offers; the editor's own list unless its owner says otherwise.
  uint32_t OfferedDialogs = EditorDialogs();
  bool AllowEditMode = false;
  bool SinglePageMode = false;
  std::function<void(TWPPreviewDlg&, TWPPreviewForm&, TWPPrintPreviewPages&)> OnPrepareDlg;
  std::function<void(TWPPreviewDlg&)> OnPrintClick, OnSaveClick;
  // The editor's operations the buttons run when no event is assigned; none when empty.
  std::function<void()> PrintDialog, PrinterSetupDialog, SaveWithDialog, SaveAsPdf, SendByEMail;
  // The window's parent; none by default.
  QWidget* Parent = nullptr;

  // Shows the preview; false without a source.
  bool Execute();
  TWPPreviewForm* Form() const { return m_form; }
  // The dialogs always disabled in a preview, whatever is assigned.
  static uint32_t AlwaysDisabled();
  static uint32_t EditorDialogs();
  bool Offers(TWPCustomRtfEditDialog dialog) const;

 private:
  friend class TWPPreviewForm;
  TWPPreviewForm* m_form = nullptr;
};

// The main window's preview "nahled": its caption, maximized at 100 %, and the functions it disables.
void ApplyShellPreviewSettings(TWPPreviewDlg& dialog);

// The zoom box's entries, in order.
extern const char* const kPreviewZoomEntries[11];

}  // namespace zant
