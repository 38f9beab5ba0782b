// Pictures named as authored publications name them, played headless with
// scripted page changes: a relative name in backslashed subfolders in other
// letter case, a drive path, a name built from a variable, and a picture
// stored in a part file; a palette PNG with a transparency chunk, a grey
// JPEG stretched, an RLE8 BMP tiled with a palette index keyed out, and a
// JPEG with a colour keyed out within a tolerance. An oracle rebuilds each
// page from Pillow's decode (JPEG: djpeg's) placed as the page says; the last
// page shows two of the pictures in the image looks of image objects.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"
#include "testsupport/RKTestXvfb.h"

namespace AuthoredPicturesRunTest {

std::string Script()
{
    return RKTestSourceDir() + "/player/tests/authored_pictures.py";
}

constexpr int kPages = 6;

// A page showing one picture (none when settings is empty) and the given
// objects, the right arrow going to the next page.
std::string Page(int number, const char* name, const char* colour, const std::string& settings,
                 const std::string& image, const std::string& objects = "")
{
    const std::string n = std::to_string(number), next = std::to_string(number % kPages + 1);
    return "    page 0/4/" + n + " name \"" + name + "\" content " + std::to_string(9 + number) + "\n" +
           "      properties rect 0 0 320 240 name \"" + name + "\" colour " + colour + "\n" +
           (settings.empty() ? "" : "        image " + settings + "\n          image " + image + "\n") +
           "        events\n"
           "          event 3/0/1 name \"next\"\n"
           "            goto 3/3/1 target 0/0/1 action 101 second 0/0/5 destination 0/4/" + next + "\n" +
           "            trigger 3/15/1 key 0x27 modifiers 0xFFFF event 0x800401\n" +
           objects;
}

// An image object whose look shows a picture.
std::string ImageObject(const char* code, const char* rect, const std::string& settings, const std::string& image)
{
    return std::string("      imageobject ") + code + "\n        properties\n          active\n            hotspot\n" +
           "              graphical\n                rect " + rect + "\n" +
           "            appearance id 1 parent 0\n" +
           "              image " + settings + "\n                image " + image + "\n";
}

std::string Publication(int keyIndex, const std::string& keyColour)
{
    std::string d = R"(container plain version 0x05000110
translations
  text 161 "T"
part 1
  resource 41 picture 80 60 24 0x006400C8
publication
  properties
    title "T"
    size 320 240
    window 0x4E
    variables
      var "folder" "Pictures"
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "T"
)";
    d += Page(1, "Palette", "0x00604020", "placement 0", R"(type 2 name "pictures\\SUB\\Palette.PNG" part -2)");
    d += Page(2, "Grey", "0x00102030", "placement 1 variant 0", R"(type 2 name "D:\\Media\\GREY.jpg" part -1)");
    d += Page(3, "Keyed", "0x00206000", "placement 2 mode 2 index " + std::to_string(keyIndex),
              R"(type 2 name "<folder>\\Keyed.Bmp" part -2)");
    d += Page(4, "Photo", "0x00402040", "placement 0 mode 1 colour " + keyColour + " tolerance 24",
              R"(type 2 name "PHOTO.jpg" part -2)");
    d += Page(5, "Stored", "0x00808000", "placement 3", "type 12 number 41 part 1");
    d += Page(6, "Objects", "0x00FFFFFF", "", "",
              ImageObject("1/3/1", "10 10 110 90", "placement 0", R"(type 2 name "<folder>\\Sub\\palette.png" part -2)") +
                  ImageObject("1/3/2", "150 100 310 230", "placement 2 mode 2 index " + std::to_string(keyIndex),
                              R"(type 2 name "PICTURES\\keyed.bmp" part -2)"));
    return d;
}

// The pictures made under the folder, and the publication naming them.
std::string MakePublication(RKTestTempDir& dir)
{
    const std::string folder = dir.Path();
    FILE* pipe = popen(("/usr/bin/python3 '" + Script() + "' make '" + folder + "'").c_str(), "r");
    if (!pipe)
        return std::string();
    int index = -1, r = -1, g = -1, b = -1;
    const int read = std::fscanf(pipe, "%d %d %d %d", &index, &r, &g, &b);
    if (pclose(pipe) != 0 || read != 4)
        return std::string();
    char key[16];
    std::snprintf(key, sizeof key, "0x%06X", unsigned(b << 16 | g << 8 | r));
    return RKTestWritePublication(dir, Publication(index, key));
}

TEST(AuthoredPicturesRun, EveryPageShowsItsPictureFoundByItsAuthoredNameAndPlaced)
{
    RKTestTempDir dir;
    const std::string folder = dir.Path();
    const std::string publication = MakePublication(dir);
    ASSERT_FALSE(publication.empty());
    RKTestPlayerOptions options;
    options.arguments = {publication};
    options.environment = {"RK_DRIVE_D=" + folder + "/drive-d"};
    options.input = "500 key 0x27\n1000 key 0x27\n1500 key 0x27\n2000 key 0x27\n2500 key 0x27\n3000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const std::string command = "/usr/bin/python3 '" + Script() + "' check '" + run.folder + "/frames' '" + folder +
                                "' 0 500 1000 1500 2000 2500";
    std::string text;
    EXPECT_EQ(RKTestRunOracle(run, command, text), 0) << text;
}

// The same publication in a real SDL window on the test Xvfb: each page's
// window picture (ImageMagick's import) equals the page's model before the
// right arrow is sent on. Every wait is on a condition, bounded.
TEST(AuthoredPicturesXvfb, EveryPageShowsInARealWindow)
{
    if (!std::getenv("RK_XVFB_FBDIR"))
        GTEST_SKIP() << "runs only on the test Xvfb";
    RKTestTempDir dir;
    const std::string folder = dir.Path();
    const std::string publication = MakePublication(dir);
    ASSERT_FALSE(publication.empty());
    const std::string player = std::string(std::getenv("RK_BINARY_DIR") ? std::getenv("RK_BINARY_DIR") : ".") +
                               "/player/player";
    const std::string drive = "RK_DRIVE_D=" + folder + "/drive-d";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("RK_DISPLAY", "sdl", 1);
        putenv(const_cast<char*>(drive.c_str()));
        execl(player.c_str(), player.c_str(), publication.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    const auto until = [](auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(RKTestXvfbBoundMs());
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    };
    std::string window;
    EXPECT_TRUE(until([&] {
        window = RKTestCommandOutput("xdotool search --name '^T$' 2>/dev/null | head -1");
        while (!window.empty() && (window.back() == '\n' || window.back() == ' '))
            window.pop_back();
        return !window.empty();
    }));
    const std::string shot = folder + "/shot.png";
    std::string last;
    for (int page = 0; page < kPages && !window.empty(); ++page) {
        const std::string compare = "import -window " + window + " '" + shot + "' 2>/dev/null && /usr/bin/python3 '" +
                                    Script() + "' window " + std::to_string(page) + " '" + shot + "' '" + folder +
                                    "' && echo shown";
        EXPECT_TRUE(until([&] { return (last = RKTestCommandOutput(compare)).find("shown") != std::string::npos; }))
            << "page " << page << ": " << last;
        RKTestCommandOutput("xdotool key --window " + window + " Right");
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace AuthoredPicturesRunTest
