// The player run headless on pages with a browser object. With the web
// engine the page it names (a file beside the publication) shows inside the
// object's rectangle and nowhere else, once loaded; a scripted click on a
// link follows it, an authored request goes back, and two runs give the
// same frames. A page served over http on loopback shows with the status
// line. Without the engine the object's window shows text 2637 and the page
// goes to the reader's own browser (an xdg-open stand-in first on PATH).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestHttpsServer.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

constexpr uint32_t kMenu = 0xF0F0F0;

std::string BrowserRunDescription(const std::string& address, const std::string& other, bool frame = true,
                                  const std::string& events = "")
{
    return "container plain version 0x05000110\ntranslations\n  text 161 \"Browser\"\n"
           "  text 2637 \"NO BROWSER HERE\"\n"
           "publication\n  properties\n    title \"Browser\"\n    size 320 240\n    window 0x4E\n"
           "    behaviour 0x10\n"
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Browser\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "        events\n" +
           (other.empty() ? std::string()
                          : "          event 3/0/1 name \"go\"\n"
                            "            delay 3/49/1 delay 500\n"
                            "            browseraction 3/25/1 target 1/17/1 action 981 address \"" +
                                RKTestDescriptionText(other) +
                                "\"\n"
                                "            trigger 3/22/1\n") +
           events +
           "      browser 1/17/1\n        properties\n"
           "          graphical\n            rect 40 40 280 200\n"
           "          navigate 1\n"
           "          page\n            name \"" +
           RKTestDescriptionText(address) + "\"\n" +
           // A name without a scheme is the publication folder's.
           (address.find(':') == std::string::npos ? "            part -2\n" : "") + (frame ? "" : "          border 0\n          status 0\n") +
           "          external 1\n"
           "          text \"\"\n";
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Coloured blocks on green; the red one links to the yellow page.
const char* kFirstPage =
    "<!DOCTYPE html><html><head><style>html,body{margin:0;background:#00ff00;overflow:hidden}"
    "div{position:absolute}</style></head><body>"
    "<a href=\"two.htm\"><div style=\"left:0;top:0;width:100px;height:50px;background:#ff0000\"></div></a>"
    "<div style=\"left:0;top:60px;width:100px;height:40px;background:#0000ff\"></div>"
    "<div style=\"left:120px;top:110px;font:20px sans-serif;color:#000\">Words</div>"
    "</body></html>";
const char* kSecondPage =
    "<!DOCTYPE html><html><body style=\"margin:0;background:#ffff00\">second</body></html>";

struct Picture {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int32_t x, int32_t y) const { return rgb[size_t(y * w + x)]; }
};

Picture Read(const RKTestPlayerFrame* frame)
{
    Picture p;
    if (frame)
        RKTestReadPng(frame->file, p.w, p.h, p.rgb);
    return p;
}

// A tall page with a text field: typing "go" turns its top block green.
const char* kInputPage =
    "<!DOCTYPE html><html><head><style>html,body{margin:0}div{position:absolute;left:0;width:100%}</style></head>"
    "<body style=\"height:3000px\">"
    "<div id=\"top\" style=\"top:0;height:200px;background:#ff0000\"></div>"
    "<div style=\"top:200px;height:2800px;background:#0000ff\"></div>"
    "<input id=\"f\" style=\"position:absolute;left:10px;top:10px;width:100px;height:20px\">"
    "<script>document.getElementById('f').addEventListener('input', function (e) {"
    "  if (e.target.value == 'go') document.getElementById('top').style.background = '#00ff00'; });</script>"
    "</body></html>";

// A publication written with the pages beside it, played with the input.
RKTestPlayerResult RunWithPages(const std::string& description, const std::string& input,
                                std::vector<std::string> environment = {})
{
    const std::string path = RKTestWritePublication(description);
    if (path.empty())
        return RKTestPlayerResult();
    const std::string folder = path.substr(0, path.rfind('/'));
    mkdir((folder + "/pages").c_str(), 0755);
    WriteFile(folder + "/pages/index.htm", kFirstPage);
    WriteFile(folder + "/pages/two.htm", kSecondPage);
    WriteFile(folder + "/pages/input.htm", kInputPage);
    RKTestPlayerOptions options;
    options.arguments.push_back(path);
    options.input = input;
    options.environment = std::move(environment);
    return RKTestRunPlayer(options);
}

// The object at (40, 40)-(280, 200) without border or status: its window
// sits one pixel to the left, so the page's (0, 0) is the frame's (39, 40).
constexpr int32_t kLeft = 39, kTop = 40;

} // namespace

TEST(BrowserRun, APageBesideThePublicationShowsInTheRectangleFollowsALinkAndGoesBack)
{
    const std::string events = "          event 3/0/2 name \"back\"\n"
                               "            delay 3/49/2 delay 2000\n"
                               "            browseraction 3/25/2 target 1/17/1 action 984\n"
                               "            trigger 3/22/2\n";
    const std::string description = BrowserRunDescription("pages\\index.htm", "", false, events);
    // The click on the red block at 1 s; the authored Back at 2 s.
    const std::string input = "1000 click left " + std::to_string(kLeft + 20) + " " + std::to_string(kTop + 20) +
                              "\n3000 quit\n";
    RKTestPlayerResult run = RunWithPages(description, input);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.frames.empty());

    const Picture first = Read(RKTestLastFrameBefore(run, 1000));
    ASSERT_GT(first.w, 0);
    struct Case {
        int32_t x, y;
        uint32_t colour;
        const char* what;
    };
    const Case firstCases[] = {
        {kLeft + 10, kTop + 10, 0xFF0000, "the red block"},
        {kLeft + 99, kTop + 49, 0xFF0000, "the red block's last pixel"},
        {kLeft + 50, kTop + 80, 0x0000FF, "the blue block"},
        {kLeft + 200, kTop + 20, 0x00FF00, "the page's green"},
        {kLeft + 239, kTop + 159, 0x00FF00, "the rectangle's last pixel"},
        {kLeft - 1, kTop + 20, 0xFFFFFF, "left of the rectangle"},
        {kLeft + 240, kTop + 20, 0xFFFFFF, "right of the rectangle"},
        {kLeft + 20, kTop - 1, 0xFFFFFF, "above the rectangle"},
        {kLeft + 20, kTop + 160, 0xFFFFFF, "below the rectangle"},
    };
    for (const Case& c : firstCases)
        EXPECT_EQ(first.at(c.x, c.y), c.colour) << c.what;
    // The text is drawn: dark pixels where the word is.
    int dark = 0;
    for (int32_t y = kTop + 110; y < kTop + 135; ++y)
        for (int32_t x = kLeft + 120; x < kLeft + 200; ++x)
            dark += (first.at(x, y) & 0xFF) < 0x40 && ((first.at(x, y) >> 8) & 0xFF) < 0x80;
    EXPECT_GT(dark, 20) << "no text on the page";

    const Picture followed = Read(RKTestLastFrameBefore(run, 2000));
    EXPECT_EQ(followed.at(kLeft + 150, kTop + 80), 0xFFFF00u) << "the link was not followed";
    EXPECT_EQ(followed.at(kLeft + 200, kTop + 150), 0xFFFF00u);
    EXPECT_EQ(followed.at(kLeft - 1, kTop + 20), 0xFFFFFFu);

    const Picture back = Read(&run.frames.back());
    EXPECT_EQ(back.at(kLeft + 10, kTop + 10), 0xFF0000u) << "Back did not return to the first page";
    EXPECT_EQ(back.at(kLeft + 50, kTop + 80), 0x0000FFu);

    // A second run shows the same frames at the same times.
    RKTestPlayerResult again = RunWithPages(description, input);
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_EQ(again.frames.size(), run.frames.size());
    for (size_t i = 0; i < run.frames.size(); ++i) {
        EXPECT_EQ(again.frames[i].timeMs, run.frames[i].timeMs) << i;
        EXPECT_EQ(Slurp(again.frames[i].file) == Slurp(run.frames[i].file), true) << "frame " << i << " differs";
    }
}

namespace {

constexpr const char* kSavedBytes = "bytes of a file to save\n";

// One page over http on loopback, for as long as the test runs.
// A page on loopback at / and /page.htm, and /data.bin a file to save.
// Each connection is served on its own (RKTestHttpServer): the engine opens
// connections ahead of its requests, and one that sends nothing must not
// hold up the others.
class LoopbackServer {
public:
    explicit LoopbackServer(const std::string& body)
    {
        RKTestHttpServer::Response page;
        page.body = body;
        page.headers = "Content-Type: text/html\r\n";
        m_server.Serve("/", page);
        m_server.Serve("/page.htm", page);
        RKTestHttpServer::Response file;
        file.body = kSavedBytes;
        file.headers = "Content-Type: application/octet-stream\r\n"
                       "Content-Disposition: attachment; filename=\"data.bin\"\r\n";
        m_server.Serve("/data.bin", file);
    }
    int Port() const { return m_server.Port(); }
    // Requests that arrived (connections that sent none are not counted).
    int Requests() const
    {
        int n = 0;
        for (const RKTestHttpServer::Recorded& r : m_server.Requests())
            n += !r.method.empty();
        return n;
    }
    int RequestsFor(const std::string& path) const { return m_server.RequestCount(path); }

private:
    RKTestHttpServer m_server;
};

} // namespace

TEST(BrowserRun, AnHttpPageOnLoopbackShowsInsideTheFrameAboveAnIdleStatusLine)
{
    LoopbackServer server("<!DOCTYPE html><html><body style=\"margin:0;background:#ff00ff\">served</body></html>");
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.htm";
    RKTestPlayerOptions options;
    options.input = "2000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(BrowserRunDescription(address, ""), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GE(server.Requests(), 1);
    ASSERT_FALSE(run.frames.empty());
    const Picture last = Read(&run.frames.back());
    // The border, the page inside it, the status line at the bottom.
    EXPECT_EQ(last.at(39, 100), 0x000000u);
    EXPECT_EQ(last.at(100, 40), 0x000000u);
    EXPECT_EQ(last.at(40, 41), 0xFF00FFu) << "the served page is not inside the border";
    EXPECT_EQ(last.at(270, 150), 0xFF00FFu);
    EXPECT_EQ(last.at(30, 100), 0xFFFFFFu);
    EXPECT_EQ(last.at(100, 199), kMenu) << "the status line covers the bottom border";
    // The status line's text: "  Connecting....." while the page loads,
    // "  Idle" once a poll has found it loaded, which is shorter.
    const auto textRight = [](const Picture& p) {
        int32_t right = -1;
        for (int32_t y = 180; y < 199; ++y)
            for (int32_t x = 41; x < 278; ++x)
                if (p.at(x, y) == 0x000000u)
                    right = std::max(right, x);
        return right;
    };
    const Picture loading = Read(RKTestLastFrameBefore(run, 1));
    ASSERT_GT(loading.w, 0);
    EXPECT_GT(textRight(loading), 41) << "no status text while loading";
    EXPECT_GT(textRight(last), 41) << "no status text once loaded";
    EXPECT_GT(textRight(loading), textRight(last) + 20) << "the line still says it is connecting";
}

TEST(BrowserRun, WithoutTheEngineThePaneSaysSoAndHandsThePageToTheReadersBrowser)
{
    RKTestTempDir dir;
    const std::string log = dir.Path() + "/argv.txt";
    const std::string opener = dir.Path() + "/xdg-open";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\necho end >> '" << log
               << "'\n";
    }
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    RKTestPlayerOptions options;
    options.input = "2000 quit\n";
    options.environment.push_back("PATH=" + dir.Path() + ":" + (path ? path : "/usr/bin:/bin"));
    options.environment.push_back("RK_WEB_ENGINE=" + dir.Path() + "/no-such-engine.so");
    // The address holds a space and a quote: it stays one argument.
    const std::string address = "http://127.0.0.1:9/a page.htm?x=1&y='2'";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(BrowserRunDescription(address, "ftp://127.0.0.1/x"), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Browser object: The web engine (WPE WebKit) is not available"), std::string::npos) << run.err;

    std::ifstream in(log);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), address + "\nend\n") << "one opening, one argument; the ftp address is refused";

    ASSERT_FALSE(run.frames.empty());
    const Picture last = Read(&run.frames.back());
    auto at = [&](int32_t x, int32_t y) { return last.at(x, y); };
    // The host window sits one pixel left of the rectangle: a black border,
    // the menu colour inside, the page's white outside.
    EXPECT_EQ(at(39, 100), 0x000000u);
    EXPECT_EQ(at(40, 100), kMenu);
    EXPECT_EQ(at(278, 100), 0x000000u);
    EXPECT_EQ(at(100, 39), 0xFFFFFFu);
    EXPECT_EQ(at(100, 40), 0x000000u);
    EXPECT_EQ(at(100, 199), kMenu) << "the status line covers the bottom border";
    EXPECT_EQ(at(30, 100), 0xFFFFFFu);
    // The text: dark pixels on the middle rows only, centred across.
    int32_t left = last.w, right = -1, top = last.h, bottom = -1;
    for (int32_t y = 42; y < 170; ++y)
        for (int32_t x = 41; x < 277; ++x)
            if (at(x, y) != kMenu) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "no text in the pane";
    EXPECT_NEAR((left + right) / 2.0, 158.5, 3.0);
    EXPECT_NEAR((top + bottom) / 2.0, 120.0, 4.0);
    EXPECT_LT(bottom - top, 20);
    bool status = false;
    for (int32_t y = 180; y < 199; ++y)
        for (int32_t x = 41; x < 90; ++x)
            status = status || at(x, y) == 0x000000u;
    EXPECT_TRUE(status);
}

TEST(BrowserRun, ThePrintRequestPrintsThePageShownOnTheFolderPrinter)
{
    RKTestTempDir printer;
    const std::string events = "          event 3/0/2 name \"print\"\n"
                               "            delay 3/49/2 delay 500\n"
                               "            browseraction 3/25/2 target 1/17/1 action 988\n"
                               "            trigger 3/22/2\n";
    RKTestPlayerResult run = RunWithPages(BrowserRunDescription("pages\\index.htm", "", false, events), "1500 quit\n",
                                          {"RK_PRINTER=" + printer.Path(), "RK_PRINTER_PAPER=1240x1754@150"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string pages = Slurp(printer.Path() + "/pages.txt");
    ASSERT_EQ(std::count(pages.begin(), pages.end(), '\n'), 1) << pages;
    // The document is named by the page's address.
    EXPECT_EQ(pages.substr(0, 28), "000001 1240x1754 150 file://") << pages;
    EXPECT_NE(pages.find("/pages/index.htm\n"), std::string::npos) << pages;
    Picture page;
    ASSERT_TRUE(RKTestReadPng(printer.Path() + "/000001.png", page.w, page.h, page.rgb));
    // At 150 dots per inch the 96-dpi picture is 1.5625 times as large,
    // half an inch (75 dots) from the paper's corner.
    struct Case {
        int32_t x, y;
        uint32_t colour;
    };
    const Case cases[] = {{75 + 16, 75 + 16, 0xFF0000}, {75 + 78, 75 + 125, 0x0000FF}, {75 + 300, 75 + 30, 0x00FF00},
                          {70, 70, 0xFFFFFF},          {75 + 380, 75 + 30, 0xFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(page.at(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(BrowserRun, TypingAndTheWheelReachThePageOnceItHasTheFocus)
{
    const std::string x = std::to_string(kLeft + 30), y = std::to_string(kTop + 20);
    // Typed before the click, the text goes nowhere; after it, into the field.
    const std::string input = "400 char go\n500 click left " + x + " " + y + "\n600 char go\n1000 wheel -3 " +
                              std::to_string(kLeft + 120) + " " + std::to_string(kTop + 100) + "\n2000 quit\n";
    RKTestPlayerResult run = RunWithPages(BrowserRunDescription("pages\\input.htm", "", false), input);
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture before = Read(RKTestLastFrameBefore(run, 500));
    ASSERT_GT(before.w, 0);
    EXPECT_EQ(before.at(kLeft + 200, kTop + 100), 0xFF0000u) << "the page's own top block";
    const Picture typed = Read(RKTestLastFrameBefore(run, 1000));
    EXPECT_EQ(typed.at(kLeft + 200, kTop + 100), 0x00FF00u) << "the typing did not reach the field";
    const Picture scrolled = Read(&run.frames.back());
    // Three notches move the page up: its blue reaches the middle rows.
    EXPECT_EQ(scrolled.at(kLeft + 200, kTop + 100), 0x0000FFu) << "the wheel did not scroll the page";
    EXPECT_EQ(scrolled.at(kLeft + 200, kTop + 2), 0x00FF00u);
}

TEST(BrowserRun, TheDemosWebPageShowsItsShippedPageAndItsHelpButtonOpensTheHelp)
{
    RKTestPlayerOptions options;
    options.arguments.push_back(RKTestInBuild(RK_DEMO_IN_BUILD));
    // W on the first page; the Help button under the browser object.
    options.input = "1000 key 0x57\n3000 click left 90 440\n4000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_EQ(run.status, 0) << run.err;
    const RKTestPlayerFrame* shown = nullptr;
    const RKTestPlayerFrame* help = nullptr;
    for (const RKTestPlayerFrame& f : run.frames) {
        if (f.title == "Demo" && f.timeMs < 3000)
            shown = &f;
        if (f.title == "Demo Help")
            help = &f;
    }
    ASSERT_TRUE(shown);
    const Picture page = Read(shown);
    // The shipped page's blue header and its red, green and blue blocks.
    EXPECT_EQ(page.at(300, 40), 0x2060C0u);
    EXPECT_EQ(page.at(60, 180), 0xE02020u);
    EXPECT_EQ(page.at(150, 180), 0x20A040u);
    EXPECT_EQ(page.at(240, 180), 0x2040E0u);
    ASSERT_TRUE(help) << "the Help button opened no help window";
    const Picture topic = Read(help);
    int dark = 0;
    for (uint32_t p : topic.rgb)
        dark += p < 0x404040u;
    EXPECT_GT(dark, 100) << "the help topic shows no text";
}

TEST(BrowserRun, AnHttpsPageShowsOnlyWhenItsCertificateIsVerified)
{
    RKTestTempDir dir;
    RKTestHttpsServer server(dir.Path());
    ASSERT_GT(server.Port(), 0) << "no loopback HTTPS server";
    const std::string address = "https://127.0.0.1:" + std::to_string(server.Port()) + "/page.htm";
    struct Case {
        bool trusted;
        const char* what;
    };
    for (const Case c : {Case{true, "the authorities file vouches for it"}, Case{false, "no authority vouches for it"}}) {
        SCOPED_TRACE(c.what);
        RKTestPlayerOptions options;
        options.input = "2000 quit\n";
        if (c.trusted)
            options.environment.push_back("RK_CA_FILE=" + server.Certificate());
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(BrowserRunDescription(address, "", false), options);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_FALSE(run.frames.empty());
        const Picture last = Read(&run.frames.back());
        EXPECT_EQ(last.at(kLeft + 200, kTop + 100) == 0x00C000u, c.trusted);
    }
}

TEST(BrowserRun, APageFromTheWebCannotOpenTheReadersFiles)
{
    RKTestTempDir dir;
    WriteFile(dir.Path() + "/secret.htm", "<html><body style=\"margin:0;background:#ff0000\">secret</body></html>");
    // A link and a frame into the reader's files, from a page on loopback.
    LoopbackServer server("<!DOCTYPE html><html><body style=\"margin:0;background:#00ffff\">"
                          "<a href=\"file://" + dir.Path() + "/secret.htm\" style=\"display:block;width:100px;"
                          "height:50px;background:#0000ff\"></a>"
                          "<iframe src=\"file://" + dir.Path() + "/secret.htm\" style=\"position:absolute;left:120px;"
                          "top:60px;width:100px;height:80px;border:0\"></iframe></body></html>");
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.htm";
    const std::string input = "1000 click left " + std::to_string(kLeft + 20) + " " + std::to_string(kTop + 20) +
                              "\n2000 quit\n";
    RKTestPlayerOptions options;
    options.input = input;
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(BrowserRunDescription(address, "", false), options);
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture last = Read(&run.frames.back());
    EXPECT_EQ(last.at(kLeft + 20, kTop + 20), 0x0000FFu) << "the link into the reader's files was followed";
    EXPECT_EQ(last.at(kLeft + 200, kTop + 20), 0x00FFFFu);
    EXPECT_NE(last.at(kLeft + 170, kTop + 100), 0xFF0000u) << "the frame shows the reader's file";
}

namespace BrowserRunTest {

struct Offer {
    std::string saved;    // what the downloads folder holds as data.bin
    int fileRequests = 0; // requests of the file's address
};

// A page on loopback offers a file through a link; the click at 1000 ms
// brings the question, the keys answer it, the run quits at 3000 ms.
Offer OfferAFile(const std::string& answer)
{
    LoopbackServer server("<!DOCTYPE html><html><body style=\"margin:0;background:#00ffff\">"
                          "<a href=\"/data.bin\" style=\"display:block;width:100px;height:50px;background:#0000ff\">"
                          "</a></body></html>");
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.htm";
    const std::string click = "1000 click left " + std::to_string(kLeft + 20) + " " + std::to_string(kTop + 20) + "\n";
    RKTestTempDir downloads;
    RKTestPlayerOptions options;
    options.input = click + answer + "3000 quit\n";
    options.environment.push_back("XDG_DOWNLOAD_DIR=" + downloads.Path());
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(BrowserRunDescription(address, "", false), options);
    EXPECT_EQ(run.status, 0) << run.err;
    // The page stays as it was in the player's window (the question's box
    // presents frames of its own).
    const RKTestPlayerFrame* last = nullptr;
    for (const RKTestPlayerFrame& f : run.frames)
        if (f.title == "Browser")
            last = &f;
    EXPECT_TRUE(last) << "no frame of the player's window";
    if (last)
        EXPECT_EQ(Read(last).at(kLeft + 200, kTop + 100), 0x00FFFFu);
    return Offer{Slurp(downloads.Path() + "/data.bin"), server.RequestsFor("/data.bin")};
}

} // namespace BrowserRunTest

// The click's request of the file is the only one: the key answered the
// question (a key reaching the page would follow the link again).
TEST(BrowserRun, AFileThePageOffersIsNotSavedWhenTheReaderTakesTheDefaultNo)
{
    const BrowserRunTest::Offer offer = BrowserRunTest::OfferAFile("1500 key 0x0D\n");
    EXPECT_EQ(offer.saved, "");
    EXPECT_EQ(offer.fileRequests, 1);
}

// Yes fetches the file again into the downloads folder.
TEST(BrowserRun, AFileThePageOffersIsSavedAfterTheReaderSaysYes)
{
    const BrowserRunTest::Offer offer = BrowserRunTest::OfferAFile("1500 key 0x59\n");
    EXPECT_EQ(offer.saved, std::string(kSavedBytes));
    EXPECT_EQ(offer.fileRequests, 2);
}

// The quit comes while the question is still open: the page and its view go
// while the question's own message loop runs, and the player ends cleanly.
TEST(BrowserRun, APlayerQuitWhileTheReaderIsAskedToSaveAFileEndsCleanly)
{
    const BrowserRunTest::Offer offer = BrowserRunTest::OfferAFile("");
    EXPECT_EQ(offer.saved, "");
    EXPECT_EQ(offer.fileRequests, 1);
}

TEST(BrowserRun, AskFirstAsksTheReaderOnceBeforeTheFirstPage)
{
    LoopbackServer server("<!DOCTYPE html><html><body style=\"margin:0;background:#ff00ff\">asked</body></html>");
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page.htm";
    std::string description = BrowserRunDescription(address, address + "?again", false);
    description.replace(description.find("          external 1\n"), 0, "          askfirst 1\n");
    description.replace(description.find("  text 2637"), 0, "  text 3293 \"Open pages from the web?\"\n");
    RKTestPlayerOptions options;
    options.input = "2000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    ASSERT_EQ(run.status, 0) << run.err;
    // Headless, the box's question goes to standard error and its default
    // (Yes) answers it: once, for the start-up page and the later request.
    size_t asked = 0;
    for (size_t at = run.err.find("Open pages from the web?"); at != std::string::npos;
         at = run.err.find("Open pages from the web?", at + 1))
        ++asked;
    EXPECT_EQ(asked, 1u) << run.err;
    EXPECT_GE(server.Requests(), 2);
    const Picture last = Read(&run.frames.back());
    EXPECT_EQ(last.at(kLeft + 200, kTop + 100), 0xFF00FFu);
}

TEST(BrowserRun, ScriptMethodsNavigateToAnAddressOrTheStoredPageAndPrintWithoutTheDialog)
{
    RKTestTempDir dir, printer;
    mkdir((dir.Path() + "/pages").c_str(), 0755);
    WriteFile(dir.Path() + "/pages/index.htm", kFirstPage);
    WriteFile(dir.Path() + "/pages/two.htm", kSecondPage);
    const auto at = [](int n, int ms, const std::string& script) {
        return "          event 3/0/" + std::to_string(n) + " name \"s" + std::to_string(n) + "\"\n" +
               "            delay 3/49/" + std::to_string(n) + " delay " + std::to_string(ms) + "\n" +
               "            scriptaction 3/48/" + std::to_string(n) + " text \"" + RKTestDescriptionText(script) +
               "\"\n            trigger 3/22/" + std::to_string(n) + "\n";
    };
    const std::string events = at(2, 500, "FindChild('Web').Navigate('" + dir.Path() + "/pages/two.htm');") +
                               at(3, 1000, "FindChild('Web').Navigate();") + at(4, 1500, "FindChild('Web').Print();");
    std::string description = BrowserRunDescription("pages\\index.htm", "", false, events) + "        name \"Web\"\n";
    const std::string path = RKTestWritePublication(dir, description);
    ASSERT_FALSE(path.empty());
    RKTestPlayerOptions options;
    options.arguments.push_back(path);
    options.input = "2000 quit\n";
    options.environment.push_back("RK_PRINTER=" + printer.Path());
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Read(RKTestLastFrameBefore(run, 500)).at(kLeft + 150, kTop + 80), 0x00FF00u);
    EXPECT_EQ(Read(RKTestLastFrameBefore(run, 1000)).at(kLeft + 150, kTop + 80), 0xFFFF00u) << "Navigate with an address";
    EXPECT_EQ(Read(RKTestLastFrameBefore(run, 1500)).at(kLeft + 10, kTop + 10), 0xFF0000u) << "Navigate without one";
    // Print without an argument: no dialog, one page on the folder printer.
    const std::string pages = Slurp(printer.Path() + "/pages.txt");
    EXPECT_EQ(std::count(pages.begin(), pages.end(), '\n'), 1) << pages;
}
