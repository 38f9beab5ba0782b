// Picture bullets written into RTF: the picture, loaded through the image
// manager, drawn into a 32-bit bitmap whose header and pixels are written
// as hexadecimal, and what the writer wrote read back by the reader.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/tests/PLXTestImageFileApp.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKUtil2/RKString.h"
#include "testsupport/RKTestTempDir.h"

namespace RichTextPicturesTest {

constexpr int32_t kW = 5, kH = 3;

uint32_t Texel(int32_t x, int32_t y)
{
    return uint32_t(40 * x + 10) << 16 | uint32_t(60 * y + 20) << 8 | uint32_t(7 * x + 30 * y + 5);
}

bool WritePng(const std::string& path)
{
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const uint32_t v = Texel(x, y);
            rgb.insert(rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kW;
    image.height = kH;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

using PicturesApp = PLXTestImageFileApp;

class SessionText : public RKRichText {
public:
    void GetGraphicsSession(RKInterfacePtr<IRKUnknown>& out) override
    {
        out.Release();
        if (session)
            out = RKInterfacePtr<IRKUnknown>(static_cast<IRKUnknown*>(static_cast<IRKGfxSession*>(session.Get())));
    }
    RKInterfacePtr<RKGfxSession> session;
};

// A graphics session on a window of its own, drawing into 32-bit bitmaps.
struct PictureDoc {
    explicit PictureDoc(bool withSession)
    {
        engine.Attach(new RKPaginatedText(nullptr));
        text.SetTextEngine(engine.Get());
        if (!withSession)
            return;
        RKSysWndClass wc;
        wc.className = "RKRichTextPictures";
        wc.proc = [](RKSysHWND hw, uint32_t m, RKSysWPARAM wp, RKSysLPARAM lp) {
            return RKSysDefWindowProc(hw, m, wp, lp);
        };
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "RKRichTextPictures", "pictures", RK_WS_POPUP, 0, 0, 64, 64, 0, 0);
        text.session.Attach(new RKGfxSession);
        EXPECT_TRUE(window && text.session->Init(window, 0, 32));
    }
    ~PictureDoc()
    {
        if (text.session)
            text.session->Close();
        text.session.Release();
        if (window)
            RKSysDestroyWindow(window);
    }
    uint32_t window = 0;
    std::string Rtf(bool withoutPictures)
    {
        RKString out;
        EXPECT_EQ(text.WriteRTF(out, false, withoutPictures, false), 1);
        return out.GetText();
    }
    RKInterfacePtr<RKPaginatedText> engine;
    SessionText text;
};

// The picture bullet's name in RTF (a backslash as \'5c).
std::string PictureRtf(const std::string& path)
{
    return "{\\rtf1 {\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pibName}{\\sv " + path +
           "}}{\\sp{\\sn fIsBullet}{\\sv 1}}}}}\\tab one\\par two}";
}

uint32_t HexWord(const std::string& hex, size_t byte)
{
    return uint32_t(std::stoul(hex.substr(2 * byte, 8), nullptr, 16));
}

TEST(RichTextPictures, APictureBulletIsWrittenAsItsBitmapAndReadsBack)
{
    PicturesApp app;
    RKTestTempDir dir;
    const std::string png = dir / "dot.png";
    ASSERT_TRUE(WritePng(png));
    PictureDoc d(true);
    d.text.LoadRTF(PictureRtf(png).c_str(), false);
    const std::string rtf = d.Rtf(false);
    const std::string size = "\\picw5\\pich3";
    const size_t at = rtf.find(size);
    ASSERT_NE(at, std::string::npos) << rtf;
    const std::string words = "\\dibitmap0\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes2 ";
    ASSERT_EQ(rtf.compare(at + size.size(), words.size(), words), 0) << rtf;
    const size_t from = at + size.size() + words.size();
    const std::string hex = rtf.substr(from, rtf.find('}', from) - from);
    // The header's 40 bytes and four zero bytes, then 5 x 3 pixels of 4 bytes.
    ASSERT_EQ(hex.size(), size_t(2 * (44 + kW * kH * 4)));
    auto le = [&](size_t byte) {
        const uint32_t b = HexWord(hex, byte);
        return (b >> 24) | ((b >> 8) & 0xFF00) | ((b << 8) & 0xFF0000) | (b << 24);
    };
    EXPECT_EQ(le(0), 40u);
    EXPECT_EQ(int32_t(le(4)), kW);
    const int32_t height = int32_t(le(8));
    EXPECT_EQ(std::abs(height), kH);
    EXPECT_EQ(le(14) & 0xFFFF, 32u);
    EXPECT_EQ(le(40), 0u);
    // Every pixel as the picture holds it (blue, green, red), rows bottom-up
    // for a positive height.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const int32_t row = height > 0 ? kH - 1 - y : y;
            const uint32_t bgrx = le(size_t(44 + 4 * (row * kW + x)));
            EXPECT_EQ(bgrx & 0xFFFFFFu, Texel(x, y)) << x << "," << y;
        }
    // Read back: the bullet and the text, the bitmap skipped.
    PictureDoc back(false);
    back.text.LoadRTF(rtf.c_str(), false);
    std::u16string plain;
    back.text.GetPlainText(plain);
    EXPECT_EQ(plain, u"one\ntwo\n");
    const RKRichText::BulletInfo* bullet = nullptr;
    ASSERT_TRUE(back.text.GetFirstRun()->style->GetBulletInfo(bullet));
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->GetKind(), RKRichText::BulletInfo::kPicture);
    EXPECT_EQ(std::string(bullet->GetText().GetText()), png);
    // Without pictures: the size only.
    const std::string bare = d.Rtf(true);
    EXPECT_NE(bare.find(size + "}}"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("\\dibitmap0"), std::string::npos);
}

TEST(RichTextPictures, APictureThatCannotBeHadHasNoSizeAndNoBitmap)
{
    PicturesApp app;
    RKTestTempDir dir;
    const std::string png = dir / "dot.png";
    ASSERT_TRUE(WritePng(png));
    struct Case {
        const char* name;
        bool session;
        std::string path;
    } cases[] = {
        {"no graphics session", false, png},
        {"a missing file", true, dir / "missing.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDoc d(c.session);
        d.text.LoadRTF(PictureRtf(c.path).c_str(), false);
        const std::string rtf = d.Rtf(false);
        EXPECT_NE(rtf.find("{\\sp{\\sn fIsBullet}{\\sv 1}}}}}"), std::string::npos) << rtf;
        EXPECT_EQ(rtf.find("\\picw"), std::string::npos) << rtf;
    }
}

} // namespace RichTextPicturesTest
