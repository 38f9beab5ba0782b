#include "rklib2/RKQuicktime/RKQuicktimeVideoStream.h"

#include <new>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysDialogControls.h"
#include "platform/RKSysMovies.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKQuicktimeVideoStreamImpl {

// The hidden window every stream's surfaces are made beside, shared while
// any stream is attached; the QuickTime lock guards it.
struct Hidden {
    RKSysHWND window = 0;
    RKInterfacePtr<IRKGfxSession> session;
    int32_t users = 0;
    RKSysMoviePort* savedPort = nullptr;
    bool saved = false;
};

Hidden& HiddenState()
{
    static Hidden hidden;
    return hidden;
}

bool MakeSession(RKSysHWND window, int32_t mode, RKInterfacePtr<IRKGfxSession>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->CreateInstance(CLSID_RKGfxSession, IID_IRKGfxSession, out) || !out)
        return false;
    if (!out->Init(window, mode, -1)) {
        out->Close();
        out.Release();
        return false;
    }
    return true;
}

void DropSession(RKInterfacePtr<IRKGfxSession>& session)
{
    if (session)
        session->Close();
    session.Release();
}

bool IsEmpty(const RKRect& r)
{
    return r.left == 0 && r.top == 0 && r.right == -1 && r.bottom == -1;
}

} // namespace RKQuicktimeVideoStreamImpl

RKQuicktimeVideoStream::~RKQuicktimeVideoStream()
{
    Close();
    m_gworldSurface.Release();
}

RKRect RKQuicktimeVideoStream::BoxAtOrigin(RKRect box)
{
    if (box.left != 0) {
        box.right -= box.left;
        box.left = 0;
    }
    if (box.top != 0) {
        box.bottom -= box.top;
        box.top = 0;
    }
    return RKRect(0, 0, box.right, box.bottom);
}

int32_t RKQuicktimeVideoStream::GetHiddenUsers()
{
    RKQuicktimeLockScope lock;
    return RKQuicktimeVideoStreamImpl::HiddenState().users;
}

bool RKQuicktimeVideoStream::HasHiddenWindow()
{
    RKQuicktimeLockScope lock;
    return RKQuicktimeVideoStreamImpl::HiddenState().window != 0;
}

bool RKQuicktimeVideoStream::Open(const char* file, IRKGfxSession* session, const RKRect&, int32_t keyColor,
                                  int32_t keyTolerance)
{
    if (!IsQuickTimeStarted() && !StartQuickTime(kStartTimeoutMs))
        return false;
    RKQuicktimeLockScope lock;
    Close();
    SetColorKey(keyColor, keyTolerance);
    m_session = session;
    if (!file || !*file)
        return false;
    if (!m_session) {
        if (!RKQuicktimeVideoStreamImpl::MakeSession(0, 1, m_session))
            return false;
        m_ownSession = true;
    }
    RegisterWindowPositionNotify();
    // The layer takes the whole name: it has no length limit of its own.
    if (RKSysMovie::OpenFile(file, m_movie) != RKSysMovies::kNoError) {
        UnregisterWindowPositionNotify();
        return false;
    }
    const RKSysRect natural = m_movie->GetNaturalBox();
    m_movieBox = BoxAtOrigin(RKRect(natural.left, natural.top, natural.right, natural.bottom));
    m_movie->SetDrawingComplete(DrawingComplete, this);
    m_frameDrawn = true;
    RKGfxPixelFormat screen;
    m_session->GetScreenFormat(screen);
    const bool attached = AttachGWorld(m_movieBox);
    if (!attached) {
        // A stream that failed lets its session go (the two would keep each other).
        m_movie.reset();
        UnregisterWindowPositionNotify();
        return false;
    }
    m_movieOpen = true;
    m_frameReady = false;
    if (m_owner)
        m_owner->UpdateRect();
    SetMode(m_preferredMode, false);
    if (m_mode == kNone) {
        Close();
        return false;
    }
    return true;
}

int32_t RKQuicktimeVideoStream::DrawingComplete(RKSysMovie*, void* data)
{
    static_cast<RKQuicktimeVideoStream*>(data)->m_frameDrawn = true;
    return RKSysMovies::kNoError;
}

bool RKQuicktimeVideoStream::AttachGWorld(const RKRect& box)
{
    using namespace RKQuicktimeVideoStreamImpl;
    RKQuicktimeLockScope lock;
    Hidden& h = HiddenState();
    if (h.users == 0) {
        RKSysRegisterDialogControlClasses();
        if (h.window)
            RKSysDestroyWindow(h.window);
        h.window = RKSysCreateWindowEx(0, "Static", "", RK_WS_POPUP, 0, 0, 0, 0, 0, 0);
        DropSession(h.session);
        if (!h.window || !MakeSession(h.window, 0, h.session)) {
            if (h.window)
                RKSysDestroyWindow(h.window);
            h.window = 0;
            return false;
        }
    }
    if (!h.saved) {
        h.savedPort = m_movie->GetPort();
        h.saved = true;
    }
    ++h.users;
    m_gworldSurface.Release();
    RKApp* app = RKApp::GetCurrent();
    if (app && app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, m_gworldSurface, h.session.Get()) &&
        m_gworldSurface && CreateGWorld(box)) {
        m_frameRect = box;
        return true;
    }
    ReleaseGWorld();
    return false;
}

bool RKQuicktimeVideoStream::CreateGWorld(const RKRect& box)
{
    using namespace RKQuicktimeVideoStreamImpl;
    Hidden& h = HiddenState();
    try {
        if (m_keyColor != -1)
            m_gworldSurface->SetAlphaMode(1);
        m_gworldSurface->Create(box);
        RKInterfacePtr<IRKDIBSurface> dib;
        m_gworldSurface->QueryInterface(IID_IRKDIBSurface, dib.GetVoidAddressOf());
        RKSysDC* dc = h.session ? h.session->GetDC() : nullptr;
        std::unique_ptr<RKSysMoviePort> port;
        const int32_t error = RKSysMoviePort::FromBitmap(dib ? dib->GetBitmap() : nullptr, dc, port);
        if (dc)
            h.session->ReleaseDC();
        if (error != RKSysMovies::kNoError)
            throw RKGfxSurfaceInitFailedException(m_gworldSurface.Get());
        m_movie->SetPort(port.get());
        m_gworld = std::move(port);
        return true;
    } catch (const RKGfxSurfaceInitFailedException&) {
        return false;
    }
}

void RKQuicktimeVideoStream::ReleaseGWorld()
{
    using namespace RKQuicktimeVideoStreamImpl;
    RKQuicktimeLockScope lock;
    Hidden& h = HiddenState();
    if (m_movie && m_movie->GetPort() == m_gworld.get())
        m_movie->SetPort(nullptr);
    m_gworld.reset();
    if (m_gworldSurface) {
        if (m_videoSurface.Get() == m_gworldSurface.Get())
            m_videoSurface.Release();
        m_gworldSurface->Close();
        m_gworldSurface.Release();
    }
    if (h.users > 0 && --h.users == 0) {
        if (h.saved) {
            if (m_movie)
                m_movie->SetPort(h.savedPort);
            h.saved = false;
            h.savedPort = nullptr;
        }
        DropSession(h.session);
        if (h.window)
            RKSysDestroyWindow(h.window);
        h.window = 0;
    }
}

void RKQuicktimeVideoStream::Close()
{
    RKQuicktimeLockScope lock;
    if (m_movieOpen) {
        m_movie->Stop();
        m_movieOpen = false;
        ReleaseGWorld();
    }
    m_movie.reset();
    m_frameFormat.reset();
    RKDXVideoStream::Close();
    // A later open sets its display mode up again.
    m_mode = kNone;
    // A session made here holds its screen objects until it is closed.
    if (m_ownSession)
        RKQuicktimeVideoStreamImpl::DropSession(m_session);
    m_ownSession = false;
}

bool RKQuicktimeVideoStream::PrepareMode()
{
    RKQuicktimeLockScope lock;
    switch (m_mode) {
    case kOverlay:
        if (CreateVideoSurface(0, true)) {
            m_videoSurface = m_gworldSurface;
            m_copyToOverlay = true;
            return true;
        }
        RKTRACE("Failed to create overlay\n");
        return false;
    case kSessionOverlay:
        m_overlayKey = kSessionOverlayKey;
        if (!m_session || !m_session->BeginColorKey(&m_overlayKey, false))
            return false;
        if (!m_owner) {
            m_session->EndColorKey();
            return false;
        }
        m_inSessionOverlay = true;
        m_owner->SetDirectOutput(true);
        m_owner->CreateCopy(m_overlayImage);
        [[fallthrough]];
    case kOffscreenFallback:
    case kOffscreen:
        m_videoSurface = m_gworldSurface;
        return m_videoSurface.Get() != nullptr;
    default:
        return false;
    }
}

void RKQuicktimeVideoStream::Play(uint32_t)
{
    RKQuicktimeLockScope lock;
    if (m_movie)
        m_movie->Start();
}

void RKQuicktimeVideoStream::Stop()
{
    RKQuicktimeLockScope lock;
    if (m_movie)
        m_movie->Stop();
}

int32_t RKQuicktimeVideoStream::Seek(int32_t ms)
{
    RKQuicktimeLockScope lock;
    if (m_movie)
        m_movie->SetTimeValue(int32_t(int64_t(m_movie->GetTimeScale()) * ms / 1000));
    return 0;
}

void RKQuicktimeVideoStream::GetFrameInfo(int32_t& count, int32_t& unitUs)
{
    RKQuicktimeLockScope lock;
    if (!m_movie) {
        count = unitUs = 0;
        return;
    }
    count = m_movie->GetDuration();
    unitUs = 1000000 / m_movie->GetTimeScale();
}

const RKSysBitmapInfoHeader* RKQuicktimeVideoStream::GetFormat()
{
    if (!m_movie)
        return nullptr;
    if (!m_frameFormat) {
        m_frameFormat.reset(new RKSysBitmapInfoHeader[2]());
        RKSysBitmapInfoHeader& h = m_frameFormat[0];
        h.biSize = 40;
        h.biWidth = m_movieBox.right - m_movieBox.left;
        h.biHeight = m_movieBox.bottom - m_movieBox.top;
        h.biPlanes = 1;
        h.biBitCount = 24;
    }
    return m_frameFormat.get();
}

bool RKQuicktimeVideoStream::Update(uint32_t now, RKRect& dirty, uint32_t& next)
{
    if (!m_movie)
        return false;
    RKQuicktimeLockScope lock;
    if (RetryMode()) {
        next = 0;
        return true;
    }
    m_movie->SetBox(RKSysRect{m_frameRect.left, m_frameRect.top, m_frameRect.right, m_frameRect.bottom});
    if (!m_frameReady)
        m_movie->Update();
    next = now + kUpdateStepMs;
    m_movie->GetTime();
    // Frames the page gets by a copy may go into it straight instead.
    m_movie->SetDeferredFrames(m_mode == kOffscreen || m_mode == kOffscreenFallback);
    m_movie->Task(kTaskMs);
    m_movie->GetError();
    m_frameReady = true;
    m_movie->GetTime();
    if (m_frameDrawn) {
        dirty = m_movieBox;
        m_frameDrawn = false;
    } else {
        dirty = RKRect(0, 0, -1, -1);
    }
    if (m_mode == kSessionOverlay) {
        if (m_overlayImage) {
            m_overlayImage->OnNewFrame(0);
            dirty = RKRect(0, 0, -1, -1);
        }
    } else if (m_mode == kOverlay && !RKQuicktimeVideoStreamImpl::IsEmpty(dirty)) {
        dirty = RKRect(0, 0, -1, -1);
        UpdateOverlay();
    }
    return !m_movie->IsDone();
}

void RKQuicktimeVideoStream::GetTimes(int32_t& position, int32_t& length)
{
    RKQuicktimeLockScope lock;
    if (!m_movie)
        return;
    int32_t scale = 1;
    const int64_t value = m_movie->GetTime(&scale);
    position = int32_t(value * 1000 / scale);
    length = int32_t(int64_t(m_movie->GetDuration()) * 1000 / scale);
}

void RKQuicktimeVideoStream::Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                                  const RKGfxDrawRequest& state)
{
    RKQuicktimeLockScope lock;
    RKDXVideoStream::Draw(target, rect, transform, state);
}

void RKQuicktimeVideoStream::DrawToTarget(IRKGfxDrawTarget* target, const RKRect& rect,
                                          const RKGfxTransformChain* transform, int32_t unused)
{
    RKQuicktimeLockScope lock;
    RKDXVideoStream::DrawToTarget(target, rect, transform, unused);
}

bool RKQuicktimeVideoStream::DrawFrameStraight(IRKGfxDrawTarget* target, const RKRect& rect,
                                               const RKGfxTransformChain* transform, const RKGfxDrawRequest& state)
{
    RKQuicktimeLockScope lock;
    if (!m_movie || !m_movie->HasPendingFrame())
        return false;
    return DrawStraight(target, rect, transform, state, m_movie->FramePicture(),
                        [&](const RKSysMediaPicture& p) { return m_movie->ConvertPendingFrame(p); });
}

void RKQuicktimeVideoStream::SettleFrame()
{
    RKQuicktimeLockScope lock;
    if (m_movie)
        m_movie->SettleFrame();
}

void RKQuicktimeVideoStream::OnWindowPositionChanged(const RKPoint& value, bool force)
{
    RKQuicktimeLockScope lock;
    RKDXVideoStream::OnWindowPositionChanged(value, force);
    if (force)
        m_frameReady = false;
    if (!m_frameReady && m_movieOpen) {
        RKRect dirty(0, 0, -1, -1);
        uint32_t scratch = 0;
        Update(0, dirty, scratch);
        if (m_mode == kOverlay)
            UpdateOverlay();
    }
}

void RKQuicktimeVideoStream::SetAudioLeft(bool on)
{
    RKTRACE("audio setting L AUDIO %d\n", int(on));
    RKQuicktimeLockScope lock;
    SetLeftLevel(FindSoundTrack(m_movie.get()), on);
}

void RKQuicktimeVideoStream::SetAudioRight(bool on)
{
    RKTRACE("audio setting R Audio %d\n", int(on));
    RKQuicktimeLockScope lock;
    SetRightLevel(FindSoundTrack(m_movie.get()), on);
}

IRKUnknown* RKCreateQuicktimeVideoStream(void*)
{
    return static_cast<IRKVideoStream*>(new (std::nothrow) RKQuicktimeVideoStream);
}
