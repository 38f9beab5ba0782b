#include "rklib2/RKDSVideo/RKDSVideoStream.h"

#include <iterator>

#include <cmath>
#include <cstdlib>

#include "platform/RKSysDirectDraw.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

// The subtypes an internal file is tried as after AVI, in order.
const RKGUID* const kStreamRetrySubtypes[] = {&RKMediaSubtypeMPEG1System, &RKMediaSubtypeMPEG1Video,
                                        &RKMediaSubtypeMPEG1VideoCD, &RKMediaSubtypeAsf,
                                        &RKMediaSubtypeMPEG1Audio,   &RKMediaSubtypeWave};

// The process-wide media type: MEDIATYPE_Stream, its subtype set per open.
RKMediaType& SharedMediaType()
{
    static RKMediaType type;
    return type;
}

} // namespace

RKDSVideoStream::~RKDSVideoStream()
{
    ReleaseStreams();
    const int32_t percent = m_framesShown ? int32_t(int64_t(m_framesDropped) * 100 / m_framesShown) : 0;
    RKTRACE("RKDSVideoStream Dropped frames: %d out of %d = %d%%\n", m_framesDropped, m_framesShown, percent);
    (void)percent;
}

bool RKDSVideoStream::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKDSVideoStream)
        return Answer(static_cast<IRKDSVideoStream*>(this), out);
    return RKDXVideoStream::QueryInterface(iid, out);
}

int32_t RKDSVideoStream::UnitsToMs(int64_t units)
{
    const uint64_t u = uint64_t(units);
    const uint32_t high = uint32_t(u >> 32), low = uint32_t(u);
    return int32_t(uint32_t(high * 429497u + low / 10000u));
}

bool RKDSVideoStream::Open(const char* file, IRKGfxSession* session, const RKRect& rect, int32_t keyColor,
                           int32_t keyTolerance)
{
    ReleaseStreams();
    m_displayRect = rect;
    m_framesShown = m_framesDropped = 0;
    m_session = session;
    RegisterWindowPositionNotify();
    RKTRACE("RKDSVideoStream::Open %s\n", file ? file : "");
    SetColorKey(keyColor, keyTolerance);
    if (!file || !session) {
        FailOpen();
        return false;
    }
    m_media = std::make_unique<RKSysMediaStream>();
    const auto audio = m_noAudio ? RKSysMediaStream::Audio::None : RKSysMediaStream::Audio::Render;
    if (!m_media->OpenFile(file, audio) || !m_media->HasVideo()) {
        FailOpen();
        return false;
    }
    return FinishOpen();
}

bool RKDSVideoStream::OpenStream(IRKCompiledFile* file, uint32_t folderKey, IRKGfxSession* session,
                                 const RKRect& rect, int32_t keyColor, int32_t keyTolerance)
{
    ReleaseStreams();
    SetColorKey(keyColor, keyTolerance);
    m_displayRect = rect;
    m_framesShown = m_framesDropped = 0;
    m_session = session;
    RegisterWindowPositionNotify();
    if (!file || !session) {
        FailOpen();
        return false;
    }
    RKMediaType& type = SharedMediaType();
    type.subtype = RKMediaSubtypeAvi;
    m_internalStream = std::make_unique<RKInternalStream>(file, folderKey);
    int32_t result = -1;
    m_internalReader = std::make_unique<RKInternalReader>(m_internalStream.get(), &type, &result);
    if (result != 0) {
        FailOpen();
        return false;
    }
    try {
        m_internalStream->Open();
    } catch (...) {
        FailOpen();
        return false;
    }
    // With no audio the sound is read but not played.
    const auto audio = m_noAudio ? RKSysMediaStream::Audio::Discard : RKSysMediaStream::Audio::Render;
    m_media = std::make_unique<RKSysMediaStream>();
    // Each subtype names the container tried before the content decides.
    bool opened = m_media->OpenSource(m_internalReader.get(), audio, true) && m_media->HasVideo();
    for (size_t i = 0; !opened && i < std::size(kStreamRetrySubtypes); ++i) {
        m_internalReader->SetMediaType(nullptr, kStreamRetrySubtypes[i]);
        opened = m_media->OpenSource(m_internalReader.get(), audio, true) && m_media->HasVideo();
    }
    if (!opened) {
        FailOpen();
        return false;
    }
    return FinishOpen();
}

void RKDSVideoStream::FailOpen()
{
    ReleaseStreams();
    UnregisterWindowPositionNotify();
}

bool RKDSVideoStream::FinishOpen()
{
    RebuildFrameFormat();
    SetMode(m_preferredMode, false);
    if (m_mode == kNone) {
        FailOpen();
        return false;
    }
    m_redrawWhole = true;
    m_frameReady = false;
    if (m_owner)
        m_owner->UpdateRect();
    return true;
}

void RKDSVideoStream::RebuildFrameFormat()
{
    if (!m_media)
        return;
    m_frameFormat.reset(new RKSysBitmapInfoHeader[2]());
    RKSysBitmapInfoHeader& h = m_frameFormat[0];
    h.biSize = 40;
    h.biWidth = m_media->GetWidth();
    h.biHeight = m_media->GetHeight();
    h.biPlanes = 1;
    RKGfxPixelFormat format;
    if (m_videoSurface)
        m_videoSurface->GetPixelFormat(format);
    else if (m_session)
        m_session->GetScreenFormat(format);
    h.biBitCount = uint16_t(format.bitsPerPixel ? format.bitsPerPixel : 32);
}

bool RKDSVideoStream::CreateSample()
{
    if (!m_videoSurface)
        return false;
    RKGfxPixelFormat format;
    m_videoSurface->GetPixelFormat(format);
    RKSysMediaPicture p;
    p.fourCC = format.fourCC;
    p.bitsPerPixel = format.bitsPerPixel == 15 ? 16 : format.bitsPerPixel;
    p.redMask = format.redMask;
    p.greenMask = format.greenMask;
    p.blueMask = format.blueMask;
    m_sample = RKSysMediaPictureFormatSupported(p);
    // Rows as far apart as the converter's own picture has them, and room
    // after the last row: the frame is converted in place, not through that
    // picture and a copy.
    m_sampleTail = 0;
    RKInterfacePtr<IRKDXSurface> dx;
    if (m_videoSurface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()) && dx) {
        RKSysDDSurface* dd = dx->GetDirectDrawSurface();
        if (dd && dd->GetWidth() == m_frameRect.Width() && dd->GetHeight() == m_frameRect.Height() &&
            dd->SetRowAlignment(64))
            m_sampleTail = dd->GetTailBytes();
    }
    return m_sample;
}

bool RKDSVideoStream::PrepareMode()
{
    if (!m_media)
        return false;
    m_sample = false;
    m_framePending = false;
    m_sampleTail = 0;
    DropVideoSurface();
    m_frameRect = RKRect(0, 0, m_media->GetWidth(), m_media->GetHeight());
    switch (m_mode) {
    case kOverlay:
        for (int32_t first = 0; CreateVideoSurface(first, false); ++first) {
            if (CreateSample()) {
                RebuildFrameFormat();
                return true;
            }
            if (m_copyToOverlay)
                DropVideoSurface();
            FreeOverlay();
        }
        RKTRACE("Failed to create overlay\n");
        return false;
    case kSessionOverlay:
        if (!EnterSessionOverlay())
            return false;
        if (!CreateSample()) {
            LeaveSessionOverlay();
            RKTRACE("Failed to create DX surface!\n");
            return false;
        }
        RebuildFrameFormat();
        return true;
    case kOffscreenFallback:
    case kOffscreen:
        if (!CreateOffscreenSurface()) {
            RKTRACE("Failed to create DX surface!");
            return false;
        }
        CreateSample();
        RebuildFrameFormat();
        return true;
    default:
        return false;
    }
}

RKSysMediaPicture RKDSVideoStream::SurfacePicture() const
{
    RKSysMediaPicture p;
    if (!m_videoSurface)
        return p;
    RKGfxPixelFormat format;
    m_videoSurface->GetPixelFormat(format);
    p.width = m_frameRect.right - m_frameRect.left;
    p.height = m_frameRect.bottom - m_frameRect.top;
    p.fourCC = format.fourCC;
    p.bitsPerPixel = format.bitsPerPixel == 15 ? 16 : format.bitsPerPixel;
    p.redMask = format.redMask;
    p.greenMask = format.greenMask;
    p.blueMask = format.blueMask;
    return p;
}

int32_t RKDSVideoStream::UpdateSample(bool continuous)
{
    if (!m_videoSurface || !m_sample)
        return RKSysMediaStream::kFailed;
    if (continuous && m_media->IsRunning() && (m_mode == kOffscreen || m_mode == kOffscreenFallback)) {
        // Drawn later, perhaps straight into the page: one copy fewer.
        bool taken = false;
        const int32_t result = m_media->TakeSample(SurfacePicture(), true, taken);
        m_framePending = m_framePending || taken;
        return result;
    }
    SettleFrame();
    return IntoSurface([&](const RKSysMediaPicture& p) { return m_media->UpdateSample(p, continuous); });
}

int32_t RKDSVideoStream::IntoSurface(const std::function<int32_t(const RKSysMediaPicture&)>& write)
{
    const RKRect whole(0, 0, m_frameRect.right - m_frameRect.left, m_frameRect.bottom - m_frameRect.top);
    RKDibLockScope lock(m_videoSurface.Get(), whole, 0);
    RKGfxPixelBuffer* buffer = lock.GetBuffer();
    if (!buffer)
        return RKSysMediaStream::kFailed;
    RKSysMediaPicture p = SurfacePicture();
    p.data = buffer->GetPixelAddress(whole.left, whole.top);
    p.pitch = buffer->pitch;
    p.slack = m_sampleTail;
    return write(p);
}

void RKDSVideoStream::SettleFrame()
{
    if (!m_framePending || !m_media || !m_videoSurface)
        return;
    m_framePending = false;
    IntoSurface([&](const RKSysMediaPicture& p) {
        return m_media->ConvertTakenSample(p) ? RKSysMediaStream::kOk : RKSysMediaStream::kFailed;
    });
}

bool RKDSVideoStream::DrawFrameStraight(IRKGfxDrawTarget* target, const RKRect& rect,
                                        const RKGfxTransformChain* transform, const RKGfxDrawRequest& state)
{
    if (!m_framePending || !m_media)
        return false;
    return DrawStraight(target, rect, transform, state, SurfacePicture(),
                        [&](const RKSysMediaPicture& p) { return m_media->ConvertTakenSample(p); });
}

bool RKDSVideoStream::Update(uint32_t now, RKRect& dirty, uint32_t& shownTime)
{
    if (m_mode == kNone)
        return false;
    if (RetryMode()) {
        shownTime = 0;
        return true;
    }
    if (!m_media || !m_sample)
        return false;
    shownTime = now;
    const RKSysBitmapInfoHeader* h = m_frameFormat.get();
    if (m_redrawWhole && h) {
        dirty = RKRect(0, 0, h->biWidth, std::abs(h->biHeight));
        m_redrawWhole = false;
    } else {
        dirty = RKRect(0, 0, -1, -1);
    }
    int64_t firstStart = 0, end = 0, current = 0;
    m_media->GetSampleTimes(firstStart, end, current);
    const bool running = m_media->IsRunning();
    if (!running) {
        // The frame at the position, without a sound.
        const int32_t volume = m_media->GetVolume();
        m_media->SetVolume(-10000);
        m_media->SetRunning(true);
        UpdateSample(false);
        m_media->SetRunning(false);
        m_media->SetVolume(volume);
    } else {
        for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
            if (UpdateSample(true) != RKSysMediaStream::kOk)
                return false;
            int64_t start = 0;
            m_media->GetSampleTimes(start, end, current);
            if (start != firstStart || start == 0) {
                if (h)
                    dirty = RKRect(0, 0, h->biWidth, std::abs(h->biHeight));
                ++m_framesShown;
            }
            if (m_mode != kOffscreen)
                break;
            if (end >= current)
                break;
            ++m_framesDropped;
            firstStart = start;
        }
    }
    m_frameReady = true;
    if (m_mode == kOverlay) {
        // Only a new picture is flipped to: the back buffer of the pair
        // still holds the one before, which a flip would bring back.
        const bool newPicture = dirty.right >= dirty.left;
        dirty = RKRect(0, 0, -1, -1);
        if (newPicture)
            UpdateOverlay();
    } else if (m_mode == kSessionOverlay) {
        if (m_overlayImage)
            m_overlayImage->OnNewFrame(0);
        dirty = RKRect(0, 0, -1, -1);
    }
    return running;
}

void RKDSVideoStream::Play(uint32_t)
{
    if (m_media)
        m_media->SetRunning(true);
}

void RKDSVideoStream::Stop()
{
    if (!m_media)
        return;
    m_media->SetRunning(false);
    m_redrawWhole = true;
    UpdateSample(false);
}

int32_t RKDSVideoStream::Seek(int32_t ms)
{
    const uint64_t target = uint64_t(uint32_t(ms)) * 10000u;
    if (!m_media)
        return 0;
    // Every container the layer reads can be sought; a target of 0 always is.
    m_media->Seek(int64_t(target));
    m_redrawWhole = true;
    return 0;
}

void RKDSVideoStream::GetTimes(int32_t& positionMs, int32_t& lengthMs)
{
    if (!m_media) {
        positionMs = lengthMs = 0;
        return;
    }
    lengthMs = UnitsToMs(m_media->GetDuration());
    positionMs = UnitsToMs(m_media->GetTime());
}

void RKDSVideoStream::GetFrameInfo(int32_t& count, int32_t& usPerFrame)
{
    if (!m_media) {
        count = usPerFrame = 10000;
        return;
    }
    usPerFrame = int32_t(m_media->GetTimePerFrame() / 10);
    if (usPerFrame == 0)
        usPerFrame = 10000;
    count = int32_t(m_media->GetDuration() / (10 * int64_t(usPerFrame)));
}

void RKDSVideoStream::SetAudioLeft(bool level)
{
    RKTRACE("audio setting L AUDIO %d\n", int(level));
}

void RKDSVideoStream::SetAudioRight(bool level)
{
    RKTRACE("audio setting R AUDIO %d\n", int(level));
}

void RKDSVideoStream::OnWindowPositionChanged(const RKPoint& value, bool force)
{
    RKDXVideoStream::OnWindowPositionChanged(value, force);
    if (force)
        m_frameReady = false;
    if (!m_frameReady && m_media && !m_media->IsRunning()) {
        RKRect dirty;
        uint32_t shown = 0;
        static_cast<IRKVideoStream*>(this)->Update(0, dirty, shown);
        if (m_mode == kOverlay)
            UpdateOverlay();
    }
}

void RKDSVideoStream::ReleaseStreams()
{
    m_sample = false;
    if (m_mode == kOverlay && m_copyToOverlay)
        DropVideoSurface();
    // The media reads through the reader: it goes first.
    m_media.reset();
    m_internalReader.reset();
    if (m_internalStream) {
        m_internalStream->Close();
        m_internalStream.reset();
    }
    m_frameFormat.reset();
}

void RKDSVideoStream::Close()
{
    if (m_media)
        m_media->SetRunning(false);
    ReleaseStreams();
    RKDXVideoStream::Close();
}

IRKUnknown* RKCreateDSVideoStream(void*)
{
    return static_cast<IRKVideoStream*>(new RKDSVideoStream);
}
