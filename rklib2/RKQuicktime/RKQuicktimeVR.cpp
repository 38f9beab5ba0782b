#include "rklib2/RKQuicktime/RKQuicktimeVR.h"

#include <algorithm>
#include <new>

#include "rklib2/RKUtil2/RKTrace.h"

namespace RKQuicktimeVRImpl {

constexpr uint32_t kPaintMessage = 15, kSizeMessage = 5, kSizingMessage = 532;
constexpr int32_t kTriggerParameters = 6;

} // namespace RKQuicktimeVRImpl

RKQuicktimeVR::~RKQuicktimeVR()
{
    if (m_window)
        RKSysMoviePorts::DestroyAssociation(m_window);
    Close();
    if (m_vrStarted)
        RKSysMovieVR::Current().Terminate();
    m_vrStarted = false;
}

bool RKQuicktimeVR::QueryInterface(RKREFIID iid, void** out)
{
    if (IsEqualGUID(iid, IID_IRKQuicktimeVR))
        return Answer(static_cast<IRKQuicktimeVR*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKQuicktimeVR::Initialize()
{
    if (!IsQuickTimeStarted() && !StartQuickTime(kStartTimeoutMs))
        return false;
    if (m_vrStarted)
        return true;
    if (RKSysMovieVR::Current().Initialise() != RKSysMovieVR::kNoError) {
        RKTRACE("QuickTime VR is not available: panorama movies cannot play here\n");
        return false;
    }
    m_vrStarted = true;
    return true;
}

bool RKQuicktimeVR::HandleMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    using namespace RKQuicktimeVRImpl;
    OfferToController(m_controller.get(), m_window, message, wParam, lParam);
    if ((message == kSizeMessage || message == kPaintMessage || message == kSizingMessage) && m_movie)
        m_movie->Update();
    return false;
}

void RKQuicktimeVR::SetWindow(RKSysHWND window)
{
    if (m_window && m_window != window)
        RKSysMoviePorts::DestroyAssociation(m_window);
    m_window = window;
    RKSysMoviePorts::CreateAssociation(window);
    RKSysMoviePort* port = RKSysMoviePorts::GetWindowPort(window);
    RKSysMoviePorts::SetCurrent(port);
    if (m_movie)
        m_movie->SetPort(port);
}

void RKQuicktimeVR::SetRect(const RKRect& rect)
{
    m_movieRect = rect;
    if (!m_movie)
        return;
    m_movie->SetBox(RKSysRect{0, 0, rect.right - rect.left, rect.bottom - rect.top});
    RecreateController();
    m_movie->Update();
}

bool RKQuicktimeVR::Open(const char* file)
{
    if (!file || !*file)
        return false;
    Close();
    std::unique_ptr<RKSysMovie> movie;
    if (RKSysMovie::OpenFile(file, movie) != RKSysMovies::kNoError) {
        RKTRACE("%s does not open as a movie: the panorama does not open\n", file);
        return false;
    }
    m_movie = std::move(movie);
    if (!IsPanorama()) {
        const std::string why = m_vrStarted ? RKSysMovieVR::Current().DescribeFailure(m_movie.get()) : std::string();
        RKTRACE("%s is not a QuickTime VR movie, or QuickTime VR is not available: the panorama does not open%s%s\n",
                file, why.empty() ? "" : ": ", why.c_str());
        m_movie.reset();
        return false;
    }
    const RKSysRect box = m_movie->GetBox();
    m_naturalBox = RKRect(box.left, box.top, box.right, box.bottom);
    m_open = true;
    return true;
}

void RKQuicktimeVR::Close()
{
    if (m_open) {
        DisposeController();
        m_open = false;
    }
    m_movie.reset();
}

void RKQuicktimeVR::DisposeController()
{
    if (!m_controller)
        return;
    InstallCallbacks(false);
    m_controller->BindPanorama(nullptr);
    m_controller.reset();
    m_instance = nullptr;
}

void RKQuicktimeVR::RecreateController()
{
    DisposeController();
    m_controller = std::make_unique<RKSysMovieController>(
        m_movie.get(), RKSysRect{0, 0, m_movieRect.right - m_movieRect.left, m_movieRect.bottom - m_movieRect.top},
        kControllerFlags);
    m_controller->SetVisible(false);
    RKSysMovieVR& vr = RKSysMovieVR::Current();
    if (vr.HasPanoramaTrack(m_movie.get(), 1)) {
        m_instance = vr.GetInstance(m_movie.get(), 1, m_controller.get());
        if (m_instance) {
            vr.SetAngularUnits(m_instance, RKSysMovieVR::kRadians);
            m_controller->BindPanorama(m_instance);
        }
    }
    InstallCallbacks(true);
}

void RKQuicktimeVR::InstallCallbacks(bool install)
{
    if (!m_instance)
        return;
    RKSysMovieVR& vr = RKSysMovieVR::Current();
    const intptr_t self = reinterpret_cast<intptr_t>(this);
    for (int32_t selector : kIntercepted)
        vr.InstallInterceptProc(m_instance, selector, install ? &RKQuicktimeVR::Intercept : nullptr, self, 0);
    vr.SetMouseOverHotSpotProc(m_instance, install ? &RKQuicktimeVR::MouseOver : nullptr, self, 0);
}

void RKQuicktimeVR::Intercept(RKSysMovieVRInstance, RKSysMovieVRCall* call, intptr_t reference, bool* cancel)
{
    auto* self = reinterpret_cast<RKQuicktimeVR*>(reference);
    bool stop = false;
    if (self && call) {
        switch (call->selector) {
        case RKSysMovieVR::kSetPanAngle:
            stop = !self->m_panAllowed && self->m_mouseDown;
            break;
        case RKSysMovieVR::kSetTiltAngle:
            stop = !self->m_tiltAllowed && self->m_mouseDown;
            break;
        case RKSysMovieVR::kMouseDown:
            self->m_mouseDown = true;
            break;
        case RKSysMovieVR::kMouseUp:
            self->m_mouseDown = false;
            break;
        case RKSysMovieVR::kTriggerHotSpot:
            if (self->m_trigger) {
                const int32_t count = std::clamp(call->paramCount, 0, RKQuicktimeVRImpl::kTriggerParameters);
                uint8_t byte = 0;
                self->m_trigger(self->m_userData, call->parameter, uint32_t(count) * 4, &byte);
                stop = byte != 0;
            }
            break;
        default:
            break;
        }
    }
    if (cancel)
        *cancel = stop;
}

int32_t RKQuicktimeVR::MouseOver(RKSysMovieVRInstance, uint32_t hotSpot, int32_t flags, intptr_t reference)
{
    auto* self = reinterpret_cast<RKQuicktimeVR*>(reference);
    if (self && self->m_mouseOver) {
        if (flags == RKSysMovieVR::kMouseEnter)
            self->m_mouseOver(self->m_userData, hotSpot, true);
        else if (flags == RKSysMovieVR::kMouseLeave)
            self->m_mouseOver(self->m_userData, hotSpot, false);
    }
    return RKSysMovieVR::kNoError;
}

void RKQuicktimeVR::SetPanAngle(float radians)
{
    if (!m_instance)
        return;
    RKSysMovieVR::Current().SetPanAngle(m_instance, radians);
    Update();
}

void RKQuicktimeVR::SetTiltAngle(float radians)
{
    if (!m_instance)
        return;
    RKSysMovieVR::Current().SetTiltAngle(m_instance, radians);
    Update();
}

void RKQuicktimeVR::SetFieldOfView(float value)
{
    if (!m_instance)
        return;
    RKSysMovieVR::Current().SetFieldOfView(m_instance, value);
    Update();
}

float RKQuicktimeVR::GetPanAngle()
{
    return m_instance ? RKSysMovieVR::Current().GetPanAngle(m_instance) : 0.0f;
}

float RKQuicktimeVR::GetTiltAngle()
{
    return m_instance ? RKSysMovieVR::Current().GetTiltAngle(m_instance) : 0.0f;
}

float RKQuicktimeVR::GetFieldOfView()
{
    return m_instance ? RKSysMovieVR::Current().GetFieldOfView(m_instance) : 0.0f;
}

void RKQuicktimeVR::Update()
{
    if (m_instance)
        RKSysMovieVR::Current().Update(m_instance, kImagingMode);
}

void RKQuicktimeVR::SetCursorEnabled(bool enabled)
{
    if (m_controller)
        m_controller->DoAction(RKSysMovieController::kActionSetCursorSettingEnabled, enabled ? 1 : 0);
}

void RKQuicktimeVR::SetHotSpotTriggerCallback(intptr_t userData, HotSpotTriggerCallback callback)
{
    if (!(m_userData != 0 && userData != 0))
        m_userData = userData;
    m_trigger = callback;
}

void RKQuicktimeVR::SetMouseOverCallback(intptr_t userData, MouseOverCallback callback)
{
    if (!(m_userData != 0 && userData != 0))
        m_userData = userData;
    m_mouseOver = callback;
}

void RKQuicktimeVR::MapHotSpotSelection(int32_t selection, uint32_t value, int32_t& runtimeSelection,
                                        uint32_t& runtimeValue)
{
    const bool byId = (selection & 1) != 0, byType = (selection & 2) != 0;
    runtimeValue = value;
    if (byId && byType) {
        runtimeSelection = RKSysMovieVR::kAllHotSpots;
        runtimeValue = 0;
    } else if (byType) {
        runtimeSelection = RKSysMovieVR::kHotSpotsOfType;
    } else if (byId) {
        runtimeSelection = RKSysMovieVR::kHotSpotById;
    } else {
        runtimeSelection = selection;
    }
}

bool RKQuicktimeVR::EnableHotSpot(int32_t selection, uint32_t value, bool enable)
{
    if (!m_instance)
        return false;
    int32_t s = 0;
    uint32_t v = 0;
    MapHotSpotSelection(selection, value, s, v);
    return RKSysMovieVR::Current().EnableHotSpot(m_instance, s, v, enable) == RKSysMovieVR::kNoError;
}

int32_t RKQuicktimeVR::GetHotSpotType(uint32_t hotSpot)
{
    if (!m_instance)
        return -1;
    uint32_t type = 0;
    if (RKSysMovieVR::Current().GetHotSpotType(m_instance, hotSpot, type) != RKSysMovieVR::kNoError)
        return -1;
    return int32_t(type);
}

int32_t RKQuicktimeVR::GetVisibleHotSpotCount(const uint32_t** ids)
{
    m_visible.clear();
    int32_t count = 0;
    if (m_instance)
        count = RKSysMovieVR::Current().GetVisibleHotSpots(m_instance, m_visible);
    // The ids handed over never run past what the runtime gave.
    count = std::clamp<int32_t>(count, 0, int32_t(m_visible.size()));
    if (ids)
        *ids = m_visible.empty() ? nullptr : m_visible.data();
    return count;
}

bool RKQuicktimeVR::GetViewingLimits(int32_t kind, float& minimum, float& maximum)
{
    if (!m_instance)
        return false;
    return RKSysMovieVR::Current().GetViewingLimits(m_instance, int16_t(kind), minimum, maximum) ==
           RKSysMovieVR::kNoError;
}

int32_t RKQuicktimeVR::GetCurrentNodeID()
{
    if (!m_instance)
        return -1;
    return int32_t(RKSysMovieVR::Current().GetCurrentNodeID(m_instance));
}

bool RKQuicktimeVR::IsPanorama()
{
    return m_vrStarted && m_movie && RKSysMovieVR::Current().HasPanoramaTrack(m_movie.get(), 1);
}

IRKUnknown* RKCreateQuicktimeVR(void*)
{
    return static_cast<IRKQuicktimeVR*>(new (std::nothrow) RKQuicktimeVR);
}
