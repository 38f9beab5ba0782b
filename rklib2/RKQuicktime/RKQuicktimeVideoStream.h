#pragma once
// A QuickTime movie played as a drawn video stream: the movie layer draws
// its frames into a DIB surface made in a hidden session, which the base
// shows as an overlay or copies into the page. The movie keeps its own
// clock; each update lets it run its tasks.
#include <memory>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysMovies.h"
#include "rklib2/RKQuicktime/RKQuicktimePlayer.h"
#include "rklib2/RKVideoLib/RKDXVideoStream.h"

class RKQuicktimeVideoStream : public RKDXVideoStream, public RKQuicktimePlayer {
public:
    static constexpr uint32_t kUpdateStepMs = 16;
    static constexpr int32_t kTaskMs = 100;

    RKQuicktimeVideoStream() = default;
    ~RKQuicktimeVideoStream() override;

    // IRKVideoStream
    bool Open(const char* file, IRKGfxSession* session, const RKRect& rect, int32_t keyColor,
              int32_t keyTolerance) override;
    void Close() override;
    void Play(uint32_t now) override;
    void Stop() override;
    int32_t Seek(int32_t ms) override;
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    bool ReservedQueryC() override { return true; }
    void GetFrameInfo(int32_t& count, int32_t& unitUs) override;
    const RKSysBitmapInfoHeader* GetFormat() override;
    bool Update(uint32_t now, RKRect& dirty, uint32_t& next) override;
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return false; }
    void GetTimes(int32_t& position, int32_t& length) override;
    void Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
              const RKGfxDrawRequest& state) override;
    void SetNoAudio(bool noAudio) override { m_noAudio = noAudio; }
    void SetAudioLeft(bool on) override;
    void SetAudioRight(bool on) override;

    // IRKDXVideoStream
    void DrawToTarget(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                      int32_t unused) override;

    // IRKGfxWindowPositionChangeNotify
    void OnWindowPositionChanged(const RKPoint& value, bool force) override;

    // A natural box moved to the origin.
    static RKRect BoxAtOrigin(RKRect box);

    RKSysMovie* GetMovie() const { return m_movie.get(); }
    const RKRect& GetMovieBox() const { return m_movieBox; }
    bool IsMovieOpen() const { return m_movieOpen; }
    bool GetNoAudio() const { return m_noAudio; }
    IRKGfxSurface* GetGWorldSurface() const { return m_gworldSurface.Get(); }
    // Streams attached to the hidden window, and whether it exists.
    static int32_t GetHiddenUsers();
    static bool HasHiddenWindow();

protected:
    bool PrepareMode() override;
    bool DrawFrameStraight(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                           const RKGfxDrawRequest& state) override;
    void SettleFrame() override;

private:
    static int32_t DrawingComplete(RKSysMovie* movie, void* data);
    bool AttachGWorld(const RKRect& box);
    bool CreateGWorld(const RKRect& box);
    void ReleaseGWorld();

    std::unique_ptr<RKSysMovie> m_movie;
    bool m_movieOpen = false;
    RKRect m_movieBox{0, 0, -1, -1};
    bool m_frameDrawn = false;
    // A header and room for four bytes after it: the 44-byte block.
    std::unique_ptr<RKSysBitmapInfoHeader[]> m_frameFormat;
    bool m_noAudio = false;
    // The session was made by the stream, not given to it.
    bool m_ownSession = false;
    RKInterfacePtr<IRKGfxSurface> m_gworldSurface;
    std::unique_ptr<RKSysMoviePort> m_gworld;
};

IRKUnknown* RKCreateQuicktimeVideoStream(void*);
