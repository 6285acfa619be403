// The writers' number texts: the fewest digits, six or more, that read back
// to the value, the layout of "%g", and the fit to a fixed field; against
// printf and strtod on chosen and on random values.
#include "number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "test_support.h"

namespace {

// The string ends where the call's return value says, so the helper doesn't depend on a
// terminating null in the buffer.
std::string exact(double v, bool plus = false) {
  char text[kNumberTextSize];
  return std::string(text, exact_number_text(v, plus, text));
}

std::string fitted(double v, int width, bool* rounded) {
  char text[kNumberTextSize];
  return std::string(text, fitted_number_text(v, width, text, rounded));
}

TEST(NumberText, ShortNumbersPrintAsPercentGAndLongOnesWhole) {
  const double inf = std::numeric_limits<double>::infinity();
  // The digit count also decides the layout: 1e6 needs no more than the six-digit minimum, so its
  // exponent of 6 is too large for plain notation, while 1234567 needs seven digits and stays
  // plain. 5e-324 would read back from one digit but still gets six.
  const struct {
    double value;
    bool plus;
    const char* text;
  } cases[] = {
      {0.1, false, "0.1"},
      {-0.0, false, "0"},
      {0.0, true, "+0"},
      {1.5, true, "+1.5"},
      {-2, true, "-2"},
      {100000, false, "100000"},
      {1e6, false, "1e+06"},
      {1234567, false, "1234567"},
      {123456.789, false, "123456.789"},
      {0.30000000000000004, false, "0.30000000000000004"},
      {1.0 / 3, false, "0.3333333333333333"},
      {2.123456789, false, "2.123456789"},
      {1e12, false, "1e+12"},
      {1e-5, false, "1e-05"},
      {5e-324, false, "4.94066e-324"},
      {-inf, true, "-inf"},
      {inf, true, "+inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(exact(c.value, c.plus), c.text) << c.text;
}

TEST(NumberText, AgreesWithPrintfOnManyValues) {
  std::mt19937_64 random(24);
  for (int k = 0; k < 50000; k++) {
    double v;
    // Every third round takes raw bits as a double, which reaches extreme exponents and denormals.
    if (k % 3 == 0) {
      const std::uint64_t bits = random();
      std::memcpy(&v, &bits, sizeof v);
      // A NaN would fail the read-back below, since it never equals itself.
      if (!std::isfinite(v)) continue;
    } else {
      // Whole numbers below 1e11 over 10^0 to 10^15, so many values have short decimal texts.
      v = static_cast<double>(random() % 100000000000) / std::pow(10.0, random() % 16);
      if (k % 2 == 0) v = -v;
    }
    ASSERT_EQ(exact(v), printf_exact(v)) << v;
    ASSERT_EQ(std::strtod(exact(v).c_str(), nullptr), v);
    bool rounded;
    const std::string text = fitted(v, 12, &rounded);
    ASSERT_EQ(text, printf_fitted(v, 12)) << v;
    // The flag must be set exactly when the fitted text no longer reads back to v.
    ASSERT_EQ(rounded, std::strtod(text.c_str(), nullptr) != v) << v;
  }
}

TEST(NumberText, FittingKeepsTheMostDigitsThatFit) {
  // In twelve characters 1/3 keeps ten digits and -1/3 nine, the sign taking one place.
  // 0.123456789012 is cut to 0.1234567890, whose last zero is then dropped.
  const struct {
    double value;
    const char* text;
    bool rounded;
  } cases[] = {
      {123456.789, "123456.789", false},
      {1.0 / 3, "0.3333333333", true},
      {-1.0 / 3, "-0.333333333", true},
      {0.123456789012, "0.123456789", true},
      {1.2345678901234567e-100, "1.23457e-100", true},  // six digits at least
      {-1.5e-100, "-1.5e-100", false},
  };
  for (const auto& c : cases) {
    // Left unset, so the call has to write false as well as true.
    bool rounded;
    EXPECT_EQ(fitted(c.value, 12, &rounded), c.text);
    EXPECT_EQ(rounded, c.rounded) << c.text;
  }
}

}  // namespace
