// Image objects (bitmap, JPEG, WMF/EMF, and PNG/GIF data kept from documents), shape objects, and the
// placing rules of floating pictures. The objects hold data, sizes and decoded bitmaps; painting them is
// the layout layer's work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "WPImageBitmap.h"
#include "WPImageMeta.h"
#include "WPTextObj.h"

namespace zant {

enum class TWPGraphicKind : uint8_t { None, Bitmap, Jpeg, Metafile, Png, Gif };

// Pixel size of PNG and GIF data from their headers; false when the header is not there.
bool PngReadSize(std::span<const uint8_t> data, int& width, int& height);
bool GifReadSize(std::span<const uint8_t> data, int& width, int& height);

// Cropping of a shown picture: twips cut off each edge, measured at the picture's unscaled size
// BaseWidth x BaseHeight (the goal size a document gives; 0 takes the natural size). Negative values add
// empty room on that side. All sides 0: the whole picture.
struct TWPImageCrop {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int BaseWidth = 0;
  int BaseHeight = 0;
  bool IsNone() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
  bool operator==(const TWPImageCrop&) const = default;
};

class TWPOImage : public TWPObject {
 public:
  static constexpr int kScreenDpi = 96;
  static constexpr int kJpegQuality = 90;

  std::string ClassName() const override { return "TWPOImage"; }
  std::shared_ptr<TWPObject> CloneObject() const override { return std::make_shared<TWPOImage>(*this); }

  // Whether the type (a file extension, with or without the dot) is loaded by type.
  static bool CanLoadType(std::string_view type);
  // "JPG", "BMP", "EMF" or "WMF" for the graphic held, else the stored type string.
  std::string TypeString() const;
  void SetTypeString(std::string_view type);

  // Loads by the type string; a failing load leaves the object without a graphic.
  bool LoadFromData(std::span<const uint8_t> data, uint32_t flags) override;
  // Writes the graphic in its own format (the original bytes of JPEG and metafile pictures); false when empty.
  bool SaveToData(std::vector<uint8_t>& out) override;
  // The type becomes the file's extension; the display size becomes the natural size when still 0.
  bool LoadFromFile(const std::string& path) override;

  // Picture data of a kind that arrived inside a document (PNG and GIF included): kept with its size.
  bool LoadPictureData(TWPGraphicKind kind, std::span<const uint8_t> data);
  // A 16-bit metafile from a document, with the mapping mode and extent the document gives.
  bool CreateFromMetafileData(std::span<const uint8_t> data, int mappingMode, int width, int height);
  // Takes a copy of a bitmap.
  void AssignBitmap(const TWPBitmap& bitmap);
  // A bitmap graphic is replaced by a JPEG made from it; other graphics stay.
  bool ConvertToJPEG(int quality = kJpegQuality);
  void Clear();

  TWPGraphicKind Kind() const { return m_kind; }
  bool IsEmpty() const { return m_kind == TWPGraphicKind::None; }
  bool IsRaster() const { return m_kind == TWPGraphicKind::Bitmap || m_kind == TWPGraphicKind::Jpeg; }
  int PixelWidth() const { return m_pixelWidth; }
  int PixelHeight() const { return m_pixelHeight; }
  // The original bytes of JPEG, metafile, PNG and GIF graphics.
  const std::vector<uint8_t>& Data() const { return m_data; }
  const TWPMetafileInfo& MetafileInfo() const { return m_meta; }
  // The bitmap of a bitmap graphic, or the decoded JPEG (decoded on first use); null otherwise.
  const TWPBitmap* Bitmap();

  // Natural size in twips: pixels at 96 dpi (metafiles: their own size), fitted into the text area of
  // the document's page setup.
  void NaturalSize(int& width, int& height);
  int NaturalWidth() override;
  int NaturalHeight() override;

  // Writes the graphic to folder + base name + number + "." + type; the first number whose file does not
  // exist is taken. The pattern's first "%d" (with an optional width, "%03d") is the number. Empty when
  // the object has no graphic.
  std::string ExportToFile(const std::string& folder, const std::string& fileName, const std::string& numberPattern);

  bool Broken() const { return m_broken; }
  void SetBroken(bool broken) { m_broken = broken; }
  const std::string& FileName() const { return m_fileName; }
  void SetFileName(std::string v) { m_fileName = std::move(v); }
  const std::string& URL() const { return m_url; }
  void SetURL(std::string v) { m_url = std::move(v); }
  bool Transparent() const { return m_transparent; }
  void SetTransparent(bool v) { m_transparent = v; }
  uint32_t TransparentColor() const { return m_transparentColor; }
  void SetTransparentColor(uint32_t v) { m_transparentColor = v; }
  // The part of the picture shown (see TWPImageCrop), and its scale in percent; both are kept to be written back.
  const TWPImageCrop& Crop() const { return m_crop; }
  void SetCrop(const TWPImageCrop& crop) { m_crop = crop; }
  int CropLeft() const { return m_crop.Left; }
  int CropTop() const { return m_crop.Top; }
  int CropRight() const { return m_crop.Right; }
  int CropBottom() const { return m_crop.Bottom; }
  int ScaleX() const { return m_scaleX; }
  int ScaleY() const { return m_scaleY; }
  void SetScale(int x, int y) {
    m_scaleX = x;
    m_scaleY = y;
  }

 private:
  bool LoadBitmapData(std::span<const uint8_t> data);
  bool LoadJpegData(std::span<const uint8_t> data);
  bool LoadMetafileData(std::span<const uint8_t> data);

  TWPGraphicKind m_kind = TWPGraphicKind::None;
  std::string m_type;
  std::vector<uint8_t> m_data;
  TWPBitmap m_bitmap;
  bool m_bitmapDecoded = false;
  TWPMetafileInfo m_meta;
  int m_pixelWidth = 0;
  int m_pixelHeight = 0;
  bool m_broken = false;
  std::string m_fileName;
  std::string m_url;
  bool m_transparent = false;
  uint32_t m_transparentColor = 0;
  TWPImageCrop m_crop;
  int m_scaleX = 100, m_scaleY = 100;
};

enum TShapeType : uint8_t { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

struct TWPPen {
  uint32_t Color = 0;
  int Width = 1;
  int Style = 0;  // 0 solid
  bool operator==(const TWPPen&) const = default;
};

struct TWPBrush {
  uint32_t Color = 0xFFFFFF;
  int Style = 0;  // 0 solid
  bool operator==(const TWPBrush&) const = default;
};

// Where a shape's figure goes inside its rectangle.
struct TWPShapeGeometry {
  int X = 0, Y = 0, Width = 0, Height = 0;
  int CornerSize = 0;  // for rounded rectangles
  bool Ellipse = false;
};

class TWPOCustomShape : public TWPObject {
 public:
  std::string ClassName() const override { return "TWPOCustomShape"; }
  std::shared_ptr<TWPObject> CloneObject() const override { return std::make_shared<TWPOCustomShape>(*this); }

  TShapeType Shape() const { return m_shape; }
  void SetShape(TShapeType shape) { m_shape = shape; }
  const TWPPen& Pen() const { return m_pen; }
  void SetPen(const TWPPen& pen) { m_pen = pen; }
  const TWPBrush& Brush() const { return m_brush; }
  void SetBrush(const TWPBrush& brush) { m_brush = brush; }
  uint32_t Color() const { return m_color; }
  void SetColor(uint32_t color) { m_color = color; }
  const std::string& Caption() const { return m_caption; }
  void SetCaption(std::string caption) { m_caption = std::move(caption); }
  bool Transparent() const { return m_transparent; }
  void SetTransparent(bool on) { m_transparent = on; }

  // The figure's place inside a rectangle: inset by half the pen width, squares and circles centred.
  TWPShapeGeometry Geometry(int x, int y, int width, int height) const;

 private:
  TShapeType m_shape = stRectangle;
  TWPPen m_pen;
  TWPBrush m_brush;
  uint32_t m_color = 0xFFFFFF;
  std::string m_caption;
  bool m_transparent = false;
};

class TWPOShape : public TWPOCustomShape {
 public:
  std::string ClassName() const override { return "TWPOShape"; }
  std::shared_ptr<TWPObject> CloneObject() const override { return std::make_shared<TWPOShape>(*this); }
};

// Records that pass JPEG pictures through recorded page output (little-endian, a 28-byte head, a payload).
constexpr uint32_t kPictureDataRecord = 3001;
constexpr uint32_t kPictureReferenceRecord = 2001;
constexpr uint32_t kPictureRecordMarker = 120269;
// Picture data: number, colour kind (7 greyscale, 2 colour), pixel size and the complete JPEG data.
std::vector<uint8_t> MakePictureDataRecord(int number, bool greyscale, int width, int height,
                                           std::span<const uint8_t> jpeg);
// A reference to picture number for the destination rectangle; the payload is "WPTJIF_" and the number.
std::vector<uint8_t> MakePictureReferenceRecord(int number, int left, int top, int right, int bottom);

// Makes a text object an image holding a bitmap or metafile picture, sized to its natural size.
bool SetGraphic(TWPTextObj& object, const TWPBitmap& bitmap);
bool SetGraphic(TWPTextObj& object, std::span<const uint8_t> metafileData);

// Wrap flags of a placed floating picture.
constexpr int wpwfBehindText = 1;
constexpr int wpwfTextLeft = 2;
constexpr int wpwfTextRight = 4;
constexpr int wpwfNoTextBeside = 16;

// The wrap flags of a floating picture at x with the given width on a page (all in the same units).
int FloatingWrapFlags(const TWPTextObj& object, int x, int width, int pageWidth, int leftMargin, int rightMargin);
// The x position of a paragraph-relative picture whose flags ask for an alignment (right, centred or in
// the left margin, 0.2 cm away from the text); RelX unchanged otherwise. Frame: the paragraph's text area.
constexpr int kMarginPictureGap = 113;
int AlignedRelX(const TWPTextObj& object, int frameLeft, int frameWidth, int pictureWidth);
// Moves a paragraph-relative picture back onto the page: inside the right and bottom edges, then x and y
// not negative.
void ClampToPage(int& x, int& y, int width, int height, int pageWidth, int pageHeight);

}  // namespace zant
