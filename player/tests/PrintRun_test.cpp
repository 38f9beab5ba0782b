// A writer-made publication whose key prints the page shown: the job
// reaches the folder printer as one PDF whose page raster poppler extracts
// exactly as the printer's own page picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder made in the test's directory (the folder printer writes there).
std::string MadeFolder(const RKTestTempDir& dir, const std::string& name)
{
    const std::string path = dir.Path() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

// The publication written into `dir` and run against the folder printer at
// `printed` on paper `paper` ("WxH@dpi"); the run must end by itself and
// cleanly.
void RunPrinting(const RKTestTempDir& dir, const std::string& description, const std::string& name,
                 const std::string& printed, const std::string& paper, const std::string& input,
                 RKTestPlayerResult& run, const std::vector<std::string>& environment = {})
{
    const std::string pub = RKTestWritePublication(dir, description, name);
    ASSERT_FALSE(pub.empty());
    RKTestPlayerOptions options;
    options.arguments = {pub};
    options.environment = {"RK_PRINTER=" + printed, "RK_PRINTER_PAPER=" + paper};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.input = input;
    run = RKTestRunPlayer(options);
    ASSERT_TRUE(RKTestRanCleanly(run));
}

// A publication of one chapter of 320 x 240 pages, up to its first page's
// properties (a white window around the pages).
std::string Heading(const std::string& title, const std::string& documentName, const std::string& variables = "")
{
    return "container plain version 0x05000110\n"
           "translations\n  text 161 \"Print\"\n  text 2632 \"" +
           documentName + "\"\npublication\n  properties\n    title \"" + title +
           "\"\n    size 320 240\n    window 0x4E\n" + variables +
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"" +
           title + "\"\n";
}

// A page event whose key sends a printer action with the fields given.
std::string PrinterEvent(int n, int key, const std::string& fields)
{
    return "          event 3/0/" + std::to_string(n) + " name \"k" + std::to_string(n) + "\"\n" +
           "            printer 3/20/" + std::to_string(n) + " target 0/0/12 action 900 " + fields + "\n" +
           "            trigger 3/15/" + std::to_string(n) + " key " + std::to_string(key) +
           " modifiers 0xFFFF event 0x800401\n";
}

// One orange page whose key B prints it after the print dialog.
std::string DialogJobPage(const std::string& title)
{
    return Heading(title, "Printed page") +
           "    page 0/4/1 name \"P1\" content 10\n"
           "      properties rect 0 0 320 240 name \"P1\" colour 0x00FFFFFF\n"
           "        events\n" +
           PrinterEvent(1, 66, "flags 0x81000000 resolution 0") + "        background type 1 colours 0x0000A0FF 0\n";
}

TEST(PrintRun, APrinterActionPrintsThePageAsOnePdf)
{
    RKTestTempDir dir;
    const std::string printed = MadeFolder(dir, "printed");
    const std::string description =
        "container plain version 0x05000110\n"
        "translations\n  text 161 \"Print\"\n  text 2632 \"Printed page\"\n"
        "publication\n  properties\n    title \"Print\"\n    size 320 240\n    window 0x4E\n"
        "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
        "      minimum 320 240\n      title \"Print\"\n"
        "    page 0/4/1 name \"P1\" content 10\n"
        "      properties rect 0 0 320 240 name \"P1\" colour 0x0000A0FF\n"
        "        events\n"
        "          event 3/0/1 name \"print\"\n"
        // The page, fitted and centred, at the printer's own resolution, no margins.
        "            printer 3/20/1 target 0/0/12 action 900 flags 0x01600000 resolution 3 margins 0 0 0 0\n"
        "            trigger 3/15/1 key 80 modifiers 0xFFFF event 0x800401\n";
    RKTestPlayerResult run;
    ASSERT_NO_FATAL_FAILURE(RunPrinting(dir, description, "print.plx", printed, "640x480@192",
                                        "500 key 80\n1500 quit\n", run));
    const std::string documents = Slurp(printed + "/documents.txt");
    ASSERT_EQ(documents.substr(0, 21), "000001 1 640x480 192 ") << documents;
    // 640 x 480 pixels at 192 dpi: 240 x 180 points.
    std::string info;
    ASSERT_EQ(RKTestRunOracle(run, "pdfinfo '" + printed + "/000001.pdf'", info), 0);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       240 x 180 pts"), std::string::npos) << info;
    std::string out;
    ASSERT_EQ(RKTestRunOracle(run, "pdfimages -png '" + printed + "/000001.pdf' '" + printed + "/image'", out), 0);
    int32_t w = 0, h = 0, pw = 0, ph = 0;
    std::vector<uint32_t> image, page;
    ASSERT_TRUE(RKTestReadPng(printed + "/image-000.png", w, h, image));
    ASSERT_TRUE(RKTestReadPng(printed + "/000001.png", pw, ph, page));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(image, page);
}

} // namespace

namespace {

// The last frame of the main window before a virtual time.
const RKTestPlayerFrame* FrameBefore(const RKTestPlayerResult& run, uint64_t timeMs)
{
    const RKTestPlayerFrame* found = nullptr;
    for (const RKTestPlayerFrame& f : run.frames)
        if (f.timeMs < timeMs && f.width == 320 && f.height == 240)
            found = &f;
    return found;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        lines.push_back(line);
    return lines;
}

// Three pages of their own colours; keys print the shown page as a picture,
// page 3 (not shown) as one, a script's text, every page through the print
// dialog, and the page to a saved PDF through the dialog.
std::string JobsDescription()
{
    const auto printer = PrinterEvent;
    std::string d = Heading("Jobs", "Printed text");
    const char* colours[] = {"0x0000A0FF", "0x0000C000", "0x00C04000"};
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "P" + std::to_string(n);
        d += "    page 0/4/" + std::to_string(n) + " name \"" + name + "\" content " + std::to_string(9 + n) + "\n";
        // The page's own background, and the window colour (white) around it.
        d += "      properties rect 0 0 320 240 name \"" + name + "\" colour 0x00FFFFFF\n";
        const std::string background = std::string("        background type 1 colours ") + colours[n - 1] + " 0\n";
        if (n != 1) {
            d += background;
            continue;
        }
        d += "        events\n" + printer(1, 66, "flags 0x01000000 resolution 0 margins 0 0 0 0") +
             printer(2, 71, "object 0/4/3 flags 0 resolution 0") +
             printer(3, 113, "flags 0x21000000 resolution 0") +
             printer(4, 114, "flags 0xC1600000 resolution 3 margins 0 0 0 0") +
             "          event 3/0/5 name \"text\"\n"
             "            scriptaction 3/48/5 text \"" +
             RKTestDescriptionText("PrintString('Printed words from the script, long enough to wrap onto a second "
                                   "line of the paper');") +
             "\"\n            trigger 3/15/5 key 84 modifiers 0xFFFF event 0x800401\n"
             "          event 3/0/6 name \"next\"\n"
             "            goto 3/3/6 target 0/0/1 action 101 second 0/0/5 destination 0/0/8\n"
             "            trigger 3/15/6 key 78 modifiers 0xFFFF event 0x800401\n";
        d += background +
             // A blue frame on the first page.
             "      frame 1/1/20\n        properties\n          active\n            hotspot\n"
             "              graphical\n                rect 40 30 120 90\n              passthrough 0\n"
             "            appearance id 1 parent 0\n              background type 1 colours 0x00FF0000 0\n"
             "        name \"blue\"\n";
    }
    return d;
}

TEST(PrintRun, PicturesPagesNotShownTextAndTheDialogReachThePaper)
{
    RKTestTempDir dir;
    const std::string printed = MadeFolder(dir, "printed"), saved = MadeFolder(dir, "saved");
    // B: the picture; G: page 3; T: the script's text; F3, then the dialog's
    // next destination, "Save as PDF"; F2, then "All pages" in the dialog (A);
    // B again.
    const std::string input = "500 key 66\n700 key 71\n900 key 84\n1100 key 114\n1300 key 40\n1400 key 13\n"
                              "1600 key 113\n1800 key 65\n1900 key 13\n2100 key 66\n2300 key 78\n2700 quit\n";
    RKTestPlayerResult run;
    ASSERT_NO_FATAL_FAILURE(
        RunPrinting(dir, JobsDescription(), "jobs.plx", printed, "640x480@192", input, run, {"RK_PRINTER_SAVE=" + saved}));

    const std::vector<std::string> documents = Lines(Slurp(printed + "/documents.txt"));
    ASSERT_EQ(documents.size(), 5u) << Slurp(printed + "/documents.txt");
    EXPECT_EQ(documents[0], "000001 1 640x480 192 Jobs");
    EXPECT_EQ(documents[1], "000002 1 640x480 192 Jobs");
    ASSERT_EQ(documents[2].substr(0, 7), "000003 ");
    EXPECT_NE(documents[2].find(" 640x480 192 Printed text"), std::string::npos) << documents[2];
    EXPECT_EQ(documents[3], "000004 3 640x480 192 Jobs");
    // The page's keys still work after the jobs and their dialogs.
    EXPECT_EQ(documents[4], "000005 1 640x480 192 Jobs");

    // The shown page at 96 dpi on 192 dpi paper: each screen pixel two by
    // two device pixels, filling the paper, the page's colour included.
    const RKTestPlayerFrame* frame = FrameBefore(run, 500);
    ASSERT_NE(frame, nullptr);
    int32_t fw = 0, fh = 0, w = 0, h = 0;
    std::vector<uint32_t> screen, paper;
    ASSERT_TRUE(RKTestReadPng(frame->file, fw, fh, screen));
    ASSERT_TRUE(RKTestReadPng(printed + "/000001.png", w, h, paper));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    size_t wrong = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            wrong += paper[size_t(y) * size_t(w) + size_t(x)] != screen[size_t(y / 2) * size_t(fw) + size_t(x / 2)];
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(paper[size_t(240) * size_t(w) + 320], 0xFFA000u);
    EXPECT_EQ(paper[size_t(120) * size_t(w) + 160], 0x0000FFu);

    // Page 3 was never shown: drawn in the printer's own view, its colour
    // fills the paper; the screen still shows page 1.
    std::vector<uint32_t> third;
    ASSERT_TRUE(RKTestReadPng(printed + "/000002.png", w, h, third));
    EXPECT_EQ(std::count(third.begin(), third.end(), 0x0040C0u), std::ptrdiff_t(640 * 480));

    // The text: poppler reads the words back, and the page shows ink.
    std::string text;
    ASSERT_EQ(RKTestRunOracle(run, "pdftotext -layout '" + printed + "/000003.pdf' -", text), 0);
    std::string words;
    for (char c : text) {
        if (c == '\n' || c == '\f')
            c = ' ';
        if (!(c == ' ' && (words.empty() || words.back() == ' ')))
            words += c;
    }
    // As many pages as the lines took, each one ended by a form feed.
    EXPECT_EQ(std::to_string(std::count(text.begin(), text.end(), '\f')), documents[2].substr(7, documents[2].find(' ', 7) - 7));
    EXPECT_NE(words.find("Printed words from the script,"), std::string::npos) << text;
    EXPECT_NE(words.find("of the paper"), std::string::npos) << text;
    EXPECT_GE(Lines(text).size(), 2u) << text;
    std::vector<uint32_t> inked;
    ASSERT_TRUE(RKTestReadPng(printed + "/000003.png", w, h, inked));
    EXPECT_EQ(w, 640);
    EXPECT_GT(std::count(inked.begin(), inked.end(), 0u), 100);

    // All pages: the three colours in order, one a sheet.
    const std::vector<std::string> sheets = Lines(Slurp(printed + "/pages.txt"));
    const uint32_t colours[] = {0xFFA000u, 0x00C000u, 0x0040C0u};
    for (int n = 0; n < 3; ++n) {
        ASSERT_GE(sheets.size(), 4u);
        const std::string name = "/" + sheets[sheets.size() - 4 + size_t(n)].substr(0, 6) + ".png";
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(printed + name, 320, 240, rgb)) << name;
        EXPECT_EQ(rgb, colours[n]) << name;
    }

    // Page 2, printed from the printer's own view, shows on screen afterwards.
    const RKTestPlayerFrame* last = FrameBefore(run, 2700);
    ASSERT_NE(last, nullptr);
    uint32_t shownColour = 0;
    ASSERT_TRUE(RKTestReadPngPixel(last->file, 160, 120, shownColour));
    EXPECT_EQ(shownColour, 0x00C000u);

    // Saved as a PDF named after the publication, not in the folder printer.
    std::string info;
    ASSERT_EQ(RKTestRunOracle(run, "pdfinfo '" + saved + "/Jobs.pdf'", info), 0) << run.err;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
}

} // namespace

namespace {

TEST(PrintRun, LeavingDuringAJobLeavesAfterIt)
{
    RKTestTempDir dir;
    const std::string printed = MadeFolder(dir, "printed");
    const std::string description =
        DialogJobPage("Close") +
        // The publication is left while the print dialog waits.
        "      sequence 0/12/6\n        properties\n          repeats 0\n          autostart 1\n"
        "          track\n            time 700\n"
        "            scriptaction 3/48/4 text \"ExitPublication();\"\n"
        "        name \"Timing\"\n";
    // The reader prints after the publication was left: it ends after the job.
    RKTestPlayerResult run;
    ASSERT_NO_FATAL_FAILURE(RunPrinting(dir, description, "close.plx", printed, "640x480@192",
                                        "500 key 66\n900 key 13\n", run));
    EXPECT_EQ(Slurp(printed + "/documents.txt"), "000001 1 640x480 192 Close\n");
    uint32_t rgb = 0;
    ASSERT_TRUE(RKTestReadPngPixel(printed + "/000001.png", 320, 240, rgb));
    EXPECT_EQ(rgb, 0xFFA000u);
}

} // namespace

namespace {

// The window closed (not the publication left) while the print dialog
// waits: the close follows the job, which the run's end cancels, and the
// player ends cleanly instead of pulling the page from under the dialog.
TEST(PrintRun, ClosingTheWindowDuringAJobClosesAfterIt)
{
    RKTestTempDir dir;
    const std::string printed = MadeFolder(dir, "printed");
    const std::string description = DialogJobPage("Shut");
    RKTestPlayerResult run;
    ASSERT_NO_FATAL_FAILURE(RunPrinting(dir, description, "shut.plx", printed, "640x480@192",
                                        "500 key 66\n700 quit\n", run));
    EXPECT_EQ(Slurp(printed + "/documents.txt"), "");
}

} // namespace

namespace {

// Rich text from a file beside the publication (RTF read as text, plain
// text as it is, page breaks starting pages) and from a script variable
// holding a number.
TEST(PrintRun, RichTextFilesAndVariablesPrintTheirText)
{
    RKTestTempDir dir;
    const std::string printed = MadeFolder(dir, "printed");
    {
        std::ofstream rtf(dir.Path() + "/note.rtf");
        rtf << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Rich {\\b bold} words\\par Second paragraph}";
        std::ofstream plain(dir.Path() + "/plain.txt");
        plain << "Plain file words";
        // Each \\page ends its page however much room is left; one at the
        // end starts no empty page.
        std::ofstream breaks(dir.Path() + "/breaks.rtf");
        breaks << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 One\\par Two\\page Three\\par Four\\page Five\\page}";
    }
    const auto printer = PrinterEvent;
    const std::string description =
        Heading("Rich", "Rich", "    variables\n      var \"answer\" 42\n") +
        "    page 0/4/1 name \"P1\" content 10\n"
        "      properties rect 0 0 320 240 name \"P1\" colour 0x00FFFFFF\n"
        "        events\n" +
        printer(1, 82, "flags 0x10100000 file \"note.rtf\"") + printer(2, 80, "flags 0x10100000 file \"plain.txt\"") +
        printer(3, 86, "flags 0x08100000 file \"answer\"") + printer(6, 66, "flags 0x10100000 file \"breaks.rtf\"") +
        // Unknown variables and missing files print nothing.
        printer(4, 85, "flags 0x08100000 file \"nothing\"") + printer(5, 77, "flags 0x10100000 file \"missing.rtf\"");
    RKTestPlayerResult run;
    ASSERT_NO_FATAL_FAILURE(RunPrinting(dir, description, "rich.plx", printed, "1240x877@150",
                                        "500 key 82\n600 key 80\n700 key 86\n800 key 85\n900 key 77\n1000 key 66\n1500 quit\n", run));
    EXPECT_EQ(Slurp(printed + "/documents.txt"), "000001 1 1240x877 150 Rich\n000002 1 1240x877 150 Rich\n"
                                                  "000003 1 1240x877 150 Rich\n000004 3 1240x877 150 Rich\n");
    // Each document's pages.
    const std::vector<std::vector<const char*>> expected = {
        {"Rich bold words\nSecond paragraph"}, {"Plain file words"}, {"42"}, {"One\nTwo", "Three\nFour", "Five"}};
    for (size_t n = 0; n < expected.size(); ++n)
        for (size_t page = 1; page <= expected[n].size(); ++page) {
            std::string text;
            const std::string pages = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " '";
            ASSERT_EQ(RKTestRunOracle(run, "pdftotext" + pages + printed + "/00000" + std::to_string(n + 1) + ".pdf' -",
                                      text),
                      0);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\f'))
                text.pop_back();
            EXPECT_EQ(text, expected[n][page - 1]) << n << " page " << page;
        }
}

} // namespace

namespace {

// Three pages put in the snapshot store, printed two to a sheet: ImageMagick
// draws the sheets expected and counts the pixels that differ.
TEST(PrintRun, SnapshotsPrintTwoToASheet)
{
    RKTestTempDir dir;
    const std::string printed = MadeFolder(dir, "printed");
    const char* colours[] = {"0x0000A0FF", "0x0000C000", "0x00C04000"};
    std::string description = Heading("Snapshots", "Sheets");
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "P" + std::to_string(n);
        description += "    page 0/4/" + std::to_string(n) + " name \"" + name + "\" content " +
                       std::to_string(9 + n) + "\n      properties rect 0 0 320 240 name \"" + name +
                       "\" colour 0x00FFFFFF\n        events\n"
                       "          event 3/0/1 name \"snap\"\n            snapshot 3/128/1 command 119\n"
                       "            trigger 3/15/1 key 83 modifiers 0xFFFF event 0x800401\n"
                       "          event 3/0/2 name \"next\"\n"
                       "            goto 3/3/2 target 0/0/1 action 101 second 0/0/5 destination 0/0/8\n"
                       "            trigger 3/15/2 key 78 modifiers 0xFFFF event 0x800401\n" +
                       PrinterEvent(3, 80, "flags 0x00010000 margins 0 0 0 0 persheet 2") +
                       "        background type 1 colours " + colours[n - 1] + " 0\n";
    }
    RKTestPlayerResult run;
    ASSERT_NO_FATAL_FAILURE(RunPrinting(dir, description, "snap.plx", printed, "640x480@96",
                                        "500 key 83\n600 key 78\n900 key 83\n1000 key 78\n1300 key 83\n1500 key 80\n2000 quit\n", run));
    ASSERT_EQ(Slurp(printed + "/documents.txt"), "000001 2 640x480 96 Snapshots\n");
    // Cells side by side (the paper is wider than high), each picture at the
    // cell's width and centred down it; the last sheet's second cell empty.
    const std::string sheets[] = {
        "-fill '#FFA000' -draw 'rectangle 0,120 319,359' -fill '#00C000' -draw 'rectangle 320,120 639,359'",
        "-fill '#0040C0' -draw 'rectangle 0,120 319,359'"};
    for (int n = 0; n < 2; ++n) {
        const std::string expected = printed + "/expected" + std::to_string(n) + ".png";
        std::string out;
        ASSERT_EQ(RKTestRunOracle(run, "convert -size 640x480 xc:white " + sheets[n] + " '" + expected + "'", out), 0);
        const std::string sheet = printed + "/00000" + std::to_string(n + 1) + ".png";
        // compare prints the count of differing pixels on its error stream.
        ASSERT_EQ(RKTestRunOracle(run, "compare -metric AE '" + sheet + "' '" + expected + "' null: 2>&1", out), 0)
            << out;
        EXPECT_EQ(out, "0") << n;
    }
}

} // namespace

namespace {

// Rich text printed with its styles: poppler takes the page rasters out of
// the PDFs and the independent model (faces from fontconfig, metrics from
// the font files) says where each run's ink stands, in which colour, which
// run is underlined, and how the long text falls on its pages. A4 at 150 dpi:
// no physical offsets, so 200 device pixels times 1.1 on the left and top,
// twice that on the right and bottom.
TEST(PrintRun, StyledRichTextPrintsWithItsFontsColoursAndPages)
{
    RKTestTempDir dir;
    const std::string printed = MadeFolder(dir, "printed");
    const std::string oracle = std::string(RK_PRINT_ORACLE_PYTHON3) + " '" + RK_PRINT_ORACLE_SCRIPT + "' ";
    std::string out;
    ASSERT_EQ(std::system((oracle + "write '" + dir.Path() + "'").c_str()), 0);
    const std::string description = Heading("Styled", "Styled") +
                                    "    page 0/4/1 name \"P1\" content 10\n"
                                    "      properties rect 0 0 320 240 name \"P1\" colour 0x00FFFFFF\n"
                                    "        events\n" +
                                    PrinterEvent(1, 83, "flags 0x10000000 file \"styled.rtf\"") +
                                    PrinterEvent(2, 76, "flags 0x10000000 file \"long.rtf\"");
    RKTestPlayerResult run;
    ASSERT_NO_FATAL_FAILURE(RunPrinting(dir, description, "styled.plx", printed, "1240x1754@150",
                                        "500 key 83\n700 key 76\n1500 quit\n", run));
    const std::vector<std::string> documents = Lines(Slurp(printed + "/documents.txt"));
    ASSERT_EQ(documents.size(), 2u) << Slurp(printed + "/documents.txt");
    EXPECT_EQ(documents[0], "000001 1 1240x1754 150 Styled");
    const int pages = std::atoi(documents[1].substr(7).c_str());
    std::string images;
    for (int n = 1; n <= 2; ++n) {
        const std::string pdf = printed + "/00000" + std::to_string(n) + ".pdf";
        ASSERT_EQ(RKTestRunOracle(run, "pdfimages -png '" + pdf + "' '" + printed + "/doc" + std::to_string(n) + "'", out), 0);
    }
    images = "'" + printed + "/doc1-000.png'";
    for (int p = 0; p < pages; ++p) {
        char name[32];
        std::snprintf(name, sizeof name, "/doc2-%03d.png", p);
        images += " '" + printed + name + "'";
    }
    ASSERT_EQ(RKTestRunOracle(run, oracle + "check 150 220 220 800 1314 " + images, out), 0);
    EXPECT_EQ(out, "ok\n");
    // The text layer reads back page by page: the second page starts where
    // the first page's lines ran out.
    std::string first, second;
    ASSERT_EQ(RKTestRunOracle(run, "pdftotext -f 1 -l 1 '" + printed + "/000002.pdf' -", first), 0);
    ASSERT_EQ(RKTestRunOracle(run, "pdftotext -f 2 -l 2 '" + printed + "/000002.pdf' -", second), 0);
    EXPECT_EQ(first.substr(0, 8), "Line 01\n");
    // 1094 pixels of text height over lines of 58.1: eighteen a page.
    EXPECT_NE(first.find("Line 18\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("Line 19\n"), std::string::npos) << first;
    EXPECT_EQ(second.substr(0, 8), "Line 19\n") << second;
    EXPECT_EQ(pages, 3);
}

} // namespace

namespace {

// The bytes of a file as RTF picture data: two hexadecimal digits a byte.
std::string HexOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (char c; in.get(c);) {
        hex += digits[uint8_t(c) >> 4];
        hex += digits[uint8_t(c) & 15];
        if (hex.size() % 80 == 78)
            hex += "\r\n";
    }
    return hex;
}

// The bounds of the pixels near a colour, as (left, top, right, bottom), or
// right below left when there are none.
std::vector<int32_t> BoundsOf(const std::vector<uint32_t>& rgb, int32_t w, uint32_t colour)
{
    std::vector<int32_t> b = {w, int32_t(rgb.size()), -1, -1};
    for (size_t i = 0; i < rgb.size(); ++i) {
        int32_t far = 0;
        for (int s = 0; s < 24; s += 8)
            far = std::max(far, std::abs(int32_t(rgb[i] >> s & 0xFF) - int32_t(colour >> s & 0xFF)));
        if (far > 24)
            continue;
        const int32_t x = int32_t(i % size_t(w)), y = int32_t(i / size_t(w));
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
    }
    return b;
}

// Pictures in printed rich text, made by ImageMagick: a PNG in the shape
// group writers add for newer readers (its stand-in for older ones left
// out) and a JPEG in a plain picture group, each at the size the document
// asks for, in the text's flow between its lines.
TEST(PrintRun, PicturesInRichTextPrintAtTheirSizeBetweenTheLines)
{
    RKTestTempDir dir;
    const std::string printed = MadeFolder(dir, "printed");
    const std::string png = dir.Path() + "/blue.png", jpeg = dir.Path() + "/green.jpg";
    ASSERT_EQ(std::system(("convert -size 120x40 xc:'#0000FF' '" + png + "'").c_str()), 0);
    ASSERT_EQ(std::system(("convert -size 30x30 xc:'#00C000' -quality 95 '" + jpeg + "'").c_str()), 0);
    {
        std::ofstream rtf(dir.Path() + "/pictures.rtf", std::ios::binary);
        rtf << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Above the picture\\par\r\n"
               "{\\*\\shppict{\\pict{\\*\\picprop}\\pngblip\\picw120\\pich40\\picwgoal1800\\pichgoal600\r\n"
            << HexOf(png)
            << "}}{\\nonshppict{\\pict\\wmetafile8\\picw120\\pich40 0100090000}}\\par Below it\\par\r\n"
               "{\\pict\\jpegblip\\picscalex200\\picscaley200\\picwgoal450\\pichgoal450 "
            << HexOf(jpeg) << "}\\par End}";
    }
    const std::string description = Heading("Pictures", "Pictures") +
                                    "    page 0/4/1 name \"P1\" content 10\n"
                                    "      properties rect 0 0 320 240 name \"P1\" colour 0x00FFFFFF\n"
                                    "        events\n" +
                                    PrinterEvent(1, 82, "flags 0x10100000 file \"pictures.rtf\"");
    RKTestPlayerResult run;
    ASSERT_NO_FATAL_FAILURE(RunPrinting(dir, description, "pictures.plx", printed, "1240x1754@150",
                                        "500 key 82\n1200 quit\n", run));
    EXPECT_EQ(Slurp(printed + "/documents.txt"), "000001 1 1754x1240 150 Pictures\n");
    // The text reads as it is, with nothing of the pictures in it (the
    // reader marks the room they take with empty lines).
    std::string text;
    ASSERT_EQ(RKTestRunOracle(run, "pdftotext '" + printed + "/000001.pdf' -", text), 0);
    std::string words;
    for (const char c : text)
        if (c != '\f' && (c != '\n' || (!words.empty() && words.back() != '\n')))
            words += c;
    while (!words.empty() && words.back() == '\n')
        words.pop_back();
    EXPECT_EQ(words, "Above the picture\nBelow it\nEnd");
    int32_t w = 0, h = 0;
    std::vector<uint32_t> page;
    ASSERT_TRUE(RKTestReadPng(printed + "/000001.png", w, h, page));
    ASSERT_EQ(w, 1754); // the page is wider than high: the sheet lies so too
    // 1800 x 600 twips at 150 to the inch; 450 twips doubled.
    const std::vector<int32_t> blue = BoundsOf(page, w, 0x0000FF), green = BoundsOf(page, w, 0x00C000);
    EXPECT_NEAR(blue[2] - blue[0], 188, 1);
    EXPECT_NEAR(blue[3] - blue[1], 63, 1);
    EXPECT_NEAR(green[2] - green[0], 94, 1);
    EXPECT_NEAR(green[3] - green[1], 94, 1);
    // Each at the left of the text, in order down the page, and the text's
    // dark ink above, between and below them.
    EXPECT_NEAR(green[0], blue[0], 1);
    const std::vector<int32_t> ink = BoundsOf(page, w, 0x000000);
    EXPECT_LT(ink[1], blue[1]);
    EXPECT_LT(blue[3], green[1]);
    EXPECT_GT(ink[3], green[3]);
    int32_t between = 0;
    for (int32_t y = blue[3]; y < green[1]; ++y)
        for (int32_t x = 0; x < w; ++x)
            between += (page[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF) < 0x404040;
    EXPECT_GT(between, 20);
}

} // namespace
