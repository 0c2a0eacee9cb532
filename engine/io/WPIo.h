// The reader/writer framework: format registry and choice, option words, reader and writer base classes
// with their byte primitives and the paragraph walk, the string builder, and the document load and save.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "WPCodePages.h"
#include "WPDocument.h"
#include "WPStreams.h"
#include "WPTextObj.h"
#include "WPIOOptionBits.h"

namespace zant {

class TWPCustomTextReader;
class TWPCustomTextWriter;

// Common option words of a format string; each sets one flag.
struct TWPOptionFlags {
  bool OnlyBody = false;
  bool WriteHeaderFooter = false;
  bool IgnoreFonts = false;
  bool ClipboardOperation = false;
  bool IgnoreFontSize = false;
  bool NoStyles = false;
  bool NoNumStyles = false;
  bool NoImages = false;
  bool BaseText = false;
  bool NoMergeFields = false;
  bool NoHyperlinks = false;
  bool NoBookmarks = false;
  bool NoVariables = false;
  bool NoBinary = false;
  bool NoPageInfo = false;
  bool NoDefaultFont = false;
  bool IgnoreKeepN = false;
  bool IgnoreCollapsedPar = false;
  bool AlwaysEmbed = false;
  bool DontAddRTFVariables = false;
  bool NoStartTags = false;
  bool NoAfsProtected = false;
  bool DontNestTable = false;
};

// The name part of a format string: a leading "." dropped, cut at the first "-".
std::string FormatNameOf(std::string_view formatString);
// The option part of a format string: from the first "-" on, lower-cased, with "," appended; empty when
// there are no options.
std::string FormatOptionPart(std::string_view formatString);

// Readers take input streams of less than this many bytes (2 GB).
constexpr int64_t kMaxStreamSize = int64_t{1} << 31;

// Byte order marks at the start of text files.
enum TWPByteOrderMark : int { wpbomNone = 0, wpbomUtf8 = 1, wpbomUtf16LE = 2, wpbomUtf16BE = 3 };
constexpr char16_t kReplacementCharacter = 0xFFFD;
// The mark the bytes start with; ByteOrderMarkSize gives its length in bytes.
TWPByteOrderMark ByteOrderMarkOf(std::span<const uint8_t> firstBytes);
size_t ByteOrderMarkSize(TWPByteOrderMark mark);

// State shared by readers and writers: the document, its tables, the options and the code page.
class TWPReaderWriter {
 public:
  // Raises "We neeed a DataCollection and RTFProperties" without a document or tables.
  explicit TWPReaderWriter(TWPRTFDataCollection* document);
  virtual ~TWPReaderWriter() = default;
  TWPReaderWriter(const TWPReaderWriter&) = delete;
  TWPReaderWriter& operator=(const TWPReaderWriter&) = delete;

  // Class-level tests; the registry also accepts the class name itself.
  static bool UseForContents(std::span<const uint8_t> firstBytes);
  static bool UseForFormat(std::string_view name);

  // Parses the option words of a format string; options are only ever switched on.
  virtual void SetOptions(std::string_view formatString);

  const TWPOptionFlags& Options() const { return m_options; }
  TWPOptionFlags& MutableOptions() { return m_options; }
  int CodePage() const { return m_codePage; }
  void SetCodePage(int codePage) { m_codePage = codePage; }

  TWPRTFDataCollection& Document() const { return *m_document; }
  TWPRTFProps& Props() const { return *m_props; }
  // Format-specific names met while reading or writing (fonts, styles, image files).
  std::vector<std::string>& Names() { return m_names; }
  // Collects paragraph attributes before they are applied.
  TWPTextStyle& ScratchStyle() { return m_scratchStyle; }

 private:
  TWPTextStyle m_scratchStyle;
  TWPOptionFlags m_options;
  TWPRTFDataCollection* m_document;
  TWPRTFProps* m_props;
  std::vector<std::string> m_names;
  int32_t m_codePage = kCodePageDefault;
};

// Input buffering, byte primitives and paragraph building. Memory streams are walked directly; other
// streams are read through an 8192-byte buffer.
class TWPCustomTextReader : public TWPReaderWriter {
 public:
  static constexpr int kBufferSize = 8192;

  explicit TWPCustomTextReader(TWPRTFDataCollection* document);

  // Appends a paragraph after the current one at the same level (or as the block's first).
  virtual TParagraph* NewParagraph(int capacity);
  // Called once reading is done.
  virtual void ReadingFinished() {}
  // After a whole-document load has made the loaded block the body (the cursor can be set then).
  virtual void BodyLoaded(TWPRTFDataBlock&) {}
  // Prepares reading and creates the block that receives the body; subclasses call it first.
  virtual TWPRTFDataBlock* Parse(TWPStream& stream);
  virtual TParagraph* CurrentParagraph();

  // Byte primitives at the current input position.
  int ReadByte() {
    int b;
    if (m_memory != nullptr) {
      if (m_memPos >= m_memEnd) return -1;
      b = m_memory[m_memPos++];
    } else {
      if (m_bufIndex >= m_bufFill && !FillBuffer()) return -1;
      b = m_buffer[m_bufIndex++];
    }
    if (!m_suppressLookBack) {
      m_lookBack[2] = m_lookBack[1];
      m_lookBack[1] = m_lookBack[0];
      m_lookBack[0] = b;
    }
    return b;
  }
  void UnreadBytes(int count);
  int ReadWord();
  int ReadInteger(bool* anyDigits = nullptr);
  bool ReadHexPair(uint8_t& value);
  bool ReadUntil(char stop, std::string& text);
  int64_t CopyBytes(TWPStream& target, int64_t count);
  // The stream position of the next byte to read.
  int64_t InputPosition() const;
  // Moves the stream behind the consumed bytes (readers call it when they are done).
  void SyncStreamPosition();
  // The bytes available at the input position without another read (the buffer is filled when it is
  // empty); 0 at the end of input. ConsumeBytes moves past bytes taken from them. The look-back is not
  // kept for bytes taken this way.
  size_t PeekBytes(const uint8_t*& data);
  void ConsumeBytes(size_t count);

  // Characters into the current paragraph.
  void AppendChar(uint8_t byte, int codePage);
  void AppendString(std::string_view bytes);
  void AppendWideChar(char16_t ch);

  // Inserts a text object at the end of the current paragraph: a single object, or the opening or closing
  // member of a pair. A name in double quotes loses them; the command becomes the object's source.
  TWPTextObj* InsertTextObject(TWPTextObjType kind, std::string_view name, std::string_view command, bool closing,
                               bool paired);

  // Paragraph tree.
  TParagraph* NewChildParagraph(int capacity);
  bool ToParent();
  // Kind 0 selects the loaded body; a header or footer kind gets (or creates) and clears that block.
  TWPRTFDataBlock* SelectBlock(TWPPagePropertyKind kind, TWPPagePropertyRange range, const std::string& name);

  // Look-back: 0 = the last byte read, 1 the one before, 2 the one before that (-1 when none).
  int LookBack(int n) const { return m_lookBack[static_cast<size_t>(n)]; }
  void SetSuppressLookBack(bool suppress) { m_suppressLookBack = suppress; }

  // Caller's settings.
  uint32_t LoadOptions() const { return m_loadOptions; }
  void SetLoadOptions(uint32_t options);
  bool LoadOptionsFixed() const { return m_loadOptionsFixed; }
  uint16_t ExtraOptions() const { return m_extraOptions; }
  void SetExtraOptions(uint16_t value) { m_extraOptions = value; }
  int32_t CallerValue() const { return m_callerValue; }
  void SetCallerValue(int32_t value) { m_callerValue = value; }
  bool LoadingForInsert() const { return m_insert; }
  void SetLoadingForInsert(bool insert) { m_insert = insert; }
  // Paragraph whose paragraph attributes new paragraphs take over while inserting (may be null).
  const TWPTextStyle* InsertTemplate() const { return m_insertTemplate; }
  void SetInsertTemplate(const TWPTextStyle* style) { m_insertTemplate = style; }
  void SetFileName(const std::string& path, const std::string& fileName);
  const std::string& Path() const { return m_path; }
  const std::string& FileName() const { return m_fileName; }
  bool Aborted() const { return m_aborted; }
  void SetAborted() { m_aborted = true; }
  // What a reader could not keep as written (a cap reached, content placed elsewhere), one line each; the
  // load reports them through its status hook.
  const std::vector<std::string>& LoadWarnings() const { return m_loadWarnings; }
  void AddLoadWarning(std::string text);

  uint32_t CurrentAttr() const { return m_currentAttr; }
  void SetCurrentAttr(uint32_t index) { m_currentAttr = index & kCharAttrIndexMask; }
  bool CollapseWhiteSpace() const { return m_collapseWhiteSpace; }
  void SetCollapseWhiteSpace(bool on) { m_collapseWhiteSpace = on; }
  char16_t PendingSpace() const { return m_pendingSpace; }
  void SetPendingSpace(char16_t space) { m_pendingSpace = space; }
  void SetPendingOptionalHyphen() { m_pendingHyphen = true; }
  void SetPendingPageBreak() { m_pendingPageBreak = true; }
  void SetDoubleByteMode(bool on) { m_doubleByteMode = on; }
  bool LeadBytePending() const { return m_leadPending; }

  TWPRTFDataBlock* LoadedBody() const { return m_loadedBody; }
  TWPRTFDataBlock* TargetBlock() const { return m_block; }
  TParagraph* FirstParagraph() const { return m_firstPar; }
  int Depth() const { return m_depth; }
  bool TablesRead() const { return m_tablesRead; }
  int64_t StreamSize() const { return m_streamSize; }

 protected:
  // Appends a code point with the current attribute, as two units above the BMP.
  void AppendCodePoint(char32_t codePoint);
  void ClearCharState();

 private:
  bool FillBuffer();
  void ResetInput();

  // Input.
  TWPStream* m_stream = nullptr;
  const uint8_t* m_memory = nullptr;
  size_t m_memPos = 0;
  size_t m_memEnd = 0;
  size_t m_memBase = 0;
  std::array<uint8_t, kBufferSize> m_buffer{};
  int m_bufFill = 0;
  int m_bufIndex = 0;
  int64_t m_bufStart = 0;
  int64_t m_streamSize = 0;
  std::array<int, 3> m_lookBack{-1, -1, -1};
  bool m_suppressLookBack = false;

  // Output into the store.
  TWPRTFDataBlock* m_block = nullptr;
  TWPRTFDataBlock* m_loadedBody = nullptr;
  TParagraph* m_par = nullptr;
  TParagraph* m_firstPar = nullptr;
  int m_depth = 0;
  uint32_t m_currentAttr = 0;
  char16_t m_pendingSpace = 0;
  bool m_collapseWhiteSpace = false;
  bool m_pendingHyphen = false;
  bool m_pendingPageBreak = false;
  bool m_leadPending = false;
  uint8_t m_leadByte = 0;
  bool m_doubleByteMode = false;
  TWPUtf8Decoder m_utf8;
  bool m_tablesRead = false;

  // Caller's settings.
  uint32_t m_loadOptions = 0;
  bool m_loadOptionsFixed = false;
  uint16_t m_extraOptions = 0;
  int32_t m_callerValue = 0;
  bool m_insert = false;
  const TWPTextStyle* m_insertTemplate = nullptr;
  std::string m_path;
  std::string m_fileName;
  bool m_aborted = false;
  std::vector<std::string> m_loadWarnings;
};

// Output buffering, escaping and the paragraph walk that calls the format hooks.
class TWPCustomTextWriter : public TWPReaderWriter {
 public:
  static constexpr int kBufferSize = 8192;
  static constexpr int kDirectStringSize = 4096;

  explicit TWPCustomTextWriter(TWPRTFDataCollection* document);

  // Hooks, in slot order. A false result marks the save as failed.
  virtual bool WriteBlocks(int kindFilter);
  virtual bool WriteBlockBody();
  // Writes another block in the middle of the one being written (a section's headers at its start), then
  // goes on where it was; false when BeginBlock declines it or writing fails.
  bool WriteBlockHere(TWPRTFDataBlock& block);
  virtual bool WriteHeader() { return true; }
  virtual bool BeginBlock(TWPRTFDataBlock&) { return false; }
  virtual bool EndBlock(TWPRTFDataBlock&) { return true; }
  virtual bool WriteParagraphs();
  // One paragraph with its children, when it lies in the written range.
  virtual bool WriteParagraph(TParagraph& par);
  virtual bool WriteSpan(bool, uint32_t) { return true; }
  virtual bool SetCharAttr(uint32_t) { return true; }
  virtual bool OpenParagraph(TParagraph&, TWPParagraphType, int) { return true; }
  virtual bool CloseParagraph(TParagraph&, TWPParagraphType, bool) { return true; }
  virtual bool AfterChildren(TParagraph&) { return true; }
  virtual bool WriteOptionalHyphen() { return true; }
  virtual bool WriteChar(char16_t) { return true; }
  // A run of characters with one attribute and no marks or objects; calls WriteChar for each unless a
  // writer has a faster way. False as soon as a character fails.
  virtual bool WriteCharRun(const char16_t* chars, int count);
  virtual bool WriteFooter() { return true; }
  // Closes an object left open at the end of a block (see AddPendingObject).
  virtual bool CloseObject(TWPTextObj&) { return true; }
  virtual bool WriteTextObject(TWPTextObj&, TParagraph&, int) { return true; }
  virtual bool WriteTable(TParagraph&, int, bool) { return true; }
  virtual bool WriteRow(TParagraph&, int, int, bool) { return true; }
  virtual bool WriteCell(TParagraph&, int, bool) { return true; }
  virtual void Prepare() {}
  // Writes a block, or the range firstPar/fromPos .. lastPar/toPos of it (toPos -1: to the end).
  virtual bool WriteToStream(TWPStream& stream, TWPRTFDataBlock* block, int fromPos = 0, int toPos = -1,
                             TParagraph* firstPar = nullptr, TParagraph* lastPar = nullptr);
  virtual bool WriteString(std::string_view text);

  // Points the primitives at a stream with an empty buffer (WriteToStream does this itself).
  void AttachStream(TWPStream& stream);

  // Primitives.
  bool WriteByte(uint8_t byte) {
    if (m_suppress > 0) return true;
    if (m_fill > kBufferSize - 5 && !FlushBuffer()) return false;
    m_buffer[static_cast<size_t>(m_fill++)] = byte;
    return true;
  }
  bool WriteInteger(int64_t value);
  // Room for `size` bytes (at most kBufferSize) straight in the output buffer, flushed first when needed;
  // null when that flush failed. What is written there counts once CommitRoom is given its end.
  uint8_t* Room(int size) {
    if (m_fill > kBufferSize - size && !FlushBuffer()) return nullptr;
    return m_buffer.data() + m_fill;
  }
  void CommitRoom(const uint8_t* end) {
    if (m_suppress == 0) m_fill = static_cast<int>(end - m_buffer.data());
  }
  bool WriteWideChar16(char16_t ch) {
    if (ch >= 128 && ch < 256) ch = SingleByteToUnicode(1252, static_cast<uint8_t>(ch));
    if (m_suppress > 0) return true;
    if (m_fill > kBufferSize - 6 && !FlushBuffer()) return false;
    m_buffer[static_cast<size_t>(m_fill++)] = static_cast<uint8_t>(ch & 0xFF);
    m_buffer[static_cast<size_t>(m_fill++)] = static_cast<uint8_t>(ch >> 8);
    return true;
  }
  bool WriteHtmlChar(char16_t ch);
  bool WriteHtmlAttrChar(uint8_t byte);
  bool WriteHtmlAttrString(std::string_view text);
  // Closes the open tag names from the top down to the given level.
  bool CloseTags(int level);
  bool WriteBase64(std::span<const uint8_t> data);
  bool WriteHex(std::span<const uint8_t> data);
  bool WriteRaw(std::span<const uint8_t> data, bool asHex);
  bool Flush();
  int64_t Position();
  bool Seek(int64_t position);

  // While suppressed, every primitive succeeds without writing.
  void BeginSuppress() { ++m_suppress; }
  void EndSuppress() { if (m_suppress > 0) --m_suppress; }
  std::vector<std::string>& OpenTags() { return m_openTags; }
  // Objects a writer opened and must close at the end of the block, last first.
  void AddPendingObject(TWPTextObj* object) { m_pendingObjects.push_back(object); }
  // Whether the options leave out objects of this kind.
  bool SkipsObject(const TWPTextObj& object) const;

  bool Failed() const { return m_failed; }
  void SetFailed() { m_failed = true; }
  uint32_t SaveOptions() const { return m_saveOptions; }
  void SetSaveOptions(uint32_t options) { m_saveOptions = options; }
  int32_t ExtraValue() const { return m_extraValue; }
  void SetExtraValue(int32_t value) { m_extraValue = value; }
  void SetFileName(const std::string& path, const std::string& fileName);
  const std::string& Path() const { return m_path; }
  const std::string& FileName() const { return m_fileName; }

  // Space at the end of the output buffer for bytes written in place: at least one byte (the buffer is
  // flushed when full); null when flushing failed. CommitOutput makes the bytes part of the output.
  uint8_t* OutputSpace(int& room);
  void CommitOutput(int count) {
    if (m_suppress == 0) m_fill += count;
  }

  bool LineBreakAfterParagraph() const { return m_lineBreakAfterParagraph; }
  void SetLineBreakAfterParagraph(bool on) { m_lineBreakAfterParagraph = on; }
  // -1 writes every header and footer kind, else only blocks of that kind.
  int HeaderFooterFilter() const { return m_headerFooterFilter; }
  void SetHeaderFooterFilter(int filter) { m_headerFooterFilter = filter; }
  bool SpanMode() const { return m_spanMode; }
  void SetSpanMode(bool on) { m_spanMode = on; }

  TWPRTFDataBlock* CurrentBlock() const { return m_block; }
  bool WritingSelection() const { return m_selection; }
  bool AfterBody() const { return m_afterBody; }
  int TableLevel() const { return m_tableLevel; }
  int64_t LastAttr() const { return m_lastAttr; }

 private:
  bool FlushBuffer();
  bool WriteDirect(const void* data, size_t size);
  bool WriteCharacters(TParagraph& par);
  bool InRange(const TParagraph* par) const;
  bool HoldsRange(const TParagraph* par) const;
  bool IsLastOfRange(const TParagraph& par) const;
  void SetRange(TWPRTFDataBlock* block, int fromPos, int toPos, TParagraph* firstPar, TParagraph* lastPar);
  bool IsWritten(const TWPRTFDataBlock* block) const;

  std::array<uint8_t, kBufferSize> m_buffer{};
  int m_fill = 0;
  int m_suppress = 0;
  std::vector<std::string> m_openTags;
  std::vector<TWPTextObj*> m_pendingObjects;
  std::vector<const TWPRTFDataBlock*> m_writtenBlocks;

  TWPStream* m_stream = nullptr;
  TWPRTFDataBlock* m_block = nullptr;
  TParagraph* m_firstPar = nullptr;
  TParagraph* m_lastPar = nullptr;
  int m_fromPos = 0;
  int m_toPos = -1;
  bool m_selection = false;
  // For a selection: the paragraphs in range, and those that hold one of them.
  std::unordered_set<const TParagraph*> m_inRange;
  std::unordered_set<const TParagraph*> m_holders;

  int64_t m_lastAttr = -1;
  int m_tableLevel = 0;
  bool m_failed = false;
  bool m_afterBody = false;
  bool m_lineBreakAfterParagraph = false;
  int m_headerFooterFilter = -1;
  bool m_spanMode = false;
  uint32_t m_saveOptions = 0;
  int32_t m_extraValue = 0;
  std::string m_path;
  std::string m_fileName;
};

// Base64 with the standard alphabet and "=" padding, a line break after every 120 characters.
std::string EncodeBase64(std::span<const uint8_t> data);
// Accepts padded and unpadded input and skips white space; false on any other character.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);

// Growable byte buffer with a code page, and scanners over its text.
class TWPStringBuilder {
 public:
  // Results of NextItem.
  enum TItemKind : int { wpitNone = 0, wpitColor = 1, wpitText = 2, wpitNumber = 3 };

  explicit TWPStringBuilder(int capacity = 255, int codePage = kCodePageDefault);

  void Clear(int codePage = 0);
  void AddByte(uint8_t byte);
  void AddString(std::string_view text);
  void AddWideChar(char16_t ch);
  void AddStringWithoutQuotes(std::string_view text);
  void AddStringWithoutApostrophes(std::string_view text);
  // "[[" text "]]", with blanks that keep inner brackets from closing the value.
  void AddBracketed(std::string_view text);
  void AddItem(std::string_view name, int64_t value);
  void AddInteger(int64_t value);

  const std::string& GetText() const { return m_data; }
  std::string GetTrimmedUnquoted() const;
  int Size() const { return static_cast<int>(m_data.size()); }
  int Capacity() const { return m_capacity; }
  int CodePage() const { return m_codePage; }

  // Scanners from the scan position.
  void ResetScan() { m_scan = 0; }
  size_t ScanPosition() const { return m_scan; }
  bool NextWord(std::string& word);
  bool NextWordOrPhrase(std::string& word);
  std::string RestOfText();
  // Reads "name:value"; returns the kind of value, wpitNone when no item is left.
  int NextItem(std::string& name, std::string& text, int& number, uint32_t& color);

 private:
  void Grow(size_t extra);

  std::string m_data;
  int m_capacity;
  int m_codePage;
  size_t m_scan = 0;
};

// Colour of an item value: names, "#rrggbb", "$00bbggrr"; kNoColor when not a colour.
uint32_t ItemColorFromText(std::string_view text);

// Format ranks fix the order of the registry lists whatever the order of registration.
enum TWPFormatRank : int { wpfrWPT = 0, wpfrUnicode = 1, wpfrHTML = 2, wpfrRTF = 3, wpfrPlain = 4, wpfrOther = 5 };

struct TWPReaderClass {
  std::string ClassName;
  TWPFormatRank Rank = wpfrOther;
  bool (*UseForFormat)(std::string_view name) = nullptr;
  bool (*UseForContents)(std::span<const uint8_t> firstBytes) = nullptr;
  std::function<std::unique_ptr<TWPCustomTextReader>(TWPRTFDataCollection*)> Create;
  // The class name, or a name the class accepts (without regard to case).
  bool AcceptsFormat(std::string_view name) const;
};

struct TWPWriterClass {
  std::string ClassName;
  TWPFormatRank Rank = wpfrOther;
  bool (*UseForFormat)(std::string_view name) = nullptr;
  std::function<std::unique_ptr<TWPCustomTextWriter>(TWPRTFDataCollection*)> Create;
  // Names shown by format lists (the first is the main name).
  std::vector<std::string> FormatNames;
  bool AcceptsFormat(std::string_view name) const;
};

template <class TReader>
TWPReaderClass MakeReaderClass(std::string className, TWPFormatRank rank) {
  TWPReaderClass c;
  c.ClassName = std::move(className);
  c.Rank = rank;
  c.UseForFormat = &TReader::UseForFormat;
  c.UseForContents = &TReader::UseForContents;
  c.Create = [](TWPRTFDataCollection* document) { return std::make_unique<TReader>(document); };
  return c;
}

template <class TWriter>
TWPWriterClass MakeWriterClass(std::string className, TWPFormatRank rank, std::vector<std::string> names) {
  TWPWriterClass c;
  c.ClassName = std::move(className);
  c.Rank = rank;
  c.UseForFormat = &TWriter::UseForFormat;
  c.Create = [](TWPRTFDataCollection* document) { return std::make_unique<TWriter>(document); };
  c.FormatNames = std::move(names);
  return c;
}

// The registry of reader and writer classes.
class TWPBasicEnviroment {
 public:
  // Inserted by rank; classes of equal rank keep the order of registration.
  void RegisterReader(TWPReaderClass readerClass);
  void RegisterWriter(TWPWriterClass writerClass);
  const std::vector<TWPReaderClass>& Readers() const { return m_readers; }
  const std::vector<TWPWriterClass>& Writers() const { return m_writers; }

  // Embedded-object classes: a creator returns null for names it does not accept.
  using TObjectClassCreator = std::function<std::shared_ptr<TWPObject>(const std::string& name)>;
  void RegisterObjectClass(TObjectClassCreator creator) { m_objectClasses.push_back(std::move(creator)); }
  // Asked first when an object class is looked up.
  TObjectClassCreator OnCreateObject;
  // A new object of the named class (a leading "." dropped): the event, then the registered classes (the
  // last that accepts wins), then the compiled-in classes, and "TWPObject" itself; null when none fits.
  std::shared_ptr<TWPObject> CreateObject(std::string_view className) const;

 private:
  std::vector<TWPReaderClass> m_readers;
  std::vector<TWPWriterClass> m_writers;
  std::vector<TObjectClassCreator> m_objectClasses;
};

// The process-wide registry, with the standard formats registered on first use.
TWPBasicEnviroment& WPEnvironment();
// Registers every format built into the engine, in the fixed order WPT, Unicode, HTML, RTF, plain text.
void RegisterStandardFormats(TWPBasicEnviroment& environment);

// Reader choice: by name, then by the first 500 bytes, then by extension (else plain text). The stream
// position is left where it was. Null when no class fits.
const TWPReaderClass* FindReaderClass(TWPStream& stream, std::string_view formatString, std::string_view extension,
                                      const TWPBasicEnviroment& environment = WPEnvironment());
// Writer choice: by name; "AUTO" takes the default format (else "RTF") and falls back on "ANSI".
const TWPWriterClass* FindWriterClass(std::string_view formatString, std::string_view defaultFormat,
                                      const TWPBasicEnviroment& environment = WPEnvironment());

// Hooks of a document's load and save, set by the editor component.
struct TWPLoadSaveHooks {
  // May read the stream itself; returns true when it did.
  std::function<bool(TWPCustomTextReader&, TWPStream&)> BeforeLoad;
  std::function<void(TWPCustomTextReader&, TWPRTFDataBlock&)> AfterLoad;
  // Merges a loaded body at the insert point; without it, inserted text is appended to the body.
  std::function<void(TWPRTFDataBlock& loaded)> InsertFragment;
  std::function<void(TWPCustomTextWriter&)> BeforeSave;
  std::function<void(const std::string&)> Status;
};

struct TWPLoadParams {
  bool Insert = false;
  std::string FormatString;
  std::string DefaultFormat;
  std::string Extension;
  std::string FileName;
  TWPCustomTextReader* Reader = nullptr;  // a reader given by the caller (not owned)
  uint32_t LoadOptions = 0;
  uint16_t ExtraOptions = 0;
  int32_t CallerValue = 0;
  uint32_t StartAttr = 0;  // character attribute index the text starts with
  const TWPTextStyle* InsertTemplate = nullptr;
  const TWPLoadSaveHooks* Hooks = nullptr;
  const TWPBasicEnviroment* Environment = nullptr;  // null: the process-wide registry
};

struct TWPSaveParams {
  TWPRTFDataBlock* Block = nullptr;  // null: the body
  std::string FormatString;
  std::string DefaultFormat;
  std::string DefaultOptions;
  uint32_t SaveOptions = 0;
  int32_t ExtraValue = 0;
  std::string FileName;
  // A range to write instead of the whole block.
  TParagraph* FirstPar = nullptr;
  TParagraph* LastPar = nullptr;
  int FromPos = 0;
  int ToPos = -1;
  const TWPLoadSaveHooks* Hooks = nullptr;
  const TWPBasicEnviroment* Environment = nullptr;  // null: the process-wide registry
};

// Loads a stream into the document. Raises "No reader class was found - please include unit WPIO"
// when no reader fits, and passes on a reader's exception; in both cases the document is unchanged.
// Returns true when a block was loaded.
bool LoadFromStream(TWPRTFDataCollection& document, TWPStream& stream, const TWPLoadParams& params);
// Saves the document (or a block or range of it); false when no writer fits or writing failed.
bool SaveToStream(TWPRTFDataCollection& document, TWPStream& stream, const TWPSaveParams& params);

}  // namespace zant
