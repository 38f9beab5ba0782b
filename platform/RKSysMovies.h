#pragma once
// The movie layer: movies (MOV, MP4 and what else the media layer reads)
// loaded from files, with a natural box, a time scale and a duration taken
// from their first video track, run on the millisecond clock (virtual in
// headless runs) and drawn by tasks into a port: an off-screen bitmap or a
// window. Time values are in the movie's time scale; the active segment
// bounds a run; track volumes (256 full) and media balances (-128 left to
// 127 right) reach the mixer. An invisible controller takes the events
// offered to it. The layer is started and stopped as a whole; movies open
// only while it is entered.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysMediaStream.h"
#include "platform/RKSysRect.h"
#include "platform/RKSysWindowDefs.h"

class RKSysBitmap;
class RKSysDC;
class RKSysMediaStream;

namespace RKSysMovies {

// Answers of the layer's calls.
constexpr int32_t kNoError = 0, kParamError = -50, kFileNotFound = -43, kInvalidMovie = -2010,
                  kNotEntered = -2093, kCannotInitialise = -2091, kBadPort = -2098;
// Media handler types.
constexpr uint32_t kVideoType = 0x76696465; // 'vide'
constexpr uint32_t kSoundType = 0x736F756E; // 'soun'
constexpr uint32_t kTextType = 0x74657874;  // 'text'
constexpr uint32_t kDataType = 0x6D657461;  // 'meta'
constexpr int16_t kFullVolume = 256;

// Starting: the media layer, then the movie toolbox; stopping in reverse.
int32_t Initialise(uint32_t flags);
void Terminate();
int32_t Enter();
void Exit();
bool IsEntered();

// Calls made so far, and a start-up that fails (a system without the layer).
struct Counts {
    int32_t initialised = 0, terminated = 0, entered = 0, exited = 0;
};
Counts GetCounts();
void SetInitialiseFails(bool fail);

} // namespace RKSysMovies

// Where a movie draws: a bitmap selected into a memory context, or a window.
class RKSysMoviePort {
public:
    // Over a bitmap of 24 or 32 bits, compatible with dc (null: the screen).
    static int32_t FromBitmap(RKSysBitmap* bitmap, const RKSysDC* dc, std::unique_ptr<RKSysMoviePort>& out);
    ~RKSysMoviePort();
    RKSysMoviePort(const RKSysMoviePort&) = delete;
    RKSysMoviePort& operator=(const RKSysMoviePort&) = delete;

    RKSysHWND GetWindow() const { return m_window; }
    RKSysBitmap* GetBitmap() const { return m_bitmap; }
    // Top-down 32-bit pixels, w x h, into box (clipped to the port).
    void DrawPixels(const uint32_t* pixels, int32_t w, int32_t h, const RKSysRect& box);
    // Where a frame of w x h is decoded straight into the port's pixels: a
    // 32-bit top-down bitmap holding the whole box at that size. Null
    // otherwise; pitch in bytes; slack, when asked, the bytes of the
    // bitmap after the box's last row when the box holds whole rows.
    uint8_t* GetDirectPixels(int32_t w, int32_t h, const RKSysRect& box, int32_t& pitch,
                             size_t* slack = nullptr) const;

private:
    friend class RKSysMoviePorts;
    RKSysMoviePort() = default;
    RKSysHWND m_window = 0;
    RKSysBitmap* m_bitmap = nullptr;
    RKSysDC* m_dc = nullptr;
};

// The ports of windows: made by an association, found by the window.
class RKSysMoviePorts {
public:
    static int32_t CreateAssociation(RKSysHWND window);
    static void DestroyAssociation(RKSysHWND window);
    // Null when the window has no association.
    static RKSysMoviePort* GetWindowPort(RKSysHWND window);
    // The current port, which new movies draw into.
    static void SetCurrent(RKSysMoviePort* port);
    static RKSysMoviePort* GetCurrent();
};

class RKSysMovieTrack {
public:
    uint32_t GetHandlerType() const { return m_type; }
    int16_t GetVolume() const { return m_volume; }
    void SetVolume(int16_t volume);
    int16_t GetSoundBalance() const { return m_balance; }
    void SetSoundBalance(int16_t balance);

private:
    friend class RKSysMovie;
    uint32_t m_type = 0;
    int16_t m_volume = RKSysMovies::kFullVolume;
    int16_t m_balance = 0;
    class RKSysMovie* m_movie = nullptr;
};

class RKSysMovie {
public:
    // Called after a task drew a frame.
    using DrawingComplete = int32_t (*)(RKSysMovie* movie, void* data);

    // A Windows path in the ANSI code page, found case-insensitively; the
    // movie draws into the current port.
    static int32_t OpenFile(const char* path, std::unique_ptr<RKSysMovie>& out);
    ~RKSysMovie();
    RKSysMovie(const RKSysMovie&) = delete;
    RKSysMovie& operator=(const RKSysMovie&) = delete;

    RKSysRect GetBox() const { return m_box; }
    void SetBox(const RKSysRect& box);
    RKSysRect GetNaturalBox() const { return m_naturalBox; }
    int32_t GetTimeScale() const { return m_scale; }
    int32_t GetDuration() const { return m_duration; }
    // The time value, and the scale when asked.
    int32_t GetTime(int32_t* scale = nullptr) const;
    void SetTimeValue(int32_t value);
    // Rate 1 runs, 0 stops; the preferred rate is 1.
    void Start();
    void Stop();
    double GetRate() const { return m_running ? 1.0 : 0.0; }
    // A duration of -1 makes the whole movie active.
    void SetActiveSegment(int32_t start, int32_t duration);
    void GetActiveSegment(int32_t& start, int32_t& duration) const;
    bool IsDone() const;
    // Runs the movie up to the time now and draws what changed; maxMs bounds
    // the decoding work of one task.
    void Task(int32_t maxMs);
    // The current frame is drawn again at the next task.
    void Update() { m_redraw = true; }
    void SetDrawingComplete(DrawingComplete proc, void* data);
    void SetPort(RKSysMoviePort* port);
    RKSysMoviePort* GetPort() const { return m_port; }
    int32_t GetTrackCount() const { return int32_t(m_tracks.size()); }
    // One-based; null past the last.
    RKSysMovieTrack* GetTrack(int32_t index);
    // The answer of the last call that could fail.
    int32_t GetError() const { return m_error; }
    // Frames drawn into ports.
    int32_t GetFramesDrawn() const { return m_framesDrawn; }
    // A running movie drawing into a bitmap port at its natural size may keep
    // each new frame decoded but unconverted until it is asked for: drawn
    // straight into a picture of the frame's shape (ConvertPendingFrame, as
    // often as asked), or put into the port (SettleFrame), which happens by
    // itself before the port, the box or the frame is read.
    void SetDeferredFrames(bool defer);
    bool HasPendingFrame() const { return m_framePending; }
    bool ConvertPendingFrame(const RKSysMediaPicture& picture);
    void SettleFrame();
    // The format frames are converted into: 32-bit BGRX at the natural size.
    RKSysMediaPicture FramePicture() const;
    // The frame last decoded, top-down 32-bit, at the natural size.
    const std::vector<uint32_t>& GetFrame()
    {
        KeepFrame();
        return m_frame;
    }
    // The file the movie was opened from, as a native path.
    const std::string& GetPath() const { return m_path; }
    // What another layer keeps with the movie (a panorama runtime's reading
    // of its atoms), freed with it.
    struct Attachment {
        virtual ~Attachment() = default;
    };
    Attachment* GetAttachment() const { return m_attachment.get(); }
    void SetAttachment(std::unique_ptr<Attachment> attachment) { m_attachment = std::move(attachment); }
    // A box other than the first video track's (a panorama's window); the
    // movie's box follows it.
    void SetNaturalBox(const RKSysRect& box);

private:
    friend class RKSysMovieTrack;
    RKSysMovie() = default;
    int64_t ToUnits(int64_t value) const;
    int64_t SegmentEnd() const;
    void ApplySound();
    bool TakeFrame(bool continuous);
    void Draw();
    // A frame decoded into the port goes back into the movie's own buffer
    // before the port or the box changes.
    void KeepFrame();

    std::unique_ptr<RKSysMediaStream> m_stream;
    RKSysRect m_box{0, 0, 0, 0};
    RKSysRect m_naturalBox{0, 0, 0, 0};
    int32_t m_width = 0, m_height = 0;
    int32_t m_scale = 600;
    int32_t m_duration = 0;
    int32_t m_segmentStart = 0, m_segmentDuration = -1;
    bool m_running = false;
    bool m_needFrame = true;
    bool m_redraw = false;
    bool m_haveFrame = false;
    int64_t m_sampleStart = -1;
    std::vector<uint32_t> m_frame;
    // The frame lies only in the port it was decoded into, at the box then.
    bool m_frameInPort = false;
    bool m_deferFrames = false;
    // The frame in the port is still to be converted there.
    bool m_framePending = false;
    RKSysMoviePort* m_framePort = nullptr;
    RKSysRect m_frameBox{0, 0, 0, 0};
    std::vector<std::unique_ptr<RKSysMovieTrack>> m_tracks;
    DrawingComplete m_drawingComplete = nullptr;
    void* m_drawingData = nullptr;
    RKSysMoviePort* m_port = nullptr;
    int32_t m_error = 0;
    int32_t m_framesDrawn = 0;
    std::string m_path;
    std::unique_ptr<Attachment> m_attachment;
};

// A window message as the controller gets it, and the event made from it.
struct RKSysMovieWindowMessage {
    RKSysHWND window = 0;
    uint32_t message = 0;
    RKSysWPARAM wParam = 0;
    RKSysLPARAM lParam = 0;
    uint32_t time = 0;
    RKSysPoint point{0, 0};
};

struct RKSysMovieEvent {
    enum : uint16_t { kNull = 0, kMouseDown = 1, kMouseUp = 2, kKeyDown = 3, kKeyUp = 4, kUpdate = 6, kActivate = 8 };
    uint16_t what = kNull;
    uintptr_t message = 0;
    uint32_t when = 0;
    RKSysPoint where{0, 0};
    uint16_t modifiers = 0;
};

RKSysMovieEvent RKSysMovieEventFromMessage(const RKSysMovieWindowMessage& message);

// A controller without a bar of its own: it keeps its movie drawn.
class RKSysMovieController {
public:
    RKSysMovieController(RKSysMovie* movie, const RKSysRect& rect, uint32_t flags);
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    const RKSysRect& GetRect() const { return m_rect; }
    uint32_t GetFlags() const { return m_flags; }
    // An update redraws the movie and a null event runs its tasks; both
    // answer whether the event was the controller's.
    bool IsPlayerEvent(const RKSysMovieEvent& event);
    int32_t GetEventsTaken() const { return m_events; }
    // Controller actions: 57 enables or disables the cursor settings of
    // what the movie shows (a panorama's hot-spot cursors); others answer
    // a parameter error.
    static constexpr int16_t kActionSetCursorSettingEnabled = 57;
    int32_t DoAction(int16_t action, intptr_t value);
    bool IsCursorSettingEnabled() const { return m_cursorSetting; }
    // A panorama instance bound to the controller is offered every event
    // first (null unbinds).
    void BindPanorama(void* instance) { m_panorama = instance; }
    void* GetPanorama() const { return m_panorama; }

private:
    RKSysMovie* m_movie;
    RKSysRect m_rect;
    uint32_t m_flags;
    bool m_visible = true;
    int32_t m_events = 0;
    bool m_cursorSetting = true;
    void* m_panorama = nullptr;
};
