#pragma once
// Number text of the script language, independent of the C library's locale
// and of its acceptance of hexadecimal, infinity and NaN forms.
//
// Formatting follows the original runtime's "%g": precision significant
// digits, trailing zeros removed, and an exponent written with a sign and at
// least three digits ("1.23457e+006", "1.5e-007").
#include <cstddef>
#include <cstdint>

#include "rklib2/RKUtil2/RKHexDigit.h"
#include "rklib2/RKUtil2/RKString.h"

// "%.<precision>g" of a finite number; NaN and the infinities give "NaN",
// "Infinity" and "-Infinity".
RKString RKScriptFormatNumber(double value, int precision);
// The same into a buffer of at least 32 bytes; answers the length.
int RKScriptFormatNumber(double value, int precision, char* buffer);
// The text of a number as the language's conversion to a string gives it
// ("0" for either zero, else "%.6g"), into a buffer of at least 32 bytes;
// answers the length.
int RKScriptNumberToText(double value, char* buffer);

// Reads a decimal number without a sign the way strtod reads one: leading
// white space, digits with an optional point and fraction (at least one
// digit), an optional exponent (e or E, optional sign, digits). Answers the
// number of bytes consumed, 0 when there is no number (value then 0).
size_t RKScriptReadDecimal(const char* text, double& value);

// The value of a decimal number's text already known to be one (digits,
// optional point and fraction, optional exponent), correctly rounded; too
// large gives infinity, too small 0.
double RKScriptDecimalToDouble(const char* text, size_t length);

// As atof: optional white space and sign, then a decimal number; text after
// it is ignored; 0 when there is none.
double RKScriptParseLeadingNumber(const char* text);

// As atoi: optional white space and sign, then decimal digits; 0 when there
// are none. Values beyond the 32-bit range saturate.
int32_t RKScriptParseLeadingInteger(const char* text);

// The white space of the C library's isspace in the "C" locale.
inline bool RKScriptIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
