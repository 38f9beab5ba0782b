#include <gtest/gtest.h>

#include <string>

#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKWideString.h"

namespace {
std::string Bytes(const RKString& s)
{
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}
}

TEST(Encoding, UrlFormEncodingBothWays)
{
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // Each pair encodes to the right and decodes back; only letters, digits
    // and the space (as "+") pass unescaped.
    const Case cases[] = {
        {"a b&c", "a+b%26c"}, {"a b", "a+b"}, {"\xE9", "%E9"}, {"plain", "plain"}, {"x-y_z.", "x%2Dy%5Fz%2E"}, {"", ""},
    };
    for (const Case& c : cases) {
        RKString s(c.plain);
        s.URLEncode();
        EXPECT_EQ(Bytes(s), c.encoded) << c.plain;
        RKString t;
        t.URLEncode(c.plain);
        EXPECT_EQ(Bytes(t), c.encoded) << c.plain;
        RKString d;
        d.URLDecode(c.encoded);
        EXPECT_EQ(Bytes(d), c.plain) << c.encoded;
    }
    struct DecodeCase {
        const char* encoded;
        const char* decoded;
    };
    const DecodeCase decodes[] = {
        {"50%", "50"},       // a cut-off escape ends the text
        {"50%4", "50"},      //
        {"a%00b", "ab"},     // an escape of 0 is dropped
        {"%4g!", "@!"},      // non-hex characters count 0 in their place
        {"x%2541", "x%41"},  // decoded once
        {"++", "  "},
    };
    for (const DecodeCase& c : decodes) {
        RKString s(c.encoded);
        s.URLDecode();
        EXPECT_EQ(Bytes(s), c.decoded) << c.encoded;
    }
    RKString none;
    none.URLEncode();
    EXPECT_FALSE(none.HasBuffer());
}

TEST(Encoding, PercentEncodingByTheUnsafeSet)
{
    EXPECT_EQ(Bytes(RKString("a b/c").PercentEncode()), "a%20b%2Fc");
    EXPECT_EQ(Bytes(RKString("~{|}\x7F\xE9").PercentEncode()), "%7E%7B%7C%7D%7F%E9");
    EXPECT_EQ(Bytes(RKString("-._AZaz09()*'").PercentEncode()), "-._AZaz09()*'");
    const char* unsafe = "\"<>%\\^[]`+$,@:;/!#?=&";
    EXPECT_EQ(std::strlen(unsafe), 21u);
    for (const char* p = unsafe; *p; ++p)
        EXPECT_TRUE(RKIsUnsafeURLChar(*p)) << *p;
    EXPECT_TRUE(RKIsUnsafeURLChar('\n'));
    EXPECT_FALSE(RKIsUnsafeURLChar('z'));

    struct Case {
        const char* encoded;
        const char* decoded;
    };
    const Case cases[] = {{"a%20b%2fc", "a b/c"}, {"a+b", "a+b"}, {"50%", "50"}, {"%zz", "%zz"}, {"%00x", "x"}};
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(RKString(c.encoded).PercentDecode()), c.decoded) << c.encoded;

    EXPECT_EQ(Bytes(RKPercentHex('\x0A')), "%0A");
    EXPECT_EQ(Bytes(RKByteToBase('\xFF', 16)), "FF");
    EXPECT_EQ(Bytes(RKByteToBase('\x05', 16)), "05");
    EXPECT_EQ(Bytes(RKByteToBase('\x05', 2)), "101");
}

TEST(Encoding, HexToInt)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {{"ff", 255}, {"1G", 16}, {"", 0}, {"FFFFFFFF", -1}, {"123456789", 0x23456789 + 1}};
    for (const Case& c : cases)
        EXPECT_EQ(RKHexToInt(c.text), c.value) << c.text;
    EXPECT_EQ(RKHexToInt(nullptr), 0);
}

TEST(Encoding, Utf8Conversions)
{
    EXPECT_EQ(Bytes(RKString("\xE9").ToUTF8()), "\xC3\xA9");
    EXPECT_EQ(Bytes(RKString("a\x7F\x80").ToUTF8()), "a\x7F\xC2\x80");

    struct Case {
        const char* utf8;
        const char* ansi;
        int32_t replaced;
    };
    const Case cases[] = {
        {"\xC3\xA9", "\xE9", 0},
        {"\xE2\x82\xAC", "?", 1},
        {"a\x80z", "a?z", 1},   // a stray continuation byte is 0xFF80
        {"ok\xC3", "ok", 0},    // a cut-off sequence ends the text
        {"\xC0\x80x", "x", 0},  // the value 0 adds nothing
    };
    for (const Case& c : cases) {
        int32_t n = -1;
        EXPECT_EQ(Bytes(RKString(c.utf8).UTF8ToAnsi(n)), c.ansi) << c.utf8;
        EXPECT_EQ(n, c.replaced) << c.utf8;
    }
    RKWideString w = RKString("\xE2\x82\xAC\x80").UTF8ToWide();
    ASSERT_EQ(w.GetLength(), 2);
    EXPECT_EQ(w.GetAt(0), u'\u20AC');
    EXPECT_EQ(w.GetAt(1), static_cast<char16_t>(0xFF80));
}

TEST(Encoding, ScriptHtmlIdentifierAndFileNameEscapes)
{
    EXPECT_EQ(Bytes(RKString("a\tb\nc\rd\"e'f\\g").EscapeScriptText()), "a\\tb\\nc\\rd\\\"e\\'f\\g");
    EXPECT_EQ(Bytes(RKString("a<b & c").EscapeHTML()), "a&lt;b &amp; c");
    EXPECT_EQ(Bytes(RKString("\"\xE9>").EscapeHTML()), "&quot;&#xe9;&gt;");
    EXPECT_EQ(Bytes(RKString().EscapeHTML()), "");
    EXPECT_EQ(Bytes(RKString("1a-b").ToIdentifier()), "_a_b");
    EXPECT_EQ(Bytes(RKString("ok_9\xE9").ToIdentifier()), "ok_9_");
    EXPECT_EQ(Bytes(RKString("a:b?c").ToFileName()), "a_b_c");
    EXPECT_EQ(Bytes(RKString("\"*/:<>?\\|x").ToFileName()), "_________x");
}

TEST(Encoding, Colours)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t colour;
    };
    const Case cases[] = {
        {"#FF8000", true, 0x0080FF}, {"#ff8000", true, 0x0080FF}, {"#ff8000trailing", true, 0x0080FF},
        {"White", true, 0xFFFFFF},   {"red", true, 0x0000FF},     {"BLUE", true, 0xFF0000},
        {"magenta", true, 0xFF00FF}, {" white", false, 0},        {"#12", false, 0},
        {"", false, 0},              {"purple", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t colour = 0xDEADBEEF;
        EXPECT_EQ(RKString(c.text).ParseColour(colour), c.ok) << c.text;
        EXPECT_EQ(colour, c.ok ? c.colour : 0xDEADBEEF) << c.text;
    }
    EXPECT_EQ(Bytes(RKString::FormatColour(0x0080FF)), "#ff8000");
    EXPECT_EQ(Bytes(RKString::FormatColour(0xFF123456)), "#563412");
    EXPECT_TRUE(RKString::IsFormSafeChar('q'));
    EXPECT_FALSE(RKString::IsFormSafeChar('\xE9'));
}
