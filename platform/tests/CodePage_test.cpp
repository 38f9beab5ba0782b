#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/RKSysCodePage.h"

TEST(CodePage, Every1252ByteRoundTripsThroughUtf16)
{
    ASSERT_EQ(RKSysGetACP(), 1252u);
    char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    char16_t wide[256];
    ASSERT_EQ(RKSysMultiByteToWideChar(1252, bytes, 256, wide, 256), 256);
    EXPECT_EQ(wide[0x80], u'\u20AC');
    EXPECT_EQ(wide[0x81], u'\u0081');
    EXPECT_EQ(wide[0x9F], u'\u0178');
    EXPECT_EQ(wide[0xE9], u'\u00E9');
    char back[256];
    int replaced = -1;
    ASSERT_EQ(RKSysWideCharToMultiByte(1252, wide, 256, back, 256, nullptr, &replaced), 256);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(std::string(bytes, 256), std::string(back, 256));
}

TEST(CodePage, UnmappableCharactersBecomeTheDefaultAndAreCounted)
{
    const char16_t text[] = u"A\u0100B\u4E2D\U0001F600";
    int replaced = 0;
    std::string ansi = RKSysUtf16ToAnsi(text, &replaced);
    EXPECT_EQ(ansi, "A?B??");
    EXPECT_EQ(replaced, 3);

    char out[8];
    int n = RKSysWideCharToMultiByte(RK_CP_ACP, u"\u4E2Dx", 2, out, 8, "*", &replaced);
    EXPECT_EQ(std::string(out, n), "*x");
    EXPECT_EQ(replaced, 1);
}

TEST(CodePage, Win32CallShapes)
{
    // -1 counts the terminator; capacity 0 asks for the size.
    EXPECT_EQ(RKSysMultiByteToWideChar(RK_CP_ACP, "abc", -1, nullptr, 0), 4);
    char16_t small[2];
    EXPECT_EQ(RKSysMultiByteToWideChar(RK_CP_ACP, "abc", -1, small, 2), 0);
    EXPECT_EQ(RKSysMultiByteToWideChar(12345, "abc", -1, nullptr, 0), 0);
    EXPECT_EQ(RKSysMultiByteToWideChar(RK_CP_ACP, "abc", 0, nullptr, 0), 0);
}

TEST(CodePage, Utf8BothWays)
{
    struct Case {
        const char* utf8;
        std::u16string wide;
    } cases[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xFF", u"\uFFFD"},         // not UTF-8 at all
        {"\xE2\x82", u"\uFFFD"},     // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong
    };
    for (const Case& c : cases)
        EXPECT_EQ(RKSysUtf8ToUtf16(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(RKSysUtf16ToUtf8(u"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(RKSysUtf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");

    EXPECT_EQ(RKSysAnsiToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    int replaced = 0;
    EXPECT_EQ(RKSysUtf8ToAnsi("\xE2\x82\xAC", &replaced), "\x80");
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(RKSysUtf8ToAnsi("\xE2\x84\xA2\xE2\x88\x9E", &replaced), "\x99?");
    EXPECT_EQ(replaced, 1);
}

TEST(CodePage, CaseMappingFollowsThePageNotTheLocale)
{
    struct Case {
        unsigned char lower, upper;
    } cases[] = {{'a', 'A'}, {0xE9, 0xC9}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const Case& c : cases) {
        EXPECT_EQ(RKSysCharUpper(c.lower), c.upper);
        EXPECT_EQ(RKSysCharLower(c.upper), c.lower);
    }
    // No case partner in the page: unchanged.
    for (unsigned char c : {static_cast<unsigned char>(0xDF), static_cast<unsigned char>(0xB5),
                            static_cast<unsigned char>(0xF7), static_cast<unsigned char>('1')}) {
        EXPECT_EQ(RKSysCharUpper(c), c);
        EXPECT_EQ(RKSysCharLower(c), c);
    }
    EXPECT_EQ(RKSysAsciiUpper('\xE9'), '\xE9');
    EXPECT_LT(RKSysStrCmpNoCase("_", "a"), 0); // folded to lower case, as the runtime library does
    EXPECT_EQ(RKSysStrCmpNoCase("HeLLo", "hello"), 0);
    EXPECT_NE(RKSysStrCmpNoCase("\xC9", "\xE9"), 0);
    EXPECT_EQ(RKSysStrNCmpNoCase("abcX", "ABCy", 3), 0);
    EXPECT_EQ(RKSysWcsCmpNoCase(u"ABC", u"abc"), 0);
}

TEST(CodePage, OtherSingleBytePagesThroughIconv)
{
    if (!RKSysIsValidCodePage(1251))
        GTEST_SKIP() << "no CP1251 converter on this machine";
    char16_t w[2];
    ASSERT_EQ(RKSysMultiByteToWideChar(1251, "\xC0", 1, w, 2), 1);
    EXPECT_EQ(w[0], u'\u0410');
    ASSERT_TRUE(RKSysSetACP(1251));
    EXPECT_EQ(RKSysCharLower(0xC0), 0xE0);
    ASSERT_TRUE(RKSysSetACP(1252));
    EXPECT_FALSE(RKSysSetACP(54321));
    EXPECT_EQ(RKSysGetACP(), 1252u);
}

TEST(CodePage, SymbolPageMapsPrintableBytesIntoThePrivateArea)
{
    // Bytes from 0x20 sit at U+F020..U+F0FF; control bytes are unchanged.
    const char bytes[] = {'\t', ' ', 'A', static_cast<char>(0xFF)};
    char16_t wide[4] = {};
    ASSERT_EQ(RKSysMultiByteToWideChar(42, bytes, 4, wide, 4), 4);
    EXPECT_EQ(wide[0], u'\t');
    EXPECT_EQ(wide[1], char16_t(0xF020));
    EXPECT_EQ(wide[2], char16_t(0xF041));
    EXPECT_EQ(wide[3], char16_t(0xF0FF));
    char back[4] = {};
    int replaced = -1;
    ASSERT_EQ(RKSysWideCharToMultiByte(42, wide, 4, back, 4, nullptr, &replaced), 4);
    EXPECT_EQ(std::string(back, 4), std::string(bytes, 4));
    EXPECT_EQ(replaced, 0);
    // A plain letter is not on the page.
    const char16_t plain[] = {u'A'};
    ASSERT_EQ(RKSysWideCharToMultiByte(42, plain, 1, back, 1, nullptr, &replaced), 1);
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(RKSysIsValidCodePage(42));
}

namespace {

std::string CodePageUnitsHex(const std::u16string& text)
{
    std::string out;
    char b[8];
    for (char16_t u : text) {
        std::snprintf(b, sizeof b, "%04X", unsigned(u));
        out += b;
    }
    return out;
}

std::u16string CodePageDecode(uint32_t cp, const std::string& bytes, uint32_t flags)
{
    int n = RKSysMultiByteToWideChar(cp, bytes.data(), int(bytes.size()), nullptr, 0, flags);
    std::u16string out(size_t(n), u'\0');
    if (n > 0)
        RKSysMultiByteToWideChar(cp, bytes.data(), int(bytes.size()), out.data(), n, flags);
    return out;
}

} // namespace

TEST(CodePage, AgreesWithPythonCodecsPlainAndComposite)
{
    const char* path = std::getenv("RK_CODEPAGE_ORACLE");
    if (!path)
        GTEST_SKIP() << "RK_CODEPAGE_ORACLE is not set (run through CTest)";
    std::ifstream in(path);
    ASSERT_TRUE(in.good());
    std::string kind, hexBytes, units;
    uint32_t cp = 0;
    int lines = 0;
    while (in >> kind >> cp >> hexBytes >> units) {
        if (!RKSysIsValidCodePage(cp))
            continue;
        std::string bytes;
        for (size_t i = 0; i + 1 < hexBytes.size(); i += 2)
            bytes.push_back(char(std::stoi(hexBytes.substr(i, 2), nullptr, 16)));
        const uint32_t flags = kind == "composite" ? RK_MB_COMPOSITE : 0;
        EXPECT_EQ(CodePageUnitsHex(CodePageDecode(cp, bytes, flags)), units) << kind << " " << cp << " " << hexBytes;
        ++lines;
    }
    EXPECT_GT(lines, 500);
}

TEST(CodePage, CompositeSymbolAndLocales)
{
    // Composite: é as e and the combining acute; Hangul by formula.
    EXPECT_EQ(CodePageDecode(1252, "\xE9", RK_MB_COMPOSITE), std::u16string(u"e\u0301"));
    EXPECT_EQ(CodePageDecode(1252, "\xE9", RK_MB_PRECOMPOSED), std::u16string(u"\u00E9"));
    EXPECT_EQ(RKSysMultiByteToWideChar(1252, "a", 1, nullptr, 0, RK_MB_PRECOMPOSED | RK_MB_COMPOSITE), 0);
    char16_t parts[4];
    ASSERT_EQ(RKSysDecompose(u'\uD55C', parts), 3); // 한
    EXPECT_EQ(std::u16string(parts, 3), std::u16string(u"\u1112\u1161\u11AB"));
    EXPECT_EQ(RKSysDecompose(u'a', parts), 0);
    ASSERT_EQ(RKSysDecompose(u'\u1E69', parts), 3); // s with dot below and above
    EXPECT_EQ(std::u16string(parts, 3), std::u16string(u"s\u0323\u0307"));

    // The symbol page: printable bytes in the private area, controls as they are.
    EXPECT_EQ(CodePageDecode(RK_CP_SYMBOL, std::string("\x09\x20\xB7\xFF", 4), 0),
              std::u16string(u"\u0009\uF020\uF0B7\uF0FF"));
    const std::u16string back = u"\uF0B7\u000D";
    char bytes[4] = {};
    EXPECT_EQ(RKSysWideCharToMultiByte(RK_CP_SYMBOL, back.data(), 2, bytes, 4), 2);
    EXPECT_EQ(std::string(bytes, 2), std::string("\xB7\x0D", 2));

    struct Case {
        uint32_t lcid, ansi, oem;
        bool found;
    } cases[] = {
        {0x0409, 1252, 437, true}, {0x0809, 1252, 850, true}, {0x0419, 1251, 866, true},
        {0x0411, 932, 932, true},  {0x0C1A, 1251, 855, true}, {0x0408, 1253, 737, true},
        {0x4C0A, 1252, 850, true}, // an unlisted Spanish locale: by its language
        {0x0437, 0, 0, false},     // Georgian has no 8-bit page
    };
    for (const Case& c : cases) {
        uint32_t ansi = 1, oem = 1;
        EXPECT_EQ(RKSysCodePagesOfLocale(c.lcid, &ansi, &oem), c.found) << std::hex << c.lcid;
        EXPECT_EQ(ansi, c.ansi) << std::hex << c.lcid;
        EXPECT_EQ(oem, c.oem) << std::hex << c.lcid;
    }
}
