#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysPathCompact.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "testsupport/RKTestTempDir.h"
#include "uninstaller/RKUninstResources.h"
#include "uninstaller/RKUninstallProgressDialog.h"

namespace {

char g_progressModule;

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int32_t x, int32_t y) const
    {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

bool ReadPng(const std::string& path, Image& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

struct ProgressDialog : ::testing::Test {
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        backend = RKSysGetHeadlessBackend();
        ASSERT_NE(backend, nullptr);
        backend->ClearQueue();
        RKUninstRegisterResources(&g_progressModule);
    }
    void TearDown() override
    {
        backend->SetFramesFolder("");
        RKSysWindowAccess::ResetForTests();
        backend->ClearQueue();
        RKSysUseVirtualClock(false);
        RKSysRegisterShellUtilities();
    }
    RKSysHeadlessBackend* backend = nullptr;
    RKTestApp app{&g_progressModule};
};

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kBlue = 0x000080;

} // namespace

TEST_F(ProgressDialog, BarFramesAtZeroFortyTwoAndHundred)
{
    RKTestTempDir frames;
    backend->SetFramesFolder(frames.Path());
    RKUninstallProgressDialog dialog(0);
    ASSERT_NE(dialog.GetHandle(), 0u);
    EXPECT_TRUE(RKSysIsWindowVisible(dialog.GetHandle()));
    const RKSysRect bar = dialog.GetBarRect();
    // The hidden group box at (7, 23), 172 x 15 dialog units.
    EXPECT_EQ(bar.left, 11);
    EXPECT_EQ(bar.top, 37);
    EXPECT_EQ(bar.right - bar.left, 258);
    EXPECT_EQ(bar.bottom - bar.top, 24);
    const int32_t width = bar.right - bar.left, height = bar.bottom - bar.top;

    RKSysMSG msg;
    while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE))
        RKSysDispatchMessage(msg); // the first full paint, with 0 %

    struct Step {
        int32_t percent;
        int32_t fill;
    };
    const Step steps[] = {{0, 0}, {42, 108}, {100, 258}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.percent);
        uint32_t before = backend->GetFrameCount();
        if (step.percent) {
            EXPECT_TRUE(dialog.SetPercent(step.percent));
            // Presented synchronously: a new frame without a message loop.
            EXPECT_EQ(backend->GetFrameCount(), before + 1);
        }
        char name[16];
        std::snprintf(name, sizeof name, "%06u.png", backend->GetFrameCount());
        Image image;
        ASSERT_TRUE(ReadPng(frames.Path() + "/" + name, image)) << name;
        auto px = [&](int32_t x, int32_t y) { return image.At(bar.left + x, bar.top + y); };
        // Black frame, one pixel wide.
        EXPECT_EQ(px(0, 0), kBlack);
        EXPECT_EQ(px(width - 1, height - 1), kBlack);
        EXPECT_EQ(px(width / 2, 0), kBlack);
        // Filled columns 1 .. fill - 2, white from there on.
        if (step.fill >= 3) {
            EXPECT_EQ(px(1, 1), kBlue);
            EXPECT_EQ(px(step.fill - 2, height - 2), kBlue);
        } else {
            EXPECT_EQ(px(1, 1), kWhite);
        }
        if (step.fill < width) {
            EXPECT_EQ(px(step.fill - 1 > 0 ? step.fill - 1 : 1, 2), kWhite);
        }
        // The text: black over white, white over the fill.
        int black = 0, white = 0;
        for (int32_t y = 3; y < height - 3; ++y)
            for (int32_t x = width / 2 - 20; x < width / 2 + 20; ++x) {
                uint32_t c = px(x, y);
                black += c == kBlack;
                white += c == kWhite;
            }
        if (step.percent == 0) {
            EXPECT_GT(black, 10);
        }
        if (step.percent == 100) {
            EXPECT_GT(white, 10);
            EXPECT_EQ(black, 0);
        }
    }
    // An unchanged value paints nothing.
    uint32_t count = backend->GetFrameCount();
    EXPECT_TRUE(dialog.SetPercent(100));
    EXPECT_EQ(backend->GetFrameCount(), count);
}

TEST_F(ProgressDialog, CancelIsOnlyRecorded)
{
    RKUninstallProgressDialog dialog(0);
    ASSERT_NE(dialog.GetHandle(), 0u);
    EXPECT_TRUE(dialog.SetFileText("C:\\a.txt"));
    RKSysSendMessage(dialog.GetHandle(), RK_WM_COMMAND, RK_IDCANCEL, 0);
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_TRUE(RKSysIsWindow(dialog.GetHandle())) << "the window stays";
    EXPECT_FALSE(dialog.SetPercent(5));
    EXPECT_FALSE(dialog.SetPercent(5));
    EXPECT_FALSE(dialog.SetFileText("C:\\b.txt"));
    // The caption's close box arrives as the same command.
    RKSysSendMessage(dialog.GetHandle(), RK_WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialog.IsCancelled());
}

TEST_F(ProgressDialog, LongPathsAreShortenedToTheLabel)
{
    RKUninstallProgressDialog dialog(0);
    ASSERT_NE(dialog.GetHandle(), 0u);
    RKSysHWND label = RKSysGetDlgItem(dialog.GetHandle(), RKUninstallProgressDialog::kFileTextId);
    const std::string shortPath = "C:\\P\\a.txt";
    dialog.SetFileText(shortPath.c_str());
    EXPECT_EQ(RKSysGetWindowText(label), shortPath);

    std::string longPath = "C:\\Program Files\\";
    for (int i = 0; i < 12; ++i)
        longPath += "Folder" + std::to_string(i) + "\\";
    longPath += "final name.txt";
    dialog.SetFileText(longPath.c_str());
    std::string shown = RKSysGetWindowText(label);
    EXPECT_LT(shown.size(), longPath.size());
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 15), "\\final name.txt") << shown;
    EXPECT_EQ(shown.substr(0, 3), "C:\\") << shown;

    // Without the shell utilities' function the path is shown whole.
    RKSysRegisterBuiltinLibrary("shlwapi", "PathCompactPathA", nullptr);
    RKUninstallProgressDialog plain(0);
    plain.SetFileText(longPath.c_str());
    EXPECT_EQ(RKSysGetWindowText(RKSysGetDlgItem(plain.GetHandle(), RKUninstallProgressDialog::kFileTextId)), longPath);
}

TEST_F(ProgressDialog, WithoutItsTemplateTheCallsStillAnswer)
{
    char otherModule;
    RKTestApp other(&otherModule);
    RKUninstallProgressDialog dialog(0);
    EXPECT_EQ(dialog.GetHandle(), 0u);
    EXPECT_TRUE(dialog.SetPercent(50));
    EXPECT_TRUE(dialog.SetFileText("C:\\x"));
    app.RegisterThread();
}
