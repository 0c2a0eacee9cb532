// The stored settings: every key of the table written and read back, its default when missing, its default
// and a message when damaged, the exact bytes of the files, and damaged files kept unless the user agrees.
#include <QFile>

#include "IniFile.h"
#include "SettingsStore.h"
#include "ShellTestSupport.h"

namespace zant {
namespace {

using test::TShellTest;

// Sends TSettingValues through ini files on disk: values are saved with TIniSettingsFiles, read
// into a fresh object, and compared with the key table or with literal file bytes. SetUp leaves no
// settings file and no write block behind, and tests that loop over cases call it again for each
// round. A block set by refusing the question belongs to a path, not to an object, so it holds for
// TIniFile objects made later until KeepFromWriting lifts it. The last test needs no files and
// drives TSettingsLogic alone.
class SettingsFiles : public TShellTest {
 protected:
  void SetUp() override {
    TShellTest::SetUp();
    for (TSettingFile file : kFiles) {
      QFile::remove(SettingFilePath(file));
      // The side copy made after a Yes has to go too, so that a case comparing its bytes sees the
      // copy it made itself.
      QFile::remove(SettingFilePath(file) + ".poskozeny");
      TIniFile::KeepFromWriting(SettingFilePath(file), false);
    }
  }
  void TearDown() override {
    for (TSettingFile file : kFiles) TIniFile::KeepFromWriting(SettingFilePath(file), false);
    TShellTest::TearDown();
  }
  // Loading into a new object keeps values left in memory from hiding a key that is missing on
  // disk. The problems are copied out only when the caller passes a place for them.
  static TSettingValues Loaded(TSettingProblems* problems = nullptr) {
    TIniSettingsFiles files;
    TSettingValues values;
    const TSettingProblems found = values.Load(files);
    if (problems != nullptr) *problems = found;
    return values;
  }
  // Save takes one file at a time, hence the loop. A failed ASSERT_TRUE leaves only this function;
  // the calling test records the failure and goes on.
  static void SaveAll(const TSettingValues& values) {
    TIniSettingsFiles files;
    for (TSettingFile file : kFiles) ASSERT_TRUE(values.Save(files, file));
  }
  static QByteArray Bytes(TSettingFile file) { return ReadFile(SettingFilePath(file)); }
  // WriteOnly truncates, so the file ends up with just these bytes; the QFile destructor closes it
  // before the caller reads it.
  static void Put(TSettingFile file, const QByteArray& bytes) {
    QFile out(SettingFilePath(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }

  // SetUp, TearDown and SaveAll reach a settings file only through this list, so a new
  // TSettingFile value must be added here.
  static constexpr TSettingFile kFiles[] = {TSettingFile::Nastav, TSettingFile::Nastaveni, TSettingFile::Editor};
};

// A value of the key's kind other than its default, and one that is not of its kind.
struct TSample {
  std::string Other;
  // No value means that the kind has no text that counts as damaged, and the damage test skips the
  // key. An empty string is different: for Keys it is itself the damaged value.
  std::optional<std::string> Damaged;
};

TSample SampleFor(const TSettingKey& key) {
  switch (key.Kind) {
    // The sample is the opposite of the default: "1" gives "0", anything else gives "1".
    case TSettingKind::Bool: return {std::string(key.Default) == "1" ? "0" : "1", "ano"};
    // The two texts sit on either side of the upper limit: a Max of 60 would give 60 as valid and
    // 61 as damaged. A key whose default equals its Max would need another sample, or the round
    // trip could not tell the two apart.
    case TSettingKind::Int: return {std::to_string(key.Max), std::to_string(key.Max + 1)};
    // Backslashes, double quotes, letters outside ASCII and a real line break are what a format
    // with one line per key loses most easily.
    case TSettingKind::Text: return {"C:\\šablony\\Dopis \"nový\"\nřádek", std::nullopt};
    case TSettingKind::Keys: return {"Ctrl+Shift+Ř", ""};
    // 16711935 is 255 + 255 * 65536, full red and blue without green.
    case TSettingKind::Colour: return {"16711935", "-1"};
    // Lists are filled through SetList, so Other is not used for them.
    case TSettingKind::List: return {"", std::nullopt};
  }
  return {};
}

TEST_F(SettingsFiles, EveryKeyIsWrittenReadBackAndDefaultsWhenMissing) {
  // SetUp has just removed the files, so every key is missing here.
  const TSettingValues defaults = Loaded();
  TSettingValues changed;
  for (const TSettingKey& key : SettingKeys()) {
    SCOPED_TRACE(key.Key);
    if (key.Kind == TSettingKind::List) {
      EXPECT_TRUE(defaults.List(key.Key).empty());
      // The empty last item checks that a list is not cut off at a blank entry.
      changed.SetList(key.Key, {"a.rtf", "Příliš žluťoučký kůň.zant", ""});
    } else {
      EXPECT_EQ(defaults.Text(key.Key), key.Default);
      // Checks the sample itself, so that a later mismatch points at the storage and not at a
      // value the key rejects.
      ASSERT_TRUE(TSettingValues::Valid(key, SampleFor(key).Other));
      changed.SetText(key.Key, SampleFor(key).Other);
    }
  }
  SaveAll(changed);
  // The main window writes its own keys; the settings only read them.
  TIniFile main(SettingFilePath(TSettingFile::Editor));
  for (const TSettingKey& key : SettingKeys()) {
    if (key.Writer != TSettingWriter::MainWindow) continue;
    // The file was opened after SaveAll, so finding the key here would mean that Save had written
    // a key belonging to the main window.
    EXPECT_FALSE(main.ValueExists(key.Section, key.Key)) << key.Key;
    if (key.Kind == TSettingKind::List) {
      QStringList items;
      for (const std::string& item : changed.List(key.Key)) items << QString::fromStdString(item);
      // A list has a section of its own, named by section and key joined with a backslash.
      main.WriteList(QString(key.Section) + '\\' + key.Key, items);
    } else {
      main.WriteString(key.Section, key.Key, QString::fromStdString(changed.Text(key.Key)));
    }
  }
  ASSERT_TRUE(main.UpdateFile());
  TSettingProblems problems;
  const TSettingValues back = Loaded(&problems);
  EXPECT_FALSE(problems.Any());
  for (const TSettingKey& key : SettingKeys()) {
    SCOPED_TRACE(key.Key);
    if (key.Kind == TSettingKind::List)
      EXPECT_EQ(back.List(key.Key), changed.List(key.Key));
    else
      EXPECT_EQ(back.Text(key.Key), changed.Text(key.Key));
  }
}

// One key is damaged per round, so the report must name that key and no other.
TEST_F(SettingsFiles, EveryDamagedValueGivesItsDefaultAndIsReported) {
  for (const TSettingKey& key : SettingKeys()) {
    const TSample sample = SampleFor(key);
    if (!sample.Damaged) continue;
    SCOPED_TRACE(key.Key);
    // Removes the damaged file and the write block of the previous round. It does not empty
    // m_boxes, which is why the boxes are cleared separately below.
    SetUp();
    TIniFile file(SettingFilePath(key.File));
    file.WriteString(key.Section, key.Key, QString::fromStdString(*sample.Damaged));
    ASSERT_TRUE(file.UpdateFile());
    const QByteArray before = Bytes(key.File);

    TSettingProblems problems;
    const TSettingValues values = Loaded(&problems);
    EXPECT_EQ(values.Text(key.Key), key.Default);
    EXPECT_EQ(problems.DamagedKeys, std::vector<std::string>{key.Key});

    // Told once, and kept as it is when the user says no.
    m_boxes.clear();
    m_answers = {mbNo};
    const TSettingValues asked = LoadSettingsAsking(nullptr);
    EXPECT_EQ(asked.Text(key.Key), key.Default);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].Text.contains(QString::fromUtf8(SettingFileName(key.File).data())));
    TIniSettingsFiles files;
    // Even a new TIniSettingsFiles is refused, because the No was recorded for the path.
    EXPECT_FALSE(asked.Save(files, key.File));
    EXPECT_EQ(Bytes(key.File), before);
  }
}

// Each file goes through both answers: first No, where its bytes must stay as they are, then Yes,
// where it is copied aside and replaced.
TEST_F(SettingsFiles, DamagedFilesGiveDefaultsAndAreReplacedOnlyWhenTheUserAgrees) {
  struct TCase {
    const char* Name;
    // A QByteArray made from a plain literal ends at the first zero byte, so the binary case gives
    // its length: 12 + 14 bytes of text and 2 zero bytes make 28.
    QByteArray Bytes;
  } cases[] = {
      {"not UTF-8", QByteArray("[nastaveni]\nUkladaniCas=5\nSablonaCesta=\xff\xfe\n")},
      {"binary", QByteArray("[nastaveni]\nUkladaniCas=5\n\0\0\0", 28)},
      {"lines that are no keys", QByteArray("[nastaveni]\nUkladaniCas=5\nthis is not a setting\n")},
      {"keys before any section", QByteArray("UkladaniCas=7\n")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Put(TSettingFile::Nastav, c.Bytes);
    TSettingProblems problems;
    Loaded(&problems);
    EXPECT_TRUE(problems.Touches(TSettingFile::Nastav));

    // "No": nothing writes the file during the run.
    m_boxes.clear();
    m_answers = {mbNo};
    LoadSettingsAsking(nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].Type, TMsgDlgType::mtWarning);
    // This writer bypasses the settings classes, which shows that the block also stops other code
    // using TIniFile on that path.
    TIniFile writer(SettingFilePath(TSettingFile::Nastav));
    writer.WriteString("nastaveni", "UkladaniCas", "3");
    EXPECT_FALSE(writer.UpdateFile());
    EXPECT_EQ(Bytes(TSettingFile::Nastav), c.Bytes);

    // "Yes": the damaged file is kept beside it, what could be read stays.
    TIniFile::KeepFromWriting(SettingFilePath(TSettingFile::Nastav), false);
    // With the block lifted and the damaged bytes still in place, the question comes up again.
    m_answers = {mbYes};
    LoadSettingsAsking(nullptr);
    EXPECT_EQ(ReadFile(SettingFilePath(TSettingFile::Nastav) + ".poskozeny"), c.Bytes);
    TSettingProblems after;
    Loaded(&after);
    EXPECT_FALSE(after.Any());
  }
}

// The message hook would answer an unwanted question with OK and the test would run on, so only
// m_boxes reveals it.
TEST_F(SettingsFiles, AGoodFileIsNotAskedAbout) {
  TSettingValues values;
  values.SetInt(setting::kUkladaniCas, 3);
  SaveAll(values);
  LoadSettingsAsking(nullptr);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(StoredInt(setting::kUkladaniCas), 3);
}

// Pins section names, key names, key order and the blank line after each section. Keys not set
// here appear with their defaults, such as HotKey1.HotKey=Esc.
TEST_F(SettingsFiles, TheFilesOfAKnownStateHaveExactlyTheseBytes) {
  TSettingValues values;
  values.SetBool(setting::kKontrolaVerze, true);
  values.SetText(setting::kSablonaCesta, "/home/jana/šablony/dopis.rtf");
  values.SetInt(setting::kUkladaniCas, 1);
  values.SetBool(setting::kClose, false);
  values.SetList(setting::kSablony, {"/home/jana/šablony/dopis.rtf", "faktura.zant"});
  values.SetText(setting::kIkona, "Ctrl+F10");
  values.SetText(setting::kStatusColor, "255");
  SaveAll(values);
  EXPECT_EQ(Bytes(TSettingFile::Nastav).toStdString(),
            "[nastaveni]\n"
            "uvod=0\n"
            "kontrola nové verze=1\n"
            "SablonaAktivace=0\n"
            "SablonaCesta=/home/jana/šablony/dopis.rtf\n"
            "UkladaniCas=1\n"
            "psaninahled=0\n"
            "kontrola pravopisu=1\n"
            "WebovaStranka=https://zant-editor.example\n"
            "EmailPodpory=podpora@zant-editor.example\n"
            "CilDiskety=\n"
            "\n");
  EXPECT_EQ(Bytes(TSettingFile::Nastaveni).toStdString(),
            "[Nastaveni]\n"
            "HotKey1.HotKey=Esc\n"
            "HotKey2.HotKey=Alt+F4\n"
            "cbclose.Checked=0\n"
            "cbstred.Checked=1\n"
            "cbChranene.Checked=1\n"
            "cbskryte.Checked=1\n"
            "cbHraniceTextu.Checked=0\n"
            "Label24.Enabled=0\n"
            "CheckBox1.Checked=0\n"
            "ComboBox1.Enabled=0\n"
            "Button5.Enabled=0\n"
            "BitBtn1.Enabled=0\n"
            "BitBtn2.Enabled=0\n"
            "htikona.HotKey=Ctrl+F10\n"
            "\n"
            "[Nastaveni\\ComboBox1.Items]\n"
            "Count=2\n"
            "Item0=/home/jana/šablony/dopis.rtf\n"
            "Item1=faktura.zant\n"
            "\n");
  // Colours nobody set are still written, with an empty value.
  EXPECT_EQ(Bytes(TSettingFile::Editor).toStdString(),
            "[Hlavni]\n"
            "StatusBar1.Color=255\n"
            "richedit1.ColorDesktop=\n"
            "WPRuler1.ColorPaper=\n"
            "\n");
}

// The main window's keys are in the file before Save runs, so Save has to merge its own keys in
// and not write the file anew.
TEST_F(SettingsFiles, WritingKeepsTheKeysOfOthersInTheSameFile) {
  TIniFile main(SettingFilePath(TSettingFile::Editor));
  main.WriteInteger("Hlavni", "Width", 800);
  main.WriteList("Hlavni\\ListBox1.Items", {"a.rtf"});
  ASSERT_TRUE(main.UpdateFile());
  TSettingValues values;
  values.SetText(setting::kRulerColor, "65535");
  SaveAll(values);
  const TIniFile back(SettingFilePath(TSettingFile::Editor));
  EXPECT_EQ(back.ReadInteger("Hlavni", "Width", 0), 800);
  EXPECT_EQ(back.ReadList("Hlavni\\ListBox1.Items"), QStringList{"a.rtf"});
  EXPECT_EQ(back.ReadString("Hlavni", "WPRuler1.ColorPaper", ""), "65535");
}

TEST(SettingsLogic, TemplatesAutosaveAndTheCloseKey) {
  TSettingsLogic logic;
  // The default is 10 minutes, and the interval is in milliseconds: 10 * 60000 = 600000.
  EXPECT_EQ(logic.AutosaveIntervalMs(), 10 * 60000);
  logic.Values.SetInt(setting::kUkladaniCas, 0);
  EXPECT_EQ(logic.AutosaveIntervalMs(), 0);
  logic.Values.SetInt(setting::kUkladaniCas, -4);  // clamped into the key's range
  EXPECT_EQ(logic.Values.Int(setting::kUkladaniCas), 0);

  // One switch sets all the flags that enable the template controls.
  logic.SetTemplateActive(true);
  for (const char* key : {setting::kLabel24, setting::kComboEnabled, setting::kProchazejEnabled,
                          setting::kPridejEnabled, setting::kSmazEnabled})
    EXPECT_TRUE(logic.Values.Bool(key)) << key;
  logic.Values.SetText(setting::kSablonaCesta, "dopis.rtf");
  // Adding moves the path: it joins the list and the text is cleared.
  logic.AddTemplate();
  logic.AddTemplate();  // the text is empty now: nothing more joins
  EXPECT_EQ(logic.Values.List(setting::kSablony), std::vector<std::string>{"dopis.rtf"});
  EXPECT_EQ(logic.Values.Text(setting::kSablonaCesta), "");
  // The list holds one entry, so index 5 is out of range and must change nothing; index 0 then
  // removes the entry.
  logic.DeleteTemplate(5);
  logic.DeleteTemplate(0);
  EXPECT_TRUE(logic.Values.List(setting::kSablony).empty());

  EXPECT_EQ(logic.CloseShortcut(), "Esc");
  logic.Values.SetBool(setting::kClose, false);
  EXPECT_EQ(logic.CloseShortcut(), "Alt+F4");

  // The snapshot covers more than Values, so a stored value, a colour mark and the date format are
  // each changed before Cancel.
  logic.TakeSnapshot();
  logic.Values.SetBool(setting::kStred, false);
  logic.Colours.StatusTouched = true;
  logic.DateFormat = "m-d-yyyy";
  EXPECT_TRUE(logic.ChangedSinceSnapshot());
  logic.Cancel();
  EXPECT_FALSE(logic.ChangedSinceSnapshot());
  EXPECT_TRUE(logic.Values.Bool(setting::kStred));
  EXPECT_EQ(logic.DateFormat, TSettingsLogic::kDefaultDateFormat);
}

}  // namespace
}  // namespace zant
