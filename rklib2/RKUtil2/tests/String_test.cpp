#include <gtest/gtest.h>

#include <string>

#include "platform/RKSysDialogText.h"
#include "platform/RKSysError.h"
#include "platform/RKSysStringTable.h"
#include "rklib2/RKUtil2/RKString.h"

namespace {

// A module of its own with a few texts, and a stand-in for the current
// application's resource module.
char g_moduleTag;
RKSysInstance TestModule()
{
    return &g_moduleTag;
}

const std::string& LongText()
{
    static const std::string t(300, 'r');
    return t;
}

struct ResourceFixture : testing::Test {
    static void SetUpTestSuite()
    {
        static const RKSysStringEntry entries[] = {
            {1, "count %d of %s"},
            {2, "Hello"},
            {3, "%s: %5.1f%% %s [%d]"},
            {4, "World"},
            {5, "100% sure"},
            {6, "bad %n here"},
            {7, "%x %lld %c %p"},
            {8, LongText().c_str()},
            {9, "%hhd %hu %ld %lu %I64d %I32u %jd %zu %td %Lg %*.*x %-5d|"},
        };
        RKSysRegisterStrings(TestModule(), entries, 9);
    }
    void SetUp() override
    {
        RKSetResourceInstanceHook([](RKSysInstance& module) {
            module = TestModule();
            return true;
        });
    }
    void TearDown() override { RKSetResourceInstanceHook(nullptr); }
};

}

TEST(String, EmptyFormsAreInterchangeable)
{
    RKString fresh;
    EXPECT_NE(fresh.GetText(), nullptr);
    EXPECT_STREQ(fresh, "");
    RKString oneByte;
    oneByte.Attach(new char[1]{0}); // a buffer holding the empty text
    EXPECT_TRUE(oneByte.HasBuffer());
    EXPECT_TRUE(oneByte == fresh);
    EXPECT_TRUE(fresh == "");
    EXPECT_TRUE(oneByte == "");
    EXPECT_FALSE(fresh == "a");
    EXPECT_TRUE(oneByte.IsValid());
    EXPECT_TRUE(oneByte.IsBlank());
    EXPECT_TRUE(RKString(" \r\n\t").IsBlank());
    EXPECT_FALSE(RKString(" x").IsBlank());
    EXPECT_FALSE(RKString("").HasBuffer());
    EXPECT_FALSE(RKString(static_cast<const char*>(nullptr)).HasBuffer());
}

TEST(String, AssignmentToItselfAndFromItsOwnText)
{
    RKString s("abc");
    const char* buffer = s.GetText();
    RKString& same = s;
    s = same;
    EXPECT_EQ(s.GetText(), buffer);
    s = s.GetText();
    EXPECT_EQ(s.GetText(), buffer);
    s = s.GetText() + 1; // a text inside its own buffer
    EXPECT_STREQ(s, "bc");
    s += s;
    EXPECT_STREQ(s, "bcbc");
    s = 'x';
    EXPECT_STREQ(s, "x");
    s = '\0';
    EXPECT_FALSE(s.HasBuffer());
    s += '\0';
    EXPECT_FALSE(s.HasBuffer());
}

TEST(String, SetBufferAttachDetach)
{
    struct Case {
        const char* source;
        int32_t count;
        const char* expected;
    };
    const Case cases[] = {{"abc", 10, "abc"}, {"abc", 2, "ab"}, {"abc", 0, ""}, {"abc", -5, ""}, {nullptr, 3, ""}};
    for (const Case& c : cases) {
        RKString s("old");
        s.SetBuffer(c.source, c.count);
        EXPECT_STREQ(s, c.expected) << c.count;
        EXPECT_EQ(s.GetLength(), static_cast<int32_t>(std::strlen(c.expected)));
        EXPECT_TRUE(s.IsValid());
    }
    RKString s("text");
    char* mine = s.Detach();
    EXPECT_STREQ(mine, "text");
    EXPECT_FALSE(s.HasBuffer());
    s.Attach(mine);
    EXPECT_EQ(s.GetLength(), 4);
    RKString t("other");
    s.Swap(t);
    EXPECT_STREQ(s, "other");
    EXPECT_STREQ(t, "text");
}

TEST(String, ComparisonAndCase)
{
    RKString s("MixEd");
    EXPECT_TRUE(s.EqualsNoCase("mIXed"));
    EXPECT_FALSE(s.EqualsNoCase("mixe"));
    EXPECT_TRUE("MixEd" == s);
    EXPECT_TRUE(s != RKString("Mixed"));
    RKString accented("\xC9t\xE9");
    accented.MakeUpper(); // only ASCII letters change, whatever the locale
    EXPECT_STREQ(accented, "\xC9T\xE9");
    EXPECT_STREQ(RKString("aBc").ToLowerCopy(), "abc");
    EXPECT_STREQ(RKString("aBc").ToUpperCopy(), "ABC");
    EXPECT_STREQ(RKString("abc").Reverse(), "cba");
}

TEST(String, Searches)
{
    struct Case {
        const char* text;
        const char* find;
        int32_t start;
        bool ignoreCase;
        bool reverse;
        int32_t expected;
    };
    const Case cases[] = {
        {"abcb", "b", 0, false, false, 1},
        {"abcb", "b", 2, false, false, 3},
        {"abcb", "b", 4, false, false, -1},
        {"abcb", "b", -1, false, false, -1},
        {"abcb", "b", -1, false, true, 3},
        {"abcb", "b", 2, false, true, 1},
        {"abcb", "b", 99, false, true, 3},
        {"xab", "ab", -1, false, true, 1},
        {"x", "x", 0, false, false, 0},
        {"abc", "ABC", -1, true, true, 0},
        {"abc", "ABC", -1, false, true, -1},
        {"abc", "BC", 0, true, false, 1},
        {"abc", "abcd", 0, false, false, -1},
        {"abc", "abcd", -1, false, true, -1},
        {"", "", 0, false, false, 0},
        {"", "", -1, false, true, 0},
        {"", "a", 0, false, false, -1},
        {"abc", "", 2, false, false, 2},
        {"abc", "", 1, false, true, 1},
    };
    for (const Case& c : cases) {
        RKString s(c.text);
        int32_t got = c.reverse ? s.ReverseFind(c.find, c.start, c.ignoreCase) : s.Find(c.find, c.start, c.ignoreCase);
        EXPECT_EQ(got, c.expected) << (c.reverse ? "reverse " : "") << "'" << c.find << "' in '" << c.text << "' from " << c.start;
    }
    RKString s("aXbx");
    EXPECT_EQ(s.FindChar('x', 0, false), 3);
    EXPECT_EQ(s.FindChar('x', 0, true), 1);
    EXPECT_EQ(s.ReverseFindChar('X', -1, false), 1);
    EXPECT_EQ(s.Find('b'), 2);
}

TEST(String, Substrings)
{
    RKString abc("abc"), abcd("abcd");
    EXPECT_STREQ(abc.Left(-1), "");
    EXPECT_STREQ(abc.Right(-1), "");
    EXPECT_STREQ(abc.Left(100), "abc");
    EXPECT_STREQ(abc.Right(2), "bc");
    EXPECT_STREQ(abcd.Mid(1, 0), "bcd");
    EXPECT_STREQ(abcd.Mid(2, 10), "cd");
    EXPECT_STREQ(abcd.Mid(4, 1), "");
    EXPECT_STREQ(abcd.Mid(-3, 2), "ab");
    EXPECT_STREQ(abcd.Mid(1, 2), "bc");
}

TEST(String, Tokens)
{
    RKString s("ab,c"), out;
    EXPECT_EQ(s.GetToken(',', out, 0), 3);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(s.GetToken(',', out, 3), 5);
    EXPECT_STREQ(out, "c");
    EXPECT_EQ(s.GetToken(',', out, -4), 3);
    EXPECT_EQ(s.GetToken(',', out, 2), 3);
    EXPECT_STREQ(out, "");

    struct Case {
        const char* text;
        bool result;
        const char* out;
        const char* rest;
    };
    const Case cases[] = {{"a;b,c", true, "a", "b,c"}, {"abc", true, "abc", ""}, {"", false, "keep", ""}, {"ab;", true, "ab", ""}};
    for (const Case& c : cases) {
        RKString str(c.text), token("keep");
        EXPECT_EQ(str.SplitToken(token, ",;"), c.result) << c.text;
        EXPECT_STREQ(token, c.out) << c.text;
        EXPECT_STREQ(str, c.rest) << c.text;
    }
}

TEST(String, ReplaceAndCharacterChanges)
{
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        int16_t count;
        bool result;
        const char* expected;
    };
    const Case cases[] = {
        {"aaa", "a", "b", 0, true, "baa"},
        {"aaa", "a", "b", 1, true, "bba"},
        {"aaa", "a", "b", 5, true, "bbb"},
        {"aaa", "a", "aa", 5, true, "aaaaaa"}, // inserted text is not searched again
        {"xyz", "a", "b", 5, false, "xyz"},
        {"", "a", "b", 5, false, ""},
        {"a.b.c", ".", "", 32767, true, "abc"},
    };
    for (const Case& c : cases) {
        RKString s(c.text);
        EXPECT_EQ(s.Replace(c.find, c.with, c.count), c.result) << c.text;
        EXPECT_STREQ(s, c.expected) << c.text;
    }
    RKString s("a-b_c-d");
    EXPECT_TRUE(s.ReplaceChar('-', '+'));
    EXPECT_STREQ(s, "a+b_c+d");
    EXPECT_TRUE(s.ReplaceAnyChar("+_", '.'));
    EXPECT_STREQ(s, "a.b.c.d");
    EXPECT_TRUE(s.ReplaceChar('.', '\0'));
    EXPECT_STREQ(s, "abcd");
    EXPECT_TRUE(s.RemoveAnyChar("bd"));
    EXPECT_STREQ(s, "ac");
    RKString none;
    EXPECT_FALSE(none.ReplaceChar('a', 'b'));
    EXPECT_FALSE(none.RemoveChar('a'));
}

TEST(String, ControlsToSpacesKeepsAccentedLetters)
{
    RKString s("a\tb\x01\x1F\x7F\xE9\x80\xFF");
    s.ControlsToSpaces();
    EXPECT_STREQ(s, "a b  \x7F\xE9\x80\xFF");
}

TEST(String, ReplaceBetween)
{
    struct Case {
        const char* text;
        int16_t n;
        bool result;
        const char* expected;
    };
    // Delimiters are searched from the second byte on.
    const Case cases[] = {
        {"x[a]y[b]z", 0, true, "xNEWy[b]z"},
        {"x[a]y[b]z", 1, true, "x[a]yNEWz"},
        {"x[a]y[b]z", 2, false, "x[a]y[b]z"},
        {"[a]y", 0, false, "[a]y"}, // the opening one at 0 is not seen
    };
    for (const Case& c : cases) {
        RKString s(c.text);
        EXPECT_EQ(s.ReplaceBetween('[', ']', "NEW", c.n), c.result) << c.text << " " << c.n;
        EXPECT_STREQ(s, c.expected) << c.text << " " << c.n;
    }
}

TEST(String, PrefixesSuffixesAndPaths)
{
    RKString c("C:");
    EXPECT_TRUE(c.EnsureSuffix("\\"));
    EXPECT_STREQ(c, "C:\\");
    EXPECT_FALSE(c.EnsureSuffix("\\"));
    RKString f("Name.TXT");
    EXPECT_FALSE(f.RemoveSuffix(".txt", true));
    EXPECT_TRUE(f.RemoveSuffix(".txt", false));
    EXPECT_STREQ(f, "Name");
    EXPECT_FALSE(f.RemovePrefix("Names"));
    EXPECT_TRUE(f.RemovePrefix("na", false));
    EXPECT_STREQ(f, "me");
    RKString q("\"quoted\"");
    EXPECT_TRUE(q.RemoveEnclosing("\""));
    EXPECT_STREQ(q, "quoted");
    RKString one("\"");
    EXPECT_FALSE(one.RemoveEnclosing("\"")); // one mark cannot close itself
    EXPECT_STREQ(one, "\"");
    RKString half("\"open");
    EXPECT_FALSE(half.RemoveEnclosing("\""));
    EXPECT_STREQ(half, "\"open");

    RKString p;
    p.AppendPath("x");
    EXPECT_STREQ(p, "\\x");
    RKString d("C:");
    d.AppendPath("\\x");
    EXPECT_STREQ(d, "C:\\x");
    RKString e("C:\\dir\\");
    e.AppendPath("f.txt");
    EXPECT_STREQ(e, "C:\\dir\\f.txt");
    e.AppendPath("");
    EXPECT_STREQ(e, "C:\\dir\\f.txt");
}

TEST(String, FormatLimitsAndFailures)
{
    RKString s("keep");
    EXPECT_EQ(s.Format("%d-%s", 12, "x"), 4);
    EXPECT_STREQ(s, "12-x");
    std::string big(16383, 'b');
    EXPECT_EQ(s.Format("%s", big.c_str()), 16383);
    EXPECT_EQ(s.GetLength(), 16383);
    s = "keep";
    std::string tooBig(16384, 'b');
    EXPECT_LT(s.Format("%s", tooBig.c_str()), 0);
    EXPECT_STREQ(s, "keep");
    EXPECT_STREQ(RKFormatString("%05.1f", 2.25), "002.2");
    EXPECT_STREQ(RKFormatString("%s", tooBig.c_str()), "");
}

TEST_F(ResourceFixture, LoadingResources)
{
    RKString s;
    EXPECT_TRUE(s.LoadResource(2));
    EXPECT_STREQ(s, "Hello");
    EXPECT_STREQ(RKString(4u), "World");
    EXPECT_STREQ(RKString(TestModule(), 2), "Hello");
    EXPECT_FALSE(s.LoadString(TestModule(), 999));
    EXPECT_STREQ(s, "");
    EXPECT_TRUE(s.LoadString(TestModule(), 8));
    EXPECT_EQ(s.GetLength(), 255);
    RKSetResourceInstanceHook(nullptr); // a thread without an application
    s = "unchanged";
    EXPECT_FALSE(s.LoadResource(2));
    EXPECT_STREQ(s, "unchanged");
    EXPECT_LT(s.FormatResource(1, 3, "x"), 0);
    EXPECT_STREQ(s, "unchanged");
}

TEST_F(ResourceFixture, FormatResourceUsesTheTextAsFormatButRefusesCounts)
{
    RKString s;
    EXPECT_GT(s.FormatResource(1, 3, "apples"), 0);
    EXPECT_STREQ(s, "count 3 of apples");
    EXPECT_LT(s.FormatResource(6, &s), 0);
    EXPECT_STREQ(s, "bad %n here"); // keeps the loaded text
    EXPECT_STREQ(RKFormatResourceString(1, 4, "pears"), "count 4 of pears");
    EXPECT_STREQ(RKFormatResourceString(6), "");
}

TEST_F(ResourceFixture, FormatResourceTextsTakesIdsForStringsAndTypesForTheRest)
{
    struct Case {
        const char* name;
        int32_t (*call)(RKString&);
        const char* expected;
    };
    const Case cases[] = {
        {"ids and numbers", [](RKString& s) { return s.FormatResourceTexts(3, 2u, 12.34, 4u, 7); }, "Hello:  12.3% World [7]"},
        {"a text with % is inserted, not read", [](RKString& s) { return s.FormatResourceTexts(1, 9, 5u); }, "count 9 of 100% sure"},
        {"64-bit and pointer arguments", [](RKString& s) { return s.FormatResourceTexts(7, 255u, 1LL << 40, 'z', nullptr); },
         "ff 1099511627776 z (nil)"},
        {"every length letter, stars and flags",
         [](RKString& s) {
             return s.FormatResourceTexts(9, 300, 70000u, -5L, 7UL, -(1LL << 40), 42u, intmax_t(-9), size_t(123),
                                          ptrdiff_t(-4), 2.5L, 6, 4, 255u, 3);
         },
         "44 4464 -5 7 -1099511627776 42 -9 123 -4 2.5   00ff 3    |"},
    };
    for (const Case& c : cases) {
        RKString s;
        EXPECT_GE(c.call(s), 0) << c.name;
        EXPECT_STREQ(s, c.expected) << c.name;
    }
    RKString s("keep");
    EXPECT_LT(s.FormatResourceTexts(6, &s), 0);
    EXPECT_STREQ(s, "keep");
}

TEST(String, SystemErrorTextLosesItsLineEnd)
{
    RKString s;
    s.FormatSystemError(ENOENT);
    EXPECT_STREQ(s, "No such file or directory");
    RKSysSetLastError(EACCES);
    s.FormatSystemError(0);
    EXPECT_STREQ(s, "Permission denied");
    s = "previous\r\n\n";
    s.FormatSystemError(999999); // no text: the old one stays, trimmed
    EXPECT_STREQ(s, "previous");
}

TEST(String, DialogItemTextThroughTheDisplayLayer)
{
    RKString s("old");
    s.LoadDialogItemText(nullptr, 5);
    EXPECT_STREQ(s, "");
    RKSysSetDialogTextHandler([](void*, int32_t id, char* buffer, int capacity) {
        if (id != 7)
            return 0;
        std::string text(2000, 'd');
        int n = std::min<int>(capacity - 1, static_cast<int>(text.size()));
        std::memcpy(buffer, text.data(), static_cast<size_t>(n));
        return n;
    });
    s.LoadDialogItemText(nullptr, 7);
    EXPECT_EQ(s.GetLength(), 999);
    s.LoadDialogItemText(nullptr, 8);
    EXPECT_STREQ(s, "");
    RKSysSetDialogTextHandler(nullptr);
}

TEST(String, ToBSTRConvertsFromTheAnsiPage)
{
    EXPECT_EQ(RKString().ToBSTR(), nullptr);
    RKBSTR b = RKString("\x80 \xE9").ToBSTR();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RKSysStringLen(b), 3u);
    EXPECT_EQ(b[0], u'\u20AC');
    EXPECT_EQ(b[2], u'\u00E9');
    EXPECT_EQ(b[3], 0);
    RKSysFreeString(b);
}
