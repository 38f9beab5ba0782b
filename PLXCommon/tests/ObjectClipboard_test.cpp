// An object's picture copied to the clipboard as a bitmap: drawn by the
// render view over white, read back from the clipboard and compared with
// the colours composed independently; copies that cannot render fail.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace ObjectClipboardTest {

RKSysLRESULT Proc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

class ObjectClipboard : public ::testing::Test {
protected:
    static constexpr int32_t kW = 120, kH = 80;
    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(app);
        PLXAppearanceClasses::Register();
        RKSysUseVirtualClock(true, 1000);
        ASSERT_NE(RKSysGetHeadlessBackend(), nullptr);
        RKSysGetHeadlessBackend()->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = "PLXObjectClipboardTest";
        wc.proc = Proc;
        wc.background = 0x00FFFFFF;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "PLXObjectClipboardTest", "Copy", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, kW, kH, 0, 0);
        ASSERT_NE(window, 0u);
        pageSession.Attach(new PLXPageGraphicsSession(window));
        ASSERT_TRUE(pageSession->Open(RKRect(0, 0, kW, kH), 1, -1));
        pageSession->ShowPageObjects(true);
        page = new PLXTestPage(1);
        page->Props()->rect = RKRect(0, 0, kW, kH);
    }
    void TearDown() override
    {
        if (page) {
            page->OnHide(&view);
            delete page;
        }
        if (pageSession)
            pageSession->Close();
        pageSession.Release();
        if (window)
            RKSysDestroyWindow(window);
        RKSysUseVirtualClock(false);
    }
    PLXTestActive* Add(uint32_t unique, const RKRect& design, uint32_t colour, int16_t transparency)
    {
        auto* o = new PLXTestActive(unique);
        o->DesignRect() = design;
        auto* look = new PLXGraphicalAppearance(1, 0);
        auto* b = new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, colour, 0, 0);
        b->transparency = transparency;
        look->AddElement(b);
        o->GetActiveProperties()->AddAppearance(look);
        page->AddChild(o, nullptr);
        return o;
    }
    void Show()
    {
        page->OnShow(&view);
        for (int32_t i = 0; auto* c = page->GetChildAt(i); ++i)
            if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c))
                o->CreateGraphicsSession(pageSession.Get());
    }
    // The clipboard's bitmap, or false when it holds none.
    static bool ReadBack(RKPackedDIB& dib)
    {
        if (!RKSysOpenClipboard(0))
            return false;
        RKSysHGLOBAL block = RKSysGetClipboardData(RK_CF_DIB);
        bool ok = false;
        if (block) {
            const void* bytes = RKSysGlobalLock(block);
            ok = bytes && dib.CopyPacked(bytes, RKSysGlobalSize(block));
            RKSysGlobalUnlock(block);
        }
        RKSysCloseClipboard();
        return ok;
    }
    static void ClearClipboard()
    {
        ASSERT_TRUE(RKSysOpenClipboard(0));
        RKSysEmptyClipboard();
        RKSysCloseClipboard();
    }

    PLXTestApp app;
    PLXTestRunView view;
    RKSysHWND window = 0;
    RKInterfacePtr<IPLXPageGraphicsSession> pageSession;
    PLXTestPage* page = nullptr;
};

} // namespace ObjectClipboardTest

using ObjectClipboardTest::ObjectClipboard;

TEST_F(ObjectClipboard, PicturesOverWhiteAsBitmaps)
{
    struct Case {
        uint32_t unique;
        RKRect rect;
        uint32_t colour; // 0x00BBGGRR
        int16_t transparency;
    } cases[] = {{5, RKRect(10, 10, 60, 50), 0x000000FF, 0}, {6, RKRect(30, 20, 90, 70), 0x00FF0000, 60}};
    for (const Case& c : cases)
        Add(c.unique, c.rect, c.colour, c.transparency);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unique);
        ClearClipboard();
        auto* o = dynamic_cast<PLXActiveGraphicalObject*>(page->FindChildByCode(PLXObjectCode(1, PLXTestActive::kClassId, c.unique), false));
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->CopyToClipboard());
        RKPackedDIB dib;
        ASSERT_TRUE(ReadBack(dib));
        EXPECT_EQ(dib.GetBitCount(), 24);
        ASSERT_EQ(dib.GetWidth(), c.rect.Width());
        ASSERT_EQ(std::abs(dib.GetHeight()), c.rect.Height());
        // The colour at alpha (255 - transparency * 255 / 100) over white.
        const int32_t alpha = 255 - c.transparency * 255 / 100;
        int32_t off = 0;
        for (int32_t y = 0; y < c.rect.Height(); ++y)
            for (int32_t x = 0; x < c.rect.Width(); ++x) {
                const uint32_t got = dib.GetPixelColour(x, y);
                for (int i = 0; i < 3; ++i) {
                    const int32_t channel = int32_t(c.colour >> (8 * i) & 255);
                    const int32_t want = (channel * alpha + 255 * (255 - alpha) + 127) / 255;
                    if (std::abs(int32_t(got >> (8 * i) & 255) - want) > 2) {
                        ++off;
                        break;
                    }
                }
            }
        EXPECT_EQ(off, 0);
    }
}

TEST_F(ObjectClipboard, CopiesThatCannotRenderFail)
{
    PLXTestActive* o = Add(5, RKRect(10, 10, 60, 50), 0x000000FF, 0);
    // Not on a run view.
    EXPECT_FALSE(o->CopyToClipboard());
    Show();
    // Drawn by nothing: the render fails and the clipboard holds no picture.
    o->ReleaseGraphicsSession();
    ClearClipboard();
    EXPECT_FALSE(o->CopyToClipboard());
    RKPackedDIB dib;
    EXPECT_FALSE(ReadBack(dib));
}
