// RKString's escapes, encodings and colours: URL form encoding, percent
// encoding, hexadecimal digits, UTF-8, script and HTML escapes, identifier and
// file-name cleaning, and "#rrggbb" or named colours. Byte by byte, ANSI text.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/RKSysCodePage.h"
#include "rklib2/RKUtil2/RKHexDigit.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKWideString.h"

namespace {

// The unsafe-character set of percent encoding, in its order.
const RKString& UnsafeSet()
{
    static const RKString set("\"<>%\\^[]`+$,@:;/!#?=&");
    return set;
}
const char kDigits[] = "0123456789ABCDEF";

int HexValue(char c)
{
    return RKHexDigitValue(static_cast<unsigned char>(c));
}

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Walks UTF-8 as the player reads it: a lead byte with its top three bits
// set starts three bytes, with its top two two bytes; any other byte is one
// unit, sign-extended. A sequence cut off by the end ends the walk.
template <class Sink>
void DecodeUtf8(const char* text, int32_t length, Sink sink)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (int32_t i = 0; i < length;) {
        unsigned b0 = p[i];
        if ((b0 & 0xE0) == 0xE0) {
            if (i + 2 >= length)
                return;
            sink(static_cast<uint16_t>(((b0 & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F)));
            i += 3;
        } else if ((b0 & 0xC0) == 0xC0) {
            if (i + 1 >= length)
                return;
            sink(static_cast<uint16_t>(((b0 & 0x1F) << 6) | (p[i + 1] & 0x3F)));
            i += 2;
        } else {
            sink(static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(b0))));
            i += 1;
        }
    }
}

}

bool RKString::IsFormSafeChar(char c)
{
    return IsAsciiAlnum(c) || c == ' ';
}

void RKString::URLEncode(const char* source)
{
    if (!source && !m_text)
        return;
    const char* src = source ? source : m_text;
    size_t n = std::strlen(src);
    size_t grow = 0;
    bool change = false;
    for (size_t i = 0; i < n; ++i) {
        if (src[i] == ' ')
            change = true;
        else if (!IsFormSafeChar(src[i]))
            grow += 2;
    }
    if (!change && grow == 0) {
        if (source)
            *this = source;
        return;
    }
    // Written straight into a buffer of the final size: "%%%02X" by table.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out(n + grow, '\0');
    char* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        const char c = src[i];
        if (c == ' ') {
            *o++ = '+';
        } else if (IsFormSafeChar(c)) {
            *o++ = c;
        } else {
            const auto b = static_cast<unsigned char>(c);
            *o++ = '%';
            *o++ = kHex[b >> 4];
            *o++ = kHex[b & 15];
        }
    }
    *this = out.c_str();
}

void RKString::URLDecode(const char* source)
{
    if (!source && !m_text)
        return;
    const char* src = source ? source : m_text;
    size_t n = std::strlen(src);
    if (!std::strchr(src, '%') && !std::strchr(src, '+')) {
        if (source)
            *this = source;
        return;
    }
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        char c = src[i];
        if (c == '%') {
            if (i + 2 >= n)
                break; // no two characters after it: the text ends
            char pair[3] = {src[i + 1], src[i + 2], 0};
            int32_t value = RKHexToInt(pair);
            if (value != 0)
                out += static_cast<char>(value);
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    *this = out.c_str();
}

bool RKIsUnsafeURLChar(char c)
{
    if (c != 0 && UnsafeSet().FindChar(c) >= 0)
        return true;
    signed char s = static_cast<signed char>(c);
    return s <= 32 || s >= 123;
}

RKString RKString::PercentEncode() const
{
    RKString out;
    std::string text;
    for (int32_t i = 0; i < m_length; ++i) {
        char c = m_text[i];
        if (RKIsUnsafeURLChar(c)) {
            text += '%';
            text += RKByteToBase(c, 16).GetText();
        } else {
            text += c;
        }
    }
    out = text.c_str();
    return out;
}

RKString RKString::PercentDecode() const
{
    std::string out;
    for (int32_t i = 0; i < m_length; ++i) {
        char c = m_text[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 2 >= m_length)
            break;
        int hi = HexValue(m_text[i + 1]), lo = HexValue(m_text[i + 2]);
        if (hi < 0 || lo < 0) {
            out += c; // not an escape: the sign stays
            continue;
        }
        int value = hi * 16 + lo;
        if (value != 0)
            out += static_cast<char>(value);
        i += 2;
    }
    return RKString(out.c_str());
}

RKString RKPercentHex(char c)
{
    return RKString("%") + RKByteToBase(c, 16);
}

RKString RKByteToBase(char c, int32_t base)
{
    if (base < 2 || base > 16)
        return RKString();
    unsigned value = static_cast<unsigned char>(c);
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value % static_cast<unsigned>(base)]);
        value /= static_cast<unsigned>(base);
    } while (value);
    if (digits.size() < 2)
        digits.insert(digits.begin(), '0');
    return RKString(digits.c_str());
}

int32_t RKHexToInt(const char* text)
{
    if (!text)
        return 0;
    size_t n = std::strlen(text);
    uint32_t result = 0;
    for (size_t k = 0; k < n; ++k) {
        int digit = HexValue(text[n - 1 - k]);
        if (digit < 0)
            digit = 0;
        result += static_cast<uint32_t>(digit) << ((4 * k) % 32);
    }
    return static_cast<int32_t>(result);
}

RKString RKString::ToUTF8() const
{
    std::string out;
    for (int32_t i = 0; i < m_length; ++i) {
        unsigned char b = static_cast<unsigned char>(m_text[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 + (b >> 6));
            out += static_cast<char>(0x80 + (b & 0x3F));
        }
    }
    return RKString(out.c_str());
}

RKWideString RKString::UTF8ToWide() const
{
    std::u16string out;
    DecodeUtf8(GetText(), m_length, [&](uint16_t unit) {
        if (unit != 0) // a string never holds a NUL
            out += static_cast<char16_t>(unit);
    });
    return RKWideString(out.c_str());
}

RKString RKString::UTF8ToAnsi(int32_t& replaced) const
{
    replaced = 0;
    std::string out;
    DecodeUtf8(GetText(), m_length, [&](uint16_t unit) {
        if (unit > 255) {
            out += '?';
            ++replaced;
        } else if (unit != 0) {
            out += static_cast<char>(unit);
        }
    });
    return RKString(out.c_str());
}

RKString RKString::EscapeScriptText() const
{
    std::string out;
    for (int32_t i = 0; i < m_length; ++i) {
        char c = m_text[i];
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\'':
            out += "\\'";
            break;
        default:
            out += c;
        }
    }
    return RKString(out.c_str());
}

RKString RKString::EscapeHTML() const
{
    std::string out;
    for (int32_t i = 0; i < m_length; ++i) {
        char c = m_text[i];
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x80) {
                char entity[12];
                std::snprintf(entity, sizeof entity, "&#x%02x;", static_cast<unsigned char>(c));
                out += entity;
            } else {
                out += c;
            }
        }
    }
    return RKString(out.c_str());
}

RKString RKString::ToIdentifier() const
{
    RKString out(*this);
    for (int32_t i = 0; i < out.m_length; ++i) {
        char c = out.m_text[i];
        if (!IsAsciiAlnum(c) && c != '_')
            out.m_text[i] = '_';
    }
    if (out.m_length > 0 && out.m_text[0] >= '0' && out.m_text[0] <= '9')
        out.m_text[0] = '_';
    return out;
}

RKString RKString::ToFileName() const
{
    RKString out(*this);
    for (int32_t i = 0; i < out.m_length; ++i)
        if (std::strchr("\"*/:<>?\\|", out.m_text[i]))
            out.m_text[i] = '_';
    return out;
}

bool RKString::ParseColour(uint32_t& colour) const
{
    if (m_length > 0 && m_text[0] == '#') {
        if (m_length - 1 < 6)
            return false;
        unsigned v[6];
        for (int i = 0; i < 6; ++i) {
            unsigned code = static_cast<unsigned char>(RKSysAsciiUpper(m_text[1 + i]));
            v[i] = code > 64 ? code - 55 : code - 48;
        }
        uint32_t red = (v[0] * 16 + v[1]) % 256;
        uint32_t green = (v[2] * 16 + v[3]) % 256;
        uint32_t blue = (v[4] * 16 + v[5]) % 256;
        colour = red | (green << 8) | (blue << 16);
        return true;
    }
    static const struct {
        const char* name;
        uint32_t value;
    } names[] = {{"white", 0xFFFFFF}, {"red", 0x0000FF},     {"green", 0x00FF00},  {"cyan", 0xFFFF00},
                 {"magenta", 0xFF00FF}, {"yellow", 0x00FFFF}, {"black", 0x000000}, {"blue", 0xFF0000}};
    RKString lower = ToLowerCopy();
    for (const auto& n : names) {
        if (lower == n.name) {
            colour = n.value;
            return true;
        }
    }
    return false;
}

RKString RKString::FormatColour(uint32_t colour)
{
    return RKFormatString("#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
