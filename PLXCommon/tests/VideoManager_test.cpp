// The video manager opens only internal frame sequences of type 13, and a
// stream that did not open stays with the caller.
#include <gtest/gtest.h>

#include <string>

#include "PLXCommon/Appearance/PLXVideoManager.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Video/PLXInternalVideoStream.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVideoLib/RKVideoStream.h"

namespace {

class RecordingStream : public RKVideoStream {
public:
    explicit RecordingStream(bool opens) : m_opens(opens) {}
    bool Open(const char* n, IRKGfxSession* s, const RKRect& r, int32_t low, int32_t high) override
    {
        name = n ? n : "(null)";
        session = s;
        rect = r;
        keyLow = low;
        keyHigh = high;
        return m_opens;
    }
    void Close() override {}
    void Play(uint32_t) override {}
    void Stop() override {}
    int32_t Seek(int32_t) override { return 0; }
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& f, int32_t& t) override { f = t = 0; }
    const RKSysBitmapInfoHeader* GetFormat() override { return nullptr; }
    bool Update(uint32_t, RKRect&, uint32_t&) override { return false; }
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return false; }
    void GetTimes(int32_t& p, int32_t& l) override { p = l = 0; }
    void Draw(IRKGfxDrawTarget*, const RKRect&, const RKGfxTransformChain*, const RKGfxDrawRequest&) override {}
    void SetNoAudio(bool) override {}
    void SetAudioLeft(bool) override {}
    void SetAudioRight(bool) override {}

    std::string name;
    IRKGfxSession* session = nullptr;
    RKRect rect;
    int32_t keyLow = 0, keyHigh = 7;
    int32_t flag = -1;

private:
    bool m_opens;
};

} // namespace

TEST(VideoManager, OnlyInternalVideosOpenAndFailedStreamsStay)
{
    bool opens = true;
    int32_t madeWith = -1;
    PLXVideoManager::SetInternalStreamCreator([&](const PLXResourceIdentifier&, int32_t flag) {
        madeWith = flag;
        RKInterfacePtr<IRKVideoStream> s;
        s.Attach(new RecordingStream(opens));
        return s;
    });
    auto* session = reinterpret_cast<IRKGfxSession*>(0x1000);
    struct Case {
        uint32_t type;
        bool opens;
        bool answer;
        bool streamHeld;
    } cases[] = {
        {PLXResourceType::InternalVideo, true, true, true},
        {PLXResourceType::InternalVideo, false, false, true}, // kept though it failed
        {PLXResourceType::InternalImage, true, false, false}, // the video object's kind: refused
        {PLXResourceType::Avi, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        opens = c.opens;
        madeWith = -1;
        PLXResourceIdentifier id;
        id.SetResource(12, 0);
        id.SetType(c.type);
        RKInterfacePtr<IRKVideoStream> out;
        PLXVideoManager manager;
        EXPECT_EQ(manager.OpenInternalVideoStream(out, id, session), c.answer);
        EXPECT_EQ(bool(out), c.streamHeld);
        if (!out)
            continue;
        EXPECT_EQ(madeWith, 1);
        auto* r = dynamic_cast<RecordingStream*>(out.Get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->session, session);
        EXPECT_EQ(r->keyLow, -1);
        EXPECT_EQ(r->keyHigh, 0);
        EXPECT_EQ(r->rect, RKRect(0, 0, -1, -1)); // unset
    }
    // A refused identifier leaves the out pointer as it was.
    RKInterfacePtr<IRKVideoStream> before;
    before.Attach(new RecordingStream(true));
    IRKVideoStream* held = before.Get();
    PLXResourceIdentifier image;
    image.SetType(PLXResourceType::InternalImage);
    PLXVideoManager().OpenInternalVideoStream(before, image, session);
    EXPECT_EQ(before.Get(), held);
    // Without a creator of its own the image-sequence stream is made; with no
    // resource behind the identifier it does not open, and stays.
    PLXVideoManager::SetInternalStreamCreator(nullptr);
    PLXResourceIdentifier video;
    video.SetType(PLXResourceType::InternalVideo);
    RKInterfacePtr<IRKVideoStream> made;
    EXPECT_FALSE(PLXVideoManager().OpenInternalVideoStream(made, video, session));
    EXPECT_NE(dynamic_cast<PLXInternalVideoStream*>(made.Get()), nullptr);
}
