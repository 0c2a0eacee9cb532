// Image and shape objects: loading by type, saving, natural size and fitting, export, floating placement.
#include "WPOBJ_Image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "WPDocument.h"
#include "WPImageJPEG.h"

namespace zant {

namespace {

// Loads pictures into an image object, keeps them in memory, and works out their display size,
// their saved form and their place on a page. Bitmap, JPEG and metafile data each go through a
// private loader that parses first and then calls Clear, so a failed parse leaves the old graphic
// for the public caller to clear. The graphic kind decides which members count: a bitmap lives in
// pixels, while the other kinds keep their source bytes. NaturalSize depends on the attached
// document, so the document must be set before a size is taken. The rest covers shape geometry,
// picture records and the placing of floating pictures.
constexpr uintmax_t kMaxImageFileSize = uintmax_t{256} << 20;
constexpr int kMaxHeaderSide = 1 << 20;

// Strips every leading dot and upper-cases the rest, so ".jpg" and "JPG" compare equal. The cast
// to unsigned char is needed because toupper is undefined for negative char values.
std::string NormalisedType(std::string_view type) {
  while (!type.empty() && type.front() == '.') type.remove_prefix(1);
  std::string out(type);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The caller must make sure that four bytes exist from at onward. Widening to uint32_t before the
// shift keeps a high first byte out of the sign bit of an int.
uint32_t BigEndian32(std::span<const uint8_t> d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// The pattern's first "%d" or "%<width>d" / "%0<width>d" formatted with n; a pattern without one stays.
std::string FormatNumber(const std::string& pattern, int n) {
  // With n = 7, "_%03d" gives "_007" and "_%3d" gives an underscore, two spaces and the 7. There
  // is no escape for a percent sign: in "%%d" the first one is skipped and the second starts the
  // match, giving "%7".
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    size_t j = i + 1;
    const bool zeros = j < pattern.size() && pattern[j] == '0';
    if (zeros) ++j;
    int width = 0;
    // Digits are no longer read once width reaches 100, which keeps it at 999 or less. A fourth
    // significant digit then fails the 'd' test below, so "%1234d" is not taken as a number.
    while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && width < 100) {
      width = width * 10 + (pattern[j] - '0');
      ++j;
    }
    if (j >= pattern.size() || pattern[j] != 'd') continue;
    std::string number = std::to_string(n);
    if (static_cast<int>(number.size()) < width) number.insert(0, static_cast<size_t>(width) - number.size(), zeros ? '0' : ' ');
    return pattern.substr(0, i) + number + pattern.substr(j + 1);
  }
  return pattern;
}

// There are 1440 twips to an inch, so at 96 dpi a pixel is 15 twips; 100 twips give 6 pixels, as
// the fraction is dropped. The 64-bit product keeps large extents from overflowing before the
// division.
int TwipsToScreenPixels(int twips) { return static_cast<int>(int64_t{twips} * TWPOImage::kScreenDpi / 1440); }

}  // namespace

// Width and height are written only on success, so a caller's values survive a failed read.
bool PngReadSize(std::span<const uint8_t> data, int& width, int& height) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The 24 bytes are the 8-byte signature, the 4-byte length and 4-byte name of the IHDR chunk,
  // and the two 4-byte sizes at offsets 16 and 20. This check also guards the BigEndian32 reads
  // below.
  if (data.size() < 24 || !std::equal(kSignature, kSignature + 8, data.begin())) return false;
  if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return false;
  const uint32_t w = BigEndian32(data, 16);
  const uint32_t h = BigEndian32(data, 20);
  // The upper bound is tested while the values are still unsigned, so the casts to int below
  // cannot turn negative.
  if (w == 0 || h == 0 || w > kMaxHeaderSide || h > kMaxHeaderSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool GifReadSize(std::span<const uint8_t> data, int& width, int& height) {
  if (data.size() < 10 || data[0] != 'G' || data[1] != 'I' || data[2] != 'F' || data[3] != '8' ||
      (data[4] != '7' && data[4] != '9') || data[5] != 'a') {
    return false;
  }
  // GIF stores its sizes as 16-bit values with the low byte first: 0x40 0x01 is 320. They cannot
  // exceed 65535, so no upper limit is tested.
  const int w = data[6] | (data[7] << 8);
  const int h = data[8] | (data[9] << 8);
  if (w == 0 || h == 0) return false;
  width = w;
  height = h;
  return true;
}

// ---------------------------------------------------------------- TWPOImage

bool TWPOImage::CanLoadType(std::string_view type) {
  const std::string t = NormalisedType(type);
  return t == "WMF" || t == "EMF" || t == "BMP" || t == "JPG" || t == "JPEG";
}

// The graphic held wins over the stored type, which may be out of step with it: after
// ConvertToJPEG m_type still says "BMP" while this returns "JPG". PNG and GIF rely on the m_type
// that LoadPictureData sets.
std::string TWPOImage::TypeString() const {
  switch (m_kind) {
    case TWPGraphicKind::Jpeg: return "JPG";
    case TWPGraphicKind::Bitmap: return "BMP";
    case TWPGraphicKind::Metafile: return m_meta.Enhanced ? "EMF" : "WMF";
    default: return m_type;
  }
}

void TWPOImage::SetTypeString(std::string_view type) {
  while (!type.empty() && type.front() == '.') type.remove_prefix(1);
  m_type = std::string(type);
}

// Resets only what belongs to the graphic. The type string, file name, URL, crop, scale and
// transparency stay, and the loaders count on this because m_type is often set before they call
// Clear.
void TWPOImage::Clear() {
  m_kind = TWPGraphicKind::None;
  m_data.clear();
  m_bitmap = TWPBitmap();
  m_bitmapDecoded = false;
  m_meta = TWPMetafileInfo();
  m_pixelWidth = 0;
  m_pixelHeight = 0;
  m_broken = false;
}

bool TWPOImage::LoadBitmapData(std::span<const uint8_t> data) {
  TWPBitmap bitmap;
  // Data that starts with "BM" is read as a complete BMP file; other data is taken as a bare DIB
  // without the file header.
  const bool ok = (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') ? ReadBmpFile(data, bitmap) : ReadDib(data, bitmap);
  if (!ok) return false;
  AssignBitmap(bitmap);
  return true;
}

bool TWPOImage::LoadJpegData(std::span<const uint8_t> data) {
  TWPJpegInfo info;
  // Header and pixels are both read into locals before Clear, so a JPEG that cannot be decoded
  // leaves the present graphic as it was.
  if (!JpegReadHeader(data, info)) return false;
  TWPBitmap decoded;
  if (!JpegDecode(data, decoded)) return false;
  Clear();
  m_kind = TWPGraphicKind::Jpeg;
  // The source bytes are kept beside the decoded pixels, so saving writes them back without
  // another lossy compression.
  m_data.assign(data.begin(), data.end());
  m_bitmap = std::move(decoded);
  m_bitmapDecoded = true;
  m_pixelWidth = info.Width;
  m_pixelHeight = info.Height;
  return true;
}

bool TWPOImage::LoadMetafileData(std::span<const uint8_t> data) {
  TWPMetafileInfo info;
  // The data decides between EMF and WMF, not the type string, so a metafile with the wrong
  // extension of the two still loads.
  const bool ok = IsEmfData(data) ? ReadEmfInfo(data, info) : ReadWmfInfo(data, info);
  if (!ok) return false;
  Clear();
  m_kind = TWPGraphicKind::Metafile;
  m_data.assign(data.begin(), data.end());
  m_meta = info;
  m_pixelWidth = TwipsToScreenPixels(info.WidthTwips);
  m_pixelHeight = TwipsToScreenPixels(info.HeightTwips);
  return true;
}

// The flags argument is ignored. A type that is already set is trusted over the content; the first
// bytes are looked at only when the type is empty.
bool TWPOImage::LoadFromData(std::span<const uint8_t> data, uint32_t) {
  std::string type = NormalisedType(m_type);
  if (type.empty()) {
    // Data of an object stored without a type is recognised by its first bytes.
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') type = "BMP";
    else if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) type = "JPG";
    else if (IsEmfData(data)) type = "EMF";
    else if (IsPlaceableWmf(data) || (data.size() >= 4 && (data[0] == 1 || data[0] == 2) && data[1] == 0 && data[2] == 9 && data[3] == 0)) type = "WMF";
  }
  m_type = type;
  bool ok = false;
  if (type == "BMP") {
    ok = LoadBitmapData(data);
  } else if (type == "WMF" || type == "EMF") {
    ok = LoadMetafileData(data);
  } else if (type == "JPG" || type == "JPEG") {
    ok = LoadJpegData(data);
  } else {
    // Types without a loader here are handed to the base class.
    ok = TWPObject::LoadFromData(data, 0);
  }
  if (!ok) Clear();
  return ok;
}

bool TWPOImage::LoadPictureData(TWPGraphicKind kind, std::span<const uint8_t> data) {
  int width = 0, height = 0;
  switch (kind) {
    // The comma expression clears the object and yields false when the loader fails, since the
    // loader itself would leave the earlier graphic in place.
    case TWPGraphicKind::Bitmap: m_type = "BMP"; return LoadBitmapData(data) || (Clear(), false);
    case TWPGraphicKind::Jpeg: m_type = "JPG"; return LoadJpegData(data) || (Clear(), false);
    case TWPGraphicKind::Metafile: return LoadMetafileData(data) || (Clear(), false);
    case TWPGraphicKind::Png:
      if (!PngReadSize(data, width, height)) break;
      Clear();
      m_type = "PNG";
      m_kind = kind;
      break;
    case TWPGraphicKind::Gif:
      if (!GifReadSize(data, width, height)) break;
      Clear();
      m_type = "GIF";
      m_kind = kind;
      break;
    case TWPGraphicKind::None: break;
  }
  if (m_kind != kind || kind == TWPGraphicKind::None) {
    Clear();
    return false;
  }
  // Only PNG and GIF get this far. Their bytes are stored undecoded, with the pixel size taken
  // from the header.
  m_data.assign(data.begin(), data.end());
  m_pixelWidth = width;
  m_pixelHeight = height;
  return true;
}

bool TWPOImage::CreateFromMetafileData(std::span<const uint8_t> data, int mappingMode, int width, int height) {
  if (!LoadMetafileData(data)) {
    Clear();
    return false;
  }
  // The document's extent replaces the metafile's own size only when both sides are positive;
  // otherwise the size read by LoadMetafileData stays. The pixel size is worked out again so that
  // it matches the new twips.
  if (width > 0 && height > 0) {
    m_meta.WidthTwips = MetafileExtentToTwips(width, mappingMode);
    m_meta.HeightTwips = MetafileExtentToTwips(height, mappingMode);
    m_pixelWidth = TwipsToScreenPixels(m_meta.WidthTwips);
    m_pixelHeight = TwipsToScreenPixels(m_meta.HeightTwips);
  }
  return true;
}

void TWPOImage::AssignBitmap(const TWPBitmap& bitmap) {
  Clear();
  // An empty bitmap therefore leaves the object without a graphic.
  if (bitmap.IsEmpty()) return;
  m_kind = TWPGraphicKind::Bitmap;
  m_type = "BMP";
  m_bitmap = bitmap;
  m_bitmapDecoded = true;
  m_pixelWidth = bitmap.Width;
  m_pixelHeight = bitmap.Height;
}

bool TWPOImage::ConvertToJPEG(int quality) {
  if (m_kind != TWPGraphicKind::Bitmap) return false;
  std::vector<uint8_t> jpeg;
  // The JPEG goes into a separate buffer first, so the bitmap is still there if encoding, or the
  // reload that follows, fails.
  if (!JpegEncode(m_bitmap, quality, jpeg)) return false;
  return LoadJpegData(jpeg);
}

// Updates m_type to match what is written, so a later load by type picks the right loader. In the
// branch for stored bytes the data is appended to out, and what out already holds is kept.
bool TWPOImage::SaveToData(std::vector<uint8_t>& out) {
  switch (m_kind) {
    case TWPGraphicKind::None: return false;
    case TWPGraphicKind::Bitmap:
      m_type = "BMP";
      return WriteBmpFile(m_bitmap, out);
    default:
      m_type = TypeString();
      out.insert(out.end(), m_data.begin(), m_data.end());
      return true;
  }
}

bool TWPOImage::LoadFromFile(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  // A file without an extension gives an empty type, which makes LoadFromData recognise the data
  // by its first bytes.
  SetTypeString(file.extension().string());
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  // The size is checked against the 256 MiB limit before the buffer is allocated.
  if (error || size > kMaxImageFileSize || !fs::is_regular_file(file, error)) {
    Clear();
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) {
    Clear();
    return false;
  }
  // The names are set before the data is parsed, so they remain even when the load below fails.
  SetStreamName(path);
  m_fileName = path;
  if (!LoadFromData(data, 0)) return false;
  // If either side is 0, both are replaced, so a single preset side does not survive to distort
  // the picture.
  if (WidthTW() == 0 || HeightTW() == 0) {
    int width = 0, height = 0;
    NaturalSize(width, height);
    SetWidthTW(width);
    SetHeightTW(height);
  }
  return true;
}

// The pointer refers to a member, so it must not be used after the next load or Clear. Metafile,
// PNG and GIF graphics give null.
const TWPBitmap* TWPOImage::Bitmap() {
  if (m_kind == TWPGraphicKind::Bitmap) return &m_bitmap;
  if (m_kind != TWPGraphicKind::Jpeg) return nullptr;
  if (!m_bitmapDecoded) {
    m_bitmapDecoded = true;
    if (!JpegDecode(m_data, m_bitmap)) m_broken = true;
  }
  return m_bitmap.IsEmpty() ? nullptr : &m_bitmap;
}

void TWPOImage::NaturalSize(int& width, int& height) {
  width = 0;
  height = 0;
  switch (m_kind) {
    case TWPGraphicKind::None: return;
    case TWPGraphicKind::Metafile:
      width = m_meta.WidthTwips;
      height = m_meta.HeightTwips;
      break;
    default:
      width = static_cast<int>(int64_t{m_pixelWidth} * 1440 / kScreenDpi);
      height = static_cast<int>(int64_t{m_pixelHeight} * 1440 / kScreenDpi);
      break;
  }
  TWPRTFDataCollection* document = Document();
  // Without a document the unfitted size is the result, so the same picture can measure
  // differently before and after SetDocument.
  if (document == nullptr || width <= 0 || height <= 0) return;
  const TTextHeader& header = document->Header();
  const int areaWidth = header.PageWidth() - header.LeftMargin() - header.RightMargin();
  const int areaHeight = header.PageHeight() - header.TopMargin() - header.BottomMargin();
  // A page without a positive text area does not scale the picture.
  if (areaWidth <= 0 || areaHeight <= 0) return;
  const double rw = static_cast<double>(areaWidth) / width;
  const double rh = static_cast<double>(areaHeight) / height;
  // Pictures are only ever scaled down; one that already fits keeps its size.
  if (rw >= 1 && rh >= 1) return;
  // The smaller ratio fits both sides and keeps the proportions. With a text area of 9360 x 12960
  // twips, a 1000 x 500 pixel picture is 15000 x 7500 twips; the ratios are 0.624 and 1.728, so it
  // becomes 9360 x 4680.
  const double ratio = std::min(rw, rh);
  width = static_cast<int>(std::lround(width * ratio));
  height = static_cast<int>(std::lround(height * ratio));
}

int TWPOImage::NaturalWidth() {
  int width = 0, height = 0;
  NaturalSize(width, height);
  return width;
}

int TWPOImage::NaturalHeight() {
  int width = 0, height = 0;
  NaturalSize(width, height);
  return height;
}

std::string TWPOImage::ExportToFile(const std::string& folder, const std::string& fileName,
                                    const std::string& numberPattern) {
  namespace fs = std::filesystem;
  std::string base = fileName;
  // Only the base name counts: a name that carries folders cannot write outside the target folder.
  if (const size_t slash = base.find_last_of("/\\"); slash != std::string::npos) base.erase(0, slash + 1);
  // Only the last extension is cut: "photo.old.png" becomes "photo.old", and the type of the
  // graphic held is added later.
  if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  const std::string type = TypeString();
  if (m_kind == TWPGraphicKind::None || type.empty()) return {};
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir.push_back('/');
  std::string path;
  int n = 1;
  std::string number = FormatNumber(numberPattern, n);
  std::error_code error;
  while (true) {
    path = dir + base + number + "." + type;
    ++n;
    const std::string previous = number;
    number = FormatNumber(numberPattern, n);
    // The next number is formatted before the test. If it equals the current one, the pattern has
    // no number to count with, so the loop ends at once and an existing file of that name is
    // overwritten.
    if (number == previous || !fs::exists(path, error)) break;
    // Gives up with an empty result once the numbers 1 to 1,000,000 are all taken.
    if (n > 1'000'000) return {};
  }
  std::vector<uint8_t> bytes;
  // The bytes are produced before the file is opened, so a graphic that cannot be written leaves
  // no empty file behind.
  if (!SaveToData(bytes)) return {};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return {};
  }
  return path;
}

// ---------------------------------------------------------------- shapes

TWPShapeGeometry TWPOCustomShape::Geometry(int x, int y, int width, int height) const {
  TWPShapeGeometry g;
  const int pen = std::max(0, m_pen.Width);
  // Amounts to pen - 1, or 0 without a pen. With a pen of 4 and a width of 100 the figure starts 2
  // further in and is 97 wide; pens of 0 and 1 leave the rectangle unchanged.
  const int reduce = pen - 1 + (pen == 0 ? 1 : 0);
  g.X = x + pen / 2;
  g.Y = y + pen / 2;
  g.Width = std::max(0, width - reduce);
  g.Height = std::max(0, height - reduce);
  // The shorter side sets the size and the spare room is split evenly. This must come before the
  // corner size, which is a quarter of the final shorter side.
  if (m_shape == stSquare || m_shape == stRoundSquare || m_shape == stCircle) {
    const int side = std::min(g.Width, g.Height);
    g.X += (g.Width - side) / 2;
    g.Y += (g.Height - side) / 2;
    g.Width = side;
    g.Height = side;
  }
  if (m_shape == stRoundRect || m_shape == stRoundSquare) g.CornerSize = std::min(g.Width, g.Height) / 4;
  g.Ellipse = m_shape == stEllipse || m_shape == stCircle;
  return g;
}

// ---------------------------------------------------------------- picture records

namespace {

// Writes the low byte first whatever the byte order of the machine.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> PictureRecord(uint32_t kind, const int (&fields)[4], std::span<const uint8_t> payload) {
  std::vector<uint8_t> out;
  // The 28 bytes of the head are seven 32-bit values: kind, marker, four fields and payload
  // length.
  out.reserve(28 + payload.size());
  Put32(out, kind);
  Put32(out, kPictureRecordMarker);
  for (int field : fields) Put32(out, static_cast<uint32_t>(field));
  Put32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace

std::vector<uint8_t> MakePictureDataRecord(int number, bool greyscale, int width, int height,
                                           std::span<const uint8_t> jpeg) {
  return PictureRecord(kPictureDataRecord, {number, greyscale ? 7 : 2, width, height}, jpeg);
}

std::vector<uint8_t> MakePictureReferenceRecord(int number, int left, int top, int right, int bottom) {
  // The number here must match the one given to MakePictureDataRecord for the same picture. For 3
  // the payload is the 8 characters "WPTJIF_3", without a terminating zero.
  const std::string tag = "WPTJIF_" + std::to_string(number);
  return PictureRecord(kPictureReferenceRecord, {left, top, right, bottom},
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(tag.data()), tag.size()));
}

// ---------------------------------------------------------------- text object helpers

namespace {

// The image must already have its document, or NaturalSize cannot fit it to the page. The size
// goes to both the image and the text object so that the two agree.
bool TakeImage(TWPTextObj& object, std::shared_ptr<TWPOImage> image) {
  int width = 0, height = 0;
  image->NaturalSize(width, height);
  image->SetWidthTW(width);
  image->SetHeightTW(height);
  object.SetEmbedded(std::move(image));
  object.SetObjType(wpobjImage);
  object.SetWidth(width);
  object.SetHeight(height);
  return true;
}

}  // namespace

bool SetGraphic(TWPTextObj& object, const TWPBitmap& bitmap) {
  if (bitmap.IsEmpty()) return false;
  // A new image is built each time, and the text object is touched only in TakeImage, so a failed
  // call leaves its old content alone.
  auto image = std::make_shared<TWPOImage>();
  image->SetDocument(object.Document());
  image->AssignBitmap(bitmap);
  return TakeImage(object, std::move(image));
}

bool SetGraphic(TWPTextObj& object, std::span<const uint8_t> metafileData) {
  auto image = std::make_shared<TWPOImage>();
  image->SetDocument(object.Document());
  if (!image->LoadPictureData(TWPGraphicKind::Metafile, metafileData)) return false;
  return TakeImage(object, std::move(image));
}

int FloatingWrapFlags(const TWPTextObj& object, int x, int width, int pageWidth, int leftMargin, int rightMargin) {
  int flags = 0;
  switch (object.Wrap()) {
    case 0: {
      const int roomLeft = x - leftMargin;
      const int roomRight = pageWidth - rightMargin - (x + width);
      // A twelfth of the text width. On a 12240 wide page with margins of 1440 it is 780; a
      // picture 3000 wide at x = 1440 has 0 free on the left and 6360 on the right, so text goes
      // to the right. Equal room also goes right.
      const int threshold = ((pageWidth - leftMargin - rightMargin) / 6) / 2;
      if (roomLeft < threshold && roomRight < threshold) {
        flags = wpwfNoTextBeside;
      } else {
        flags = roomRight < roomLeft ? wpwfTextLeft : wpwfTextRight;
      }
      break;
    }
    case 1: flags = wpwfTextLeft; break;
    case 2: flags = wpwfTextRight; break;
    case 4: flags = wpwfTextLeft | wpwfTextRight; break;
    case 6: flags = wpwfNoTextBeside; break;
    default: flags = 0; break;
  }
  // Added on top of the side flags, so a picture behind the text still reports its wrapping.
  if (object.ObjFlags() & wpobjfBehindText) flags |= wpwfBehindText;
  return flags;
}

int AlignedRelX(const TWPTextObj& object, int frameLeft, int frameWidth, int pictureWidth) {
  const uint32_t flags = object.ObjFlags();
  // The tests run in order, so right wins over centre and centre over the margin. For a frame at
  // 1440, 9360 wide, and a picture of 3000 the results are 7800, 4620 and -1673.
  if (flags & wpobjfAlignRight) return frameLeft + frameWidth - pictureWidth;
  if (flags & wpobjfAlignCenter) return frameLeft + (frameWidth - pictureWidth) / 2;
  if (flags & wpobjfAlignInMargin) return frameLeft - kMarginPictureGap - pictureWidth;
  return object.RelX();
}

void ClampToPage(int& x, int& y, int width, int height, int pageWidth, int pageHeight) {
  // The far edge is handled before the zero test, so a picture larger than the page ends at 0 and
  // runs over the right or bottom: 13000 wide on a 12240 page gives -760, then 0.
  if (x + width > pageWidth) x = pageWidth - width;
  if (x < 0) x = 0;
  if (y + height > pageHeight) y = pageHeight - height;
  if (y < 0) y = 0;
}

}  // namespace zant
