#include "rklib2/RKDSVideo/RKFlashPlayer.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysResource.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKDSVideo/RKFlashPlayerMovie.inc"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace RKFlashPlayerImpl {

constexpr const char* kResourceName = "ID_FLV_VIDEO_PLAYER";
constexpr const char* kResourceType = "SWF";

// The control's automation seen through the project's dispatch interface.
class ControlDispatch final : public RKUnknown, public IRKDispatch {
public:
    explicit ControlDispatch(RKSysComDispatch* control) : m_control(control) { m_control->AddRef(); }
    ~ControlDispatch() override { m_control->Release(); }

    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKDispatch)
            return Answer(static_cast<IRKDispatch*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetIDsOfNames(RKREFIID, const char16_t* const* names, uint32_t count, uint32_t, int32_t* ids) override
    {
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
        for (uint32_t i = 0; i < count; ++i)
            texts.push_back(names[i] ? RKSysUtf16ToUtf8(names[i]) : std::string());
        for (const std::string& t : texts)
            pointers.push_back(t.c_str());
        return m_control->GetIDsOfNames(pointers.data(), count, ids);
    }
    int32_t Invoke(int32_t id, RKREFIID, uint32_t, uint16_t flags, RKDispatchParams* params, RKVariant* result,
                   RKDispatchExceptionInfo*, uint32_t*) override
    {
        std::vector<RKSysComValue> arguments;
        const uint32_t count = params ? params->argumentCount : 0;
        for (uint32_t i = 0; i < count; ++i) {
            const RKVariant& v = params->arguments[i];
            RKSysComValue value;
            switch (v.GetType()) {
            case RK_VT_I2:
            case RK_VT_I4:
                value = RKSysComValue::Int(v.GetInt());
                break;
            case RK_VT_BOOL:
                value.type = RKSysComValue::kBool;
                value.i = v.GetBool() ? 1 : 0;
                break;
            case RK_VT_R4:
            case RK_VT_R8:
                value.type = RKSysComValue::kDouble;
                value.d = v.GetDouble();
                break;
            case RK_VT_BSTR:
                value = RKSysComValue::String(RKSysUtf16ToUtf8(v.GetString()));
                break;
            default:
                break;
            }
            arguments.push_back(std::move(value));
        }
        RKSysComValue answer;
        const int32_t status = m_control->Invoke(id, flags, arguments.data(), count, &answer);
        if (result) {
            switch (answer.type) {
            case RKSysComValue::kInt:
                *result = RKVariant::FromInt(answer.i);
                break;
            case RKSysComValue::kDouble:
                *result = RKVariant::FromDouble(answer.d);
                break;
            case RKSysComValue::kBool:
                *result = RKVariant::FromBool(answer.i != 0);
                break;
            case RKSysComValue::kString:
                *result = RKVariant::FromString(RKSysUtf8ToUtf16(answer.text).c_str());
                break;
            default:
                result->Clear();
                break;
            }
        }
        return status;
    }

private:
    RKSysComDispatch* m_control;
};

RKGUID ToGuid(const RKSysGUID& g)
{
    RKGUID out{};
    static_assert(sizeof out == sizeof g, "one GUID layout");
    std::memcpy(&out, &g, sizeof out);
    return out;
}

RKSysRect ToSys(const RKRect& r)
{
    return RKSysRect{r.left, r.top, r.right, r.bottom};
}

} // namespace RKFlashPlayerImpl

IRKDispatch* RKFlashWrapDispatch(RKSysComDispatch* control)
{
    if (!control)
        return nullptr;
    return new (std::nothrow) RKFlashPlayerImpl::ControlDispatch(control);
}

void RKFlashRegisterPlayerMovie()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RKSysRegisterNamedResource(nullptr, RKFlashPlayerImpl::kResourceType, RKFlashPlayerImpl::kResourceName,
                                   kRKFlashPlayerMovie, sizeof kRKFlashPlayerMovie);
    });
}

RKFlashPlayer::~RKFlashPlayer()
{
    while (!m_commandQueue.IsEmpty())
        delete m_commandQueue.RemoveHead();
    if (m_point)
        m_point->Release();
    if (m_pointContainer)
        m_pointContainer->Release();
    if (m_control)
        m_control->Release();
    m_point = nullptr;
    m_pointContainer = nullptr;
    m_control = nullptr;
    m_dispatch.SetDispatch(nullptr);
}

bool RKFlashPlayer::ProbeMovie(const char* name)
{
    RKFlashMovieInfo info;
    info.frameRate = m_frameRate;
    const bool ok = RKFlashProbeMovie(name, info);
    if (info.sourceKind != RKFlashMovieInfo::kSourceNone)
        m_sourceKind = info.sourceKind;
    m_movieRect = info.movieRect;
    m_frameRate = info.frameRate;
    m_frameCount = info.frameCount;
    m_durationMs = info.durationMs;
    m_bytesTotal = info.bytesTotal;
    return ok;
}

bool RKFlashPlayer::CreateControl()
{
    void* p = nullptr;
    if (RKSysCoCreateInstance(RKSysCom::CLSID_ShockwaveFlash, RKSysCom::kInprocServer | RKSysCom::kInprocHandler,
                              RKSysCom::IID_IOleObject, &p) != RKSysCom::kOk ||
        !p) {
        RKTRACE("RKFlashPlayer : the Flash control cannot be created\n");
        return false;
    }
    m_control = static_cast<RKSysOleObject*>(p);
    return true;
}

bool RKFlashPlayer::EmbedControl(int32_t verb, RKSysHWND parent, const RKRect& position)
{
    if (!m_control)
        return false;
    m_control->SetClientSite(this);
    const RKSysRect rect = RKFlashPlayerImpl::ToSys(position);
    m_control->DoVerb(verb, nullptr, this, 0, parent, &rect);
    m_control->Update();
    void* p = nullptr;
    if (m_control->QueryInterface(RKSysCom::IID_IDispatch, &p) != RKSysCom::kOk || !p)
        return false;
    auto* control = static_cast<RKSysComDispatch*>(p);
    IRKDispatch* wrapped = RKFlashWrapDispatch(control);
    control->Release();
    if (!wrapped)
        return false;
    m_dispatch.SetDispatch(wrapped);
    wrapped->Release();
    return ConnectEvents();
}

bool RKFlashPlayer::LoadSource(const char* name, const char* siteCommand, const char* siteParam2)
{
    int32_t loaded = RKSysCom::kFail;
    if (m_sourceKind == SourceMovie) {
        const RKVariant layer = RKVariant::FromInt(0);
        const RKVariant url = RKVariant::FromAnsi(name);
        loaded = m_dispatch.Call("LoadMovie", nullptr, &layer, &url);
        if (loaded < 0)
            RKTRACE("RKFlashPlayer : Flash movies cannot play here (%s)\n", name);
    } else {
        loaded = LoadPlayerMovie();
    }
    if (loaded < 0)
        return false;
    const int32_t scaled = m_dispatch.PutProperty("ScaleMode", RKVariant::FromInt(kScaleExactFit));
    if (m_sourceKind == SourceFLV)
        SendCommand("Load", name, "");
    else if (m_sourceKind == SourceVideoSite)
        SendCommand(siteCommand, name, siteParam2);
    Stop();
    return scaled == RKSysCom::kOk;
}

void RKFlashPlayer::ReleaseControl()
{
    m_dispatch.SetDispatch(nullptr);
    if (m_control) {
        m_control->Close(RKSysCom::kCloseNoSave);
        m_control->Release();
        m_control = nullptr;
    }
}

void RKFlashPlayer::PlaceControl(const RKSysRect& rect)
{
    if (!m_control)
        return;
    void* p = nullptr;
    if (m_control->QueryInterface(RKSysCom::IID_IOleInPlaceObject, &p) == RKSysCom::kOk && p) {
        auto* object = static_cast<RKSysOleInPlaceObject*>(p);
        object->SetObjectRects(&rect, &rect);
        object->Release();
    }
    m_control->Update();
}

bool RKFlashPlayer::ConnectEvents()
{
    if (!m_control)
        return false;
    void* p = nullptr;
    if (m_control->QueryInterface(RKSysCom::IID_IConnectionPointContainer, &p) != RKSysCom::kOk || !p)
        return false;
    m_pointContainer = static_cast<RKSysConnectionPointContainer*>(p);
    if (m_pointContainer->FindConnectionPoint(RKSysCom::IID_ShockwaveFlashEvents, &m_point) != RKSysCom::kOk ||
        !m_point) {
        m_point = nullptr;
        return false;
    }
    return m_point->Advise(static_cast<RKSysComDispatch*>(this), &m_cookie) == RKSysCom::kOk;
}

void RKFlashPlayer::DisconnectEvents()
{
    if (m_point) {
        m_point->Unadvise(m_cookie);
        m_point->Release();
        m_point = nullptr;
    }
    if (m_pointContainer) {
        m_pointContainer->Release();
        m_pointContainer = nullptr;
    }
}

void RKFlashPlayer::Close()
{
    DisconnectEvents();
}

RKSysHRESULT RKFlashPlayer::LoadPlayerMovie()
{
    RKSysHRESULT result = RKSysCom::kFail;
    if (!m_playerMoviePath.IsEmpty()) {
        // An outside player movie is code: it never runs here, the load fails
        // and the built-in one takes its place.
        const RKVariant layer = RKVariant::FromInt(0);
        const RKVariant url = RKVariant::FromAnsi(m_playerMoviePath);
        result = m_dispatch.Call("LoadMovie", nullptr, &layer, &url);
        if (result == RKSysCom::kOk) {
            SendCommand("Wibble", "", "");
            return RKSysCom::kOk;
        }
        RKTRACE("RKFlashPlayer : Flash movies cannot play here (%s)\n", m_playerMoviePath.GetText());
    }
    RKFlashRegisterPlayerMovie();
    RKApp* app = RKApp::GetCurrent();
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!RKSysFindNamedResource(app ? app->GetResourceInstance() : nullptr, RKFlashPlayerImpl::kResourceType,
                                RKFlashPlayerImpl::kResourceName, &data, &size))
        return result;
    std::vector<uint8_t> memory;
    try {
        memory.assign(size + 8, 0);
    } catch (const std::bad_alloc&) {
        return RKSysCom::kOutOfMemory;
    }
    const uint32_t magic = RKSysFlash::kStreamMagic, length = uint32_t(size);
    for (int i = 0; i < 4; ++i) {
        memory[i] = uint8_t(magic >> (8 * i));
        memory[4 + i] = uint8_t(length >> (8 * i));
    }
    std::memcpy(memory.data() + 8, data, size);
    RKSysComStream* stream = nullptr;
    result = RKSysCreateStreamOnBytes(memory.data(), memory.size(), &stream);
    if (result != RKSysCom::kOk)
        return result;
    void* p = nullptr;
    if (m_control && m_control->QueryInterface(RKSysCom::IID_IPersistStreamInit, &p) == RKSysCom::kOk && p) {
        auto* persist = static_cast<RKSysPersistStreamInit*>(p);
        result = persist->Load(stream);
        persist->Release();
    } else {
        result = RKSysCom::kNoInterface;
    }
    stream->Release();
    return result;
}

void RKFlashPlayer::WriteCommand(const char* command, const char* param1, const char* param2)
{
    m_commandPending = true;
    SetVariable("_RKVideoParam1", param1);
    SetVariable("_RKVideoParam2", param2);
    SetVariable("_RKVideoCommand", command);
}

void RKFlashPlayer::SendCommand(const char* command, const char* param1, const char* param2)
{
    if (m_commandPending) {
        auto* record = new RKFlashCommand{RKString(command), RKString(param1), RKString(param2)};
        m_commandQueue.AddTail(record);
    } else {
        WriteCommand(command, param1, param2);
    }
    SetUpdating(true, 0, 0);
}

void RKFlashPlayer::SetVariable(const char* name, const char* value)
{
    const RKVariant n = RKVariant::FromAnsi(name);
    const RKVariant v = RKVariant::FromAnsi(value);
    m_dispatch.Call("SetVariable", nullptr, &n, &v);
}

void RKFlashPlayer::GetVariable(const char* name, RKString& out)
{
    const RKVariant n = RKVariant::FromAnsi(name);
    RKVariant result;
    if (m_dispatch.Call("GetVariable", &result, &n) == RKSysCom::kOk && result.GetType() == RK_VT_BSTR)
        out = RKString(RKSysUtf16ToAnsi(result.GetString()).c_str());
}

bool RKFlashPlayer::UpdateScheduled(uint32_t now, uint32_t& next)
{
    if (m_commandPending) {
        RKString command;
        GetVariable("_RKVideoCommand", command);
        if (command.IsEmpty()) {
            if (!m_commandQueue.IsEmpty()) {
                RKFlashCommand* record = m_commandQueue.RemoveHead();
                WriteCommand(record->command, record->param1, record->param2);
                delete record;
            } else {
                m_commandPending = false;
            }
        }
    }
    if (m_commandPending) {
        next = now + 1;
        return true;
    }
    next = now + 10;
    RKString playing;
    GetVariable("_RKVideoPlaying", playing);
    if (playing == "true" && !m_moviePlaying) {
        m_moviePlaying = true;
    } else if (playing == "false" && m_moviePlaying) {
        m_moviePlaying = false;
        OnMovieStopped();
    }
    return true;
}

bool RKFlashPlayer::Play(int32_t startMs, int32_t)
{
    if (m_sourceKind == SourceMovie) {
        if (startMs != -1)
            Seek(0, startMs);
        m_dispatch.CallNoResult("Play");
    } else {
        RKString start;
        if (startMs != -1)
            start.Format("%d", startMs);
        SendCommand("Play", start, "");
        m_moviePlaying = true;
    }
    m_playRequested = true;
    return true;
}

void RKFlashPlayer::Stop()
{
    if (m_sourceKind == SourceMovie)
        m_dispatch.CallNoResult("Stop");
    else
        SendCommand("Stop", "", "");
    m_playRequested = false;
}

void RKFlashPlayer::Seek(int32_t origin, int32_t ms)
{
    if (m_sourceKind != SourceMovie) {
        static const char* const kOrigins[] = {"start", "forward", "end"};
        RKString position;
        position.Format("%d", ms);
        SendCommand("Seek", origin >= 0 && origin <= 2 ? kOrigins[origin] : "", position);
        return;
    }
    int64_t frame = 0;
    switch (origin) {
    case 0:
        frame = int64_t(ms) * m_frameRate / 1000;
        break;
    case 1:
        frame = (int64_t(ms) + GetPosition()) * m_frameRate / 1000;
        break;
    case 2:
        frame = int64_t(ms) * m_frameRate / 1000 + m_frameCount;
        break;
    default:
        break;
    }
    const RKVariant f = RKVariant::FromInt(int32_t(frame));
    m_dispatch.Call("GotoFrame", nullptr, &f);
}

void RKFlashPlayer::GetMovieRect(RKRect& out)
{
    out = m_movieRect;
}

int32_t RKFlashPlayer::ReadMs(const char* variable)
{
    RKString text;
    GetVariable(variable, text);
    return RKSysFlash::ParseSecondsToMs(text);
}

int32_t RKFlashPlayer::ReadCount(const char* variable)
{
    RKString text;
    GetVariable(variable, text);
    return RKSysFlash::ParseCount(text);
}

int32_t RKFlashPlayer::GetLength()
{
    if (m_sourceKind == SourceFLV)
        return m_durationMs;
    if (m_sourceKind == SourceVideoSite)
        return ReadMs("_RK_Embedded.duration");
    if (m_frameRate == 0)
        return -1;
    return int32_t(int64_t(m_frameCount) * 1000 / m_frameRate);
}

int32_t RKFlashPlayer::GetPosition()
{
    if (m_sourceKind == SourceFLV)
        return ReadMs("_RK_Video._RK_NetStream.time");
    if (m_sourceKind == SourceVideoSite)
        return ReadMs("_RK_Embedded.currentTime");
    RKVariant frame;
    int32_t number = 0;
    if (m_dispatch.GetProperty("FrameNum", &frame) == RKSysCom::kOk)
        number = frame.GetType() == RK_VT_R8 || frame.GetType() == RK_VT_R4 ? int32_t(frame.GetDouble())
                                                                            : frame.GetInt();
    if (m_frameRate == 0)
        return -1;
    return int32_t(int64_t(number) * 1000 / m_frameRate);
}

int32_t RKFlashPlayer::GetBytesTotal()
{
    if (m_sourceKind == SourceFLV)
        return m_bytesTotal;
    if (m_sourceKind == SourceVideoSite)
        return ReadCount("_RK_Embedded.videoBytesTotal");
    return -1;
}

int32_t RKFlashPlayer::GetBytesLoaded()
{
    if (m_sourceKind == SourceFLV)
        return ReadCount("_RK_Video._RK_NetStream.bytesLoaded");
    if (m_sourceKind == SourceVideoSite)
        return ReadCount("_RK_Embedded.videoBytesLoaded");
    return -1;
}

RKSysHRESULT RKFlashPlayer::QueryInterface(const RKSysGUID& iid, void** out)
{
    using namespace RKSysCom;
    if (!out)
        return kPointer;
    void* p = nullptr;
    if (Same(iid, IID_IDispatch) || Same(iid, IID_ShockwaveFlashEvents))
        p = static_cast<RKSysComDispatch*>(this);
    else if (Same(iid, IID_IOleClientSite))
        p = static_cast<RKSysOleClientSite*>(this);
    else if (Same(iid, IID_IOleInPlaceSite) || Same(iid, IID_IOleInPlaceSiteEx))
        p = static_cast<RKSysOleInPlaceSiteEx*>(this);
    if (p) {
        AddRef();
        *out = p;
        return kOk;
    }
    // The window-player id and the program's own ids: the object's query.
    if (GetOuter()->QueryInterface(RKFlashPlayerImpl::ToGuid(iid), out))
        return kOk;
    *out = nullptr;
    return kNoInterface;
}

uint32_t RKFlashPlayer::AddRef()
{
    return uint32_t(GetOuter()->AddRef());
}

uint32_t RKFlashPlayer::Release()
{
    return uint32_t(GetOuter()->Release());
}

RKSysHRESULT RKFlashPlayer::GetMoniker(uint32_t, uint32_t, void** moniker)
{
    if (moniker)
        *moniker = nullptr;
    return RKSysCom::kNotImpl;
}

RKSysHRESULT RKFlashPlayer::GetContainer(void** container)
{
    if (container)
        *container = nullptr;
    return RKSysCom::kNotImpl;
}

RKSysHRESULT RKFlashPlayer::GetWindow(RKSysHWND* window)
{
    if (!window)
        return RKSysCom::kPointer;
    *window = m_hostWindow;
    return RKSysCom::kOk;
}

RKSysHRESULT RKFlashPlayer::OnInPlaceActivate()
{
    m_inPlaceActive = true;
    return RKSysCom::kOk;
}

RKSysHRESULT RKFlashPlayer::OnInPlaceDeactivate()
{
    m_inPlaceActive = false;
    return RKSysCom::kOk;
}

RKSysHRESULT RKFlashPlayer::OnInPlaceActivateEx(bool* noRedraw, uint32_t)
{
    if (noRedraw)
        *noRedraw = false;
    return RKSysCom::kOk;
}

RKSysHRESULT RKFlashPlayer::GetWindowContext(RKSysOleInPlaceFrame** frame, RKSysOleInPlaceUIWindow** document,
                                             RKSysRect* position, RKSysRect* clip, RKSysOleInPlaceFrameInfo* info)
{
    RKSysRect client{0, 0, 0, 0};
    if (m_hostWindow)
        RKSysGetClientRect(m_hostWindow, client);
    if (position)
        *position = client;
    if (clip)
        *clip = client;
    if (frame) {
        *frame = static_cast<RKSysOleInPlaceFrame*>(this);
        AddRef();
    }
    if (document)
        *document = nullptr;
    if (info) {
        info->mdiApp = false;
        info->frame = m_hostWindow;
        info->accelerators = nullptr;
        info->acceleratorCount = 0;
    }
    return RKSysCom::kNotImpl;
}

RKSysHRESULT RKFlashPlayer::Invoke(int32_t id, uint16_t, const RKSysComValue* arguments, uint32_t count,
                                   RKSysComValue*)
{
    if (id == kFSCommandId && count == 2 && arguments[0].type == RKSysComValue::kString &&
        arguments[1].type == RKSysComValue::kString)
        return FSCommand(arguments[1].text, arguments[0].text);
    return RKSysCom::kNotImpl;
}
