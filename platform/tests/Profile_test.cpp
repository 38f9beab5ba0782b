// INI files (read, write and section read by the system's rules) checked
// against Python's configparser; new GUIDs against Python's uuid; the
// locale's names against the C library's own locale program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/RKSysGuid.h"
#include "platform/RKSysLocaleInfo.h"
#include "platform/RKSysProfile.h"
#include "testsupport/RKTestTempDir.h"

namespace ProfileTest {

std::string Oracle(const char* mode, const std::string& file)
{
    return RKTestCommandOutput("/usr/bin/python3 " + RKTestSourceDir() + "/platform/tests/data/profile_oracle.py " + mode + " '" +
               file + "'");
}

std::string Get(const char* section, const char* key, const std::string& file, uint32_t size = 2048,
                const char* def = "")
{
    std::vector<char> buffer(size + 1, '#');
    const uint32_t n = RKSysGetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
    return std::string(buffer.data(), n);
}

// A zero-ended list as "a|b|".
std::string List(const char* buffer, uint32_t length)
{
    std::string out;
    for (uint32_t i = 0; i < length; ++i)
        out += buffer[i] ? buffer[i] : '|';
    return out;
}

} // namespace ProfileTest

using namespace ProfileTest;

TEST(Profile, ReadsWhatConfigparserWrites)
{
    RKTestTempDir dir;
    const std::string file = dir / "peer.ini";
    Oracle("write", file);
    // Names ignore case; one pair of quotes goes, the blanks inside stay.
    EXPECT_EQ(Get("main", "NAME", file), "Reader One");
    EXPECT_EQ(Get("MAIN", "score", file), "42");
    EXPECT_EQ(Get("Main", "Quoted", file), "  kept  ");
    EXPECT_EQ(Get("other section", "spaced", file), "a b  c");
    EXPECT_EQ(Get("Other Section", "empty", file, 2048, "dflt"), "");
    // Missing: the default without its trailing blanks.
    EXPECT_EQ(Get("Main", "absent", file, 2048, "fallback  "), "fallback");
    EXPECT_EQ(Get("Nowhere", "Name", file), "");
    // A short buffer cuts the text and keeps its end.
    EXPECT_EQ(Get("Main", "Name", file, 7), "Reader");
    char sections[64];
    EXPECT_EQ(List(sections, RKSysGetPrivateProfileString(nullptr, nullptr, "", sections, sizeof sections,
                                                          file.c_str())),
              "Main|Other Section|");
    char keys[64];
    EXPECT_EQ(List(keys, RKSysGetPrivateProfileString("main", nullptr, "", keys, sizeof keys, file.c_str())),
              "Name|Score|Quoted|");
    char entries[2048];
    EXPECT_EQ(List(entries, RKSysGetPrivateProfileSection("MAIN", entries, sizeof entries, file.c_str())),
              "Name=Reader One|Score=42|Quoted=\"  kept  \"|");
    // Cut lists end in two zeros and answer size - 2.
    char cut[10];
    EXPECT_EQ(RKSysGetPrivateProfileSection("Main", cut, sizeof cut, file.c_str()), 8u);
    EXPECT_EQ(cut[8], 0);
    EXPECT_EQ(cut[9], 0);
}

TEST(Profile, WritesWhatConfigparserReads)
{
    RKTestTempDir dir;
    const std::string file = dir / "made.ini";
    EXPECT_TRUE(RKSysWritePrivateProfileString("Results", "Score", "7", file.c_str()));
    EXPECT_TRUE(RKSysWritePrivateProfileString("Results", "Name", "Ann", file.c_str()));
    EXPECT_TRUE(RKSysWritePrivateProfileString("results", "SCORE", "8", file.c_str())); // replaced in place
    EXPECT_TRUE(RKSysWritePrivateProfileString("Second", "k", "v", file.c_str()));
    EXPECT_TRUE(RKSysWritePrivateProfileString("Results", "Extra", "x=y", file.c_str()));
    EXPECT_EQ(Oracle("dump", file), "Results|Score|8\nResults|Name|Ann\nResults|Extra|x=y\nSecond|k|v\n");
    // A null value deletes the key, a null key the section.
    EXPECT_TRUE(RKSysWritePrivateProfileString("Results", "Name", nullptr, file.c_str()));
    EXPECT_TRUE(RKSysWritePrivateProfileString("Second", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(Oracle("dump", file), "Results|Score|8\nResults|Extra|x=y\n");
    EXPECT_FALSE(RKSysWritePrivateProfileString(nullptr, "a", "b", file.c_str()));
    // A folder that cannot be written keeps the file as it was.
    EXPECT_FALSE(RKSysWritePrivateProfileString("A", "b", "c", (dir / "missing/folder/x.ini").c_str()));
}

TEST(Profile, TextFormsTakeAnyBytes)
{
    const struct {
        std::string text;
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"no sections at all\nkey=1\n", "", "key", ""},
        {"  [ Sp ]  \r\n  k  =  v  \r\n", "sp", "K", "v"},
        {"[a]\n;k=comment\nk=real\n", "a", "k", "real"},
        {"[a]\nk='single'\n", "a", "k", "single"},
        {"[a]\nk=\"unmatched'\n", "a", "k", "\"unmatched'"},
        {"[a\nk=open bracket\n", "a", "k", "open bracket"},
        {"[a]\nfirst=1\n[A]\nfirst=2\n", "a", "first", "1"},
        {std::string("[a]\nk=x\0y\n", 10), "a", "k", "x"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        const uint32_t n = RKSysProfileGetString(c.text, c.section, c.key, "", buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, n), std::string(c.want).substr(0, n)) << c.text;
        EXPECT_STREQ(buffer, c.want) << c.text;
    }
    // A line far longer than any buffer is cut, not overrun.
    const std::string longLine = "[s]\nk=" + std::string(100000, 'z') + "\n";
    char small[16];
    EXPECT_EQ(RKSysProfileGetString(longLine, "s", "k", "", small, sizeof small), 15u);
    // A first name that fills all but the final zero, then one more: cut there.
    char exact[10];
    EXPECT_EQ(RKSysProfileGetString("[abcdefgh]\n[x]\n", nullptr, nullptr, "", exact, sizeof exact), 8u);
    EXPECT_EQ(exact[8], 0);
    EXPECT_EQ(exact[9], 0);
    std::string changed;
    ASSERT_TRUE(RKSysProfileWrite("[s]\nk=1\n\n[t]\n", "s", "new", "2", changed));
    EXPECT_EQ(changed, "[s]\r\nk=1\r\nnew=2\r\n\r\n[t]\r\n");
}

TEST(Guid, NewGuidsAreVersionFourToPythonUuid)
{
    std::set<std::string> seen;
    std::string texts;
    for (int i = 0; i < 32; ++i) {
        RKSysGUID g;
        ASSERT_TRUE(RKSysCreateGuid(g));
        char text[40];
        std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(g.Data1),
                      unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                      g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
        seen.insert(text);
        texts += std::string(" ") + text;
    }
    EXPECT_EQ(seen.size(), 32u);
    const std::string answer = RKTestCommandOutput("/usr/bin/python3 -c 'import sys, uuid\n"
                                   "print(all(uuid.UUID(t).version == 4 and uuid.UUID(t).variant == uuid.RFC_4122"
                                   " for t in sys.argv[1:]))' " + texts);
    EXPECT_EQ(answer, "True\n");
}

TEST(LocaleInfo, NamesEqualTheLocaleProgramsAnswers)
{
    const struct {
        uint32_t type;
        const char* keyword;
    } kinds[] = {{RK_LOCALE_SISO3166CTRYNAME, "country_ab2"},
                 {RK_LOCALE_SISO639LANGNAME, "lang_ab"},
                 {RK_LOCALE_SABBREVCTRYNAME, "country_ab3"}};
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    for (const char* locale : {"de_DE.UTF-8", "en_GB.UTF-8", "pt_BR.UTF-8", "ja_JP.UTF-8", "C"}) {
        setenv("LC_ALL", locale, 1);
        for (const auto& k : kinds) {
            std::string want = RKTestCommandOutput(std::string("LC_ALL=") + locale + " locale " + k.keyword);
            while (!want.empty() && (want.back() == '\n'))
                want.pop_back();
            char name[10];
            const int32_t n = RKSysGetLocaleInfo(RK_LOCALE_USER_DEFAULT, k.type, name, int32_t(sizeof name));
            ASSERT_GT(n, 0);
            EXPECT_EQ(name, want) << locale << " " << k.keyword;
            EXPECT_EQ(RKSysGetLocaleInfo(RK_LOCALE_USER_DEFAULT, k.type, nullptr, 0), n);
        }
    }
    // The de_DE answer must be a real name: the locale data is installed.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    char name[10];
    RKSysGetLocaleInfo(RK_LOCALE_USER_DEFAULT, RK_LOCALE_SABBREVCTRYNAME, name, int32_t(sizeof name));
    EXPECT_STREQ(name, "DEU");
    char tiny[2];
    EXPECT_EQ(RKSysGetLocaleInfo(RK_LOCALE_USER_DEFAULT, RK_LOCALE_SABBREVCTRYNAME, tiny, 2), 0);
    EXPECT_EQ(RKSysGetLocaleInfo(RK_LOCALE_USER_DEFAULT, 0x9999, name, int32_t(sizeof name)), 0);
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
