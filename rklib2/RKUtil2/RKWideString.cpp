#include "rklib2/RKUtil2/RKWideString.h"

#include <cstdio>
#include <string>

#include "platform/RKSysCodePage.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKStringAlgorithms.h"

const char16_t RKWideString::kEmptyText[1] = {0};

namespace {

char16_t FoldUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}
char16_t FoldLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool SameUnits(const char16_t* a, const char16_t* b, int32_t count, bool ignoreCase)
{
    for (int32_t i = 0; i < count; ++i) {
        char16_t x = a[i], y = b[i];
        if (ignoreCase) {
            x = FoldLower(x);
            y = FoldLower(y);
        }
        if (x != y)
            return false;
    }
    return true;
}

// Units compare one by one, folding ASCII letters only.
struct WideTraits {
    static bool Same(const char16_t* a, const char16_t* b, int32_t count, bool ignoreCase)
    {
        return SameUnits(a, b, count, ignoreCase);
    }
};

using Algorithms = RKStringAlgorithms<RKWideString, char16_t, WideTraits>;

}

// --- construction, assignment, ownership -----------------------------------

RKWideString::RKWideString(const char16_t* text)
{
    Algorithms::Assign(*this, text);
}

RKWideString::RKWideString(const char16_t* text, int32_t count)
{
    SetBuffer(text, count);
}

RKWideString::RKWideString(const char* text)
{
    if (text && *text) {
        RKAnsiToWide wide(text);
        *this = wide.Get();
    }
}

RKWideString::RKWideString(const RKString& text) : RKWideString(text.GetText())
{
}

RKWideString::RKWideString(const RKWideString& other)
{
    Algorithms::Assign(*this, other);
}

RKWideString::RKWideString(RKWideString&& other) noexcept : m_text(other.m_text), m_length(other.m_length)
{
    other.m_text = nullptr;
    other.m_length = 0;
}

RKWideString::~RKWideString()
{
    delete[] m_text;
}

void RKWideString::Install(char16_t* buffer, int32_t length)
{
    delete[] m_text;
    m_text = buffer;
    m_length = buffer ? length : 0;
}

RKWideString& RKWideString::operator=(const char16_t* text)
{
    Algorithms::Assign(*this, text);
    return *this;
}

RKWideString& RKWideString::operator=(const RKWideString& other)
{
    Algorithms::Assign(*this, other);
    return *this;
}

RKWideString& RKWideString::operator=(RKWideString&& other) noexcept
{
    Algorithms::MoveAssign(*this, other);
    return *this;
}

RKWideString& RKWideString::operator=(char16_t c)
{
    Algorithms::Assign(*this, c);
    return *this;
}

void RKWideString::SetBuffer(const char16_t* source, int32_t count)
{
    Algorithms::SetBuffer(*this, source, count);
}

void RKWideString::Attach(char16_t* buffer)
{
    Algorithms::Attach(*this, buffer);
}

char16_t* RKWideString::Detach()
{
    char16_t* buffer = m_text;
    m_text = nullptr;
    m_length = 0;
    return buffer;
}

void RKWideString::Swap(RKWideString& other) noexcept
{
    std::swap(m_text, other.m_text);
    std::swap(m_length, other.m_length);
}

void RKWideString::Empty()
{
    delete[] m_text;
    m_text = nullptr;
    m_length = 0;
}

bool RKWideString::IsValid() const
{
    return Algorithms::IsValid(*this);
}

// --- appending and comparison ----------------------------------------------

void RKWideString::AppendUnits(const char16_t* text, int32_t count)
{
    Algorithms::Append(*this, text, count);
}

RKWideString& RKWideString::operator+=(const RKWideString& other)
{
    AppendUnits(other.GetText(), other.m_length);
    return *this;
}

RKWideString& RKWideString::operator+=(const char16_t* text)
{
    AppendUnits(text, Algorithms::Length(text));
    return *this;
}

RKWideString& RKWideString::operator+=(char16_t c)
{
    if (c != 0)
        AppendUnits(&c, 1);
    return *this;
}

RKWideString RKWideString::operator+(const RKWideString& other) const
{
    RKWideString r(*this);
    r += other;
    return r;
}

RKWideString RKWideString::operator+(const char16_t* text) const
{
    RKWideString r(*this);
    r += text;
    return r;
}

bool RKWideString::operator==(const char16_t* text) const
{
    if (!text)
        return false;
    return std::char_traits<char16_t>::length(text) == static_cast<size_t>(m_length) &&
           SameUnits(GetText(), text, m_length, false);
}

bool RKWideString::operator==(const RKWideString& other) const
{
    return m_length == other.m_length && SameUnits(GetText(), other.GetText(), m_length, false);
}

bool RKWideString::IsBlank() const
{
    return Algorithms::IsBlank(*this);
}

// --- resources and formatting ----------------------------------------------

bool RKWideString::LoadResource(uint32_t resourceId)
{
    RKSysInstance module = nullptr;
    if (!RKGetCurrentResourceInstance(module))
        return false;
    return LoadString(module, resourceId);
}

bool RKWideString::LoadString(RKSysInstance module, uint32_t resourceId)
{
    char16_t buffer[256];
    RKSysLoadStringW(module, resourceId, buffer, 256);
    *this = buffer;
    return m_length > 0;
}

int32_t RKWideString::Format(const char* format, ...)
{
    if (!format)
        return -1;
    char buffer[1000];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0 || n >= static_cast<int>(sizeof buffer))
        return -1;
    RKAnsiToWide wide(buffer);
    *this = wide.Get();
    return m_length;
}

// --- searching and substrings ----------------------------------------------

int32_t RKWideString::Find(const char16_t* text, int32_t start, bool ignoreCase) const
{
    return Algorithms::Find(*this, text, start, ignoreCase);
}

int32_t RKWideString::Find(char16_t c, int32_t start, bool ignoreCase) const
{
    char16_t text[2] = {c, 0};
    return Find(text, start, ignoreCase);
}

int32_t RKWideString::ReverseFind(const char16_t* text, int32_t start, bool ignoreCase) const
{
    return Algorithms::ReverseFind(*this, text, start, ignoreCase);
}

int32_t RKWideString::ReverseFind(char16_t c, int32_t start, bool ignoreCase) const
{
    char16_t text[2] = {c, 0};
    return ReverseFind(text, start, ignoreCase);
}

RKWideString RKWideString::Left(int32_t count) const
{
    return Algorithms::Left(*this, count);
}

RKWideString RKWideString::Right(int32_t count) const
{
    return Algorithms::Right(*this, count);
}

RKWideString RKWideString::Mid(int32_t start, int32_t count) const
{
    return Algorithms::Mid(*this, start, count);
}

int32_t RKWideString::GetToken(char16_t separator, RKWideString& out, int32_t start) const
{
    return Algorithms::GetToken(*this, separator, out, start);
}

bool RKWideString::SplitToken(RKWideString& out, const char16_t* separators)
{
    return Algorithms::SplitToken(*this, out, separators);
}

// --- changing in place -----------------------------------------------------

bool RKWideString::Replace(const char16_t* find, const char16_t* with, int16_t count)
{
    return Algorithms::Replace(*this, find, with, count);
}

bool RKWideString::ReplaceChar(char16_t find, char16_t with)
{
    return Algorithms::ReplaceChar(*this, find, with);
}

bool RKWideString::ReplaceAnyChar(const char16_t* set, char16_t with)
{
    return Algorithms::ReplaceAnyChar(*this, set, with);
}

bool RKWideString::RemoveChar(char16_t c)
{
    char16_t set[2] = {c, 0};
    return RemoveAnyChar(set);
}

bool RKWideString::RemoveAnyChar(const char16_t* set)
{
    return Algorithms::RemoveAnyChar(*this, set);
}

bool RKWideString::ReplaceBetween(char16_t first, char16_t second, const char16_t* text, int16_t n)
{
    return Algorithms::ReplaceBetween(*this, first, second, text, n);
}

void RKWideString::MakeLower()
{
    for (int32_t i = 0; i < m_length; ++i)
        m_text[i] = FoldLower(m_text[i]);
}

void RKWideString::MakeUpper()
{
    for (int32_t i = 0; i < m_length; ++i)
        m_text[i] = FoldUpper(m_text[i]);
}

bool RKWideString::EnsureSuffix(const char16_t* suffix, bool caseSensitive)
{
    return Algorithms::EnsureSuffix(*this, suffix, caseSensitive);
}

bool RKWideString::RemoveSuffix(const char16_t* suffix, bool caseSensitive)
{
    return Algorithms::RemoveSuffix(*this, suffix, caseSensitive);
}

bool RKWideString::RemovePrefix(const char16_t* prefix, bool caseSensitive)
{
    return Algorithms::RemovePrefix(*this, prefix, caseSensitive);
}

void RKWideString::AppendPath(const char16_t* component)
{
    Algorithms::AppendPath(*this, component);
}

// --- conversions and escapes -----------------------------------------------

RKString RKWideString::ToAnsi() const
{
    RKWideToAnsi ansi(GetText());
    return RKString(ansi.Get());
}

RKString RKWideString::ToUTF8() const
{
    std::string out;
    for (int32_t i = 0; i < m_length; ++i) {
        uint32_t c = m_text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 + (c >> 6));
            out += static_cast<char>(0x80 + (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 + (c >> 12));
            out += static_cast<char>(0x80 + ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 + (c & 0x3F));
        }
    }
    return RKString(out.c_str());
}

RKString RKWideString::EscapeHTML() const
{
    std::string out;
    for (int32_t i = 0; i < m_length; ++i) {
        char16_t c = m_text[i];
        switch (c) {
        case u'<':
            out += "&lt;";
            break;
        case u'>':
            out += "&gt;";
            break;
        case u'&':
            out += "&amp;";
            break;
        case u'"':
            out += "&quot;";
            break;
        default:
            if (c < 128) {
                out += static_cast<char>(c);
            } else {
                char entity[16];
                std::snprintf(entity, sizeof entity, "&#x%04x;", static_cast<unsigned>(c));
                out += entity;
            }
        }
    }
    return RKString(out.c_str());
}

bool RKWideString::IsFormSafeChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ';
}
