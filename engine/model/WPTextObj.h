// Text objects placed on character positions (fields, hyperlinks, bookmarks, images, ...), the embedded
// objects they may carry, the overlay stack of paired objects, the class registry and the object environment.
// A paragraph owns its text objects; an embedded object is shared (reference counted) by the text objects of
// one document that were cloned from each other, so it is freed exactly once, with its last holder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "WPRTFProps.h"
#include "WPTextStyle.h"

namespace zant {

class TParagraph;
class TWPRTFDataCollection;

enum TWPTextObjType : uint8_t {
  wpobjCustom = 0,
  wpobjMergeField = 1,
  wpobjHyperlink = 2,
  wpobjBookmark = 3,
  wpobjTextProtection = 4,
  wpobjSPANStyle = 5,
  wpobjCode = 6,
  wpobjTextObject = 7,
  wpobjReference = 8,
  wpobjPageSize = 9,
  wpobjPageProps = 10,
  wpobjFootnote = 11,
  wpobjImage = 12,
  wpobjHorizontalLine = 13,
};
constexpr int kTextObjTypeCount = 14;
std::string_view TextObjTypeName(TWPTextObjType type);
bool TextObjTypeFromName(std::string_view name, TWPTextObjType& type);  // case-insensitive

// Bits of ObjFlags this system relies on.
constexpr uint32_t wpobjfPaired = 1u << 0;
constexpr uint32_t wpobjfOpening = 1u << 3;
constexpr uint32_t wpobjfClosing = 1u << 4;
constexpr uint32_t wpobjfRelativeToParagraph = 1u << 6;
constexpr uint32_t wpobjfRelativeToPage = 1u << 7;
constexpr uint32_t wpobjfPositionMask = wpobjfRelativeToParagraph | wpobjfRelativeToPage;
constexpr uint32_t wpobjfEditField = 1u << 8;
constexpr uint32_t wpobjfProtect = 1u << 9;
constexpr uint32_t wpobjfAlignRight = 1u << 10;
constexpr uint32_t wpobjfAlignCenter = 1u << 11;
constexpr uint32_t wpobjfAlignInMargin = 1u << 12;
constexpr uint32_t wpobjfLoaderFlag = 1u << 14;
constexpr uint32_t wpobjfBehindText = 1u << 17;
constexpr uint32_t wpobjfSourceIsEnclosed = 1u << 18;
constexpr uint32_t wpobjfActive = 1u << 21;  // transient: the cursor's active object
// The character attribute bit a detached object leaves on its placeholder character.
constexpr uint32_t kCharObjectDetached = 1u << 31;

// Placeholder characters of objects.
constexpr char16_t kObjCharSingle = 1;
constexpr char16_t kObjCharOpening = 2;
constexpr char16_t kObjCharClosing = 3;

// The stored 18-bit mode number and the flag bits it stands for.
uint32_t ObjFlagsToMode(uint32_t flags);
uint32_t ModeToObjFlags(uint32_t mode);
uint32_t ModeMappedFlagMask();

enum TWPObjectWriteRTFMode : uint8_t { wobAutomatic, wobOnlyStandard, wobOnlyRTF, wobBoth };
// How a document writes its images to RTF: the engine's own object record ("standard"), the standard RTF
// picture, both, or nothing; an object's own mode other than automatic comes first.
enum TWPObjectWriteRTFModeGlobal : uint8_t {
  wobStandard,
  wobStandardAndRTF,
  wobStandardNoBinary,
  wobRTF,
  wobRTFNoBinary,
  wobDontSaveImages,
};

// An embedded object: knows its size and streams itself. Images and shapes derive from it.
class TWPObject {
 public:
  TWPObject() = default;
  virtual ~TWPObject() = default;
  TWPObject(const TWPObject&) = default;
  TWPObject& operator=(const TWPObject&) = default;

  virtual std::string ClassName() const { return "TWPObject"; }
  // Loads from binary data; flags are the text object's flags (bit 14 marks a load for the object).
  virtual bool LoadFromData(std::span<const uint8_t> data, uint32_t flags);
  virtual bool SaveToData(std::vector<uint8_t>& out);
  virtual bool LoadFromFile(const std::string& path);
  virtual int NaturalWidth() { return m_widthTW; }
  virtual int NaturalHeight() { return m_heightTW; }
  // A copy for another document.
  virtual std::shared_ptr<TWPObject> CloneObject() const { return std::make_shared<TWPObject>(*this); }

  const std::string& CustomHTMLWriteAttribute() const { return m_customHtml; }
  void SetCustomHTMLWriteAttribute(std::string v) { m_customHtml = std::move(v); }
  int WidthTW() const { return m_widthTW; }
  void SetWidthTW(int v) { m_widthTW = v; }
  int HeightTW() const { return m_heightTW; }
  void SetHeightTW(int v) { m_heightTW = v; }
  TWPObjectWriteRTFMode WriteRTFMode() const { return m_writeRtfMode; }
  void SetWriteRTFMode(TWPObjectWriteRTFMode v) { m_writeRtfMode = v; }
  const std::string& StreamName() const { return m_streamName; }
  void SetStreamName(std::string v) { m_streamName = std::move(v); }
  const std::string& Extra() const { return m_extra; }
  void SetExtra(std::string v) { m_extra = std::move(v); }
  const std::string& ObjName() const { return m_objName; }
  void SetObjName(std::string v) { m_objName = std::move(v); }
  int ObjTag() const { return m_objTag; }
  void SetObjTag(int v) { m_objTag = v; }
  bool UsePageWidth() const { return m_usePageWidth; }
  void SetUsePageWidth(bool v) { m_usePageWidth = v; }

  // The document the object belongs to (for fitting into the page); not owned.
  TWPRTFDataCollection* Document() const { return m_document; }
  void SetDocument(TWPRTFDataCollection* document) { m_document = document; }

 private:
  std::string m_customHtml;
  int m_widthTW = 0;
  int m_heightTW = 0;
  TWPObjectWriteRTFMode m_writeRtfMode = wobAutomatic;
  std::string m_streamName;
  std::string m_extra;
  std::string m_objName;
  int m_objTag = 0;
  bool m_usePageWidth = false;
  TWPRTFDataCollection* m_document = nullptr;
};

// A form field object.
class TWPObjectField : public TWPObject {
 public:
  std::string ClassName() const override { return "TWPObjectField"; }
  std::shared_ptr<TWPObject> CloneObject() const override { return std::make_shared<TWPObjectField>(*this); }
  const std::string& FieldName() const { return m_fieldName; }
  void SetFieldName(std::string v) { m_fieldName = std::move(v); }
  const std::string& FieldMask() const { return m_fieldMask; }
  void SetFieldMask(std::string v) { m_fieldMask = std::move(v); }

 private:
  std::string m_fieldName;
  std::string m_fieldMask;
};

// Keeps the data of an object whose class is not available, so that it survives load and save.
class TWPODummyObject : public TWPObject {
 public:
  explicit TWPODummyObject(std::string className = {}) : m_className(std::move(className)) {}
  std::string ClassName() const override { return "TWPODummyObject"; }
  std::shared_ptr<TWPObject> CloneObject() const override { return std::make_shared<TWPODummyObject>(*this); }
  bool LoadFromData(std::span<const uint8_t> data, uint32_t flags) override;
  bool SaveToData(std::vector<uint8_t>& out) override;
  const std::string& OriginalClassName() const { return m_className; }
  const std::vector<uint8_t>& Data() const { return m_data; }

 private:
  std::string m_className;
  std::vector<uint8_t> m_data;
};

class TWPTextObj {
 public:
  explicit TWPTextObj(TWPTextObjType type = wpobjCustom);
  virtual ~TWPTextObj();
  TWPTextObj(const TWPTextObj&) = delete;
  TWPTextObj& operator=(const TWPTextObj&) = delete;

  static std::unique_ptr<TWPTextObj> Create(TWPTextObjType type) { return std::make_unique<TWPTextObj>(type); }
  // A fresh pair id from the process-wide counter.
  static int NewPairId();

  TWPTextObjType ObjType() const { return m_type; }
  void SetObjType(TWPTextObjType type);
  uint32_t ObjFlags() const { return m_flags; }
  void SetObjFlags(uint32_t flags);
  bool HasFlag(uint32_t bits) const { return (m_flags & bits) == bits; }
  void SetFlag(uint32_t bits, bool on) { SetObjFlags(on ? (m_flags | bits) : (m_flags & ~bits)); }
  bool IsPaired() const { return (m_flags & wpobjfPaired) != 0; }
  bool IsOpening() const { return (m_flags & wpobjfOpening) != 0; }
  bool IsClosing() const { return (m_flags & wpobjfClosing) != 0; }
  int FrameFlags() const { return m_frameFlags; }
  void SetFrameFlags(int flags);

  // Embedded object, shared by clones within one document.
  TWPObject* Embedded() const { return m_embedded.get(); }
  const std::shared_ptr<TWPObject>& EmbeddedShared() const { return m_embedded; }
  void SetEmbedded(std::shared_ptr<TWPObject> object);

  TParagraph* Paragraph() const { return m_paragraph; }
  TWPRTFDataCollection* Document() const;
  int Tag() const { return m_tag; }
  void SetTag(int tag) { m_tag = tag; }
  const std::string& Name() const { return m_name; }
  void SetName(std::string v) { m_name = std::move(v); }
  const std::string& Source() const { return m_source; }
  void SetSource(std::string v) { m_source = std::move(v); }
  const std::string& Class() const { return m_class; }
  void SetClass(std::string v) { m_class = std::move(v); }
  const std::string& Params() const { return m_params; }
  void SetParams(std::string v) { m_params = std::move(v); }
  int IParam() const { return m_iParam; }
  void SetIParam(int v) { m_iParam = v; }
  int CParam() const { return m_cParam; }
  void SetCParam(int v) { m_cParam = v; }
  int PairId() const { return m_pairId; }
  void SetPairId(int id);

  // The optional string list.
  std::vector<std::string>* Extra() const { return m_extra.get(); }
  std::vector<std::string>& CreateExtra();
  void ClearExtra() { m_extra.reset(); }
  // The optional own style; creating it needs an attached object. A style read from the text form while
  // detached is kept as text and becomes the style when the object is attached.
  TWPTextStyle* Style() const { return m_style.get(); }
  TWPTextStyle& CreateStyle();
  void ClearStyle() {
    m_style.reset();
    m_pendingStyleText.reset();
  }

  int Width() const { return m_width; }
  void SetWidth(int v);
  int Height() const { return m_height; }
  void SetHeight(int v);
  int RelX() const { return m_relX; }
  void SetRelX(int v);
  int RelY() const { return m_relY; }
  void SetRelY(int v);
  int Wrap() const { return m_wrap; }
  void SetWrap(int v);  // 5 is not accepted
  int Data1() const { return m_data1; }
  void SetData1(int v) { m_data1 = v; }
  int Data2() const { return m_data2; }
  void SetData2(int v) { m_data2 = v; }
  // Called first when the object is destroyed.
  void SetOnDestroy(std::function<void(TWPTextObj&)> callback) { m_onDestroy = std::move(callback); }

  // Placement. A detached object is adopted by the paragraph it is attached to: hand it over with
  // release() (or use TParagraph::AttachObject). Detach returns the ownership to the caller.
  int Attach(TParagraph* paragraph);
  std::unique_ptr<TWPTextObj> Detach();
  int Position() const;
  int ListIndex() const;  // 1-based index in the paragraph's list, 0 when detached

  // Found once and then remembered until objects or paragraphs are added, removed or moved anywhere.
  TWPTextObj* Partner() const;
  // The partner's paragraph and position are given too when asked for.
  TWPTextObj* Partner(TParagraph** partnerParagraph, int* partnerPosition) const;
  // Called wherever objects or paragraphs are added, removed or reordered: remembered partners are
  // looked up again.
  static void ObjectOrderChanged();
  std::u16string EnclosedText() const;
  std::u16string SourceText() const;

  std::unique_ptr<TWPTextObj> Clone(TParagraph* paragraph) const;
  // 0 in line, 1 relative to the paragraph, 2 relative to the page; ignored for paired objects.
  void SetPositionMode(int mode);
  int PositionMode() const;

  std::string ToText(bool shortForm = false) const;
  void FromText(std::string_view text);
  // The reference number read from "Object:" (the embedded data follows elsewhere); -1 when none.
  int ObjectRefNumber() const { return m_objectRef; }
  void SetObjectRefNumber(int n) { m_objectRef = n; }

  bool LoadObjectData(const std::string& className, std::string_view base64Text);
  bool LoadObjectStream(const std::string& className, std::span<const uint8_t> data);

 private:
  friend class TParagraph;
  void MarkParagraph();
  TWPTextObj* FindPartner() const;
  // Remembers the list index and position of every object of the paragraph in one pass.
  static void IndexParagraph(const TParagraph& paragraph);

  // Remembered places; each is checked before it is used.
  mutable int m_knownListIndex = 0;
  mutable int m_knownPosition = -1;
  mutable TWPTextObj* m_knownPartner = nullptr;
  mutable uint64_t m_knownPartnerOrder = 0;

  TWPTextObjType m_type = wpobjCustom;
  std::shared_ptr<TWPObject> m_embedded;
  uint32_t m_flags = 0;
  uint8_t m_frameFlags = 0;
  TParagraph* m_paragraph = nullptr;
  int m_tag = -1;
  std::string m_name;
  std::string m_source;
  std::string m_class;
  std::unique_ptr<std::vector<std::string>> m_extra;
  std::unique_ptr<TWPTextStyle> m_style;
  std::optional<std::string> m_pendingStyleText;
  std::string m_params;
  int m_iParam = 0;
  int m_cParam = 0;
  int m_pairId = 0;
  int m_width = 0;
  int m_height = 0;
  int m_data1 = 0;
  int m_data2 = 0;
  std::function<void(TWPTextObj&)> m_onDestroy;
  int m_relX = 0;
  int m_relY = 0;
  uint8_t m_wrap = 0;
  int m_objectRef = -1;
};

// A plain, non-owning list of objects.
class TWPTextObjList {
 public:
  int Count() const { return static_cast<int>(m_items.size()); }
  TWPTextObj* operator[](int index) const { return At(index); }
  TWPTextObj* At(int index) const;
  void Add(TWPTextObj* object) { m_items.push_back(object); }
  void Delete(int index);
  int IndexOf(const TWPTextObj* object) const;
  void Clear() { m_items.clear(); }

 private:
  std::vector<TWPTextObj*> m_items;
};

// Style lookups the overlay stack needs; the style sheet answers them.
class IWPObjectStyleLookup {
 public:
  virtual ~IWPObjectStyleLookup() = default;
  // The style of the given name (and class, when not empty), or null.
  virtual const TWPTextStyle* FindStyle(std::string_view name, std::string_view className) const = 0;
  // The style a style is based on, or null.
  virtual const TWPTextStyle* BasedOn(const TWPTextStyle& style) const = 0;
  // The paragraph's style chain, root based-on style first.
  virtual std::vector<const TWPTextStyle*> StyleChain(const TParagraph& paragraph) const = 0;
};

// The lookups answered from the paragraph style sheet of a table set.
class TWPStyleSheetLookup : public IWPObjectStyleLookup {
 public:
  explicit TWPStyleSheetLookup(TWPRTFProps* props) : m_props(props) {}
  const TWPTextStyle* FindStyle(std::string_view name, std::string_view className) const override;
  const TWPTextStyle* BasedOn(const TWPTextStyle& style) const override;
  std::vector<const TWPTextStyle*> StyleChain(const TParagraph& paragraph) const override;

 private:
  TWPRTFProps* m_props;
};

// The appearance paired objects lay over the text between them.
class TWPCharAttrStack {
 public:
  static constexpr int kGrowStep = 10;

  const CharAttrRecord& Current() const { return m_current; }
  int Depth() const { return m_depth; }
  void Clear() { m_depth = 0; }

  // Starts at the document's default attributes, lays the paragraph's style chain and own character
  // values over it, then applies every object before upToIndex (unless spans are switched off).
  void PrepareAttrStack(const TParagraph& paragraph, int upToIndex, const CharAttrRecord& documentDefault,
                        const IWPObjectStyleLookup* lookup, bool dontUseSpanStyles = false);
  // Whether the current record changed.
  bool ApplyObject(const TWPTextObj& object, const IWPObjectStyleLookup* lookup);

 private:
  void Push(int pairId);
  void LayStyle(const TWPTextStyle& style, const IWPObjectStyleLookup* lookup, int nesting);

  CharAttrRecord m_current;
  std::vector<CharAttrRecord> m_saved;
  std::vector<int> m_pairIds;
  int m_depth = 0;
};

// Lays the character values 1..16 of a style's own slots over a record.
void LayCharValues(const TWPTextStyle& style, CharAttrRecord& record);

using TWPObjectCreator = std::function<std::shared_ptr<TWPObject>()>;
// The classes compiled into the program, by class name and file extension.
std::vector<std::pair<std::string, TWPObjectCreator>> BuiltInObjectClasses();

// The compiled-in registry of embedded object classes, by class name or file extension (case-insensitive).
// Nothing is ever loaded by name from outside. A name whose creation failed is remembered and not retried.
class TWPObjectClassRegistry {
 public:
  static void Register(const std::string& name, TWPObjectCreator creator);
  static void Unregister(const std::string& name);
  static bool IsRegistered(const std::string& name);
  // A new object, or null for an unknown name or one whose creation failed before.
  static std::shared_ptr<TWPObject> Create(const std::string& name);
  static bool HasFailed(const std::string& name);
  static void ForgetFailures();
};

// The document's object environment: inserts, finds and wraps objects.
class TWPObjectEnv {
 public:
  explicit TWPObjectEnv(TWPRTFDataCollection* document) : m_document(document) {}

  // Where objects go when no paragraph is given; without a source they go to the document's cursor, in
  // place of its selection.
  using TPositionSource = std::function<bool(TParagraph*& paragraph, int& index)>;
  void SetPositionSource(TPositionSource source) { m_positionSource = std::move(source); }
  // Called after an object was inserted at a paragraph position (the cursor steps over it).
  void SetInsertedHandler(std::function<void(TParagraph&, int)> handler) { m_inserted = std::move(handler); }

  // pairKind: 0 single, 1 opening, 2 closing. Null when the class cannot be created or no place is known.
  TWPTextObj* InsertObject(const std::string& className, int width, int height, TParagraph* paragraph = nullptr,
                           int index = -1, int pairKind = 0);
  // The next object of the type at or after the start position in document order.
  TWPTextObj* FindObject(TWPTextObjType type, TParagraph* startParagraph, int startIndex,
                         TParagraph** foundParagraph = nullptr, int* foundIndex = nullptr) const;
  TWPTextObj* InsertEmbedded(std::shared_ptr<TWPObject> object, TParagraph* paragraph = nullptr, int index = -1);

 private:
  bool ResolvePlace(TParagraph*& paragraph, int& index);
  TWPTextObj* PlaceObject(std::unique_ptr<TWPTextObj> object, TParagraph* paragraph, int index, char16_t code);

  TWPRTFDataCollection* m_document;
  TPositionSource m_positionSource;
  std::function<void(TParagraph&, int)> m_inserted;
};

}  // namespace zant
