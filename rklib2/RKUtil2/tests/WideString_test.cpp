#include <gtest/gtest.h>

#include <string>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysStringTable.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKWideString.h"

namespace {
std::string Bytes(const RKString& s)
{
    return std::string(s.GetText(), static_cast<size_t>(s.GetLength()));
}
}

TEST(WideString, BuiltFromAnsiHasTheConvertedLength)
{
    RKWideString w("\x80uro \xE9");
    EXPECT_EQ(w.GetLength(), 6);
    EXPECT_EQ(w.GetAt(0), u'\u20AC');
    EXPECT_EQ(w.GetAt(5), u'\u00E9');
    EXPECT_EQ(Bytes(w.ToAnsi()), "\x80uro \xE9");
    EXPECT_FALSE(RKWideString("").HasBuffer());
    EXPECT_FALSE(RKWideString(static_cast<const char*>(nullptr)).HasBuffer());

    // In a multi-byte page the length is the converted text's, not the bytes'.
    uint32_t saved = RKSysGetACP();
    if (RKSysSetACP(RK_CP_UTF8)) {
        RKWideString u("\xE2\x82\xAC\xC3\xA9x");
        EXPECT_EQ(u.GetLength(), 3);
        EXPECT_TRUE(u == u"\u20AC\u00E9x");
        RKSysSetACP(saved);
    }
}

TEST(WideString, ConvertersReuseOneBufferPerDirection)
{
    RKAnsiToWide first("first");
    const char16_t* p = first.Get();
    EXPECT_EQ(std::u16string(p), u"first");
    RKAnsiToWide second("2nd");
    EXPECT_EQ(std::u16string(p), u"2nd"); // the first result is overwritten
    RKAnsiToWide longer(std::string(500, 'w').c_str());
    EXPECT_EQ(std::u16string(longer.Get()).size(), 500u);
    RKAnsiToWide shorter("s");
    EXPECT_EQ(std::u16string(shorter.Get()), u"s"); // cleared: no tail of the longer text

    RKWideToAnsi a(u"\u20AC and \u4E2D");
    EXPECT_STREQ(a.Get(), "\x80 and ?");
    RKWideToAnsi none(nullptr);
    EXPECT_STREQ(none.Get(), "");
}

TEST(WideString, SharesTheStringOperations)
{
    RKWideString s(u"abcb");
    EXPECT_EQ(s.Find(u'b', 0), 1);
    EXPECT_EQ(s.Find(u'b', 2), 3);
    EXPECT_EQ(s.Find(u'b', 4), -1);
    EXPECT_EQ(s.ReverseFind(u'b', -1), 3);
    EXPECT_EQ(s.ReverseFind(u"B", 2, true), 1);
    EXPECT_TRUE(RKWideString(u"abcd").Mid(1, 0) == u"bcd");
    EXPECT_TRUE(RKWideString(u"abcd").Mid(4, 1) == u"");
    EXPECT_TRUE(RKWideString(u"abc").Left(-1) == u"");
    EXPECT_TRUE(RKWideString(u"abc").Right(2) == u"bc");

    RKWideString aaa(u"aaa");
    EXPECT_TRUE(aaa.Replace(u"a", u"b", 1));
    EXPECT_TRUE(aaa == u"bba");

    RKWideString tok(u"ab,c"), out;
    EXPECT_EQ(tok.GetToken(u',', out, 0), 3);
    EXPECT_TRUE(out == u"ab");
    EXPECT_EQ(tok.GetToken(u',', out, 3), 5);
    EXPECT_TRUE(out == u"c");
    RKWideString split(u"a;b,c");
    EXPECT_TRUE(split.SplitToken(out, u",;"));
    EXPECT_TRUE(out == u"a");
    EXPECT_TRUE(split == u"b,c");

    RKWideString path;
    path.AppendPath(u"x");
    EXPECT_TRUE(path == u"\\x");
    RKWideString c(u"C:");
    EXPECT_TRUE(c.EnsureSuffix(u"\\"));
    EXPECT_FALSE(c.EnsureSuffix(u"\\"));
    RKWideString name(u"File.TXT");
    EXPECT_FALSE(name.RemoveSuffix(u".txt", true));
    EXPECT_TRUE(name.RemoveSuffix(u".txt", false));
    EXPECT_TRUE(name.RemovePrefix(u"fi", false));
    EXPECT_TRUE(name == u"le");
    name.MakeUpper();
    EXPECT_TRUE(name == u"LE");

    RKWideString chars(u"a-b-c");
    EXPECT_TRUE(chars.ReplaceChar(u'-', 0));
    EXPECT_TRUE(chars == u"abc");
    RKWideString between(u"x[a]y");
    EXPECT_TRUE(between.ReplaceBetween(u'[', u']', u"N", 0));
    EXPECT_TRUE(between == u"xNy");
    EXPECT_TRUE(RKWideString(u" \t").IsBlank());
    RKWideString self(u"q");
    RKWideString& same = self;
    self = same;
    self += self;
    EXPECT_TRUE(self == u"qq");
}

TEST(WideString, FormatThroughTheAnsiPage)
{
    RKWideString w(u"keep");
    EXPECT_EQ(w.Format("%d \x80", 42), 4);
    EXPECT_TRUE(w == u"42 \u20AC");
    std::string big(1000, 'f');
    EXPECT_LT(w.Format("%s", big.c_str()), 0);
    EXPECT_TRUE(w == u"42 \u20AC");
    EXPECT_GT(w.Format("%s", big.substr(1).c_str()), 0);
    EXPECT_EQ(w.GetLength(), 999);
}

TEST(WideString, LoadStringCutsAt255)
{
    static char tag;
    static const std::string text(300, 'L');
    static const RKSysStringEntry entries[] = {{1, text.c_str()}, {2, "\xE9t\xE9"}};
    RKSysRegisterStrings(&tag, entries, 2);
    RKWideString w;
    EXPECT_TRUE(w.LoadString(&tag, 1));
    EXPECT_EQ(w.GetLength(), 255);
    EXPECT_TRUE(w.LoadString(&tag, 2));
    EXPECT_TRUE(w == u"\u00E9t\u00E9");
    EXPECT_FALSE(w.LoadString(&tag, 3));
    EXPECT_FALSE(w.LoadResource(1)); // no application on this thread
}

TEST(WideString, Utf8AndHtmlEscapes)
{
    EXPECT_EQ(Bytes(RKWideString(u"\u00E9\u20AC").ToUTF8()), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Bytes(RKWideString(u"a\u007F\u0080").ToUTF8()), "a\x7F\xC2\x80");
    // Surrogates are not combined: each half is three bytes.
    EXPECT_EQ(Bytes(RKWideString(u"\U0001F600").ToUTF8()), "\xED\xA0\xBD\xED\xB8\x80");
    EXPECT_EQ(Bytes(RKWideString(u"\u20AC").EscapeHTML()), "&#x20ac;");
    EXPECT_EQ(Bytes(RKWideString(u"<a href=\"x\">&\u00E9").EscapeHTML()), "&lt;a href=&quot;x&quot;&gt;&amp;&#x00e9;");
    EXPECT_TRUE(RKWideString::IsFormSafeChar(u'Z'));
    EXPECT_TRUE(RKWideString::IsFormSafeChar(u' '));
    EXPECT_FALSE(RKWideString::IsFormSafeChar(u'\u00E9'));
    EXPECT_FALSE(RKWideString::IsFormSafeChar(u'-'));
}
