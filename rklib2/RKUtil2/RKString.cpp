#include "rklib2/RKUtil2/RKString.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDialogText.h"
#include "platform/RKSysError.h"
#include "rklib2/RKUtil2/RKException.h"

const char RKString::kEmptyText[1] = {0};

namespace {

constexpr int32_t kFormatLimit = 16384;
constexpr int32_t kResourceLimit = 256;

std::atomic<RKResourceInstanceHook> g_resourceHook{nullptr};

int32_t CheckedLength(size_t n)
{
    if (n > static_cast<size_t>(INT32_MAX - 1))
        throw RKNewFailException(n);
    return static_cast<int32_t>(n);
}

// A new buffer of length + 1 bytes holding the bytes and a NUL.
std::unique_ptr<char[]> NewBuffer(const char* bytes, int32_t length)
{
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(length) + 1]);
    if (length > 0)
        std::memcpy(buffer.get(), bytes, static_cast<size_t>(length));
    buffer[length] = 0;
    return buffer;
}

int32_t Length(const char* text)
{
    return text ? CheckedLength(std::strlen(text)) : 0;
}

bool SameBytes(const char* a, const char* b, int32_t count, bool ignoreCase)
{
    if (!ignoreCase)
        return std::memcmp(a, b, static_cast<size_t>(count)) == 0;
    return RKSysStrNCmpNoCase(a, b, static_cast<size_t>(count)) == 0;
}

bool InSet(char c, const char* set)
{
    if (!set)
        return false;
    for (const char* p = set; *p; ++p)
        if (*p == c)
            return true;
    return false;
}

// Flags, width, precision and length letters of a printf conversion.
bool IsSpecChar(char c)
{
    return std::strchr("-+ #0'123456789.*hlLqjztI", c) != nullptr && c != 0;
}

// True when a format asks to store a count (%n): refused wherever the
// format text is not a literal of the caller.
bool HasCountConversion(const char* format)
{
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        while (*p && IsSpecChar(*p))
            ++p;
        if (*p == 'n')
            return true;
        if (!*p)
            break;
    }
    return false;
}

bool LoadResourceText(uint32_t id, std::string& text)
{
    RKSysInstance module = nullptr;
    if (!RKGetCurrentResourceInstance(module))
        return false;
    char buffer[kResourceLimit];
    RKSysLoadString(module, id, buffer, kResourceLimit);
    text = buffer;
    return true;
}

}

void RKSetResourceInstanceHook(RKResourceInstanceHook hook)
{
    g_resourceHook.store(hook);
}

bool RKGetCurrentResourceInstance(RKSysInstance& module)
{
    RKResourceInstanceHook hook = g_resourceHook.load();
    module = nullptr;
    return hook && hook(module);
}

// --- construction, assignment, ownership -----------------------------------

RKString::RKString(const char* text)
{
    int32_t n = Length(text);
    if (n > 0)
        Install(NewBuffer(text, n).release(), n);
}

RKString::RKString(const char* text, int32_t count)
{
    SetBuffer(text, count);
}

RKString::RKString(const RKString& other)
{
    if (other.m_length > 0)
        Install(NewBuffer(other.m_text, other.m_length).release(), other.m_length);
}

RKString::RKString(RKString&& other) noexcept : m_text(other.m_text), m_length(other.m_length)
{
    other.m_text = nullptr;
    other.m_length = 0;
}

RKString::RKString(uint32_t resourceId)
{
    LoadResource(resourceId);
}

RKString::RKString(RKSysInstance module, uint32_t resourceId)
{
    LoadString(module, resourceId);
}

RKString::~RKString()
{
    delete[] m_text;
}

void RKString::Install(char* buffer, int32_t length)
{
    delete[] m_text;
    m_text = buffer;
    m_length = buffer ? length : 0;
}

RKString& RKString::operator=(const char* text)
{
    if (text && text == m_text)
        return *this;
    int32_t n = Length(text);
    // Built before the old buffer goes: the text may lie inside it.
    Install(n > 0 ? NewBuffer(text, n).release() : nullptr, n);
    return *this;
}

RKString& RKString::operator=(const RKString& other)
{
    if (other.m_text == m_text)
        return *this;
    Install(other.m_length > 0 ? NewBuffer(other.m_text, other.m_length).release() : nullptr, other.m_length);
    return *this;
}

RKString& RKString::operator=(RKString&& other) noexcept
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

RKString& RKString::operator=(char c)
{
    if (c == 0) {
        Empty();
        return *this;
    }
    Install(NewBuffer(&c, 1).release(), 1);
    return *this;
}

void RKString::SetBuffer(const char* source, int32_t count)
{
    if (source && source == m_text)
        return;
    if (!source || count < 1) {
        Empty();
        return;
    }
    const void* nul = std::memchr(source, 0, static_cast<size_t>(count));
    int32_t n = nul ? static_cast<int32_t>(static_cast<const char*>(nul) - source) : count;
    Install(n > 0 ? NewBuffer(source, n).release() : nullptr, n);
}

void RKString::Attach(char* buffer)
{
    if (buffer == m_text) {
        m_length = Length(m_text);
        return;
    }
    int32_t n = Length(buffer);
    Install(buffer, n);
}

char* RKString::Detach()
{
    char* buffer = m_text;
    m_text = nullptr;
    m_length = 0;
    return buffer;
}

void RKString::Swap(RKString& other) noexcept
{
    std::swap(m_text, other.m_text);
    std::swap(m_length, other.m_length);
}

void RKString::Empty()
{
    delete[] m_text;
    m_text = nullptr;
    m_length = 0;
}

bool RKString::IsValid() const
{
    if (!m_text)
        return m_length == 0;
    return static_cast<size_t>(m_length) == std::strlen(m_text);
}

// --- appending ---------------------------------------------------------------

void RKString::AppendBytes(const char* text, int32_t count)
{
    if (count <= 0)
        return;
    int32_t total = CheckedLength(static_cast<size_t>(m_length) + static_cast<size_t>(count));
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(total) + 1]);
    if (m_length > 0)
        std::memcpy(buffer.get(), m_text, static_cast<size_t>(m_length));
    std::memcpy(buffer.get() + m_length, text, static_cast<size_t>(count));
    buffer[total] = 0;
    Install(buffer.release(), total);
}

RKString& RKString::operator+=(const RKString& other)
{
    AppendBytes(other.GetText(), other.m_length);
    return *this;
}

RKString& RKString::operator+=(const char* text)
{
    AppendBytes(text, Length(text));
    return *this;
}

RKString& RKString::operator+=(char c)
{
    if (c != 0)
        AppendBytes(&c, 1);
    return *this;
}

RKString RKString::operator+(const RKString& other) const
{
    RKString result(*this);
    result += other;
    return result;
}

RKString RKString::operator+(const char* text) const
{
    RKString result(*this);
    result += text;
    return result;
}

RKString RKString::operator+(char c) const
{
    RKString result(*this);
    result += c;
    return result;
}

RKString operator+(const char* text, const RKString& s)
{
    RKString result(text);
    result += s;
    return result;
}

// --- comparison ----------------------------------------------------------------

bool RKString::operator==(const RKString& other) const
{
    if (m_length != other.m_length)
        return false;
    return m_length == 0 || std::memcmp(m_text, other.m_text, static_cast<size_t>(m_length)) == 0;
}

bool RKString::operator==(const char* text) const
{
    if (!text)
        return false;
    return std::strcmp(GetText(), text) == 0;
}

bool RKString::EqualsNoCase(const char* text) const
{
    if (!text)
        return false;
    return RKSysStrCmpNoCase(GetText(), text) == 0;
}

bool RKString::operator<(const RKString& other) const
{
    return std::strcmp(GetText(), other.GetText()) < 0;
}

bool RKString::IsBlank() const
{
    for (int32_t i = 0; i < m_length; ++i) {
        char c = m_text[i];
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
            return false;
    }
    return true;
}

// --- formatting ----------------------------------------------------------------

int32_t RKString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int32_t n = FormatV(format, args);
    va_end(args);
    return n;
}

int32_t RKString::FormatV(const char* format, va_list args)
{
    if (!format)
        return -1;
    std::unique_ptr<char[]> buffer(new char[kFormatLimit]);
    int n = std::vsnprintf(buffer.get(), kFormatLimit, format, args);
    if (n < 0 || n >= kFormatLimit)
        return -1;
    *this = buffer.get();
    return n;
}

int32_t RKString::FormatChecked(const char* format, va_list args)
{
    if (!format || HasCountConversion(format))
        return -1;
    return FormatV(format, args);
}

int32_t RKString::FormatResource(uint32_t resourceId, ...)
{
    // Without an application there is no format: the old text must not
    // become one.
    std::string text;
    if (!LoadResourceText(resourceId, text))
        return -1;
    *this = text.c_str();
    va_list args;
    va_start(args, resourceId);
    int32_t n = FormatChecked(text.c_str(), args);
    va_end(args);
    return n;
}

int32_t RKString::FormatResourceTexts(uint32_t resourceId, ...)
{
    va_list args;
    va_start(args, resourceId);
    int32_t n = FormatResourceTextsV(resourceId, args);
    va_end(args);
    return n;
}

namespace {

template <class T>
bool AppendOneStar(std::string& out, const std::string& spec, const int* stars, int starCount, T value)
{
    char piece[kFormatLimit];
    int n;
    if (starCount == 2)
        n = std::snprintf(piece, sizeof piece, spec.c_str(), stars[0], stars[1], value);
    else if (starCount == 1)
        n = std::snprintf(piece, sizeof piece, spec.c_str(), stars[0], value);
    else
        n = std::snprintf(piece, sizeof piece, spec.c_str(), value);
    if (n < 0 || n >= kFormatLimit)
        return false;
    out.append(piece, static_cast<size_t>(n));
    return out.size() < static_cast<size_t>(kFormatLimit);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// Walks a resource format, taking each argument by the type its conversion
// names; %s and %S take resource ids whose texts are inserted as text.
bool ExpandResourceFormat(const char* format, va_list args, std::string& out)
{
    va_list ap;
    va_copy(ap, args);
    bool ok = true;
    for (const char* p = format; *p && ok;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        // Flags, width, precision.
        std::string spec = "%";
        int stars[2] = {0, 0};
        int starCount = 0;
        while (*p && std::strchr("-+ #0", *p))
            spec += *p++;
        if (*p == '*') {
            stars[starCount++] = va_arg(ap, int);
            spec += *p++;
        } else {
            while (*p >= '0' && *p <= '9')
                spec += *p++;
        }
        if (*p == '.') {
            spec += *p++;
            if (*p == '*') {
                stars[starCount++] = va_arg(ap, int);
                spec += *p++;
            } else {
                while (*p >= '0' && *p <= '9')
                    spec += *p++;
            }
        }
        // Length letters.
        enum { None, Char, Short, Long, LongLong, Max, Size, Diff, LongDouble } size = None;
        if (p[0] == 'h' && p[1] == 'h') {
            size = Char;
            p += 2;
        } else if (p[0] == 'l' && p[1] == 'l') {
            size = LongLong;
            p += 2;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            size = LongLong;
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        } else if (*p == 'h') {
            size = Short;
            ++p;
        } else if (*p == 'l') {
            size = Long;
            ++p;
        } else if (*p == 'q') {
            size = LongLong;
            ++p;
        } else if (*p == 'j') {
            size = Max;
            ++p;
        } else if (*p == 'z') {
            size = Size;
            ++p;
        } else if (*p == 't') {
            size = Diff;
            ++p;
        } else if (*p == 'L') {
            size = LongDouble;
            ++p;
        }
        char conv = *p;
        if (!conv) {
            ok = false;
            break;
        }
        ++p;
        switch (conv) {
        case 's':
        case 'S': {
            uint32_t id = va_arg(ap, unsigned int);
            std::string text;
            LoadResourceText(id, text);
            ok = AppendOneStar(out, spec + "s", stars, starCount, text.c_str());
            break;
        }
        case 'c':
        case 'C':
            ok = AppendOneStar(out, spec + "c", stars, starCount, va_arg(ap, int));
            break;
        case 'd':
        case 'i':
            switch (size) {
            case Long:
                ok = AppendOneStar(out, spec + "ld", stars, starCount, va_arg(ap, long));
                break;
            case LongLong:
                ok = AppendOneStar(out, spec + "lld", stars, starCount, va_arg(ap, long long));
                break;
            case Max:
                ok = AppendOneStar(out, spec + "jd", stars, starCount, va_arg(ap, intmax_t));
                break;
            case Size:
            case Diff:
                ok = AppendOneStar(out, spec + "td", stars, starCount, va_arg(ap, ptrdiff_t));
                break;
            case Char:
                ok = AppendOneStar(out, spec + "hhd", stars, starCount, va_arg(ap, int));
                break;
            case Short:
                ok = AppendOneStar(out, spec + "hd", stars, starCount, va_arg(ap, int));
                break;
            default:
                ok = AppendOneStar(out, spec + "d", stars, starCount, va_arg(ap, int));
                break;
            }
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
            std::string c(1, conv);
            switch (size) {
            case Long:
                ok = AppendOneStar(out, spec + "l" + c, stars, starCount, va_arg(ap, unsigned long));
                break;
            case LongLong:
                ok = AppendOneStar(out, spec + "ll" + c, stars, starCount, va_arg(ap, unsigned long long));
                break;
            case Max:
                ok = AppendOneStar(out, spec + "j" + c, stars, starCount, va_arg(ap, uintmax_t));
                break;
            case Size:
            case Diff:
                ok = AppendOneStar(out, spec + "z" + c, stars, starCount, va_arg(ap, size_t));
                break;
            case Char:
                ok = AppendOneStar(out, spec + "hh" + c, stars, starCount, va_arg(ap, unsigned int));
                break;
            case Short:
                ok = AppendOneStar(out, spec + "h" + c, stars, starCount, va_arg(ap, unsigned int));
                break;
            default:
                ok = AppendOneStar(out, spec + c, stars, starCount, va_arg(ap, unsigned int));
                break;
            }
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (size == LongDouble)
                ok = AppendOneStar(out, spec + "L" + conv, stars, starCount, va_arg(ap, long double));
            else
                ok = AppendOneStar(out, spec + conv, stars, starCount, va_arg(ap, double));
            break;
        case 'p':
            ok = AppendOneStar(out, spec + "p", stars, starCount, va_arg(ap, void*));
            break;
        default:
            // %n and unknown conversions: refused.
            (void)start;
            ok = false;
            break;
        }
    }
    va_end(ap);
    return ok && out.size() < static_cast<size_t>(kFormatLimit);
}
#pragma GCC diagnostic pop

}

int32_t RKString::FormatResourceTextsV(uint32_t resourceId, va_list args)
{
    std::string format;
    if (!LoadResourceText(resourceId, format))
        return -1;
    std::string out;
    if (!ExpandResourceFormat(format.c_str(), args, out))
        return -1;
    *this = out.c_str();
    return m_length;
}

RKString RKFormatString(const char* format, ...)
{
    RKString s;
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
    return s;
}

RKString RKFormatResourceString(uint32_t resourceId, ...)
{
    RKString s;
    std::string format;
    if (!LoadResourceText(resourceId, format) || HasCountConversion(format.c_str()))
        return s;
    va_list args;
    va_start(args, resourceId);
    s.FormatV(format.c_str(), args);
    va_end(args);
    return s;
}

// --- resources and system texts ------------------------------------------------

bool RKString::LoadResource(uint32_t resourceId)
{
    RKSysInstance module = nullptr;
    if (!RKGetCurrentResourceInstance(module))
        return false;
    return LoadString(module, resourceId);
}

bool RKString::LoadString(RKSysInstance module, uint32_t resourceId)
{
    char buffer[kResourceLimit];
    RKSysLoadString(module, resourceId, buffer, kResourceLimit);
    *this = buffer;
    return m_length > 0;
}

void RKString::FormatSystemError(int32_t code)
{
    if (code == 0)
        code = RKSysGetLastError();
    std::string text;
    if (RKSysFormatErrorMessage(code, text))
        *this = text.c_str();
    int32_t n = m_length;
    while (n > 0 && m_text[n - 1] == '\n')
        --n;
    while (n > 0 && m_text[n - 1] == '\r')
        --n;
    if (n != m_length)
        SetBuffer(std::string(GetText(), static_cast<size_t>(n)).c_str(), n);
}

void RKString::LoadDialogItemText(void* dialog, int32_t controlId)
{
    Empty();
    char buffer[1000];
    RKSysGetDialogItemText(dialog, controlId, buffer, sizeof buffer);
    *this = buffer;
}

RKBSTR RKString::ToBSTR() const
{
    if (!m_text)
        return nullptr;
    int n = RKSysMultiByteToWideChar(RK_CP_ACP, m_text, m_length, nullptr, 0);
    if (n <= 0 && m_length > 0)
        return nullptr;
    RKBSTR result = RKSysAllocStringLen(nullptr, static_cast<uint32_t>(n > 0 ? n : 0));
    if (!result)
        return nullptr;
    if (n > 0 && RKSysMultiByteToWideChar(RK_CP_ACP, m_text, m_length, result, n) != n) {
        RKSysFreeString(result);
        return nullptr;
    }
    return result;
}

// --- searching -----------------------------------------------------------------

int32_t RKString::Find(const char* text, int32_t start, bool ignoreCase) const
{
    if (!text || start < 0)
        return -1;
    int32_t m = Length(text);
    if (m > m_length || start > m_length - m)
        return -1;
    const char* s = GetText();
    for (int32_t i = start; i <= m_length - m; ++i)
        if (SameBytes(s + i, text, m, ignoreCase))
            return i;
    return -1;
}

int32_t RKString::FindChar(char c, int32_t start, bool ignoreCase) const
{
    char text[2] = {c, 0};
    return Find(text, start, ignoreCase);
}

int32_t RKString::ReverseFind(const char* text, int32_t start, bool ignoreCase) const
{
    if (!text)
        return -1;
    int32_t m = Length(text);
    if (m > m_length)
        return -1;
    int32_t s = start;
    if (s < 0 || s > m_length - m)
        s = m_length - m;
    const char* str = GetText();
    for (int32_t i = s; i >= 0; --i)
        if (SameBytes(str + i, text, m, ignoreCase))
            return i;
    return -1;
}

int32_t RKString::ReverseFindChar(char c, int32_t start, bool ignoreCase) const
{
    char text[2] = {c, 0};
    return ReverseFind(text, start, ignoreCase);
}

// --- substrings ----------------------------------------------------------------

RKString RKString::Left(int32_t count) const
{
    if (count < 0)
        count = 0;
    if (count >= m_length)
        return *this;
    return RKString(GetText(), count);
}

RKString RKString::Right(int32_t count) const
{
    if (count < 0)
        count = 0;
    if (count >= m_length)
        return *this;
    return RKString(GetText() + (m_length - count), count);
}

RKString RKString::Mid(int32_t start, int32_t count) const
{
    if (start < 0)
        start = 0;
    if (count < 0)
        count = 0;
    if (start >= m_length)
        return RKString();
    if (count == 0 || count > m_length - start)
        count = m_length - start;
    return RKString(GetText() + start, count);
}

RKString RKString::ToUpperCopy() const
{
    RKString s(*this);
    s.MakeUpper();
    return s;
}

RKString RKString::ToLowerCopy() const
{
    RKString s(*this);
    s.MakeLower();
    return s;
}

RKString RKString::Reverse() const
{
    RKString s(*this);
    for (int32_t i = 0, j = m_length - 1; i < j; ++i, --j)
        std::swap(s.m_text[i], s.m_text[j]);
    return s;
}

// --- splitting -----------------------------------------------------------------

int32_t RKString::GetToken(char separator, RKString& out, int32_t start) const
{
    if (start < 0)
        start = 0;
    if (start >= m_length) {
        out.Empty();
        return m_length + 1;
    }
    const char* s = GetText();
    int32_t i = start;
    while (i < m_length && s[i] != separator)
        ++i;
    RKString token(s + start, i - start);
    out.Swap(token);
    return i < m_length ? i + 1 : m_length + 1;
}

bool RKString::SplitToken(RKString& out, const char* separators)
{
    if (m_length == 0)
        return false;
    int32_t i = 0;
    while (i < m_length && !InSet(m_text[i], separators))
        ++i;
    RKString before(m_text, i);
    RKString after = Mid(i + 1);
    out.Swap(before);
    Swap(after);
    return true;
}

// --- changing in place ---------------------------------------------------------

bool RKString::Replace(const char* find, const char* with, int16_t count)
{
    if (m_length == 0 || !find || !*find)
        return false;
    int32_t m = Length(find);
    int32_t at = Find(find, 0, false);
    if (at < 0)
        return false;
    const char* replacement = with ? with : "";
    std::string out;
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

bool RKString::ReplaceChar(char find, char with)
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

bool RKString::ReplaceAnyChar(const char* set, char with)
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

bool RKString::RemoveChar(char c)
{
    char set[2] = {c, 0};
    return RemoveAnyChar(set);
}

bool RKString::RemoveAnyChar(const char* set)
{
    if (!m_text)
        return false;
    std::string out;
    out.reserve(static_cast<size_t>(m_length));
    for (int32_t i = 0; i < m_length; ++i)
        if (!InSet(m_text[i], set))
            out += m_text[i];
    int32_t n = static_cast<int32_t>(out.size());
    Install(n > 0 ? NewBuffer(out.data(), n).release() : nullptr, n);
    return true;
}

void RKString::ControlsToSpaces()
{
    for (int32_t i = 0; i < m_length; ++i)
        if (static_cast<unsigned char>(m_text[i]) < 0x20)
            m_text[i] = ' ';
}

void RKString::MakeUpper()
{
    for (int32_t i = 0; i < m_length; ++i)
        m_text[i] = RKSysAsciiUpper(m_text[i]);
}

void RKString::MakeLower()
{
    for (int32_t i = 0; i < m_length; ++i)
        m_text[i] = RKSysAsciiLower(m_text[i]);
}

bool RKString::ReplaceBetween(char first, char second, const char* text, int16_t n)
{
    if (!m_text || n < 0)
        return false;
    auto nth = [&](char c) -> int32_t {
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
    std::string out(m_text, static_cast<size_t>(a));
    if (text)
        out += text;
    out.append(m_text + b + 1, static_cast<size_t>(m_length - b - 1));
    int32_t len = CheckedLength(out.size());
    Install(len > 0 ? NewBuffer(out.data(), len).release() : nullptr, len);
    return true;
}

namespace {
bool EndsWith(const RKString& s, const char* suffix, int32_t m, bool caseSensitive)
{
    return m <= s.GetLength() && SameBytes(s.GetText() + (s.GetLength() - m), suffix, m, !caseSensitive);
}
}

bool RKString::EnsureSuffix(const char* suffix, bool caseSensitive)
{
    int32_t m = Length(suffix);
    if (m == 0 || EndsWith(*this, suffix, m, caseSensitive))
        return false;
    *this += suffix;
    return true;
}

bool RKString::RemoveSuffix(const char* suffix, bool caseSensitive)
{
    int32_t m = Length(suffix);
    if (m == 0 || !EndsWith(*this, suffix, m, caseSensitive))
        return false;
    RKString kept(GetText(), m_length - m);
    Swap(kept);
    return true;
}

bool RKString::RemovePrefix(const char* prefix, bool caseSensitive)
{
    int32_t m = Length(prefix);
    if (m == 0 || m > m_length || !SameBytes(GetText(), prefix, m, !caseSensitive))
        return false;
    RKString rest = Mid(m);
    if (m == m_length)
        rest.Empty();
    Swap(rest);
    return true;
}

bool RKString::RemoveEnclosing(const char* text, bool caseSensitive)
{
    RKString copy(*this);
    if (!copy.RemovePrefix(text, caseSensitive) || !copy.RemoveSuffix(text, caseSensitive))
        return false;
    Swap(copy);
    return true;
}

void RKString::AppendPath(const char* component)
{
    if (!component || !*component)
        return;
    if (component[0] != '\\')
        EnsureSuffix("\\", true);
    *this += component;
}
