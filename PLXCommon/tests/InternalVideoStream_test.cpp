// The image-sequence stream over the internal image reader: the frame clock
// of both timing kinds, seeks, frame jumps, the dirty areas, the resource
// lock, and the frames drawn into a page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PLXCommon/Video/PLXInternalVideoStream.h"
#include "PLXCommon/tests/PLXTestOneResource.h"
#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "testsupport/RKTestPlainSession.h"

namespace InternalVideoStreamTestLocal {

using Bytes = std::vector<uint8_t>;

void SeqPut32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void SeqPut16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
Bytes SeqChunk(const char* tag, const Bytes& payload)
{
    Bytes b(tag, tag + 4);
    SeqPut32(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

struct SeqFrame {
    RKRect rect;
    uint32_t colour; // 0x00RRGGBB as stored (blue first in memory)
    int32_t durationUs;
};

// A 32-bit internal image whose frames each paint one rectangle.
Bytes SeqImage(int32_t w, int32_t h, int32_t period, const std::vector<SeqFrame>& frames)
{
    Bytes hdr;
    SeqPut32(hdr, uint32_t(frames.size()));
    SeqPut32(hdr, uint32_t(period));
    SeqPut32(hdr, 0xFFFFFFFFu);
    hdr.insert(hdr.end(), 4, 0);
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)})
        SeqPut32(hdr, v);
    SeqPut16(hdr, 1);
    SeqPut16(hdr, 32);
    for (int i = 0; i < 6; ++i)
        SeqPut32(hdr, 0);
    Bytes index, base;
    for (size_t i = 0; i < frames.size(); ++i) {
        const SeqFrame& f = frames[i];
        SeqPut32(index, uint32_t(base.size()) | (i == 0 ? 0x80000000u : 0));
        Bytes sub;
        for (int32_t v : {f.rect.left, f.rect.top, f.rect.right, f.rect.bottom})
            SeqPut16(sub, uint16_t(v));
        for (int32_t n = 0; n < (f.rect.right - f.rect.left) * (f.rect.bottom - f.rect.top); ++n)
            SeqPut32(sub, f.colour);
        Bytes body(SeqChunk("FHDR", {}));
        body.resize(4);
        SeqPut32(body, 8);
        SeqPut32(body, 1);
        SeqPut32(body, uint32_t(f.durationUs));
        Bytes s = SeqChunk("BMP ", sub);
        body.insert(body.end(), s.begin(), s.end());
        Bytes fram = SeqChunk("FRAM", body);
        base.insert(base.end(), fram.begin(), fram.end());
    }
    Bytes rest = SeqChunk("HDR ", hdr);
    Bytes idx = SeqChunk("INDX", index);
    rest.insert(rest.end(), idx.begin(), idx.end());
    rest.insert(rest.end(), base.begin(), base.end());
    return SeqChunk("PLXI", rest);
}

class InternalVideoStreamTest : public ::testing::Test {
protected:
    InternalVideoStreamTest()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
    }
    RKInterfacePtr<PLXInternalVideoStream> Open(const Bytes& image)
    {
        app.resources.bytes = image;
        RKInterfacePtr<PLXInternalVideoStream> s;
        s.Attach(new PLXInternalVideoStream(PLXResourceIdentifier()));
        EXPECT_TRUE(s->Open("ignored", nullptr, RKRect(), -1, 0));
        return s;
    }
    // Ten frames of 100 ms: frame i paints column band i.
    static Bytes TenFrames()
    {
        std::vector<SeqFrame> frames{{RKRect(0, 0, 20, 10), 0x000000, 0}};
        for (int i = 1; i < 10; ++i)
            frames.push_back({RKRect(2 * i, 0, 2 * i + 2, 10), uint32_t(i) * 0x101010u, 0});
        return SeqImage(20, 10, 100000, frames);
    }
    PLXTestOneResourceApp app;
};

} // namespace InternalVideoStreamTestLocal

namespace {
using namespace InternalVideoStreamTestLocal;

TEST_F(InternalVideoStreamTest, OneDurationForAllFrames)
{
    auto s = Open(TenFrames());
    EXPECT_EQ(app.resources.locks, 1) << "locked from Open to Close";
    EXPECT_EQ(app.resources.lastSize, -1) << "opened whole";
    s->Play(1000);
    EXPECT_EQ(s->GetCurrentFrame(), 0);
    RKRect dirty;
    uint32_t next = 0;
    struct {
        uint32_t now;
        bool answer;
        int32_t frame;
        uint32_t next;
        RKRect dirty;
    } steps[] = {
        {1099, true, 0, 1100, RKRect(0, 0, -1, -1)},
        {1100, true, 1, 1200, RKRect(2, 0, 4, 10)},   // frame 0 was decoded by Open: nothing changed at Play
        {1200, true, 2, 1300, RKRect(2, 0, 6, 10)},   // bands 1 and 2
        {1650, true, 6, 1700, RKRect(4, 0, 14, 10)},  // frames 3-5 skipped: the picture differs from band 3 on
        {2000, false, 6, 1700, RKRect(0, 0, -1, -1)}, // the end
    };
    for (auto st : steps) {
        next = 0;
        EXPECT_EQ(s->Update(st.now, dirty, next), st.answer) << st.now;
        EXPECT_EQ(s->GetCurrentFrame(), st.frame) << st.now;
        if (st.answer)
            EXPECT_EQ(next, st.next) << st.now;
        if (st.now != 1650)
            EXPECT_EQ(dirty, st.dirty) << st.now;
    }
    int32_t position = 0, length = 0;
    int32_t duration = 0;
    s->GoToFrame(3, duration, dirty);
    s->GetTimes(position, length);
    EXPECT_EQ(position, 300);
    EXPECT_EQ(length, 1000);
    int32_t count = 0, unit = 0;
    s->GetFrameInfo(count, unit);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(unit, 100000);
    s->Stop();
    EXPECT_FALSE(s->Update(5000, dirty, next)) << "stopped";
    s->Close();
    EXPECT_EQ(app.resources.locks, 0);
    s->GetTimes(position, length);
    EXPECT_EQ(position, -1);
}

TEST_F(InternalVideoStreamTest, FramesWithTheirOwnDurations)
{
    auto s = Open(SeqImage(8, 8, 0,
                        {{RKRect(0, 0, 8, 8), 0x0000FF, 40000},
                         {RKRect(0, 0, 4, 4), 0x00FF00, 60000},
                         {RKRect(4, 4, 8, 8), 0xFF0000, 30000}}));
    s->Play(0);
    RKRect dirty;
    uint32_t next = 0;
    ASSERT_TRUE(s->Update(50, dirty, next));
    EXPECT_EQ(s->GetCurrentFrame(), 1);
    EXPECT_EQ(next, 100u);
    ASSERT_TRUE(s->Update(100, dirty, next));
    EXPECT_EQ(s->GetCurrentFrame(), 2);
    EXPECT_EQ(next, 130u);
    EXPECT_FALSE(s->Update(130, dirty, next)) << "no frame after the last";
    // The time-to-frame division has no frame duration: nothing is decoded.
    s->Seek(10);
    EXPECT_EQ(s->GetCurrentFrame(), 2);
}

TEST_F(InternalVideoStreamTest, SeekAndGoToFrame)
{
    auto s = Open(TenFrames());
    RKRect dirty;
    int32_t duration = -7;
    EXPECT_FALSE(s->GoToFrame(0, duration, dirty)) << "the frame shown already";
    EXPECT_EQ(dirty, RKRect(0, 0, 20, 10)) << "still all dirty";
    EXPECT_EQ(duration, -7);
    EXPECT_TRUE(s->GoToFrame(4, duration, dirty));
    EXPECT_EQ(duration, 0) << "the frame's own duration";
    s->Seek(250);
    EXPECT_EQ(s->GetCurrentFrame(), 3) << "250 ms rounds to frame 3 (MulDiv)";
    s->Seek(99999);
    EXPECT_EQ(s->GetCurrentFrame(), 9) << "beyond the end: the last frame";
    // Playing, a seek moves the clock so the frame due is the target.
    s->Play(1000);
    s->Seek(500);
    uint32_t next = 0;
    ASSERT_TRUE(s->Update(1100, dirty, next));
    EXPECT_EQ(s->GetCurrentFrame(), 6);
}

TEST_F(InternalVideoStreamTest, OpenFailuresLeaveTheResourceUnlocked)
{
    app.resources.bytes = {'N', 'O', 'P', 'E', 0, 0, 0, 0};
    RKInterfacePtr<PLXInternalVideoStream> s;
    s.Attach(new PLXInternalVideoStream(PLXResourceIdentifier()));
    EXPECT_FALSE(s->Open(nullptr, nullptr, RKRect(), -1, 0));
    EXPECT_EQ(app.resources.locks, 0);
    EXPECT_EQ(s->GetFormat(), nullptr);
    app.resources.present = false;
    EXPECT_FALSE(s->Open(nullptr, nullptr, RKRect(), -1, 0));
    int32_t count = 0, unit = 0;
    s->GetFrameInfo(count, unit);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(unit, -1);
}

TEST_F(InternalVideoStreamTest, DrawsTheCurrentFrame)
{
    auto s = Open(TenFrames());
    RKInterfacePtr<RKTestPlainSession> session;
    session.Attach(new RKTestPlainSession);
    const RKSysBitmapInfoHeader* format = s->GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->biWidth, 20);
    EXPECT_FALSE(s->IsTransparent());
    RKRect dirty;
    int32_t duration = 0;
    s->GoToFrame(5, duration, dirty);
    RKInterfacePtr<RKDIBSurface> page;
    page.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(page->CreateWithDepth(RKRect(0, 0, 20, 10), 32));
    page->FillRect(page->GetRect(), 0x00FFFFFF);
    s->Draw(page.Get(), RKRect(0, 0, 20, 10), nullptr, RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 20, 10)), 255));
    RKDibLockScope lock(page.Get(), page->GetRect(), 1);
    ASSERT_NE(lock.GetBuffer(), nullptr);
    for (int band = 0; band < 10; ++band) {
        const uint32_t grey = band >= 1 && band <= 5 ? uint32_t(band) * 0x101010u : 0;
        EXPECT_EQ(lock.GetBuffer()->GetPixel(2 * band, 5), grey) << "band " << band;
    }
}

} // namespace
