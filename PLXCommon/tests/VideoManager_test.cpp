// The video manager opens only internal frame sequences of type 13, and a
// stream that did not open stays with the caller.
#include <gtest/gtest.h>

#include <string>

#include "PLXCommon/Appearance/PLXVideoManager.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace {

class RecordingStream : public RKUnknown, public virtual IRKVideoStream {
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
    void Seek(int32_t) override {}
    void GetFrameInfo(int32_t& f, int32_t& t) override { f = t = 0; }
    void GetFormat(int32_t& w, int32_t& h) override { w = h = 0; }
    bool Update(uint32_t, RKRect&, uint32_t&) override { return false; }
    void GetPositionAndLength(int32_t& p, int32_t& l) override { p = l = 0; }
    void SetNoSound(bool) override {}
    void SetLeftAudio(bool) override {}
    void SetRightAudio(bool) override {}
    void SetRect(const RKRect&) override {}
    void SetCallback(IRKVideoStreamCallback*) override {}
    int32_t GetLengthBytes() override { return -1; }
    int32_t GetBufferLength() override { return -1; }
    void SetPlayerMovie(const char*) override {}
    void SetVideoId(const char*) override {}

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
    // Without the video module nothing is made.
    PLXVideoManager::SetInternalStreamCreator(nullptr);
    PLXResourceIdentifier video;
    video.SetType(PLXResourceType::InternalVideo);
    RKInterfacePtr<IRKVideoStream> none;
    EXPECT_FALSE(PLXVideoManager().OpenInternalVideoStream(none, video, session));
    EXPECT_FALSE(none);
}
