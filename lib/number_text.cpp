// Shortest exact number texts for the LP and MPS writers.
//
// The shortest digits d that read back (std::to_chars without a precision)
// decide: no text of fewer than d significant digits reads back, so N
// starts at max(6, d). When d <= 6 the six-digit rounding of the value is
// those same digits (the value lies within an ulp of them, far inside half
// a unit of the sixth digit), so "%g" prints them and reads back; only the
// layout of "%g" (fixed form from 1e-4 up to 1e6) must be kept. Subnormal
// values are the exception: their spacing is coarse enough that six digits
// may not read back, so they go through the general search from N = 6.
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

constexpr int kFewestDigits = 6;   // what "%g" prints
constexpr int kMostDigits = 17;    // always enough for a double
constexpr double kFixedLimit = 1e6;  // "%g" prints whole numbers below it in full

constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The significant digits of a number's text: those of its mantissa without
// leading and trailing zeros.
int significant_digits(const char* first, const char* last) {
  const char* end = std::find(first, last, 'e');
  while (first < end && (*first < '1' || *first > '9')) first++;
  while (end > first && (end[-1] < '1' || end[-1] > '9')) end--;
  return static_cast<int>(std::count_if(first, end, [](char c) { return c >= '0' && c <= '9'; }));
}

// "%g" of a value that is exactly some n / 10^k with n below 10^6 and at
// least 1e-4 (the fixed form of "%g"): the digits of n with k decimals.
// Both n and 10^k are exact, so n / 10^k is the double nearest that
// decimal, and the value's shortest digits, hence its "%g", are n's.
// Returns the end of the text, or nullptr for other values.
char* short_fixed_number(double value, char* out) {
  const double a = std::fabs(value);
  if (!(a >= 1e-4 && a < kFixedLimit)) return nullptr;
  if (a == std::trunc(a)) {  // the common case: a whole number
    if (std::signbit(value)) *out++ = '-';
    return std::to_chars(out, out + 16, static_cast<long>(a)).ptr;
  }
  for (int k = 1; k < 10; k++) {
    const double scaled = a * kPowersOfTen[k];
    if (scaled >= kFixedLimit) return nullptr;
    const double n = std::nearbyint(scaled);
    if (n / kPowersOfTen[k] != a) continue;
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, static_cast<long>(n)).ptr;
    int count = static_cast<int>(end - digits);
    if (std::signbit(value)) *out++ = '-';
    if (count <= k) {  // 0.00ddd
      *out++ = '0';
      *out++ = '.';
      for (int z = count; z < k; z++) *out++ = '0';
      return std::copy(digits, end, out);
    }
    out = std::copy(digits, end - k, out);
    if (k > 0) {
      *out++ = '.';
      out = std::copy(end - k, end, out);
    }
    return out;
  }
  return nullptr;
}

bool reads_back(const char* first, const char* last, double value) {
  double back = 0;
  const auto result = std::from_chars(first, last, back);
  return result.ec == std::errc() && result.ptr == last && back == value;
}

// "%.Ng" of a finite value.
char* with_digits(double value, int digits, char* out) {
  return std::to_chars(out, out + kNumberTextSize - 1, value, std::chars_format::general, digits)
      .ptr;
}

// The exact text of a finite nonzero value without a plus sign, and its N.
char* exact_unsigned(double value, char* out, int* digits_used) {
  *digits_used = kFewestDigits;
  if (char* end = short_fixed_number(value, out); end != nullptr) return end;
  char* end = std::to_chars(out, out + kNumberTextSize - 1, value, std::chars_format::general).ptr;
  const int shortest = significant_digits(out, end);
  if (shortest <= kFewestDigits && std::fpclassify(value) != FP_SUBNORMAL) return end;
  for (int n = std::max(kFewestDigits, std::fpclassify(value) == FP_SUBNORMAL ? 0 : shortest);
       n < kMostDigits; n++) {
    end = with_digits(value, n, out);
    if (reads_back(out, end, value)) {
      *digits_used = n;
      return end;
    }
  }
  *digits_used = kMostDigits;
  return with_digits(value, kMostDigits, out);
}

}  // namespace

char* exact_number_text(double value, bool plus, char* out) {
  char text[kNumberTextSize];
  char* end;
  if (value == 0) {
    text[0] = '0';
    end = text + 1;
  } else if (!std::isfinite(value)) {
    end = text + std::snprintf(text, sizeof text, "%g", value);
  } else {
    int digits;
    end = exact_unsigned(value, text, &digits);
  }
  if (plus && text[0] != '-') *out++ = '+';
  return std::copy(text, end, out);
}

char* fitted_number_text(double value, int width, char* out, bool* rounded) {
  *rounded = false;
  if (value == 0 || !std::isfinite(value)) return exact_number_text(value, false, out);
  int digits;
  char* end = exact_unsigned(value, out, &digits);
  if (end - out <= width || digits == kFewestDigits) return end;
  *rounded = true;
  for (int n = digits - 1; n > kFewestDigits; n--) {
    end = with_digits(value, n, out);
    if (end - out <= width) return end;
  }
  return with_digits(value, kFewestDigits, out);
}
