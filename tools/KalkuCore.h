// The calculator's arithmetic without a window: the expression line and the immediate-execution key pad.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace zant {

// Formats a value as the calculator shows it: 15 significant digits, fixed notation from 0.00001 up to
// 15 integer digits, else mantissa "E" exponent; trailing zeros and a trailing separator dropped.
std::string FormatCalculatorNumber(long double value, char decimalSeparator);

// One set of calculator registers. Messages (errors) go to the handler as UTF-8 texts; every register
// stays finite: an operation whose result would overflow or be undefined reports the floating-point
// error and leaves the registers as they were before the key.
class TKalkuCore {
 public:
  using MessageHandler = std::function<void(const std::string& message)>;

  enum class TFunction {
    Negate, Square, Inverse, Sqrt, Factorial, Ln, Exp,
    Sin, Cos, Tg, Cotg, ArcSin, ArcCos, ArcTan, ArcCotg,
    Sinh, Cosh, ArcSinh, ArcCosh, DegToRad, RadToDeg,
  };

  static constexpr int kMaxDepth = 29;
  // Shown when a result is not a finite number (overflow, an undefined power, an inverse out of range).
  static constexpr std::string_view kFloatError = "Chyba výpočtu: výsledek není platné číslo";

  explicit TKalkuCore(MessageHandler onMessage = {}, char decimalSeparator = ',');

  void SetMessageHandler(MessageHandler onMessage) { m_onMessage = std::move(onMessage); }
  void SetDecimalSeparator(char separator) { m_separator = separator; }
  void SetDegrees(bool degrees) { m_degrees = degrees; }
  bool Degrees() const { return m_degrees; }

  // The expression line ("Výpočet"); the point is the decimal separator whatever the locale.
  void Evaluate(std::string_view text);

  // Key pad.
  void Digit(int digit);
  void Point();
  void Pi();
  void Plus();
  void Minus();
  void Times();
  void Divide();
  void Equals();
  void OpenParenthesis();
  void CloseParenthesis();
  void PowerKey();  // "x na y"
  void RootKey();   // "x na 1/y"
  void Apply(TFunction function);
  void Percent();
  void MemoryRead();
  void MemoryWrite();
  void MemoryAdd();
  void MemorySubtract();
  void Clear();  // "Vynuluj"

  // What the dialog shows.
  const std::string& Display() const { return m_display; }
  std::string ParenthesisLine() const;
  std::string MemoryLine() const;
  long double X() const { return m_r.x; }
  long double Memory() const { return m_r.m; }
  int Depth() const { return m_r.depth; }

 private:
  struct TFrame {
    long double a = 0, s = 0, y = 0;
    char addop = ' ', op = ' ', powop = ' ';
  };
  struct TRegisters {
    long double x = 0, a = 0, s = 0, y = 0, m = 0;
    long long d = 1;
    char op = ' ', addop = ' ', powop = ' ';
    bool newEntry = true;
    int depth = 0;
    std::array<TFrame, kMaxDepth + 1> frames{};
  };

  // Runs one key: on a floating-point fault the registers and display go back to what they were.
  void Key(const std::function<void()>& body);
  void Message(std::string_view text);
  void Show(long double value);
  void HighPriority(char newOp);
  void LowPriority(char newOp);
  void PowerOrRoot(char kind);
  void CompletePower();
  long double Operate(char op, long double right, long double left);
  long double PowerXY(long double exponent, long double base);
  void ResultOfFunction(long double value);

  // Expression parser.
  long double Expression();
  long double Term();
  long double Factor();
  long double Number();
  long double Combine(char op, long double left, long double right);
  void ParseError(std::string_view text);

  MessageHandler m_onMessage;
  char m_separator;
  bool m_degrees = true;
  TRegisters m_r;
  std::string m_display = "0";
  bool m_fault = false;
  bool m_cleared = false;

  std::string m_buffer;
  size_t m_pos = 0;
  bool m_parseError = false;
};

}  // namespace zant
