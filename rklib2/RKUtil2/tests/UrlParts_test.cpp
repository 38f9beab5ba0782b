#include <gtest/gtest.h>

#include <string>

#include "platform/RKSysEnvironment.h"
#include "rklib2/RKUtil2/RKMonitorManager.h"
#include "rklib2/RKUtil2/RKUrlParts.h"

namespace {

struct UrlCase {
    const char* text;
    const char* scheme;
    const char* host;
    const char* drive;
    const char* directory;
    const char* fileName;
    const char* extension;
    int32_t kind;
};

TEST(UrlParts, SplitsPathsAndUrls)
{
    const UrlCase cases[] = {
        {"HTTP://www.example.com/dir/page.htm?x", "http://", "www.example.com/", "", "dir/", "page", ".htm?x",
         RK_URL_WEB},
        {"https://host", "https://", "host/", "", "", "", "", RK_URL_WEB},
        {"https://host?q=1", "https://", "host/", "", "", "q=1", "", RK_URL_WEB},
        {"http://host#top", "http://", "host/", "", "", "top", "", RK_URL_WEB},
        {"http://host\\a\\b.c.gif", "http://", "host/", "", "a\\", "b.c", ".gif", RK_URL_WEB},
        {"http:///dir/x", "http://", "", "", "dir/", "x", "", RK_URL_WEB},
        {"Ftp://files.example.org/pub/f.zip", "ftp://", "files.example.org/", "", "pub/", "f", ".zip", RK_URL_FTP},
        {"file:///C|/dir/a.txt", "file://", "", "C:", "\\dir\\", "a", ".txt", RK_URL_FILE},
        {"file://C:/dir/a.txt", "file://", "", "C:", "\\dir\\", "a", ".txt", RK_URL_FILE},
        {"file://\\\\server\\share\\a.txt", "file://", "", "", "\\\\server\\share\\", "a", ".txt", RK_URL_FILE},
        {"file:////server/share/a", "file://", "", "", "\\\\server\\share\\", "a", "", RK_URL_FILE},
        {"file://a.txt", "file://", "", "", "\\", "a", ".txt", RK_URL_FILE},
        {"file://C|x|y.txt", "file://", "", "C:", "\\", "x|y", ".txt", RK_URL_FILE},
        {"about:blank", "about:", "blank", "", "", "", "", RK_URL_ABOUT},
        {"C:\\a\\b.png", "file://", "", "C:", "\\a\\", "b", ".png", RK_URL_FILE},
        {"images/photo.final.JPG", "file://", "", "", "images/", "photo.final", ".JPG", RK_URL_FILE},
        {"noext", "file://", "", "", "", "noext", "", RK_URL_FILE},
        {"dir.d\\file", "file://", "", "", "dir.d\\", "file", "", RK_URL_FILE},
        {"\\\\srv\\sh\\x.y", "file://", "", "", "\\\\srv\\sh\\", "x", ".y", RK_URL_FILE},
        {"mailto:a@b.c", "file://", "", "", "", "mailto:a@b", ".c", RK_URL_FILE},
        {"x:", "file://", "", "x:", "", "", "", RK_URL_FILE},
    };
    for (const UrlCase& c : cases) {
        RKUrlParts u;
        u.Split(c.text);
        EXPECT_STREQ(u.scheme, c.scheme) << c.text;
        EXPECT_STREQ(u.host, c.host) << c.text;
        EXPECT_STREQ(u.drive, c.drive) << c.text;
        EXPECT_STREQ(u.directory, c.directory) << c.text;
        EXPECT_STREQ(u.fileName, c.fileName) << c.text;
        EXPECT_STREQ(u.extension, c.extension) << c.text;
        EXPECT_EQ(u.kind, c.kind) << c.text;
    }
}

TEST(UrlParts, EmptyAndRepeatedSplits)
{
    RKUrlParts u;
    u.Split("http://host/a/b.c");
    u.Split(nullptr);
    EXPECT_STREQ(u.scheme, "");
    EXPECT_STREQ(u.host, "");
    EXPECT_STREQ(u.fileName, "");
    EXPECT_EQ(u.kind, RK_URL_FILE);
    u.Split("");
    EXPECT_STREQ(u.directory, "");
}

TEST(UrlParts, LongPartsAreCutToTheirFields)
{
    auto repeat = [](char c, size_t n) { return std::string(n, c); };
    std::string url = "http://";
    url += repeat('h', 256) + "/" + repeat('d', 260) + "/" + repeat('f', 260) + "." + repeat('e', 200);
    RKUrlParts u;
    u.Split(url.c_str());
    EXPECT_EQ(std::string(u.host), repeat('h', 255));
    EXPECT_EQ(std::string(u.directory), repeat('d', 255));
    EXPECT_EQ(std::string(u.fileName), repeat('f', 255));
    std::string ext = ".";
    ext += repeat('e', 200);
    EXPECT_EQ(std::string(u.extension), ext);

    std::string path = "C:\\";
    path += repeat('p', 300);
    path += ".ext";
    u.Split(path.c_str());
    EXPECT_EQ(std::string(u.fileName), repeat('p', 255));
    EXPECT_STREQ(u.extension, ".ext");

    // At most 1024 characters after the scheme are read.
    std::string tail = "http://h/";
    tail += repeat('x', 2000);
    tail += ".html";
    u.Split(tail.c_str());
    EXPECT_STREQ(u.extension, "");
    EXPECT_EQ(std::string(u.fileName), repeat('x', 255));

    std::string about = "about:";
    about += repeat('a', 300);
    u.Split(about.c_str());
    EXPECT_EQ(std::string(u.host).size(), 255u);
}

TEST(MonitorManager, HeadlessMonitorAndOutOfRangeIndices)
{
    // The headless display with a screen size of its own; the size is read
    // again whenever the backend is set.
    std::string saved;
    bool hadSize = RKSysGetEnvironmentVariable("RK_SCREEN", saved);
    RKSysSetEnvironmentVariable("RK_SCREEN", "800x600");
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    RKMonitorManager m;
    RKSysSetEnvironmentVariable("RK_SCREEN", hadSize ? saved.c_str() : nullptr);
    ASSERT_EQ(m.GetCount(), 1);
    RKRect primary(0, 0, 800, 600);
    EXPECT_EQ(m.GetMonitorRect(-1), primary);
    EXPECT_EQ(m.GetMonitorRect(m.GetCount()), primary);
    EXPECT_EQ(m.GetMonitorRect(0), primary) << "the headless monitor is the primary screen";
    EXPECT_NE(m.GetMonitorHandle(0), nullptr);
    EXPECT_EQ(m.GetMonitorHandle(m.GetCount() + 3), m.GetMonitorHandle(0));
    EXPECT_STREQ(m.GetDeviceName(0).GetText(), "\\\\.\\DISPLAY1");
    EXPECT_STREQ(m.GetDeviceName(-1).GetText(), m.GetDeviceName(0).GetText());
    EXPECT_STREQ(m.GetDeviceName(99).GetText(), m.GetDeviceName(0).GetText());
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless); // the size of the run again
}

} // namespace
