// The calculator's arithmetic: expression parser and key-pad registers in long double.
#include "KalkuCore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zant {

namespace {

// Calculates for two kinds of input that share the registers in m_r and the display text. Evaluate
// parses a typed expression by recursive descent: Expression, Term, Factor and Number read
// m_buffer and move m_pos past what they use. The key pad works on registers instead: op joins a
// and x, addop joins s to that result, and powop keeps the operator set aside while a power waits.
// A result that is not finite raises TFloatFault; Key then restores the state from before the key
// press, and Evaluate leaves registers and display unchanged.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kTiny = 1e-16L;
// A typed number keeps at most 18 decimals: the decimal scale stays within 64 bits.
constexpr long long kMaxDecimalScale = 1000000000000000000LL;
// n! overflows long double beyond this.
constexpr long double kMaxFactorial = 1754.0L;

// Raised inside an operation whose result is not finite; the key is then undone.
struct TFloatFault {};

// Throws on overflow or an undefined result, so it may run only below Key or Evaluate, which catch
// the fault.
long double Checked(long double value) {
  if (!std::isfinite(value)) throw TFloatFault{};
  return value;
}

bool IsWhole(long double value) { return std::isfinite(value) && value == std::trunc(value); }

// Whole exponents by squaring, so that a huge exponent costs few steps and overflow is caught on the way.
long double WholePower(long double base, long double exponent) {
  bool negative = exponent < 0;
  long double e = std::fabs(exponent);
  long double result = 1, square = base;
  // Each round uses up one binary digit of the exponent, lowest first. For 3^5, e = 5 gives result
  // 3 and square 9, e = 2 gives square 81, and e = 1 gives result 243.
  while (e >= 1) {
    long double half = std::floor(e / 2);
    if (e - 2 * half >= 1) result = Checked(result * square);
    e = half;
    // No square is formed after the last digit: it would go unused, yet could overflow and raise a
    // fault.
    if (e >= 1) square = Checked(square * square);
  }
  return negative ? Checked(1 / result) : result;
}

std::string TrimFraction(std::string text) {
  size_t point = text.find('.');
  if (point == std::string::npos) return text;
  size_t end = text.size();
  while (end > point + 1 && text[end - 1] == '0') --end;
  // With no decimals left the point goes too: "12.000" becomes "12", while "12.500" ends as
  // "12.5".
  if (end == point + 1) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string FormatCalculatorNumber(long double value, char decimalSeparator) {
  if (value == 0 || !std::isfinite(value)) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14Le", value);
  std::string scientific = buffer;
  size_t e = scientific.find('e');
  // Read from the rounded text, so a value that rounds up to the next power of ten counts with its
  // new number of digits.
  int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string text;
  if (std::fabs(value) >= 0.00001L && exponent < 15) {
    // Keeps 15 significant digits: 1234.5 has exponent 3, gets 11 decimals and is trimmed back to
    // 1234.5. Larger or smaller magnitudes take the exponent form, such as 1E15.
    std::snprintf(buffer, sizeof buffer, "%.*Lf", exponent >= 14 ? 0 : 14 - exponent, value);
    text = TrimFraction(buffer);
  } else {
    text = TrimFraction(scientific.substr(0, e)) + "E" + std::to_string(exponent);
  }
  if (text == "-0") text = "0";
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return text;
}

TKalkuCore::TKalkuCore(MessageHandler onMessage, char decimalSeparator)
    : m_onMessage(std::move(onMessage)), m_separator(decimalSeparator) {}

void TKalkuCore::Message(std::string_view text) {
  if (m_onMessage) m_onMessage(std::string(text));
}

void TKalkuCore::Show(long double value) { m_display = FormatCalculatorNumber(value, m_separator); }

// Makes a key press all or nothing: a fault puts back both registers and display. The check after
// the body also catches values stored without Checked. Messages sent before the fault are not
// taken back.
void TKalkuCore::Key(const std::function<void()>& body) {
  TRegisters saved = m_r;
  std::string savedDisplay = m_display;
  try {
    body();
    for (long double v : {m_r.x, m_r.a, m_r.s, m_r.y, m_r.m})
      if (!std::isfinite(v)) throw TFloatFault{};
  } catch (const TFloatFault&) {
    m_r = saved;
    m_display = savedDisplay;
    Message(kFloatError);
  }
}

std::string TKalkuCore::ParenthesisLine() const { return "Závorky: " + std::to_string(m_r.depth); }

std::string TKalkuCore::MemoryLine() const { return "Paměť: " + FormatCalculatorNumber(m_r.m, m_separator); }

// --- expression line -------------------------------------------------------------------------------

void TKalkuCore::ParseError(std::string_view text) {
  Message(text);
  m_parseError = true;
}

void TKalkuCore::Evaluate(std::string_view text) {
  if (text.empty()) return;
  m_buffer.clear();
  for (char c : text)
    if (c != ' ') m_buffer += c;
  // The end mark spares the parser a length test: no rule steps over '#', so m_pos stays inside
  // the buffer.
  m_buffer += '#';
  m_pos = 0;
  m_parseError = false;
  long double value = 0;
  bool fault = false;
  try {
    value = Expression();
  } catch (const TFloatFault&) {
    fault = true;
  }
  if (fault) {
    Message(kFloatError);
    return;
  }
  // The parser can stop early without reporting an error, as at the bracket in "2)", so reaching
  // the end mark is tested as well.
  if (m_buffer[m_pos] != '#' || m_parseError) {
    ParseError("Nespravny aritmeticky vyraz");
    return;
  }
  Show(value);
  m_r.newEntry = true;
  // The key pad goes on from the whole value shown, not from its integer part.
  m_r.x = value;
  m_r.a = 0;
  m_r.s = 0;
  m_r.op = ' ';
  m_r.addop = ' ';
}

// A leading sign covers the whole first term: -2*3+1 is -6+1, or -5. Factor takes no sign, so 2*-3
// is an error while 2*(-3) is not.
long double TKalkuCore::Expression() {
  char sign = m_buffer[m_pos];
  if (sign == '+' || sign == '-') ++m_pos;
  long double value = Term();
  if (sign == '-') value = -value;
  while (m_buffer[m_pos] == '+' || m_buffer[m_pos] == '-') {
    char op = m_buffer[m_pos++];
    value = Combine(op, value, Term());
  }
  return value;
}

long double TKalkuCore::Term() {
  long double value = Factor();
  while (m_buffer[m_pos] == '*' || m_buffer[m_pos] == '/') {
    char op = m_buffer[m_pos++];
    value = Combine(op, value, Factor());
  }
  return value;
}

long double TKalkuCore::Factor() {
  char c = m_buffer[m_pos];
  if (c >= '0' && c <= '9') return Number();
  if (c == '(') {
    ++m_pos;
    long double value = Expression();
    if (m_buffer[m_pos] == ')')
      ++m_pos;
    else
      ParseError("Chyba \")\"");
    return value;
  }
  // The 0 only lets the callers unwind; Evaluate discards the value because m_parseError is set.
  ParseError("Nespravny aritmeticky vyraz");
  return 0;
}

// Gathers all digits in one value and divides once at the end: 12.34 becomes 1234 with divisor
// 100. The first decimal leaves the divisor alone because the point has already set it to 10.
long double TKalkuCore::Number() {
  long double value = 0;
  long long divisor = 1;
  bool point = false, firstDecimal = true;
  for (;;) {
    char c = m_buffer[m_pos];
    if (c == '.') {
      if (point)
        ParseError("Spatny aritmeticky vyraz");
      else
        divisor = 10;
      point = true;
      ++m_pos;
    } else if (c >= '0' && c <= '9') {
      ++m_pos;
      if (!point) {
        value = Checked(value * 10 + (c - '0'));
      } else if (firstDecimal) {
        value = Checked(value * 10 + (c - '0'));
        firstDecimal = false;
      } else if (divisor < kMaxDecimalScale) {
        // Decimals past the 18th are ignored: the divisor must stay within 64 bits.
        value = Checked(value * 10 + (c - '0'));
        divisor *= 10;
      }
    } else {
      break;
    }
  }
  // A number ending in its point keeps its whole value.
  return point && firstDecimal ? value : value / divisor;
}

long double TKalkuCore::Combine(char op, long double left, long double right) {
  switch (op) {
    case '+': return Checked(left + right);
    case '-': return Checked(left - right);
    case '*': return Checked(left * right);
    default:
      if (right == 0) {
        ParseError("Deleni nulou");
        return 0;
      }
      return Checked(left / right);
  }
}

// --- key pad -----------------------------------------------------------------------------------------

void TKalkuCore::Digit(int digit) {
  Key([&] {
    if (m_r.newEntry) {
      m_r.x = 0;
    }
    // While d is 1, whole digits are typed; otherwise the next decimal is divided by d. After "2"
    // and the point d is 10, so a 5 adds 0.5 and d becomes 100.
    if (m_r.d == 1) {
      m_r.x = Checked(m_r.x * 10 + digit);
    } else if (m_r.d <= kMaxDecimalScale) {
      // Decimals past the 18th are ignored: the scale stays within 64 bits.
      m_r.x += digit / static_cast<long double>(m_r.d);
      // After the 18th decimal d goes one past the limit, so neither branch takes further digits,
      // and Point still refuses a second point.
      m_r.d = m_r.d < kMaxDecimalScale ? m_r.d * 10 : kMaxDecimalScale + 1;
    }
    Show(m_r.x);
    m_r.newEntry = false;
  });
}

void TKalkuCore::Point() {
  if (m_r.d != 1) {
    Message("Mačkáš podruhé destinnou tečku");
    return;
  }
  m_r.d = 10;
}

void TKalkuCore::Pi() {
  m_r.x = kPi;
  Show(m_r.x);
  m_r.newEntry = true;
}

long double TKalkuCore::PowerXY(long double exponent, long double base) {
  if (exponent > 0 && exponent < 1 && base < 0) {
    long double root = 1 / exponent;
    long double whole = std::round(root);
    // The exponent 1/3 is already rounded, so its inverse need only be close to a whole number.
    bool isWholeRoot = std::fabs(root - whole) <= 1e-12L * std::fabs(whole);
    // An odd root of a negative base is real: for -8 and 1/3 the result is -(8^(1/3)), or -2. An
    // even root clears the calculator, and other fractions raise a fault.
    if (isWholeRoot && std::fmod(whole, 2) != 0) return -Checked(std::pow(-base, exponent));
    if (isWholeRoot) {
      Message("Chyba");
      Clear();
      return 0;
    }
    throw TFloatFault{};
  }
  // Tested first, so 0^0 gives 1. A zero base must be settled before the logarithm below; with a
  // negative exponent it faults.
  if (exponent == 0) return 1;
  if (base == 0) return exponent > 0 ? 0 : Checked(1 / base);
  if (IsWhole(exponent)) return WholePower(base, exponent);
  if (base < 0) throw TFloatFault{};
  return Checked(std::exp(exponent * std::log(base)));
}

// A blank operator returns right unchanged, so callers can apply op and then addop without testing
// them. A zero divisor calls Clear, which also blanks the operators the caller applies next.
long double TKalkuCore::Operate(char op, long double right, long double left) {
  switch (op) {
    case '*': return Checked(left * right);
    case '+': return Checked(left + right);
    case '-': return Checked(left - right);
    case '/':
      if (right == 0) {
        Message("Deleni nulou - chyba");
        Clear();
        return 0;
      }
      return Checked(left / right);
    default: return right;
  }
}

// A pending power or root is finished as a value in X, and the operator that stood before it is back.
void TKalkuCore::CompletePower() {
  if (m_r.op != 'm' && m_r.op != 'o') return;
  long double exponent = m_r.x;
  if (m_r.op == 'o') exponent = exponent == 0 ? 1 : Checked(1 / exponent);
  // A zeroth root gives 1 whatever the base; the exponent of 1 set above only avoids dividing by
  // zero.
  if (m_r.op == 'o' && m_r.x == 0) {
    m_r.x = 1;
  } else {
    m_r.x = PowerXY(exponent, m_r.y);
  }
  // PowerXY may have called Clear, which blanks op; the set-aside operator must not come back
  // then.
  if (m_r.op == 'm' || m_r.op == 'o') m_r.op = m_r.powop;
  Show(m_r.x);
}

// In 2+3*4 the times key moves 2 and '+' to s and addop and puts 3 in a, so Equals takes 3*4 first
// and then adds 2, giving 14. If a * or / is already pending it is worked out at once: 8/4*2 runs
// left to right.
void TKalkuCore::HighPriority(char newOp) {
  Key([&] {
    CompletePower();
    if (m_r.op == '*' || m_r.op == '/') {
      m_r.a = Operate(m_r.op, m_r.x, m_r.a);
      m_r.op = newOp;
      Show(m_r.a);
    } else {
      m_r.s = m_r.a;
      m_r.addop = m_r.op;
      m_r.a = m_r.x;
      m_r.op = newOp;
    }
    m_r.d = 1;
    m_r.newEntry = true;
  });
}

// Whatever is pending binds at least as tightly as + or -, so all of it is settled here: the
// power, then op on a, then addop on s. The total waits in a.
void TKalkuCore::LowPriority(char newOp) {
  Key([&] {
    m_r.d = 1;
    CompletePower();
    m_r.x = Operate(m_r.op, m_r.x, m_r.a);
    m_r.a = Operate(m_r.addop, m_r.x, m_r.s);
    m_r.addop = ' ';
    Show(m_r.a);
    m_r.newEntry = true;
    m_r.op = newOp;
  });
}

void TKalkuCore::Plus() { LowPriority('+'); }
void TKalkuCore::Minus() { LowPriority('-'); }
void TKalkuCore::Times() { HighPriority('*'); }
void TKalkuCore::Divide() { HighPriority('/'); }

void TKalkuCore::Equals() {
  if (m_r.depth > 0) {
    Message("Máš tam vnořené závorky");
    return;
  }
  Key([&] {
    m_r.d = 1;
    CompletePower();
    m_r.x = Operate(m_r.op, m_r.x, m_r.a);
    m_r.x = Operate(m_r.addop, m_r.x, m_r.s);
    Show(m_r.x);
    m_r.a = 0;
    m_r.s = 0;
    m_r.op = ' ';
    m_r.addop = ' ';
    m_r.newEntry = true;
  });
}

void TKalkuCore::OpenParenthesis() {
  // A number just typed has no operator joining it to the bracket, and x is reset below.
  if (!m_r.newEntry) {
    Message("Ztratilo by se cislo");
    return;
  }
  if (m_r.depth >= kMaxDepth) {
    Message("Příliš mnoho závorek");
    return;
  }
  m_r.d = 1;
  // Raised before the store, so frames are used from index 1 and depth 0 means no open bracket.
  ++m_r.depth;
  m_r.frames[m_r.depth] = TFrame{m_r.a, m_r.s, m_r.y, m_r.addop, m_r.op, m_r.powop};
  m_r.x = m_r.a = m_r.s = 0;
  m_r.op = m_r.addop = ' ';
  m_r.newEntry = true;
}

void TKalkuCore::CloseParenthesis() {
  if (m_r.depth == 0) {
    Message("Není tu žádná závorka");
    return;
  }
  Key([&] {
    m_r.d = 1;
    CompletePower();
    m_r.x = Operate(m_r.op, m_r.x, m_r.a);
    m_r.x = Operate(m_r.addop, m_r.x, m_r.s);
    m_r.newEntry = true;
    if (m_r.depth == 0) return;  // a division by zero inside cleared everything
    // The inner result stays in x as the operand of the restored operator: in 2*(3+4), x is 7 when
    // a = 2 and '*' return.
    const TFrame& frame = m_r.frames[m_r.depth];
    m_r.a = frame.a;
    m_r.s = frame.s;
    m_r.y = frame.y;
    m_r.addop = frame.addop;
    m_r.op = frame.op;
    m_r.powop = frame.powop;
    Show(m_r.x);
    --m_r.depth;
  });
}

// Finishing an earlier power first makes chains run left to right: 2^3^2 is 8^2, or 64. In 2*3^2
// the '*' waits in powop until 9 is ready.
void TKalkuCore::PowerOrRoot(char kind) {
  Key([&] {
    m_r.d = 1;
    CompletePower();
    m_r.y = m_r.x;
    m_r.powop = m_r.op;
    m_r.op = kind;
    m_r.newEntry = true;
  });
}

void TKalkuCore::PowerKey() { PowerOrRoot('m'); }
void TKalkuCore::RootKey() { PowerOrRoot('o'); }

void TKalkuCore::ResultOfFunction(long double value) {
  m_r.d = 1;
  m_r.x = Checked(value);
  Show(m_r.x);
  m_r.newEntry = true;
}

void TKalkuCore::Apply(TFunction function) {
  Key([&] {
    long double x = m_r.x;
    long double radians = m_degrees ? x * kPi / 180 : x;
    long double toAngle = m_degrees ? 180 / kPi : 1;
    switch (function) {
      case TFunction::Negate: ResultOfFunction(-x); break;
      case TFunction::Square: ResultOfFunction(x * x); break;
      case TFunction::Inverse:
        if (x != 0)
          x = 1 / x;
        else
          Message("To nelze");
        ResultOfFunction(x);
        break;
      case TFunction::Sqrt:
        if (x >= 0) {
          ResultOfFunction(std::sqrt(x));
        } else {
          Message("To nelze");
          Clear();
        }
        break;
      case TFunction::Factorial: {
        if (!IsWhole(x)) {
          Message("To není celé číslo");
          break;
        }
        // Tested before the loop, whose number of rounds grows with x.
        if (x > kMaxFactorial) throw TFloatFault{};
        long double result = x;
        for (long double k = x - 1; k >= 2; --k) result *= k;
        ResultOfFunction(result);
        break;
      }
      case TFunction::Ln:
        if (x > 0)
          ResultOfFunction(std::log(x));
        else
          Message("Tato operace není definována");
        break;
      case TFunction::Exp: ResultOfFunction(std::exp(x)); break;
      case TFunction::Sin:
      case TFunction::Cos: {
        long double r = function == TFunction::Sin ? std::sin(radians) : std::cos(radians);
        // Pi is rounded, so a zero of sine or cosine can come out as a tiny residue; below 1e-16
        // it becomes a plain 0.
        ResultOfFunction(std::fabs(r) < kTiny ? 0 : r);
        break;
      }
      case TFunction::Tg:
        // For the same reason a pole is recognised by a limit, not by an exact 0. After the
        // message x is unchanged.
        if (std::fabs(std::cos(radians)) <= kTiny)
          Message("V tomto bodě není funkce definována");
        else
          ResultOfFunction(std::tan(radians));
        break;
      case TFunction::Cotg:
        if (std::fabs(std::sin(radians)) <= kTiny)
          Message("Tady to není definováno");
        else
          ResultOfFunction(1 / std::tan(radians));
        break;
      case TFunction::ArcSin:
      case TFunction::ArcCos:
        if (x < -1 || x > 1)
          Message("Tady to není definováno");
        else
          ResultOfFunction((function == TFunction::ArcSin ? std::asin(x) : std::acos(x)) * toAngle);
        break;
      // Goes by way of the sine: x = 1 gives asin(1/sqrt(2)), or 45 degrees.
      case TFunction::ArcTan: ResultOfFunction(std::asin(x / std::sqrt(x * x + 1)) * toAngle); break;
      // Negative x gives angles above 90 degrees: -1 gives acos(-1/sqrt(2)), or 135.
      case TFunction::ArcCotg: ResultOfFunction(std::acos(x / std::sqrt(x * x + 1)) * toAngle); break;
      // Hyperbolic functions take and give plain numbers: the angle switch does not apply to them.
      case TFunction::Sinh: ResultOfFunction(std::sinh(x)); break;
      case TFunction::Cosh: ResultOfFunction(std::cosh(x)); break;
      case TFunction::ArcSinh: ResultOfFunction(std::log(x + std::sqrt(x * x + 1))); break;
      case TFunction::ArcCosh:
        if (x < 1) throw TFloatFault{};
        // The product equals sqrt(x*x - 1) but needs no square of x, which could overflow.
        ResultOfFunction(std::log(x + std::sqrt((x - 1) / (x + 1)) * (x + 1)));
        break;
      case TFunction::DegToRad: ResultOfFunction(x * kPi / 180); break;
      case TFunction::RadToDeg: ResultOfFunction(x / kPi * 180); break;
    }
  });
}

void TKalkuCore::Percent() {
  Key([&] {
    // After + or - the percentage is taken of a: 200 + 10 % sets x to 20, and Equals gives 220.
    // Otherwise x is divided by 100.
    if (m_r.op == '+' || m_r.op == '-')
      m_r.x = Checked(m_r.a / 100 * m_r.x);
    else
      m_r.x = m_r.x / 100;
    m_r.newEntry = true;
    Show(m_r.x);
    m_r.d = 1;
  });
}

void TKalkuCore::MemoryRead() {
  m_r.d = 1;
  m_r.x = m_r.m;
  Show(m_r.x);
  m_r.newEntry = true;
}

void TKalkuCore::MemoryWrite() { m_r.m = m_r.x; }

void TKalkuCore::MemoryAdd() {
  // Under Key, an overflowing sum leaves the old memory in place.
  Key([&] { m_r.m = Checked(m_r.m + m_r.x); });
}

void TKalkuCore::MemorySubtract() {
  Key([&] { m_r.m = Checked(m_r.m - m_r.x); });
}

// Keeps the memory, y and powop; PowerOrRoot sets the last two anew. Operations call this in
// mid-key, so code after them must read op and depth afresh.
void TKalkuCore::Clear() {
  m_display = "0";
  m_r.x = m_r.a = m_r.s = 0;
  m_r.op = m_r.addop = ' ';
  m_r.d = 1;
  m_r.depth = 0;
  m_r.newEntry = true;
}

}  // namespace zant
