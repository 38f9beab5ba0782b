// The common base of the streams: the preview's times and transparency,
// the defaults, and the frame copy at equal and at different depths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVideoLib/IRKVideoPreviewImage.h"
#include "rklib2/RKVideoLib/RKVideoStream.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "testsupport/RKTestPlainSession.h"

namespace {

RKInterfacePtr<RKDIBSurface> Dib(IRKGfxSession* session, const RKRect& r, int32_t depth, uint32_t colour)
{
    RKInterfacePtr<RKDIBSurface> s;
    s.Attach(new RKDIBSurface(nullptr, session));
    EXPECT_TRUE(s->CreateWithDepth(r, depth));
    s->FillRect(r, colour);
    return s;
}

uint32_t ColourAt(RKDIBSurface* s, int32_t x, int32_t y)
{
    RKDibLockScope lock(s, s->GetRect(), 1);
    return lock.GetBuffer() ? lock.GetBuffer()->GetPixel(x, y) : 0xDEADBEEF;
}

// A stream of one solid frame whose calls are written down.
class ScriptedStream : public RKVideoStream {
public:
    bool Open(const char* file, IRKGfxSession* s, const RKRect&, int32_t key, int32_t tolerance) override
    {
        calls.push_back(std::string("Open ") + file);
        SetColorKey(key, tolerance);
        if (!opens)
            return false;
        session = s;
        header.biWidth = 8;
        header.biHeight = -6;
        return true;
    }
    void Close() override { calls.push_back("Close"); }
    void Play(uint32_t) override {}
    void Stop() override {}
    int32_t Seek(int32_t ms) override
    {
        calls.push_back("Seek " + std::to_string(ms));
        return 0;
    }
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& count, int32_t& unit) override
    {
        count = 250; // 10 s at 40 ms
        unit = 40000;
    }
    const RKSysBitmapInfoHeader* GetFormat() override { return &header; }
    bool Update(uint32_t, RKRect&, uint32_t&) override
    {
        calls.push_back("Update");
        m_frameReady = true;
        if (!frame)
            frame = Dib(session, RKRect(0, 0, 8, 6), 32, 0x0000FF00);
        return true;
    }
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return false; }
    void GetTimes(int32_t& p, int32_t& l) override { p = l = 0; }
    void Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* t,
              const RKGfxDrawRequest& state) override
    {
        calls.push_back("Draw");
        BlitFrame(frame.Get(), target, rect, t, state);
    }
    void SetNoAudio(bool) override {}
    void SetAudioLeft(bool) override {}
    void SetAudioRight(bool) override {}
    void Ready(bool on) { m_frameReady = on; }

    bool opens = true;
    std::vector<std::string> calls;
    IRKGfxSession* session = nullptr;
    RKSysBitmapInfoHeader header{40, 0, 0, 1, 32, 0, 0, 0, 0, 0, 0};
    RKInterfacePtr<RKDIBSurface> frame;
};

// An image drawable as the preview sees it, over a bitmap of its own.
class PreviewImage : public RKUnknown, public virtual IRKGfxImage, public virtual IRKVideoPreviewImage {
public:
    explicit PreviewImage(IRKGfxSession* s) : session(s) {}
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKVideoPreviewImage)
            return Answer(static_cast<IRKVideoPreviewImage*>(this), out);
        if (iid == IID_IRKGfxImage)
            return Answer(static_cast<IRKGfxImage*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void GetSession(RKInterfacePtr<IRKGfxSession>& out) override { out = session; }
    void SetTransparent(bool t) override { transparent = t; }
    void SetSize(const RKRect& r) override { picture = Dib(session, r, 32, 0x00FFFFFF); }
    void GetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>& out) override { out = picture.Get(); }

    void Draw(IRKGfxDrawTarget*, const RKRect&, const RKGfxTransformChain&, const RKGfxDrawRequest&) override {}
    void GetRect(RKRect& out) override { out = picture ? picture->GetRect() : RKRect(); }
    void Close() override {}
    void GetOpaqueRegion(RKGfxRegion&) override {}
    void AddUser() override {}
    void RemoveUser() override {}
    bool HasUsers() override { return false; }
    bool Load() override { return true; }
    void Unload() override {}
    bool IsLoaded() override { return true; }
    int32_t GetFlag() override { return 0; }
    void AddListener(IRKGfxImageObject*) override {}
    void RemoveListener(IRKGfxImageObject*) override {}
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return true; }
    void Reload() override {}

    IRKGfxSession* session;
    bool transparent = false;
    RKInterfacePtr<RKDIBSurface> picture;
};

class VideoStreamTest : public ::testing::Test {
protected:
    VideoStreamTest()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
        session.Attach(new RKTestPlainSession);
        stream.Attach(new ScriptedStream);
        image.Attach(new PreviewImage(session.Get()));
    }
    RKTestApp app;
    RKInterfacePtr<RKTestPlainSession> session;
    RKInterfacePtr<ScriptedStream> stream;
    RKInterfacePtr<PreviewImage> image;
};

TEST_F(VideoStreamTest, PreviewTimes)
{
    struct {
        const char* file;
        int32_t time;
        const char* seek;
    } cases[] = {
        {"clip.avi", -1, "Seek 5000"}, // the middle of 10 s
        {"CLIP.WMV", 4000, "Seek 0"},  // a ".wmv" file seeks to its start
        {"clip.Wmv", -1, "Seek 0"},
        {"clip.wmv", 0, "Seek 0"},
        {"clip.avi", 4000, "Seek 4000"},
        {"wmv", 4000, "Seek 4000"}, // too short to end in ".wmv"
    };
    for (auto c : cases) {
        stream->calls.clear();
        int32_t time = c.time, size[2] = {0, 0};
        ASSERT_TRUE(stream->OpenPreview(c.file, time, image.Get(), RKRect(0, 0, 8, 6), -1, 0, size)) << c.file;
        EXPECT_EQ(time, 10000) << "the length comes back";
        EXPECT_EQ(size[0], 8);
        EXPECT_EQ(size[1], 6);
        const std::vector<std::string> want = {std::string("Open ") + c.file, c.seek, "Update", "Draw", "Close"};
        EXPECT_EQ(stream->calls, want) << c.file;
    }
    EXPECT_FALSE(image->transparent) << "no key, no transparent colour, no alpha";
    EXPECT_EQ(ColourAt(image->picture.Get(), 3, 3), 0x0000FF00u) << "the frame is in the image";
}

TEST_F(VideoStreamTest, PreviewOfAFileThatDoesNotOpenChangesNothing)
{
    stream->opens = false;
    int32_t time = 1234, size[2] = {5, 7};
    EXPECT_FALSE(stream->OpenPreview("bad.avi", time, image.Get(), RKRect(), -1, 0, size));
    EXPECT_EQ(time, 1234);
    EXPECT_EQ(size[0], 5);
    EXPECT_EQ(size[1], 7);
    EXPECT_EQ(stream->calls, std::vector<std::string>{"Open bad.avi"});
}

TEST_F(VideoStreamTest, PreviewWithAKeyMarksTheImageTransparent)
{
    int32_t time = 0, size[2];
    ASSERT_TRUE(stream->OpenPreview("k.avi", time, image.Get(), RKRect(), 0x00FF00, 8, size));
    EXPECT_TRUE(image->transparent);
}

TEST_F(VideoStreamTest, DefaultsAndInterfaces)
{
    EXPECT_FALSE(stream->IsTransparent());
    EXPECT_EQ(stream->GetTransparentColor(), -1);
    EXPECT_FALSE(stream->HasAlpha());
    EXPECT_FALSE(stream->ReservedQueryC());
    EXPECT_EQ(stream->GetLengthBytes(), -1);
    EXPECT_EQ(stream->GetBufferLength(), -1);
    RKInterfacePtr<IRKVideoStream> face;
    EXPECT_TRUE(stream->QueryInterface(IID_IRKVideoStream, face.GetVoidAddressOf()));
    EXPECT_EQ(face.Get(), static_cast<IRKVideoStream*>(stream.Get()));
    stream->SetColorKey(0x123456, 9);
    EXPECT_EQ(stream->GetKeyColor(), 0x123456);
    EXPECT_EQ(stream->GetKeyTolerance(), 9);
    EXPECT_FALSE(stream->IsTransparent()) << "the base's rule ignores the colour key";
}

TEST_F(VideoStreamTest, BlitFrameCopiesOnlyAReadyFrameOfSomeArea)
{
    auto source = Dib(session.Get(), RKRect(0, 0, 8, 6), 32, 0x000000FF);
    const RKRect whole(0, 0, 8, 6);
    const RKGfxDrawRequest state(RKGfxRegion(whole), 255);
    struct {
        bool ready;
        RKRect rect;
        uint32_t expect;
    } cases[] = {
        {false, whole, 0x00FFFFFF},
        {true, RKRect(2, 2, 2, 6), 0x00FFFFFF}, // no width
        {true, RKRect(2, 2, 6, 2), 0x00FFFFFF}, // no height
        {true, whole, 0x000000FF},
    };
    for (auto c : cases) {
        auto target = Dib(session.Get(), whole, 32, 0x00FFFFFF);
        stream->Ready(c.ready);
        stream->BlitFrame(source.Get(), target.Get(), c.rect, nullptr, state);
        EXPECT_EQ(ColourAt(target.Get(), 3, 3), c.expect);
    }
}

TEST_F(VideoStreamTest, BlitFrameConvertsBetweenDepths)
{
    const RKRect whole(0, 0, 8, 6);
    const RKGfxDrawRequest state(RKGfxRegion(whole), 255);
    for (int32_t from : {16, 24, 32})
        for (int32_t to : {16, 24, 32}) {
            auto source = Dib(session.Get(), whole, from, 0x00F80800); // exact at 5-6-5
            auto target = Dib(session.Get(), whole, to, 0x00FFFFFF);
            const uint32_t white = ColourAt(target.Get(), 0, 0);
            stream->Ready(true);
            stream->BlitFrame(source.Get(), target.Get(), RKRect(2, 1, 6, 5), nullptr, state);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) {
                    const bool inside = x >= 2 && x < 6 && y >= 1 && y < 5;
                    EXPECT_EQ(ColourAt(target.Get(), x, y), inside ? 0x00F80800u : white)
                        << from << " to " << to << " at " << x << "," << y;
                }
        }
}

} // namespace
