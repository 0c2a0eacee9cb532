// "Hypertextový odkaz": web addresses typed into the document and every address of it made a hyperlink.
#pragma once

#include <QDialog>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QListWidget;

namespace zant {

class TWPEditorCore;

// A web address found in a paragraph: where it stands and where its link points.
struct TFoundAddress {
  size_t start = 0;
  size_t length = 0;
  std::u16string target;
};

// Addresses written with http://, https:// or www. at a word start; punctuation that ends the sentence
// and a closing bracket that the address did not open are left out.
std::vector<TFoundAddress> FindAddresses(std::u16string_view text);

// Makes every address of the active text a hyperlink, in one undo step; an address already inside a
// hyperlink gets that hyperlink's target. Returns the number of addresses linked.
int LinkAddresses(TWPEditorCore& core);

// Whether an address may stand in the history: http(s), no query, a page or a folder (no other extension),
// and no user name or password in it.
bool HistoryAccepts(const QString& address);

class THyperLink : public QDialog {
  Q_OBJECT
 public:
  THyperLink(TWPEditorCore& core, std::function<void(const QString&)> showMessage, QWidget* parent = nullptr);

  QComboBox* AddressBox() const { return m_address; }
  QListWidget* History() const { return m_history; }
  // Adds an address the program used to the history (kept in the settings).
  void Remember(const QString& address);
  void Refresh();  // "Aktualizovat"
  bool Insert(bool linkDocument);  // "Vložit" (true) and the double click (false)

 protected:
  void done(int result) override;

 private:
  TWPEditorCore& m_core;
  std::function<void(const QString&)> m_showMessage;
  QComboBox* m_address = nullptr;
  QListWidget* m_history = nullptr;
  QStringList m_used;
};

}  // namespace zant
