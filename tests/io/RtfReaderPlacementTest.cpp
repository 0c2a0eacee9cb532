// Tests of the RTF reader's pictures in shapes, crop and scale, and the engine's own placement words.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RtfReaderSupport.h"
#include "WPOBJ_Image.h"

using namespace zant;
using namespace zant::rtftest;

namespace {

// The keywords go straight after the blip word, so they must start with a backslash or be empty.
// The space before the hex data ends the last keyword; without it, leading hex digits could be
// read as part of that keyword or its number.
std::string Png(const std::string& keywords) { return "{\\pict\\pngblip" + keywords + " " + std::string(kPngHex) + "}"; }

// The one image object of the first paragraph.
TWPTextObj* OnlyImage(const TReadDocument& read) {
  // An empty document and a first paragraph without an image both give null, which is why callers
  // assert before they look at the object. The search stops at the first image, so a test that
  // cares about a second one has to count pictures itself.
  TParagraph* first = read.Body().FirstPar();
  if (first == nullptr) return nullptr;
  for (const auto& [position, object] : first->ObjectsInOrder()) {
    if (object->ObjType() == wpobjImage) return object;
  }
  return nullptr;
}

}  // namespace

// Every case puts the same picture into the same shape and changes only the placement words, so a
// wrong result points at the word named in the trace. The expected position bits follow the
// vertical reference: page and margin give page, paragraph gives paragraph. The horizontal offset
// is expected from the page edge even when the vertical one belongs to the paragraph.
TEST(RtfReaderShapes, PictureInShapeFloatsWithItsRectangleAndWrap) {
  struct TCase {
    const char* Name;
    std::string ShapeWords;
    uint32_t Position;  // expected position bits
    // Offsets are in twips. A reference to margin or column adds the margin: 2000 + 1000 = 3000
    // across, and for the top margin 3000 + 500 = 3500 down. Wrap is the engine's own number, not
    // that of the RTF word: shpwr2 with shpwrk0 gives 4, and shpwr1 gives 6.
    int RelX, RelY, Wrap;
    bool Behind;
  };
  // The page's left margin is 1000 and its top margin 500 in every case.
  const TCase cases[] = {
      {"page, square wrap both sides", "\\shpbxpage\\shpbypage\\shpwr2\\shpwrk0", wpobjfRelativeToPage, 2000, 3000, 4, false},
      {"paragraph, left side only", "\\shpbxpage\\shpbypara\\shpwr2\\shpwrk1", wpobjfRelativeToParagraph, 2000, 3000, 1, false},
      {"right side only, tight", "\\shpbxpage\\shpbypara\\shpwr4\\shpwrk2", wpobjfRelativeToParagraph, 2000, 3000, 2, false},
      {"largest side", "\\shpbxpage\\shpbypara\\shpwr5\\shpwrk3", wpobjfRelativeToParagraph, 2000, 3000, 0, false},
      {"top and bottom", "\\shpbxpage\\shpbypara\\shpwr1", wpobjfRelativeToParagraph, 2000, 3000, 6, false},
      {"no wrap, behind text", "\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1", wpobjfRelativeToPage, 2000, 3000, 3, true},
      {"from the margins", "\\shpbxmargin\\shpbymargin\\shpwr3", wpobjfRelativeToPage, 3000, 3500, 3, false},
      {"column and paragraph by default", "", wpobjfRelativeToParagraph, 3000, 3000, 3, false},
      {"shape property behind the text", "\\shpbxpage\\shpbypage{\\sp{\\sn fBehindDocument}{\\sv 1}}",
       wpobjfRelativeToPage, 2000, 3000, 3, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Right and left given the wrong way round: the smaller is the position.
    const TReadDocument read = ReadRtf("{\\rtf1\\margl1000\\margt500 a{\\shp{\\*\\shpinst\\shpleft3440\\shptop3000"
                                       "\\shpright2000\\shpbottom4000" +
                                       c.ShapeWords + "{\\sp{\\sn pib}{\\sv " + Png("\\picwgoal300\\pichgoal450") +
                                       "}}}{\\shprslt " + Png("") + "}}b\\par}");
    // The shape leaves exactly one object mark between the letters, so neither property names such
    // as "pib" nor the result group may leak into the text.
    EXPECT_EQ(read.Text(), "a<1>b");
    TWPTextObj* object = OnlyImage(read);
    ASSERT_NE(object, nullptr);
    // The mask leaves only the reference bits, so the behind-text flag cannot disturb this
    // comparison and is checked separately below.
    EXPECT_EQ(object->ObjFlags() & wpobjfPositionMask, c.Position);
    EXPECT_EQ(object->RelX(), c.RelX);
    EXPECT_EQ(object->RelY(), c.RelY);
    EXPECT_EQ(object->Wrap(), c.Wrap);
    EXPECT_EQ(object->HasFlag(wpobjfBehindText), c.Behind);
    // The picture's own goal size stays; the shape's rectangle is only used when it has none.
    EXPECT_EQ(object->Width(), 300);
    // The rectangle measures 1440 by 1000 twips, so 300 by 450 can only come from the goal words.
    EXPECT_EQ(object->Height(), 450);
    EXPECT_EQ(read.Reader->Pictures().size(), 1u);  // the shape's result picture is not read
  }
}

TEST(RtfReaderShapes, ShapeRectangleGivesTheSizeOfAPictureWithoutOne) {
  // The form the engine writes: wrap and alignment words inside the picture's property value.
  const TReadDocument read = ReadRtf(
      "{\\rtf1{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright1540\\shpbottom920\\shpbypara\\shpbxpage"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv{\\shpwr2\\shpwrk1\\wpshppos2" + Png("") + "}}}}}\\par}");
  TWPTextObj* object = OnlyImage(read);
  ASSERT_NE(object, nullptr);
  // One pixel is 1440 / 96 = 15 twips, so 2 pixels give 30. The rectangle is 1540 - 100 = 1440
  // twips wide and does not replace this natural size.
  EXPECT_EQ(object->Width(), 30);  // 2 pixels at 96 dpi
  // The wrap words stand inside the property value, ahead of the picture group, and must still
  // reach the shape: shpwr2 with shpwrk1 gives 1, as it does among the shape's own words.
  EXPECT_EQ(object->Wrap(), 1);
  // The centering comes from wpshppos2, and the offsets from the rectangle are still kept beside
  // it.
  EXPECT_TRUE(object->HasFlag(wpobjfAlignCenter));
  EXPECT_EQ(object->RelX(), 100);
  EXPECT_EQ(object->RelY(), 200);
  // Without a picture the shape leaves nothing, and the alternative picture after it is read.
  const TReadDocument textBox = ReadRtf("{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft0{\\shptxt box}}}b"
                                        "{\\*\\shppict" + Png("") + "}{\\nonshppict" + Png("") + "}\\par}");
  // The text box's own text does not enter the paragraph. The one mark after "b" comes from the
  // shppict group, while the nonshppict copy adds neither a mark nor a picture.
  EXPECT_EQ(textBox.Text(), "ab<1>");
  EXPECT_EQ(textBox.Reader->Pictures().size(), 1u);
}

// The shown size is the goal size, or the natural size without one, less the crop on both sides
// and then multiplied by the scale percentage. Each case is read as its own document, and the
// result is checked on the text object and on the embedded image, which must agree.
TEST(RtfReaderShapes, CropAndScaleGiveTheShownSize) {
  struct TCase {
    const char* Name;
    std::string Words;
    int Width, Height;
  };
  // Cropping comes before scaling: (1000 - 100 - 100) * 50 / 100 = 400, where the other order
  // would give 300. The natural size of 30 by 45 twips becomes 60 by 45 at 200 percent across. A
  // crop that eats the whole width leaves 1, not zero or a negative size, and does not touch the
  // height.
  const TCase cases[] = {
      {"goal size", "\\picwgoal1000\\pichgoal2000", 1000, 2000},
      {"scaled", "\\picwgoal1000\\pichgoal2000\\picscalex50\\picscaley150", 500, 3000},
      {"cropped", "\\picwgoal1000\\pichgoal2000\\piccropl100\\piccropr200\\piccropt300\\piccropb400", 700, 1300},
      {"cropped, then scaled", "\\picwgoal1000\\pichgoal2000\\piccropl100\\piccropr100\\picscalex50", 400, 2000},
      {"negative crop adds room", "\\picwgoal1000\\pichgoal2000\\piccropl-100", 1100, 2000},
      {"natural size without goal", "\\picscalex200", 60, 45},
      {"crop larger than the picture", "\\picwgoal100\\pichgoal100\\piccropl90000", 1, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TReadDocument read = ReadRtf("{\\rtf1 " + Png(c.Words) + "\\par}");
    TWPTextObj* object = OnlyImage(read);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Width(), c.Width);
    EXPECT_EQ(object->Height(), c.Height);
    // The cast gives null when the object holds something other than an image, so the assertion
    // below must come before the size checks.
    auto* image = dynamic_cast<TWPOImage*>(object->Embedded());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->WidthTW(), c.Width);
    EXPECT_EQ(image->HeightTW(), c.Height);
  }
  // Every side and both scales have different values, so a mix-up of two of them cannot pass
  // unnoticed. They must also stay readable on the image after they have been used for the shown
  // size.
  const TReadDocument read = ReadRtf("{\\rtf1 " + Png("\\picwgoal1000\\pichgoal1000\\piccropl1\\piccropt2\\piccropr3"
                                                       "\\piccropb4\\picscalex80\\picscaley90") + "\\par}");
  auto* image = dynamic_cast<TWPOImage*>(OnlyImage(read)->Embedded());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->CropLeft(), 1);
  EXPECT_EQ(image->CropTop(), 2);
  EXPECT_EQ(image->CropRight(), 3);
  EXPECT_EQ(image->CropBottom(), 4);
  EXPECT_EQ(image->ScaleX(), 80);
  EXPECT_EQ(image->ScaleY(), 90);
}

// Here the placement words stand inside the picture group itself, without a shape around it. The
// second picture in the same paragraph shows that each one takes its own words and not those of
// the picture before it.
TEST(RtfReaderShapes, EnginePlacementWordsPositionAPicture) {
  const TReadDocument read = ReadRtf("{\\rtf1 " + Png("\\ppag\\relx720\\rely-360\\picwrap4\\picwgoal10\\pichgoal10") +
                                     Png("\\ppar\\relx5\\picwrap5") + "\\par}");
  const auto objects = read.Body().FirstPar()->ObjectsInOrder();
  // The checks below index the list directly, so a wrong count has to end the test here.
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].second->ObjFlags() & wpobjfPositionMask, wpobjfRelativeToPage);
  EXPECT_EQ(objects[0].second->RelX(), 720);
  EXPECT_EQ(objects[0].second->RelY(), -360);
  EXPECT_EQ(objects[0].second->Wrap(), 4);
  EXPECT_EQ(objects[1].second->ObjFlags() & wpobjfPositionMask, wpobjfRelativeToParagraph);
  // Only the refusal of 5 is fixed here; the test leaves open which wrap the picture gets instead.
  EXPECT_NE(objects[1].second->Wrap(), 5);  // not a wrap value
}

namespace {

// COLUMNS and COLUMN_X of a paragraph as "count/gap", "-" for a missing value.
std::string ColumnsOf(const TParagraph* p) {
  if (p == nullptr) return "none";
  int count = 0, gap = 0;
  // Presence and value are kept apart because 0 is a real gap: the case with colsx-5 expects
  // "20/0", which must not look like a missing value.
  const bool hasCount = p->HasAttr(WPAT_COLUMNS, count);
  const bool hasGap = p->HasAttr(WPAT_COLUMN_X, gap);
  return (hasCount ? std::to_string(count) : "-") + "/" + (hasGap ? std::to_string(gap) : "-");
}

}  // namespace

// Column settings are stored as paragraph attributes on the paragraph that opens a section, and
// the paragraphs after it in that section carry none. Each case therefore lists the whole body, to
// show where the values are and where they are not.
TEST(RtfReaderSections, ColumnsGoToTheFirstParagraphOfTheirSection) {
  struct TCase {
    const char* Name;
    std::string Rtf;
    std::string Expected;  // per top-level paragraph, joined by " "
  };
  // A new section inherits the columns before it unless sectd resets them: cols2 then gives "2/-
  // 2/-" without sectd and "2/- -/-" with it. Out-of-range numbers are clamped rather than
  // dropped, so 999 columns become 20 and a gap of -5 becomes 0.
  const TCase cases[] = {
      {"first section", "{\\rtf1\\cols2\\colsx500 a\\par b\\par}", "2/500 -/-"},
      {"count alone keeps the default gap", "{\\rtf1\\sectd\\cols3 a\\par}", "3/-"},
      {"a later section", "{\\rtf1 a\\sect\\sectd\\cols3 b\\par c\\par}", "-/- 3/- -/-"},
      {"a section without sectd keeps the columns before", "{\\rtf1\\cols2 a\\sect b\\par}", "2/- 2/-"},
      {"sectd goes back to one column", "{\\rtf1\\cols2 a\\sect\\sectd b\\par}", "2/- -/-"},
      {"columns in a header are not the body's", "{\\rtf1{\\header\\cols4 h\\par}a\\par}", "-/-"},
      {"counts and gaps are capped", "{\\rtf1\\cols999\\colsx-5 a\\par}", "20/0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TReadDocument read = ReadRtf(c.Rtf);
    std::string got;
    for (const TParagraph* p = read.Body().FirstPar(); p != nullptr; p = p->NextPar()) {
      if (!got.empty()) got += " ";
      got += ColumnsOf(p);
    }
    EXPECT_EQ(got, c.Expected);
  }
}

// Border words apply to the cell whose cellx follows them, so the three cells get one falling
// diagonal, one rising diagonal with a top line, and one diagonal without a line.
TEST(RtfReaderTables, DiagonalCellBordersSetTheirOwnCodesAndFlags) {
  const TReadDocument read = ReadRtf(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\trowd\\cldgll\\brdrs\\brdrw20\\brdrcf1\\cellx1000"
      "\\cldglu\\brdrdot\\brdrw10\\clbrdrt\\brdrs\\cellx2000\\cldgll\\brdrnone\\cellx3000"
      "\\pard\\intbl a\\cell b\\cell c\\cell\\row}");
  TParagraph* table = read.Body().FirstPar();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->IsTable());
  const TParagraph* row = table->RowAt(0);
  ASSERT_NE(row, nullptr);
  const TParagraph* down = row->ChildAt(0);
  const TParagraph* up = row->ChildAt(1);
  const TParagraph* none = row->ChildAt(2);
  // The cells are counted from the left, so finding the third also covers the two before it.
  ASSERT_NE(none, nullptr);
  // Top left to bottom right: bit 4 and codes 64, 70, 76.
  EXPECT_EQ(down->GetAttr(WPAT_BorderFlags, 0), 16);
  // The default of -1 matters because 0 is the code of a single line; with a default of 0 a
  // missing attribute would pass.
  EXPECT_EQ(down->GetAttr(WPAT_BorderTypeDiaTLBR, -1), 0);
  EXPECT_EQ(down->GetAttr(WPAT_BorderWidthDiaTLBR, -1), 20);
  // The cell stores a color number, and the document's properties turn it into the color. Red sits
  // in the low byte, so red 255 reads as 0x0000FF.
  EXPECT_EQ(read.Props().ColorAt(down->GetAttr(WPAT_BorderColorDiaTLBR, 0)), 0x0000FFu);
  EXPECT_FALSE(down->HasAttr(WPAT_BorderTypeDiaTRBL));
  // Top right to bottom left: bit 5 and codes 65, 71; the top side keeps bit 1.
  EXPECT_EQ(up->GetAttr(WPAT_BorderFlags, 0), 32 | 2);
  EXPECT_EQ(up->GetAttr(WPAT_BorderTypeDiaTRBL, -1), 5);
  EXPECT_EQ(up->GetAttr(WPAT_BorderWidthDiaTRBL, -1), 10);
  EXPECT_FALSE(up->HasAttr(WPAT_BorderTypeDiaTLBR));
  // A diagonal without a line sets no flag.
  EXPECT_EQ(none->GetAttr(WPAT_BorderFlags, 0), 0);
}

TEST(RtfReaderParagraphs, WpparhideHidesParagraphsUntilPard) {
  const TReadDocument read = ReadRtf(
      "{\\rtf1\\pard\\wpparhide1 one\\par two\\par\\pard three\\par\\pard\\wpparhide0 four\\par}");
  // One letter for each paragraph shows where the state starts and ends: it survives the par after
  // "one", ends at the pard before "three" and comes back for "four".
  std::string hidden;
  for (const TParagraph* p = read.Body().FirstPar(); p != nullptr; p = p->NextPar()) {
    hidden += p->Has(psHiddenParagraph) ? "H" : ".";
  }
  // The word always hides: its number is not read.
  EXPECT_EQ(read.Text(), "one|two|three|four");
  EXPECT_EQ(hidden, "HH.H");
}

TEST(RtfReaderObjects, SingleBookmarkIsOneObjectAndPairsStillPair) {
  const TReadDocument read = ReadRtf(
      "{\\rtf1 a{\\*\\bkmksingle here}b{\\*\\bkmkstart range}c{\\*\\bkmkend range}d{\\*\\bkmkstart here}e"
      "{\\*\\bkmkend here}\\par}");
  const TParagraph* p = read.Body().FirstPar();
  ASSERT_NE(p, nullptr);
  std::string got;
  for (const auto& [position, object] : p->ObjectsInOrder()) {
    // An opening mark is written "<", a closing one ">" and an unpaired object "*", so the
    // expected string fixes order, name and role together.
    got += object->Name() + (object->IsPaired() ? (object->IsClosing() ? ">" : "<") : "*") + " ";
  }
  // The single bookmark named like a later pair leaves that pair whole.
  EXPECT_EQ(got, "here* range< range> here< here> ");
  int pairs = 0;
  for (const auto& [position, object] : p->ObjectsInOrder()) {
    // Only opening marks are counted, so each pair counts once. The single bookmark is not paired
    // and must not raise the number.
    if (object->IsPaired() && !object->IsClosing()) {
      ++pairs;
      EXPECT_NE(object->PairId(), 0);
    }
  }
  EXPECT_EQ(pairs, 2);
}

TEST(RtfReaderShapes, PictureBytesDecideTheirKindOverTheBlipWord) {
  // A 1 x 1 GIF under the PNG word, as some writers store it.
  const std::string gif =
      "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b";
  const TReadDocument read = ReadRtf("{\\rtf1{\\pict\\pngblip\\picwgoal300\\pichgoal300 " + gif + "}\\par}");
  const TWPTextObj* object = OnlyImage(read);
  ASSERT_NE(object, nullptr);
  const auto* image = dynamic_cast<const TWPOImage*>(object->Embedded());
  ASSERT_NE(image, nullptr);
  // The kind follows the data although the keyword says PNG, while the goal words beside that
  // keyword still set the size.
  EXPECT_EQ(image->Kind(), TWPGraphicKind::Gif);
  EXPECT_EQ(object->Width(), 300);
  // Bytes of no known kind under the PNG word are still dropped.
  EXPECT_EQ(OnlyImage(ReadRtf("{\\rtf1{\\pict\\pngblip 0102030405060708}\\par}")), nullptr);
}

// The picture sits in a shape inside a first-page header, so it has to land in the header's data
// block and not in the body. Its size is the goal of 2000 at 50 percent, which gives 1000.
TEST(RtfReaderShapes, PictureInAHeaderShapeReachesTheHeader) {
  const std::string rtf =
      "{\\rtf1\\titlepg{\\headerf\\pard{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1000\\shpbottom1000\\shpfhdr1"
      "\\shpbxcolumn\\shpbypara\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv " +
      Png("\\picscalex50\\picscaley50\\picwgoal2000\\pichgoal2000") + "}}}}\\par}\\pard body\\par}";
  const TReadDocument read = ReadRtf(rtf);
  const TWPRTFDataBlock* header = nullptr;
  // Headers are separate blocks of the document and are found by their kind. The input has a
  // single header, so it does not matter that a later match would replace an earlier one.
  for (int i = 0; i < read.Document->BlockCount(); ++i) {
    if (read.Document->BlockAt(i)->Kind() == wpIsHeader) header = read.Document->BlockAt(i);
  }
  ASSERT_NE(header, nullptr);
  const TWPTextObj* found = nullptr;
  for (const TParagraph* p = header->FirstPar(); p != nullptr; p = p->NextInDocument()) {
    for (const auto& [position, object] : p->ObjectsInOrder()) {
      if (object->ObjType() == wpobjImage) found = object;
    }
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Width(), 1000);
  EXPECT_EQ(read.Text(), "body");
}

// This test needs a file from outside the repository and is skipped, not failed, when that file
// cannot be opened.
TEST(RtfReaderShapes, CorpusHeaderPictureUnderTheWrongBlipWordIsRead) {
  const std::string path = std::string(ZANT_SHARED_DIR) + "/corpus/lo-rtf/fdo45183.rtf";
  // Binary mode keeps the bytes as they are; text mode on Windows would change line ends and could
  // stop early at a control character.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) GTEST_SKIP() << "no corpus beside the repository";
  std::string rtf;
  char buffer[4096];
  // Only the n bytes just read are appended, so a short last block adds no leftovers from the one
  // before, and zero bytes in the file are kept.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) rtf.append(buffer, n);
  std::fclose(file);
  const TReadDocument read = ReadRtf(rtf);
  int images = 0;
  for (int i = 0; i < read.Document->BlockCount(); ++i) {
    const TWPRTFDataBlock* block = read.Document->BlockAt(i);
    if (block->Kind() != wpIsHeader) continue;
    for (const TParagraph* p = block->FirstPar(); p != nullptr; p = p->NextInDocument()) {
      // Images are summed over every header block, so one that is read twice or copied into
      // another header fails as surely as a lost one.
      for (const auto& [position, object] : p->ObjectsInOrder()) images += object->ObjType() == wpobjImage ? 1 : 0;
    }
  }
  EXPECT_EQ(images, 1);
}

// Two groups at the same depth are compared. The first closes with its state set, and "a" in the
// next group must not see it. For "b" the state is set outside the group, so the group has to
// inherit it.
TEST(RtfReaderParagraphs, GroupsStartWithTheDirectionAndHidingAroundThem) {
  // A closed group's right-to-left or hidden state does not come back in a later group at the same depth.
  const TReadDocument read =
      ReadRtf("{\\rtf1{\\rtlpar\\wpparhide1}\\pard{a}\\par\\pard\\rtlpar\\wpparhide1{b}\\par}");
  const TParagraph* a = read.Body().FirstPar();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->NextPar(), nullptr);
  EXPECT_EQ(read.Text(), "a|b");
  EXPECT_FALSE(a->Has(psRightToLeft));
  EXPECT_FALSE(a->Has(psHiddenParagraph));
  EXPECT_TRUE(a->NextPar()->Has(psRightToLeft));
  EXPECT_TRUE(a->NextPar()->Has(psHiddenParagraph));
}
