// Writing and reading the object record with its property list.
#include "WPObjectRecord.h"

#include <algorithm>
#include <cstring>

#include "WPRTFProps.h"

namespace zant {

namespace {

// Turns an embedded object into one flat byte record and builds an object again from such bytes.
// Save appends header, properties and optional data to a vector through the Put helpers, and Load
// walks the same order with a bounds-checked reader whose position moves on with each read. Both
// sides must agree on field order, property names and type bytes, because the record holds no
// offsets to find a part by. Load sets properties first, then crop and scale, then the document,
// and hands over the data last.
constexpr uint8_t kTypeInt = 1, kTypeText = 2, kTypeBool = 3;
constexpr uint32_t kMaxText = 1u << 20;

// Low byte first, whatever the machine's own byte order: 3601 is 0x0E11 and goes out as 0x11,
// 0x0E.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length takes a single byte, so a property name must stay within 255 characters.
void PutName(std::vector<uint8_t>& out, std::string_view name) {
  out.push_back(static_cast<uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}
// The cast to unsigned keeps the bit pattern, so -1 is written as four 0xFF bytes and Load's cast
// back gives -1 again.
void PutInt(std::vector<uint8_t>& out, std::string_view name, int32_t v) {
  PutName(out, name);
  out.push_back(kTypeInt);
  PutU32(out, static_cast<uint32_t>(v));
}
void PutText(std::vector<uint8_t>& out, std::string_view name, const std::string& v) {
  PutName(out, name);
  out.push_back(kTypeText);
  PutU32(out, static_cast<uint32_t>(v.size()));
  out.insert(out.end(), v.begin(), v.end());
}
void PutBool(std::vector<uint8_t>& out, std::string_view name, bool v) {
  PutName(out, name);
  out.push_back(kTypeBool);
  out.push_back(v ? 1 : 0);
}

// Bounds-checked reading over the record's bytes.
class TReader {
 public:
  // Holds only a view, so the caller's bytes must outlive the reader.
  explicit TReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  // m_pos never passes the end, so the subtraction cannot wrap, whereas testing m_pos + n could
  // overflow for a huge n. A failed read leaves the position where it was.
  bool Get(void* out, size_t n) {
    if (n > m_bytes.size() - m_pos) return false;
    std::memcpy(out, m_bytes.data() + m_pos, n);
    m_pos += n;
    return true;
  }
  bool U8(uint8_t& v) { return Get(&v, 1); }
  bool U16(uint16_t& v) {
    uint8_t b[2];
    if (!Get(b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool U32(uint32_t& v) {
    uint8_t b[4];
    if (!Get(b, 4)) return false;
    // Each byte is widened before its shift; a promoted signed int would overflow when a top byte
    // of 0x80 or more is shifted by 24.
    v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
        (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool Text(std::string& v, size_t n) {
    if (n > m_bytes.size() - m_pos) return false;
    v.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
    m_pos += n;
    return true;
  }
  std::span<const uint8_t> Rest() const { return m_bytes.subspan(m_pos); }

 private:
  std::span<const uint8_t> m_bytes;
  size_t m_pos = 0;
};

}  // namespace

std::vector<uint8_t> TWPObjectRecord::Save(TWPObject& object, bool withData) {
  std::vector<uint8_t> out;
  PutU16(out, kMarker);
  // With its closing zero byte a name cut to 98 characters counts as 99, the longest that Load
  // accepts.
  std::string name = object.ClassName().substr(0, kMaxClassName);
  PutU16(out, static_cast<uint16_t>(name.size() + 1));
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  out.push_back(kPropertyVersion);
  // Pictures add their crop and scale when they have them; readers skip names they do not know.
  auto* picture = dynamic_cast<TWPOImage*>(&object);
  const bool cropped = picture != nullptr && !picture->Crop().IsNone();
  const bool scaled = picture != nullptr && (picture->ScaleX() != 100 || picture->ScaleY() != 100);
  // The count goes out ahead of the properties, so it must match the Put calls below: nine are
  // unconditional, and a picture with both crop and scale gives 9 + 6 + 2 = 17. With a wrong count
  // Load would take data for properties, or the reverse.
  PutU16(out, static_cast<uint16_t>(9 + (cropped ? 6 : 0) + (scaled ? 2 : 0)));
  PutInt(out, "WidthTW", object.WidthTW());
  PutInt(out, "HeightTW", object.HeightTW());
  PutInt(out, "WriteRTFMode", object.WriteRTFMode());
  PutText(out, "StreamName", object.StreamName());
  PutText(out, "Extra", object.Extra());
  PutText(out, "ObjName", object.ObjName());
  PutInt(out, "ObjTag", object.ObjTag());
  PutBool(out, "UsePageWidth", object.UsePageWidth());
  PutText(out, "CustomHTMLWriteAttribute", object.CustomHTMLWriteAttribute());
  if (cropped) {
    const TWPImageCrop& crop = picture->Crop();
    PutInt(out, "CropLeft", crop.Left);
    PutInt(out, "CropTop", crop.Top);
    PutInt(out, "CropRight", crop.Right);
    PutInt(out, "CropBottom", crop.Bottom);
    PutInt(out, "CropBaseWidth", crop.BaseWidth);
    PutInt(out, "CropBaseHeight", crop.BaseHeight);
  }
  if (scaled) {
    PutInt(out, "ScaleX", picture->ScaleX());
    PutInt(out, "ScaleY", picture->ScaleY());
  }
  std::vector<uint8_t> data;
  if (withData && object.SaveToData(data) && !data.empty()) {
    std::string type;
    if (auto* image = dynamic_cast<TWPOImage*>(&object)) type = image->TypeString();
    if (type.empty()) type = "DAT";
    // The two resizes leave exactly three characters, zero-padded if the type is shorter; the zero
    // byte pushed after them completes the four-byte field.
    type.resize(4, '\0');
    type.resize(3);
    out.insert(out.end(), type.begin(), type.end());
    out.push_back(0);
    out.insert(out.end(), data.begin(), data.end());
  } else {
    // Four zero bytes read back as an empty type. A failed save and empty data end here too, just
    // like withData being false.
    PutU32(out, 0);
  }
  return out;
}

std::shared_ptr<TWPObject> TWPObjectRecord::Load(std::span<const uint8_t> bytes, TWPRTFDataCollection* document) {
  TReader in(bytes);
  uint16_t marker = 0, nameLength = 0;
  // The stored length includes the zero byte, so 0 cannot occur in a valid record.
  if (!in.U16(marker) || marker != kMarker || !in.U16(nameLength) || nameLength == 0 || nameLength > 99) return nullptr;
  std::string className;
  if (!in.Text(className, nameLength)) return nullptr;
  // Drops the zero byte: "TWPOImage" is stored with length 10 and becomes 9 characters here.
  className.resize(std::strlen(className.c_str()));
  // Only classes compiled into the program are made; nothing is loaded by name from outside.
  std::shared_ptr<TWPObject> object = TWPObjectClassRegistry::Create(className);
  // A name the registry cannot make still yields an object, so an unfamiliar class does not make
  // Load fail.
  if (!object) object = std::make_shared<TWPODummyObject>(className);
  const bool sameClass = SameTextIgnoreCase(object->ClassName(), className);
  uint8_t version = 0;
  uint16_t count = 0;
  if (!in.U8(version) || !in.U16(count)) return nullptr;
  TWPImageCrop crop;
  int scaleX = 100, scaleY = 100;
  // Crop edges may be negative, unlike the base sizes and display sizes, which are clamped from 0
  // up.
  auto size = [](int32_t v) { return std::clamp(v, -1000000, 1000000); };
  for (int i = 0; i < count; ++i) {
    uint8_t length = 0, type = 0;
    std::string name;
    if (!in.U8(length) || !in.Text(name, length) || !in.U8(type)) return nullptr;
    int32_t number = 0;
    std::string text;
    bool flag = false;
    if (type == kTypeInt) {
      uint32_t v = 0;
      if (!in.U32(v)) return nullptr;
      number = static_cast<int32_t>(v);
    } else if (type == kTypeText) {
      uint32_t n = 0;
      // The limit and the remaining bytes are both checked before the string grows, so a false
      // length cannot force a large allocation.
      if (!in.U32(n) || n > kMaxText || !in.Text(text, n)) return nullptr;
    } else if (type == kTypeBool) {
      uint8_t b = 0;
      if (!in.U8(b)) return nullptr;
      flag = b != 0;
    } else {
      return nullptr;  // an unknown type cannot be stepped over
    }
    // Skipped only after the value has been read, so the position still reaches the data behind
    // the list.
    if (!sameClass) continue;
    // Unknown property names are skipped.
    if (name == "WidthTW") object->SetWidthTW(std::clamp(number, 0, 1000000));
    else if (name == "HeightTW") object->SetHeightTW(std::clamp(number, 0, 1000000));
    else if (name == "WriteRTFMode") object->SetWriteRTFMode(static_cast<TWPObjectWriteRTFMode>(std::clamp(number, 0, 3)));
    else if (name == "StreamName") object->SetStreamName(text);
    else if (name == "Extra") object->SetExtra(text);
    else if (name == "ObjName") object->SetObjName(text);
    else if (name == "ObjTag") object->SetObjTag(number);
    else if (name == "UsePageWidth") object->SetUsePageWidth(flag);
    else if (name == "CustomHTMLWriteAttribute") object->SetCustomHTMLWriteAttribute(text);
    else if (name == "CropLeft") crop.Left = size(number);
    else if (name == "CropTop") crop.Top = size(number);
    else if (name == "CropRight") crop.Right = size(number);
    else if (name == "CropBottom") crop.Bottom = size(number);
    else if (name == "CropBaseWidth") crop.BaseWidth = std::clamp(number, 0, 1000000);
    else if (name == "CropBaseHeight") crop.BaseHeight = std::clamp(number, 0, 1000000);
    else if (name == "ScaleX") scaleX = std::clamp(number, 1, 10000);
    else if (name == "ScaleY") scaleY = std::clamp(number, 1, 10000);
  }
  // Crop and scale arrive as separate properties, so they are collected in the loop and set
  // together; absent ones keep their defaults, such as a scale of 100.
  if (auto* image = dynamic_cast<TWPOImage*>(object.get()); image != nullptr && sameClass) {
    image->SetCrop(crop);
    image->SetScale(scaleX, scaleY);
  }
  object->SetDocument(document);
  std::string type;
  // A record that stops after its property list is accepted, and the object comes back without
  // data.
  if (!in.Text(type, 4)) return object;
  type.resize(std::strlen(type.c_str()));
  if (!type.empty() && sameClass) {
    // Taken before loading, since the loader may change the size. A recorded 0 counts as no size
    // and leaves the loaded one in place.
    const int width = object->WidthTW(), height = object->HeightTW();
    auto* image = dynamic_cast<TWPOImage*>(object.get());
    if (image != nullptr) image->SetTypeString(type);
    // Kept PNG and GIF data comes back as it was saved: the record carries any object losslessly.
    if (image != nullptr && (type == "PNG" || type == "GIF")) {
      image->LoadPictureData(type == "PNG" ? TWPGraphicKind::Png : TWPGraphicKind::Gif, in.Rest());
    } else {
      object->LoadFromData(in.Rest(), wpobjfLoaderFlag);
    }
    // The recorded display size wins over the picture's own.
    if (width > 0) object->SetWidthTW(width);
    if (height > 0) object->SetHeightTW(height);
  } else if (!type.empty()) {
    // Here the object's class differs from the stored name, so it gets the raw bytes without a
    // type string or a restored size.
    object->LoadFromData(in.Rest(), wpobjfLoaderFlag);
  }
  return object;
}

}  // namespace zant
