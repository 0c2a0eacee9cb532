// The calculator: expression line, key-pad sequences, functions, errors and the display format.
#include "KalkuCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zant {
namespace {

// Drives the key pad from a string of key names separated by blanks and records messages.
struct TCalc {
  std::vector<std::string> messages;
  TKalkuCore core{[this](const std::string& m) { messages.push_back(m); }};

  void Keys(const std::string& keys) {
    size_t pos = 0;
    while (pos < keys.size()) {
      size_t end = keys.find(' ', pos);
      if (end == std::string::npos) end = keys.size();
      Key(keys.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  void Key(const std::string& k) {
    using F = TKalkuCore::TFunction;
    if (k.empty()) return;
    if (k[0] >= '0' && k[0] <= '9') {
      for (char digit : k) core.Digit(digit - '0');
      return;
    }
    if (k == ".") return core.Point();
    if (k == "+") return core.Plus();
    if (k == "-") return core.Minus();
    if (k == "*") return core.Times();
    if (k == "/") return core.Divide();
    if (k == "=") return core.Equals();
    if (k == "(") return core.OpenParenthesis();
    if (k == ")") return core.CloseParenthesis();
    if (k == "pow") return core.PowerKey();
    if (k == "root") return core.RootKey();
    if (k == "%") return core.Percent();
    if (k == "pi") return core.Pi();
    if (k == "MW") return core.MemoryWrite();
    if (k == "MR") return core.MemoryRead();
    if (k == "M+") return core.MemoryAdd();
    if (k == "M-") return core.MemorySubtract();
    if (k == "C") return core.Clear();
    const std::pair<const char*, F> functions[] = {
        {"neg", F::Negate}, {"x2", F::Square}, {"inv", F::Inverse}, {"sqrt", F::Sqrt}, {"fact", F::Factorial},
        {"ln", F::Ln}, {"exp", F::Exp}, {"sin", F::Sin}, {"cos", F::Cos}, {"tg", F::Tg}, {"cotg", F::Cotg},
        {"asin", F::ArcSin}, {"acos", F::ArcCos}, {"atan", F::ArcTan}, {"acotg", F::ArcCotg},
        {"sinh", F::Sinh}, {"cosh", F::Cosh}, {"asinh", F::ArcSinh}, {"acosh", F::ArcCosh},
        {"d2r", F::DegToRad}, {"r2d", F::RadToDeg}};
    for (const auto& [name, f] : functions)
      if (k == name) return core.Apply(f);
    FAIL() << "unknown key " << k;
  }
};

TEST(Calculator, ExpressionLine) {
  const struct { const char* text; const char* display; std::vector<std::string> messages; } cases[] = {
      {"1+2*3", "7", {}},
      {"(1+2)*3", "9", {}},
      {"-2+3", "1", {}},
      {"8/4/2", "1", {}},
      {"1 2 + 3", "15", {}},
      {"7/2", "3,5", {}},
      {"5.", "5", {}},
      {"1.25*4", "5", {}},
      {"2*(-3)", "-6", {}},
      {"2*-3", "0", {"Nespravny aritmeticky vyraz", "Nespravny aritmeticky vyraz"}},
      {"1..5", "0", {"Spatny aritmeticky vyraz", "Nespravny aritmeticky vyraz"}},
      {"1/0", "0", {"Deleni nulou", "Nespravny aritmeticky vyraz"}},
      {"(1+2", "0", {"Chyba \")\"", "Nespravny aritmeticky vyraz"}},
      {"2+x", "0", {"Nespravny aritmeticky vyraz", "Nespravny aritmeticky vyraz"}},
      {"3)", "0", {"Nespravny aritmeticky vyraz"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TCalc calc;
    calc.core.Evaluate(c.text);
    EXPECT_EQ(calc.core.Display(), c.display);
    EXPECT_EQ(calc.messages, c.messages);
  }
}

TEST(Calculator, KeyPadContinuesFromTheFullExpressionValue) {
  TCalc calc;
  calc.core.Evaluate("7/2");
  calc.Keys("x2");
  EXPECT_EQ(calc.core.Display(), "12,25");
}

TEST(Calculator, KeyPadSequences) {
  const struct { const char* keys; const char* display; std::vector<std::string> messages; } cases[] = {
      {"2 + 3 * 4 =", "14", {}},
      {"2 - 3 * 4 =", "-10", {}},
      {"2 * 3 *", "6", {}},
      {"2 * 3 * 4 =", "24", {}},
      {"10 - 2 - 3 =", "5", {}},
      {"1 . 5 + . 5 =", "2", {}},
      {"1 . 5 . 5", "1,55", {"Mačkáš podruhé destinnou tečku"}},
      {"2 * ( 3 + 4 ) =", "14", {}},
      {"( 2 + 3 ) * ( 4 - 1 ) =", "15", {}},
      {"3 pow 2 =", "9", {}},
      {"2 * 3 pow 2 =", "18", {}},
      {"8 / 2 pow 2 =", "2", {}},
      {"2 * 3 pow 2 / 3 =", "6", {}},
      {"2 + 3 pow 2 =", "11", {}},
      {"2 + 3 pow 2 * 4 =", "38", {}},
      {"2 pow 3 pow 2 =", "64", {}},
      {"8 root 3 =", "2", {}},
      {"8 neg root 3 =", "-2", {}},
      {"8 neg root 2 =", "0", {"Chyba"}},
      {"2 pow 10 =", "1024", {}},
      {"2 pow 0 =", "1", {}},
      {"2 pow 1 neg =", "0,5", {}},
      {"200 + 10 %", "20", {}},
      {"200 + 10 % =", "220", {}},
      {"50 %", "0,5", {}},
      {"5 / 0 =", "0", {"Deleni nulou - chyba"}},
      {"5 (", "5", {"Ztratilo by se cislo"}},
      {")", "0", {"Není tu žádná závorka"}},
      {"( 2 =", "2", {"Máš tam vnořené závorky"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TCalc calc;
    calc.Keys(c.keys);
    EXPECT_EQ(calc.core.Display(), c.display);
    EXPECT_EQ(calc.messages, c.messages);
  }
}

TEST(Calculator, ParenthesisCounterAndDepthLimit) {
  TCalc calc;
  calc.Keys("2 * (");
  EXPECT_EQ(calc.core.ParenthesisLine(), "Závorky: 1");
  calc.Keys("3 + 4 )");
  EXPECT_EQ(calc.core.ParenthesisLine(), "Závorky: 0");
  TCalc deep;
  for (int i = 0; i < 30; ++i) deep.Keys("(");
  EXPECT_EQ(deep.core.Depth(), 29);
  EXPECT_EQ(deep.messages, std::vector<std::string>{"Příliš mnoho závorek"});
}

TEST(Calculator, Functions) {
  const struct { const char* keys; bool degrees; const char* display; std::vector<std::string> messages; } cases[] = {
      {"180 sin", true, "0", {}},
      {"90 sin", true, "1", {}},
      {"60 cos", true, "0,5", {}},
      {"45 tg", true, "1", {}},
      {"90 tg", true, "90", {"V tomto bodě není funkce definována"}},
      {"180 cotg", true, "180", {"Tady to není definováno"}},
      {"1 asin", true, "90", {}},
      {"2 asin", true, "2", {"Tady to není definováno"}},
      {"1 atan", true, "45", {}},
      {"0 acotg", true, "90", {}},
      {"180 d2r", false, "3,14159265358979", {}},
      {"180 d2r", true, "3,14159265358979", {}},
      {"pi r2d", false, "180", {}},
      {"0 sinh", true, "0", {}},
      {"1 cosh", true, "1,54308063481524", {}},  // the angle switch does not touch hyperbolic functions
      {"1 asinh", true, "0,881373587019543", {}},
      {"1 acosh", false, "0", {}},
      {"5 fact", false, "120", {}},
      {"0 fact", false, "0", {}},
      {"2 . 5 fact", false, "2,5", {"To není celé číslo"}},
      {"1 ln", false, "0", {}},
      {"0 ln", false, "0", {"Tato operace není definována"}},
      {"0 exp", false, "1", {}},
      {"4 sqrt", false, "2", {}},
      {"0 sqrt", false, "0", {}},
      {"4 neg sqrt", false, "0", {"To nelze"}},
      {"0 inv", false, "0", {"To nelze"}},
      {"4 inv", false, "0,25", {}},
      {"3 x2", false, "9", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TCalc calc;
    calc.core.SetDegrees(c.degrees);
    calc.Keys(c.keys);
    EXPECT_EQ(calc.core.Display(), c.display);
    EXPECT_EQ(calc.messages, c.messages);
  }
}

TEST(Calculator, FloatingPointFaultsLeaveNoInfinity) {
  const char* cases[] = {"1800 fact", "10 pow 5000 =", "2 neg pow 0 . 4 =", "0 . 5 acosh", "20000 exp"};
  for (const char* keys : cases) {
    SCOPED_TRACE(keys);
    TCalc calc;
    calc.Keys(keys);
    ASSERT_EQ(calc.messages.size(), 1u);
    EXPECT_EQ(calc.messages[0], TKalkuCore::kFloatError);
    EXPECT_TRUE(std::isfinite(calc.core.X()));
  }
  // A huge whole exponent is computed by squaring: it overflows quickly instead of looping.
  TCalc calc;
  calc.Keys("1 . 0 0 0 0 1 pow 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 =");
  EXPECT_EQ(calc.messages.size(), 1u);
  TCalc one;
  one.Keys("1 pow 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 =");
  EXPECT_EQ(one.core.Display(), "1");
}

TEST(Calculator, DecimalsPastTheEighteenthAreIgnored) {
  TCalc calc;
  calc.Keys(". 1");
  for (int i = 0; i < 40; ++i) calc.Keys("1");
  EXPECT_TRUE(calc.messages.empty());
  EXPECT_EQ(calc.core.Display(), "0,111111111111111");
  TCalc expr;
  expr.core.Evaluate("0.1111111111111111111111111111111111");
  EXPECT_EQ(expr.core.Display(), "0,111111111111111");
}

TEST(Calculator, MemoryAndClear) {
  TCalc calc;
  calc.Keys("4 2 MW C MR");
  EXPECT_EQ(calc.core.Display(), "42");
  EXPECT_EQ(calc.core.MemoryLine(), "Paměť: 42");
  calc.Keys("C 2 M+ MR");
  EXPECT_EQ(calc.core.Display(), "44");
  calc.Keys("C 4 M- MR");
  EXPECT_EQ(calc.core.Display(), "40");
  calc.Keys("pi");
  EXPECT_EQ(calc.core.Display(), "3,14159265358979");
}

TEST(Calculator, DisplayFormat) {
  const struct { long double value; const char* text; } cases[] = {
      {0, "0"}, {1, "1"}, {-1.5L, "-1,5"}, {123456789012345.0L, "123456789012345"},
      {1234567890123456.0L, "1,23456789012346E15"}, {0.00001L, "0,00001"}, {0.000001L, "1E-6"},
      {1.0L / 3, "0,333333333333333"}, {2.0L / 3, "0,666666666666667"}, {1e100L, "1E100"}, {-2.5e-20L, "-2,5E-20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatCalculatorNumber(c.value, ','), c.text);
  }
  EXPECT_EQ(FormatCalculatorNumber(3.5L, '.'), "3.5");
}

}  // namespace
}  // namespace zant
