// Text object display and field results.
#include "WPFieldResults.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "WPAttrCodes.h"
#include "WPCharacterAttr.h"
#include "WPDocument.h"
#include "WPPageArrange.h"
#include "WPPagination.h"
#include "WPPaintImage.h"
#include "WPParagraph.h"

namespace zant {

namespace {

// Turns the objects in a paragraph into what layout measures and painting draws: text, font, size
// and visibility. ObjectDisplayText is the centre: it lets FieldText compute a field's result or
// MarkerText a code marker, applies the editor's hook, and writes results and measured sizes back
// into the object. Page counts and bookmark pages come from the paginator. Paginate therefore
// attaches this object to the engine before the layout and follows up with a page number pass when
// such a field was measured.
constexpr size_t kMaxPicture = 255;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  // Unequal lengths end the comparison at once, which also keeps both indexes in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  // The length is tested first so that substr really yields a piece as long as the prefix.
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The width is a minimum: 5 at width 2 gives "05", while 123 at width 2 stays "123".
std::string Digits(int value, int width) {
  std::string s = std::to_string(value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// The whole-number value of an entry, 0 when it is not a number.
// The text an equation field shows, without its layout switches ("\\s\\do5(1)" shows "1"): switches and
// brackets are dropped, argument separators become spaces.
std::string EquationText(const std::string& instruction) {
  std::string out;
  for (size_t i = 0; i < instruction.size(); ++i) {
    const char c = instruction[i];
    if (c == '\\' && i + 1 < instruction.size() && std::isalpha(static_cast<unsigned char>(instruction[i + 1]))) {
      // The scan stops on the switch's last letter or digit, and the loop's own increment steps
      // past it. For "\do5(" it ends on the 5, and the next pass sees the bracket.
      ++i;
      while (i + 1 < instruction.size() && std::isalnum(static_cast<unsigned char>(instruction[i + 1]))) ++i;
      continue;
    }
    // A backslash at the very end has nothing to escape, fails this test and is kept as text.
    if (c == '\\' && i + 1 < instruction.size()) {
      out += instruction[++i];  // an escaped character stands for itself
      continue;
    }
    if (c == '(' || c == ')') continue;
    out += c == ',' || c == ';' ? ' ' : c;
  }
  // Blanks left by separators and removed switches are trimmed at both ends: "\f(1,2)" gives "1
  // 2", and a result of blanks alone becomes empty.
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Accepts an optional sign followed by digits alone: "+12" gives 12, while "12a", a lone sign and
// empty text give 0. A caller cannot tell these failures from a real zero.
long long WholeNumber(const std::string& text) {
  if (text.empty()) return 0;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i >= text.size()) return 0;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    // Testing after each digit stops long inputs well before the 64-bit value could overflow.
    if (value > 0x7FFFFFFF) return 0;
  }
  return negative ? -value : value;
}

bool IsSymbolFontName(const std::string& name) {
  // Wingdings is matched as a prefix, so numbered variants such as "Wingdings 2" count too.
  return EqualNoCase(name, "Symbol") || StartsNoCase(name, "Wingdings") || EqualNoCase(name, "Webdings");
}

// Makes a placeholder of two blanks per digit of the number, at most nine: 7 gives two, 12 gives
// four, 12345 gives nine. Negative numbers count as 0.
std::u16string Blanks(int digitsOf) {
  const int digits = static_cast<int>(std::to_string(std::max(0, digitsOf)).size());
  return std::u16string(static_cast<size_t>(std::min(9, 2 * digits)), u' ');
}

// The display slot whose Hidden hides an object of this type.
int SlotOfObject(const TWPTextObj& object) {
  switch (object.ObjType()) {
    case wpobjMergeField: return wpdaInsertPoint;
    case wpobjHyperlink: return wpdaHyperlink;
    case wpobjBookmark: return wpdaBookmark;
    case wpobjSPANStyle: return wpdaSPANObject;
    case wpobjTextObject: return wpdaFieldObject;
    case wpobjFootnote: return wpdaSuperScript;
    // Types without a slot, such as images, can still be hidden through their paragraph's slots or
    // the hidden character style; see SlotHidden.
    default: return -1;
  }
}

// Fields whose command this system keeps in Params (as the readers and writers do) get no result stored
// there, so that saving never loses the command.
bool CommandInParams(const TWPTextObj& object) { return object.Source().empty() && !object.Params().empty(); }

}  // namespace

// ------------------------------------------------------------------ field commands

TWPWordCommands TWPWordCommands::Parse(std::string_view command) {
  // Splits a command into entries: a switch with a value becomes "name=value", and the rest stay
  // plain words. PAGE \* MERGEFORMAT \f "Arial" gives "PAGE", "*=MERGEFORMAT" and "f=Arial". Value
  // and FirstNumber rely on the equals sign to tell the two kinds apart.
  TWPWordCommands words;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < command.size() && static_cast<unsigned char>(command[i]) <= 32) ++i;
  };
  // The next word, or the text between double quotes.
  auto nextWord = [&] {
    std::string word;
    // The quotes are dropped and blanks between them kept. A missing closing quote takes the rest
    // of the command as the word.
    if (i < command.size() && command[i] == '"') {
      ++i;
      while (i < command.size() && command[i] != '"') word.push_back(command[i++]);
      if (i < command.size()) ++i;
      return word;
    }
    while (i < command.size() && static_cast<unsigned char>(command[i]) > 32) word.push_back(command[i++]);
    return word;
  };
  // Blanks are skipped here and after each entry, so each pass starts on a visible character and
  // consumes at least that one; the loop depends on this to end.
  skipBlanks();
  while (i < command.size()) {
    if (command[i] == '\\') {
      ++i;
      std::string name;
      while (i < command.size() && static_cast<unsigned char>(command[i]) > 32) name.push_back(command[i++]);
      skipBlanks();
      // A following switch is not this one's value.
      if (i < command.size() && command[i] != '\\') {
        words.m_entries.push_back(name + "=" + nextWord());
      } else {
        words.m_entries.push_back(name);
      }
    } else {
      words.m_entries.push_back(nextWord());
    }
    skipBlanks();
  }
  return words;
}

bool TWPWordCommands::Value(std::string_view name, std::string& value) const {
  for (const std::string& entry : m_entries) {
    const size_t eq = entry.find('=');
    // Plain words and entries with an empty name are passed over. The first equals sign splits the
    // entry, so the value may contain more of them, and the first matching entry wins.
    if (eq == std::string::npos || eq == 0) continue;
    if (EqualNoCase(std::string_view(entry).substr(0, eq), name)) {
      value = entry.substr(eq + 1);
      return true;
    }
  }
  return false;
}

bool TWPWordCommands::NumberValue(std::string_view name, double& value) const {
  std::string text;
  if (!Value(name, text) || text.empty()) return false;
  // Read with the point as decimal separator, independent of the locale.
  double result = 0;
  // Zero while reading the whole part, 1 at the point, then divided by ten per digit. For "10.5"
  // the result reaches 10, the scale becomes 0.1, and 5 * 0.1 is added.
  double scale = 0;
  bool any = false;
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative || text[0] == '+') i = 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      any = true;
      if (scale == 0) {
        result = result * 10 + (c - '0');
      } else {
        scale /= 10;
        result += (c - '0') * scale;
      }
    } else {
      // Reading ends at the first other character, including a second point, so "12pt" gives 12.
      break;
    }
  }
  // Without a single digit, as in "-" or ".", the caller's value is left untouched.
  if (!any) return false;
  value = negative ? -result : result;
  return true;
}

bool TWPWordCommands::Picture(std::string& value) const {
  // Parse removes one leading backslash, so a command written with doubled backslashes leaves some
  // in the switch name; those spellings are looked up as well.
  return Value("@", value) || Value("\\@", value) || Value("\\\\@", value);
}

long long TWPWordCommands::FirstNumber() const {
  for (const std::string& entry : m_entries) {
    // Switch values are not candidates, and words that are not numbers read as 0. SYMBOL 183 \f
    // Symbol therefore yields 183.
    if (entry.find('=') != std::string::npos) continue;
    const long long n = WholeNumber(entry);
    if (n > 0) return n;
  }
  return 0;
}

// ------------------------------------------------------------------ date pictures

TWPDateNames TWPDateNames::Czech() {
  // The lists are indexed by position: months from January at 0, hence Month - 1 in the formatter,
  // and days from Sunday at 0, as in tm_wday.
  TWPDateNames names;
  names.ShortMonths = {"led", "úno", "bře", "dub", "kvě", "čvn", "čvc", "srp", "zář", "říj", "lis", "pro"};
  names.LongMonths = {"leden", "únor", "březen", "duben", "květen", "červen",
                      "červenec", "srpen", "září", "říjen", "listopad", "prosinec"};
  names.ShortDays = {"ne", "po", "út", "st", "čt", "pá", "so"};
  names.LongDays = {"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"};
  return names;
}

bool FormatDatePicture(std::string_view picture, const TWPDateTime& when, const TWPDateNames& names,
                       std::string& out) {
  // A picture over 255 bytes is refused before any work. On each failure path the caller's out
  // keeps its old text.
  if (picture.size() > kMaxPicture) return false;
  // The 12-hour clock applies to the whole picture when it holds an am/pm code.
  bool twelve = false;
  for (size_t k = 0; k < picture.size(); ++k) {
    // This needs a pass of its own because the am/pm code usually follows the hour whose value it
    // changes.
    if (StartsNoCase(picture.substr(k), "am/pm") || StartsNoCase(picture.substr(k), "a/p")) twelve = true;
  }
  auto name = [](const std::vector<std::string>& list, int index) {
    // An index outside the list gives an empty name, so incomplete name lists do not fail.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : std::string();
  };
  std::string result;
  bool afterHour = false;
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    const char lc = Lower(c);
    // The run length selects the form of a code, ignoring case: "d" is a plain number, "dd" two
    // digits, "ddd" a short name and "dddd" a long one.
    size_t run = 1;
    while (i + run < picture.size() && Lower(picture[i + run]) == lc) ++run;
    // Quoted text is copied without its quotes and without reading codes in it. A quote that is
    // not closed rejects the whole picture.
    if (c == '"' || c == '\'') {
      const size_t close = picture.find(c, i + 1);
      if (close == std::string_view::npos) return false;
      result.append(picture.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    // The am/pm forms must be tested before the single letters, or the "m" in them would be read
    // as a month.
    if (StartsNoCase(picture.substr(i), "am/pm")) {
      result += when.Hour < 12 ? "am" : "pm";
      i += 5;
      continue;
    }
    if (StartsNoCase(picture.substr(i), "a/p")) {
      result += when.Hour < 12 ? "a" : "p";
      i += 3;
      continue;
    }
    switch (lc) {
      case 'y':
        // Up to two letters give the last two digits, 2024 becoming "24"; longer runs give at
        // least four digits.
        result += run <= 2 ? Digits(when.Year % 100, 2) : Digits(when.Year, 4);
        afterHour = false;
        break;
      case 'm':
        // An "m" after an hour means minutes: "h:mm" at five past nine gives "9:05", while "d.m."
        // gives the month. Runs of three or more remain month names even there.
        if (afterHour && run <= 2) {
          result += run == 1 ? std::to_string(when.Minute) : Digits(when.Minute, 2);
        } else if (run == 1) {
          result += std::to_string(when.Month);
        } else if (run == 2) {
          result += Digits(when.Month, 2);
        } else if (run == 3) {
          result += name(names.ShortMonths, when.Month - 1);
        } else {
          result += name(names.LongMonths, when.Month - 1);
        }
        afterHour = false;
        break;
      case 'd':
        if (run == 1) result += std::to_string(when.Day);
        else if (run == 2) result += Digits(when.Day, 2);
        else if (run == 3) result += name(names.ShortDays, when.DayOfWeek);
        else result += name(names.LongDays, when.DayOfWeek);
        afterHour = false;
        break;
      case 'h': {
        int hour = when.Hour;
        // Midnight and noon both show 12: hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
        if (twelve) {
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        result += run == 1 ? std::to_string(hour) : Digits(hour, 2);
        afterHour = true;
        break;
      }
      case 'n':
        result += run == 1 ? std::to_string(when.Minute) : Digits(when.Minute, 2);
        afterHour = false;
        break;
      case 's':
        result += run == 1 ? std::to_string(when.Second) : Digits(when.Second, 2);
        afterHour = false;
        break;
      case 'z':
        // Below three letters the number is written without padding: 7 ms gives "7" for "z" and
        // "007" for "zzz".
        result += run < 3 ? std::to_string(when.Millisecond) : Digits(when.Millisecond, 3);
        break;
      default:
        // Any other character stands for itself; separators keep a pending hour for "h:mm".
        result.append(picture.substr(i, run));
        break;
    }
    i += run;
  }
  out = std::move(result);
  return true;
}

TWPDateTime CurrentDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TWPDateTime when;
  // The C structure counts years from 1900 and months from 0. Its clock source has whole seconds,
  // so Millisecond keeps its initial value.
  when.Year = local.tm_year + 1900;
  when.Month = local.tm_mon + 1;
  when.Day = local.tm_mday;
  when.Hour = local.tm_hour;
  when.Minute = local.tm_min;
  when.Second = local.tm_sec;
  when.DayOfWeek = local.tm_wday;
  return when;
}

// ------------------------------------------------------------------ object display

TWPFieldResults::TWPFieldResults(TWPRTFEngineBasis& engine, TWPPaginator* paginator)
    : m_engine(engine), m_paginator(paginator) {}

int TWPFieldResults::LaidOutPages() const {
  TWPRTFDataBlock* body = m_engine.Document().Body();
  // Zero stands both for no layout yet and for a missing paginator or body; FieldText treats it as
  // an unknown count.
  if (m_paginator == nullptr || body == nullptr) return 0;
  return m_paginator->PageCount(*body);
}

int TWPFieldResults::PreviousPages() const { return m_lastMeasuredPages; }

void TWPFieldResults::RefreshBookmarks() {
  m_bookmarks.clear();
  // Set before the early return, so without a paginator the references do not trigger a new read
  // each time.
  m_bookmarksRead = true;
  TWPRTFDataBlock* body = m_engine.Document().Body();
  if (m_paginator == nullptr || body == nullptr) return;
  for (const auto& [name, page] : m_paginator->BookmarkPages(*body)) {
    std::string key = name;
    for (char& c : key) {
      // Blanks and control characters become underscores. The reference case in ObjectDisplayText
      // changes its names the same way, and both must agree or lookups fail.
      if (static_cast<unsigned char>(c) <= 32) c = '_';
    }
    // Pages are kept counted from 0; the reference case adds 1 again for display.
    m_bookmarks.emplace(key, page - 1);
  }
}

bool TWPFieldResults::ParagraphHasObjects(const TParagraph& paragraph) const {
  for (const auto& object : paragraph.ObjectList()) {
    // Entries of the list can be empty, so its size alone would not answer the question.
    if (object) return true;
  }
  return false;
}

std::shared_ptr<IWPFont> TWPFieldResults::Font(const TWPFontRequest& request) {
  auto key = std::make_tuple(request.Name, request.SizeHundredths, request.PixelHeight, request.Style, request.Charset,
                             request.ResolutionX, request.ResolutionY);
  auto it = m_fonts.find(key);
  if (it != m_fonts.end()) return it->second;
  std::shared_ptr<IWPFont> font = m_engine.Platform().CreateFont(request);
  m_fonts.emplace(std::move(key), font);
  return font;
}

int TWPFieldResults::TextWidth(const IWPFont& font, const std::u16string& text, bool mapSymbols) const {
  if (text.empty()) return 0;
  std::u16string shown = text;
  if (mapSymbols) {
    // Symbol characters stored from F000 upwards are brought back to their byte code before
    // mapping: F0B7 is looked up as B7.
    for (char16_t& c : shown) c = SymbolToUnicode(font.Request().Name, c >= 0xF000 ? c - 0xF000 : c);
  }
  std::vector<int> advances(shown.size(), 0);
  // A run the font cannot measure counts as width 0, the same as empty text.
  if (!font.MeasureRun(shown.data(), static_cast<int>(shown.size()), advances.data())) return 0;
  int width = 0;
  for (int a : advances) width += a;
  return width;
}

// Checks four things in order: the option to show invisible text, which overrules the rest, then
// the slot of the object's type, the paragraph's own slots, and last the hidden bit of the
// character style.
bool TWPFieldResults::SlotHidden(const TParagraph& paragraph, int index, const TWPTextObj& object) const {
  if (m_engine.HasOption(wpShowInvisibleText)) return false;
  TWPRTFDataCollection& document = m_engine.Document();
  const int slot = SlotOfObject(object);
  if (slot >= 0 && document.DisplayAttr(slot).Hidden()) return true;
  // The paragraph's own slots apply to its objects as well.
  for (int own = 0; own < kDisplayAttrCount; ++own) {
    // Bit n of the paragraph's mask stands for slot n, so a value of 5 tests slots 0 and 2.
    if ((paragraph.DisplayAttrSlots() >> own & 1u) != 0 && document.DisplayAttr(own).Hidden()) return true;
  }
  int on = 0;
  int mask = 0;
  const uint32_t attr = paragraph.CharAttr(index);
  const bool hasOn = m_engine.CharAttrValue(paragraph, attr, WPAT_CharStyleON, on);
  // Without a stored mask, the style bits that are set all count; without either attribute nothing
  // does.
  if (!m_engine.CharAttrValue(paragraph, attr, WPAT_CharStyleMask, mask)) mask = hasOn ? 0xFFFF : 0;
  // The hidden bit by itself is not enough: the document's hidden text attribute must also be set
  // to hide.
  return ((on & mask) & (1 << afsHidden)) != 0 && document.HiddenTextAttr().Hidden();
}

// Picks the opening, closing or single form of the slot's code text and fills in name, source,
// class and parameters. Since each search starts after the previous insertion, a later placeholder
// standing before an earlier one in the pattern stays as written.
std::u16string TWPFieldResults::MarkerText(const TWPTextObj& object, int slot) const {
  TCharacterAttr& attr = m_engine.Document().DisplayAttr(slot);
  std::string text = object.IsOpening() ? attr.CodeOpeningText()
                     : object.IsClosing() ? attr.CodeClosingText()
                                          : attr.CodeEmptyText();
  // Placeholders are filled in once each, in this order; the object's strings are never read as patterns.
  const size_t n = text.find("%N");
  std::string out = text;
  if (n != std::string::npos) out = text.substr(0, n) + object.Name() + text.substr(n + 2);
  const std::string source = NarrowUtf8(object.SourceText());
  auto fill = [&](std::string_view what, const std::string& with, size_t from) {
    const size_t at = out.find(what, from);
    // A missing placeholder leaves the search position unchanged, so the next one can still be
    // found.
    if (at == std::string::npos) return from;
    out.replace(at, what.size(), with);
    return at + with.size();
  };
  // Later placeholders are searched after the text put in for the name, so that a name holding "%S" stays.
  size_t from = n == std::string::npos ? 0 : n + object.Name().size();
  from = fill("%S", source, from);
  from = fill("%Y", object.Class(), from);
  fill("%P", object.Params(), from);
  return WidenUtf8(out);
}

std::u16string TWPFieldResults::NumberText(TWPTextObj& object, int number, const TWPFieldPage& page, bool& changed,
                                           bool consultEvent) {
  int printed = number;
  // The hook may replace the number. While measuring it is told page 1, and the changed flag lets
  // NEXTPAGE show a replaced number where it would otherwise show blanks.
  if (consultEvent && OnCalcPageNr) OnCalcPageNr(*this, object, page.Measuring ? 1 : page.Page, page.PaintPageNr, printed);
  changed = printed != number;
  if (printed < 1) return {};
  // Once a result has been stored, the command lives in Source and Params holds the result, so
  // Source is preferred.
  std::string command = object.Source().empty() ? object.Params() : object.Source();
  return WidenUtf8(PageNumberText(m_engine.Document(), printed, object.Name(), command, page.SectionId));
}

std::u16string TWPFieldResults::FieldText(TWPTextObj& object, TParagraph& paragraph, const TWPFieldPage& page,
                                          const TWPWordCommands& words) {
  const std::string& name = object.Name();
  // Pages count from 0 here: PAGE prints t + 1, NEXTPAGE t + 2 and PRIORPAGE t.
  const int t = page.Measuring ? 1 : page.Page;
  TWPRTFDataBlock* body = m_engine.Document().Body();
  const int pagesP = LaidOutPages();
  const int pagesN = page.Measuring ? pagesP : m_lastMeasuredPages;
  const bool inHeaderFooter = paragraph.Block() != nullptr && paragraph.Block()->Kind() != wpIsBody;
  bool changed = false;
  // Paginate reads this flag after the layout to decide whether page numbers need another pass.
  if (page.Measuring && IsPageNumberField(name)) m_pageNumbersSeen = true;
  if (name == "UNICODEC") {
    const int code = object.CParam();
    // The readers keep en and em dashes as 2013 and 2014.
    if (code == 2013 || code == 2014) return std::u16string(1, static_cast<char16_t>(code == 2013 ? 0x2013 : 0x2014));
    // The result is one UTF-16 unit, so codes outside 1 to FFFF give no text.
    if (code <= 0 || code > 0xFFFF) return {};
    return std::u16string(1, static_cast<char16_t>(code));
  }
  if (name == "PAGE") {
    if (page.Measuring && body != nullptr) {
      // While measuring, PAGE stands in with the number of pages laid out so far, and with nothing
      // before there are any.
      if (pagesN == 0) return {};
      return NumberText(object, pagesN, page, changed);
    }
    return NumberText(object, t + 1, page, changed);
  }
  if (name == "NEXTPAGE") {
    // Whether this is the last page goes by its place in the body, not by its restarted number.
    const int index = page.Measuring || page.PageIndex < 0 ? t : page.PageIndex;
    // With three pages, index 1 gives 2 < 3 and prints a number; index 2 is the last page and
    // falls through.
    if (index + 1 < pagesP) return NumberText(object, t + 2, page, changed);
    // The hook is consulted on the last page too. If it supplies no other number, blanks sized for
    // the expected digits are shown.
    std::u16string text = NumberText(object, t + 2, page, changed);
    return changed ? text : Blanks(t + 2);
  }
  if (name == "PRIORPAGE") {
    if (t > 0) {
      std::u16string text = NumberText(object, t, page, changed);
      if (text.empty() && inHeaderFooter) return Blanks(pagesN);
      return text;
    }
    // The first page has no predecessor: headers and footers keep blanks in its place, the body
    // shows nothing.
    return inHeaderFooter ? Blanks(pagesN) : std::u16string();
  }
  if (name == "NUMPAGES") {
    if (body == nullptr) return u"99";
    // Before any layout the stored result is shown, unless Params still holds the command, which
    // must not appear as text.
    if (pagesN == 0 && pagesP == 0) return CommandInParams(object) ? std::u16string() : WidenUtf8(object.Params());
    if (page.Measuring && pagesP < pagesN) return NumberText(object, pagesN, page, changed, false);
    return NumberText(object, pagesP, page, changed);
  }
  if (name == "SECTIONPAGES") {
    int count = 0;
    if (m_paginator != nullptr && body != nullptr) {
      TWPVirtPageList& list = m_paginator->Pages(*body);
      for (int i = 0; i < list.Count(); ++i) {
        // Counts by section identity over the whole body, so each evaluation walks the full page
        // list.
        if (list.Page(i).SectionID == page.SectionId) ++count;
      }
    }
    return NumberText(object, count, page, changed);
  }
  if (name == "PARNUM") {
    int count = 0;
    if (paragraph.Block() != nullptr) {
      // Counts the paragraphs before this one in its block, so the first paragraph shows 0.
      for (TParagraph* p = paragraph.Block()->FirstPar(); p != nullptr && p != &paragraph; p = p->NextInDocument()) {
        ++count;
      }
    }
    return WidenUtf8(std::to_string(count));
  }
  if (name == "DATE" || name == "TIME") {
    // A Clock that is set replaces the system time, which makes results repeatable.
    const TWPDateTime when = Clock ? Clock() : CurrentDateTime();
    std::string picture;
    std::string out;
    // A missing or rejected picture falls through to the default form: the short date for DATE,
    // the long time for TIME.
    if (words.Picture(picture) && FormatDatePicture(picture, when, DateNames, out)) return WidenUtf8(out);
    FormatDatePicture(name == "DATE" ? DateNames.ShortDateForm : DateNames.LongTimeForm, when, DateNames, out);
    return WidenUtf8(out);
  }
  if (name == "FORMCHECKBOX") {
    const std::string& state = object.Params();
    // These codes are positions in the Wingdings font, which ObjectDisplayText selects for this
    // field; in a text font they would show other characters. An empty state counts as false, and
    // a state matching no word is shown as it is.
    if (EqualNoCase(state, "true") || EqualNoCase(state, "yes")) return std::u16string(1, char16_t{253});
    if (state.empty() || EqualNoCase(state, "false") || EqualNoCase(state, "no")) return std::u16string(1, char16_t{112});
    if (EqualNoCase(state, "on")) return std::u16string(1, char16_t{164});
    if (EqualNoCase(state, "off")) return std::u16string(1, char16_t{161});
    return WidenUtf8(state);
  }
  if (name == "SYMBOL") {
    const long long code = words.FirstNumber();
    if (code <= 0 || code > 0xFFFF) return {};
    return std::u16string(1, static_cast<char16_t>(code));
  }
  if (name == "EQ") {
    // The instruction is kept whole in the source (it starts with the field's name), or after the name in
    // the parameters.
    std::string instruction = object.Source().empty() ? object.Params() : object.Source();
    // The name is removed so it does not show in the equation: "EQ \f(1,2)" leaves " \f(1,2)",
    // which displays as "1 2".
    const size_t start = instruction.find_first_not_of(' ');
    if (start != std::string::npos && instruction.size() >= start + 2 && EqualNoCase(instruction.substr(start, 2), "EQ"))
      instruction = instruction.substr(start + 2);
    return WidenUtf8(EquationText(instruction));
  }
  // "CALC", "PAINT_CALC" (no paint hook is installed) and every other name show the stored result.
  return WidenUtf8(object.Params());
}

// Works in a fixed order: font, text by object type, the editor's hook, size, then hiding. The
// hook therefore sees the finished text, and what it returns is what gets measured. False means
// that there is no object at the index; otherwise the result is reset and filled.
bool TWPFieldResults::ObjectDisplayText(TParagraph& paragraph, int index, const TWPFieldPage& page,
                                        TWPDisplayText& result, IWPCanvas* canvas) {
  TWPTextObj* object = paragraph.ObjectAt(index);
  if (object == nullptr) return false;
  result = TWPDisplayText();
  // A page without a resolution takes the engine's. The conversions below use 1440 twips per inch,
  // so 720 twips at 96 units become 48.
  const int resX = page.ResolutionX > 0 ? page.ResolutionX : m_engine.ResolutionX();
  const int resY = page.ResolutionY > 0 ? page.ResolutionY : m_engine.ResolutionY();
  auto toX = [&](int twips) { return TWPRTFEngineBasis::MulDivRound(twips, resX, 1440); };
  auto toY = [&](int twips) { return TWPRTFEngineBasis::MulDivRound(twips, resY, 1440); };
  auto toTwipsX = [&](int units) { return TWPRTFEngineBasis::MulDivRound(units, 1440, resX); };
  auto toTwipsY = [&](int units) { return TWPRTFEngineBasis::MulDivRound(units, 1440, resY); };
  // Each measuring call remembers the page count of that moment; PreviousPages and fields painted
  // later read it.
  if (page.Measuring) m_lastMeasuredPages = LaidOutPages();

  // The object's numeric tag holds the page it is shown for.
  object->SetTag(page.Measuring ? 1 : page.Page);

  bool hiddenChar = false;
  bool mapSymbols = false;
  std::shared_ptr<IWPFont> baseFont = m_engine.PaintFont(paragraph, paragraph.CharAttr(index), hiddenChar, mapSymbols);
  TWPFontRequest request = baseFont ? baseFont->Request() : TWPFontRequest{};
  bool fontChanged = false;

  int width = toX(object->Width());
  int height = toY(object->Height());
  const TWPTextObjType type = object->ObjType();
  const bool positioned = (object->ObjFlags() & wpobjfPositionMask) != 0;
  std::u16string text;
  TWPTextObj* paintObject = nullptr;

  auto asMarker = [&](int slot) {
    text = MarkerText(*object, slot);
    result.Marker = true;
    const uint32_t color = m_engine.Document().DisplayAttr(slot).CodeTextColor();
    // A colour of 0 means that the slot sets none, and is passed on as kNoColor.
    result.MarkerColor = color == 0 ? kNoColor : color;
    if (request.Style & (wpfsBold | wpfsItalic | wpfsUnderline)) {
      // Markers are shown without the bold, italic and underline of the surrounding text;
      // strike-out stays.
      request.Style &= static_cast<uint16_t>(~(wpfsBold | wpfsItalic | wpfsUnderline));
      fontChanged = true;
    }
  };

  switch (type) {
    case wpobjTextObject: {
      // From the second call on, Params usually holds the last result, so the instruction must
      // come from Source when there is one.
      const std::string command = object->Source().empty() ? object->Params() : NarrowUtf8(object->SourceText());
      const TWPWordCommands words = TWPWordCommands::Parse(command);
      text = FieldText(*object, paragraph, page, words);
      std::string fontName;
      if (object->Name() == "FORMCHECKBOX") {
        request.Name = "Wingdings";
        request.Charset = kSymbolCharset;
        fontChanged = true;
      } else if (words.Value("f", fontName) && !fontName.empty()) {
        if (EqualNoCase(fontName, "MS Sans Serif")) fontName = "Arial";
        request.Name = fontName;
        request.Charset = IsSymbolFontName(fontName) ? kSymbolCharset : 0;
        fontChanged = true;
      }
      double size = 0;
      if (words.NumberValue("s", size) && size > 0) {
        // Scaled like every font of the document.
        const double scale = m_engine.FontScalePercent() > 0 ? m_engine.FontScalePercent() / 100.0 : 1.0;
        // The switch gives points at 72 per inch: 12 at 96 units per inch is 16 units, and 24 with
        // a font scale of 150 percent. SizeHundredths keeps the unscaled 1200.
        request.PixelHeight = static_cast<int>(std::lround(size * scale * resY / 72.0));
        request.SizeHundredths = static_cast<int>(std::lround(size * 100));
        fontChanged = true;
      }
      if (object->IParam() > 0 && width < toX(object->IParam())) width = toX(object->IParam());
      // The current result is kept in the object, apart from its instruction, for saving.
      if (!text.empty() && object->Name() != "FORMCHECKBOX" && !object->IsOpening() && !object->IsClosing()) {
        if (object->Source().empty()) {
          // The instruction has to be saved before SetParams overwrites it: DATE with a picture in
          // Params becomes the source "DATE \@ ..." and Params then holds the date text.
          object->SetSource(object->Params().empty() ? object->Name() : object->Name() + " " + object->Params());
        }
        object->SetParams(NarrowUtf8(text));
      }
      break;
    }
    case wpobjMergeField: {
      // A stored result that already shows the field's guillemets ("«Name»") gets no second pair.
      const std::u16string_view shown = paragraph.Text();
      const bool quoted = object->IsOpening() ? index + 1 < static_cast<int>(shown.size()) && shown[index + 1] == u'\u00AB'
                                              : object->IsClosing() && index > 0 && shown[index - 1] == u'\u00BB';
      // Without a marker the text stays empty, so the field boundary takes no width unless the
      // hook supplies some.
      if (!m_engine.Document().InsertPointAttr().Hidden() && object->Name() != "__TOC__" && !quoted) {
        asMarker(wpdaInsertPoint);
      }
      break;
    }
    case wpobjHyperlink:
      if (ShowHyperlinkCodes) asMarker(wpdaHyperlink);
      break;
    case wpobjBookmark:
      if (ShowBookmarkCodes) asMarker(wpdaBookmark);
      break;
    case wpobjSPANStyle:
      if (ShowSPANCodes) asMarker(wpdaSPANObject);
      break;
    case wpobjReference: {
      // Bookmarks are read on first use; pages that move later become visible after another
      // RefreshBookmarks.
      if (!m_bookmarksRead) RefreshBookmarks();
      std::string key = object->Name();
      for (char& c : key) {
        if (static_cast<unsigned char>(c) <= 32) c = '_';
      }
      auto it = m_bookmarks.find(key);
      if (it == m_bookmarks.end()) {
        // The name may carry a switch: for "Intro \h" the full key is not found, so the part
        // before the backslash is trimmed to "Intro" and tried.
        const size_t slash = object->Name().find('\\');
        if (slash != std::string::npos) {
          std::string part = object->Name().substr(0, slash);
          while (!part.empty() && part.back() == ' ') part.pop_back();
          for (char& c : part) {
            if (static_cast<unsigned char>(c) <= 32) c = '_';
          }
          it = m_bookmarks.find(part);
        }
      }
      if (it != m_bookmarks.end()) {
        object->SetCParam(it->second);
        const std::string number = std::to_string(it->second + 1);
        text = WidenUtf8(number);
        // The number is also stored as source, so a later lookup that fails can still show the
        // last known page.
        object->SetSource(number);
      } else {
        // Marks the target as not found; valid pages start at 0.
        object->SetCParam(-1);
        text = object->SourceText();
      }
      break;
    }
    case wpobjFootnote:
      if (object->Name().empty() && !object->Params().empty()) {
        text = WidenUtf8(object->Params().substr(0, 1));
      } else if (m_paginator != nullptr) {
        // An automatic mark shows its footnote's number, in the body and at the start of the footnote's text.
        int number = m_paginator->Footnotes().Number(object);
        if (number == 0) number = m_paginator->Footnotes().BlockNumber(paragraph.Block());
        if (number > 0) text = WidenUtf8(std::to_string(number));
      }
      break;
    case wpobjImage: {
      // Pictures without a size of their own take their embedded object's.
      int widthTwips = 0;
      int heightTwips = 0;
      ObjectDisplaySize(*object, widthTwips, heightTwips);
      width = toX(widthTwips);
      height = toY(heightTwips);
      paintObject = object;
      break;
    }
    case wpobjHorizontalLine:
      width = 36;
      // A line without a height of its own gets 36 twips, converted to device units.
      height = object->Height() > 0 ? toY(object->Height()) : toY(36);
      paintObject = object;
      break;
    default:
      break;
  }

  std::shared_ptr<IWPFont> font = baseFont;
  if (fontChanged) {
    font = Font(request);
    // Symbol codes are mapped to Unicode when the requested symbol font is not installed, because
    // a substitute font need not follow its code positions.
    mapSymbols = request.Charset == kSymbolCharset && !m_engine.Platform().FontExists(request.Name);
  }

  // The editor's hook may change the text, fix a size or name a paint object.
  int fixedWidth = -1;
  // A negative size means that the hook left it open; 0 is a valid fixed size.
  int fixedHeight = -1;
  if (type != wpobjImage && type != wpobjHorizontalLine && OnTextObjGetTextEx) {
    OnTextObjGetTextEx(canvas, *object, text, fixedWidth, fixedHeight, paintObject, resX, resY);
  }
  auto heightOfAg = [&]() { return font ? font->Metrics().Height : 0; };
  // A fixed positive width without a height takes the font's line height.
  if (fixedWidth > 0 && fixedHeight < 0) fixedHeight = heightOfAg();

  result.Text = text;
  result.Font = font;
  result.MapSymbols = mapSymbols;
  result.PaintObject = paintObject;
  result.WidthFixed = fixedWidth >= 0;
  result.HeightFixed = fixedHeight >= 0;
  const int textWidth = font ? TextWidth(*font, text, mapSymbols) : 0;
  const int textHeight = font ? font->Metrics().Height : 0;
  result.Ascent = font ? font->Metrics().Ascent : 0;

  if (page.Measuring) {
    // Cleared on each measuring call and set again below if the edit field callback supplies a
    // size, so an old mark does not survive.
    object->SetObjFlags(object->ObjFlags() & ~wpobjfEditFieldSized);
    if (type == wpobjMergeField && object->IsOpening() && object->HasFlag(wpobjfEditField)) {
      // The closing object gets the flag as well, since its own size is determined separately.
      if (TWPTextObj* partner = object->Partner()) partner->SetFlag(wpobjfEditField, true);
    }
  }
  // Sizes stored into the object must not send its paragraph back to layout.
  auto storeSize = [&](int w, int h) {
    // A mark that was set before comes from some other change and is therefore kept.
    const bool marked = paragraph.Has(psMustReformat);
    object->SetWidth(w);
    object->SetHeight(h);
    if (!marked) paragraph.Exclude(psMustReformat);
  };

  TWPTextObj* opening = object->IsClosing() ? object->Partner() : nullptr;
  if (type == wpobjMergeField && object->IsClosing() && opening != nullptr && opening->HasFlag(wpobjfEditField) &&
      OnEditFieldGetSize) {
    result.EditField = true;
    if (page.Measuring) {
      TParagraph* openPar = nullptr;
      int openPos = 0;
      object->Partner(&openPar, &openPos);
      const std::u16string enclosed = opening->EnclosedText();
      // Starts as the width of the closing text in twips; the value after the callback is what is
      // stored and used.
      int endmark = toTwipsX(textWidth);
      uint32_t option = 0;
      int enclosedWidth = font ? TextWidth(*font, enclosed, mapSymbols) : 0;
      OnEditFieldGetSize(*this, opening->Name(), endmark, option, toTwipsX(enclosedWidth),
                         static_cast<int>(enclosed.size()), openPar != nullptr ? *openPar : paragraph, openPos,
                         *object);
      storeSize(endmark, toTwipsY(heightOfAg()));
      object->SetObjFlags(object->ObjFlags() | wpobjfEditFieldSized);
      result.Width = toX(endmark);
      result.Height = heightOfAg();
    } else {
      // Painting does not ask the callback again but uses the stored size converted at the start.
      result.Width = width;
      result.Height = height > 0 ? height : heightOfAg();
    }
    // Edit fields return here, so the general size and hiding rules below do not apply to them.
    return true;
  }
  if (!page.Measuring && object->HasFlag(wpobjfEditFieldSized)) result.EditField = true;

  const bool textual = type == wpobjMergeField || type == wpobjHyperlink || type == wpobjBookmark ||
                       type == wpobjSPANStyle || type == wpobjTextObject || type == wpobjReference ||
                       type == wpobjFootnote;
  if (paintObject != nullptr) {
    result.Width = width;
    result.Height = height;
    // Each fixed dimension replaces the object's own size independently.
    if (fixedWidth >= 0) result.Width = fixedWidth;
    if (fixedHeight >= 0) result.Height = fixedHeight;
  } else {
    int w = fixedWidth >= 0 ? fixedWidth : textWidth;
    // A minimum width set on a text field widens its result.
    if (fixedWidth < 0 && type == wpobjTextObject && object->IParam() > 0) w = std::max(w, toX(object->IParam()));
    result.Width = w;
    // Empty text gets no height, so it does not heighten its line; a marker keeps the font's
    // height even when empty.
    result.Height = fixedHeight >= 0 ? fixedHeight : (text.empty() && !result.Marker ? 0 : textHeight);
    if (page.Measuring && textual && !text.empty()) {
      // A size is stored where the converted one is 0 and the hook fixed none; sizes already
      // present are kept.
      const int storeW = fixedWidth < 0 && width == 0 ? toTwipsX(textWidth) : object->Width();
      const int storeH = fixedHeight < 0 && height == 0 ? toTwipsY(textHeight) : object->Height();
      if (storeW != object->Width() || storeH != object->Height()) storeSize(storeW, storeH);
    }
  }
  if (positioned || SlotHidden(paragraph, index, *object)) {
    result.Hidden = true;
    // Only the width is dropped for a hidden object in the text; its height still counts in the
    // line.
    result.Width = 0;
    // A positioned object stands apart from its line: it neither widens nor heightens it.
    if (positioned) result.Height = result.Ascent = 0;
    // An object painted by itself keeps its text even when hidden.
    if (paintObject == nullptr) result.Text.clear();
  }
  return true;
}

bool TWPFieldResults::ObjectDisplayText(const TParagraph& paragraph, int index, TWPObjectMetrics& metrics) const {
  // The measuring pass reads the paragraph; results and sizes are stored into its objects.
  auto& self = const_cast<TWPFieldResults&>(*this);
  TParagraph& par = const_cast<TParagraph&>(paragraph);
  TWPDisplayText result;
  // When there is no object, the caller's metrics are left as they were.
  if (!self.ObjectDisplayText(par, index, TWPFieldPage{}, result)) return false;
  metrics.Width = result.Width;
  metrics.Height = result.Height;
  // A painted object stands on the base line with its full height above it.
  metrics.Ascent = result.PaintObject != nullptr ? result.Height : result.Ascent;
  TWPTextObj* object = par.ObjectAt(index);
  metrics.HorizontalLine = object != nullptr && object->ObjType() == wpobjHorizontalLine;
  metrics.IsImage = object != nullptr && object->ObjType() == wpobjImage;
  return true;
}

// Lists the fields whose text depends on the page layout. The comparison is case-sensitive, as in
// FieldText.
bool IsPageNumberField(std::string_view name) {
  return name == "PAGE" || name == "NUMPAGES" || name == "NEXTPAGE" || name == "PRIORPAGE" || name == "SECTIONPAGES";
}

void TWPFieldResults::Paginate(TWPRTFDataBlock& block) {
  if (m_paginator == nullptr) throw EWPEngineError("No paginator for the field results");
  // The display must be attached before paginating, because fields report their sizes and set the
  // page number flag during that pass.
  m_engine.SetObjectDisplay(this);
  m_paginator->Paginate(block);
  // Page counts are complete only after the first pass, so blocks with such fields have their page
  // numbers laid out again.
  if (m_pageNumbersSeen) m_paginator->RepaginatePageNumbers(block);
}

}  // namespace zant
