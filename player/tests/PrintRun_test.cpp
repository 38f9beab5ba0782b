// A writer-made publication whose key prints the page shown: the job
// reaches the folder printer as one PDF whose page raster poppler extracts
// exactly as the printer's own page picture.
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(PrintRun, APrinterActionPrintsThePageAsOnePdf)
{
    RKTestTempDir dir;
    const std::string printed = dir.Path() + "/printed";
    ASSERT_EQ(std::system(("mkdir -p '" + printed + "'").c_str()), 0);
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
    const std::string pub = RKTestWritePublication(dir, description, "print.plx");
    ASSERT_FALSE(pub.empty());
    RKTestPlayerOptions options;
    options.arguments = {pub};
    options.environment = {"RK_PRINTER=" + printed, "RK_PRINTER_PAPER=640x480@192"};
    options.input = "500 key 80\n1500 quit\n";
    RKTestPlayerResult run = RKTestRunPlayer(options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << run.err;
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
