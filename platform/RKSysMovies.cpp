#include "platform/RKSysMovies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysMediaSourceIO.h"
#include "platform/RKSysMediaStream.h"
#include "platform/RKSysMovieVR.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysMoviesImpl {

constexpr int64_t kUnitsPerSecond = 10000000;
// A task catches up with at most this many late frames.
constexpr int32_t kMaxFramesPerTask = 64;

struct LayerState {
    std::mutex lock;
    bool initialised = false;
    bool entered = false;
    bool failInitialise = false;
    RKSysMovies::Counts counts;
    std::unordered_map<RKSysHWND, std::unique_ptr<RKSysMoviePort>> windowPorts;
    RKSysMoviePort* current = nullptr;
};

LayerState& Layer()
{
    static LayerState state;
    return state;
}

// What the container says of the movie before it plays: the first video
// track's scale, duration and box, and the kinds of all tracks.
struct MovieHead {
    int32_t scale = 600;
    int64_t duration = 0;
    int32_t width = 0, height = 0;
    int32_t offsetX = 0, offsetY = 0;
    std::vector<uint32_t> types;
};

bool ReadHead(const std::string& path, MovieHead& head)
{
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    RKSysMediaSourceIO reader;
    bool found = false;
    if (RKSysOpenMediaInput(format, io, reader, path, nullptr, nullptr)) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* st = format->streams[i];
            switch (st->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                head.types.push_back(RKSysMovies::kVideoType);
                break;
            case AVMEDIA_TYPE_AUDIO:
                head.types.push_back(RKSysMovies::kSoundType);
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                head.types.push_back(RKSysMovies::kTextType);
                break;
            default:
                head.types.push_back(RKSysMovies::kDataType);
                break;
            }
            if (found || st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
                continue;
            found = true;
            const AVRational base = st->time_base;
            // A track's own scale when it has one; the usual 600 otherwise.
            head.scale = base.num == 1 && base.den > 0 ? base.den : 600;
            const AVRational scale{1, head.scale};
            if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
                head.duration = av_rescale_q(st->duration, base, scale);
            else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
                head.duration = av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, scale);
            head.width = st->codecpar->width;
            head.height = st->codecpar->height;
            size_t size = 0;
            const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
            if (matrix && size >= 9 * sizeof(int32_t)) {
                int32_t m[9];
                std::memcpy(m, matrix, sizeof(m));
                head.offsetX = m[6] / 65536;
                head.offsetY = m[7] / 65536;
            }
        }
    }
    RKSysCloseMediaInput(format, io);
    return found && head.width > 0 && head.height > 0;
}

int32_t ToHundredthsDb(double gain)
{
    if (!(gain > 0))
        return -10000;
    return int32_t(std::clamp(std::lround(2000.0 * std::log10(gain)), -10000L, 0L));
}

} // namespace RKSysMoviesImpl

namespace RKSysMovies {

int32_t Initialise(uint32_t)
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.failInitialise)
        return kCannotInitialise;
    s.initialised = true;
    ++s.counts.initialised;
    return kNoError;
}

void Terminate()
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    s.initialised = false;
    s.entered = false;
    ++s.counts.terminated;
}

int32_t Enter()
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.initialised)
        return kNotEntered;
    s.entered = true;
    ++s.counts.entered;
    return kNoError;
}

void Exit()
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    s.entered = false;
    ++s.counts.exited;
}

bool IsEntered()
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    return s.entered;
}

Counts GetCounts()
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    return s.counts;
}

void SetInitialiseFails(bool fail)
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    s.failInitialise = fail;
}

} // namespace RKSysMovies

int32_t RKSysMoviePort::FromBitmap(RKSysBitmap* bitmap, const RKSysDC* dc, std::unique_ptr<RKSysMoviePort>& out)
{
    out.reset();
    if (!bitmap || (bitmap->GetBitCount() != 24 && bitmap->GetBitCount() != 32))
        return RKSysMovies::kBadPort;
    std::unique_ptr<RKSysMoviePort> port(new RKSysMoviePort);
    port->m_bitmap = bitmap;
    if (bitmap->GetBitCount() == 32 && bitmap->IsTopDown() && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0) {
        // The bitmap may be selected into its surface's own context: the
        // port draws over its pixels instead.
        port->m_dc = RKSysDC::CreateOverStore(bitmap->Row(0), bitmap->GetWidth(), bitmap->GetHeight(),
                                              int32_t(bitmap->GetRowStep()));
    } else {
        port->m_dc = RKSysDC::CreateCompatibleDC(dc);
        if (port->m_dc && !port->m_dc->SelectObject(bitmap)) {
            RKSysDC::DeleteDC(port->m_dc);
            port->m_dc = nullptr;
        }
    }
    if (!port->m_dc)
        return RKSysMovies::kBadPort;
    out = std::move(port);
    return RKSysMovies::kNoError;
}

RKSysMoviePort::~RKSysMoviePort()
{
    if (m_dc)
        RKSysDC::DeleteDC(m_dc);
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.current == this)
        s.current = nullptr;
}

void RKSysMoviePort::DrawPixels(const uint32_t* pixels, int32_t w, int32_t h, const RKSysRect& box)
{
    if (!pixels || w <= 0 || h <= 0 || box.right <= box.left || box.bottom <= box.top)
        return;
    RKSysBitmapInfo info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (m_window) {
        RKSysWindowDC* wdc = RKSysGetDC(m_window);
        if (wdc && wdc->GetDC())
            wdc->GetDC()->StretchDIBits(box.left, box.top, box.right - box.left, box.bottom - box.top, 0, 0, w, h,
                                        pixels, &info, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY, bytes);
        if (wdc)
            RKSysReleaseDC(m_window, wdc);
    } else if (m_dc) {
        m_dc->StretchDIBits(box.left, box.top, box.right - box.left, box.bottom - box.top, 0, 0, w, h, pixels, &info,
                            RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY, bytes);
    }
}

uint8_t* RKSysMoviePort::GetDirectPixels(int32_t w, int32_t h, const RKSysRect& box, int32_t& pitch,
                                         size_t* slack) const
{
    if (slack)
        *slack = 0;
    if (m_window || !m_bitmap || m_bitmap->GetBitCount() != 32 || !m_bitmap->IsTopDown())
        return nullptr;
    if (box.right - box.left != w || box.bottom - box.top != h || box.left < 0 || box.top < 0 ||
        box.right > m_bitmap->GetWidth() || box.bottom > m_bitmap->GetHeight())
        return nullptr;
    pitch = int32_t(m_bitmap->GetRowStep());
    if (slack && box.left == 0 && box.right == m_bitmap->GetWidth() && size_t(pitch) == size_t(w) * 4)
        *slack = size_t(m_bitmap->GetHeight() - box.bottom) * size_t(pitch);
    return m_bitmap->Row(box.top) + ptrdiff_t(box.left) * 4;
}

int32_t RKSysMoviePorts::CreateAssociation(RKSysHWND window)
{
    if (!window)
        return RKSysMovies::kParamError;
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    auto& port = s.windowPorts[window];
    if (!port) {
        port.reset(new RKSysMoviePort);
        port->m_window = window;
    }
    return RKSysMovies::kNoError;
}

void RKSysMoviePorts::DestroyAssociation(RKSysHWND window)
{
    std::unique_ptr<RKSysMoviePort> gone;
    {
        auto& s = RKSysMoviesImpl::Layer();
        std::lock_guard<std::mutex> g(s.lock);
        auto it = s.windowPorts.find(window);
        if (it == s.windowPorts.end())
            return;
        gone = std::move(it->second);
        s.windowPorts.erase(it);
    }
}

RKSysMoviePort* RKSysMoviePorts::GetWindowPort(RKSysHWND window)
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.windowPorts.find(window);
    return it == s.windowPorts.end() ? nullptr : it->second.get();
}

void RKSysMoviePorts::SetCurrent(RKSysMoviePort* port)
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    s.current = port;
}

RKSysMoviePort* RKSysMoviePorts::GetCurrent()
{
    auto& s = RKSysMoviesImpl::Layer();
    std::lock_guard<std::mutex> g(s.lock);
    return s.current;
}

void RKSysMovieTrack::SetVolume(int16_t volume)
{
    m_volume = volume;
    if (m_movie)
        m_movie->ApplySound();
}

void RKSysMovieTrack::SetSoundBalance(int16_t balance)
{
    m_balance = std::clamp<int16_t>(balance, -128, 127);
    if (m_movie)
        m_movie->ApplySound();
}

int32_t RKSysMovie::OpenFile(const char* path, std::unique_ptr<RKSysMovie>& out)
{
    using namespace RKSysMoviesImpl;
    out.reset();
    if (!RKSysMovies::IsEntered())
        return RKSysMovies::kNotEntered;
    if (!path || !*path)
        return RKSysMovies::kParamError;
    std::string native;
    if (!RKSysResolvePath(path, native))
        native = RKSysAnsiToUtf8(path);
    MovieHead head;
    if (!ReadHead(native, head))
        return RKSysMovies::kInvalidMovie;
    std::unique_ptr<RKSysMovie> movie(new RKSysMovie);
    movie->m_stream = std::make_unique<RKSysMediaStream>();
    if (!movie->m_stream->OpenFile(path, RKSysMediaStream::Audio::Render) || !movie->m_stream->HasVideo())
        return RKSysMovies::kInvalidMovie;
    movie->m_width = movie->m_stream->GetWidth();
    movie->m_height = movie->m_stream->GetHeight();
    movie->m_scale = head.scale;
    movie->m_duration = int32_t(std::clamp<int64_t>(head.duration, 0, INT32_MAX));
    movie->m_naturalBox = RKSysRect{head.offsetX, head.offsetY, head.offsetX + head.width, head.offsetY + head.height};
    movie->m_box = movie->m_naturalBox;
    movie->m_frame.assign(size_t(movie->m_width) * size_t(movie->m_height), 0);
    for (uint32_t type : head.types) {
        auto track = std::make_unique<RKSysMovieTrack>();
        track->m_type = type;
        track->m_movie = movie.get();
        movie->m_tracks.push_back(std::move(track));
    }
    movie->m_path = native;
    movie->m_port = RKSysMoviePorts::GetCurrent();
    movie->ApplySound();
    out = std::move(movie);
    return RKSysMovies::kNoError;
}

RKSysMovie::~RKSysMovie() = default;

int64_t RKSysMovie::ToUnits(int64_t value) const
{
    // Rounded up, so that the time read back is the value set.
    return (value * RKSysMoviesImpl::kUnitsPerSecond + m_scale - 1) / m_scale;
}

int64_t RKSysMovie::SegmentEnd() const
{
    if (m_segmentDuration < 0)
        return ToUnits(m_duration);
    return ToUnits(std::min<int64_t>(int64_t(m_segmentStart) + m_segmentDuration, m_duration));
}

void RKSysMovie::SetBox(const RKSysRect& box)
{
    if (box.left != m_box.left || box.top != m_box.top || box.right != m_box.right || box.bottom != m_box.bottom) {
        KeepFrame();
        m_redraw = true;
    }
    m_box = box;
}

void RKSysMovie::SetNaturalBox(const RKSysRect& box)
{
    m_naturalBox = box;
    SetBox(box);
}

void RKSysMovie::KeepFrame()
{
    if (!m_frameInPort)
        return;
    SettleFrame();
    m_frameInPort = false;
    int32_t pitch = 0;
    const uint8_t* rows = m_framePort ? m_framePort->GetDirectPixels(m_width, m_height, m_frameBox, pitch) : nullptr;
    if (!rows)
        return;
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(&m_frame[size_t(y) * size_t(m_width)], rows + ptrdiff_t(y) * pitch, size_t(m_width) * 4);
}

int32_t RKSysMovie::GetTime(int32_t* scale) const
{
    if (scale)
        *scale = m_scale;
    const int64_t units = std::min(m_stream->GetTime(), SegmentEnd());
    return int32_t(std::max<int64_t>(0, units) * m_scale / RKSysMoviesImpl::kUnitsPerSecond);
}

void RKSysMovie::SetTimeValue(int32_t value)
{
    value = std::clamp(value, 0, m_duration);
    m_stream->Seek(ToUnits(value));
    m_sampleStart = -1;
    m_needFrame = true;
}

void RKSysMovie::Start()
{
    m_running = true;
    m_stream->SetRunning(true);
}

void RKSysMovie::Stop()
{
    m_running = false;
    m_stream->SetRunning(false);
}

void RKSysMovie::SetActiveSegment(int32_t start, int32_t duration)
{
    if (start < 0 || duration < 0) {
        m_segmentStart = 0;
        m_segmentDuration = -1;
        return;
    }
    m_segmentStart = std::min(start, m_duration);
    m_segmentDuration = duration;
    // A time outside the new segment moves to its start.
    const int64_t now = m_stream->GetTime();
    if (now < ToUnits(m_segmentStart) || now > SegmentEnd())
        SetTimeValue(m_segmentStart);
}

void RKSysMovie::GetActiveSegment(int32_t& start, int32_t& duration) const
{
    start = m_segmentDuration < 0 ? 0 : m_segmentStart;
    duration = m_segmentDuration < 0 ? m_duration : m_segmentDuration;
}

bool RKSysMovie::IsDone() const
{
    return m_stream->GetTime() >= SegmentEnd();
}

RKSysMediaPicture RKSysMovie::FramePicture() const
{
    return RKSysMediaBgrxPicture(m_width, m_height);
}

void RKSysMovie::SetDeferredFrames(bool defer)
{
    if (!defer)
        SettleFrame();
    m_deferFrames = defer;
}

bool RKSysMovie::ConvertPendingFrame(const RKSysMediaPicture& picture)
{
    return m_framePending && m_stream->ConvertTakenSample(picture);
}

void RKSysMovie::SettleFrame()
{
    if (!m_framePending)
        return;
    m_framePending = false;
    int32_t pitch = 0;
    size_t slack = 0;
    uint8_t* rows = m_framePort ? m_framePort->GetDirectPixels(m_width, m_height, m_frameBox, pitch, &slack) : nullptr;
    if (!rows)
        return;
    RKSysMediaPicture p = FramePicture();
    p.data = rows;
    p.pitch = pitch;
    p.slack = slack;
    m_stream->ConvertTakenSample(p);
}

bool RKSysMovie::TakeFrame(bool continuous)
{
    RKSysMediaPicture p = FramePicture();
    // At its natural size in a bitmap port the frame is decoded in place.
    int32_t pitch = 0;
    size_t slack = 0;
    uint8_t* direct = m_port ? m_port->GetDirectPixels(m_width, m_height, m_box, pitch, &slack) : nullptr;
    p.data = direct ? direct : reinterpret_cast<uint8_t*>(m_frame.data());
    p.slack = slack;
    p.pitch = direct ? pitch : m_width * 4;
    bool taken = false;
    if (continuous && m_running && m_deferFrames && direct) {
        if (m_stream->TakeSample(p, true, taken) != RKSysMediaStream::kOk)
            return false;
    } else {
        SettleFrame();
        if (m_stream->UpdateSample(p, continuous) != RKSysMediaStream::kOk)
            return false;
    }
    int64_t start = 0, end = 0, current = 0;
    m_stream->GetSampleTimes(start, end, current);
    if (start == m_sampleStart && m_haveFrame)
        return false;
    m_sampleStart = start;
    m_haveFrame = true;
    m_frameInPort = direct != nullptr;
    m_framePending = m_framePending || taken;
    m_framePort = m_port;
    m_frameBox = m_box;
    return true;
}

void RKSysMovie::Task(int32_t)
{
    bool drew = false;
    if (m_needFrame) {
        // The frame at the time, running or not.
        drew = TakeFrame(false);
        m_needFrame = false;
    }
    if (m_running)
        for (int32_t i = 0; i < RKSysMoviesImpl::kMaxFramesPerTask && m_stream->GetTime() < SegmentEnd(); ++i) {
            if (!TakeFrame(true))
                break;
            drew = true;
        }
    if (drew || (m_redraw && m_haveFrame)) {
        m_redraw = false;
        Draw();
        if (m_drawingComplete)
            m_drawingComplete(this, m_drawingData);
    }
    if (m_running && IsDone()) {
        // The run ends at the segment's end, as a stop there.
        m_running = false;
        m_stream->SetRunning(false);
    }
}

void RKSysMovie::Draw()
{
    if (!m_port || !m_haveFrame)
        return;
    if (!m_frameInPort)
        m_port->DrawPixels(m_frame.data(), m_width, m_height, m_box);
    ++m_framesDrawn;
}

void RKSysMovie::SetDrawingComplete(DrawingComplete proc, void* data)
{
    m_drawingComplete = proc;
    m_drawingData = data;
}

void RKSysMovie::SetPort(RKSysMoviePort* port)
{
    KeepFrame();
    m_port = port;
    m_redraw = true;
}

RKSysMovieTrack* RKSysMovie::GetTrack(int32_t index)
{
    if (index < 1 || index > int32_t(m_tracks.size())) {
        m_error = -2009; // an invalid track
        return nullptr;
    }
    m_error = RKSysMovies::kNoError;
    return m_tracks[size_t(index - 1)].get();
}

void RKSysMovie::ApplySound()
{
    // The sound plays from the first sound track's settings.
    for (const auto& t : m_tracks) {
        if (t->m_type != RKSysMovies::kSoundType)
            continue;
        const double volume = std::max(0, int32_t(t->m_volume)) / double(RKSysMovies::kFullVolume);
        const int32_t b = t->m_balance;
        const double left = b > 0 ? 1.0 - b / 127.0 : 1.0, right = b < 0 ? 1.0 + b / 128.0 : 1.0;
        m_stream->SetVolume(RKSysMoviesImpl::ToHundredthsDb(volume));
        // A positive balance of the stream lowers the left side.
        m_stream->SetBalance(left < right ? -RKSysMoviesImpl::ToHundredthsDb(left)
                                          : RKSysMoviesImpl::ToHundredthsDb(right));
        return;
    }
}

RKSysMovieEvent RKSysMovieEventFromMessage(const RKSysMovieWindowMessage& m)
{
    RKSysMovieEvent e;
    e.when = m.time;
    e.where = m.point;
    switch (m.message) {
    case 0x000F: // paint
        e.what = RKSysMovieEvent::kUpdate;
        e.message = uintptr_t(m.window);
        break;
    case 0x0006: // activate
        e.what = RKSysMovieEvent::kActivate;
        e.message = uintptr_t(m.window);
        e.modifiers = (m.wParam & 0xFFFF) ? 1 : 0;
        break;
    case 0x0201:
    case 0x0204:
        e.what = RKSysMovieEvent::kMouseDown;
        break;
    case 0x0202:
    case 0x0205:
        e.what = RKSysMovieEvent::kMouseUp;
        break;
    case 0x0100:
    case 0x0104:
        e.what = RKSysMovieEvent::kKeyDown;
        e.message = uintptr_t(m.wParam & 0xFF);
        break;
    case 0x0101:
    case 0x0105:
        e.what = RKSysMovieEvent::kKeyUp;
        e.message = uintptr_t(m.wParam & 0xFF);
        break;
    default:
        e.what = RKSysMovieEvent::kNull;
        break;
    }
    return e;
}

RKSysMovieController::RKSysMovieController(RKSysMovie* movie, const RKSysRect& rect, uint32_t flags)
    : m_movie(movie), m_rect(rect), m_flags(flags)
{
}

bool RKSysMovieController::IsPlayerEvent(const RKSysMovieEvent& event)
{
    if (!m_movie)
        return false;
    ++m_events;
    if (m_panorama && RKSysMovieVR::Current().HandleEvent(m_panorama, event))
        return true;
    switch (event.what) {
    case RKSysMovieEvent::kUpdate:
        m_movie->Update();
        m_movie->Task(0);
        return true;
    case RKSysMovieEvent::kNull:
        m_movie->Task(0);
        return false;
    default:
        return false;
    }
}

int32_t RKSysMovieController::DoAction(int16_t action, intptr_t value)
{
    if (action != kActionSetCursorSettingEnabled)
        return RKSysMovies::kParamError;
    m_cursorSetting = value != 0;
    return RKSysMovies::kNoError;
}
