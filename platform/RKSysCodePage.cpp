#include "platform/RKSysCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/RKSysError.h"

namespace {

struct RKSysDecomposition {
    char16_t unit;
    uint8_t count;
    char16_t parts[4];
};
#include "platform/tables/RKSysDecompositions.inc"

// Default ANSI and OEM code pages of Windows locales, as documented. Rows
// with a sublanguage come before the primary-language row they refine.
struct RKSysLocalePages {
    uint16_t lcid;
    uint16_t ansi;
    uint16_t oem;
};
constexpr RKSysLocalePages kRKSysLocalePages[] = {
    {0x0401, 1256, 720}, {0x0402, 1251, 866}, {0x0403, 1252, 850}, {0x0404, 950, 950},  {0x0804, 936, 936},
    {0x0C04, 950, 950},  {0x1004, 936, 936},  {0x1404, 950, 950},  {0x0405, 1250, 852}, {0x0406, 1252, 850},
    {0x0407, 1252, 850}, {0x0408, 1253, 737}, {0x0409, 1252, 437}, {0x0809, 1252, 850}, {0x0C09, 1252, 850},
    {0x1009, 1252, 850}, {0x1409, 1252, 850}, {0x1809, 1252, 850}, {0x1C09, 1252, 437}, {0x2009, 1252, 850},
    {0x2409, 1252, 850}, {0x2809, 1252, 850}, {0x2C09, 1252, 850}, {0x3009, 1252, 437}, {0x3409, 1252, 437},
    {0x040A, 1252, 850}, {0x040B, 1252, 850}, {0x040C, 1252, 850}, {0x040D, 1255, 862}, {0x040E, 1250, 852},
    {0x040F, 1252, 850}, {0x0410, 1252, 850}, {0x0411, 932, 932},  {0x0412, 949, 949},  {0x0413, 1252, 850},
    {0x0414, 1252, 850}, {0x0415, 1250, 852}, {0x0416, 1252, 850}, {0x0417, 1252, 850}, {0x0418, 1250, 852},
    {0x0419, 1251, 866}, {0x041A, 1250, 852}, {0x081A, 1250, 852}, {0x0C1A, 1251, 855}, {0x041B, 1250, 852},
    {0x041C, 1250, 852}, {0x041D, 1252, 850}, {0x041E, 874, 874},  {0x041F, 1254, 857}, {0x0420, 1256, 720},
    {0x0421, 1252, 850}, {0x0422, 1251, 866}, {0x0423, 1251, 866}, {0x0424, 1250, 852}, {0x0425, 1257, 775},
    {0x0426, 1257, 775}, {0x0427, 1257, 775}, {0x0429, 1256, 720}, {0x042A, 1258, 1258}, {0x042C, 1254, 857},
    {0x082C, 1251, 866}, {0x042D, 1252, 850}, {0x042F, 1251, 866}, {0x0436, 1252, 850}, {0x0438, 1252, 850},
    {0x043E, 1252, 850}, {0x043F, 1251, 866}, {0x0440, 1251, 866}, {0x0441, 1252, 437}, {0x0443, 1254, 857},
    {0x0843, 1251, 866}, {0x0444, 1251, 866}, {0x0450, 1251, 866}, {0x0456, 1252, 850}, {0x0483, 1252, 850},
};

constexpr char16_t kReplacement = 0xFFFD;

// Bytes 0x80-0x9F of code page 1252; the five it leaves undefined map to the
// C1 controls of the same value, as the original system maps them.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct CodePage {
    uint32_t number = 0;
    bool utf8 = false;
    bool multibyte = false; // decoded through iconv on every call
    std::string iconvName;
    char16_t toWide[256] = {};
    std::vector<int16_t> fromWide; // single-byte pages: unit -> byte, -1 none
};

bool IconvConvert(const std::string& from, const std::string& to, const char* in, size_t inLen, std::string& out,
                  bool stopOnError)
{
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    char buffer[1024];
    char* src = const_cast<char*>(in);
    size_t left = inLen;
    bool ok = true;
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            ok = false;
            if (stopOnError)
                break;
            // Skip one undecodable byte and mark it.
            out.append("\xFD\xFF", 2);
            ++src;
            --left;
        }
    }
    // Pages that combine letters with following marks (1255, 1258) hold the
    // last letter back until the end of the input.
    char* dst = buffer;
    size_t room = sizeof buffer;
    if (iconv(cd, nullptr, nullptr, &dst, &room) != static_cast<size_t>(-1))
        out.append(buffer, static_cast<size_t>(dst - buffer));
    iconv_close(cd);
    return ok;
}

void BuildSingleByteReverse(CodePage& page)
{
    page.fromWide.assign(65536, -1);
    // Later bytes must not hide earlier ones: keep the first byte of a unit.
    for (int b = 255; b >= 0; --b)
        if (page.toWide[b] != kReplacement)
            page.fromWide[page.toWide[b]] = static_cast<int16_t>(b);
}

std::unique_ptr<CodePage> LoadPage(uint32_t number)
{
    auto page = std::make_unique<CodePage>();
    page->number = number;
    if (number == RK_CP_UTF8) {
        page->utf8 = true;
        return page;
    }
    if (number == 1252) {
        for (int b = 0; b < 256; ++b)
            page->toWide[b] = (b >= 0x80 && b < 0xA0) ? k1252High[b - 0x80] : static_cast<char16_t>(b);
        BuildSingleByteReverse(*page);
        return page;
    }
    if (number == 42) {
        // The symbol page: printable bytes sit in the private area from
        // U+F020, control bytes stand for themselves.
        for (int b = 0; b < 256; ++b)
            page->toWide[b] = b < 0x20 ? static_cast<char16_t>(b) : static_cast<char16_t>(0xF000 + b);
        BuildSingleByteReverse(*page);
        return page;
    }
    if (number == 0 || number > 65535)
        return nullptr;
    page->iconvName = "CP" + std::to_string(number);
    iconv_t probe = iconv_open("UTF-16LE", page->iconvName.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    iconv_close(probe);
    static const uint32_t kDoubleByte[] = {932, 936, 949, 950, 1361};
    for (uint32_t d : kDoubleByte)
        if (d == number)
            page->multibyte = true;
    if (page->multibyte)
        return page;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        std::string out;
        if (IconvConvert(page->iconvName, "UTF-16LE", &in, 1, out, true) && out.size() == 2)
            page->toWide[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                    (static_cast<unsigned char>(out[1]) << 8));
        else
            page->toWide[b] = b < 0x80 ? static_cast<char16_t>(b) : kReplacement;
    }
    BuildSingleByteReverse(*page);
    return page;
}

std::mutex g_pagesLock;
std::map<uint32_t, std::unique_ptr<CodePage>>& Pages()
{
    static std::map<uint32_t, std::unique_ptr<CodePage>> pages;
    return pages;
}

const CodePage* GetPage(uint32_t number)
{
    std::lock_guard<std::mutex> lock(g_pagesLock);
    auto& pages = Pages();
    auto it = pages.find(number);
    if (it != pages.end())
        return it->second.get();
    auto page = LoadPage(number);
    const CodePage* result = page.get();
    if (page)
        pages.emplace(number, std::move(page));
    return result;
}

std::atomic<uint32_t> g_acp{0};

uint32_t InitialAcp()
{
    if (const char* e = std::getenv("RK_CODEPAGE")) {
        uint32_t n = static_cast<uint32_t>(std::strtoul(e, nullptr, 10));
        if (n && GetPage(n))
            return n;
    }
    return 1252;
}

const CodePage* Resolve(uint32_t number)
{
    return GetPage(number == RK_CP_ACP ? RKSysGetACP() : number);
}

// UTF-8 decoding; each ill-formed subsequence becomes one U+FFFD.
void DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out)
{
    size_t i = 0;
    while (i < n) {
        unsigned c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        int extra;
        unsigned cp;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool bad = false;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n) {
                bad = true;
                break;
            }
            unsigned d = s[j];
            unsigned l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
            if (d < l || d > h) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        if (bad) {
            out.push_back(kReplacement);
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i = j;
    }
}

void EncodeUtf8(const char16_t* s, size_t n, std::string& out)
{
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

void Decode(const CodePage& page, const char* s, size_t n, std::u16string& out)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    if (page.utf8) {
        DecodeUtf8(u, n, out);
    } else if (page.multibyte) {
        std::string bytes;
        IconvConvert(page.iconvName, "UTF-16LE", s, n, bytes, false);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    } else {
        for (size_t i = 0; i < n; ++i)
            out.push_back(page.toWide[u[i]]);
    }
}

void Encode(const CodePage& page, const char16_t* s, size_t n, char defaultChar, std::string& out, int& replaced)
{
    if (page.utf8) {
        EncodeUtf8(s, n, out);
        return;
    }
    if (page.multibyte) {
        // One unit at a time so that each unmappable character is counted.
        for (size_t i = 0; i < n; ++i) {
            size_t len = (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < n) ? 2 : 1;
            std::string bytes;
            if (IconvConvert("UTF-16LE", page.iconvName, reinterpret_cast<const char*>(s + i), len * 2, bytes, true) &&
                !bytes.empty()) {
                out += bytes;
            } else {
                out.push_back(defaultChar);
                ++replaced;
            }
            i += len - 1;
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        int16_t b = page.fromWide[s[i]];
        if (b >= 0) {
            out.push_back(static_cast<char>(b));
        } else {
            if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
                ++i; // a pair is one character
            out.push_back(defaultChar);
            ++replaced;
        }
    }
}

template <typename Unit>
int CopyOut(const std::basic_string<Unit>& result, Unit* target, int capacity)
{
    if (capacity == 0)
        return static_cast<int>(result.size());
    if (!target || capacity < 0 || static_cast<size_t>(capacity) < result.size()) {
        RKSysSetLastError(ERANGE);
        return 0;
    }
    std::memcpy(target, result.data(), result.size() * sizeof(Unit));
    return static_cast<int>(result.size());
}

size_t WideLength(const char16_t* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

} // namespace

uint32_t RKSysGetACP()
{
    uint32_t cp = g_acp.load(std::memory_order_relaxed);
    if (cp == 0) {
        cp = InitialAcp();
        g_acp.store(cp);
    }
    return cp;
}

bool RKSysSetACP(uint32_t codePage)
{
    if (!GetPage(codePage))
        return false;
    g_acp.store(codePage);
    return true;
}

bool RKSysIsValidCodePage(uint32_t codePage)
{
    return GetPage(codePage) != nullptr;
}

int RKSysMultiByteToWideChar(uint32_t codePage, const char* source, int sourceLength, char16_t* target, int capacity,
                             uint32_t flags)
{
    const CodePage* page = Resolve(codePage);
    if (!page || !source || sourceLength == 0 || sourceLength < -1 || capacity < 0) {
        RKSysSetLastError(EINVAL);
        return 0;
    }
    size_t n = sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
    std::u16string result;
    result.reserve(n);
    Decode(*page, source, n, result);
    if ((flags & RK_MB_COMPOSITE) && (flags & RK_MB_PRECOMPOSED)) {
        RKSysSetLastError(EINVAL); // the two forms exclude each other
        return 0;
    }
    if (flags & RK_MB_COMPOSITE) {
        std::u16string decomposed;
        decomposed.reserve(result.size());
        char16_t parts[4];
        for (char16_t unit : result) {
            const int count = RKSysDecompose(unit, parts);
            if (count == 0)
                decomposed.push_back(unit);
            else
                decomposed.append(parts, size_t(count));
        }
        result.swap(decomposed);
    }
    return CopyOut(result, target, capacity);
}

int RKSysWideCharToMultiByte(uint32_t codePage, const char16_t* source, int sourceLength, char* target, int capacity,
                             const char* defaultChar, int* replaced)
{
    const CodePage* page = Resolve(codePage);
    if (!page || !source || sourceLength == 0 || sourceLength < -1 || capacity < 0) {
        RKSysSetLastError(EINVAL);
        return 0;
    }
    size_t n = sourceLength == -1 ? WideLength(source) + 1 : static_cast<size_t>(sourceLength);
    std::string result;
    result.reserve(n);
    int count = 0;
    Encode(*page, source, n, defaultChar ? *defaultChar : '?', result, count);
    if (replaced)
        *replaced = count;
    return CopyOut(result, target, capacity);
}

int RKSysDecompose(char16_t unit, char16_t out[4])
{
    // Hangul syllables: leading consonant, vowel and an optional trailing one.
    if (unit >= 0xAC00 && unit <= 0xD7A3) {
        const int index = unit - 0xAC00;
        out[0] = char16_t(0x1100 + index / (21 * 28));
        out[1] = char16_t(0x1161 + (index % (21 * 28)) / 28);
        if (index % 28 == 0)
            return 2;
        out[2] = char16_t(0x11A7 + index % 28);
        return 3;
    }
    const RKSysDecomposition* begin = kRKSysDecompositions;
    const RKSysDecomposition* end = begin + sizeof kRKSysDecompositions / sizeof kRKSysDecompositions[0];
    const RKSysDecomposition* at =
        std::lower_bound(begin, end, unit, [](const RKSysDecomposition& d, char16_t u) { return d.unit < u; });
    if (at == end || at->unit != unit)
        return 0;
    std::copy(at->parts, at->parts + at->count, out);
    return at->count;
}

bool RKSysCodePagesOfLocale(uint32_t lcid, uint32_t* ansi, uint32_t* oem)
{
    const RKSysLocalePages* found = nullptr;
    for (const RKSysLocalePages& row : kRKSysLocalePages)
        if (row.lcid == (lcid & 0xFFFF)) {
            found = &row;
            break;
        }
    if (!found)
        for (const RKSysLocalePages& row : kRKSysLocalePages)
            if ((row.lcid & 0x3FF) == (lcid & 0x3FF) && (row.lcid & 0xFC00) == 0x0400) {
                found = &row;
                break;
            }
    if (ansi)
        *ansi = found ? found->ansi : 0;
    if (oem)
        *oem = found ? found->oem : 0;
    return found != nullptr;
}

std::u16string RKSysAnsiToUtf16(std::string_view text)
{
    std::u16string out;
    if (const CodePage* page = Resolve(RK_CP_ACP))
        Decode(*page, text.data(), text.size(), out);
    return out;
}

std::string RKSysUtf16ToAnsi(std::u16string_view text, int* replaced)
{
    std::string out;
    int count = 0;
    if (const CodePage* page = Resolve(RK_CP_ACP))
        Encode(*page, text.data(), text.size(), '?', out, count);
    if (replaced)
        *replaced = count;
    return out;
}

std::string RKSysAnsiToUtf8(std::string_view text)
{
    return RKSysUtf16ToUtf8(RKSysAnsiToUtf16(text));
}

std::string RKSysUtf8ToAnsi(std::string_view text, int* replaced)
{
    return RKSysUtf16ToAnsi(RKSysUtf8ToUtf16(text), replaced);
}

std::string RKSysUtf16ToUtf8(std::u16string_view text)
{
    std::string out;
    EncodeUtf8(text.data(), text.size(), out);
    return out;
}

std::u16string RKSysUtf8ToUtf16(std::string_view text)
{
    std::u16string out;
    DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
    return out;
}

char16_t RKSysWideUpper(char16_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A alternates upper, lower, with a shifted run from 0x139.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : static_cast<char16_t>(c - 1);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if (c == 0x192)
        return 0x191;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F)
        return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 80);
    if (c >= 0x490 && c <= 0x4BF)
        return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    return c;
}

char16_t RKSysWideLower(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    }
    if (c == 0x191)
        return 0x192;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    if (c >= 0x490 && c <= 0x4BF)
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    return c;
}

namespace {
unsigned char MapCase(unsigned char c, bool upper)
{
    if (c < 0x80)
        return static_cast<unsigned char>(upper ? RKSysAsciiUpper(static_cast<char>(c)) : RKSysAsciiLower(static_cast<char>(c)));
    const CodePage* page = Resolve(RK_CP_ACP);
    if (!page || page->multibyte || page->utf8)
        return c;
    char16_t w = page->toWide[c];
    char16_t m = upper ? RKSysWideUpper(w) : RKSysWideLower(w);
    if (m == w)
        return c;
    int16_t b = page->fromWide[m];
    return b >= 0 ? static_cast<unsigned char>(b) : c;
}
}

unsigned char RKSysCharUpper(unsigned char c)
{
    return MapCase(c, true);
}

unsigned char RKSysCharLower(unsigned char c)
{
    return MapCase(c, false);
}

int RKSysStrCmpNoCase(const char* a, const char* b)
{
    return RKSysStrNCmpNoCase(a, b, static_cast<size_t>(-1));
}

int RKSysStrNCmpNoCase(const char* a, const char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        int ca = static_cast<unsigned char>(RKSysAsciiLower(a[i]));
        int cb = static_cast<unsigned char>(RKSysAsciiLower(b[i]));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}

int RKSysWcsCmpNoCase(const char16_t* a, const char16_t* b)
{
    return RKSysWcsNCmpNoCase(a, b, static_cast<size_t>(-1));
}

int RKSysWcsNCmpNoCase(const char16_t* a, const char16_t* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
        int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}
