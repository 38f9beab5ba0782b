// The layer's printer: pages drawn into its context reach the folder as
// PNG files when the document ends, and equal what pixman composes from
// the same rectangles on white paper.
#include <pixman.h>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysPrinter.h"
#include "platform/tests/FilesTestSupport.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Fill(RKSysDC* dc, const RKSysRect& r, RKSysColorRef colour)
{
    RKSysBrush* brush = RKSysBrush::CreateSolidBrush(colour);
    dc->FillRect(r, brush);
    RKSysGdiObject::DeleteObject(brush);
}

// pixman's picture of white paper with solid rectangles (0x00BBGGRR colours).
std::vector<uint32_t> Expected(int32_t w, int32_t h, const std::vector<std::pair<RKSysRect, RKSysColorRef>>& rects)
{
    std::vector<uint32_t> bits(size_t(w) * size_t(h));
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, bits.data(), w * 4);
    auto fill = [&](int32_t x, int32_t y, int32_t fw, int32_t fh, RKSysColorRef c) {
        pixman_color_t colour{uint16_t((c & 0xFF) * 0x101), uint16_t(((c >> 8) & 0xFF) * 0x101),
                              uint16_t(((c >> 16) & 0xFF) * 0x101), 0xFFFF};
        pixman_rectangle16_t r{int16_t(x), int16_t(y), uint16_t(fw), uint16_t(fh)};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &colour, 1, &r);
    };
    fill(0, 0, w, h, 0x00FFFFFF);
    for (const auto& [r, c] : rects)
        fill(r.left, r.top, r.right - r.left, r.bottom - r.top, c);
    pixman_image_unref(image);
    for (uint32_t& p : bits)
        p &= 0x00FFFFFF;
    return bits;
}

} // namespace

TEST(Printer, NoFolderMeansNoPrinter)
{
    RKTestTempDir dir;
    for (const char* value : {static_cast<const char*>(nullptr), "", "/no/such/folder/anywhere"}) {
        ScopedEnv printer("RK_PRINTER", value);
        EXPECT_EQ(RKSysPrinter::CreateDefaultPrinterDC(), nullptr) << (value ? value : "(unset)");
    }
    // A file is no folder.
    ScopedEnv printer("RK_PRINTER", dir.Write("file", "x").c_str());
    EXPECT_EQ(RKSysPrinter::CreateDefaultPrinterDC(), nullptr);
    EXPECT_FALSE(RKSysPrinter::IsPrinterDC(nullptr));
    EXPECT_EQ(RKSysPrinter::StartDoc(nullptr, nullptr), -1);
}

TEST(Printer, PaperSettingIsCheckedAndAnsweredByTheContext)
{
    struct Case {
        const char* value;
        bool ok;
        int32_t w, h, dpi;
    } cases[] = {
        {nullptr, true, 1240, 1754, 150}, {"300x200@72", true, 300, 200, 72}, {"300x200", false, 1240, 1754, 150},
        {"0x200@72", false, 1240, 1754, 150}, {"9000x10@72", false, 1240, 1754, 150},
        {"300x200@72dpi", false, 1240, 1754, 150}, {"-5x200@72", false, 1240, 1754, 150},
    };
    RKTestTempDir dir;
    ScopedEnv printer("RK_PRINTER", dir.Path().c_str());
    for (const Case& c : cases) {
        ScopedEnv paper("RK_PRINTER_PAPER", c.value);
        RKSysPrinter::Paper p;
        EXPECT_EQ(RKSysPrinter::GetPaper(p), c.ok) << (c.value ? c.value : "(unset)");
        RKSysDC* dc = RKSysPrinter::CreateDefaultPrinterDC();
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(RKSysPrinter::IsPrinterDC(dc));
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_HORZRES), c.w);
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_VERTRES), c.h);
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_LOGPIXELSX), c.dpi);
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_LOGPIXELSY), c.dpi);
        EXPECT_TRUE(dc->GetDeviceCaps(RKSYS_RASTERCAPS) & RKSYS_RC_STRETCHDIB);
        EXPECT_TRUE(RKSysPrinter::DeletePrinterDC(dc));
    }
}

TEST(Printer, EndedDocumentsWriteTheirPagesAndAbortedOnesNothing)
{
    RKTestTempDir dir;
    ScopedEnv printer("RK_PRINTER", dir.Path().c_str());
    ScopedEnv paper("RK_PRINTER_PAPER", "120x90@60");
    RKSysDC* dc = RKSysPrinter::CreateDefaultPrinterDC();
    ASSERT_NE(dc, nullptr);

    // Out of order: no page outside a document, no page in a page.
    EXPECT_EQ(RKSysPrinter::StartPage(dc), -1);
    EXPECT_EQ(RKSysPrinter::EndPage(dc), -1);
    EXPECT_EQ(RKSysPrinter::EndDoc(dc), -1);
    EXPECT_EQ(RKSysPrinter::AbortDoc(dc), -1);

    RKSysDocInfo info;
    info.lpszDocName = "Caf\xE9";
    EXPECT_GT(RKSysPrinter::StartDoc(dc, &info), 0);
    EXPECT_EQ(RKSysPrinter::StartDoc(dc, &info), -1);
    ASSERT_EQ(RKSysPrinter::StartPage(dc), 1);
    EXPECT_EQ(RKSysPrinter::StartPage(dc), -1);
    const std::vector<std::pair<RKSysRect, RKSysColorRef>> first = {{{10, 5, 60, 40}, 0x000000FF},
                                                                     {{50, 30, 110, 85}, 0x00804020}};
    for (const auto& [r, c] : first)
        Fill(dc, r, c);
    ASSERT_EQ(RKSysPrinter::EndPage(dc), 1);
    // The next page starts white again.
    ASSERT_EQ(RKSysPrinter::StartPage(dc), 1);
    const std::vector<std::pair<RKSysRect, RKSysColorRef>> second = {{{0, 0, 30, 90}, 0x0000C000}};
    for (const auto& [r, c] : second)
        Fill(dc, r, c);
    ASSERT_EQ(RKSysPrinter::EndPage(dc), 1);
    // Nothing reaches the folder before the document ends.
    EXPECT_EQ(ReadText(dir / "pages.txt"), "");
    ASSERT_EQ(RKSysPrinter::EndDoc(dc), 1);
    EXPECT_EQ(ReadText(dir / "pages.txt"), "000001 120x90 60 Caf\xC3\xA9\n000002 120x90 60 Caf\xC3\xA9\n");
    for (const auto& [file, rects] : {std::pair{"000001.png", first}, std::pair{"000002.png", second}}) {
        int32_t w = 0, h = 0;
        std::vector<uint32_t> got;
        ASSERT_TRUE(RKTestReadPng(dir / file, w, h, got)) << file;
        ASSERT_EQ(w, 120);
        ASSERT_EQ(h, 90);
        EXPECT_EQ(got, Expected(w, h, rects)) << file;
    }

    // An aborted document leaves the folder as it was.
    ASSERT_GT(RKSysPrinter::StartDoc(dc, &info), 0);
    ASSERT_EQ(RKSysPrinter::StartPage(dc), 1);
    ASSERT_EQ(RKSysPrinter::EndPage(dc), 1);
    ASSERT_EQ(RKSysPrinter::AbortDoc(dc), 1);
    EXPECT_FALSE(std::ifstream(dir / "000003.png").good());

    // A later document numbers on from the pages the folder lists, also
    // from another context; a name's line breaks stay on its line.
    RKSysDC* other = RKSysPrinter::CreateDefaultPrinterDC();
    ASSERT_NE(other, nullptr);
    info.lpszDocName = "two\nlines";
    ASSERT_GT(RKSysPrinter::StartDoc(other, &info), 0);
    ASSERT_EQ(RKSysPrinter::StartPage(other), 1);
    ASSERT_EQ(RKSysPrinter::EndPage(other), 1);
    ASSERT_EQ(RKSysPrinter::EndDoc(other), 1);
    EXPECT_NE(ReadText(dir / "pages.txt").find("000003 120x90 60 two lines\n"), std::string::npos);
    EXPECT_TRUE(std::ifstream(dir / "000003.png").good());
    // A context deleted inside a document prints nothing of it.
    ASSERT_GT(RKSysPrinter::StartDoc(other, &info), 0);
    EXPECT_TRUE(RKSysPrinter::DeletePrinterDC(other));
    EXPECT_FALSE(RKSysPrinter::DeletePrinterDC(other));
    EXPECT_TRUE(RKSysPrinter::DeletePrinterDC(dc));
    EXPECT_FALSE(std::ifstream(dir / "000004.png").good());
}

namespace {

std::string RunTool(const std::string& command)
{
    return RKTestCommandOutput(command + " 2>&1");
}

} // namespace

TEST(Printer, EachDocumentIsOnePdfWhosePagesPopplerReadsBackExactly)
{
    RKTestTempDir dir;
    ScopedEnv printer("RK_PRINTER", dir.Path().c_str());
    ScopedEnv paper("RK_PRINTER_PAPER", "120x90@60");
    RKSysDC* dc = RKSysPrinter::CreateDefaultPrinterDC();
    ASSERT_NE(dc, nullptr);
    RKSysDocInfo info;
    info.lpszDocName = "Report";
    const std::vector<std::vector<std::pair<RKSysRect, RKSysColorRef>>> pages = {
        {{{10, 5, 60, 40}, 0x000000FF}, {{50, 30, 110, 85}, 0x00804020}},
        {{{0, 0, 30, 90}, 0x0000C000}},
        {}};
    ASSERT_GT(RKSysPrinter::StartDoc(dc, &info), 0);
    for (const auto& rects : pages) {
        ASSERT_EQ(RKSysPrinter::StartPage(dc), 1);
        for (const auto& [r, c] : rects)
            Fill(dc, r, c);
        ASSERT_EQ(RKSysPrinter::EndPage(dc), 1);
    }
    ASSERT_EQ(RKSysPrinter::EndDoc(dc), 1) << RKSysPrinter::GetError(dc);
    // A document without pages makes no file.
    ASSERT_GT(RKSysPrinter::StartDoc(dc, &info), 0);
    ASSERT_EQ(RKSysPrinter::EndDoc(dc), 1);
    EXPECT_TRUE(RKSysPrinter::DeletePrinterDC(dc));
    EXPECT_EQ(ReadText(dir / "documents.txt"), "000001 3 120x90 60 Report\n");

    // The pages in order at the paper's size: 2 by 1.5 inches.
    const std::string pdf = dir / "000001.pdf";
    const std::string infoText = RunTool("pdfinfo '" + pdf + "'");
    EXPECT_NE(infoText.find("Pages:           3\n"), std::string::npos) << infoText;
    EXPECT_NE(infoText.find("Page size:       144 x 108 pts"), std::string::npos) << infoText;
    EXPECT_NE(infoText.find("Title:           Report"), std::string::npos) << infoText;
    // One lossless image a page, equal to pixman's picture of it.
    ASSERT_EQ(RunTool("pdfimages -png '" + pdf + "' '" + (dir / "image") + "'"), "");
    for (size_t i = 0; i < pages.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "image-%03zu.png", i);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> got;
        ASSERT_TRUE(RKTestReadPng(dir / name, w, h, got)) << name;
        ASSERT_EQ(w, 120);
        ASSERT_EQ(h, 90);
        EXPECT_EQ(got, Expected(w, h, pages[i])) << name;
    }
    EXPECT_FALSE(std::ifstream(dir / "image-003.png").good());
}

TEST(Printer, AShellPrintCopiesTheFileIntoTheFolderAndListsIt)
{
    RKTestTempDir dir;
    const std::string folder = dir / "printed";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    const std::string file = dir.Write("-rf; echo $(id).txt", "hello\n");
    std::string error;
    {
        ScopedEnv printer("RK_PRINTER", nullptr);
        ScopedEnv display("RK_DISPLAY", "headless");
        ScopedEnv cups("CUPS_SERVER", nullptr);
        EXPECT_FALSE(RKSysPrinter::PrintFile(file.c_str(), error)); // no printer: nothing
    }
    ScopedEnv printer("RK_PRINTER", folder.c_str());
    ASSERT_TRUE(RKSysPrinter::PrintFile(file.c_str(), error)) << error;
    EXPECT_EQ(ReadText(folder + "/000001.txt"), "hello\n");
    EXPECT_EQ(ReadText(folder + "/documents.txt"), "000001 file -rf; echo $(id).txt\n");
    EXPECT_FALSE(RKSysPrinter::PrintFile((dir / "missing.txt").c_str(), error));
}

namespace {

// The captured jobs of the CUPS fixture's queue, once n of them are there.
bool WaitForJobs(const std::string& folder, int n)
{
    // A guard against a scheduler that never delivers, not a measure.
    for (int i = 0; i < 1200; ++i) {
        if (std::ifstream(folder + "/job-" + std::to_string(n)).good())
            return true;
        usleep(50000);
    }
    return false;
}

} // namespace

TEST(Printer, CupsTakesTheDocumentAsItIs)
{
    const char* fixture = std::getenv("RK_CUPS_FIXTURE");
    const std::string server = fixture ? ReadText(std::string(fixture) + "/server") : std::string();
    if (server.empty())
        GTEST_SKIP() << "no CUPS scheduler could be started";
    const std::string out = std::string(fixture) + "/out";
    ScopedEnv printer("RK_PRINTER", nullptr);
    ScopedEnv display("RK_DISPLAY", "headless");
    ScopedEnv cups("CUPS_SERVER", server.c_str());
    ScopedEnv paper("RK_PRINTER_PAPER", "120x90@60");
    RKSysDC* dc = RKSysPrinter::CreateDefaultPrinterDC();
    ASSERT_NE(dc, nullptr);
    RKSysDocInfo info;
    info.lpszDocName = "To CUPS";
    const std::vector<std::pair<RKSysRect, RKSysColorRef>> rects = {{{20, 10, 70, 60}, 0x00FF8000}};
    ASSERT_GT(RKSysPrinter::StartDoc(dc, &info), 0);
    ASSERT_EQ(RKSysPrinter::StartPage(dc), 1);
    for (const auto& [r, c] : rects)
        Fill(dc, r, c);
    ASSERT_EQ(RKSysPrinter::EndPage(dc), 1);
    ASSERT_EQ(RKSysPrinter::EndDoc(dc), 1) << RKSysPrinter::GetError(dc);
    EXPECT_TRUE(RKSysPrinter::DeletePrinterDC(dc));
    ASSERT_TRUE(WaitForJobs(out, 1));
    const std::string job = out + "/job-1";
    const std::string infoText = RunTool("pdfinfo '" + job + "'");
    EXPECT_NE(infoText.find("Pages:           1\n"), std::string::npos) << infoText;
    EXPECT_NE(infoText.find("Page size:       144 x 108 pts"), std::string::npos) << infoText;
    ASSERT_EQ(RunTool("pdfimages -png '" + job + "' '" + out + "/image'"), "");
    int32_t w = 0, h = 0;
    std::vector<uint32_t> got;
    ASSERT_TRUE(RKTestReadPng(out + "/image-000.png", w, h, got));
    EXPECT_EQ(got, Expected(120, 90, rects));

    // A shell print hands the file itself to the queue, whatever its name.
    RKTestTempDir dir;
    const std::string file = dir.Write("-o; $(true)", "plain text\n");
    std::string error;
    ASSERT_TRUE(RKSysPrinter::PrintFile(file.c_str(), error)) << error;
    ASSERT_TRUE(WaitForJobs(out, 2));
    EXPECT_EQ(ReadText(out + "/job-2"), "plain text\n");
}
