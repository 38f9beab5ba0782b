// The run view's services besides input and page display: scrolling (bars,
// wheel, window edges) with the windows that scroll along, focus, mouse
// capture, the cursor, the view's own actions, the states kept across page
// visits, collision checks and the "[View]" script object.
#include <algorithm>
#include <cstdlib>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/IPLXRunViewManager.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/View/PLXRunViewManager.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptStandardObjectInstance.h"

namespace PLXRunViewScroll {

constexpr int32_t kWheelNotch = 120;
constexpr int32_t kWheelPixels = 20;

int16_t High(uint32_t value) { return int16_t((value >> 16) & 0xFFFF); }

} // namespace PLXRunViewScroll

// ---- scrolling

void PLXRunView::ApplyScrollBars(int32_t width, int32_t height)
{
    if (!m_window || m_edgeScrollMode || (m_session && m_session->GetMode() == 2))
        return;
    const RKRect& page = m_layout.GetPageRect();
    auto set = [&](int32_t bar, int32_t size, int32_t client, int32_t offset) {
        RKSysScrollInfo info{sizeof(RKSysScrollInfo), RK_SIF_ALL, 0, size, uint32_t(client + 1),
                             offset < 0 ? -offset : 0, 0};
        RKSysSetScrollInfo(m_window, bar, info, true);
    };
    set(RK_SB_HORZ, page.Width(), width, m_layout.GetOffsetX());
    set(RK_SB_VERT, page.Height(), height, m_layout.GetOffsetY());
}

void PLXRunView::MovePicture(int32_t bar, int32_t delta, bool useVersionFlag)
{
    if (!m_window || delta == 0)
        return;
    if ((useVersionFlag && m_versionFlag) || (m_session && !m_session->HasPlainBackground())) {
        RKSysInvalidateRect(m_window, nullptr, false);
        return;
    }
    RKRect page = m_layout.GetPageRect();
    m_layout.OffsetRectToWindow(page);
    const RKSysRect area{page.left, page.top, page.right, page.bottom};
    RKSysScrollWindowEx(m_window, bar == RK_SB_HORZ ? delta : 0, bar == RK_SB_VERT ? delta : 0, &area, &area, nullptr,
                        nullptr, RK_SW_INVALIDATE);
}

int32_t PLXRunView::Scroll(int32_t bar, uint32_t request)
{
    const bool horizontal = bar == RK_SB_HORZ;
    RKSysScrollInfo info{sizeof(RKSysScrollInfo), RK_SIF_ALL, 0, 0, 0, 0, 0};
    RKSysGetScrollInfo(m_window, bar, info);
    int32_t pos = info.nPos;
    const int32_t page = int32_t(info.nPage), max = info.nMax;
    switch (request & 0xFFFF) {
    case RK_SB_LINEUP:
        if (pos > 0)
            --pos;
        break;
    case RK_SB_LINEDOWN:
        if (pos < max - page)
            ++pos;
        break;
    case RK_SB_PAGEUP: pos = std::max(0, pos - page); break;
    case RK_SB_PAGEDOWN: pos = std::min(pos + page, max - page); break;
    case RK_SB_THUMBTRACK: pos = int32_t((request >> 16) & 0xFFFF); break;
    case RK_SB_TOP: pos = 0; break;
    case RK_SB_BOTTOM: pos = max; break;
    default: break;
    }
    // The bar keeps the position within its range and the page follows the
    // bar, so that "bottom" (the range's end) never scrolls past the page.
    RKSysSetScrollPos(m_window, bar, pos, true);
    pos = RKSysGetScrollPos(m_window, bar);
    const int32_t offset = horizontal ? m_layout.GetOffsetX() : m_layout.GetOffsetY();
    MovePicture(bar, -offset - pos, true);
    if (horizontal)
        m_layout.SetOffsets(-pos, m_layout.GetOffsetY());
    else
        m_layout.SetOffsets(m_layout.GetOffsetX(), -pos);
    if (horizontal)
        RKTraceSite("PLXCommon/PLXRunView", __LINE__, "HSCROLL  pos = %d, m_iXOffset = %d, si.nPage = %d\n", pos,
                    m_layout.GetOffsetX(), page);
    else
        RKTraceSite("PLXCommon/PLXRunView", __LINE__, "VSCROLL  pos = %d, m_iXOffset = %d, si.nPage = %d\n", pos,
                    m_layout.GetOffsetX(), page);
    if (m_session)
        m_session->SetPageOffset(RKFloatPoint(float(m_layout.GetOffsetX()), float(m_layout.GetOffsetY())));
    MoveChildWindows(horizontal ? pos : -1, horizontal ? -1 : pos);
    if (!horizontal)
        RKSysUpdateWindow(m_window);
    return 1;
}

int32_t PLXRunView::OnHScroll(uint32_t request, uint32_t data)
{
    (void)data;
    return m_window ? Scroll(RK_SB_HORZ, request) : 1;
}

int32_t PLXRunView::OnVScroll(uint32_t request, uint32_t data)
{
    (void)data;
    return m_window ? Scroll(RK_SB_VERT, request) : 1;
}

int32_t PLXRunView::OnMouseWheel(uint32_t request, uint32_t data)
{
    (void)data;
    m_inputIdle = false;
    const int32_t delta = PLXRunViewScroll::High(request);
    if (DispatchMouseEvent(delta > 0 ? kWheelAway : kWheelTowards))
        return 1;
    RKSysScrollInfo info{sizeof(RKSysScrollInfo), RK_SIF_ALL, 0, 0, 0, 0, 0};
    if (!m_window || !RKSysGetScrollInfo(m_window, RK_SB_VERT, info) || info.nMax < int32_t(info.nPage))
        return 1;
    const int32_t room = std::max(0, info.nMax - int32_t(info.nPage));
    const int32_t pos =
        std::clamp(info.nPos - delta * PLXRunViewScroll::kWheelPixels / PLXRunViewScroll::kWheelNotch, 0, room);
    RKSysSetScrollPos(m_window, RK_SB_VERT, pos, true);
    MovePicture(RK_SB_VERT, -m_layout.GetOffsetY() - pos, false);
    m_layout.SetOffsets(m_layout.GetOffsetX(), -pos);
    if (m_session)
        m_session->SetPageOffset(RKFloatPoint(float(m_layout.GetOffsetX()), float(m_layout.GetOffsetY())));
    MoveChildWindows(-1, pos);
    return 1;
}

bool PLXRunView::ComputeEdgeScroll(int32_t x, int32_t y, int32_t& dx, int32_t& dy)
{
    dx = dy = 0;
    const RKRect& client = m_layout.GetClientRect();
    const int32_t lastX = m_lastMouse.x + m_layout.GetOffsetX(), lastY = m_lastMouse.y + m_layout.GetOffsetY();
    if (m_layout.GetOffsetX() <= 0) {
        if (x > client.Width() - kEdgeBand && (x > lastX || m_edgeActive))
            dx = 1;
        else if (x < kEdgeBand && (x < lastX || m_edgeActive))
            dx = -1;
    }
    if (m_layout.GetOffsetY() <= 0) {
        if (y < kEdgeBand && (y < lastY || m_edgeActive))
            dy = -1;
        else if (y > client.Height() - kEdgeBand && (y > lastY || m_edgeActive))
            dy = 1;
    }
    return dx != 0 || dy != 0;
}

void PLXRunView::StartEdgeScroll(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_edgeStepX = kEdgeBand * dx;
    m_edgeStepY = kEdgeBand * dy;
    if (m_edgeActive)
        return;
    m_edgeActive = true;
    if (m_window) {
        RKSysSetTimer(m_window, kEdgeScrollTimer, kEdgeScrollPeriod);
        RKSysSetCapture(m_window);
    }
}

void PLXRunView::StopEdgeScroll()
{
    if (m_window) {
        RKSysKillTimer(m_window, kEdgeScrollTimer);
        if (RKSysGetCapture() == m_window)
            RKSysReleaseCapture();
    }
    m_edgeActive = false;
}

int32_t PLXRunView::OnTimer(uintptr_t id, uint32_t data)
{
    (void)data;
    if (m_edgeActive && id == kEdgeScrollTimer)
        EdgeScrollStep();
    return 0;
}

void PLXRunView::EdgeScrollStep()
{
    const RKRect& client = m_layout.GetClientRect();
    const RKRect& page = m_layout.GetPageRect();
    auto step = [&](int32_t s, int32_t offset, int32_t clientSize, int32_t pageSize) {
        // The far edge stops at the window's edge, the near edge never leaves a gap.
        if (offset - s < clientSize - pageSize)
            s = offset + pageSize - clientSize;
        if (offset - s > 0)
            s = offset;
        return offset - s;
    };
    if (m_edgeStepX != 0) {
        const int32_t x = step(m_edgeStepX, m_layout.GetOffsetX(), client.Width(), page.Width());
        m_layout.SetOffsets(x, m_layout.GetOffsetY());
        if (m_window)
            RKSysSetScrollPos(m_window, RK_SB_HORZ, -x, true);
        if (m_session)
            m_session->SetPageOffset(RKFloatPoint(float(x), float(m_layout.GetOffsetY())));
        MoveChildWindows(-x, -1);
    }
    if (m_edgeStepY != 0) {
        const int32_t y = step(m_edgeStepY, m_layout.GetOffsetY(), client.Height(), page.Height());
        m_layout.SetOffsets(m_layout.GetOffsetX(), y);
        if (m_window)
            RKSysSetScrollPos(m_window, RK_SB_VERT, -y, true);
        if (m_session)
            m_session->SetPageOffset(RKFloatPoint(float(m_layout.GetOffsetX()), float(y)));
        MoveChildWindows(-1, -y);
    }
    RequestMouseRecheck();
}

void PLXRunView::AddChildWindow(std::unique_ptr<ChildWindow> child)
{
    if (child)
        m_childWindows.push_back(std::move(child));
}

void PLXRunView::RemoveChildWindow(RKSysHWND window)
{
    m_childWindows.erase(std::remove_if(m_childWindows.begin(), m_childWindows.end(),
                                        [&](const std::unique_ptr<ChildWindow>& c) { return c->window == window; }),
                         m_childWindows.end());
}

void PLXRunView::MoveChildWindows(int32_t xScroll, int32_t yScroll)
{
    for (const std::unique_ptr<ChildWindow>& c : m_childWindows) {
        if (yScroll != -1)
            c->yScroll = yScroll;
        if (xScroll != -1)
            c->xScroll = xScroll;
        RKSysRect frame{0, 0, 0, 0};
        RKSysGetWindowRect(c->window, frame);
        RKSysMoveWindow(c->window, c->x - c->xScroll, c->y - c->yScroll, frame.right - frame.left,
                        frame.bottom - frame.top, true);
    }
}

void PLXRunView::RecordChildWindowPositions()
{
    for (const std::unique_ptr<ChildWindow>& c : m_childWindows) {
        RKSysRect frame{0, 0, 0, 0};
        RKSysGetWindowRect(c->window, frame);
        RKSysPoint corner{frame.left, frame.top};
        RKSysMapWindowPoints(0, m_window, &corner, 1);
        c->xScroll = GetHorizontalScrollPosition();
        c->yScroll = GetVerticalScrollPosition();
        c->y = c->yScroll + corner.y;
        c->x = c->xScroll + corner.x;
        if (c->callback)
            c->callback->OnPositionRecorded();
    }
}

int32_t PLXRunView::GetHorizontalScrollPosition()
{
    return m_window ? RKSysGetScrollPos(m_window, RK_SB_HORZ) : 0;
}

int32_t PLXRunView::GetVerticalScrollPosition()
{
    return m_window ? RKSysGetScrollPos(m_window, RK_SB_VERT) : 0;
}

// ---- focus and capture

void PLXRunView::SetFocus(PLXActiveGraphicalObject* object)
{
    if (m_focus)
        KillFocus(m_focus);
    m_focus = object;
}

void PLXRunView::AnnounceFocus()
{
    RKTraceSite("PLXCommon/PLXRunView", __LINE__, "Object has keyboard focus\n");
    if (m_focus)
        SendObjectEvent(m_focus, kFocusGained);
}

void PLXRunView::KillFocus(PLXActiveGraphicalObject* object)
{
    if (!object || object != m_focus)
        return;
    SendObjectEvent(object, kFocusLost);
    m_focus = nullptr;
}

bool PLXRunView::CaptureMouse(PLXActiveGraphicalObject* object)
{
    if (!object || !m_capture.empty())
        return false;
    m_capture.push_back(object);
    return true;
}

bool PLXRunView::ReleaseMouse(PLXActiveGraphicalObject* object)
{
    auto it = std::find(m_capture.begin(), m_capture.end(), object);
    if (it == m_capture.end())
        return false;
    SendObjectEvent(object, kCaptureReleased);
    // The event's receiver may have changed the list.
    it = std::find(m_capture.begin(), m_capture.end(), object);
    if (it != m_capture.end())
        m_capture.erase(it);
    return true;
}

void PLXRunView::ForgetObject(PLXActiveGraphicalObject* object)
{
    if (object && object == m_focus)
        m_focus = nullptr;
    m_capture.erase(std::remove(m_capture.begin(), m_capture.end(), object), m_capture.end());
}

PLXHotSpot* PLXRunView::GetMouseCaptureObject()
{
    return m_capture.empty() ? nullptr : m_capture.front();
}

bool PLXRunView::CaptureMouse(PLXHotSpot* object)
{
    // Only active objects take the capture; the holder asking again keeps it.
    auto* active = dynamic_cast<PLXActiveGraphicalObject*>(object);
    return active && (IsMouseCaptured(active) || CaptureMouse(active));
}

void PLXRunView::ReleaseMouse(PLXHotSpot* object)
{
    if (auto* active = dynamic_cast<PLXActiveGraphicalObject*>(object))
        ReleaseMouse(active);
}

bool PLXRunView::IsMouseCaptured(PLXActiveGraphicalObject* object) const
{
    return std::find(m_capture.begin(), m_capture.end(), object) != m_capture.end();
}

// ---- cursors

bool PLXRunView::SetRequestedCursor(const PLXResourceIdentifier* cursor, bool force)
{
    (void)force; // the same outcome either way
    if (!cursor)
        return false;
    if (cursor->IsEmpty()) {
        if (RKSysGetCursor() != RKSysLoadCursor(RK_IDC_ARROW))
            m_cursorDirty = true;
        return false;
    }
    if (*cursor != m_requestedCursor) {
        m_requestedCursor = *cursor;
        m_cursorDirty = true;
        return true;
    }
    return false;
}

bool PLXRunView::SetModalDialogShown(bool shown)
{
    const bool was = m_systemCursorForced;
    m_systemCursorForced = shown;
    return was;
}

void PLXRunView::SetCursorShown(bool shown)
{
    if (shown == m_cursorShown)
        return;
    m_cursorShown = shown;
    UpdateCursor();
}

RKSysHCURSOR PLXRunView::LoadCursorFor(const PLXResourceIdentifier& cursor)
{
    const RKString text = cursor.GetResolvedName();
    const char* t = text.GetText();
    if (t && (t[0] == '%' || t[0] == '*')) {
        const uint32_t number = uint32_t(std::strtoul(t + 1, nullptr, 16));
        RKSysHCURSOR loaded = t[0] == '%' ? RKSysLoadCursor(number) : RKSysLoadProgramCursor(number);
        return loaded ? loaded : RKSysLoadCursor(RK_IDC_ARROW);
    }
    RKString path;
    if (!cursor.ResolveName(path))
        return 0; // unresolved: the system cursor stays
    RKSysHCURSOR loaded = RKSysLoadCursorFromFile(path.GetText());
    return loaded ? loaded : RKSysLoadCursor(RK_IDC_ARROW);
}

void PLXRunView::UpdateCursor()
{
    const bool enabled = m_window && RKSysIsWindowEnabled(m_window) && !m_systemCursorForced;
    if (!m_cursorShown) {
        if (enabled && m_session) {
            PLXResourceIdentifier none;
            none.SetType(PLXResourceType::Cursor);
            if (none != m_appliedCursor) {
                m_session->SetCursorImage(PLXResourceIdentifier());
                m_appliedCursor = none;
            }
        }
        return;
    }
    PLXResourceIdentifier c = m_requestedCursor;
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    PLXPublication* publication = player ? player->GetPublication() : nullptr;
    if (player && player->GetBusy() != 0 && publication)
        if (PLXPublicationProperties* props = publication->GetPublicationProperties())
            c = props->resourceB;
    if (enabled) {
        if (c.GetType().Is(PLXResourceType::File))
            c.SetType(PLXResourceType::Cursor);
        if (c != m_appliedCursor && m_session) {
            m_session->SetCursorImage(c);
            m_appliedCursor = c;
        }
        return;
    }
    if (m_session)
        m_session->SetCursorImage(PLXResourceIdentifier());
    const RKSysHCURSOR current = RKSysGetCursor();
    if (c == m_appliedCursor || c.IsEmpty()) {
        if (m_systemCursor && m_systemCursor != current)
            RKSysSetCursor(m_systemCursor);
    } else {
        const RKSysHCURSOR loaded = LoadCursorFor(c);
        if (loaded) {
            RKSysSetCursor(loaded);
            const RKSysHCURSOR previous = m_systemCursor;
            m_systemCursor = loaded;
            const RKString applied = m_appliedCursor.GetResolvedName();
            // Cursors loaded from files belong to the view; system ones do not.
            if (previous && previous != loaded && !applied.IsEmpty() && applied.GetText()[0] != '%' &&
                applied.GetText()[0] != '*')
                RKSysDestroyCursor(previous);
        }
        m_appliedCursor = c;
    }
    m_cursorDirty = false;
}

int32_t PLXRunView::OnEnable()
{
    UpdateCursor();
    if (m_session)
        m_session->Update(false);
    return 0;
}

RKPoint PLXRunView::GetMousePosition()
{
    RKSysPoint p{0, 0};
    RKSysGetCursorPos(p);
    if (m_window)
        RKSysScreenToClient(m_window, p);
    RKPoint point(p.x - m_layout.GetOffsetX(), p.y - m_layout.GetOffsetY());
    ScalePointToPage(point);
    return point;
}

// ---- the view's own actions

int32_t PLXRunView::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    (void)context;
    if (!action)
        return 0;
    const RKSysHWND w = m_window;
    auto keepPlace = RK_SWP_NOMOVE | RK_SWP_NOSIZE;
    switch (action->GetActionCode()) {
    case kClose: RKSysPostMessage(w, RK_WM_CLOSE, 0, 0); return 1;
    case kMinimise: RKSysShowWindow(w, RK_SW_MINIMIZE); return 1;
    case kMaximise: RKSysShowWindow(w, RK_SW_SHOWMAXIMIZED); return 1;
    case kRestore: RKSysShowWindow(w, RK_SW_RESTORE); return 1;
    case kTopmost: RKSysSetWindowPos(w, RK_HWND_TOPMOST, 0, 0, 0, 0, keepPlace); return 1;
    case kNotTopmost: RKSysSetWindowPos(w, RK_HWND_NOTOPMOST, 0, 0, 0, 0, keepPlace); return 1;
    default: return 0;
    }
}

// ---- states kept across page visits

uint32_t PLXRunView::HashCode(const PLXObjectCode& code, uint32_t buckets)
{
    uint8_t bytes[8];
    code.ToBytes(bytes);
    uint32_t h = 0;
    for (uint8_t b : bytes)
        h = 2 * h + b;
    return buckets ? h % buckets : h;
}

void PLXRunView::SaveObjectState(const PLXObjectCode& code, SavedState state)
{
    m_objectStates[code] = std::move(state);
}

const IPLXObjectViewServices::SavedState* PLXRunView::FindObjectState(const PLXObjectCode& code)
{
    auto it = m_objectStates.find(code);
    return it == m_objectStates.end() ? nullptr : &it->second;
}

void PLXRunView::SaveDropState(const PLXObjectCode& code, const std::vector<PLXObjectCode>& dropped,
                               const std::vector<RKFloatPoint>& positions)
{
    DropState& record = m_dropStates[code];
    record.items = dropped;
    record.offsets = positions;
}

void PLXRunView::SaveDropState(const PLXObjectCode& target, DropState state)
{
    m_dropStates[target] = std::move(state);
}

const IPLXObjectViewServices::DropState* PLXRunView::FindDropState(const PLXObjectCode& target)
{
    auto it = m_dropStates.find(target);
    return it == m_dropStates.end() ? nullptr : &it->second;
}

void PLXRunView::FindDropState(const PLXObjectCode& code, std::vector<PLXObjectCode>& dropped,
                               std::vector<RKFloatPoint>& positions)
{
    const DropState* record = FindDropState(code);
    dropped = record ? record->items : std::vector<PLXObjectCode>();
    positions = record ? record->offsets : std::vector<RKFloatPoint>();
}

// ---- collision checks

void PLXRunView::MarkForCollisionCheck(const PLXObjectCode& code)
{
    std::vector<PLXObjectCode>& bucket = m_collisionBuckets[HashCode(code, 11)];
    if (std::find(bucket.begin(), bucket.end(), code) != bucket.end())
        return;
    bucket.push_back(code);
    ++m_collisionCount;
}

void PLXRunView::RunCollisionChecks()
{
    // Taken first: a check's triggers may move objects and mark them again
    // for the next pass.
    std::vector<PLXObjectCode> queued;
    for (auto& bucket : m_collisionBuckets) {
        queued.insert(queued.end(), bucket.begin(), bucket.end());
        bucket.clear();
    }
    m_collisionCount = 0;
    for (PLXPageInstance* instance = m_current; instance; instance = instance->GetNextInstance())
        for (const PLXObjectCode& code : queued)
            if (auto* object = dynamic_cast<PLXActiveGraphicalObject*>(instance->FindObjectByCode(code, true)))
                object->CheckCollisions();
}

// ---- the "[View]" script object

namespace PLXRunViewScript {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;

PLXRunView* This(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXRunView*>(thisValue.GetObject()) : nullptr;
}

RKScriptStatus& GetPage(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                        const RKScriptValue& thisValue)
{
    PLXRunView* view = This(thisValue);
    PLXPageInstance* instance = view ? view->GetPageInstance() : nullptr;
    PLXScriptGlobalObject* page = instance ? instance->GetScriptGlobalObject() : nullptr;
    if (!page)
        return Nothing(status);
    return Answer(status, context, RKScriptValue::MakeObjectHandle(page->GetHandle()));
}

RKScriptStatus& GetType(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                        const RKScriptValue& thisValue)
{
    PLXRunView* view = This(thisValue);
    if (!view)
        return Nothing(status);
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    auto* manager = player ? dynamic_cast<PLXRunViewManager*>(player->GetRunViewManager()) : nullptr;
    int32_t number = manager ? manager->GetViewNumber(view) : PLXRunViewManager::kNotListed;
    if (number == PLXRunViewManager::kNotListed)
        number = -2;
    return Answer(status, context, RKScriptValue(double(number)));
}

RKScriptStatus& Close(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                      const RKScriptValue& thisValue)
{
    if (PLXRunView* view = This(thisValue))
        RKSysPostMessage(view->GetWindow(), RK_WM_CLOSE, 0, 0);
    return Nothing(status);
}

RKScriptStatus& GetWindowState(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    PLXRunView* view = This(thisValue);
    if (!view)
        return Nothing(status);
    const RKSysHWND w = view->GetWindow();
    RKSysRect client{0, 0, 0, 0}, frame{0, 0, 0, 0};
    RKSysGetClientRect(w, client);
    RKSysGetWindowRect(w, frame);
    RKSysPoint origin{0, 0};
    RKSysClientToScreen(w, origin);
    auto* state = new RKScriptStandardObjectInstance;
    RKScriptValue value(state);
    auto put = [&](const char* name, int32_t n) { state->Put(RKString(name), RKScriptValue(double(n))); };
    put("x", origin.x);
    put("y", origin.y);
    put("width", std::abs(client.right - client.left));
    put("height", std::abs(client.bottom - client.top));
    put("wnd_x", frame.left);
    put("wnd_y", frame.top);
    put("wnd_width", std::abs(frame.right - frame.left));
    put("wnd_height", std::abs(frame.bottom - frame.top));
    state->Put(RKString("bMaximized"), RKScriptValue::MakeBoolean(RKSysIsZoomed(w)));
    state->Put(RKString("bMinimized"), RKScriptValue::MakeBoolean(RKSysIsIconic(w)));
    return Answer(status, context, value);
}

RKScriptStatus& ToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue&)
{
    return Answer(status, context, RKScriptValue("[View]"));
}

} // namespace PLXRunViewScript

const PLXScriptMethodEntry PLXRunView::MethodTable[] = {
    {"GetPage", PLXRunViewScript::GetPage, 1, 334},
    {"GetType", PLXRunViewScript::GetType, 1, 556},
    {"Close", PLXRunViewScript::Close, 0, 383},
    {"GetWindowState", PLXRunViewScript::GetWindowState, 0, 1333},
    {"toString", PLXRunViewScript::ToString, 1, 675},
    {nullptr, nullptr, 0, 0},
};

RKScriptObject* PLXRunView::GetPrototype()
{
    return GetApplicationPrototype(5);
}

PLXScriptPrototypeObject* PLXRunView::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable});
}
