// A writer-made page shown by the page host with a decoded clip on it: the
// stream's image in an image drawable of the page's tree, read from a file
// and from the publication's own media through the internal stream, through
// the hardware and the session's overlays and in both off-screen modes.
// Each frame of the page shows ffmpeg's decode of the clip's frame for that
// time (within 1; within 4 through the YUY2 overlay).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Resources/PLXResourceType.h"
#include "PLXCommon/Video/PLXInternalVideoStream.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "rklib2/RKVideoLib/IRKVideoStream.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKDSVideo/RKDSVideoStream.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/tests/TreeSession.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxObject/RKGfxVideoStreamImage.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "testsupport/RKTestPageHost.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

constexpr int32_t kVphW = 160, kVphH = 120;

std::string VphFixture(const std::string& name)
{
    const char* dir = std::getenv("RK_VIDEO_FIXTURES");
    return std::string(dir ? dir : ".") + "/" + name;
}

// ffmpeg's decode of every frame, as B, G, R, 0 bytes.
std::vector<uint8_t> VphDecoded(const std::string& name)
{
    std::ifstream in(VphFixture(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The largest channel difference of the page's frame (0x00RRGGBB) from
// decoded frame `index`.
int32_t VphLargest(const std::vector<uint32_t>& shot, const std::vector<uint8_t>& frames, int32_t index)
{
    const size_t base = size_t(index) * kVphW * kVphH * 4;
    if (base + size_t(kVphW) * kVphH * 4 > frames.size() || shot.size() < size_t(kVphW) * kVphH)
        return 999;
    int32_t largest = 0;
    for (size_t i = 0; i < size_t(kVphW) * kVphH; ++i) {
        const uint8_t* e = &frames[base + i * 4];
        const uint32_t got = shot[i];
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(int32_t((got >> (8 * c)) & 0xFF) - int32_t(e[c])));
    }
    return largest;
}

// An image drawable in the page's tree showing the image, its area the
// clip's size about its origin, placed at the page's top left.
struct VphDrawable {
    RKInterfacePtr<TestSizeSource> size;
    RKInterfacePtr<IRKGfxObject> object;
    RKInterfacePtr<IRKGfxImageObject> drawable;
};

void VphShow(PLXPageGraphicsSession* session, IRKGfxImage* image, VphDrawable& out)
{
    out.size.Attach(new TestSizeSource(RKRect(0, 0, kVphW, kVphH)));
    out.size->area.SetRectCentred(RKRect(0, 0, kVphW, kVphH));
    ASSERT_TRUE(RKApp::GetCurrent()->CreateInstance(CLSID_RKGfxImageObject, IID_IRKGfxObject, out.object));
    ASSERT_TRUE(out.object->Init(session->GetRootGroup(), out.size.Get()));
    ASSERT_TRUE(out.object.QueryInto(IID_IRKGfxImageObject, out.drawable));
    out.drawable->SetImage(image);
    RKInterfacePtr<IRKGfxTransformOwner> place;
    ASSERT_TRUE(out.object->QueryInterface(IID_IRKGfxTransformOwner, place.GetVoidAddressOf()));
    RKGfxTransform at;
    at.Offset(float(kVphW) / 2.0f, float(kVphH) / 2.0f, 0.0f);
    place->SetTransform(at);
    out.object->Show(true);
}

} // namespace

TEST(VideoPageHost, APagesDecodedClipShowsFfmpegsFramesFromAFileAndFromThePublication)
{
    // The hardware overlay shows what its YUY2 holds: ffmpeg's decode
    // packed as YUY2 and turned back by ffmpeg.
    const std::vector<uint8_t> decoded = VphDecoded("clip_avi.bgr0"), packed = VphDecoded("clip_avi_yuyv.bgr0");
    for (const std::vector<uint8_t>* f : {&decoded, &packed}) {
        ASSERT_EQ(f->size() % (size_t(kVphW) * kVphH * 4), 0u);
        ASSERT_GE(f->size() / (size_t(kVphW) * kVphH * 4), 40u);
    }
    RKTestTempDir dir;
    const std::string clip = VphFixture("clip.avi");
    const std::string path =
        RKTestWritePublication(dir,
                               "container plain version 0x5000110\ntranslations\n  text 161 "
                               "\"Clip\"\nresource 50 file \"" +
                                   RKTestDescriptionText(clip) +
                                   "\"\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      "
                                   "properties colour 0x00FFFFFF "
                                   "rect 0 0 160 120\n",
                               "page.plx");
    ASSERT_FALSE(path.empty());

    for (int32_t mode : {0, 1, 3, 2})
        for (bool stored : {false, true}) {
            SCOPED_TRACE(std::string(stored ? "from the publication's media" : "from the file") + ", mode " +
                         std::to_string(mode));
            RKTestPageHost host(kVphW, kVphH);
            ASSERT_TRUE(host.ShowPage(path, 10, RKTestPageHost::Chapter())) << host.GetError();
            PLXPageGraphicsSession* session = host.GetSession();
            RKInterfacePtr<IRKGfxSession> gfx = session->GetGfxSession();

            RKInterfacePtr<RKDSVideoStream> stream;
            stream.Attach(new RKDSVideoStream);
            stream->SetPreferredMode(mode);
            stream->SetNoAudio(true);
            RKInterfacePtr<RKGfxVideoStreamImage> image;
            image.Attach(new RKGfxVideoStreamImage);
            image->SetStream(stream.Get());
            // The drawable holds the image before the stream opens, as a
            // video object's does: an overlay's copy is made from it.
            VphDrawable shown;
            ASSERT_NO_FATAL_FAILURE(VphShow(session, static_cast<IRKGfxImage*>(image.Get()), shown));
            RKInterfacePtr<IRKFile> file;
            RKInterfacePtr<RKCompiledFile> publication;
            if (stored) {
                file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
                publication.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
                ASSERT_TRUE(publication->Open(false, false));
                ASSERT_TRUE(stream->OpenStream(publication.Get(), 50, gfx.Get(), RKRect(0, 0, kVphW, kVphH), -1, 0));
            } else {
                ASSERT_TRUE(stream->Open(clip.c_str(), gfx.Get(), RKRect(0, 0, kVphW, kVphH), -1, 0));
            }
            EXPECT_EQ(stream->GetMode(), mode);
            const std::vector<uint8_t>& frames = mode == 0 ? packed : decoded;
            // The overlay's YUY2 is turned to RGB at present by the display
            // layer, whose rounding is not the scaler's.
            const int32_t within = mode == 0 ? 4 : 1;


            // Each frame at its time: the stream updated as a video's timer
            // does, the image told, the page brought up to date.
            const uint32_t start = RKSysTimeGetTime();
            stream->Play(start);
            int32_t compared = 0;
            for (int32_t k = 0; k < 40; ++k) {
                SCOPED_TRACE(k);
                RKSysAdvanceVirtualClockTo(uint64_t(start) + uint64_t(k) * 40 + 1);
                RKRect dirty;
                uint32_t next = 0;
                ASSERT_TRUE(stream->Update(RKSysTimeGetTime(), dirty, next));
                image->OnNewFrame(0);
                host.RunPasses(1, 0);
                EXPECT_LE(VphLargest(host.GetFrame(), frames, k), within);
                ++compared;
            }
            EXPECT_EQ(compared, 40);
            shown.drawable->SetImage(nullptr);
            image->Close();
            stream->Close();
            shown.object->Hide();
        }
}

// An image sequence the writer stored from ffmpeg's frames of the clip (the
// first whole, each later one as the rectangle that changed), opened as
// the player's video object opens one (through the publication's resources)
// and shown by an image drawable: every frame of the page is ffmpeg's,
// exactly, at its time (40 ms a frame), held after the last.
TEST(VideoPageHost, AnImageSequenceFromThePublicationShowsItsFramesAtTheirTimes)
{
    const std::vector<uint8_t> frames = VphDecoded("clip_avi.bgr0");
    ASSERT_GE(frames.size() / (size_t(kVphW) * kVphH * 4), 12u);
    RKTestTempDir dir;
    const std::string path = RKTestWritePublication(
        dir,
        "container plain version 0x5000110\ntranslations\n  text 161 \"Sequence\"\nresource 51 frames 160 120 \"" +
            RKTestDescriptionText(VphFixture("clip_avi.bgr0")) +
            "\" count 12 period 40000\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      "
            "properties colour 0x00FFFFFF rect 0 0 160 120\n",
        "sequence.plx");
    ASSERT_FALSE(path.empty());

    RKTestPageHost host(kVphW, kVphH, path);
    ASSERT_TRUE(host.ShowPage(path, 10, RKTestPageHost::Chapter())) << host.GetError();
    PLXPageGraphicsSession* session = host.GetSession();
    RKInterfacePtr<IRKGfxSession> gfx = session->GetGfxSession();

    PLXResourceIdentifier id;
    id.SetResource(51, 0);
    id.SetType(PLXResourceType::InternalVideo);
    RKInterfacePtr<PLXInternalVideoStream> stream;
    stream.Attach(new PLXInternalVideoStream(id));
    RKInterfacePtr<RKGfxVideoStreamImage> image;
    image.Attach(new RKGfxVideoStreamImage);
    image->SetStream(stream.Get());
    ASSERT_TRUE(stream->Open(nullptr, gfx.Get(), RKRect(0, 0, -1, -1), -1, 0));

    VphDrawable shown;
    ASSERT_NO_FATAL_FAILURE(VphShow(session, static_cast<IRKGfxImage*>(image.Get()), shown));

    // Times inside each frame's 40 ms, a late one that skips frames, and
    // times past the end, where the last frame stays.
    const uint32_t start = RKSysTimeGetTime();
    stream->Play(start);
    const struct {
        uint32_t at;
        int32_t frame;
    } steps[] = {{0, 0}, {39, 0}, {40, 1}, {79, 1}, {81, 2}, {125, 3}, {290, 7}, {330, 8},
                 {400, 10}, {479, 11}, {480, 11}, {900, 11}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        RKSysAdvanceVirtualClockTo(uint64_t(start) + s.at);
        RKRect dirty;
        uint32_t next = 0;
        stream->Update(RKSysTimeGetTime(), dirty, next);
        image->OnNewFrame(0);
        host.RunPasses(1, 0);
        const std::vector<uint32_t> shot = host.GetFrame();
        EXPECT_EQ(VphLargest(shot, frames, s.frame), 0);
        // Neighbouring frames differ, so the comparison tells them apart.
        if (s.frame > 0)
            EXPECT_GT(VphLargest(shot, frames, s.frame - 1), 0);
    }
    shown.drawable->SetImage(nullptr);
    image->Close();
    stream->Close();
    shown.object->Hide();
}
