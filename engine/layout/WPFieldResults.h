// Text object display: which text, font and size stand in place of a text object on its line (field results,
// page numbers, range markers, references), for the measuring pass and again for each painted page.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "WPUtf8.h"
#include "Platform.h"
#include "WPRTEPaint.h"
#include "WPTextObj.h"

namespace zant {

class TWPPaginator;

// A field command split into words and switches: a switch is stored as name "=" value, or as its name alone.
class TWPWordCommands {
 public:
  static TWPWordCommands Parse(std::string_view command);

  const std::vector<std::string>& Entries() const { return m_entries; }
  // The value of a switch, names compared without regard to case.
  bool Value(std::string_view name, std::string& value) const;
  // A switch value read as a number with the point as decimal separator.
  bool NumberValue(std::string_view name, double& value) const;
  // The date-time picture, written with one, two or three backslashes.
  bool Picture(std::string& value) const;
  // The first plain entry whose whole-number value is positive; 0 when there is none.
  long long FirstNumber() const;

 private:
  std::vector<std::string> m_entries;
};

// A moment as date pictures read it.
struct TWPDateTime {
  int Year = 2000;
  int Month = 1;  // 1..12
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  int DayOfWeek = 0;  // 0 Sunday .. 6 Saturday
};

// Month and day names and the system forms used when a picture is missing or rejected.
struct TWPDateNames {
  std::vector<std::string> ShortMonths, LongMonths;  // 12 each, UTF-8
  std::vector<std::string> ShortDays, LongDays;      // 7 each, Sunday first
  std::string ShortDateForm = "d.m.yyyy";
  std::string LongTimeForm = "h:nn:ss";
  static TWPDateNames Czech();
};

// Formats a moment with a date-time picture (codes y, m, d, h, n, s, z, a/p, am/pm; quoted text literal).
// The picture is only ever read by this code. Returns false for a picture it rejects (an open quote, or
// longer than 255 characters).
bool FormatDatePicture(std::string_view picture, const TWPDateTime& when, const TWPDateNames& names,
                       std::string& out);
// The current local time.
TWPDateTime CurrentDateTime();

// Which page an object is shown for.
struct TWPFieldPage {
  bool Measuring = true;
  int Page = 1;          // 0-based page number t while painting; 1 while measuring
  int SectionId = 0;     // section of the page painted; 0 while measuring
  int PaintPageNr = -1;  // index of the page in the display list; -1 while measuring
  int PageIndex = -1;    // index of the page in the body's page list; -1: the same as Page
  int ResolutionX = 0;   // 0: the layout resolution
  int ResolutionY = 0;
};

// What stands in place of one object character.
struct TWPDisplayText {
  std::u16string Text;
  std::shared_ptr<IWPFont> Font;  // the font of the text
  bool MapSymbols = false;        // a symbol font that is not installed: codes shown as Unicode
  bool Marker = false;            // a range marker: plain style, marker colour
  uint32_t MarkerColor = kNoColor;
  int Width = 0;   // device units
  int Height = 0;
  int Ascent = 0;
  bool WidthFixed = false;
  bool HeightFixed = false;
  bool Hidden = false;    // takes no width and paints nothing
  bool EditField = false; // the closing object of an edit field sized by OnEditFieldGetSize
  TWPTextObj* PaintObject = nullptr;  // images and horizontal lines paint themselves
};

// Edit field sizing option.
enum TWPEditFieldAlignOpt : uint8_t { wpExtendToNextTab = 0 };

// Bit 22 of ObjFlags: set while measuring on the closing object of a sized edit field.
constexpr uint32_t wpobjfEditFieldSized = 1u << 22;

// The text object display of one document. Also the object measurer of its line layout.
// Results are stored back into the objects' Params (and measured sizes into Width and Height) without
// marking anything for layout or the document as modified.
// Fields whose result is a page number or a page count, measured as wide as the page count.
bool IsPageNumberField(std::string_view name);

class TWPFieldResults : public IWPObjectDisplay {
 public:
  TWPFieldResults(TWPRTFEngineBasis& engine, TWPPaginator* paginator = nullptr);

  // Markers shown for hyperlinks, bookmarks and spans.
  bool ShowHyperlinkCodes = false;
  bool ShowBookmarkCodes = false;
  bool ShowSPANCodes = false;
  TWPDateNames DateNames = TWPDateNames::Czech();
  std::function<TWPDateTime()> Clock = CurrentDateTime;

  // Editor events (none assigned by default).
  using TTextObjGetTextEx = std::function<void(IWPCanvas* refCanvas, TWPTextObj& object, std::u16string& printString,
                                               int& widthInPix, int& heightInPix, TWPTextObj*& paintObject, int xres,
                                               int yres)>;
  using TCalcPageNr =
      std::function<void(TWPFieldResults& sender, TWPTextObj& textObject, int rtfPageNr, int paintPageNr,
                         int& printedPageNr)>;
  using TEditFieldGetSize = std::function<void(TWPFieldResults& sender, const std::string& inspName,
                                               int& endmarkWidthTW, uint32_t& option, int currentTextWidthTW,
                                               int currentTextCharCount, TParagraph& par, int posinpar,
                                               TWPTextObj& fieldObject)>;
  TTextObjGetTextEx OnTextObjGetTextEx;
  TCalcPageNr OnCalcPageNr;
  TEditFieldGetSize OnEditFieldGetSize;

  void SetPaginator(TWPPaginator* paginator) { m_paginator = paginator; }
  TWPRTFEngineBasis& Engine() const { return m_engine; }

  // Re-reads the bookmark pages of the body; Invalidate makes the next reference read them again.
  void RefreshBookmarks();
  void InvalidateBookmarks() { m_bookmarksRead = false; }

  // The full result for the object at index; false when that character carries no object.
  bool ObjectDisplayText(TParagraph& paragraph, int index, const TWPFieldPage& page, TWPDisplayText& result,
                         IWPCanvas* canvas = nullptr);

  // IWPObjectDisplay: the measuring pass.
  bool ParagraphHasObjects(const TParagraph& paragraph) const override;
  bool ObjectDisplayText(const TParagraph& paragraph, int index, TWPObjectMetrics& metrics) const override;

  // Whether a page-dependent field was measured (its width depends on the page count).
  bool PageNumbersSeen() const { return m_pageNumbersSeen; }
  // Lays the block out with fields showing their results (this becomes the engine's object display);
  // when page-number fields were seen, a second pass measures them with the page count known.
  void Paginate(TWPRTFDataBlock& block);

  // Page counts: P laid-out body pages, N body pages when the last layout pass began.
  int LaidOutPages() const;
  int PreviousPages() const;

 private:
  std::u16string FieldText(TWPTextObj& object, TParagraph& paragraph, const TWPFieldPage& page,
                           const TWPWordCommands& words);
  // A page number through OnCalcPageNr (changed tells whether the event changed it) into its text form.
  std::u16string NumberText(TWPTextObj& object, int number, const TWPFieldPage& page, bool& changed,
                            bool consultEvent = true);
  std::u16string MarkerText(const TWPTextObj& object, int slot) const;
  std::shared_ptr<IWPFont> Font(const TWPFontRequest& request);
  int TextWidth(const IWPFont& font, const std::u16string& text, bool mapSymbols) const;
  bool SlotHidden(const TParagraph& paragraph, int index, const TWPTextObj& object) const;

  TWPRTFEngineBasis& m_engine;
  TWPPaginator* m_paginator;
  std::map<std::string, int> m_bookmarks;  // name → 0-based page
  bool m_bookmarksRead = false;
  int m_lastMeasuredPages = 0;
  bool m_pageNumbersSeen = false;
  std::map<std::tuple<std::string, int, int, uint16_t, int, int, int>, std::shared_ptr<IWPFont>> m_fonts;
};

}  // namespace zant
