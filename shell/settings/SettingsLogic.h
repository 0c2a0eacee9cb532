// Everything the program keeps between runs: one table of the settings with their file, group, key spelling
// and default, the values of one state of them, and the state behind the settings window ("Možnosti") with
// its cancel snapshot. Qt-free: the files are read and written through the small interfaces below.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zant {

// The settings files, in the settings folder.
enum class TSettingFile : uint8_t { Nastav, Nastaveni, Editor };
std::string_view SettingFileName(TSettingFile file);

enum class TSettingKind : uint8_t {
  Bool,    // "1" / "0"
  Int,     // a decimal number within Min..Max
  Text,    // any text
  List,    // a list of texts, kept as a section of its own
  Keys,    // a key sequence in its portable text form ("Esc", "Alt+F4")
  Colour,  // red + green * 256 + blue * 65536, decimal; empty for the desktop's own colour
};

// Who writes a key: the settings window, or the main window when it closes (the settings only read those).
enum class TSettingWriter : uint8_t { Settings, MainWindow };

struct TSettingKey {
  TSettingFile File;
  const char* Section;  // the group; a list keeps its items in "Section\\Key"
  const char* Key;
  TSettingKind Kind;
  const char* Default;
  int Min = 0, Max = 0;  // Int only
  TSettingWriter Writer = TSettingWriter::Settings;
};

// The table of every setting: the settings window's own values and those other commands read.
const std::vector<TSettingKey>& SettingKeys();
// The row of a key; null when the key is not in the table.
const TSettingKey* FindSettingKey(std::string_view key);

// The default of a key of the table, as text, as a boolean and as a number.
const char* SettingDefault(std::string_view key);
bool SettingDefaultBool(std::string_view key);
int SettingDefaultInt(std::string_view key);

// Key names of the table, for the code that reads them.
namespace setting {
inline constexpr const char* kUvod = "uvod";
inline constexpr const char* kKontrolaVerze = "kontrola nové verze";
inline constexpr const char* kSablonaAktivace = "SablonaAktivace";
inline constexpr const char* kSablonaCesta = "SablonaCesta";
inline constexpr const char* kUkladaniCas = "UkladaniCas";
inline constexpr const char* kPsaniNahled = "psaninahled";
inline constexpr const char* kKontrolaPravopisu = "kontrola pravopisu";
inline constexpr const char* kWebovaStranka = "WebovaStranka";
inline constexpr const char* kEmailPodpory = "EmailPodpory";
inline constexpr const char* kCilDiskety = "CilDiskety";
inline constexpr const char* kHotKey1 = "HotKey1.HotKey";
inline constexpr const char* kHotKey2 = "HotKey2.HotKey";
inline constexpr const char* kClose = "cbclose.Checked";
inline constexpr const char* kStred = "cbstred.Checked";
inline constexpr const char* kChranene = "cbChranene.Checked";
inline constexpr const char* kSkryte = "cbskryte.Checked";
inline constexpr const char* kHraniceTextu = "cbHraniceTextu.Checked";
inline constexpr const char* kLabel24 = "Label24.Enabled";
inline constexpr const char* kUvodniOkno = "CheckBox1.Checked";
inline constexpr const char* kComboEnabled = "ComboBox1.Enabled";
inline constexpr const char* kProchazejEnabled = "Button5.Enabled";
inline constexpr const char* kPridejEnabled = "BitBtn1.Enabled";
inline constexpr const char* kSmazEnabled = "BitBtn2.Enabled";
inline constexpr const char* kSablony = "ComboBox1.Items";
inline constexpr const char* kIkona = "htikona.HotKey";
inline constexpr const char* kStatusColor = "StatusBar1.Color";
inline constexpr const char* kDesktopColor = "richedit1.ColorDesktop";
inline constexpr const char* kRulerColor = "WPRuler1.ColorPaper";
// The main window's own values in "editor.dat".
inline constexpr const char* kMainSection = "Hlavni";
inline constexpr const char* kMainWidth = "Width";
inline constexpr const char* kMainHeight = "Height";
inline constexpr const char* kMainMaximized = "Maximized";
inline constexpr const char* kMainState = "State";
inline constexpr const char* kAssistantVisible = "pcpomocnik.Visible";
inline constexpr const char* kAssistantChecked = "mpomocnik.Checked";
inline constexpr const char* kAssistantWidth = "pcpomocnik.Width";
inline constexpr const char* kStatusVisible = "StatusBar1.Visible";
inline constexpr const char* kStatusChecked = "mStatusBar.Checked";
inline constexpr const char* kFavourites = "ListBox1.Items";
}  // namespace setting

// How a settings file is read and written (over the program's INI files, or a map in tests).
class ISettingsFiles {
 public:
  virtual ~ISettingsFiles() = default;
  // The file exists but is not a readable settings file.
  virtual bool Damaged(TSettingFile file) = 0;
  virtual std::optional<std::string> Read(TSettingFile file, const std::string& section, const std::string& key) = 0;
  virtual std::optional<std::vector<std::string>> ReadList(TSettingFile file, const std::string& section) = 0;
  virtual void Write(TSettingFile file, const std::string& section, const std::string& key, const std::string& value) = 0;
  virtual void WriteList(TSettingFile file, const std::string& section, const std::vector<std::string>& items) = 0;
  // Writes the changes of the file; false when it could not be (or may not be) written.
  virtual bool Commit(TSettingFile file) = 0;
};

// What reading found wrong: a damaged file, or keys whose values are not of their kind (they get defaults).
struct TSettingProblems {
  std::vector<TSettingFile> DamagedFiles;
  std::vector<std::string> DamagedKeys;
  bool Any() const { return !DamagedFiles.empty() || !DamagedKeys.empty(); }
  bool Touches(TSettingFile file) const;
};

// One state of every setting of the table.
class TSettingValues {
 public:
  TSettingValues();  // every default

  // Reads every key; a missing key keeps its default, a damaged one gets it and is listed.
  TSettingProblems Load(ISettingsFiles& files);
  // Writes the keys of one file and commits it.
  bool Save(ISettingsFiles& files, TSettingFile file) const;

  bool Bool(std::string_view key) const;
  int Int(std::string_view key) const;
  const std::string& Text(std::string_view key) const;
  const std::vector<std::string>& List(std::string_view key) const;
  void SetBool(std::string_view key, bool value);
  void SetInt(std::string_view key, int value);
  void SetText(std::string_view key, std::string value);
  void SetList(std::string_view key, std::vector<std::string> items);

  // Whether a stored text is a valid value of the key's kind.
  static bool Valid(const TSettingKey& key, const std::string& text);
  bool operator==(const TSettingValues&) const = default;

 private:
  std::map<std::string, std::string, std::less<>> m_text;
  std::map<std::string, std::vector<std::string>, std::less<>> m_lists;
};

// Colours the settings window shows in its three panels.
struct TSettingColours {
  uint32_t StatusBar = 0, Desktop = 0, Ruler = 0;
  // Which panels the user set in this run: OK applies only those (and stores them).
  bool StatusTouched = false, DesktopTouched = false, RulerTouched = false;
  bool operator==(const TSettingColours&) const = default;
};

// The settings window's state: the stored values, the colours and the date format of this run. The window
// edits Current; Storno puts back the snapshot taken when it opened (or at the last Pouzit).
class TSettingsLogic {
 public:
  // The date formats of "Zvolit formát", in their order; the first run starts with kDefaultDateFormat.
  static const std::vector<std::string>& DateFormats();
  static constexpr const char* kDefaultDateFormat = "yyyy-mm-dd hh:nn:ss";

  TSettingValues Values;
  TSettingColours Colours;
  std::string DateFormat = kDefaultDateFormat;
  bool NahledStred = true;  // not stored: every run starts centred

  // The window opens or was applied: what Storno goes back to.
  void TakeSnapshot();
  void Cancel();
  bool ChangedSinceSnapshot() const;

  // Autosave interval in milliseconds; 0 switches autosave off.
  int AutosaveIntervalMs() const;
  // The template controls follow "Při spuštění otevřít šablonu".
  void SetTemplateActive(bool on);
  // "Přidej": the text joins the list and the text is emptied. "Smaž": the entry goes.
  void AddTemplate();
  void DeleteTemplate(int index);
  // The shortcut of "Zavřít": Esc with "Zavřít program na ESC", else Alt+F4.
  std::string CloseShortcut() const;

 private:
  struct TSnapshot {
    TSettingValues Values;
    TSettingColours Colours;
    std::string DateFormat;
    bool NahledStred = true;
  } m_snapshot;
};

}  // namespace zant
