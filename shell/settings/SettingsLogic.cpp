/*
 * Holds the table of settings and does the checking, storing and editing built on it. A
 * TSettingValues starts with an entry for each row, Load replaces the defaults with file texts
 * that pass Valid, the typed getters and setters work on those entries, and Save hands them back
 * to an ISettingsFiles. TSettingsLogic wraps one such state with the colours and date format of
 * the run, and copies all of it as its snapshot. TakeSnapshot has to come before Cancel, which
 * otherwise puts back a freshly built state.
 */
#include "SettingsLogic.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace zant {

namespace {

using enum TSettingFile;
using enum TSettingKind;
using enum TSettingWriter;

// The largest window side the main window keeps, in pixels.
constexpr int kMaxWindowSide = 100000;

// The largest autosave interval in minutes (a day); the timer counts milliseconds in an int.
constexpr int kMaxAutosaveMinutes = 24 * 60;
// The largest colour value: three bytes.
constexpr long kMaxColour = 0xFFFFFF;

// Lookups go by the Key spelling alone, without file or section, so a spelling may occur once in
// the whole table; a second row would share the first one's value. The fields follow the order of
// TSettingKey, which is why rows of the main window spell out 0, 0 for Min and Max before naming
// their writer. An Int row needs a number as its default, because Int() falls back on it
// unchecked.
const std::vector<TSettingKey> kKeys = {
    // The settings window writes these itself.
    {Nastav, "nastaveni", setting::kUvod, Bool, "0"},
    {Nastav, "nastaveni", setting::kKontrolaVerze, Bool, "0"},
    {Nastav, "nastaveni", setting::kSablonaAktivace, Bool, "0"},
    {Nastav, "nastaveni", setting::kSablonaCesta, Text, ""},
    {Nastav, "nastaveni", setting::kUkladaniCas, Int, "10", 0, kMaxAutosaveMinutes},
    {Nastav, "nastaveni", setting::kPsaniNahled, Bool, "0"},
    // Read by other commands; no control of the window sets them.
    {Nastav, "nastaveni", setting::kKontrolaPravopisu, Bool, "1"},
    {Nastav, "nastaveni", setting::kWebovaStranka, Text, "https://zant-editor.example"},
    {Nastav, "nastaveni", setting::kEmailPodpory, Text, "podpora@zant-editor.example"},
    {Nastav, "nastaveni", setting::kCilDiskety, Text, ""},
    // The settings window's controls.
    {Nastaveni, "Nastaveni", setting::kHotKey1, Keys, "Esc"},
    {Nastaveni, "Nastaveni", setting::kHotKey2, Keys, "Alt+F4"},
    {Nastaveni, "Nastaveni", setting::kClose, Bool, "1"},
    {Nastaveni, "Nastaveni", setting::kStred, Bool, "1"},
    {Nastaveni, "Nastaveni", setting::kChranene, Bool, "1"},
    {Nastaveni, "Nastaveni", setting::kSkryte, Bool, "1"},
    {Nastaveni, "Nastaveni", setting::kHraniceTextu, Bool, "0"},
    {Nastaveni, "Nastaveni", setting::kLabel24, Bool, "0"},
    {Nastaveni, "Nastaveni", setting::kUvodniOkno, Bool, "0"},
    {Nastaveni, "Nastaveni", setting::kComboEnabled, Bool, "0"},
    {Nastaveni, "Nastaveni", setting::kProchazejEnabled, Bool, "0"},
    {Nastaveni, "Nastaveni", setting::kPridejEnabled, Bool, "0"},
    {Nastaveni, "Nastaveni", setting::kSmazEnabled, Bool, "0"},
    {Nastaveni, "Nastaveni", setting::kSablony, List, ""},
    {Nastaveni, "Nastaveni", setting::kIkona, Keys, "F10"},
    // The main window's colours the settings window sets; empty: the desktop's own.
    {Editor, "Hlavni", setting::kStatusColor, Colour, ""},
    {Editor, "Hlavni", setting::kDesktopColor, Colour, ""},
    {Editor, "Hlavni", setting::kRulerColor, Colour, ""},
    // The main window's own values; it writes them when it closes.
    {Editor, "Hlavni", setting::kMainWidth, Int, "0", 0, kMaxWindowSide, MainWindow},
    {Editor, "Hlavni", setting::kMainHeight, Int, "0", 0, kMaxWindowSide, MainWindow},
    {Editor, "Hlavni", setting::kMainMaximized, Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", setting::kMainState, Text, "", 0, 0, MainWindow},
    {Editor, "Hlavni", setting::kAssistantVisible, Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", setting::kAssistantChecked, Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", setting::kAssistantWidth, Int, "0", 0, kMaxWindowSide, MainWindow},
    {Editor, "Hlavni", setting::kStatusVisible, Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", setting::kStatusChecked, Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", "ToolBarStandart.Visible", Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", "mToolBarFormat.Visible", Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", "ohrani.Visible", Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", "tbtabulka.Visible", Bool, "1", 0, 0, MainWindow},
    {Editor, "Hlavni", "mKonec.ShortCut", Keys, "Esc", 0, 0, MainWindow},
    {Editor, "Hlavni", "mikona.ShortCut", Keys, "F10", 0, 0, MainWindow},
    {Editor, "Hlavni", setting::kFavourites, List, "", 0, 0, MainWindow},
};

// The starting format, kDefaultDateFormat, is not in this list, so a search here for the current
// format can come back empty.
const std::vector<std::string> kDateFormats = {
    "yyyy-mm-dd",
    "yyyy-m-d",
    "yyyy \"year\" mm \"month\" dd \"day\"",
    "yyyy \"year\" mm \"month\" dd \"day\" ddd",
    "yyyy \"year\" mm \"month\" dd \"day\" dddd",
    "yyyy, mmm, dd, ddd",
    "yyyy, mmm, dd, dddd",
    "yyyy-mm-dd h:n:s a/p",
    "mm-dd-yyyy",
    "m-d-yyyy",
    "mmm, dd, yyyy",
    "mmmm, d, yyyy",
};

// The whole text has to be a decimal number that fits a long: "10" gives 10, while "10 ", "+10",
// an empty text and an overflowing one give nothing. Comparing ptr with end is what rejects
// trailing characters.
std::optional<long> Number(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

const TSettingKey& Row(std::string_view key) {
  const TSettingKey* row = FindSettingKey(key);
  // Every key the program asks for is in the table; asking for another is a programming error.
  if (row == nullptr) throw std::logic_error("unknown setting " + std::string(key));
  return *row;
}

// The template list, for example, lives in the section "Nastaveni\ComboBox1.Items".
std::string ListSection(const TSettingKey& key) { return std::string(key.Section) + '\\' + key.Key; }

}  // namespace

std::string_view SettingFileName(TSettingFile file) {
  switch (file) {
    case Nastav: return "nastav.dat";
    case Nastaveni: return "nastaveni.dat";
    case Editor: return "editor.dat";
  }
  return {};
}

const std::vector<TSettingKey>& SettingKeys() { return kKeys; }

// The comparison is exact, including case. The row belongs to the constant table, so the pointer
// stays good while the program runs.
const TSettingKey* FindSettingKey(std::string_view key) {
  for (const TSettingKey& row : kKeys)
    if (key == row.Key) return &row;
  return nullptr;
}

const char* SettingDefault(std::string_view key) { return Row(key).Default; }
bool SettingDefaultBool(std::string_view key) { return std::string_view(Row(key).Default) == "1"; }
// A default that is not a number counts as 0.
int SettingDefaultInt(std::string_view key) { return static_cast<int>(Number(Row(key).Default).value_or(0)); }

// A file counts as touched when it is unreadable as a whole or when one of the damaged keys has
// its row in that file.
bool TSettingProblems::Touches(TSettingFile file) const {
  if (std::find(DamagedFiles.begin(), DamagedFiles.end(), file) != DamagedFiles.end()) return true;
  return std::any_of(DamagedKeys.begin(), DamagedKeys.end(), [&](const std::string& key) {
    const TSettingKey* row = FindSettingKey(key);
    return row != nullptr && row->File == file;
  });
}

// Every row gets its entry in exactly one of the two maps, lists in m_lists and the other kinds in
// m_text. The getters and setters rely on this: they use the result of find without testing it.
TSettingValues::TSettingValues() {
  for (const TSettingKey& key : kKeys) {
    if (key.Kind == TSettingKind::List)
      m_lists[key.Key] = {};
    else
      m_text[key.Key] = key.Default;
  }
}

// Judges the text as stored, before any clamping. For the autosave interval "1440" passes and
// "1441" does not, so Load reports the latter and keeps the default of 10 instead of lowering it
// to the limit.
bool TSettingValues::Valid(const TSettingKey& key, const std::string& text) {
  switch (key.Kind) {
    case TSettingKind::Bool: return text == "1" || text == "0";
    case TSettingKind::Int: {
      const auto value = Number(text);
      return value && *value >= key.Min && *value <= key.Max;
    }
    case TSettingKind::Colour: {
      // Empty stands for the desktop's own colour, so it must pass before Number, which would
      // reject it.
      if (text.empty()) return true;
      const auto value = Number(text);
      return value && *value >= 0 && *value <= kMaxColour;
    }
    // The cast to unsigned char matters where char is signed: bytes of non-ASCII letters would
    // otherwise be negative and count as control characters.
    case TSettingKind::Keys:
      // One key with its modifiers; never a line break or a control character.
      return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    case TSettingKind::Text:
    case TSettingKind::List: return true;
  }
  return false;
}

TSettingProblems TSettingValues::Load(ISettingsFiles& files) {
  TSettingProblems problems;
  for (TSettingFile file : {Nastav, Nastaveni, Editor})
    if (files.Damaged(file)) problems.DamagedFiles.push_back(file);
  *this = TSettingValues();
  // The values were just reset to the defaults, so a missing or rejected text needs no further
  // step, and nothing from an earlier Load survives.
  for (const TSettingKey& key : kKeys) {
    if (key.Kind == TSettingKind::List) {
      if (auto items = files.ReadList(key.File, ListSection(key))) m_lists[key.Key] = std::move(*items);
      continue;
    }
    const auto text = files.Read(key.File, key.Section, key.Key);
    if (!text) continue;
    if (Valid(key, *text))
      m_text[key.Key] = *text;
    else
      problems.DamagedKeys.emplace_back(key.Key);
  }
  return problems;
}

// Rows written by the main window are skipped, so the copies read at Load cannot overwrite what
// that window stored since. For the Editor file this leaves the three colours. The result is that
// of Commit.
bool TSettingValues::Save(ISettingsFiles& files, TSettingFile file) const {
  for (const TSettingKey& key : kKeys) {
    if (key.File != file || key.Writer != Settings) continue;
    if (key.Kind == TSettingKind::List)
      files.WriteList(file, ListSection(key), m_lists.find(key.Key)->second);
    else
      files.Write(file, key.Section, key.Key, m_text.find(key.Key)->second);
  }
  return files.Commit(file);
}

bool TSettingValues::Bool(std::string_view key) const { return Text(key) == "1"; }

int TSettingValues::Int(std::string_view key) const {
  const TSettingKey& row = Row(key);
  const auto value = Number(Text(key));
  // SetText stores without checking, so the range is applied again here: an autosave text of
  // "2000" reads as 1440, and "abc" reads as the default 10.
  return static_cast<int>(value ? std::clamp<long>(*value, row.Min, row.Max) : *Number(row.Default));
}

// The call to Row turns an unknown key into an exception before the map is used. The key must not
// be of the List kind, since those have no entry in m_text.
const std::string& TSettingValues::Text(std::string_view key) const {
  Row(key);
  return m_text.find(key)->second;
}

const std::vector<std::string>& TSettingValues::List(std::string_view key) const {
  Row(key);
  return m_lists.find(key)->second;
}

void TSettingValues::SetBool(std::string_view key, bool value) { SetText(key, value ? "1" : "0"); }

// Values outside the row's range are pulled to its nearest end: for the autosave interval 2000 is
// stored as "1440" and -5 as "0".
void TSettingValues::SetInt(std::string_view key, int value) {
  const TSettingKey& row = Row(key);
  SetText(key, std::to_string(std::clamp(value, row.Min, row.Max)));
}

void TSettingValues::SetText(std::string_view key, std::string value) {
  Row(key);
  m_text.find(key)->second = std::move(value);
}

void TSettingValues::SetList(std::string_view key, std::vector<std::string> items) {
  Row(key);
  m_lists.find(key)->second = std::move(items);
}

const std::vector<std::string>& TSettingsLogic::DateFormats() { return kDateFormats; }

// The values are listed in the order of TSnapshot's members and must stay so.
void TSettingsLogic::TakeSnapshot() { m_snapshot = {Values, Colours, DateFormat, NahledStred}; }

// Restores the state in memory and leaves the files alone. The snapshot itself is kept, so a later
// Cancel returns to the same point.
void TSettingsLogic::Cancel() {
  Values = m_snapshot.Values;
  Colours = m_snapshot.Colours;
  DateFormat = m_snapshot.DateFormat;
  NahledStred = m_snapshot.NahledStred;
}

// Compares contents, so a value changed and then set back counts as unchanged. The Touched flags
// of the colours take part too: picking the same colour again can still count as a change.
bool TSettingsLogic::ChangedSinceSnapshot() const {
  return !(Values == m_snapshot.Values && Colours == m_snapshot.Colours && DateFormat == m_snapshot.DateFormat &&
           NahledStred == m_snapshot.NahledStred);
}

// The default of 10 minutes gives 600000. The upper limit of 1440 gives 86400000, which fits an
// int.
int TSettingsLogic::AutosaveIntervalMs() const { return Values.Int(setting::kUkladaniCas) * 60000; }

// The switch itself belongs to the Nastav file and the five control flags to Nastaveni, so both
// files have to be saved for them to agree after a restart.
void TSettingsLogic::SetTemplateActive(bool on) {
  Values.SetBool(setting::kSablonaAktivace, on);
  for (const char* key : {setting::kLabel24, setting::kComboEnabled, setting::kProchazejEnabled,
                          setting::kPridejEnabled, setting::kSmazEnabled})
    Values.SetBool(key, on);
}

// An empty path adds nothing. A path already in the list is added again, as duplicates are not
// looked for.
void TSettingsLogic::AddTemplate() {
  if (Values.Text(setting::kSablonaCesta).empty()) return;
  std::vector<std::string> items = Values.List(setting::kSablony);
  items.push_back(Values.Text(setting::kSablonaCesta));
  Values.SetList(setting::kSablony, std::move(items));
  Values.SetText(setting::kSablonaCesta, {});
}

void TSettingsLogic::DeleteTemplate(int index) {
  std::vector<std::string> items = Values.List(setting::kSablony);
  // An index outside the list, such as -1 for no selection, changes nothing and leaves the path
  // text as it is.
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  items.erase(items.begin() + index);
  Values.SetList(setting::kSablony, std::move(items));
  Values.SetText(setting::kSablonaCesta, {});
}

std::string TSettingsLogic::CloseShortcut() const {
  return Values.Text(Values.Bool(setting::kClose) ? setting::kHotKey1 : setting::kHotKey2);
}

}  // namespace zant
