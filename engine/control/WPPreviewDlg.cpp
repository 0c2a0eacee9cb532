// The print preview window and its dialog component.
#include "WPPreviewDlg.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

#include "WPEditorCore.h"
#include "WPKeyboard.h"
#include "WPQtPlatform.h"
#include "WPTextPositions.h"

namespace zant {

// The order matters: an entry's index is cast to the zoom mode and back, and showEvent renames
// entries 8 to 10 by position. The percentages are read from the text itself.
const char* const kPreviewZoomEntries[11] = {"500%", "200%", "150%", "100%", "75%", "50%",
                                             "25%",  "10%",  "Page Width", "Full Page", "Two Pages"};

namespace {

constexpr int kPreviewSpacing = 144;  // offsets and gaps of the preview desktop, in twips
constexpr int kZoomTimerMs = 100;
constexpr int kEntryZooms[8] = {500, 200, 150, 100, 75, 50, 25, 10};
constexpr int kThumbnailZoomLimit = 10;
constexpr int kAdjustColumnsZoomLimit = 50;

}  // namespace

// ---- the preview control

TWPPrintPreviewPages::TWPPrintPreviewPages(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("WPPreview");
  m_arrange.XOffset = m_arrange.YOffset = m_arrange.XBetween = m_arrange.YBetween = kPreviewSpacing;
  m_arrange.LayoutMode = wplayFullLayout;
  m_arrange.PageColumns = 1;
  m_arrange.Resolution = std::max(logicalDpiX(), 1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Painting reads the bars' values as the desktop offset, so a moved bar needs only a repaint.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
}

TWPPrintPreviewPages::~TWPPrintPreviewPages() = default;

void TWPPrintPreviewPages::SetEditCore(TWPEditorCore* core) {
  m_core = core;
  // The key handler works on this core by reference, so it is replaced together with the core and
  // dropped with a null one.
  m_keyboard = core != nullptr ? std::make_unique<TWPKeyboard>(*core) : nullptr;
}

void TWPPrintPreviewPages::SetReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  // Pages that cannot be edited take no focus.
  setFocusPolicy(Editable() ? Qt::StrongFocus : Qt::NoFocus);
  if (Editable()) setFocus();
  viewport()->update();
}

bool TWPPrintPreviewPages::PlaceCursorAt(const QPoint& point) {
  if (!Editable() || m_source == nullptr) return false;
  // Page rectangles are in desktop coordinates, so the scroll offsets are added to the window
  // point.
  const int desktopX = point.x() + horizontalScrollBar()->value(), desktopY = point.y() + verticalScrollBar()->value();
  for (const TWPDisplayPage& page : m_arrange.Pages()) {
    const TWPRect& r = page.Rect;
    // Page indexes count from 1, and entries below that are no document pages. The right and
    // bottom edges lie outside the page.
    if (page.PageIndex < 1 || desktopX < r.Left || desktopX >= r.Right || desktopY < r.Top || desktopY >= r.Bottom) {
      continue;
    }
    TWPTextPositions positions(*m_source->Engine, *m_source->Paginator);
    TWPPointPosition hit;
    // A point on a page that leads to no paragraph leaves the caret where it was.
    if (!positions.PositionAtDisplayPoint(page, desktopX, desktopY, m_arrange.Zoom(), m_arrange.Resolution, hit) ||
        hit.Paragraph == nullptr) {
      return false;
    }
    TWPRTFDataCursor& cursor = m_core->Cursor();
    // The break comes before the caret moves, so that typing at the old place and at the new one
    // is not joined for undo.
    m_core->UndoBreak();
    cursor.HideSelection();
    cursor.GotoPosition(hit.Paragraph, hit.CharIndex);
    // The arrangement counts pages from 1, m_current from 0.
    m_current = page.PageIndex - 1;
    viewport()->update();
    return true;
  }
  return false;
}

void TWPPrintPreviewPages::mousePressEvent(QMouseEvent* event) {
  if (Editable() && event->button() == Qt::LeftButton) {
    setFocus();
    PlaceCursorAt(event->position().toPoint());
  }
  QAbstractScrollArea::mousePressEvent(event);
}

// Typing goes to the editor, which lays out again; the pages shown follow.
void TWPPrintPreviewPages::keyPressEvent(QKeyEvent* event) {
  if (!Editable() || !m_keyboard->KeyPress(*event)) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  // The layout must be current before the pages are arranged, or the list of pages would show the
  // state before the key.
  m_core->ReformatNow();
  const int current = m_current;
  Rearrange();
  // Deleting text can take pages away, so the index is held to the last page, or 0 without pages.
  m_current = std::clamp(current, 0, std::max(PageCount() - 1, 0));
  viewport()->update();
}

// The editor's caret as a line on the page it stands on.
void TWPPrintPreviewPages::PaintCaret(QPainter& painter, int pageIndex, int originX, int originY, double scale) {
  TWPRTFDataCursor& cursor = m_core->Cursor();
  TParagraph* paragraph = cursor.ActiveParagraph();
  if (paragraph == nullptr || paragraph->Block() == nullptr) return;
  TWPTextPositions positions(*m_source->Engine, *m_source->Paginator);
  TWPCaretPlace place;
  // Each painted page asks for the caret, and only the one it stands on draws it.
  if (!positions.CaretPlace(*paragraph->Block(), *paragraph, cursor.Position().Index, place) ||
      place.PageIndex != pageIndex) {
    return;
  }
  const double x = originX + place.Rect.Left * scale;
  painter.save();
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(QPointF(x, originY + place.Rect.Top * scale), QPointF(x, originY + place.Rect.Bottom * scale));
  painter.restore();
}

void TWPPrintPreviewPages::SetSource(const TWPPrintSource* source) {
  m_source = source;
  // Page count and display list are read from the layout, so it has to exist before Rearrange. The
  // source is kept as a plain pointer and must outlive its use here.
  if (m_source != nullptr) m_source->EnsureLaidOut();
  m_current = 0;
  Rearrange();
}

int TWPPrintPreviewPages::PageCount() const { return m_source != nullptr ? m_source->PageCount() : 0; }

void TWPPrintPreviewPages::Rearrange() {
  // The order is fixed: window size and page list go into the arrangement, its desktop size gives
  // the scroll ranges, and only then can the current page be scrolled to, because a scroll bar
  // cuts a value to its range.
  m_arrange.WindowWidth = std::max(viewport()->width(), 1);
  m_arrange.WindowHeight = std::max(viewport()->height(), 1);
  if (m_source != nullptr) m_arrange.BuildDisplayList(*m_source->Paginator, m_source->Body());
  m_arrange.ArrangePages();
  UpdateScrollBars();
  SetCurrentPage(m_current);
  viewport()->update();
}

void TWPPrintPreviewPages::UpdateScrollBars() {
  // The range is the part of the desktop that does not fit: a width of 1500 in a viewport of 600
  // gives 0 to 900, and a desktop that fits gives 0.
  horizontalScrollBar()->setRange(0, std::max(0, m_arrange.DesktopWidth() - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setRange(0, std::max(0, m_arrange.DesktopHeight() - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
}

void TWPPrintPreviewPages::SetCurrentPage(int index) {
  // Any index is accepted and brought into range, so callers can pass one page too many or -1.
  m_current = std::clamp(index, 0, std::max(PageCount() - 1, 0));
  const auto& pages = m_arrange.Pages();
  if (m_current < static_cast<int>(pages.size())) {
    // The top offset is subtracted so that the gap above the page stays in view.
    verticalScrollBar()->setValue(pages[static_cast<size_t>(m_current)].Rect.Top - m_arrange.Px(m_arrange.YOffset));
  }
  viewport()->update();
}

void TWPPrintPreviewPages::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  TWPQtCanvas canvas(painter);
  if (m_source == nullptr) {
    painter.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    return;
  }
  TWPPagePaintOptions options;
  options.Printing = true;
  const double resolution = m_arrange.Resolution;
  auto content = [&](IWPCanvas&, const TWPDisplayPage& page, TWPPageArrangement::TPaintStage stage, int originX,
                     int originY, double zoom) {
    // The arrangement calls this for several stages of a page; the content is painted in one of
    // them, or it would be drawn repeatedly.
    if (stage != TWPPageArrangement::TPaintStage::Lines || page.PageIndex < 1) return;
    painter.save();
    // PaintPage draws from the origin, so the page's corner is moved there and restored before the
    // caret, which adds the origin itself.
    painter.translate(originX, originY);
    m_source->PaintPage(painter, page.PageIndex - 1, resolution * zoom, resolution * zoom, options);
    painter.restore();
    if (Editable()) {
      // The caret's rectangle is in the engine's resolution: at 96 dpi, zoom 0.5 and an engine
      // resolution of 1440 the factor is 48 / 1440.
      PaintCaret(painter, page.PageIndex - 1, originX, originY, resolution * zoom / m_source->Engine->ResolutionX());
    }
  };
  m_arrange.PaintDesktop(canvas, m_source->Engine->Platform(), viewport()->width(), viewport()->height(),
                         horizontalScrollBar()->value(), verticalScrollBar()->value(), content);
}

void TWPPrintPreviewPages::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Zooms that fit the window depend on its size, so the pages are arranged again; this also
  // scrolls back to the top of the current page.
  Rearrange();
}

// ---- the window

TWPPreviewForm::TWPPreviewForm(TWPPreviewDlg& dialog, QWidget* parent) : QDialog(parent), m_dialog(dialog) {
  setObjectName("WPPreviewForm");
  setWindowTitle(dialog.Caption.empty() ? QString("Print-Preview") : QString::fromStdString(dialog.Caption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildTopBar(*layout);
  m_preview = new TWPPrintPreviewPages(this);
  layout->addWidget(m_preview, 1);
  BuildBottomBar(*layout);
  m_zoomTimer.setInterval(kZoomTimerMs);
  connect(&m_zoomTimer, &QTimer::timeout, this, [this] {
    // A number typed into the box applies without Enter.
    if (m_zoomBox->currentText() != m_zoomBox->property("applied").toString()) ApplyZoomBox();
  });
  // This has to follow the building of the bars and the pages, since only children that exist now
  // are filtered. It reaches the edit fields too, so Home and End turn pages there instead of
  // moving the text cursor.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

QToolButton* TWPPreviewForm::Button(const char* objectName) const { return findChild<QToolButton*>(objectName); }

void TWPPreviewForm::BuildTopBar(QBoxLayout& layout) {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 4, 4);
  auto add = [&](const char* name, const char* text, std::function<void()> action) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    bar->addWidget(button);
    connect(button, &QToolButton::clicked, this, [action = std::move(action)] {
      if (action) action();
    });
    return button;
  };
  // The buttons look up the dialog's handlers when clicked, so handlers assigned after the window
  // was built still count.
  TWPPreviewDlg& d = m_dialog;
  add("btnClose", "Close", [this] { close(); });
  add("btnPrint", "Print", [&d] {
    // The host's own handler replaces the built-in print dialog; saving follows the same rule.
    if (d.OnPrintClick) d.OnPrintClick(d);
    else if (d.PrintDialog) d.PrintDialog();
  });
  add("btnPrinterSetup", "Printer Setup", [&d] {
    if (d.PrinterSetupDialog) d.PrinterSetupDialog();
  });
  add("btnSave", "Save", [&d] {
    if (d.OnSaveClick) d.OnSaveClick(d);
    else if (d.SaveWithDialog) d.SaveWithDialog();
  });
  add("btnSavePdf", "Save as PDF", [&d] {
    if (d.SaveAsPdf) d.SaveAsPdf();
  });
  add("btnMail", "E-Mail", [&d] {
    if (d.SendByEMail) d.SendByEMail();
  });
  add("btnEditMode", "Edit", [this] { ToggleEditMode(); })->setCheckable(true);
  m_zoomBox = new QComboBox(this);
  m_zoomBox->setObjectName("ZoomBox");
  m_zoomBox->setEditable(true);
  // Typed text must not become an entry, because the entry indexes stand for zoom modes.
  m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
  for (const char* entry : kPreviewZoomEntries) m_zoomBox->addItem(entry);
  // Connected only after the entries are added: the first one changes the current index, and
  // ApplyZoomBox would then run before the preview control exists.
  connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this] { ApplyZoomBox(); });
  connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { ApplyZoomBox(); });
  bar->addWidget(m_zoomBox);
  bar->addStretch(1);
  layout.addLayout(bar);
}

void TWPPreviewForm::BuildBottomBar(QBoxLayout& layout) {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  m_zoomLabel = new QLabel(this);
  m_zoomLabel->setObjectName("ZoomLabel");
  bar->addWidget(m_zoomLabel);
  bar->addStretch(1);
  auto add = [&](const char* name, const char* text, void (TWPPreviewForm::*move)()) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    connect(button, &QToolButton::clicked, this, [this, move] { (this->*move)(); });
    bar->addWidget(button);
  };
  add("btnFirst", "|<", &TWPPreviewForm::FirstPage);
  add("btnPrevious", "<", &TWPPreviewForm::PreviousPage);
  m_pageBox = new QLineEdit(this);
  m_pageBox->setObjectName("PageBox");
  // The pattern also accepts an empty box, which PageBoxEntered takes as the first page; no sign
  // can be typed.
  m_pageBox->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_pageBox));
  m_pageBox->setMaximumWidth(m_pageBox->fontMetrics().horizontalAdvance("0000000") + 12);
  connect(m_pageBox, &QLineEdit::returnPressed, this, [this] { PageBoxEntered(); });
  bar->addWidget(m_pageBox);
  m_countLabel = new QLabel(this);
  m_countLabel->setObjectName("PageCountLabel");
  bar->addWidget(m_countLabel);
  add("btnNext", ">", &TWPPreviewForm::NextPage);
  add("btnLast", ">|", &TWPPreviewForm::LastPage);
  layout.addLayout(bar);
}

void TWPPreviewForm::ApplyZoomBox() {
  if (m_settingBox) return;
  const QString text = m_zoomBox->currentText();
  // Noted before the text is examined, so unusable text is not tried again at each timer tick.
  m_zoomBox->setProperty("applied", text);
  QString number = text.trimmed();
  number.remove('%');
  bool isNumber = false;
  const int typed = number.trimmed().toInt(&isNumber);
  // Only a text equal to an entry has an index; a typed 130 gives -1 and leaves the remembered
  // zoom mode alone.
  const int index = m_zoomBox->findText(text);
  TWPPageArrangement& a = m_preview->Arrangement();
  m_autoColumns = false;
  if (index >= 0) m_dialog.ZoomMode = static_cast<TWPPvZoomMode>(index);
  if (isNumber && typed > 0) {
    a.Zooming = typed;
    // 10 shows thumbnails, 25 and 50 let the number of columns follow the window, and 75 stands in
    // one column at just that zoom.
    if (typed <= kThumbnailZoomLimit) {
      a.LayoutMode = wpThumbNailView;
      a.AutoZoom = wpAutoZoomFullPage;
    } else if (typed <= kAdjustColumnsZoomLimit) {
      a.LayoutMode = wplayFullLayout;
      a.AutoZoom = wpAutoZoomAdjustColumnCount;
      m_autoColumns = true;
    } else {
      a.LayoutMode = wplayFullLayout;
      a.AutoZoom = wpAutoZoomOff;
      a.PageColumns = 1;
    }
  } else if (index == wpPvFullWidth) {
    a.LayoutMode = wplayFullLayout;
    a.AutoZoom = wpAutoZoomWidth;
    a.PageColumns = 1;
  } else if (index == wpPvFullPage || index == wpPvDoublePage) {
    a.LayoutMode = wplayFullLayout;
    a.AutoZoom = wpAutoZoomFullPage;
    a.PageColumns = index == wpPvDoublePage ? 2 : 1;
  } else {
    return;  // text that is neither a number nor an entry
  }
  const int current = m_preview->CurrentPage();
  m_preview->Rearrange();
  m_preview->SetCurrentPage(current);
  // The label shows the zoom that came out of the arrangement, which in the automatic modes is not
  // the entry's text.
  m_zoomLabel->setText(QString::number(std::lround(m_preview->Zoom() * 100)) + "%");
  UpdatePageDisplay();
}

void TWPPreviewForm::GoToPage(int index) {
  m_preview->SetCurrentPage(index);
  // The fields are filled from the page really reached: asking for page 99 of 5 shows 5.
  UpdatePageDisplay();
}

void TWPPreviewForm::UpdatePageDisplay() {
  m_pageBox->setText(QString::number(m_preview->CurrentPage() + 1));
  m_countLabel->setText("/" + QString::number(m_preview->PageCount()));
}

void TWPPreviewForm::PageBoxEntered() {
  const QString text = m_pageBox->text().trimmed();
  if (text.isEmpty()) {
    FirstPage();
    return;
  }
  bool ok = false;
  const int number = text.toInt(&ok);
  // A number too large for int fails to convert and leaves the page as it is; 0 becomes index -1
  // and ends on the first page.
  if (ok) GoToPage(number - 1);
}

void TWPPreviewForm::ToggleEditMode() {
  m_preview->SetReadOnly(!m_preview->ReadOnly());
  // The flags are changed in the dialog itself, so the next Execute starts from them.
  uint32_t& view = m_dialog.ViewOptions;
  if (m_preview->ReadOnly()) {
    view |= kPvHideSelection | kPvCenterPaintPages;
  } else {
    view &= ~(kPvHideSelection | kPvCenterPaintPages);
  }
  m_preview->Arrangement().SetViewOption(wpCenterPaintPages, (view & kPvCenterPaintPages) != 0);
  m_preview->Rearrange();
  // The click has already flipped the button, so its state is set from the real mode.
  if (QToolButton* button = Button("btnEditMode")) button->setChecked(!m_preview->ReadOnly());
}

void TWPPreviewForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Selecting and renaming entries must not apply a zoom halfway. The explicit call after the flag
  // is cleared applies it once, even if the index did not change and no signal came.
  m_settingBox = true;
  m_zoomBox->setCurrentIndex(m_dialog.ZoomMode);
  m_zoomBox->setItemText(8, "Page Width");
  m_zoomBox->setItemText(9, "Page Height");
  m_zoomBox->setItemText(10, "Two Pages");
  m_settingBox = false;
  ApplyZoomBox();
  UpdatePageDisplay();
}

bool TWPPreviewForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      // Returning true keeps the key from the child that has the focus.
      case Qt::Key_PageUp: PreviousPage(); return true;
      case Qt::Key_PageDown: NextPage(); return true;
      case Qt::Key_Home: FirstPage(); return true;
      case Qt::Key_End: LastPage(); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TWPPreviewForm::keyPressEvent(QKeyEvent* event) {
  // The filter is installed on the children only, so keys that reach the window itself are passed
  // through it by hand; the rest, such as Escape, stay with QDialog.
  if (!eventFilter(this, event)) QDialog::keyPressEvent(event);
}

void TWPPreviewForm::RememberGeometry() {
  // One closing can come through both closeEvent and done, and only the first may store the
  // geometry.
  if (m_remembered) return;
  m_remembered = true;
  // For a maximized window the restored size is stored, not that of the screen.
  const QRect frame = isMaximized() ? normalGeometry() : geometry();
  m_dialog.DefaultLeft = frame.left();
  m_dialog.DefaultTop = frame.top();
  m_dialog.DefaultWidth = frame.width();
  m_dialog.DefaultHeight = frame.height();
  // Otherwise the next Execute would centre the window and lose the stored position.
  m_dialog.DefaultPosition = wpposDesigned;
  m_zoomTimer.stop();
}

void TWPPreviewForm::closeEvent(QCloseEvent* event) {
  RememberGeometry();
  QDialog::closeEvent(event);
}

void TWPPreviewForm::done(int result) {
  RememberGeometry();
  QDialog::done(result);
}

// ---- the dialog component

TWPPreviewDlg::~TWPPreviewDlg() {
  if (m_form != nullptr) {
    TWPPreviewForm* form = m_form;
    m_form = nullptr;
    // Closing writes the geometry into this dialog, so the window has to go while the dialog's
    // members are still there.
    form->close();
    delete form;
  }
}

uint32_t TWPPreviewDlg::AlwaysDisabled() {
  uint32_t set = 0;
  for (TWPCustomRtfEditDialog d : {wpStartPrint, wpStartSave, wpdiaLoad, wpdiaCanClose, wpStartNewDocument,
                                   wpdiaThesaurus, wpdiaFind, wpdiaReplace}) {
    // One bit for each dialog value, which must therefore be below 32.
    set |= 1u << d;
  }
  return set;
}

uint32_t TWPPreviewDlg::EditorDialogs() {
  uint32_t set = 0;
  for (TWPCustomRtfEditDialog d : {wpStartPrint, wpdiaPrint, wpdiaPrinterSetup, wpStartSave, wpdiaSaveAs, wpdiaLoad,
                                   wpdiaCanClose, wpStartNewDocument, wpEditHyperlink, wpdiaFind, wpStartFindNext,
                                   wpdiaReplace}) {
    set |= 1u << d;
  }
  return set;
}

bool TWPPreviewDlg::Offers(TWPCustomRtfEditDialog dialog) const {
  // Disabling wins over offering, and the fixed set is disabled whatever the host asks for.
  const uint32_t disabled = DisabledDialogs | AlwaysDisabled();
  return ((OfferedDialogs >> dialog) & 1u) && !((disabled >> dialog) & 1u);
}

bool TWPPreviewDlg::Execute() {
  if (EditBox == nullptr) return false;
  // A modeless window that is still open is used again with the current settings.
  if (m_form == nullptr) {
    m_form = new TWPPreviewForm(*this, Parent);
    // A modeless window deletes itself on closing; without this the pointer would dangle at the
    // next call.
    QObject::connect(m_form, &QObject::destroyed, [this] { m_form = nullptr; });
  }
  TWPPreviewForm& form = *m_form;
  form.setAttribute(Qt::WA_DeleteOnClose, true);
  if (!Caption.empty()) form.setWindowTitle(QString::fromStdString(Caption));
  QRect frame(DefaultLeft, DefaultTop, DefaultWidth, DefaultHeight);
  if (DefaultPosition == wpposScreenCenter) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Only the position moves; width and height stay at their defaults.
    if (screen != nullptr) frame.moveCenter(screen->availableGeometry().center());
  }
  form.setGeometry(frame);
  if (MinWidth > 0 && MinHeight > 0) form.setMinimumSize(MinWidth, MinHeight);
  // These go in before SetSource, which arranges the pages with them.
  form.Preview()->Arrangement().SinglePageDisplay = SinglePageMode;
  form.Preview()->Arrangement().SetViewOption(wpCenterPaintPages, (ViewOptions & kPvCenterPaintPages) != 0);
  form.Preview()->Arrangement().SetViewOption(wpHideSelection, (ViewOptions & kPvHideSelection) != 0);
  auto show = [&](const char* name, bool visible) {
    if (QToolButton* button = form.Button(name)) button->setVisible(visible);
  };
  // A handler of the host shows the button even when the dialog itself is not offered.
  show("btnSave", Offers(wpdiaSaveAs) || OnSaveClick != nullptr);
  show("btnPrint", Offers(wpdiaPrint) || OnPrintClick != nullptr);
  show("btnPrinterSetup", Offers(wpdiaPrinterSetup));
  show("btnSavePdf", Offers(wpdiaSaveAsPDF));
  show("btnMail", Offers(wpdiaSendByEMail));
  show("btnEditMode", AllowEditMode);
  form.Preview()->SetSource(EditBox);
  form.Preview()->SetEditCore(AllowEditMode ? EditCore : nullptr);
  form.StartZoomTimer();
  // The host gets the finished window just before it appears, so what it changes here overrides
  // the settings above, except for the maximized state.
  if (OnPrepareDlg) OnPrepareDlg(*this, form, *form.Preview());
  if (WindowState == wpwsMaximized) {
    form.setWindowState(Qt::WindowMaximized);
  }
  if (Modal) {
    // The window must outlive exec, because it is deleted right below; deletion on closing would
    // compete with that.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.exec();
    delete m_form;
    m_form = nullptr;
  } else {
    form.show();
  }
  // True says that the preview was shown, not what the user did in it; a modeless window is still
  // open at this point.
  return true;
}

void ApplyShellPreviewSettings(TWPPreviewDlg& dialog) {
  dialog.Caption = "Nahled pred tiskem";
  dialog.WindowState = wpwsMaximized;
  dialog.ZoomMode = wp100Percent;
  dialog.DefaultPosition = wpposScreenCenter;
  // The window opens maximized, so this size appears only once it is restored.
  dialog.DefaultWidth = 319;
  dialog.DefaultHeight = 426;
  dialog.MinWidth = dialog.MinHeight = 220;
  uint32_t disabled = 0;
  for (TWPCustomRtfEditDialog d : {wpdiaPrint, wpdiaPrinterSetup, wpStartSave, wpdiaLoad, wpdiaCanClose,
                                   wpStartNewDocument, wpEditHyperlink, wpdiaThesaurus, wpdiaFind, wpdiaReplace,
                                   wpdiaSpellCheckSetup}) {
    disabled |= 1u << d;
  }
  // The set replaces the earlier one. With printing in it, the print button shows only if
  // OnPrintClick is set.
  dialog.DisabledDialogs = disabled;
}

}  // namespace zant
