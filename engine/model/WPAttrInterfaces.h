// Attribute interfaces: how formatting commands read and change character and paragraph attributes of the
// insertion point, the selection, found text, the typing attributes, or a free-standing record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "WPCursor.h"
#include "WPRTFProps.h"
#include "WPTextStyle.h"

namespace zant {

class TWPTextFinder;

// One queued formatting request; the operation numbers are the engine's attribute change commands.
struct TWPAttrCommand {
  int Op = 0;
  int Value = 0;
  int Second = 0;
  int Code = 0;
};

// Applies a character-level command to a record; false when the command is skipped or not a character one.
bool ApplyCharCommand(CharAttrRecord& record, const TWPAttrCommand& command);
// The same with the paragraph's style, which the reset-to-style command needs.
bool ApplyCharCommand(CharAttrRecord& record, const TWPAttrCommand& command, const TWPTextStyle* paragraphStyle);
const TWPTextStyle* ParagraphStyleOf(const TParagraph& paragraph);
bool IsCharCommand(int op);
// Applies a paragraph-level command; the cursor supplies the default tab width and the text width.
void ApplyParCommand(TParagraph& paragraph, const TWPAttrCommand& command, const TWPRTFDataCursor* cursor);
// Indent helpers: the stops are multiples of step and the paragraph's own tab positions.
int NextIndentStop(const TWPTextStyle& style, int x, int step);
int PrevIndentStop(const TWPTextStyle& style, int x, int step);
// Tab stop entries: kind bits 0-2, fill bits 3-5, fill colour bits 6-13, position + 14400 in bits 14-31.
constexpr uint32_t MakeTabEntry(int position, int kind, int fill, int color) {
  return (static_cast<uint32_t>(kind) & 7u) | ((static_cast<uint32_t>(fill) & 7u) << 3) |
         ((static_cast<uint32_t>(color) & 0xFFu) << 6) | (static_cast<uint32_t>(position + 14400) << 14);
}
constexpr int TabPosition(uint32_t entry) { return static_cast<int>(entry >> 14) - 14400; }

class TWPAbstractCharAttrInterface {
 public:
  explicit TWPAbstractCharAttrInterface(TWPRTFProps* props) : m_props(props) {}
  virtual ~TWPAbstractCharAttrInterface() = default;
  TWPAbstractCharAttrInterface(const TWPAbstractCharAttrInterface&) = delete;
  TWPAbstractCharAttrInterface& operator=(const TWPAbstractCharAttrInterface&) = delete;

  virtual uint32_t GetIndex();
  virtual void SetIndex(uint32_t index);
  virtual bool GetValue(int code, int& value);
  virtual void SetValue(int code, int value);
  virtual void DeleteValue(int code);
  virtual void TableSet(TWPRTFProps* props) { m_props = props; }
  virtual void Refresh(bool /*force*/ = false) {}
  // Colour as "#RRGGBB" or a decimal value; an empty text removes the value.
  virtual void SetValueText(int code, std::string_view colorText);
  virtual void Clear();
  virtual void SetFont(std::string_view name, uint16_t styleBits, double sizePoints);
  virtual void BeginUpdate() { ++m_updating; }
  virtual void AssignFromStyle(const TWPTextStyle& style);
  virtual void Assign(TWPAbstractCharAttrInterface& other);
  virtual void EndUpdate();
  virtual void SetStyleBits(uint16_t bits, uint16_t states);
  virtual void StyleOn(int bit) { StylesOn(static_cast<uint16_t>(1u << bit)); }
  virtual void StyleOff(int bit) { StylesOff(static_cast<uint16_t>(1u << bit)); }
  virtual void ResetStyleBit(int bit);
  virtual void StylesOn(uint16_t bits);
  virtual void StylesOff(uint16_t bits);

  void SetFontName(std::string_view name);
  void SetFontSize(double points);
  void SetColor(uint32_t rgb);
  void SetBKColor(uint32_t rgb);
  void SetUnderlineColor(uint32_t rgb);
  void SetUnderlineMode(int mode);
  void SetCharStyleSheet(int id);

  TWPRTFProps* Props() const { return m_props; }
  // The record the interface currently reads.
  CharAttrRecord Record();

 protected:
  // Runs one character command against the target; the base applies it to the record of GetIndex.
  virtual void Execute(const TWPAttrCommand& command);
  bool Updating() const { return m_updating > 0; }
  int m_updating = 0;

 private:
  TWPRTFProps* m_props;
};

class TWPAbstractCharParAttrInterface : public TWPAbstractCharAttrInterface {
 public:
  using TWPAbstractCharAttrInterface::TWPAbstractCharAttrInterface;

  virtual void SetParValue(int code, int value);
  virtual bool GetParValue(int code, int& value);
  virtual bool GetStyleId(int& id);
  virtual void SetStyleId(int id);
  virtual void AddValue(int code, int delta, int minimum);
  virtual void SetColorValue(int code, uint32_t rgb);
  virtual void SetParBits(int code, int bits);
  virtual void ClearParBits(int code, int bits);
  virtual void SetParValueOrDelete(int code, int value);
  virtual void DeleteParValue(int code);
  virtual int TabCount();
  virtual bool GetTab(int index, int& position, int& kind, int& fill, int& color);
  virtual void AddTab(int position, int kind, int color, int fill);
  virtual void DeleteTab(int position);
  virtual void MoveTab(int from, int to);
  virtual void ClearTabs();
  virtual void SetStyle(int id, bool removeParagraphSlots, bool removeCharacterSlots);
  virtual int StyleId();

 protected:
  // Runs one paragraph command; the base has no paragraphs and ignores it.
  virtual void ExecutePar(const TWPAttrCommand& /*command*/) {}
  virtual TParagraph* ParTarget() { return nullptr; }
};

// The insertion point of a cursor: reads the character there, writes the attributes the next text receives.
class TWPCursorCharAttrInterface : public TWPAbstractCharParAttrInterface {
 public:
  explicit TWPCursorCharAttrInterface(TWPRTFDataCursor& cursor);
  uint32_t GetIndex() override;
  void SetIndex(uint32_t index) override;
  void EndUpdate() override;

 protected:
  void Execute(const TWPAttrCommand& command) override;
  void ExecutePar(const TWPAttrCommand& command) override;
  TParagraph* ParTarget() override { return m_cursor.ActiveParagraph(); }

 private:
  TWPRTFDataCursor& m_cursor;
  std::vector<TWPAttrCommand> m_pending;
};

// The selection: reads what all selected characters share, writes by queuing commands applied at once.
class TWPSelectedTextAttrInterface : public TWPAbstractCharParAttrInterface {
 public:
  explicit TWPSelectedTextAttrInterface(TWPRTFDataCursor& cursor);
  uint32_t GetIndex() override;
  void SetIndex(uint32_t index) override;
  bool GetValue(int code, int& value) override;
  bool GetParValue(int code, int& value) override;
  bool GetStyleId(int& id) override;
  int TabCount() override;
  bool GetTab(int index, int& position, int& kind, int& fill, int& color) override;
  void Refresh(bool force = false) override;
  void EndUpdate() override;

  virtual void ApplyChanges();
  virtual void ToggleStyle(uint16_t bits);
  virtual bool GetParValueWithStyle(int code, int& value);
  virtual int PartialTabCount();
  virtual bool GetPartialTab(int index, int& position, int& kind, int& fill, int& color);

  // The common record of the range (IntersectCharAttr over every character).
  CharAttrRecord CommonRecord();

 protected:
  void Execute(const TWPAttrCommand& command) override;
  void ExecutePar(const TWPAttrCommand& command) override;
  TParagraph* ParTarget() override;
  // The range the interface works on; false when there is none.
  virtual bool Range(TWPPosition& start, TWPPosition& end);
  void CollectTabs();

  TWPRTFDataCursor& m_cursor;
  std::vector<TWPAttrCommand> m_queue;
  std::vector<uint32_t> m_commonTabs;
  std::vector<uint32_t> m_partialTabs;
};

// The text the finder found.
class TWPFoundTextAttrInterface : public TWPSelectedTextAttrInterface {
 public:
  TWPFoundTextAttrInterface(TWPRTFDataCursor& cursor, TWPTextFinder& finder);
  void Refresh(bool force = false) override;
  // Changes go to the found text, not to the cursor's selection, which is left as it was.
  void ApplyChanges() override;
  const CharAttrRecord& FoundRecord() const { return m_found; }

 protected:
  bool Range(TWPPosition& start, TWPPosition& end) override;

 private:
  TWPTextFinder& m_finder;
  CharAttrRecord m_found;
};

// The typing attributes: the pending insert-point record and the cursor's paragraph.
class TWPCurrentWritingmodeAttrInterface : public TWPSelectedTextAttrInterface {
 public:
  explicit TWPCurrentWritingmodeAttrInterface(TWPRTFDataCursor& cursor);
  uint32_t GetIndex() override;
  void SetIndex(uint32_t index) override;
  bool GetValue(int code, int& value) override;
  void ToggleStyle(uint16_t bits) override;
  void ApplyChanges() override;

 protected:
  void Execute(const TWPAttrCommand& command) override;
  void ExecutePar(const TWPAttrCommand& command) override;
  bool Range(TWPPosition& start, TWPPosition& end) override;
};

// A free-standing record not bound to text (readers build attribute indices with it).
class TWPStoredCharAttrInterface : public TWPAbstractCharParAttrInterface {
 public:
  explicit TWPStoredCharAttrInterface(TWPRTFProps* props) : TWPAbstractCharParAttrInterface(props) {}
  uint32_t GetIndex() override;
  bool GetValue(int code, int& value) override;
  void SetIndex(uint32_t index) override;
  CharAttrRecord& StoredRecord() { return m_record; }

 protected:
  void Execute(const TWPAttrCommand& command) override;

 private:
  CharAttrRecord m_record;
};

// A free-standing record owned by a document, which a change callback tells; its index can be pushed and popped.
class TWPOwnedCharAttrInterface : public TWPStoredCharAttrInterface {
 public:
  using TWPStoredCharAttrInterface::TWPStoredCharAttrInterface;
  std::function<void(TWPOwnedCharAttrInterface&)> OnChange;
  void PushIndex() { m_stack.push_back(GetIndex()); }
  bool PopIndex();
  void EndUpdate() override;

  // The record with its font by name and its colours by value, to carry it over to other tables or to
  // tables that are set up afresh.
  struct TKept {
    CharAttrRecord Record;
    std::string Font;
    std::array<uint32_t, 3> Colors{};
  };
  TKept Keep() const;
  // Takes the kept values into the given tables (which become this interface's tables).
  void Restore(const TKept& kept, TWPRTFProps* props);

 protected:
  void Execute(const TWPAttrCommand& command) override;

 private:
  void Changed();
  std::vector<uint32_t> m_stack;
};

}  // namespace zant
