#include "rklib2/RKDSVideo/RKDSVideoExportStream.h"

#include <cstring>
#include <vector>

#include "platform/RKSysAudioStream.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysMediaStream.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKDSVideo/RKDSVideoLibrary.h"
#include "rklib2/RKDSVideo/RKReferenceClock.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"

namespace {

void ExportPut16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void ExportPut32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t ExportRowBytes(int32_t width)
{
    return uint32_t((width * 3 + 3) & ~3);
}

} // namespace

IRKUnknown* RKCreateDSVideoExportStream(void*)
{
    return static_cast<IRKVideoStream*>(new RKDSVideoExportStream(RKApp::GetCurrent()));
}

bool RKDSVideoExportStream::QueryInterface(RKREFIID iid, void** out)
{
    if (out && iid == IID_IRKDSVideoExportStream) {
        *out = static_cast<IRKVideoStream*>(this);
        AddRef();
        return true;
    }
    return RKVideoStream::QueryInterface(iid, out);
}

namespace RKDSVideoExportStreamLocal {

// The part the application makes by class id; one of the module's own when
// the application has no such class (a caller that did not load the module).
template <class T>
T* MadeByClassId(RKApp* app, RKREFCLSID classId, RKREFIID iid, IRKUnknown* (*creator)(void*))
{
    void* made = nullptr;
    if (!(app && app->CreateInstance(classId, iid, &made) && made)) {
        IRKUnknown* own = creator(nullptr);
        if (!own || !own->QueryInterface(iid, &made))
            made = nullptr;
        if (own)
            own->Release();
    }
    // The class's interface id answers the object's IRKUnknown part.
    T* answer = made ? dynamic_cast<T*>(static_cast<IRKUnknown*>(made)) : nullptr;
    if (made && !answer)
        static_cast<IRKUnknown*>(made)->Release();
    return answer;
}

} // namespace RKDSVideoExportStreamLocal

RKDSVideoExportStream::RKDSVideoExportStream(RKApp* app) : m_app(app)
{
    using namespace RKDSVideoExportStreamLocal;
    m_video = MadeByClassId<RKVideoCaptureFilter>(app, CLSID_RKVideoCaptureFilter, IID_IRKVideoCaptureFilter,
                                                  RKCreateVideoCaptureFilter);
    m_audio = MadeByClassId<RKAudioCaptureFilter>(app, CLSID_RKAudioCaptureFilter, IID_IRKAudioCaptureFilter,
                                                  RKCreateAudioCaptureFilter);
    m_clock = MadeByClassId<RKReferenceClock>(app, CLSID_RKReferenceClock, IID_IRKReferenceClock, RKCreateReferenceClock);
    m_video->SetApp(app);
    m_video->SetCallbacks(&RKDSVideoExportStream::OnBlock, nullptr, this);
}

RKDSVideoExportStream::~RKDSVideoExportStream()
{
    StopLoops();
    m_videoSource.reset();
    m_audioSource.reset();
    m_video->Stop();
    m_audio->Stop();
    m_video->SetClock(nullptr);
    m_audio->SetClock(nullptr);
    m_video->Release();
    m_audio->Release();
    m_clock->Release();
}

void RKDSVideoExportStream::OnBlock(void* stream)
{
    // A reader about to wait for a frame on a stream that does not run starts it.
    auto* self = static_cast<RKDSVideoExportStream*>(stream);
    if (!self->m_running)
        self->Play(self->m_currentTime);
}

bool RKDSVideoExportStream::Open(const char* file, IRKGfxSession*, const RKRect&, int32_t keyColor,
                                 int32_t keyTolerance)
{
    SetColorKey(keyColor, keyTolerance);
    StopLoops();
    auto video = std::make_unique<RKSysMediaStream>();
    if (file && video->OpenFile(file, RKSysMediaStream::Audio::None)) {
        // The picture renderer takes 24-bit RGB rows, bottom-up.
        std::vector<uint8_t> format(88, 0);
        ExportPut32(format, 48, 40);
        ExportPut32(format, 52, uint32_t(video->GetWidth()));
        ExportPut32(format, 56, uint32_t(video->GetHeight()));
        ExportPut16(format, 60, 1);
        ExportPut16(format, 62, 24);
        ExportPut32(format, 68, ExportRowBytes(video->GetWidth()) * uint32_t(video->GetHeight()));
        if (m_video->CheckMediaType(RKFormatVideoInfo, format.data(), uint32_t(format.size())) == 0)
            m_videoSource = std::move(video);
    }
    auto audio = std::make_unique<RKSysAudioStream>();
    RKSysWaveFormatEx wave{};
    if (file && audio->OpenFile(file) && audio->GetFormat(wave)) {
        std::vector<uint8_t> format(18, 0);
        ExportPut16(format, 0, wave.wFormatTag);
        ExportPut16(format, 2, wave.nChannels);
        ExportPut32(format, 4, wave.nSamplesPerSec);
        ExportPut32(format, 8, wave.nAvgBytesPerSec);
        ExportPut16(format, 12, wave.nBlockAlign);
        ExportPut16(format, 14, wave.wBitsPerSample);
        if (m_audio->CheckMediaType(RKFormatWaveFormatEx, format.data(), 18) == 0)
            m_audioSource = std::move(audio);
    }
    m_audio->SetClock(m_clock);
    m_video->SetClock(m_clock);
    m_frameReady = false;
    return true; // a file that gave nothing shows as an inactive picture renderer
}

bool RKDSVideoExportStream::WaitForClock(int64_t time, RKSysEvent& due)
{
    uintptr_t cookie = 0;
    // Due at the run's start on the clock plus the time into the segment.
    m_clock->AdviseTime(m_runBase, time, &due, &cookie);
    due.Wait(); // set by the clock, or by StopLoops
    if (m_quit) {
        m_clock->Unadvise(cookie);
        return false;
    }
    return true;
}

void RKDSVideoExportStream::VideoLoop()
{
    const int32_t w = m_videoSource->GetWidth(), h = m_videoSource->GetHeight();
    const uint32_t row = ExportRowBytes(w);
    std::vector<uint8_t> bits(size_t(row) * size_t(h));
    RKSysMediaPicture picture;
    picture.data = bits.data() + size_t(row) * size_t(h - 1); // bottom-up
    picture.pitch = -int32_t(row);
    picture.width = w;
    picture.height = h;
    picture.bitsPerPixel = 24;
    picture.redMask = 0xFF0000;
    picture.greenMask = 0xFF00;
    picture.blueMask = 0xFF;
    while (!m_quit) {
        if (m_videoSource->UpdateSample(picture, false) != RKSysMediaStream::kOk)
            break;
        int64_t start = 0, end = 0, current = 0;
        m_videoSource->GetSampleTimes(start, end, current);
        start -= m_segment;
        end -= m_segment;
        if (!WaitForClock(start, m_videoDue))
            return;
        m_video->DoRenderSample(bits.data(), uint32_t(bits.size()), start, end);
    }
    if (!m_quit)
        m_video->EndOfStream();
}

void RKDSVideoExportStream::AudioLoop()
{
    RKSysWaveFormatEx wave{};
    m_audioSource->GetFormat(wave);
    // A tenth of a second a block.
    std::vector<uint8_t> block(size_t(wave.nAvgBytesPerSec / 10 / wave.nBlockAlign * wave.nBlockAlign));
    m_audioSource->SetRunning(true);
    while (!m_quit) {
        uint32_t produced = 0;
        int32_t result = m_audioSource->BeginUpdate(block.data(), uint32_t(block.size()));
        if (result == RKSysAudioStream::kOk)
            result = m_audioSource->CompletionStatus(500, &produced);
        if (result == RKSysAudioStream::kPending)
            continue;
        if (result != RKSysAudioStream::kOk || produced == 0)
            break;
        const int64_t start = int64_t(m_audioBytes * 10000000u / wave.nAvgBytesPerSec);
        if (!WaitForClock(start, m_audioDue))
            return;
        m_audio->DoRenderSample(block.data(), produced);
        m_audioBytes += produced;
    }
    if (!m_quit)
        m_audio->EndOfStream();
}

void RKDSVideoExportStream::StartLoops()
{
    m_quit = false;
    m_videoDue.Reset();
    m_audioDue.Reset();
    if (m_videoSource)
        m_videoThread = std::thread([this] { VideoLoop(); });
    if (m_audioSource)
        m_audioThread = std::thread([this] { AudioLoop(); });
}

void RKDSVideoExportStream::StopLoops()
{
    m_quit = true;
    m_videoDue.Set();
    m_audioDue.Set();
    if (m_videoThread.joinable())
        m_videoThread.join();
    if (m_audioThread.joinable())
        m_audioThread.join();
}

void RKDSVideoExportStream::Play(uint32_t startMs)
{
    StopLoops();
    m_video->Stop();
    m_audio->Stop();
    m_video->SetTimeOffset(int32_t(startMs));
    m_audio->SetTimeOffset(int32_t(startMs));
    m_clock->SetTimeAt(startMs);
    m_runBase = int64_t(startMs) * 10000;
    StartLoops();
    m_running = true;
    // Without a picture nothing will come: a reader must not wait for one.
    if (!m_videoSource)
        m_video->EndOfStream();
    if (!m_audioSource)
        m_audio->EndOfStream();
}

void RKDSVideoExportStream::Stop()
{
    StopLoops();
    m_audio->Stop();
    m_video->Stop();
    m_clock->Reset();
    m_running = false;
}

void RKDSVideoExportStream::Pause()
{
    StopLoops();
    m_running = false;
}

int32_t RKDSVideoExportStream::Seek(int32_t ms)
{
    if (!m_videoSource && !m_audioSource)
        return 0;
    // Whatever waits on the clock goes on.
    m_clock->SetTime(m_app ? m_app->GetCurrentTime() : m_currentTime.load());
    Pause();
    const int64_t to = int64_t(ms < 0 ? 0 : ms) * 10000;
    if (m_videoSource)
        m_videoSource->Seek(to);
    if (m_audioSource) {
        m_audioSource->Seek(to);
        m_audioBytes = 0;
    }
    m_segment = to;
    m_video->Interrupt();
    return 0;
}

bool RKDSVideoExportStream::Update(uint32_t time, RKRect& dirty, uint32_t& shownTime)
{
    m_currentTime = time;
    m_clock->SetTime(time);
    m_clock->AllowUntil(time + 1000);
    shownTime = time;
    if (!m_video->IsActive())
        return false;
    dirty = *m_video->GetFrameRect();
    m_frameReady = true;
    return true;
}

void RKDSVideoExportStream::GetTimes(int32_t& position, int32_t& length)
{
    if (!m_videoSource)
        return;
    position = int32_t(m_videoSource->GetTime() / 10000);
    length = int32_t(m_videoSource->GetDuration() / 10000);
}

void RKDSVideoExportStream::Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                                 const RKGfxDrawRequest& state)
{
    RKInterfacePtr<IRKDIBSurface> frame;
    const int32_t now = int32_t(m_currentTime.load());
    m_video->GetFrame(frame, &now, true);
    if (!frame)
        return;
    RKInterfacePtr<IRKGfxSurface> surface;
    if (!frame.QueryInto(IID_IRKGfxSurface, surface) || !surface)
        return;
    m_video->Lock();
    try {
        BlitFrame(surface.Get(), target, rect, transform, state);
    } catch (...) {
        m_video->Unlock();
        throw;
    }
    m_video->Unlock();
}
