#include "platform/RKSysFlash.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <curl/curl.h>
#include <locale.h>
#include <strings.h>

#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysFlashMovie.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysInternet.h"
#include "platform/RKSysMediaSource.h"
#include "platform/RKSysMediaStream.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

RKSysComValue RKSysComValue::Int(int32_t v)
{
    RKSysComValue value;
    value.type = kInt;
    value.i = v;
    return value;
}

RKSysComValue RKSysComValue::String(std::string v)
{
    RKSysComValue value;
    value.type = kString;
    value.text = std::move(v);
    return value;
}

namespace RKSysFlashImpl {

std::atomic<int32_t> g_liveControls{0};

// An address's bytes are held whole: a movie address is read only as media.
constexpr size_t kMaxFetchBytes = size_t(256) << 20;

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

bool EqualNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

class MemoryStream final : public RKSysComStream {
public:
    MemoryStream(const void* data, size_t size)
        : m_bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
    {
    }
    RKSysHRESULT QueryInterface(const RKSysGUID& iid, void** out) override
    {
        if (!out)
            return RKSysCom::kPointer;
        if (RKSysCom::Same(iid, RKSysCom::IID_IUnknown) || RKSysCom::Same(iid, RKSysCom::IID_IStream)) {
            *out = static_cast<RKSysComStream*>(this);
            AddRef();
            return RKSysCom::kOk;
        }
        *out = nullptr;
        return RKSysCom::kNoInterface;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return RKSysCom::DropReference(this, m_refs); }
    RKSysHRESULT Read(void* buffer, uint32_t count, uint32_t* read) override
    {
        const size_t n = std::min<size_t>(count, m_bytes.size() - m_position);
        if (n)
            std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = uint32_t(n);
        return n == count ? RKSysCom::kOk : RKSysCom::kFalse;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
    uint32_t m_refs = 1;
};

// An address's body, fetched once as media bytes.
class FetchedSource final : public RKSysMediaSource {
public:
    explicit FetchedSource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    int32_t ReadAt(int64_t offset, void* buffer, int32_t count) override
    {
        if (offset < 0 || count < 0)
            return -1;
        if (uint64_t(offset) >= m_bytes.size())
            return 0;
        const size_t n = std::min<size_t>(size_t(count), m_bytes.size() - size_t(offset));
        std::memcpy(buffer, m_bytes.data() + offset, n);
        return int32_t(n);
    }
    int64_t GetSize() override { return int64_t(m_bytes.size()); }
    const char* GetFormatHint() override { return "flv"; }

private:
    std::vector<uint8_t> m_bytes;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::vector<uint8_t>*>(user);
    const size_t n = size * count;
    if (body->size() + n > kMaxFetchBytes)
        return 0; // too large: the transfer fails
    body->insert(body->end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
    return n;
}

// A transfer that brings less than this many bytes a second for the time
// below has stalled and is given up (the player waits for it).
constexpr long kStallBytesPerSecond = 512;
constexpr long kStallSeconds = 10;

// False on any transfer error, a cut connection, a stall or a status other
// than 2xx, with WHY; what came is kept in body (the loaded bytes).
bool Fetch(const std::string& address, std::vector<uint8_t>& body, std::string* why = nullptr)
{
    CURL* easy = curl_easy_init();
    if (!easy)
        return false;
    RKSysCurlSetUp(easy, "http,https");
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 120L);
    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    if (why) {
        if (code == CURLE_OPERATION_TIMEDOUT)
            *why = "nothing more came for " + std::to_string(kStallSeconds) + " s";
        else if (code != CURLE_OK)
            *why = curl_easy_strerror(code);
        else if (status < 200 || status >= 300)
            *why = "the server answered " + std::to_string(status);
    }
    return code == CURLE_OK && status >= 200 && status < 300;
}

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// An uncompressed movie whose length field matches, whose tags lie inside
// it up to the end tag, and whose first frame label names the player movie.
bool IsPlayerMovie(const uint8_t* p, size_t size, int32_t& frameRate)
{
    if (size < 8 + 1 + 4 || std::memcmp(p, "FWS", 3) != 0 || Le32(p + 4) != size)
        return false;
    const int bits = p[8] >> 3;
    const size_t rectBytes = (5 + size_t(bits) * 4 + 7) / 8;
    size_t at = 8 + rectBytes;
    if (at + 4 > size)
        return false;
    frameRate = p[at + 1];
    at += 4;
    bool labelled = false;
    while (at + 2 <= size) {
        const uint16_t head = Le16(p + at);
        at += 2;
        const uint32_t code = head >> 6;
        size_t length = head & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > size)
                return false;
            length = Le32(p + at);
            at += 4;
        }
        if (length > size - at)
            return false;
        if (code == 0)
            return labelled;
        if (code == 43 && !labelled) {
            const size_t n = std::strlen(RKSysFlash::kPlayerMovieLabel);
            labelled = length >= n + 1 && std::memcmp(p + at, RKSysFlash::kPlayerMovieLabel, n) == 0 && p[at + n] == 0;
            if (!labelled)
                return false;
        }
        at += length;
    }
    return false;
}

} // namespace RKSysFlashImpl

namespace RKSysFlashImpl {

enum DispId : int32_t {
    kLoadMovie = 1,
    kSetVariable,
    kGetVariable,
    kScaleMode,
    kPlay,
    kStop,
    kGotoFrame,
    kFrameNum,
    kReadyState,
};

struct Member {
    const char* name;
    int32_t id;
};
constexpr Member kMembers[] = {{"LoadMovie", kLoadMovie}, {"SetVariable", kSetVariable},
                               {"GetVariable", kGetVariable}, {"ScaleMode", kScaleMode},
                               {"Play", kPlay},           {"Stop", kStop},
                               {"GotoFrame", kGotoFrame}, {"FrameNum", kFrameNum},
                               {"ReadyState", kReadyState}};

constexpr int32_t kDispidReadyStateChange = -609;
constexpr int32_t kDispidFSCommand = 150;
constexpr RKSysHRESULT kAdviseLimit = static_cast<int32_t>(0x80040201u);
constexpr uint32_t kMaxPlayerMovieBytes = 1u << 24;
constexpr int kMaxFramesPerUpdate = 8;

const char* const kCommand = "_RKVideoCommand";
const char* const kParam1 = "_RKVideoParam1";
const char* const kParam2 = "_RKVideoParam2";
const char* const kPlaying = "_RKVideoPlaying";
const char* const kStreamTime = "_RK_Video._RK_NetStream.time";
const char* const kStreamBytes = "_RK_Video._RK_NetStream.bytesLoaded";

class Control;

class EventPoint final : public RKSysConnectionPoint {
public:
    explicit EventPoint(Control* control) : m_control(control) {}
    RKSysHRESULT QueryInterface(const RKSysGUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    RKSysHRESULT Advise(RKSysComUnknown* sink, uint32_t* cookie) override;
    RKSysHRESULT Unadvise(uint32_t cookie) override;

private:
    Control* m_control;
};

class Control final : public RKSysOleObject,
                      public RKSysOleInPlaceObjectWindowless,
                      public RKSysViewObject,
                      public RKSysPersistStreamInit,
                      public RKSysConnectionPointContainer,
                      public RKSysComDispatch {
public:
    Control() : m_events(this) { ++g_liveControls; }
    ~Control()
    {
        Shut();
        --g_liveControls;
    }

    RKSysHRESULT QueryInterface(const RKSysGUID& iid, void** out) override
    {
        using namespace RKSysCom;
        if (!out)
            return kPointer;
        void* p = nullptr;
        if (Same(iid, IID_IUnknown) || Same(iid, IID_IOleObject))
            p = static_cast<RKSysOleObject*>(this);
        else if (Same(iid, IID_IOleInPlaceObject) || Same(iid, IID_IOleWindow))
            p = static_cast<RKSysOleInPlaceObject*>(this);
        else if (Same(iid, IID_IOleInPlaceObjectWindowless))
            p = static_cast<RKSysOleInPlaceObjectWindowless*>(this);
        else if (Same(iid, IID_IViewObject))
            p = static_cast<RKSysViewObject*>(this);
        else if (Same(iid, IID_IPersistStreamInit))
            p = static_cast<RKSysPersistStreamInit*>(this);
        else if (Same(iid, IID_IConnectionPointContainer))
            p = static_cast<RKSysConnectionPointContainer*>(this);
        else if (Same(iid, IID_IDispatch))
            p = static_cast<RKSysComDispatch*>(this);
        return GiveInterface(this, p, out);
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return RKSysCom::DropReference(this, m_refs); }

    // IOleObject
    RKSysHRESULT SetClientSite(RKSysOleClientSite* site) override
    {
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        return RKSysCom::kOk;
    }
    RKSysHRESULT DoVerb(int32_t verb, const void*, RKSysOleClientSite* site, int32_t, RKSysHWND parent,
                        const RKSysRect* position) override;
    RKSysHRESULT Update() override
    {
        if (m_movie) {
            m_movie->Advance();
            TakeMovieFrame();
            if (m_inPlaceActive && m_parent)
                PaintWindow();
            return RKSysCom::kOk;
        }
        Advance();
        TakeFrames();
        if (m_inPlaceActive && m_parent)
            PaintWindow();
        return RKSysCom::kOk;
    }
    RKSysHRESULT Close(uint32_t) override
    {
        Shut();
        return RKSysCom::kOk;
    }

    // IOleWindow, IOleInPlaceObject
    RKSysHRESULT GetWindow(RKSysHWND* window) override
    {
        if (!window)
            return RKSysCom::kPointer;
        *window = m_parent;
        return m_inPlaceActive ? RKSysCom::kOk : RKSysCom::kFail;
    }
    RKSysHRESULT ContextSensitiveHelp(bool) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT InPlaceDeactivate() override
    {
        Deactivate();
        return RKSysCom::kOk;
    }
    RKSysHRESULT UIDeactivate() override { return RKSysCom::kOk; }
    RKSysHRESULT SetObjectRects(const RKSysRect* position, const RKSysRect* clip) override
    {
        if (!position || !clip)
            return RKSysCom::kPointer;
        m_position = *position;
        m_clip = *clip;
        return RKSysCom::kOk;
    }
    RKSysHRESULT ReactivateAndUndo() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT OnWindowMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam,
                                 RKSysLRESULT* result) override;

    // IViewObject: the frame stretched over the bounds (the exact-fit scale).
    RKSysHRESULT Draw(uint32_t, RKSysDC* dc, const RKSysRect* bounds) override
    {
        if (!dc || !bounds)
            return RKSysCom::kPointer;
        if (m_movie)
            TakeMovieFrame();
        if (m_haveFrame)
            Blit(dc, *bounds);
        return RKSysCom::kOk;
    }

    // IPersistStreamInit
    RKSysHRESULT Load(RKSysComStream* stream) override;
    RKSysHRESULT InitNew() override { return RKSysCom::kOk; }

    // IConnectionPointContainer
    RKSysHRESULT FindConnectionPoint(const RKSysGUID& iid, RKSysConnectionPoint** point) override
    {
        if (!point)
            return RKSysCom::kPointer;
        *point = nullptr;
        if (!RKSysCom::Same(iid, RKSysCom::IID_ShockwaveFlashEvents))
            return RKSysCom::kNoConnection;
        m_events.AddRef();
        *point = &m_events;
        return RKSysCom::kOk;
    }

    // IDispatch
    RKSysHRESULT GetTypeInfoCount(uint32_t* count) override
    {
        if (count)
            *count = 0;
        return RKSysCom::kOk;
    }
    RKSysHRESULT GetTypeInfo(uint32_t, uint32_t, void** info) override
    {
        if (info)
            *info = nullptr;
        return RKSysCom::kNotImpl;
    }
    RKSysHRESULT GetIDsOfNames(const char* const* names, uint32_t count, int32_t* ids) override
    {
        RKSysHRESULT result = RKSysCom::kOk;
        for (uint32_t n = 0; n < count; ++n) {
            ids[n] = -1;
            for (const Member& m : kMembers)
                if (names[n] && EqualNoCase(names[n], m.name))
                    ids[n] = m.id;
            if (ids[n] == -1)
                result = RKSysCom::kUnknownName;
        }
        return result;
    }
    RKSysHRESULT Invoke(int32_t id, uint16_t flags, const RKSysComValue* arguments, uint32_t count,
                        RKSysComValue* result) override;

    RKSysHRESULT Advise(RKSysComUnknown* sink, uint32_t* cookie)
    {
        if (!sink || !cookie)
            return RKSysCom::kPointer;
        if (m_sink)
            return kAdviseLimit;
        void* p = nullptr;
        if (sink->QueryInterface(RKSysCom::IID_ShockwaveFlashEvents, &p) != RKSysCom::kOk || !p)
            return RKSysCom::kNoInterface;
        m_sink = static_cast<RKSysComDispatch*>(p);
        *cookie = m_cookie = ++m_lastCookie;
        return RKSysCom::kOk;
    }
    RKSysHRESULT Unadvise(uint32_t cookie)
    {
        if (!m_sink || cookie != m_cookie)
            return RKSysCom::kNoConnection;
        m_sink->Release();
        m_sink = nullptr;
        m_cookie = 0;
        return RKSysCom::kOk;
    }

private:
    void Deactivate()
    {
        if (!m_inPlaceActive)
            return;
        m_inPlaceActive = false;
        if (m_inPlaceSite)
            m_inPlaceSite->OnInPlaceDeactivate();
    }
    void Shut()
    {
        Deactivate();
        if (m_siteEx)
            m_siteEx->Release();
        if (m_inPlaceSite)
            m_inPlaceSite->Release();
        m_siteEx = nullptr;
        m_inPlaceSite = nullptr;
        if (m_sink)
            m_sink->Release();
        m_sink = nullptr;
        SetClientSite(nullptr);
        CloseMedia();
        m_playerMovie = false;
        m_variables.clear();
    }
    void CloseMedia()
    {
        m_movie.reset();
        m_stream.reset();
        m_source.reset();
        m_haveFrame = false;
        m_playing = false;
        m_bytesLoaded = 0;
        m_frame.clear();
        m_frameTaken = false;
        m_sampleHeld = false;
    }

    static uint32_t Now() { return RKSysTimeGetTime(); }
    void Advance();
    void Execute(const std::string& command, const std::string& p1, const std::string& p2);
    bool OpenMedia(const std::string& name);
    void SeekTo(int64_t ms);
    void TakeFrames();
    // The frame the stream holds converted into m_frame, once it is read.
    void SettleFrame();

public:
    bool GetVideoFrameSize(int32_t& width, int32_t& height) const
    {
        if (m_movie || !m_stream || !m_haveFrame || !m_sampleHeld)
            return false;
        width = m_width;
        height = m_height;
        return true;
    }
    bool ConvertVideoFrame(const RKSysMediaPicture& picture)
    {
        return !m_movie && m_stream && m_haveFrame && m_sampleHeld && m_stream->ConvertTakenSample(picture);
    }
    bool CopyVideoFrame(const RKSysMediaPicture& picture)
    {
        if (m_movie || !m_stream || !m_haveFrame || !m_sampleHeld || picture.width != m_width ||
            picture.height != m_height || m_frame.empty())
            return false;
        SettleFrame();
        for (int32_t y = 0; y < m_height; ++y)
            std::memcpy(picture.data + ptrdiff_t(y) * picture.pitch, &m_frame[size_t(y) * size_t(m_rowPixels)],
                        size_t(m_width) * 4);
        return true;
    }

private:
    void Blit(RKSysDC* dc, const RKSysRect& box);
    void PaintWindow();
    void Fire(int32_t id, const RKSysComValue& argument)
    {
        if (m_sink)
            m_sink->Invoke(id, RKSysCom::kMethod, &argument, 1, nullptr);
    }
    RKSysHRESULT LoadMovie(int32_t layer, const std::string& name);
    void OnMovieEvent(const std::string& kind, const std::string& a, const std::string& b);
    void TakeMovieFrame();

    uint32_t m_refs = 1;
    EventPoint m_events;
    RKSysOleClientSite* m_site = nullptr;
    RKSysOleInPlaceSite* m_inPlaceSite = nullptr;
    RKSysOleInPlaceSiteEx* m_siteEx = nullptr;
    bool m_inPlaceActive = false;
    RKSysHWND m_parent = 0;
    RKSysRect m_position{0, 0, 0, 0};
    RKSysRect m_clip{0, 0, 0, 0};
    RKSysComDispatch* m_sink = nullptr;
    uint32_t m_cookie = 0, m_lastCookie = 0;
    int32_t m_scaleMode = 0;

    // The player movie's state: its variables and the video it plays.
    bool m_playerMovie = false;
    std::map<std::string, std::string> m_variables;
    uint32_t m_commandWritten = 0;
    std::unique_ptr<FetchedSource> m_source;
    std::unique_ptr<RKSysMediaStream> m_stream;
    int64_t m_bytesLoaded = 0;
    bool m_playing = false;
    bool m_ended = false;
    bool m_needFrame = false;
    bool m_haveFrame = false;
    bool m_newFrame = false;
    // Frames are only taken as they come; one is converted when it is read
    // (into m_frame, or straight into a page). The stream holds the frame
    // taken last while m_sampleHeld; m_frameTaken: m_frame is not it yet.
    bool m_frameTaken = false;
    bool m_sampleHeld = false;
    int64_t m_sampleStart = -1;
    int32_t m_width = 0, m_height = 0;
    // Pixels from one row of m_frame to the next: a video's rows are as far
    // apart as the converter writes its own, so frames convert in place.
    int32_t m_rowPixels = 0;
    std::vector<uint32_t> m_frame;

    // A Flash movie the control plays itself.
    std::unique_ptr<RKSysFlashMovie> m_movie;
    RKSysFlashMovie::Header m_movieHeader;
};

RKSysHRESULT EventPoint::QueryInterface(const RKSysGUID& iid, void** out)
{
    if (!out)
        return RKSysCom::kPointer;
    if (RKSysCom::Same(iid, RKSysCom::IID_IUnknown) || RKSysCom::Same(iid, RKSysCom::IID_IConnectionPoint)) {
        *out = static_cast<RKSysConnectionPoint*>(this);
        AddRef();
        return RKSysCom::kOk;
    }
    *out = nullptr;
    return RKSysCom::kNoInterface;
}

uint32_t EventPoint::AddRef()
{
    return m_control->AddRef();
}

uint32_t EventPoint::Release()
{
    return m_control->Release();
}

RKSysHRESULT EventPoint::Advise(RKSysComUnknown* sink, uint32_t* cookie)
{
    return m_control->Advise(sink, cookie);
}

RKSysHRESULT EventPoint::Unadvise(uint32_t cookie)
{
    return m_control->Unadvise(cookie);
}

RKSysHRESULT Control::DoVerb(int32_t verb, const void*, RKSysOleClientSite* site, int32_t, RKSysHWND parent,
                             const RKSysRect* position)
{
    using namespace RKSysCom;
    if (verb != kVerbShow && verb != kVerbInPlaceActivate)
        return kNotImpl;
    RKSysOleClientSite* client = site ? site : m_site;
    if (!client)
        return kFail;
    if (!m_inPlaceSite) {
        void* p = nullptr;
        if (client->QueryInterface(IID_IOleInPlaceSiteEx, &p) == kOk && p) {
            m_siteEx = static_cast<RKSysOleInPlaceSiteEx*>(p);
            m_siteEx->AddRef();
            m_inPlaceSite = m_siteEx;
        } else if (client->QueryInterface(IID_IOleInPlaceSite, &p) == kOk && p) {
            m_inPlaceSite = static_cast<RKSysOleInPlaceSite*>(p);
        } else {
            return kFail;
        }
    }
    if (!m_inPlaceActive) {
        if (m_inPlaceSite->CanInPlaceActivate() != kOk)
            return kFail;
        const RKSysHRESULT activated = m_inPlaceSite->OnInPlaceActivate();
        if (activated < 0)
            return activated;
        m_inPlaceActive = true;
        RKSysOleInPlaceFrame* frame = nullptr;
        RKSysOleInPlaceUIWindow* document = nullptr;
        RKSysRect pos{0, 0, 0, 0}, clip{0, 0, 0, 0};
        RKSysOleInPlaceFrameInfo info;
        m_inPlaceSite->GetWindowContext(&frame, &document, &pos, &clip, &info);
        if (frame)
            frame->Release();
        if (document)
            document->Release();
        m_position = pos;
        m_clip = clip;
    }
    if (position)
        m_position = m_clip = *position;
    RKSysHWND siteWindow = 0;
    if (!parent && m_inPlaceSite->GetWindow(&siteWindow) == kOk && verb == kVerbInPlaceActivate)
        parent = siteWindow;
    m_parent = parent;
    if (verb == kVerbShow) {
        client->ShowObject();
        // The control asks for the UI state; its container may refuse it.
        if (m_siteEx && m_siteEx->RequestUIActivate() == kOk)
            m_inPlaceSite->OnUIActivate();
    }
    return kOk;
}

RKSysHRESULT Control::OnWindowMessage(uint32_t message, RKSysWPARAM, RKSysLPARAM lParam, RKSysLRESULT* result)
{
    if (result)
        *result = 0;
    int32_t kind = 0, button = 0;
    switch (message) {
    case RK_WM_MOUSEMOVE: kind = 0; break;
    case RK_WM_LBUTTONDOWN: case RK_WM_LBUTTONDBLCLK: kind = 1, button = 1; break;
    case RK_WM_LBUTTONUP: kind = 2, button = 1; break;
    case RK_WM_RBUTTONDOWN: kind = 1, button = 3; break;
    case RK_WM_RBUTTONUP: kind = 2, button = 3; break;
    case RK_WM_MBUTTONDOWN: kind = 1, button = 2; break;
    case RK_WM_MBUTTONUP: kind = 2, button = 2; break;
    default: return RKSysCom::kFalse;
    }
    if (!m_movie || !m_inPlaceActive)
        return RKSysCom::kFalse;
    const int32_t w = m_position.right - m_position.left, h = m_position.bottom - m_position.top;
    const RKSysFlashMovie::Header& header = m_movie->GetHeader();
    if (w <= 0 || h <= 0)
        return RKSysCom::kFalse;
    // The movie is stretched over the object rectangle (exact fit): the
    // point goes back to the movie's own pixels.
    const int64_t x = int16_t(lParam & 0xFFFF) - m_position.left, y = int16_t((lParam >> 16) & 0xFFFF) - m_position.top;
    const auto scaled = [](int64_t v, int64_t from, int64_t to) {
        return int32_t(v >= 0 ? v * to / from : -((-v * to + from - 1) / from));
    };
    m_movie->Pointer(kind, scaled(x, w, header.width), scaled(y, h, header.height), button);
    // The press's effect shows at once.
    TakeMovieFrame();
    if (m_parent)
        PaintWindow();
    return RKSysCom::kOk;
}

RKSysHRESULT Control::Load(RKSysComStream* stream)
{
    if (!stream)
        return RKSysCom::kPointer;
    uint8_t head[8];
    uint32_t read = 0;
    if (stream->Read(head, 8, &read) != RKSysCom::kOk || read != 8 || Le32(head) != RKSysFlash::kStreamMagic)
        return RKSysCom::kFail;
    const uint32_t size = Le32(head + 4);
    if (size > kMaxPlayerMovieBytes)
        return RKSysCom::kFail;
    std::vector<uint8_t> movie(size);
    if (size && (stream->Read(movie.data(), size, &read) != RKSysCom::kOk || read != size))
        return RKSysCom::kFail;
    int32_t rate = 0;
    if (!IsPlayerMovie(movie.data(), movie.size(), rate)) {
        RKSysOutputDebugString("Flash control: Flash movies cannot play here\n");
        return RKSysCom::kFail;
    }
    CloseMedia();
    m_playerMovie = true;
    m_variables = {{kCommand, ""},    {kParam1, ""},         {kParam2, ""},
                   {kPlaying, "false"}, {kStreamTime, "0.000"}, {kStreamBytes, "0"}};
    Fire(kDispidReadyStateChange, RKSysComValue::Int(4));
    return RKSysCom::kOk;
}

RKSysHRESULT Control::Invoke(int32_t id, uint16_t flags, const RKSysComValue* arguments, uint32_t count,
                             RKSysComValue* result)
{
    using namespace RKSysCom;
    auto text = [&](uint32_t n) -> const RKSysComValue* {
        // Arguments come last first.
        const RKSysComValue* v = &arguments[count - 1 - n];
        return v->type == RKSysComValue::kString ? v : nullptr;
    };
    switch (id) {
    case kLoadMovie:
        if (count != 2)
            return kBadParamCount;
        if (arguments[1].type != RKSysComValue::kInt || !text(1))
            return kTypeMismatch;
        return LoadMovie(arguments[1].i, text(1)->text);
    case kSetVariable: {
        if (count != 2)
            return kBadParamCount;
        const RKSysComValue* name = text(0);
        const RKSysComValue* value = text(1);
        if (!name || !value)
            return kTypeMismatch;
        // Ruffle's page offers no way to a movie's variables: a movie's
        // control answers as one whose movie lacks the variable.
        if (!m_playerMovie)
            return kFail;
        Advance();
        m_variables[name->text] = value->text;
        if (name->text == kCommand)
            m_commandWritten = Now();
        return kOk;
    }
    case kGetVariable: {
        if (count != 1)
            return kBadParamCount;
        const RKSysComValue* name = text(0);
        if (!name)
            return kTypeMismatch;
        if (m_movie) {
            // The container's polls are the movie's turns: a window shows
            // its newest frame. Its variables are not offered.
            m_movie->Advance();
            TakeMovieFrame();
            if (m_inPlaceActive && m_parent)
                PaintWindow();
            return kFail;
        }
        if (!m_playerMovie)
            return kFail;
        Advance();
        auto found = m_variables.find(name->text);
        if (found == m_variables.end())
            return kFail;
        if (result)
            *result = RKSysComValue::String(found->second);
        return kOk;
    }
    case kScaleMode:
        if (flags & kPropertyPut) {
            if (count != 1 || arguments[0].type != RKSysComValue::kInt)
                return count != 1 ? kBadParamCount : kTypeMismatch;
            m_scaleMode = arguments[0].i;
            return kOk;
        }
        if (result)
            *result = RKSysComValue::Int(m_scaleMode);
        return kOk;
    case kReadyState:
        if (result)
            *result = RKSysComValue::Int(m_playerMovie || (m_movie && m_movie->IsReady()) ? 4 : 0);
        return kOk;
    case kPlay:
        if (!m_movie)
            return kFail;
        m_movie->Play();
        return kOk;
    case kStop:
        if (!m_movie)
            return kFail;
        m_movie->Stop();
        return kOk;
    case kFrameNum:
        if (!m_movie)
            return kFail;
        m_movie->Advance();
        if (result)
            *result = RKSysComValue::Int(m_movie->GetFrame());
        return kOk;
    case kGotoFrame:
        // Ruffle's page cannot move a movie's timeline.
        return kFail;
    default:
        return kMemberNotFound;
    }
}

RKSysHRESULT Control::LoadMovie(int32_t layer, const std::string& name)
{
    auto refuse = [&](const std::string& why) {
        RKSysOutputDebugString(("Flash control: the movie cannot play: " + name + ": " + why + "\n").c_str());
        return RKSysCom::kFail;
    };
    if (layer != 0)
        return refuse("only layer 0 is played");
    std::vector<uint8_t> bytes;
    if (StartsWithNoCase(name, "http://") || StartsWithNoCase(name, "https://")) {
        std::string why;
        if (!Fetch(name, bytes, &why))
            return refuse("the address could not be fetched: " + why);
    } else if (name.find("://") == std::string::npos) {
        std::string native;
        if (!RKSysResolvePath(name.c_str(), native))
            return refuse("no such file");
        FILE* f = std::fopen(native.c_str(), "rb");
        if (!f)
            return refuse("the file cannot be read");
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() <= kMaxFetchBytes)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        if (bytes.size() > kMaxFetchBytes)
            return refuse("the file is too large");
    } else {
        return refuse("addresses of this kind are not read");
    }
    RKSysFlashMovie::Header header;
    std::string why;
    if (!RKSysFlashMovie::ReadHeader(bytes, header, why))
        return refuse(why);
    RKSysHWND host = m_parent;
    if (!host && m_inPlaceSite)
        m_inPlaceSite->GetWindow(&host);
    CloseMedia();
    m_playerMovie = false;
    m_variables.clear();
    m_movie = RKSysFlashMovie::Open(
        host, bytes, header,
        [this](const std::string& kind, const std::string& a, const std::string& b) { OnMovieEvent(kind, a, b); }, why);
    if (!m_movie)
        return refuse(why);
    m_movieHeader = header;
    m_bytesLoaded = int64_t(bytes.size());
    return RKSysCom::kOk;
}

void Control::OnMovieEvent(const std::string& kind, const std::string& a, const std::string& b)
{
    if (kind == "ready") {
        Fire(kDispidReadyStateChange, RKSysComValue::Int(4));
    } else if (kind == "failed") {
        RKSysOutputDebugString(("Flash control: the movie stopped: Ruffle could not play it: " + a + "\n").c_str());
    } else if (kind == "fscommand" && m_sink) {
        // Last first: the command's arguments, then the command.
        const RKSysComValue arguments[2] = {RKSysComValue::String(b), RKSysComValue::String(a)};
        m_sink->Invoke(kDispidFSCommand, RKSysCom::kMethod, arguments, 2, nullptr);
    }
}

void Control::TakeMovieFrame()
{
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (!m_movie->GetPicture(pixels, w, h) || w <= 0 || h <= 0)
        return;
    m_width = w;
    m_height = h;
    m_rowPixels = w;
    m_frame = std::move(pixels);
    m_frameTaken = false;
    m_sampleHeld = false;
    m_haveFrame = true;
}

void Control::Advance()
{
    if (!m_playerMovie)
        return;
    // The movie takes a command at its next frame, a clock tick after the write.
    std::string& command = m_variables[kCommand];
    if (!command.empty() && Now() != m_commandWritten) {
        const std::string taken = command;
        command.clear();
        Execute(taken, m_variables[kParam1], m_variables[kParam2]);
    }
    if (m_stream && m_playing) {
        const int64_t duration = m_stream->GetDuration();
        if (m_ended || (duration > 0 && m_stream->GetTime() >= duration)) {
            m_stream->SetRunning(false);
            m_playing = false;
            m_variables[kPlaying] = "false";
        }
    }
    m_variables[kStreamTime] = RKSysFlash::FormatSeconds(m_stream ? m_stream->GetTime() / 10000 : 0);
    m_variables[kStreamBytes] = std::to_string(m_bytesLoaded);
    if (m_inPlaceActive && m_parent && m_stream) {
        TakeFrames();
        if (m_newFrame)
            PaintWindow();
    }
}

void Control::Execute(const std::string& command, const std::string& p1, const std::string& p2)
{
    if (command == "Load") {
        m_variables[kPlaying] = "false";
        if (!OpenMedia(p1))
            RKSysOutputDebugString(("Flash control: the video cannot be loaded: " + p1 + "\n").c_str());
    } else if (command == "LoadEmbedded" || command == "LoadEmbeddedOnTop") {
        // The online site's player is code from the network: never loaded.
        CloseMedia();
        m_variables[kPlaying] = "false";
        RKSysOutputDebugString("Flash control: the online video site cannot be reached here\n");
    } else if (command == "Play") {
        if (!m_stream) {
            m_variables[kPlaying] = "false";
            return;
        }
        if (!p1.empty())
            SeekTo(RKSysFlash::ParseCount(p1.c_str()));
        m_ended = false;
        m_stream->SetRunning(true);
        m_playing = true;
        m_variables[kPlaying] = "true";
    } else if (command == "Stop") {
        if (m_stream)
            m_stream->SetRunning(false);
        m_playing = false;
        m_variables[kPlaying] = "false";
    } else if (command == "Seek") {
        if (!m_stream)
            return;
        const int64_t ms = RKSysFlash::ParseCount(p2.c_str());
        const int64_t now = m_stream->GetTime() / 10000;
        const int64_t length = m_stream->GetDuration() / 10000;
        if (p1 == "start")
            SeekTo(ms);
        else if (p1 == "forward")
            SeekTo(now + ms);
        else if (p1 == "end")
            SeekTo(length + ms);
    }
    // "Wibble" and unknown commands are taken and do nothing.
}

bool Control::OpenMedia(const std::string& name)
{
    CloseMedia();
    m_stream = std::make_unique<RKSysMediaStream>();
    bool opened = false;
    if (StartsWithNoCase(name, "http://") || StartsWithNoCase(name, "https://")) {
        std::vector<uint8_t> body;
        const bool fetched = Fetch(name, body);
        m_bytesLoaded = int64_t(body.size());
        if (fetched) {
            m_source = std::make_unique<FetchedSource>(std::move(body));
            opened = m_stream->OpenSource(m_source.get(), RKSysMediaStream::Audio::Render);
        }
    } else if (name.find("://") == std::string::npos) {
        opened = m_stream->OpenFile(name.c_str(), RKSysMediaStream::Audio::Render);
        std::string native;
        if (opened && RKSysResolvePath(name.c_str(), native)) {
            if (FILE* f = std::fopen(native.c_str(), "rb")) {
                std::fseek(f, 0, SEEK_END);
                m_bytesLoaded = std::ftell(f);
                std::fclose(f);
            }
        }
    }
    if (!opened) {
        m_stream.reset();
        m_source.reset();
        return false;
    }
    m_width = m_stream->HasVideo() ? m_stream->GetWidth() : 0;
    m_height = m_stream->HasVideo() ? m_stream->GetHeight() : 0;
    // Room after the last row: frames are converted in place.
    m_rowPixels = int32_t(((int64_t(std::max(m_width, 0)) * 4 + 63) & ~int64_t(63)) / 4);
    const size_t pixels = size_t(m_rowPixels) * size_t(std::max(m_height, 0));
    m_frame.assign(pixels ? pixels + RKSysMediaStream::kConverterSlack / 4 : 0, 0);
    m_frameTaken = false;
    m_sampleHeld = false;
    m_needFrame = true;
    m_sampleStart = -1;
    m_ended = false;
    return true;
}

void Control::SeekTo(int64_t ms)
{
    const int64_t length = m_stream->GetDuration() / 10000;
    if (ms > length)
        ms = length;
    if (ms < 0)
        ms = 0;
    m_stream->Seek(ms * 10000);
    m_needFrame = true;
    m_ended = false;
}

void Control::TakeFrames()
{
    m_newFrame = false;
    if (!m_stream || m_frame.empty())
        return;
    RKSysMediaPicture p = RKSysMediaBgrxPicture(m_width, m_height);
    p.pitch = m_rowPixels * 4;
    p.data = reinterpret_cast<uint8_t*>(m_frame.data());
    p.slack = RKSysMediaStream::kConverterSlack;
    auto take = [&](bool continuous) {
        bool taken = false;
        const int32_t answer = m_stream->TakeSample(p, continuous, taken);
        if (answer == RKSysMediaStream::kEndOfStream || answer == RKSysMediaStream::kFailed) {
            m_ended = m_playing;
            return false;
        }
        if (taken)
            m_frameTaken = m_sampleHeld = true;
        int64_t start = 0, end = 0, current = 0;
        m_stream->GetSampleTimes(start, end, current);
        if (start == m_sampleStart && m_haveFrame)
            return false;
        m_sampleStart = start;
        m_haveFrame = m_newFrame = true;
        return true;
    };
    if (m_needFrame) {
        m_needFrame = false;
        take(false);
    }
    if (m_playing)
        for (int i = 0; i < kMaxFramesPerUpdate && take(true); ++i) {
        }
}

void Control::SettleFrame()
{
    if (!m_frameTaken || !m_stream || m_frame.empty())
        return;
    m_frameTaken = false;
    RKSysMediaPicture p = RKSysMediaBgrxPicture(m_width, m_height);
    p.pitch = m_rowPixels * 4;
    p.data = reinterpret_cast<uint8_t*>(m_frame.data());
    p.slack = RKSysMediaStream::kConverterSlack;
    m_stream->ConvertTakenSample(p);
}

void Control::Blit(RKSysDC* dc, const RKSysRect& box)
{
    if (box.right <= box.left || box.bottom <= box.top || m_frame.empty())
        return;
    SettleFrame();
    RKSysBitmapInfo info{};
    info.bmiHeader.biSize = 40;
    // The frame's rows may be wider than its picture: only its own columns are read.
    info.bmiHeader.biWidth = m_rowPixels;
    info.bmiHeader.biHeight = -m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc->StretchDIBits(box.left, box.top, box.right - box.left, box.bottom - box.top, 0, 0, m_width, m_height,
                      m_frame.data(), &info, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY, m_frame.size() * 4);
}

void Control::PaintWindow()
{
    if (!m_haveFrame || !RKSysIsWindow(m_parent))
        return;
    RKSysWindowDC* wdc = RKSysGetDC(m_parent);
    if (wdc && wdc->GetDC())
        Blit(wdc->GetDC(), m_position);
    if (wdc)
        RKSysReleaseDC(m_parent, wdc);
}

} // namespace RKSysFlashImpl

RKSysHRESULT RKSysCoCreateInstance(const RKSysGUID& clsid, uint32_t context, const RKSysGUID& iid, void** out)
{
    if (!out)
        return RKSysCom::kPointer;
    *out = nullptr;
    if (!RKSysCom::Same(clsid, RKSysCom::CLSID_ShockwaveFlash) ||
        !(context & (RKSysCom::kInprocServer | RKSysCom::kInprocHandler)))
        return RKSysCom::kClassNotRegistered;
    auto* control = new (std::nothrow) RKSysFlashImpl::Control;
    if (!control)
        return RKSysCom::kOutOfMemory;
    const RKSysHRESULT answer = control->QueryInterface(iid, out);
    control->Release();
    return answer;
}

RKSysHRESULT RKSysCreateStreamOnBytes(const void* data, size_t size, RKSysComStream** out)
{
    if (!out || (!data && size))
        return RKSysCom::kPointer;
    *out = new (std::nothrow) RKSysFlashImpl::MemoryStream(data, size);
    return *out ? RKSysCom::kOk : RKSysCom::kOutOfMemory;
}

RKSysHRESULT RKSysOleDraw(RKSysComUnknown* object, uint32_t aspect, RKSysDC* dc, const RKSysRect* bounds)
{
    if (!object)
        return RKSysCom::kPointer;
    void* p = nullptr;
    if (object->QueryInterface(RKSysCom::IID_IViewObject, &p) != RKSysCom::kOk || !p)
        return RKSysCom::kNoInterface;
    auto* view = static_cast<RKSysViewObject*>(p);
    const RKSysHRESULT answer = view->Draw(aspect, dc, bounds);
    view->Release();
    return answer;
}

bool RKSysFlash::GetVideoFrameSize(RKSysComUnknown* control, int32_t& width, int32_t& height)
{
    auto* c = dynamic_cast<RKSysFlashImpl::Control*>(control);
    return c && c->GetVideoFrameSize(width, height);
}

bool RKSysFlash::ConvertVideoFrame(RKSysComUnknown* control, const RKSysMediaPicture& picture)
{
    auto* c = dynamic_cast<RKSysFlashImpl::Control*>(control);
    return c && c->ConvertVideoFrame(picture);
}

bool RKSysFlash::CopyVideoFrame(RKSysComUnknown* control, const RKSysMediaPicture& picture)
{
    auto* c = dynamic_cast<RKSysFlashImpl::Control*>(control);
    return c && c->CopyVideoFrame(picture);
}

int32_t RKSysFlash::GetLiveControls()
{
    return RKSysFlashImpl::g_liveControls.load();
}

std::string RKSysFlash::FormatSeconds(int64_t ms)
{
    char text[32];
    const int64_t magnitude = ms < 0 ? -ms : ms;
    std::snprintf(text, sizeof text, "%s%lld.%03lld", ms < 0 ? "-" : "", static_cast<long long>(magnitude / 1000),
                  static_cast<long long>(magnitude % 1000));
    return text;
}

int32_t RKSysFlash::ParseSecondsToMs(const char* text)
{
    if (!text)
        return 0;
    const double seconds = strtod_l(text, nullptr, RKSysFlashImpl::CLocale());
    const double ms = seconds * 1000.0;
    // Out of range (and not a number) clamps; the cast truncates toward zero.
    if (!(ms == ms))
        return 0;
    if (ms >= 2147483647.0)
        return INT32_MAX;
    if (ms <= -2147483648.0)
        return INT32_MIN;
    // A whole millisecond the decimal text names exactly ("4.35") is not
    // cut to the one below by its binary rounding (4349.9999...).
    const double nearest = std::round(ms);
    if (std::fabs(ms - nearest) < 1e-6)
        return int32_t(nearest);
    return int32_t(ms);
}

int32_t RKSysFlash::ParseCount(const char* text)
{
    if (!text)
        return 0;
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}
