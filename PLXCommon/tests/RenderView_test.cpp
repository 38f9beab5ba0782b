// The render view: a hidden window of the page's size, an off-screen page
// session, and one object rendered into a picture, compared with pixman.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRenderView.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace {

PLXGraphicalAppearance* Look(uint32_t colour, int16_t transparency)
{
    auto* look = new PLXGraphicalAppearance(1, 0);
    auto* b = new PLXBackgroundAppearance(PLXBackgroundAppearance::kColour, colour, 0, 0);
    b->transparency = transparency;
    look->AddElement(b);
    return look;
}

class RenderViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(app);
        PLXAppearanceClasses::Register();
        RKSysUseVirtualClock(true, 1000);
        ASSERT_NE(RKSysGetHeadlessBackend(), nullptr);
        page = new PLXTestPage(1);
        page->Props()->rect = RKRect(0, 0, 120, 80);
    }
    void TearDown() override
    {
        for (auto* o : objects)
            o->Detach(page);
        delete page;
        RKSysUseVirtualClock(false);
    }
    PLXTestActive* Add(uint32_t unique, const RKRect& design, uint32_t colour, int16_t transparency)
    {
        auto* o = new PLXTestActive(unique);
        o->DesignRect() = design;
        o->GetActiveProperties()->AddAppearance(Look(colour, transparency));
        page->AddChild(o, nullptr);
        objects.push_back(o);
        return o;
    }
    // What showing the page does to its objects.
    void Show(PLXRenderView& view)
    {
        ASSERT_TRUE(view.ShowPageInstance(page));
        for (auto* o : objects)
            o->Attach(page, 0);
        for (auto* o : objects)
            o->CreateGraphicsSession(view.GetGraphicsSession().Get());
    }

    PLXTestApp app;
    PLXTestPage* page = nullptr;
    std::vector<PLXTestActive*> objects;
};

} // namespace

TEST_F(RenderViewTest, HiddenWindowTakesThePageSizeAndPresentsNothing)
{
    PLXRenderView view(24, 1);
    EXPECT_EQ(view.GetViewKind(), PLXView::kRenderView);
    EXPECT_FALSE(view.IsRunView());
    EXPECT_FALSE(view.IsShowingPage());
    EXPECT_EQ(view.GetKeptFlag(), 1);
    ASSERT_NE(view.GetWindow(), 0u);
    // The window's data leads back to the view.
    const uint32_t handle = uint32_t(RKSysGetWindowLong(view.GetWindow(), RK_GWL_USERDATA));
    EXPECT_EQ(RKSysHandleTable::Global().Get(handle), &view);
    EXPECT_FALSE(view.GetGraphicsSession());
    Add(5, RKRect(10, 10, 60, 50), 0x000000FF, 0);
    const uint32_t presents = RKSysGetHeadlessBackend()->GetPresentCount();
    Show(view);
    RKSysRect client{};
    RKSysGetClientRect(view.GetWindow(), client);
    EXPECT_EQ(client.right - client.left, 120);
    EXPECT_EQ(client.bottom - client.top, 80);
    EXPECT_FALSE(RKSysIsWindowVisible(view.GetWindow()));
    auto* session = dynamic_cast<PLXPageGraphicsSession*>(view.GetGraphicsSession().Get());
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsOffscreen());
    EXPECT_EQ(view.GetPageInstance(), page);
    EXPECT_TRUE(view.ProcessPendingUpdates());
    EXPECT_EQ(RKSysGetHeadlessBackend()->GetPresentCount(), presents);
    for (auto* o : objects)
        o->Detach(page);
    objects.clear();
    EXPECT_TRUE(view.HidePageInstance(page));
    EXPECT_FALSE(view.GetGraphicsSession());
    EXPECT_EQ(view.GetPageInstance(), nullptr);
}

TEST_F(RenderViewTest, RenderedObjectsEqualPixmanAndKeepAlphaWithoutBackground)
{
    PLXRenderView view(24, 0);
    PLXTestActive* solid = Add(5, RKRect(10, 10, 60, 50), 0x000000FF, 0);
    PLXTestActive* glass = Add(6, RKRect(30, 20, 90, 70), 0x00FF0000, 60); // blue at 40 %
    Show(view);
    (void)solid;
    (void)glass;

    struct Case {
        uint32_t unique;
        RKRect rect;
        uint32_t colour;
        uint8_t alpha;
    } cases[] = {{5, RKRect(10, 10, 60, 50), 0x000000FF, 255}, {6, RKRect(30, 20, 90, 70), 0x00FF0000, 102}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unique);
        RKInterfacePtr<IRKGfxBitmapImage> image;
        ASSERT_TRUE(view.RenderObject(PLXObjectCode(1, PLXTestActive::kClassId, c.unique), image, false, 0xFFFFFF));
        RKInterfacePtr<IRKGfxSurface> picture;
        image->GetSurface(picture);
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->HasAlphaPlane());
        // The group's buffer rectangle: the object's size (about its centre
        // when drawn transformed).
        const RKRect r = picture->GetRect();
        ASSERT_EQ(r.Width(), c.rect.Width());
        ASSERT_EQ(r.Height(), c.rect.Height());
        // pixman: the object's colour over white.
        std::vector<uint32_t> expected(size_t(r.Width() * r.Height()), 0xFFFFFFFF);
        pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, r.Width(), r.Height(), expected.data(),
                                                          r.Width() * 4);
        const uint32_t a = c.alpha;
        // 0x00BBGGRR colours, premultiplied for pixman.
        pixman_color_t colour = {uint16_t((c.colour & 255) * a / 255 * 257),
                                 uint16_t((c.colour >> 8 & 255) * a / 255 * 257),
                                 uint16_t((c.colour >> 16 & 255) * a / 255 * 257), uint16_t(a * 257)};
        pixman_image_t* fill = pixman_image_create_solid_fill(&colour);
        pixman_image_composite32(PIXMAN_OP_OVER, fill, nullptr, target, 0, 0, 0, 0, 0, 0, r.Width(), r.Height());
        pixman_image_unref(fill);
        pixman_image_unref(target);
        RKDibLockScope lock(picture.Get(), r, 1);
        ASSERT_NE(lock.GetBuffer(), nullptr);
        int32_t off = 0;
        for (int32_t y = 0; y < r.Height(); ++y)
            for (int32_t x = 0; x < r.Width(); ++x) {
                const uint8_t* p = static_cast<const uint8_t*>(lock.GetBuffer()->GetPixelAddress(r.left + x, r.top + y));
                const uint32_t want = expected[size_t(y * r.Width() + x)];
                for (int i = 0; i < 3; ++i)
                    if (std::abs(int32_t(p[i]) - int32_t((want >> (8 * i)) & 255)) > 2) {
                        ++off;
                        break;
                    }
            }
        EXPECT_EQ(off, 0);
    }

    // Background -1: an alpha plane with the object's own alpha, and no fill.
    RKInterfacePtr<IRKGfxBitmapImage> clear;
    ASSERT_TRUE(view.RenderObject(PLXObjectCode(1, PLXTestActive::kClassId, 6), clear, true, -1));
    RKInterfacePtr<IRKGfxSurface> picture;
    clear->GetSurface(picture);
    ASSERT_TRUE(picture && picture->HasAlphaPlane());
    RKInterfacePtr<IRKAlphaSurface> plane;
    picture->GetAlphaPlane(plane);
    ASSERT_TRUE(plane);
    const RKRect pr = picture->GetRect();
    EXPECT_NEAR(plane->GetAlphaAt(RKPoint((pr.left + pr.right) / 2, (pr.top + pr.bottom) / 2)), 102, 1);

    // An object not on the page: false, and the image is left alone.
    RKInterfacePtr<IRKGfxBitmapImage> kept = clear;
    EXPECT_FALSE(view.RenderObject(PLXObjectCode(1, PLXTestActive::kClassId, 77), kept, false, 0xFFFFFF));
    EXPECT_EQ(kept.Get(), clear.Get());
    // The groups draw as they did.
    EXPECT_TRUE(view.ProcessPendingUpdates());
}
