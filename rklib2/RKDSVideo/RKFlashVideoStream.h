#pragma once
// A Flash source drawn into the page as a video stream: the control lives
// in a hidden window of its own and draws itself, on each page draw, either
// straight into the target's device context (translations and scaling) or
// into an off-screen surface that is then drawn with the transform (a colour
// key, a shear or a rotation).
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKDSVideo/RKFlashPlayer.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxVideoStreamImage.h"
#include "rklib2/RKGfxLib2/IRKVideoStream.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKFlashVideoStream : public RKUnknown, public virtual IRKVideoStream, public virtual RKFlashPlayer {
public:
    static constexpr const char* kWindowClass = "FlashVideo";
    // The transform kinds that need the surface: a shear or rotation in the
    // plane, a rotation about the x or y axis.
    static constexpr uint32_t kKindShear = 0x4, kKindTurn = 0x40;
    // A frame count for sources whose probe gives none: the length in ms at
    // 1 ms a frame is not known, so one frame.
    static constexpr int32_t kUnknownFrames = 1;

    RKFlashVideoStream() = default;
    ~RKFlashVideoStream() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    using RKFlashPlayer::QueryInterface;
    using RKFlashPlayer::Play;
    using RKFlashPlayer::Seek;
    using RKUpdateTarget::Update;

    // IRKVideoStream
    bool Open(const char* file, IRKGfxSession* session, const RKRect& rect, int32_t keyColor,
              int32_t keyTolerance) override;
    void Close() override;
    void Play(uint32_t) override { RKFlashPlayer::Play(-1, 0); }
    void Stop() override { RKFlashPlayer::Stop(); }
    int32_t Seek(int32_t ms) override
    {
        RKFlashPlayer::Seek(0, ms);
        return 0;
    }
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& count, int32_t& unitUs) override;
    const RKSysBitmapInfoHeader* GetFormat() override { return &m_frameFormat.bmiHeader; }
    bool Update(uint32_t now, RKRect& dirty, uint32_t& next) override;
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return false; }
    void GetTimes(int32_t& position, int32_t& length) override;
    void Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
              const RKGfxDrawRequest& state) override;
    int32_t GetTransparentColor() override { return -1; }
    bool HasAlpha() override { return false; }
    bool IsTransparent() override { return false; }
    bool ReservedQueryC() override { return false; }
    void SetNoAudio(bool) override {}
    void SetAudioLeft(bool) override {}
    void SetAudioRight(bool) override {}
    void SetColorKey(int32_t, int32_t) override {}
    bool OpenPreview(const char* file, int32_t& time, IRKGfxImage* image, const RKRect& rect, int32_t keyColor,
                     int32_t keyTolerance, int32_t size[2]) override;
    void SetRect(const RKRect&) override {}
    void SetOwner(IRKGfxVideoStreamImage* owner) override { m_owner = owner; }
    void SetCallback(IRKVideoStreamCallback*) override {}
    int32_t GetLengthBytes() override { return RKFlashPlayer::GetBytesTotal(); }
    int32_t GetBufferLength() override { return RKFlashPlayer::GetBytesLoaded(); }
    void SetPlayerMovie(const RKString& path) override { m_playerMoviePath = path; }
    void SetOnlinePlayer(const RKString& address) override { m_onlinePlayer = address; }

    // Tests: which path the last draw took, and the surface.
    bool LastDrawUsedSurface() const { return m_lastDrawUsedSurface; }
    // Whether the last draw converted the video's frame straight into the page.
    bool LastDrawWasStraight() const { return m_lastDrawStraight; }
    IRKGfxSurface* GetSurface() const { return m_surface.Get(); }

protected:
    IRKUnknown* GetOuter() override { return static_cast<IRKVideoStream*>(this); }

private:
    void DrawDirect(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain& chain,
                    const RKGfxDrawRequest& state);
    void DrawThroughSurface(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain& chain,
                            const RKGfxDrawRequest& state);
    // A video's frame at its own size over the whole of r: converted there
    // when the page's rows are as the converter writes its own, else its
    // rows copied, without the control's drawing through a context.
    bool DrawFrameStraight(IRKGfxDrawTarget* target, const RKRect& r, const RKGfxDrawRequest& state);

    RKSysComUnknown* m_viewObject = nullptr;
    RKSysBitmapInfo m_frameFormat{};
    int32_t m_keyColor = -1, m_keyTolerance = 0;
    RKInterfacePtr<IRKGfxVideoStreamImage> m_owner;
    RKInterfacePtr<IRKGfxSurface> m_surface;
    bool m_lastDrawUsedSurface = false;
    bool m_lastDrawStraight = false;
};

IRKUnknown* RKCreateFlashVideoStream(void*);
