// The themed push-button face: drawn by the theme manager over a test theme
// provider into the area (in the target's context), clipped to the update,
// each state passed on; nothing without visual styles; cache mode 1 under
// rotation only.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/RKSysDC.h"
#include "platform/RKSysTheme.h"
#include "rklib2/RKGfxObject/RKGfxThemeBackground.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKUtil2/IRKThemeManager.h"
#include "rklib2/RKUtil2/RKThemeManager.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"

namespace {

struct ThemeDraw {
    int32_t state;
    RKSysRect rect;
};
std::vector<ThemeDraw> g_themeDraws;
RKSysThemeHandle const kButtonTheme = reinterpret_cast<RKSysThemeHandle>(0x2000);

// Paints the face: a colour per state over the rectangle.
const RKSysThemeFunctions kFaceProvider = {
    [](RKSysThemeWindow, const char16_t*) { return kButtonTheme; },
    [](RKSysThemeHandle) { return RK_S_OK; },
    [](RKSysThemeHandle, RKSysThemeDC dc, int32_t, int32_t state, const RKSysRect* rect, const RKSysRect*) {
        g_themeDraws.push_back({state, *rect});
        auto* sys = reinterpret_cast<RKSysDC*>(dc);
        const RKSysColorRef colour = state == 3 ? 0x0000FF : state == 2 ? 0x00FF00 : 0xFF0000;
        for (int32_t y = rect->top; y < rect->bottom; ++y)
            for (int32_t x = rect->left; x < rect->right; ++x)
                sys->SetPixel(x, y, colour);
        return RK_S_OK;
    },
    [](RKSysThemeHandle, int32_t, int32_t, int32_t, uint32_t*) { return RK_E_FAIL; },
    [] { return int32_t(1); },
    [] { return int32_t(1); },
};

class ThemeBackgroundTest : public DrawablesTest {
protected:
    RKInterfacePtr<IRKThemeManager> Manager()
    {
        static IRKLibraryEntryPoint* module = RKGetUtil2LibraryEntryPoint();
        RKInterfacePtr<IRKThemeManager> manager;
        module->CreateInstance(CLSID_RKThemeManager, IID_IRKThemeManager, manager.GetVoidAddressOf(), nullptr);
        manager->Init();
        return manager;
    }
    static uint32_t Pixel(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, s->GetRect(), 1);
        uint32_t v = 0;
        std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
        return v & 0xFFFFFF;
    }
};

} // namespace

TEST_F(ThemeBackgroundTest, FaceOfEachStateInTheAreaClippedToTheUpdate)
{
    g_themeDraws.clear();
    RKSysSetThemeProvider(&kFaceProvider);
    {
        auto manager = Manager();
        ASSERT_TRUE(manager->IsThemed());
        auto root = MakeRoot(RKGfxGroupDirect);
        auto size = MakeSize(RKRect(10, 8, 50, 28));
        RKInterfacePtr<IRKGfxObject> object;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxThemeBackground, IID_IRKGfxObject, object));
        RKInterfacePtr<IRKGfxThemeBackground> face;
        ASSERT_TRUE(object.QueryInto(IID_IRKGfxThemeBackground, face));
        ASSERT_TRUE(object->Init(root.Get(), size.Get()));
        closeDrawables.push_back(object);
        auto target = MakeTarget(64, 40, false);
        // Before its theme is set the face draws nothing.
        target->FillRect(target->GetRect(), 0);
        root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 64, 40)), 255));
        EXPECT_TRUE(g_themeDraws.empty());
        struct Case {
            uint16_t state;
            int32_t themeState;
            uint32_t pixel;
        } cases[] = {{1, 3, 0xFF0000}, {2, 2, 0x00FF00}, {0, 1, 0x0000FF}, {7, 1, 0x0000FF}};
        for (const Case& c : cases) {
            g_themeDraws.clear();
            face->SetTheme(manager.Get(), c.state);
            target->FillRect(target->GetRect(), 0);
            root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 30, 40)), 255));
            ASSERT_EQ(g_themeDraws.size(), 1u);
            EXPECT_EQ(g_themeDraws[0].state, c.themeState);
            EXPECT_EQ(g_themeDraws[0].rect, (RKSysRect{10, 8, 50, 28}));
            EXPECT_EQ(Pixel(target.Get(), 12, 10), c.pixel) << c.state;
            EXPECT_EQ(Pixel(target.Get(), 35, 10), 0u); // outside the update
            EXPECT_EQ(Pixel(target.Get(), 5, 5), 0u);   // outside the area
        }
        // Rotated, the face goes through the whole-area cache; upright again, not.
        auto* drawable = dynamic_cast<RKGfxThemeBackground*>(object.Get());
        drawable->OnTransformChanged(0x1);
        EXPECT_EQ(drawable->GetCacheMode(), 0);
        RKInterfacePtr<IRKGfxDrawContextHost> host;
        object->GetDrawContext(host);
        ASSERT_TRUE(host);
        RKMatrix4x4 turn;
        turn[0] = 0.8f;
        turn[1] = -0.6f;
        turn[4] = 0.6f;
        turn[5] = 0.8f;
        turn.SetFlags(RK_MATRIX_LINEAR_XY);
        host->GetTransformChain()->SetToMatrix(turn);
        drawable->OnTransformChanged(0x1);
        EXPECT_EQ(drawable->GetCacheMode(), 0); // no bit of 0xE: nothing
        drawable->OnTransformChanged(0x2);
        EXPECT_EQ(drawable->GetCacheMode(), 1);
        host->GetTransformChain()->ResetToIdentity();
        drawable->OnTransformChanged(0x4);
        EXPECT_EQ(drawable->GetCacheMode(), 0);
    }
    RKSysSetThemeProvider(nullptr);
    // Without visual styles the manager draws nothing and answers 0.
    auto manager = Manager();
    EXPECT_FALSE(manager->IsThemed());
    RKRect r(0, 0, 10, 10);
    EXPECT_EQ(manager->DrawButtonBackground(nullptr, &r, 1), 0);
}
