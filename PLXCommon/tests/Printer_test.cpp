// The printer's direct path: a shown page drawn by its graphics session into
// the layer's printer, read back from the page files and compared with
// pixman's picture of the same rectangles; the printable area, the step
// and the placement rules; the job's flag, dialog and cancel.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXBrowserAction.h"
#include "PLXCommon/Actions/PLXPrinterAction.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Printing/PLXPrinter.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestSessionView.h"
#include "PLXTestPlayer.h"
#include "PLXTestSupport.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysPrinter.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace {

class PrinterEnv {
public:
    PrinterEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    ~PrinterEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

RKSysLRESULT PrinterTestProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

// The application's side of a job: the flag, a dialog window of its own,
// and a reader who cancels at a given pump.
class PrintingPlayer : public PLXTestPlayer {
public:
    void SetPrinting() override { printing = true; }
    void ClearPrinting() override { printing = false; }
    bool IsPrinting() override { return printing; }
    uint32_t ShowPrintingDialog() override
    {
        ++dialogsShown;
        dialog = RKSysCreateWindowEx(0, "PLXPrinterTest", "Printing", RK_WS_POPUP, 10, 10, 120, 40, 0, 0);
        return dialog;
    }
    void ClosePrintingDialog() override
    {
        if (dialog)
            RKSysDestroyWindow(dialog);
        dialog = 0;
    }
    void PumpPrintingDialog() override
    {
        if (++pumps == cancelAtPump)
            printing = false;
        if (onPump)
            onPump();
    }
    RKString GetTranslatedText(int32_t number) override
    {
        return number == PLXPrinter::kDocumentText ? RKString("Page print") : RKString("");
    }

    void QueueRequest(PLXObjectAction* action) override { queued.emplace_back(action); }
    PLXActionReceiver* GetPrinterReceiver() override { return printer; }
    PLXActionReceiver* FindReceiver(const PLXObjectCode& target, const PLXObjectCode& view,
                                    const PLXObjectCode& page) override
    {
        if (shownView && target == shownView->GetObjectCode())
            return shownView;
        return PLXTestPlayer::FindReceiver(target, view, page);
    }

    bool printing = false;
    int32_t dialogsShown = 0, pumps = 0, cancelAtPump = 0;
    uint32_t dialog = 0;
    PLXPrinter* printer = nullptr;
    PLXView* shownView = nullptr;
    std::function<void()> onPump;
    std::vector<std::unique_ptr<PLXObjectAction>> queued;
};

// The list an action runs for: no page instance of its own here.
class PrintHost : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 2, 5); }
    void FireTrigger(PLXTrigger*) override {}
};

class PrintView : public PLXTestSessionView {
public:
    explicit PrintView(RKSysHWND window) : PLXTestSessionView(window, RKRect(0, 0, 100, 50)) {}
};

// pixman's picture: white paper, one solid rectangle (a COLORREF).
std::vector<uint32_t> Expected(int32_t w, int32_t h, const RKRect& r, uint32_t colour)
{
    std::vector<uint32_t> bits(size_t(w) * size_t(h));
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, bits.data(), w * 4);
    pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_color_t c{uint16_t((colour & 0xFF) * 0x101), uint16_t(((colour >> 8) & 0xFF) * 0x101),
                     uint16_t(((colour >> 16) & 0xFF) * 0x101), 0xFFFF};
    pixman_rectangle16_t all{0, 0, uint16_t(w), uint16_t(h)};
    pixman_rectangle16_t part{int16_t(r.left), int16_t(r.top), uint16_t(r.Width()), uint16_t(r.Height())};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &white, 1, &all);
    if (!r.IsEmpty())
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &c, 1, &part);
    pixman_image_unref(image);
    for (uint32_t& p : bits)
        p &= 0x00FFFFFF;
    return bits;
}

// Where the paper is not white, for a failure's message.
std::string Inked(const std::vector<uint32_t>& page, int32_t w)
{
    int32_t l = w, t = 1 << 30, r = -1, b = -1;
    for (size_t i = 0; i < page.size(); ++i)
        if (page[i] != 0x00FFFFFF) {
            int32_t x = int32_t(i % size_t(w)), y = int32_t(i / size_t(w));
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
        }
    return "inked " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Printer : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(player);
        RKSysUseVirtualClock(true, 1000);
        if (RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend())
            backend->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = "PLXPrinterTest";
        wc.proc = PrinterTestProc;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "PLXPrinterTest", "View", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 300, 200, 0, 0);
        ASSERT_NE(window, 0u);
        view = std::make_unique<PrintView>(window);
        PLXPageGraphicsSession* s = view->Session();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->SetPageAppearance(&background, nullptr, nullptr, nullptr, nullptr));
        s->ShowPageObjects(true);
        s->ZoomToFit(RKRect(0, 0, 100, 50));
    }
    void TearDown() override
    {
        view.reset();
        RKSysDestroyWindow(window);
    }

    static constexpr uint32_t kColour = 0x00336699;
    PrintingPlayer player;
    PLXBackgroundAppearance background{PLXBackgroundAppearance::kColour, kColour, 0, 0};
    RKSysHWND window = 0;
    std::unique_ptr<PrintView> view;
};

} // namespace

TEST(PrinterRules, PrintableAreaStepAndPlacement)
{
    // 2.54 cm at 600 dpi: the single-precision product over the double 2.54
    // falls below 600, and the width is truncated as a whole.
    const float inch[4] = {2.54f, 2.54f, 2.54f, 2.54f};
    const RKRect a = PLXPrinter::PrintableArea(600, 600, 4800, 6000, inch);
    EXPECT_EQ(a.left, 599);
    EXPECT_EQ(a.Width(), 3601);
    EXPECT_EQ(a.top, 599);
    EXPECT_EQ(a.Height(), 4801);
    const float none[4] = {0, 0, 0, 0};
    EXPECT_EQ(PLXPrinter::PrintableArea(96, 96, 400, 300, none), RKRect(0, 0, 400, 300));

    struct StepCase {
        int32_t setting, dpi, step;
    } steps[] = {{2, 600, 2}, {3, 300, 1}, {0, 600, 8}, {1, 600, 4}, {0, 50, 1}, {7, 600, 1}, {-1, 600, 1}};
    for (const StepCase& c : steps)
        EXPECT_EQ(PLXPrinter::Step(c.setting, c.dpi), c.step) << c.setting << " at " << c.dpi;

    using P = PLXPrinter;
    struct PlaceCase {
        uint32_t flags;
        RKRect area;
        int32_t w, h, screen, dpi;
        RKRect placed;
    } places[] = {
        // Fit a 2:1 content into a square area: full width, half height,
        // moved down by a quarter only when centred.
        {P::kFit, RKRect(0, 0, 400, 400), 200, 100, 96, 96, RKRect(0, 0, 400, 200)},
        {P::kFit | P::kCentre, RKRect(0, 0, 400, 400), 200, 100, 96, 96, RKRect(0, 100, 400, 300)},
        {P::kFit | P::kCentre, RKRect(10, 0, 410, 400), 100, 200, 96, 96, RKRect(110, 0, 310, 400)},
        // Physical size: 96 dpi screen pixels on a 192 dpi printer double.
        {0, RKRect(5, 5, 1005, 1005), 100, 50, 96, 192, RKRect(5, 5, 205, 105)},
        {P::kCentre, RKRect(0, 0, 1000, 1000), 100, 50, 96, 192, RKRect(400, 450, 600, 550)},
        // Too wide: narrowed to the area, proportions kept.
        {0, RKRect(0, 0, 100, 100), 400, 100, 96, 96, RKRect(0, 0, 100, 25)},
        // Nothing to print.
        {0, RKRect(0, 0, 100, 100), 0, 100, 96, 96, RKRect(0, 0, 0, 0)},
    };
    for (const PlaceCase& c : places)
        EXPECT_EQ(P::Place(c.flags, c.area, c.w, c.h, c.screen, c.screen, c.dpi, c.dpi), c.placed)
            << std::hex << c.flags << std::dec << " " << c.w << "x" << c.h;
}

TEST_F(Printer, APagePrintsAsPixmanComposesItOnThePaper)
{
    RKTestTempDir dir;
    PrinterEnv folder("RK_PRINTER", dir.Path().c_str());
    PrinterEnv paper("RK_PRINTER_PAPER", "400x300@96");
    struct Case {
        uint32_t flags;
        float margin;
        int32_t resolution;
        RKRect placed;
    } cases[] = {
        {PLXPrinter::kPage, 0.0f, 0, RKRect(0, 0, 100, 50)},
        // One inch of margin at 96 dpi is 95 pixels (just below 96), the
        // area 209 x 109.
        {PLXPrinter::kPage | PLXPrinter::kCentre, 2.54f, 0, RKRect(149, 124, 249, 174)},
        {PLXPrinter::kPage | PLXPrinter::kFit, 0.0f, 0, RKRect(0, 0, 400, 200)},
        {PLXPrinter::kPage | PLXPrinter::kFit | PLXPrinter::kCentre, 0.0f, 0, RKRect(0, 50, 400, 250)},
        // 96 dpi at 72: step 1 all the same.
        {PLXPrinter::kPage | PLXPrinter::kFit, 0.0f, 3, RKRect(0, 0, 400, 200)},
    };
    PLXPrinter printer(&player);
    float zx, zy;
    int32_t kind;
    view->Session()->GetZoom(zx, zy, kind);
    int32_t page = 0;
    for (const Case& c : cases) {
        PLXPrinter::Request request;
        request.flags = c.flags;
        request.resolution = c.resolution;
        for (float& m : request.margins)
            m = c.margin;
        ASSERT_TRUE(printer.DirectPrint(request, view.get())) << std::hex << c.flags;
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", ++page);
        int32_t w = 0, h = 0;
        std::vector<uint32_t> got;
        ASSERT_TRUE(RKTestReadPng(dir / name, w, h, got)) << name;
        ASSERT_EQ(w, 400);
        ASSERT_EQ(h, 300);
        EXPECT_TRUE(got == Expected(w, h, c.placed, kColour)) << std::hex << c.flags << std::dec << " " << Inked(got, w);
        // The job's end: no flag, no dialog, no printer; the screen's zoom back.
        EXPECT_FALSE(player.printing);
        EXPECT_EQ(player.dialog, 0u);
        EXPECT_EQ(printer.GetPrinterDC(), nullptr);
        float ax, ay;
        int32_t akind;
        view->Session()->GetZoom(ax, ay, akind);
        EXPECT_EQ(ax, zx);
        EXPECT_EQ(ay, zy);
        EXPECT_EQ(akind, kind);
    }
    EXPECT_EQ(player.dialogsShown, int32_t(std::size(cases)));
    EXPECT_EQ(ReadText(dir / "pages.txt").substr(0, 28), "000001 400x300 96 Page print");
}

TEST_F(Printer, CancelOrNoPrinterPrintsNothingAndEndsTheJob)
{
    RKTestTempDir dir;
    PLXPrinter printer(&player);
    PLXPrinter::Request request;
    {
        // No printer set up: nothing, and the flag is down again.
        PrinterEnv folder("RK_PRINTER", (dir / "missing").c_str());
        EXPECT_FALSE(printer.DirectPrint(request, view.get()));
        EXPECT_FALSE(player.printing);
        EXPECT_EQ(player.dialogsShown, 0);
    }
    PrinterEnv folder("RK_PRINTER", dir.Path().c_str());
    PrinterEnv paper("RK_PRINTER_PAPER", "200x100@96");
    // Cancelled before drawing, then after drawing: the document is aborted.
    for (int32_t at : {1, 2}) {
        player.pumps = 0;
        player.cancelAtPump = at;
        EXPECT_FALSE(printer.DirectPrint(request, view.get())) << at;
        EXPECT_EQ(player.pumps, at);
        EXPECT_EQ(player.dialog, 0u);
        EXPECT_FALSE(std::ifstream(dir / "000001.png").good()) << at;
    }
    // Without a view there is nothing to print.
    EXPECT_FALSE(printer.DirectPrint(request, nullptr));
    // The "Printing" dialog is placed with its right and bottom edges at the
    // middle of the screen and shown when the flags ask for it.
    player.cancelAtPump = 0;
    struct Seen {
        RKSysRect rect{0, 0, 0, 0};
        bool visible = false;
    };
    request.flags |= PLXPrinter::kShowPrinting;
    ASSERT_TRUE(printer.SetUp(window, request.flags));
    Seen seen;
    RKSysGetWindowRect(player.dialog, seen.rect);
    seen.visible = RKSysIsWindowVisible(player.dialog);
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.rect.right, RKSysGetSystemMetrics(RK_SM_CXSCREEN) / 2);
    EXPECT_EQ(seen.rect.bottom, RKSysGetSystemMetrics(RK_SM_CYSCREEN) / 2);
    printer.CleanUpJob();
    EXPECT_EQ(player.dialog, 0u);
    ASSERT_TRUE(printer.SetUp(window, PLXPrinter::kPage));
    EXPECT_FALSE(RKSysIsWindowVisible(player.dialog));
    printer.CleanUpJob();
}

TEST(PrinterAction, StoredFieldsDefaultsAndCopies)
{
    using namespace PLXTestBytes;
    // Whole, ending after the flags, ending before the printed object.
    enum Length { kWhole, kToFlags, kToObject };
    auto record = [](RKCompiledFile& c, Length length) {
        uint8_t key[8];
        PLXObjectCode(3, 20, 0).ToBytes(key);
        c.OpenFolder(key, 4, true, false, false);
        PLXObjectCode(0, 0, 12).Write(c);
        W32(c, 901);
        PLXObjectCode(0, 3, 1).Write(c);
        PLXObjectCode(0, 4, 2).Write(c);
        W32(c, 0);
        if (length == kToObject) {
            c.CloseFolder();
            return;
        }
        PLXObjectCode(1, 3, 7).Write(c);
        W32(c, 0x42000000u);
        if (length == kWhole) {
            W32(c, 9);
            c.Write("notes.rtf", 9);
            W8(c, 1);
            W8(c, 0);
            W32(c, 3);
            for (float m : {1.0f, 2.0f, 3.0f, 4.5f}) {
                uint32_t bits;
                std::memcpy(&bits, &m, 4);
                W32(c, bits);
            }
            W32(c, 4);
        }
        c.CloseFolder();
    };
    PLXTestContainer box(0x5000100, [&](RKCompiledFile& c) {
        record(c, kWhole);
        record(c, kToFlags);
        record(c, kToObject);
    });
    ASSERT_TRUE(box.IsReady());
    PLXPrinterAction a, b, cut;
    a.Read(box.File());
    b.Read(box.File());
    cut.Read(box.File());
    // Without its object code the action prints object (0, 0, 0).
    EXPECT_EQ(cut.GetPrintedObject(), PLXObjectCode(0, 0, 0));
    EXPECT_EQ(cut.GetFlags(), 0x01000000u);
    EXPECT_EQ(a.GetTarget(), PLXObjectCode(0, 0, 12));
    EXPECT_EQ(a.GetActionCode(), 901);
    EXPECT_EQ(a.GetPrintedObject(), PLXObjectCode(1, 3, 7));
    EXPECT_EQ(a.GetFlags(), 0x42000000u);
    EXPECT_EQ(std::string(a.GetFileName().GetText()), "notes.rtf");
    EXPECT_TRUE(a.UsesFileFolder());
    EXPECT_FALSE(a.UsesTemporaryFolder());
    EXPECT_EQ(a.GetResolution(), 3);
    EXPECT_EQ(a.GetMargins()[3], 4.5f);
    EXPECT_EQ(a.GetPagesPerSheet(), 4);
    // A record that ends after the flags: the resolution reads as 0, the
    // rest keeps the defaults.
    EXPECT_EQ(b.GetFlags(), 0x42000000u);
    EXPECT_EQ(b.GetResolution(), 0);
    EXPECT_EQ(b.GetMargins()[0], 2.54f);
    EXPECT_EQ(b.GetPagesPerSheet(), 2);
    EXPECT_TRUE(b.GetFileName().IsEmpty());
    // A new action prints the page at 300 dpi, two to a sheet.
    PLXPrinterAction fresh;
    EXPECT_EQ(fresh.GetFlags(), 0x01000000u);
    EXPECT_EQ(fresh.GetResolution(), 2);
    EXPECT_EQ(fresh.GetPagesPerSheet(), 2);
    // A clone of an attached action is not attached and has every setting.
    PrintHost host;
    a.Attach(&host);
    EXPECT_EQ(a.GetHost(), &host);
    auto* copy = static_cast<PLXPrinterAction*>(a.Clone());
    EXPECT_EQ(copy->GetHost(), nullptr);
    EXPECT_TRUE(copy->IsEqual(&a));
    EXPECT_EQ(copy->GetResolution(), 3);
    EXPECT_EQ(copy->GetPagesPerSheet(), 4);
    copy->SetPrintFlags(0x01000000u);
    EXPECT_FALSE(copy->IsEqual(&a));
    copy->Release();
    a.Detach(&host);
    EXPECT_EQ(a.GetHost(), nullptr);
}

TEST_F(Printer, AnAttachedActionPrintsThroughThePlayersPrinterNewestFirst)
{
    RKTestTempDir dir;
    PrinterEnv folder("RK_PRINTER", dir.Path().c_str());
    PrinterEnv paper("RK_PRINTER_PAPER", "400x300@96");
    PLXPrinter printer(&player);
    player.printer = &printer;
    player.shownView = view.get();
    PLXPrinterAction action;
    action.SetTarget(PLXObjectCode(0, 0, 12));
    action.SetActionCode(900);
    action.SetViewCode(view->GetObjectCode());
    action.SetFlags(PLXPrinter::kPage | PLXPrinter::kFit);
    action.SetMargins(0, 0, 0, 0);
    // Not attached: busy, nothing printed.
    EXPECT_EQ(action.Execute(nullptr, 0), 2);
    EXPECT_FALSE(std::ifstream(dir / "000001.png").good());
    PrintHost host;
    action.Attach(&host);
    action.SetViewCode(view->GetObjectCode());
    // A second request that comes while the first job pumps waits for it.
    PLXPrinterAction second(action);
    second.SetFlags(PLXPrinter::kPage);
    second.Attach(&host);
    second.SetViewCode(view->GetObjectCode());
    bool sent = false;
    player.onPump = [&] {
        if (!sent) {
            sent = true;
            EXPECT_EQ(printer.ReceiveAction(&second, nullptr), 1);
            EXPECT_EQ(printer.GetQueueLength(), 1u);
        }
    };
    EXPECT_EQ(action.Execute(nullptr, 0), 1);
    EXPECT_EQ(printer.GetQueueLength(), 0u);
    EXPECT_FALSE(printer.IsBusy());
    struct Page {
        const char* file;
        RKRect placed;
    } pages[] = {{"000001.png", RKRect(0, 0, 400, 200)}, {"000002.png", RKRect(0, 0, 100, 50)}};
    for (const Page& p : pages) {
        int32_t w = 0, h = 0;
        std::vector<uint32_t> got;
        ASSERT_TRUE(RKTestReadPng(dir / p.file, w, h, got)) << p.file;
        EXPECT_TRUE(got == Expected(w, h, p.placed, kColour)) << p.file << " " << Inked(got, w);
    }
    // Other codes and other actions are refused.
    PLXPrinterAction other(action);
    other.SetActionCode(903);
    EXPECT_EQ(printer.ReceiveAction(&other, nullptr), 0);
    PLXObjectAction plain;
    EXPECT_EQ(printer.ReceiveAction(&plain, nullptr), 0);
    player.printer = nullptr;
}

TEST(PrinterRules, BitmapPlaceAndBandEdges)
{
    // 800 x 600 at 96 dpi on 600 dpi paper: 5000 x 3750 before the paper;
    // on A4 at 600 dpi (4960 x 7016) narrowed to the width, centred.
    EXPECT_EQ(PLXPrinter::BitmapPlace(800, 600, 96, 96, 600, 600, 6000, 6000), RKRect(500, 1125, 5500, 4875));
    EXPECT_EQ(PLXPrinter::BitmapPlace(800, 600, 96, 96, 600, 600, 4960, 7016), RKRect(0, 1648, 4960, 5368));
    EXPECT_EQ(PLXPrinter::BitmapPlace(100, 50, 96, 96, 192, 192, 400, 300), RKRect(100, 100, 300, 200));
    // Then the height: 100 x 100 on a strip 1000 x 50.
    EXPECT_EQ(PLXPrinter::BitmapPlace(100, 100, 96, 96, 96, 96, 1000, 50), RKRect(475, 0, 525, 50));
    // Three rows onto ten pixels: edges at 0, 3 (3.33 + 0.5), 7 (6.67 + 0.5), 10.
    const int32_t edges[] = {0, 3, 7, 10};
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(PLXPrinter::BandEdge(k, 3, 10), edges[k]) << k;
    // More rows than pixels: some bands are empty, the last ends at the height.
    EXPECT_EQ(PLXPrinter::BandEdge(1, 4, 2), 1);
    EXPECT_EQ(PLXPrinter::BandEdge(2, 4, 2), 1);
    EXPECT_EQ(PLXPrinter::BandEdge(4, 4, 2), 2);
}

TEST(PrinterRules, RichTextAreaFromThePhysicalPage)
{
    struct Case {
        int32_t dpi, width, height, offsetX, offsetY;
        RKRect area;
    } cases[] = {
        // No physical offsets: 200 device pixels times 1.1 at any resolution,
        // twice that on the right and at the bottom.
        {150, 1240, 1754, 0, 0, RKRect(220, 220, 800, 1314)},
        {96, 794, 1123, 0, 0, RKRect(220, 220, 354, 683)},
        // Offsets of 100 at 600 dpi: 240 twips, 264 after the tenth.
        {600, 5100, 6600, 100, 100, RKRect(110, 110, 4880, 6380)},
        // A sheet too small for twice the margin keeps equal margins, one too
        // small for those the whole sheet.
        {192, 640, 480, 0, 0, RKRect(220, 220, 420, 260)},
        {96, 300, 300, 0, 0, RKRect(0, 0, 300, 300)},
        {0, 300, 300, 0, 0, RKRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXPrinter::RichTextArea(c.dpi, c.dpi, c.width, c.height, c.offsetX, c.offsetY), c.area)
            << c.dpi << " " << c.width << "x" << c.height;
}

TEST_F(Printer, ThePagesPictureIsStretchedOntoThePaperInBands)
{
    RKTestTempDir dir;
    PrinterEnv folder("RK_PRINTER", dir.Path().c_str());
    PrinterEnv paper("RK_PRINTER_PAPER", "400x300@192");
    PLXPrinter printer(&player);
    printer.RenderView(view.get());
    ASSERT_NE(printer.GetBitmap(), nullptr);
    // The picture holds the page as the screen shows it, background too.
    const RKSysBitmapInfo* info = printer.GetBitmap()->GetBitmapInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->bmiHeader.biWidth, 100);
    EXPECT_EQ(std::abs(info->bmiHeader.biHeight), 50);
    EXPECT_EQ(info->bmiHeader.biBitCount, 24);
    const auto* bits = static_cast<const uint8_t*>(printer.GetBitmap()->GetBits());
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0] | bits[1] << 8 | bits[2] << 16, int(0x00996633)) << "stored as blue, green, red";
    player.SetPrinting();
    ASSERT_TRUE(printer.SetUp(window, PLXPrinter::kPage));
    ASSERT_TRUE(printer.PrintJob());
    EXPECT_FALSE(player.printing);
    EXPECT_EQ(printer.GetBitmap(), nullptr);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> got;
    ASSERT_TRUE(RKTestReadPng(dir / "000001.png", w, h, got));
    // 96 dpi doubled at 192: 200 x 100, centred on the paper.
    EXPECT_TRUE(got == Expected(w, h, RKRect(100, 100, 300, 200), kColour)) << Inked(got, w);
    EXPECT_EQ(ReadText(dir / "documents.txt").substr(0, 20), "000001 1 400x300 192");
}

TEST_F(Printer, LandscapeTurnsTheDefaultPrintersPaper)
{
    RKTestTempDir dir;
    PrinterEnv folder("RK_PRINTER", dir.Path().c_str());
    PrinterEnv paper("RK_PRINTER_PAPER", "300x400@96");
    PLXPrinter printer(&player);
    for (bool landscape : {false, true}) {
        ASSERT_TRUE(printer.SetUp(window, PLXPrinter::kPage | (landscape ? PLXPrinter::kLandscape : 0u)));
        RKSysDC* dc = printer.GetPrinterDC();
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_HORZRES), landscape ? 400 : 300) << landscape;
        EXPECT_EQ(dc->GetDeviceCaps(RKSYS_VERTRES), landscape ? 300 : 400) << landscape;
        printer.CleanUpJob();
    }
    // Turned again inside a document: refused, the paper kept.
    RKSysDC* dc = RKSysPrinter::CreateDefaultPrinterDC();
    ASSERT_NE(dc, nullptr);
    RKSysDocInfo info;
    ASSERT_GT(RKSysPrinter::StartDoc(dc, &info), 0);
    EXPECT_FALSE(RKSysPrinter::SetOrientation(dc, true));
    EXPECT_EQ(dc->GetDeviceCaps(RKSYS_HORZRES), 300);
    RKSysPrinter::AbortDoc(dc);
    RKSysPrinter::DeletePrinterDC(dc);
}

TEST(PrinterRules, SnapshotCellsAndTheirPictures)
{
    using P = PLXPrinter;
    const RKRect wide(10, 20, 610, 420), high(0, 0, 400, 600);
    EXPECT_EQ(P::SnapshotCells(wide, 1, 5, 5), std::vector<RKRect>{wide});
    // Two: side by side on a wide area, one above the other on a high one.
    EXPECT_EQ(P::SnapshotCells(wide, 2, 10, 6), (std::vector<RKRect>{RKRect(10, 20, 305, 420), RKRect(315, 20, 610, 420)}));
    EXPECT_EQ(P::SnapshotCells(high, 2, 10, 6), (std::vector<RKRect>{RKRect(0, 0, 400, 297), RKRect(0, 303, 400, 600)}));
    EXPECT_EQ(P::SnapshotCells(high, 4, 10, 6),
              (std::vector<RKRect>{RKRect(0, 0, 195, 297), RKRect(205, 0, 400, 297), RKRect(0, 303, 195, 600),
                                   RKRect(205, 303, 400, 600)}));
    // Fitted keeping proportions, centred along the spare direction.
    EXPECT_EQ(P::FitInCell(RKRect(0, 0, 300, 300), 200, 100), RKRect(0, 75, 300, 225));
    EXPECT_EQ(P::FitInCell(RKRect(0, 0, 300, 300), 100, 200), RKRect(75, 0, 225, 300));
    EXPECT_TRUE(P::FitInCell(RKRect(0, 0, 300, 300), 0, 200).IsEmpty());
}

TEST_F(Printer, ABrowserObjectIsAskedToPrintItself)
{
    RKTestTempDir dir;
    PrinterEnv folder("RK_PRINTER", dir.Path().c_str());
    PLXPrinter printer(&player);
    player.shownView = view.get();
    for (uint32_t dialog : {0u, PLXPrinter::kShowPrintDialog}) {
        PLXPrinterAction action;
        action.SetTarget(PLXObjectCode(0, 0, 12));
        action.SetActionCode(900);
        action.SetViewCode(view->GetObjectCode());
        action.SetPageCode(PLXObjectCode(0, 4, 1));
        action.SetFlags(PLXPrinter::kObject | dialog);
        action.SetPrintedObject(PLXObjectCode(1, 17, 9));
        EXPECT_EQ(printer.ReceiveAction(&action, nullptr), 1);
    }
    ASSERT_EQ(player.queued.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* print = dynamic_cast<PLXBrowserAction*>(player.queued[i].get());
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->GetObjectCode(), PLXObjectCode(3, 25, 0));
        EXPECT_EQ(print->GetActionCode(), PLXBrowserAction::kPrint);
        EXPECT_EQ(print->GetTarget(), PLXObjectCode(1, 17, 9));
        EXPECT_EQ(print->GetViewCode(), view->GetObjectCode());
        EXPECT_EQ(print->GetPageCode(), PLXObjectCode(0, 4, 1));
        EXPECT_EQ(print->GetParameter(), int32_t(i));
    }
    // Nothing reached the paper.
    EXPECT_FALSE(std::ifstream(dir / "documents.txt").good());
}
