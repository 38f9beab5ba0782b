#include "rklib2/RKUtil2/RKWideString.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/RKSysCodePage.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKString.h"

const char16_t RKWideString::kEmptyText[1] = {0};

namespace {

using Traits = std::char_traits<char16_t>;

int32_t CheckedLength(size_t n)
{
    if (n > static_cast<size_t>(INT32_MAX / 2 - 1))
        throw RKNewFailException(n * sizeof(char16_t));
    return static_cast<int32_t>(n);
}

int32_t Length(const char16_t* text)
{
    return text ? CheckedLength(Traits::length(text)) : 0;
}

std::unique_ptr<char16_t[]> NewBuffer(const char16_t* units, int32_t length)
{
    std::unique_ptr<char16_t[]> buffer(new char16_t[static_cast<size_t>(length) + 1]);
    if (length > 0)
        std::memcpy(buffer.get(), units, static_cast<size_t>(length) * sizeof(char16_t));
    buffer[length] = 0;
    return buffer;
}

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

bool InSet(char16_t c, const char16_t* set)
{
    if (!set)
        return false;
    for (const char16_t* p = set; *p; ++p)
        if (*p == c)
            return true;
    return false;
}

}

// --- construction, assignment, ownership -----------------------------------

RKWideString::RKWideString(const char16_t* text)
{
    int32_t n = Length(text);
    if (n > 0)
        Install(NewBuffer(text, n).release(), n);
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
    if (other.m_length > 0)
        Install(NewBuffer(other.m_text, other.m_length).release(), other.m_length);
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
    if (text && text == m_text)
        return *this;
    int32_t n = Length(text);
    Install(n > 0 ? NewBuffer(text, n).release() : nullptr, n);
    return *this;
}

RKWideString& RKWideString::operator=(const RKWideString& other)
{
    if (other.m_text == m_text)
        return *this;
    Install(other.m_length > 0 ? NewBuffer(other.m_text, other.m_length).release() : nullptr, other.m_length);
    return *this;
}

RKWideString& RKWideString::operator=(RKWideString&& other) noexcept
{
    if (this != &other) {
        delete[] m_text;
        m_text = other.m_text;
        m_length = other.m_length;
        other.m_text = nullptr;
        other.m_length = 0;
    }
    return *this;
}

RKWideString& RKWideString::operator=(char16_t c)
{
    if (c == 0)
        Empty();
    else
        Install(NewBuffer(&c, 1).release(), 1);
    return *this;
}

void RKWideString::SetBuffer(const char16_t* source, int32_t count)
{
    if (source && source == m_text)
        return;
    if (!source || count < 1) {
        Empty();
        return;
    }
    int32_t n = 0;
    while (n < count && source[n])
        ++n;
    Install(n > 0 ? NewBuffer(source, n).release() : nullptr, n);
}

void RKWideString::Attach(char16_t* buffer)
{
    if (buffer == m_text) {
        m_length = Length(m_text);
        return;
    }
    Install(buffer, Length(buffer));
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
    if (!m_text)
        return m_length == 0;
    return static_cast<size_t>(m_length) == Traits::length(m_text);
}

// --- appending and comparison ----------------------------------------------

void RKWideString::AppendUnits(const char16_t* text, int32_t count)
{
    if (count <= 0)
        return;
    int32_t total = CheckedLength(static_cast<size_t>(m_length) + static_cast<size_t>(count));
    std::unique_ptr<char16_t[]> buffer(new char16_t[static_cast<size_t>(total) + 1]);
    if (m_length > 0)
        std::memcpy(buffer.get(), m_text, static_cast<size_t>(m_length) * sizeof(char16_t));
    std::memcpy(buffer.get() + m_length, text, static_cast<size_t>(count) * sizeof(char16_t));
    buffer[total] = 0;
    Install(buffer.release(), total);
}

RKWideString& RKWideString::operator+=(const RKWideString& other)
{
    AppendUnits(other.GetText(), other.m_length);
    return *this;
}

RKWideString& RKWideString::operator+=(const char16_t* text)
{
    AppendUnits(text, Length(text));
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
    return Traits::length(text) == static_cast<size_t>(m_length) && SameUnits(GetText(), text, m_length, false);
}

bool RKWideString::operator==(const RKWideString& other) const
{
    return m_length == other.m_length && SameUnits(GetText(), other.GetText(), m_length, false);
}

bool RKWideString::IsBlank() const
{
    for (int32_t i = 0; i < m_length; ++i) {
        char16_t c = m_text[i];
        if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t')
            return false;
    }
    return true;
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
    if (!text || start < 0)
        return -1;
    int32_t m = Length(text);
    if (m > m_length || start > m_length - m)
        return -1;
    for (int32_t i = start; i <= m_length - m; ++i)
        if (SameUnits(GetText() + i, text, m, ignoreCase))
            return i;
    return -1;
}

int32_t RKWideString::Find(char16_t c, int32_t start, bool ignoreCase) const
{
    char16_t text[2] = {c, 0};
    return Find(text, start, ignoreCase);
}

int32_t RKWideString::ReverseFind(const char16_t* text, int32_t start, bool ignoreCase) const
{
    if (!text)
        return -1;
    int32_t m = Length(text);
    if (m > m_length)
        return -1;
    int32_t s = (start < 0 || start > m_length - m) ? m_length - m : start;
    for (int32_t i = s; i >= 0; --i)
        if (SameUnits(GetText() + i, text, m, ignoreCase))
            return i;
    return -1;
}

int32_t RKWideString::ReverseFind(char16_t c, int32_t start, bool ignoreCase) const
{
    char16_t text[2] = {c, 0};
    return ReverseFind(text, start, ignoreCase);
}

RKWideString RKWideString::Left(int32_t count) const
{
    if (count < 0)
        count = 0;
    if (count >= m_length)
        return *this;
    return RKWideString(GetText(), count);
}

RKWideString RKWideString::Right(int32_t count) const
{
    if (count < 0)
        count = 0;
    if (count >= m_length)
        return *this;
    return RKWideString(GetText() + (m_length - count), count);
}

RKWideString RKWideString::Mid(int32_t start, int32_t count) const
{
    if (start < 0)
        start = 0;
    if (count < 0)
        count = 0;
    if (start >= m_length)
        return RKWideString();
    if (count == 0 || count > m_length - start)
        count = m_length - start;
    return RKWideString(GetText() + start, count);
}

int32_t RKWideString::GetToken(char16_t separator, RKWideString& out, int32_t start) const
{
    if (start < 0)
        start = 0;
    if (start >= m_length) {
        out.Empty();
        return m_length + 1;
    }
    int32_t i = start;
    while (i < m_length && m_text[i] != separator)
        ++i;
    RKWideString token(m_text + start, i - start);
    out.Swap(token);
    return i < m_length ? i + 1 : m_length + 1;
}

bool RKWideString::SplitToken(RKWideString& out, const char16_t* separators)
{
    if (m_length == 0)
        return false;
    int32_t i = 0;
    while (i < m_length && !InSet(m_text[i], separators))
        ++i;
    RKWideString before(m_text, i);
    RKWideString after = Mid(i + 1);
    out.Swap(before);
    Swap(after);
    return true;
}

// --- changing in place -----------------------------------------------------

bool RKWideString::Replace(const char16_t* find, const char16_t* with, int16_t count)
{
    if (m_length == 0 || !find || !*find)
        return false;
    int32_t m = Length(find);
    int32_t at = Find(find, 0, false);
    if (at < 0)
        return false;
    const char16_t* replacement = with ? with : u"";
    std::u16string out;
    int32_t pos = 0;
    int32_t remaining = count > 0 ? count : 0;
    for (;;) {
        out.append(m_text + pos, static_cast<size_t>(at - pos));
        out.append(replacement);
        pos = at + m;
        if (remaining-- <= 0)
            break;
        at = Find(find, pos, false);
        if (at < 0)
            break;
    }
    out.append(m_text + pos, static_cast<size_t>(m_length - pos));
    int32_t n = CheckedLength(out.size());
    Install(n > 0 ? NewBuffer(out.data(), n).release() : nullptr, n);
    return true;
}

bool RKWideString::ReplaceChar(char16_t find, char16_t with)
{
    if (!m_text)
        return false;
    if (with == 0)
        return RemoveChar(find);
    for (int32_t i = 0; i < m_length; ++i)
        if (m_text[i] == find)
            m_text[i] = with;
    return true;
}

bool RKWideString::ReplaceAnyChar(const char16_t* set, char16_t with)
{
    if (!m_text)
        return false;
    if (with == 0)
        return RemoveAnyChar(set);
    for (int32_t i = 0; i < m_length; ++i)
        if (InSet(m_text[i], set))
            m_text[i] = with;
    return true;
}

bool RKWideString::RemoveChar(char16_t c)
{
    char16_t set[2] = {c, 0};
    return RemoveAnyChar(set);
}

bool RKWideString::RemoveAnyChar(const char16_t* set)
{
    if (!m_text)
        return false;
    std::u16string out;
    for (int32_t i = 0; i < m_length; ++i)
        if (!InSet(m_text[i], set))
            out += m_text[i];
    int32_t n = static_cast<int32_t>(out.size());
    Install(n > 0 ? NewBuffer(out.data(), n).release() : nullptr, n);
    return true;
}

bool RKWideString::ReplaceBetween(char16_t first, char16_t second, const char16_t* text, int16_t n)
{
    if (!m_text || n < 0)
        return false;
    auto nth = [&](char16_t c) -> int32_t {
        int32_t seen = -1;
        for (int32_t i = 1; i < m_length; ++i)
            if (m_text[i] == c && ++seen == n)
                return i;
        return -1;
    };
    int32_t a = nth(first);
    int32_t b = nth(second);
    if (a < 0 || b < 0)
        return false;
    std::u16string out(m_text, static_cast<size_t>(a));
    if (text)
        out += text;
    out.append(m_text + b + 1, static_cast<size_t>(m_length - b - 1));
    int32_t len = CheckedLength(out.size());
    Install(len > 0 ? NewBuffer(out.data(), len).release() : nullptr, len);
    return true;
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
    int32_t m = Length(suffix);
    if (m == 0 || (m <= m_length && SameUnits(GetText() + m_length - m, suffix, m, !caseSensitive)))
        return false;
    *this += suffix;
    return true;
}

bool RKWideString::RemoveSuffix(const char16_t* suffix, bool caseSensitive)
{
    int32_t m = Length(suffix);
    if (m == 0 || m > m_length || !SameUnits(GetText() + m_length - m, suffix, m, !caseSensitive))
        return false;
    RKWideString kept(GetText(), m_length - m);
    Swap(kept);
    return true;
}

bool RKWideString::RemovePrefix(const char16_t* prefix, bool caseSensitive)
{
    int32_t m = Length(prefix);
    if (m == 0 || m > m_length || !SameUnits(GetText(), prefix, m, !caseSensitive))
        return false;
    RKWideString rest = Mid(m);
    Swap(rest);
    return true;
}

void RKWideString::AppendPath(const char16_t* component)
{
    if (!component || !*component)
        return;
    if (component[0] != u'\\')
        EnsureSuffix(u"\\", true);
    *this += component;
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
