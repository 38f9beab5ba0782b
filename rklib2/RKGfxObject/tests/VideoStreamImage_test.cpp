// The video-stream image: its hold on the stream as owner, what it passes
// the drawables that show it (frames, overlay changes, axis alignment), the
// floating copy, drawing through the stream or its display surface, and
// closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKDXVideoStream.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKVideoStream.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxObject/RKGfxVideoStreamImage.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace {

// A stream that records what the image asks of it; with dx set it also
// answers the display-mode interface.
class VsiStream : public RKUnknown, public virtual IRKVideoStream, public virtual IRKDXVideoStream {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKVideoStream))
            return Answer(static_cast<IRKVideoStream*>(this), out);
        if (dx && IsEqualGUID(iid, IID_IRKDXVideoStream))
            return Answer(static_cast<IRKDXVideoStream*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    bool Open(const char*, IRKGfxSession*, const RKRect&, int32_t, int32_t) override { return true; }
    void Close() override {}
    void Play(uint32_t) override {}
    void Stop() override {}
    int32_t Seek(int32_t ms) override { return ms; }
    int32_t ReservedQueryA() override { return 0; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& count, int32_t& unit) override { count = 1, unit = 40000; }
    const RKSysBitmapInfoHeader* GetFormat() override { return &format; }
    bool Update(uint32_t, RKRect&, uint32_t&) override { return true; }
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return true; }
    void GetTimes(int32_t& position, int32_t& length) override { position = 0, length = 40; }
    void Draw(IRKGfxDrawTarget*, const RKRect& rect, const RKGfxTransformChain* chain, const RKGfxDrawRequest&) override
    {
        calls.push_back("draw " + std::to_string(rect.right) + (chain ? " chain" : ""));
    }
    int32_t GetTransparentColor() override { return key; }
    bool HasAlpha() override { return false; }
    bool IsTransparent() override { return key != -1; }
    bool ReservedQueryC() override { return false; }
    void SetNoAudio(bool) override {}
    void SetAudioLeft(bool) override {}
    void SetAudioRight(bool) override {}
    void SetColorKey(int32_t k, int32_t) override { key = k; }
    bool OpenPreview(const char*, int32_t&, IRKGfxImage*, const RKRect&, int32_t, int32_t, int32_t*) override
    {
        return false;
    }
    void SetRect(const RKRect&) override {}
    void SetOwner(IRKGfxVideoStreamImage* o) override
    {
        owner = o;
        calls.push_back(o ? "owner" : "no owner");
    }
    void SetCallback(IRKVideoStreamCallback*) override {}
    int32_t GetLengthBytes() override { return -1; }
    int32_t GetBufferLength() override { return -1; }
    void SetPlayerMovie(const RKString&) override {}
    void SetOnlinePlayer(const RKString&) override {}

    void SetPreferredMode(int32_t) override {}
    int32_t GetMode() override { return mode; }
    void DrawToTarget(IRKGfxDrawTarget*, const RKRect& rect, const RKGfxTransformChain*, int32_t) override
    {
        calls.push_back("blit " + std::to_string(rect.right));
    }

    RKSysBitmapInfoHeader format{40, 64, -48, 1, 32, 0, 0, 0, 0, 0, 0};
    bool dx = false;
    int32_t mode = 3;
    int32_t key = -1;
    IRKGfxVideoStreamImage* owner = nullptr;
    std::vector<std::string> calls;
};

// A drawable showing an image as the image drawable does: SetImage
// registers it as listener and user, null lets the image go. Its clone is
// another such drawable.
class VsiListener : public RKUnknown, public virtual IRKGfxImageObject {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKGfxImageObject))
            return Answer(static_cast<IRKGfxImageObject*>(this), out);
        if (IsEqualGUID(iid, IID_IRKGfxDrawContext))
            ++contextAsked; // a drawable without a host has no context to give
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetImage(IRKGfxImage* image) override
    {
        RKInterfacePtr<IRKGfxImage> held(image);
        if (m_image) {
            m_image->RemoveListener(this);
            m_image->RemoveUser();
        }
        m_image = held;
        if (m_image) {
            m_image->AddListener(this);
            m_image->AddUser();
        }
        ++setImages;
    }
    void SetOwner(IRKGfxImageObjectOwner*) override {}
    bool GetImageSize(RKPoint&) override { return false; }
    int32_t GetPlacement() override { return 0; }
    void SetPlacement(int32_t) override {}
    void OnImageChanged() override {}
    void OnImageFrame(int32_t value) override { frames.push_back(value); }
    void Clone(RKInterfacePtr<IRKGfxImageObject>& out) override
    {
        clone.Attach(new VsiListener);
        out = static_cast<IRKGfxImageObject*>(clone.Get());
    }
    RKInterfacePtr<IRKGfxImage>& GetImage() override { return m_image; }
    void SetOffset(const RKFloatPoint&) override {}
    void SetAxisAligned(bool aligned) override { this->aligned.push_back(aligned); }

    std::vector<int32_t> frames;
    std::vector<bool> aligned;
    int32_t contextAsked = 0;
    int32_t setImages = 0;
    RKInterfacePtr<VsiListener> clone;

private:
    RKInterfacePtr<IRKGfxImage> m_image;
};

template <class T>
RKInterfacePtr<T> Own(T* p)
{
    RKInterfacePtr<T> out;
    out.Attach(p);
    return out;
}

class VideoStreamImageTest : public ::testing::Test {
protected:
    VideoStreamImageTest()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxObjectLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
    }
    // The image made by class id, showing the stream, shown by n drawables.
    RKInterfacePtr<RKGfxVideoStreamImage> Shown(VsiStream* stream, int32_t n)
    {
        RKInterfacePtr<IRKGfxVideoStreamImage> made;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxVideoStreamImage, IID_IRKGfxVideoStreamImage, made));
        RKInterfacePtr<RKGfxVideoStreamImage> image(dynamic_cast<RKGfxVideoStreamImage*>(made.Get()));
        if (!image)
            return image;
        image->SetStream(stream);
        image->UpdateRect();
        for (int32_t i = 0; i < n; ++i) {
            listeners.push_back(Own(new VsiListener));
            listeners.back()->SetImage(static_cast<IRKGfxImage*>(image.Get()));
        }
        return image;
    }
    ~VideoStreamImageTest() override
    {
        for (auto& l : listeners)
            l->SetImage(nullptr);
    }
    RKTestApp app;
    std::vector<RKInterfacePtr<VsiListener>> listeners;
};

} // namespace

TEST_F(VideoStreamImageTest, HoldsTheStreamAsOwnerAndTakesTheFrameSize)
{
    auto first = Own(new VsiStream);
    auto second = Own(new VsiStream);
    auto image = Shown(first.Get(), 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(first->owner, static_cast<IRKGfxVideoStreamImage*>(image.Get()));
    RKRect r;
    image->GetRect(r);
    EXPECT_EQ(r, RKRect(0, 0, 64, 48)) << "a bottom-up format is as tall";

    second->format.biWidth = 32;
    image->SetStream(second.Get());
    EXPECT_EQ(first->calls, (std::vector<std::string>{"owner", "no owner"}));
    EXPECT_EQ(second->owner, static_cast<IRKGfxVideoStreamImage*>(image.Get()));
    image->GetRect(r);
    EXPECT_EQ(r.right, 64) << "the size waits for UpdateRect";
    image->UpdateRect();
    image->GetRect(r);
    EXPECT_EQ(r.right, 32);

    RKInterfacePtr<IRKGfxImage> asImage;
    EXPECT_TRUE(image->QueryInterface(IID_IRKGfxImage, asImage.GetVoidAddressOf()));
    EXPECT_TRUE(asImage->IsLive() && asImage->IsPixelImage() && asImage->IsCompositable());
    EXPECT_TRUE(asImage->Load() && asImage->IsLoaded());
    asImage->Unload();
    EXPECT_FALSE(asImage->IsLoaded());
    image->SetStream(nullptr);
}

TEST_F(VideoStreamImageTest, OpaqueOnlyWithoutAColourKey)
{
    auto stream = Own(new VsiStream);
    auto image = Shown(stream.Get(), 0);
    for (int32_t key : {-1, 0x00FF00}) {
        SCOPED_TRACE(key);
        stream->key = key;
        RKGfxRegion region(RKRect(0, 0, 4, 4));
        image->GetOpaqueRegion(region);
        EXPECT_EQ(region.IsInfinite(), key == -1);
    }
    image->SetStream(nullptr);
    RKGfxRegion empty;
    image->GetOpaqueRegion(empty);
    EXPECT_FALSE(empty.IsInfinite()) << "nothing is opaque without a stream";
}

TEST_F(VideoStreamImageTest, NewFramesDirectOutputAndAxisAlignmentReachEveryDrawable)
{
    auto stream = Own(new VsiStream);
    auto image = Shown(stream.Get(), 2);
    image->OnNewFrame(7);
    for (auto& l : listeners)
        EXPECT_EQ(l->frames, std::vector<int32_t>{7});

    image->SetDirectOutput(true);
    EXPECT_FALSE(image->IsCompositable());
    for (auto& l : listeners)
        EXPECT_EQ(l->contextAsked, 1);
    image->SetDirectOutput(false);
    EXPECT_TRUE(image->IsCompositable());

    // Only a display-surface stream in mode 0, 1 or 2 forbids transforms.
    image->UpdateAxisAlignment();
    stream->dx = true;
    for (int32_t mode = 0; mode <= 4; ++mode) {
        stream->mode = mode;
        image->UpdateAxisAlignment();
    }
    for (auto& l : listeners)
        EXPECT_EQ(l->aligned, (std::vector<bool>{false, true, true, true, false, false}));
    // A mode change's display rectangle is kept and every drawable draws again.
    image->OnVideoRectChanged(RKRect(5, 6, 70, 54));
    EXPECT_EQ(image->GetVideoRect(), RKRect(5, 6, 70, 54));
    for (auto& l : listeners)
        EXPECT_EQ(l->frames, (std::vector<int32_t>{7, 0}));
}

TEST_F(VideoStreamImageTest, DrawsThroughTheStreamAndACopyBlitsItsSurface)
{
    auto stream = Own(new VsiStream);
    auto image = Shown(stream.Get(), 1);
    const RKGfxTransformChain chain;
    const RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 64, 48)), 255);
    image->Draw(nullptr, RKRect(0, 0, 64, 48), chain, request);

    RKInterfacePtr<IRKGfxVideoStreamImage> out;
    image->CreateCopy(out);
    ASSERT_TRUE(out);
    auto* copy = dynamic_cast<RKGfxVideoStreamImage*>(out.Get());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsCopy());
    EXPECT_EQ(copy->GetStream(), stream.Get());
    EXPECT_EQ(stream->owner, static_cast<IRKGfxVideoStreamImage*>(image.Get())) << "the owner stays";
    EXPECT_FALSE(image->IsCompositable());
    EXPECT_TRUE(copy->IsCompositable());
    RKRect r;
    copy->GetRect(r);
    EXPECT_EQ(r, RKRect(0, 0, 64, 48));

    // The clone stands twice in the copy's list, so it hears each frame twice.
    VsiListener* clone = listeners[0]->clone.Get();
    ASSERT_TRUE(clone);
    EXPECT_EQ(copy->GetListeners().size(), 2u);
    copy->OnNewFrame(1);
    EXPECT_EQ(clone->frames, (std::vector<int32_t>{1, 1}));

    copy->Draw(nullptr, RKRect(0, 0, 32, 48), chain, request);
    stream->dx = true;
    copy->Draw(nullptr, RKRect(0, 0, 16, 48), chain, request);
    EXPECT_EQ(stream->calls, (std::vector<std::string>{"owner", "draw 64 chain", "blit 16"}))
        << "a copy never draws through the stream, and not at all without a display surface";

    // Closing the copy lets the clone go and drops the stream, whose owner
    // stays the image that made the copy.
    copy->Close();
    EXPECT_EQ(stream->owner, static_cast<IRKGfxVideoStreamImage*>(image.Get()));
    EXPECT_FALSE(clone->GetImage());
    EXPECT_EQ(copy->GetStream(), nullptr);
    copy->Draw(nullptr, RKRect(0, 0, 16, 48), chain, request);
    EXPECT_EQ(stream->calls.size(), 3u);
}

TEST_F(VideoStreamImageTest, NoCopyWhileNobodyShowsTheImage)
{
    auto stream = Own(new VsiStream);
    auto image = Shown(stream.Get(), 0);
    RKInterfacePtr<IRKGfxVideoStreamImage> out;
    image->CreateCopy(out);
    EXPECT_FALSE(out);
    EXPECT_TRUE(image->IsCompositable());
}

TEST_F(VideoStreamImageTest, CloseDetachesEveryDrawable)
{
    auto stream = Own(new VsiStream);
    auto image = Shown(stream.Get(), 2);
    EXPECT_TRUE(image->HasUsers());
    image->Close();
    for (auto& l : listeners)
        EXPECT_FALSE(l->GetImage());
    EXPECT_TRUE(image->GetListeners().empty());
    EXPECT_FALSE(image->HasUsers());
    EXPECT_EQ(image->GetStream(), nullptr);
    EXPECT_EQ(stream->owner, nullptr) << "a stream that outlives the image does not call it";
}
