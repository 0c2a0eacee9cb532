// Hyperlink dialog: an address finder over paragraph text, hyperlink pairs put around the addresses.
#include "hyperText.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "IniFile.h"
#include "ToolHeading.h"
#include "WPEditRecorder.h"
#include "WPEditorCore.h"
#include "WPTextObj.h"
#include "WPUndo.h"

namespace zant {

namespace {

// Finds web addresses in paragraph text, wraps them in paired hyperlink objects, and runs the
// dialog that inserts an address and keeps a history. FindAddresses works on plain text and
// returns positions with targets; LinkAddresses applies them to each paragraph of the active text
// under one undo group. The dialog's Insert types the address first and may then link the whole
// text, which picks up the new address too. The history list is loaded from the settings file in
// the constructor, filtered by HistoryAccepts, and written back whenever the dialog finishes.
const char kSection[] = "Hyperlinkovy odkaz";

bool IsSpace(char16_t c) { return c <= u' ' || c == 0xA0 || c == 0x2028 || c == 0x2029; }

// The prefix must be given in lower case, since only the text is folded, and only its letters A to
// Z. The position must not lie beyond the end of the text, or the unsigned subtraction would wrap.
bool StartsWithNoCase(std::u16string_view text, size_t pos, std::u16string_view prefix) {
  if (text.size() - pos < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[pos + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Characters that stop an address: blanks, object places and the quotes and brackets of markup.
bool EndsAddress(char16_t c) {
  return IsSpace(c) || c == u'<' || c == u'>' || c == u'"' || c == 0x201C || c == 0x201D || c == 0x201E ||
         c == 0xAB || c == 0xBB;
}

bool IsTrailingPunctuation(char16_t c) {
  return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u'\'' || c == 0x2019;
}

size_t Count(std::u16string_view text, char16_t c) { return static_cast<size_t>(std::count(text.begin(), text.end(), c)); }

}  // namespace

std::vector<TFoundAddress> FindAddresses(std::u16string_view text) {
  std::vector<TFoundAddress> found;
  size_t pos = 0;
  while (pos < text.size()) {
    bool atWordStart = pos == 0 || IsSpace(text[pos - 1]) || std::u16string_view(u"([{<\"'\u201E\u201C\u00AB").find(text[pos - 1]) != std::u16string_view::npos;
    bool scheme = StartsWithNoCase(text, pos, u"http://") || StartsWithNoCase(text, pos, u"https://");
    bool www = !scheme && StartsWithNoCase(text, pos, u"www.");
    if (!atWordStart || (!scheme && !www)) {
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < text.size() && !EndsAddress(text[end])) ++end;
    // Sentence punctuation and unbalanced closing brackets belong to the text around the address.
    for (;;) {
      if (end > pos && IsTrailingPunctuation(text[end - 1])) {
        --end;
        continue;
      }
      std::u16string_view candidate = text.substr(pos, end - pos);
      if (end > pos && text[end - 1] == u')' && Count(candidate, u')') > Count(candidate, u'(')) {
        --end;
        continue;
      }
      if (end > pos && text[end - 1] == u']' && Count(candidate, u']') > Count(candidate, u'[')) {
        --end;
        continue;
      }
      break;
    }
    size_t prefixLength = scheme ? (StartsWithNoCase(text, pos, u"https://") ? 8 : 7) : 4;
    if (end > pos + prefixLength) {
      std::u16string address(text.substr(pos, end - pos));
      found.push_back({pos, end - pos, www ? u"http://" + address : address});
    }
    // Continues behind the address; the second value guarantees progress by at least one
    // character.
    pos = std::max(end, pos + 1);
  }
  return found;
}

namespace {

// The hyperlink whose range holds the position, if any (the opening object before it whose partner is after).
TWPTextObj* EnclosingHyperlink(TParagraph& paragraph, size_t position) {
  for (size_t i = 0; i < position && i < static_cast<size_t>(paragraph.CharCount()); ++i) {
    TWPTextObj* object = paragraph.ObjectAt(static_cast<int>(i));
    if (object == nullptr || object->ObjType() != wpobjHyperlink || !object->IsOpening()) continue;
    TParagraph* partnerParagraph = nullptr;
    int partnerPosition = -1;
    TWPTextObj* closing = object->Partner(&partnerParagraph, &partnerPosition);
    if (closing == nullptr || partnerParagraph != &paragraph || partnerPosition >= static_cast<int>(position)) return object;
  }
  return nullptr;
}

std::u16string ParagraphText(const TParagraph& paragraph) { return std::u16string(paragraph.Text()); }

}  // namespace

// Returns the number of addresses linked, counting existing hyperlinks whose target was set again;
// 0 when editing is not allowed. Tables, rows and empty paragraphs are passed over.
int LinkAddresses(TWPEditorCore& core) {
  if (!core.EditingAllowed()) return 0;
  int linked = 0;
  std::vector<TParagraph*> changed;
  {
    TWPCoreUpdateGuard guard(core);
    TWPUndoGroup group(&core.Document());
    for (TParagraph* p = core.ActiveText().FirstPar(); p != nullptr; p = p->NextInDocument()) {
      if (p->IsTable() || p->IsRow() || p->CharCount() == 0) continue;
      std::vector<TFoundAddress> addresses = FindAddresses(ParagraphText(*p));
      // From the end, so that the places of earlier addresses stay valid while objects go in.
      for (auto it = addresses.rbegin(); it != addresses.rend(); ++it) {
        std::string target = QString::fromStdU16String(it->target).toStdString();
        // An address already inside a hyperlink gets its target refreshed instead of a second,
        // nested pair.
        if (TWPTextObj* existing = EnclosingHyperlink(*p, it->start)) {
          RecordUndoFor(p, wpuParChanged);
          existing->SetSource(target);
          ++linked;
          continue;
        }
        // The undo record has to be taken before the paragraph is altered.
        RecordUndoFor(p, wpuParChanged);
        // Both objects carry the same pair id, which ties the closing one to its opener; only the
        // opener holds the target.
        const int pairId = TWPTextObj::NewPairId();
        const int start = static_cast<int>(it->start), end = static_cast<int>(it->start + it->length);
        auto closing = TWPTextObj::Create(wpobjHyperlink);
        closing->SetObjFlags(wpobjfPaired | wpobjfClosing);
        closing->SetPairId(pairId);
        // The closing object goes in first, so that start is still valid for the opener. Each
        // takes the attribute of the address character next to it, the last and the first.
        p->InsertObjectAt(end, std::move(closing), kObjCharClosing, p->CharAttr(end - 1) & kCharAttrIndexMask);
        auto opening = TWPTextObj::Create(wpobjHyperlink);
        opening->SetObjFlags(wpobjfPaired | wpobjfOpening);
        opening->SetPairId(pairId);
        opening->SetSource(target);
        p->InsertObjectAt(start, std::move(opening), kObjCharOpening, p->CharAttr(start) & kCharAttrIndexMask);
        p->Include(psModified);
        // A paragraph is visited once, so comparing with the last entry is enough to avoid
        // duplicates.
        if (changed.empty() || changed.back() != p) changed.push_back(p);
        ++linked;
      }
    }
    core.Cursor().HideSelection();
  }
  // Only the paragraphs that got links are laid out again.
  if (linked > 0) {
    // Here only targets of existing links changed, so there is no paragraph to name.
    if (changed.empty()) core.EditDone();
    for (TParagraph* p : changed) core.EditDone(p);
  }
  return linked;
}

// Lets through http and https addresses without a query or user data whose last path part has no
// extension or ends in .htm or .html, in either case. A last part "index.HTM" passes, "file.pdf"
// does not, and a trailing slash leaves an empty part, which passes.
bool HistoryAccepts(const QString& address) {
  if (!address.left(4).toLower().startsWith(QStringLiteral("http")) || address.contains('?')) return false;
  QUrl url(address);
  if (!url.userInfo().isEmpty()) return false;
  // With one kind of separator, a single search finds the last part.
  QString path = QString(address).replace('/', '\\');
  QString last = path.mid(path.lastIndexOf('\\') + 1);
  qsizetype dot = last.lastIndexOf('.');
  QString extension = dot < 0 ? QString() : last.mid(dot).toLower();
  return extension.isEmpty() || extension == ".htm" || extension == ".html";
}

THyperLink::THyperLink(TWPEditorCore& core, std::function<void(const QString&)> showMessage, QWidget* parent)
    : QDialog(parent), m_core(core), m_showMessage(std::move(showMessage)) {
  setObjectName("HyperLink");
  setWindowTitle(QString::fromUtf8("Hypertextový odkaz"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeToolHeading(QString::fromUtf8("Vložte odkaz na webovou stránku"), this));
  auto* label = new QLabel(QString::fromUtf8("Zadejte www stránku : "), this);
  m_address = new QComboBox(this);
  m_address->setObjectName("eAdresa");
  m_address->setEditable(true);
  m_address->setMinimumContentsLength(40);
  label->setBuddy(m_address);
  m_history = new QListWidget(this);
  m_history->setObjectName("lbHistorie");
  m_history->setSortingEnabled(true);
  layout->addWidget(label);
  layout->addWidget(m_address);
  layout->addWidget(m_history, 1);
  auto buttons = AddButtonRow(layout, this, {QString::fromUtf8("Vložit"), QStringLiteral("Storno"), QStringLiteral("Aktualizovat")});
  connect(buttons[0], &QPushButton::clicked, this, [this] { Insert(true); });
  connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
  connect(buttons[2], &QPushButton::clicked, this, &THyperLink::Refresh);
  connect(m_history, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { m_address->setEditText(item->text()); });
  connect(m_history, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The text is copied out before Insert runs, because its Refresh clears the list and deletes
    // the item.
    m_address->setEditText(item->text());
    Insert(false);
  });
  TIniFile settings(SettingsFilePath("editor.dat"));
  m_used = settings.ReadList(QString::fromUtf8(kSection) + "\\historie");
  m_address->setEditText(settings.ReadString(QString::fromUtf8(kSection), "Adresa", QString()));
  Refresh();
}

void THyperLink::Remember(const QString& address) {
  if (!HistoryAccepts(address) || m_used.contains(address)) return;
  m_used << address;
}

// Filters again, since entries read from the settings file did not pass through Remember.
void THyperLink::Refresh() {
  m_history->clear();
  for (const QString& address : m_used)
    if (HistoryAccepts(address)) m_history->addItem(address);
  m_history->sortItems();
}

// Returns whether an address was inserted. With an empty field the message is shown and the dialog
// stays open, but the text is still linked if that was requested.
bool THyperLink::Insert(bool linkDocument) {
  QString address = m_address->currentText().trimmed();
  bool inserted = false;
  if (address.isEmpty()) {
    if (m_showMessage) m_showMessage(QString::fromUtf8("Zadejte nějakou stránku"));
  } else {
    // The leading blank separates the address from the text before it and gives FindAddresses the
    // word start it needs.
    m_core.SetSelectedText((QStringLiteral(" ") + address).toStdU16String());
    if (m_address->findText(address) < 0) m_address->addItem(address);
    Remember(address);
    Refresh();
    inserted = true;
  }
  if (linkDocument) LinkAddresses(m_core);
  if (inserted) accept();
  return inserted;
}

// Accepting and rejecting both end here, so the history and the last address are saved even when
// the dialog is cancelled.
void THyperLink::done(int result) {
  TIniFile settings(SettingsFilePath("editor.dat"));
  settings.WriteList(QString::fromUtf8(kSection) + "\\historie", m_used);
  settings.WriteString(QString::fromUtf8(kSection), "Adresa", m_address->currentText());
  settings.UpdateFile();
  QDialog::done(result);
}

}  // namespace zant
