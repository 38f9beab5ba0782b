#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RKSysTheme.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKThemeManager.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"

namespace {

RKInterfacePtr<IRKThemeManager> NewManager()
{
    // The module getter's pointer lives as long as someone holds the entry
    // point: keep one reference for the whole run.
    static IRKLibraryEntryPoint* module = RKGetUtil2LibraryEntryPoint();
    RKInterfacePtr<IRKThemeManager> manager;
    module->CreateInstance(CLSID_RKThemeManager, IID_IRKThemeManager, manager.GetVoidAddressOf(), nullptr);
    return manager;
}

TEST(ThemeManager, WithoutVisualStylesTheClassicColoursAnswer)
{
    RKInterfacePtr<IRKThemeManager> theme = NewManager();
    ASSERT_TRUE(theme.IsValid());
    EXPECT_TRUE(theme->Init());
    EXPECT_FALSE(theme->IsThemed());
    RKRect r(0, 0, 80, 24);
    EXPECT_EQ(theme->DrawButtonBackground(nullptr, &r, 0), 0);
    EXPECT_EQ(theme->GetColour(0, 3805), 0xFFFFFFu);
    EXPECT_EQ(theme->GetColour(0, 3801), RK_NO_THEME_COLOUR);
    const struct {
        int32_t property;
        uint32_t colour;
    } classic[] = {{3804, 0xE2EFF1}, {3805, 0xFFFFFF}, {3821, 0xF5F1F0}, {3822, 0x743C00}, {3823, 0x58C4FA},
                   {0, RK_NO_THEME_COLOUR}, {3824, RK_NO_THEME_COLOUR}};
    for (auto c : classic)
        EXPECT_EQ(theme->GetColour(1, c.property), c.colour) << c.property;
}

// A theme provider of the kind a display layer with visual styles would
// install; it records what it is asked.
struct ProviderLog {
    bool appThemed = true;
    bool active = true;
    std::u16string classList;
    std::vector<std::string> calls;
    RKSysRect rect{}, clip{};
};
ProviderLog g_log;
RKSysThemeHandle const kTheme = reinterpret_cast<RKSysThemeHandle>(0x1000);

const RKSysThemeFunctions kProvider = {
    [](RKSysThemeWindow, const char16_t* classList) {
        g_log.classList = classList;
        g_log.calls.push_back("open");
        return kTheme;
    },
    [](RKSysThemeHandle t) {
        g_log.calls.push_back(t == kTheme ? "close" : "close?");
        return RK_S_OK;
    },
    [](RKSysThemeHandle, RKSysThemeDC, int32_t part, int32_t state, const RKSysRect* rect, const RKSysRect* clip) {
        g_log.calls.push_back("draw " + std::to_string(part) + " " + std::to_string(state));
        g_log.rect = *rect;
        g_log.clip = *clip;
        return int32_t(42);
    },
    [](RKSysThemeHandle, int32_t part, int32_t state, int32_t property, uint32_t* colour) {
        g_log.calls.push_back("colour " + std::to_string(part) + " " + std::to_string(state));
        if (property != 3805)
            return RK_E_FAIL;
        *colour = 0x123456;
        return RK_S_OK;
    },
    [] { return int32_t(g_log.appThemed); },
    [] { return int32_t(g_log.active); },
};

struct ProviderFixture : ::testing::Test {
    ProviderFixture()
    {
        g_log = ProviderLog();
        RKSysSetThemeProvider(&kProvider);
    }
    ~ProviderFixture() override { RKSysSetThemeProvider(nullptr); }
};

TEST_F(ProviderFixture, ThemedDrawingGoesToTheThemeLibrary)
{
    {
        RKInterfacePtr<IRKThemeManager> theme = NewManager();
        theme->Init();
        ASSERT_TRUE(theme->IsThemed());
        EXPECT_EQ(g_log.classList, u"BUTTON");
        RKRect r(5, 6, 85, 30);
        EXPECT_EQ(theme->DrawButtonBackground(nullptr, &r, 1), 42);
        EXPECT_EQ(g_log.rect, (RKSysRect{5, 6, 85, 30}));
        EXPECT_EQ(g_log.clip, g_log.rect) << "clipped to the same rectangle";
        theme->DrawButtonBackground(nullptr, &r, 2);
        theme->DrawButtonBackground(nullptr, &r, 0);
        EXPECT_EQ(theme->GetColour(2, 3805), 0x123456u);
        EXPECT_EQ(theme->GetColour(0, 3804), RK_NO_THEME_COLOUR) << "the theme has no such colour";
    }
    const std::vector<std::string> expected = {"open",       "draw 1 3",   "draw 1 2", "draw 1 1",
                                               "colour 1 2", "colour 1 1", "close"};
    EXPECT_EQ(g_log.calls, expected) << "pressed 3, hot 2, normal 1; the theme closed with the manager";
}

TEST_F(ProviderFixture, StylesSwitchedOffMeansClassic)
{
    g_log.active = false;
    RKInterfacePtr<IRKThemeManager> theme = NewManager();
    theme->Init();
    EXPECT_FALSE(theme->IsThemed()) << "the library is there but no theme is active";
    RKRect r(0, 0, 10, 10);
    EXPECT_EQ(theme->DrawButtonBackground(nullptr, &r, 0), 0);
    EXPECT_EQ(theme->GetColour(0, 3822), 0x743C00u);
    EXPECT_TRUE(g_log.calls.empty());
}

TEST_F(ProviderFixture, OldCommonControlsNeverLoadTheLibrary)
{
    RKSysSetThemeProvider(&kProvider, 5);
    RKInterfacePtr<IRKThemeManager> theme = NewManager();
    theme->Init();
    EXPECT_FALSE(theme->IsThemed());
    EXPECT_TRUE(g_log.calls.empty());
}

} // namespace
