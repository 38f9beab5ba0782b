#include "rklib2/RKUtil2/RKString.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDialogText.h"
#include "platform/RKSysError.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKStringAlgorithms.h"

const char RKString::kEmptyText[1] = {0};

namespace {

constexpr int32_t kFormatLimit = 16384;
constexpr int32_t kResourceLimit = 256;

std::atomic<RKResourceInstanceHook> g_resourceHook{nullptr};

// Byte runs compare as the runtime library's plain forms do.
struct NarrowTraits {
    static bool Same(const char* a, const char* b, int32_t count, bool ignoreCase)
    {
        if (!ignoreCase)
            return std::memcmp(a, b, static_cast<size_t>(count)) == 0;
        return RKSysStrNCmpNoCase(a, b, static_cast<size_t>(count)) == 0;
    }
};

using Algorithms = RKStringAlgorithms<RKString, char, NarrowTraits>;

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
    Algorithms::Assign(*this, text);
}

RKString::RKString(const char* text, int32_t count)
{
    SetBuffer(text, count);
}

RKString::RKString(const RKString& other)
{
    Algorithms::Assign(*this, other);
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
    Algorithms::Assign(*this, text);
    return *this;
}

RKString& RKString::operator=(const RKString& other)
{
    Algorithms::Assign(*this, other);
    return *this;
}

RKString& RKString::operator=(RKString&& other) noexcept
{
    Algorithms::MoveAssign(*this, other);
    return *this;
}

RKString& RKString::operator=(char c)
{
    Algorithms::Assign(*this, c);
    return *this;
}

void RKString::SetBuffer(const char* source, int32_t count)
{
    Algorithms::SetBuffer(*this, source, count);
}

void RKString::Attach(char* buffer)
{
    Algorithms::Attach(*this, buffer);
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
    return Algorithms::IsValid(*this);
}

// --- appending ---------------------------------------------------------------

void RKString::AppendBytes(const char* text, int32_t count)
{
    Algorithms::Append(*this, text, count);
}

RKString& RKString::operator+=(const RKString& other)
{
    AppendBytes(other.GetText(), other.m_length);
    return *this;
}

RKString& RKString::operator+=(const char* text)
{
    AppendBytes(text, Algorithms::Length(text));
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
    return Algorithms::IsBlank(*this);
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
bool AppendOneStar(std::string& out, const std::string& conversion, const int* stars, int starCount, T value)
{
    char formatted[kFormatLimit];
    int n;
    if (starCount == 2)
        n = std::snprintf(formatted, sizeof formatted, conversion.c_str(), stars[0], stars[1], value);
    else if (starCount == 1)
        n = std::snprintf(formatted, sizeof formatted, conversion.c_str(), stars[0], value);
    else
        n = std::snprintf(formatted, sizeof formatted, conversion.c_str(), value);
    if (n < 0 || n >= kFormatLimit)
        return false;
    out.append(formatted, static_cast<size_t>(n));
    return out.size() < static_cast<size_t>(kFormatLimit);
}

enum class Length { None, Char, Short, Long, LongLong, Max, Size, Diff, LongDouble };

// The length letters of a conversion, read past.
Length ReadLength(const char*& p)
{
    static const struct {
        const char* letters;
        Length length;
    } kLetters[] = {
        {"hh", Length::Char}, {"ll", Length::LongLong}, {"I64", Length::LongLong}, {"I32", Length::None},
        {"h", Length::Short}, {"l", Length::Long},      {"q", Length::LongLong},   {"j", Length::Max},
        {"z", Length::Size},  {"t", Length::Diff},      {"L", Length::LongDouble},
    };
    for (const auto& entry : kLetters) {
        const size_t n = std::strlen(entry.letters);
        if (std::strncmp(p, entry.letters, n) == 0) {
            p += n;
            return entry.length;
        }
    }
    return Length::None;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// An integer conversion by its length: the argument taken as its type
// names, signed or not; sizes and differences as ptrdiff_t when signed, as
// size_t when not.
template <bool Signed>
bool AppendInteger(std::string& out, const std::string& conversion, char conv, Length size, const int* stars,
                   int starCount, va_list& ap)
{
    using Int = std::conditional_t<Signed, int, unsigned int>;
    using Long = std::conditional_t<Signed, long, unsigned long>;
    using LongLong = std::conditional_t<Signed, long long, unsigned long long>;
    using Max = std::conditional_t<Signed, intmax_t, uintmax_t>;
    using SizeType = std::conditional_t<Signed, ptrdiff_t, size_t>;
    const std::string c(1, conv);
    switch (size) {
    case Length::Long:
        return AppendOneStar(out, conversion + "l" + c, stars, starCount, va_arg(ap, Long));
    case Length::LongLong:
        return AppendOneStar(out, conversion + "ll" + c, stars, starCount, va_arg(ap, LongLong));
    case Length::Max:
        return AppendOneStar(out, conversion + "j" + c, stars, starCount, va_arg(ap, Max));
    case Length::Size:
    case Length::Diff:
        return AppendOneStar(out, conversion + (Signed ? "t" : "z") + c, stars, starCount, va_arg(ap, SizeType));
    case Length::Char:
        return AppendOneStar(out, conversion + "hh" + c, stars, starCount, va_arg(ap, Int));
    case Length::Short:
        return AppendOneStar(out, conversion + "h" + c, stars, starCount, va_arg(ap, Int));
    default:
        return AppendOneStar(out, conversion + c, stars, starCount, va_arg(ap, Int));
    }
}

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
        std::string conversion = "%";
        int stars[2] = {0, 0};
        int starCount = 0;
        while (*p && std::strchr("-+ #0", *p))
            conversion += *p++;
        // A width or a precision: a star takes an int argument.
        auto number = [&] {
            if (*p == '*') {
                stars[starCount++] = va_arg(ap, int);
                conversion += *p++;
            } else {
                while (*p >= '0' && *p <= '9')
                    conversion += *p++;
            }
        };
        number();
        if (*p == '.') {
            conversion += *p++;
            number();
        }
        // Length letters.
        const Length size = ReadLength(p);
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
            ok = AppendOneStar(out, conversion + "s", stars, starCount, text.c_str());
            break;
        }
        case 'c':
        case 'C':
            ok = AppendOneStar(out, conversion + "c", stars, starCount, va_arg(ap, int));
            break;
        case 'd':
        case 'i':
            ok = AppendInteger<true>(out, conversion, 'd', size, stars, starCount, ap);
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            ok = AppendInteger<false>(out, conversion, conv, size, stars, starCount, ap);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (size == Length::LongDouble)
                ok = AppendOneStar(out, conversion + "L" + conv, stars, starCount, va_arg(ap, long double));
            else
                ok = AppendOneStar(out, conversion + conv, stars, starCount, va_arg(ap, double));
            break;
        case 'p':
            ok = AppendOneStar(out, conversion + "p", stars, starCount, va_arg(ap, void*));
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
    return Algorithms::Find(*this, text, start, ignoreCase);
}

int32_t RKString::FindChar(char c, int32_t start, bool ignoreCase) const
{
    char text[2] = {c, 0};
    return Find(text, start, ignoreCase);
}

int32_t RKString::ReverseFind(const char* text, int32_t start, bool ignoreCase) const
{
    return Algorithms::ReverseFind(*this, text, start, ignoreCase);
}

int32_t RKString::ReverseFindChar(char c, int32_t start, bool ignoreCase) const
{
    char text[2] = {c, 0};
    return ReverseFind(text, start, ignoreCase);
}

// --- substrings ----------------------------------------------------------------

RKString RKString::Left(int32_t count) const
{
    return Algorithms::Left(*this, count);
}

RKString RKString::Right(int32_t count) const
{
    return Algorithms::Right(*this, count);
}

RKString RKString::Mid(int32_t start, int32_t count) const
{
    return Algorithms::Mid(*this, start, count);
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
    return Algorithms::GetToken(*this, separator, out, start);
}

bool RKString::SplitToken(RKString& out, const char* separators)
{
    return Algorithms::SplitToken(*this, out, separators);
}

// --- changing in place ---------------------------------------------------------

bool RKString::Replace(const char* find, const char* with, int16_t count)
{
    return Algorithms::Replace(*this, find, with, count);
}

bool RKString::ReplaceChar(char find, char with)
{
    return Algorithms::ReplaceChar(*this, find, with);
}

bool RKString::ReplaceAnyChar(const char* set, char with)
{
    return Algorithms::ReplaceAnyChar(*this, set, with);
}

bool RKString::RemoveChar(char c)
{
    char set[2] = {c, 0};
    return RemoveAnyChar(set);
}

bool RKString::RemoveAnyChar(const char* set)
{
    return Algorithms::RemoveAnyChar(*this, set);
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
    return Algorithms::ReplaceBetween(*this, first, second, text, n);
}

bool RKString::EnsureSuffix(const char* suffix, bool caseSensitive)
{
    return Algorithms::EnsureSuffix(*this, suffix, caseSensitive);
}

bool RKString::RemoveSuffix(const char* suffix, bool caseSensitive)
{
    return Algorithms::RemoveSuffix(*this, suffix, caseSensitive);
}

bool RKString::RemovePrefix(const char* prefix, bool caseSensitive)
{
    return Algorithms::RemovePrefix(*this, prefix, caseSensitive);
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
    Algorithms::AppendPath(*this, component);
}
