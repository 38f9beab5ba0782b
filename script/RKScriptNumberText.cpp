#include "script/RKScriptNumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the decimal number at text (no sign, no white space), 0 when
// there is none.
size_t ScanDecimal(const char* text)
{
    const char* p = text;
    bool digits = false;
    while (IsDigit(*p)) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (IsDigit(*e)) {
            while (IsDigit(*e))
                ++e;
            p = e;
        }
    }
    return static_cast<size_t>(p - text);
}

// For a number whose conversion is out of range: infinity when its decimal
// exponent is positive, else 0.
double OutOfRange(const char* text, size_t length)
{
    const char* end = text + length;
    const char* p = text;
    int64_t position = 0; // digits before the point, counted from the first non-zero one
    bool seenNonZero = false;
    bool afterPoint = false;
    int64_t leadingFractionZeros = 0;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!seenNonZero) {
            if (*p == '0') {
                if (afterPoint)
                    ++leadingFractionZeros;
                continue;
            }
            seenNonZero = true;
        }
        if (!afterPoint)
            ++position;
    }
    if (!seenNonZero)
        return 0.0;
    int64_t exponent = 0;
    if (p < end) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        for (; p < end; ++p)
            if (exponent < 100000000)
                exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    int64_t magnitude = (position > 0 ? position : -leadingFractionZeros) + exponent;
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}
}

double RKScriptDecimalToDouble(const char* text, size_t length)
{
    double value = 0.0;
    auto result = std::from_chars(text, text + length, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return OutOfRange(text, length);
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

size_t RKScriptReadDecimal(const char* text, double& value)
{
    value = 0.0;
    const char* p = text;
    while (RKScriptIsSpace(*p))
        ++p;
    size_t length = ScanDecimal(p);
    if (length == 0)
        return 0;
    value = RKScriptDecimalToDouble(p, length);
    return static_cast<size_t>(p - text) + length;
}

namespace {
// Skips white space and one sign, as atof and atoi do; answers where the
// digits start.
const char* SkipSpaceAndSign(const char* p, bool& negative)
{
    while (RKScriptIsSpace(*p))
        ++p;
    negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    return p;
}
}

double RKScriptParseLeadingNumber(const char* text)
{
    if (!text)
        return 0.0;
    bool negative;
    const char* p = SkipSpaceAndSign(text, negative);
    size_t length = ScanDecimal(p);
    if (length == 0)
        return 0.0;
    double value = RKScriptDecimalToDouble(p, length);
    return negative ? -value : value;
}

int32_t RKScriptParseLeadingInteger(const char* text)
{
    if (!text)
        return 0;
    bool negative;
    const char* p = SkipSpaceAndSign(text, negative);
    int64_t value = 0;
    const int64_t limit = negative ? int64_t(2147483648LL) : int64_t(2147483647LL);
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

namespace {
int WriteWholeNumber(bool negative, uint64_t magnitude, char* buffer)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    char* out = buffer;
    if (negative)
        *out++ = '-';
    while (n)
        *out++ = digits[--n];
    *out = 0;
    return static_cast<int>(out - buffer);
}
}

int RKScriptNumberToText(double value, char* buffer)
{
    if (value == 0.0) {
        buffer[0] = '0';
        buffer[1] = 0;
        return 1;
    }
    return RKScriptFormatNumber(value, 6, buffer);
}

int RKScriptFormatNumber(double value, int precision, char* buffer)
{
    if (std::isnan(value)) {
        std::strcpy(buffer, "NaN");
        return 3;
    }
    if (std::isinf(value)) {
        std::strcpy(buffer, value < 0 ? "-Infinity" : "Infinity");
        return value < 0 ? 9 : 8;
    }
    if (precision < 1)
        precision = 1;
    if (precision > 17)
        precision = 17;
    // A whole number of at most precision digits is written as its digits.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                         1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    const double magnitude = std::fabs(value);
    if (magnitude < kPowers[precision] && magnitude >= 1.0 &&
        magnitude == static_cast<double>(static_cast<uint64_t>(magnitude)))
        return WriteWholeNumber(value < 0, static_cast<uint64_t>(magnitude), buffer);

    // The digits rounded to the precision, as the exponential style has them.
    char sci[48];
    auto result = std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific, precision - 1);
    *result.ptr = 0;
    const char* s = sci;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    }
    char digits[24];
    int count = 0;
    for (; *s && *s != 'e'; ++s)
        if (IsDigit(*s))
            digits[count++] = *s;
    int exponent = 0;
    if (*s == 'e') {
        ++s;
        bool negativeExponent = *s == '-';
        if (*s == '+' || *s == '-')
            ++s;
        for (; IsDigit(*s); ++s)
            exponent = exponent * 10 + (*s - '0');
        if (negativeExponent)
            exponent = -exponent;
    }

    char* out = buffer;
    if (negative)
        *out++ = '-';
    if (exponent < -4 || exponent >= precision) {
        int last = count;
        while (last > 1 && digits[last - 1] == '0')
            --last;
        *out++ = digits[0];
        if (last > 1) {
            *out++ = '.';
            for (int i = 1; i < last; ++i)
                *out++ = digits[i];
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        int magnitude = exponent < 0 ? -exponent : exponent;
        char e[8];
        int n = 0;
        do {
            e[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        while (n < 3)
            e[n++] = '0';
        while (n)
            *out++ = e[--n];
    } else if (exponent >= 0) {
        int last = count;
        while (last > exponent + 1 && digits[last - 1] == '0')
            --last;
        for (int i = 0; i <= exponent; ++i)
            *out++ = digits[i];
        if (last > exponent + 1) {
            *out++ = '.';
            for (int i = exponent + 1; i < last; ++i)
                *out++ = digits[i];
        }
    } else {
        int last = count;
        while (last > 0 && digits[last - 1] == '0')
            --last;
        *out++ = '0';
        if (last > 0) {
            *out++ = '.';
            for (int i = 0; i < -exponent - 1; ++i)
                *out++ = '0';
            for (int i = 0; i < last; ++i)
                *out++ = digits[i];
        }
    }
    *out = 0;
    return static_cast<int>(out - buffer);
}

RKString RKScriptFormatNumber(double value, int precision)
{
    char buffer[48];
    int length = RKScriptFormatNumber(value, precision, buffer);
    return RKString(buffer, length);
}
