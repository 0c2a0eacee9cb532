// Test helper: writes small WMF and EMF pictures record by record, for the player's tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zant::testing_support {

// Assembles metafile bytes in memory from little-endian fields. Two chaining builders each collect
// finished records in a byte vector, and their Build methods wrap a header and an end record
// around them, taking the sizes from what was collected. Build is const and leaves the records in
// place, so it can be called again after more are added. Field values are not validated, so the
// caller must supply the order and count that a record type needs. MetafileSeeds drives both
// builders to make complete pictures, one of which embeds the bitmap from SmallDib.
inline void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// The 64-bit parameter lets unsigned values such as 0x9AC6CDD7 and negative ones such as -120 pass
// through one function; only the low 32 bits are written.
inline void Put32(std::vector<uint8_t>& out, int64_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

// A 16-bit metafile: optional placeable header with a bounding box, then records of 16-bit words.
class TWmfBuilder {
 public:
  TWmfBuilder& Record(uint16_t function, std::initializer_list<int> words) {
    return Raw(function, std::vector<int>(words));
  }
  TWmfBuilder& Raw(uint16_t function, const std::vector<int>& words) {
    // Sizes count 16-bit words and include the record's own header: two words of size and one of
    // function. Two parameters therefore give 5.
    Put32(m_records, static_cast<int64_t>(3 + words.size()));
    Put16(m_records, function);
    for (const int w : words) Put16(m_records, w);
    return *this;
  }
  TWmfBuilder& Bytes(uint16_t function, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> padded = bytes;
    // The size field cannot express half a word, so an odd byte is padded before the size is
    // computed.
    if (padded.size() % 2 != 0) padded.push_back(0);
    Put32(m_records, static_cast<int64_t>(3 + padded.size() / 2));
    Put16(m_records, function);
    m_records.insert(m_records.end(), padded.begin(), padded.end());
    return *this;
  }
  // Text out: the count, the bytes padded to an even length, then y and x.
  TWmfBuilder& TextOut(int x, int y, const std::string& text) {
    // "Ahoj" gives 2 + 4 + 4 = 10 bytes, hence a record of 8 words. The count holds the unpadded
    // length, so a reader must skip the pad byte itself.
    std::vector<uint8_t> bytes;
    Put16(bytes, static_cast<int>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    if (text.size() % 2 != 0) bytes.push_back(0);
    Put16(bytes, y);
    Put16(bytes, x);
    return Bytes(0x0521, bytes);
  }
  std::vector<uint8_t> Build(bool placeable, int left, int top, int right, int bottom, int inch = 1440) const {
    std::vector<uint8_t> out;
    // This header takes 22 bytes, and tests that patch a record by offset rely on that. Without it
    // the box and inch arguments are ignored.
    if (placeable) {
      Put32(out, 0x9AC6CDD7);
      Put16(out, 0);
      Put16(out, left);
      Put16(out, top);
      Put16(out, right);
      Put16(out, bottom);
      Put16(out, inch);
      Put32(out, 0);
      Put16(out, 0);  // checksum, not checked
    }
    // Work on a copy, so that the end record does not become part of the stored records.
    std::vector<uint8_t> body = m_records;
    Put32(body, 3);
    Put16(body, 0);  // end record
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x0300);
    // The total is in words and covers the 18-byte header and the records with their end record,
    // but not the placeable header.
    Put32(out, static_cast<int64_t>((18 + body.size()) / 2));
    Put16(out, 8);  // objects
    Put32(out, 0);
    Put16(out, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

 private:
  std::vector<uint8_t> m_records;
};

// An enhanced metafile made on a reference device of 1000 x 1000 units over 10 x 10 mm, its frame covering
// the units 0..999.
class TEmfBuilder {
 public:
  TEmfBuilder& Record(uint32_t type, std::initializer_list<int64_t> values) {
    std::vector<uint8_t> body;
    for (const int64_t v : values) Put32(body, v);
    return Bytes(type, body);
  }
  TEmfBuilder& Bytes(uint32_t type, std::vector<uint8_t> body) {
    while (body.size() % 4 != 0) body.push_back(0);
    Put32(m_records, type);
    // Unlike the 16-bit format, this size is in bytes. It includes the 8 bytes of type and size,
    // and the padding above keeps it a multiple of four.
    Put32(m_records, static_cast<int64_t>(8 + body.size()));
    m_records.insert(m_records.end(), body.begin(), body.end());
    // The header written by Build states the number of records, so each one must be added through
    // here to be counted.
    ++m_count;
    return *this;
  }
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out;
    Put32(out, 1);
    Put32(out, 88);
    for (const int v : {0, 0, 999, 999}) Put32(out, v);  // bounds, device units
    // One device unit is 10 mm / 1000 = 0.01 mm, which is why frame and bounds hold the same
    // numbers.
    for (const int v : {0, 0, 999, 999}) Put32(out, v);  // frame, 0.01 mm
    Put32(out, 0x464D4520);
    Put32(out, 0x10000);
    // The end record is 20 bytes long and repeats its size in its last field.
    const std::vector<uint8_t> eof = [] {
      std::vector<uint8_t> e;
      Put32(e, 14);
      Put32(e, 20);
      Put32(e, 0);
      Put32(e, 0);
      Put32(e, 20);
      return e;
    }();
    Put32(out, static_cast<int64_t>(88 + m_records.size() + eof.size()));
    // The two extra records are the header itself and the end record.
    Put32(out, m_count + 2);
    Put16(out, 8);  // handles
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 1000);  // device size in units
    Put32(out, 1000);
    Put32(out, 10);  // and in millimetres
    Put32(out, 10);
    out.insert(out.end(), m_records.begin(), m_records.end());
    out.insert(out.end(), eof.begin(), eof.end());
    return out;
  }

 private:
  std::vector<uint8_t> m_records;
  int m_count = 0;
};

// A 2 x 2 pixel 24-bit device-independent bitmap: red, green on the top row, blue, white below.
inline std::vector<uint8_t> SmallDib() {
  std::vector<uint8_t> dib;
  Put32(dib, 40);
  Put32(dib, 2);
  Put32(dib, 2);  // bottom-up
  Put16(dib, 1);
  Put16(dib, 24);
  // The remaining 24 bytes of the 40-byte header stay zero.
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  // Bottom row first: blue, white; each row padded to 8 bytes.
  for (const uint8_t b : {255, 0, 0, 255, 255, 255, 0, 0}) dib.push_back(b);
  // Pixels are stored blue, green, red, so 0, 0, 255 is red. Two pixels take 6 bytes and the row
  // is filled up to 8.
  for (const uint8_t b : {0, 0, 255, 0, 255, 0, 0, 0}) dib.push_back(b);
  return dib;
}

// The seed pictures kept for the player's fuzz target, by file name.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> MetafileSeeds() {
  // A test compares these bytes with the kept files of the same names, so changing a record here
  // means writing those files again, which the test does when ZANT_WRITE_FUZZ_SEEDS is set.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  {
    TWmfBuilder wmf;
    // Parameters of the 16-bit records run y before x: {100, 200} is a window 200 wide and 100
    // high.
    wmf.Record(0x020B, {0, 0}).Record(0x020C, {100, 200});
    // Created objects take the lowest free slot, so the pen is selected as 0 and the brush below
    // as 1.
    wmf.Record(0x02FA, {0, 2, 0, 0xFF, 0}).Record(0x012D, {0});
    wmf.Record(0x02FC, {0, 0xFF00, 0, 0}).Record(0x012D, {1});
    wmf.Record(0x041B, {90, 190, 10, 10}).Record(0x0418, {60, 120, 20, 40});
    wmf.Record(0x0214, {0, 0}).Record(0x0213, {100, 200});
    wmf.Record(0x0324, {3, 0, 0, 50, 0, 25, 50});
    // Two polygons: their count, the points in each, then all six points as x, y pairs.
    wmf.Record(0x0538, {2, 3, 3, 0, 0, 10, 0, 5, 10, 20, 20, 30, 20, 25, 30});
    wmf.TextOut(5, 5, "Ahoj");
    wmf.Record(0x001E, {}).Record(0x0127, {static_cast<int>(0xFFFF)});
    std::vector<uint8_t> stretch;
    // The raster operation 0x00CC0020 goes low word first. The source and target rectangles follow
    // as height, width, y, x, so the bitmap lands at (50, 50), 40 units square.
    for (const int w : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 40, 40, 50, 50}) Put16(stretch, w);
    const std::vector<uint8_t> dib = SmallDib();
    stretch.insert(stretch.end(), dib.begin(), dib.end());
    wmf.Bytes(0x0F43, stretch);
    seeds.emplace_back("shapes.wmf", wmf.Build(true, 0, 0, 200, 100));
  }
  {
    TEmfBuilder emf;
    emf.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {1000, 1000});
    // Enhanced records name their object number explicitly, here 1 for the pen and 2 for the
    // brush.
    emf.Record(38, {1, 0, 3, 0, 0x0000FF}).Record(37, {1});
    emf.Record(39, {2, 0, 0x00FF00, 0}).Record(37, {2});
    emf.Record(43, {100, 100, 500, 400}).Record(42, {500, 500, 900, 900});
    emf.Record(27, {0, 0}).Record(54, {999, 999});
    // Points are packed with x in the low half and y in the high half: 10 | (20 << 16) is (10,
    // 20).
    emf.Record(86, {0, 0, 0, 0, 3, 10 | (20 << 16), 30 | (40 << 16), 50 | (10 << 16)});
    emf.Record(59, {}).Record(27, {10, 10}).Record(54, {200, 10}).Record(54, {200, 200}).Record(61, {});
    emf.Record(60, {}).Record(63, {0, 0, 0, 0});
    // The high bit marks a stock object. Selecting it first means object 2 is no longer in use
    // when it is deleted.
    emf.Record(37, {static_cast<int64_t>(0x80000005)}).Record(40, {2});
    seeds.emplace_back("shapes.emf", emf.Build());
  }
  {
    TWmfBuilder wmf;
    wmf.Record(0x02FA, {0, 1, 0, 0xFF, 0}).Record(0x012D, {0});
    // The parameters run backwards: end ray (50, 0), start ray (100, 50), then the box as bottom,
    // right, top, left.
    wmf.Record(0x0817, {0, 50, 50, 100, 100, 100, 0, 0});
    wmf.Record(0x0830, {100, 0, 0, 50, 80, 90, 10, 10});
    wmf.Record(0x081A, {50, 0, 0, 50, 100, 100, 0, 0});
    // A font turned by 90 degrees, then text on the turned base line.
    wmf.Raw(0x02FB, {static_cast<int>(0xFFF4), 0, 900, 900, 700, 0x100, 0, 0, 0, 'A' | ('r' << 8), 'i' | ('a' << 8), 'l'});
    wmf.Record(0x012D, {1}).TextOut(50, 90, "Svisle");
    seeds.emplace_back("curves.wmf", wmf.Build(true, 0, 0, 100, 100));
  }
  {
    TEmfBuilder emf;
    emf.Record(17, {8}).Record(9, {1000, 1000}).Record(11, {1000, 1000});
    emf.Record(45, {0, 0, 1000, 1000, 1000, 500, 500, 0});
    emf.Record(57, {2}).Record(46, {100, 100, 900, 900, 900, 500, 100, 500});
    emf.Record(47, {0, 0, 1000, 1000, 0, 0, 1000, 0});
    emf.Record(27, {0, 0}).Record(55, {0, 0, 500, 500, 500, 250, 250, 0});
    std::vector<uint8_t> draw;
    for (const int v : {0, 0, 0, 0, 6, 100, 100, 500, 100, 500, 500, 600, 600, 700, 600, 800, 800}) Put32(draw, v);
    // One type byte per point: 6 moves, 2 draws a line, 3 draws a line and closes the figure, and
    // three 4s form one Bezier curve.
    for (const uint8_t type : {6, 2, 3, 4, 4, 4}) draw.push_back(type);
    emf.Bytes(56, draw);
    std::vector<uint8_t> draw16;
    for (const int v : {0, 0, 0, 0, 3}) Put32(draw16, v);
    for (const int v : {10, 10, 900, 10, 900, 900}) Put16(draw16, v);
    // The 3 type bytes bring the body to 35 bytes, which Bytes pads to 36.
    for (const uint8_t type : {6, 2, 3}) draw16.push_back(type);
    emf.Bytes(92, draw16);
    // Extended font with an escapement of 45 degrees, then wide text out.
    std::vector<uint8_t> font;
    for (const int v : {3, -120, 0, 450, 450, 400, 0, 0}) Put32(font, v);  // the face name follows at 40
    for (const char16_t c : std::u16string(u"Arial")) Put16(font, c);
    while (font.size() < 4 + 92) font.push_back(0);
    emf.Bytes(82, font).Record(37, {3});
    std::vector<uint8_t> text;
    // The 76 is the string's offset from the start of the record: 8 bytes of type and size plus
    // these 17 values of 4 bytes. Adding a value here would require changing it.
    for (const int v : {0, 0, 0, 0, 1, 0, 0, 500, 500, 5, 76, 0, 0, 0, 0, 0, 0}) Put32(text, v);
    for (const char16_t c : std::u16string(u"Šikmo")) Put16(text, c);
    emf.Bytes(84, text);
    seeds.emplace_back("curves.emf", emf.Build());
  }
  return seeds;
}

}  // namespace zant::testing_support
