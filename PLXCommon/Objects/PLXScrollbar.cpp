#include "PLXCommon/Objects/PLXScrollbar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Objects/IPLXObjectViewServices.h"
#include "PLXCommon/Objects/PLXButton.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "platform/RKSysKeyboardSpeed.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXScrollbarDetail {

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool Inside(const RKPoint& q, int64_t l, int64_t t, int64_t r, int64_t b)
{
    return q.x >= l && q.x < r && q.y >= t && q.y < b;
}

} // namespace PLXScrollbarDetail

// Not framed, unlike the other kinds: the scroll bar's own fields sit where
// the property set list puts the record, and the active level's record
// follows them.
void PLXScrollbar::PLXScrollbarProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    const uint32_t v = file.GetVersion();
    const PLXObjectCode none = PLXObjectCode::Zero();
    vertical = R::Or([&] { return R::I32(file); }, int32_t(1));
    backArrow = R::Or([&] { return R::Code(file); }, none);
    forwardArrow = R::Or([&] { return R::Code(file); }, none);
    thumb = R::Or([&] { return R::Code(file); }, none);
    if (v <= kOldCodesVersion)
        R::Or([&] { for (int i = 0; i < 4; ++i) R::Code(file); return 0; }, 0);
    if (v <= kOldCodeVersion)
        R::Or([&] { return R::Code(file); }, none);
    if (v < kFractionsVersion)
        R::Or([&] { R::F64(file); return R::F64(file); }, 0.0);
    extraFlag = R::Or([&] { return R::U8(file); }, uint8_t(0));
    proportionalThumb = R::Or([&] { return R::U8(file); }, uint8_t(1));
    extraObject = R::Or([&] { return R::Code(file); }, none);
    PLXActiveGraphicalObjectProperties::Read(file);
}

void PLXScrollbar::PLXScrollbarProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXScrollbarProperties*>(&other); o && o != this) {
        vertical = o->vertical;
        backArrow = o->backArrow;
        forwardArrow = o->forwardArrow;
        thumb = o->thumb;
        extraObject = o->extraObject;
        extraFlag = o->extraFlag;
        proportionalThumb = o->proportionalThumb;
    }
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

PLXScrollbar::PLXScrollbar(const PLXObjectCode& code) : PLXActiveGraphicalObject(code)
{
    SetRectOnly(RKRect(0, 0, -1, -1));
}

PLXScrollbar::PLXScrollbarProperties* PLXScrollbar::GetScrollbarProperties()
{
    return dynamic_cast<PLXScrollbarProperties*>(GetProperties());
}

bool PLXScrollbar::IsVertical()
{
    PLXScrollbarProperties* p = GetScrollbarProperties();
    return !p || p->vertical != 0;
}

double PLXScrollbar::ClampFraction(double fraction)
{
    if (!std::isfinite(fraction))
        return 0.0;
    return fraction < 0.0 ? 0.0 : fraction > 1.0 ? 1.0 : fraction;
}

void PLXScrollbar::SetPositionFraction(double fraction, bool redraw)
{
    (void)redraw;
    m_positionFraction = ClampFraction(fraction);
    UpdateThumb();
}

void PLXScrollbar::SetVisibleFraction(double fraction, bool redraw)
{
    (void)redraw;
    m_visibleFraction = ClampFraction(fraction);
    UpdateThumb();
}

void PLXScrollbar::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    m_visibleFraction = kNewVisibleFraction;
    m_positionFraction = 0.0;
    m_dragging = false;
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
    if (PLXApp* app = PLXApp::GetCurrent(); app && GetParent()) {
        auto* action = new PLXObjectAction;
        action->SetTarget(GetParent()->GetObjectCode());
        action->SetActionCode(kAttached);
        action->SetViewCode(GetViewCode());
        action->SetPageCode(GetPageCode());
        app->PostRequest(action);
        action->Release();
    }
    OnRectChanged(Rect(), false);
}

void PLXScrollbar::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    PLXActiveGraphicalObject::RemapObjectCodes(remap);
    if (PLXScrollbarProperties* p = GetScrollbarProperties())
        for (PLXObjectCode* code : {&p->backArrow, &p->forwardArrow, &p->thumb, &p->extraObject})
            remap.Remap(*code);
}

void PLXScrollbar::CreateGraphicsSession(IPLXPageGraphicsSession* page)
{
    PLXActiveGraphicalObject::CreateGraphicsSession(page);
    SetLayer();
}

void PLXScrollbar::BuildGraphics()
{
    PLXActiveGraphicalObject::BuildGraphics();
    SetLayer();
}

void PLXScrollbar::SetLayer()
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    if (session)
        session->SetLayer(PLXScrollbarDetail::Clamp32(int64_t(kSessionLayer) - (p ? p->layer : 0)));
}

void PLXScrollbar::OnRectChanged(const RKRect& r, bool redraw)
{
    PLXScrollbarProperties* p = GetScrollbarProperties();
    if (!p)
        return;
    PLXGraphicalObject* back = FindArrow(p->backArrow);
    PLXGraphicalObject* forward = FindArrow(p->forwardArrow);
    const int64_t n = (back ? 1 : 0) + (forward ? 1 : 0);
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    using PLXScrollbarDetail::Clamp32;
    if (IsVertical()) {
        const int64_t a = n > 0 && h < w * n ? h / n : w;
        if (back)
            back->SetRect(RKRect(r.left, r.top, r.right, Clamp32(int64_t(r.top) + a)), redraw);
        if (forward)
            forward->SetRect(RKRect(r.left, Clamp32(int64_t(r.bottom) - a), r.right, r.bottom), redraw);
    } else {
        const int64_t a = n > 0 && w < h * n ? w / n : h;
        if (back)
            back->SetRect(RKRect(r.left, r.top, Clamp32(int64_t(r.left) + a), r.bottom), redraw);
        if (forward)
            forward->SetRect(RKRect(Clamp32(int64_t(r.right) - a), r.top, r.right, r.bottom), redraw);
    }
}

void PLXScrollbar::SetRect(const RKRect& r, bool redraw)
{
    const RKRect old = Rect();
    PLXActiveGraphicalObject::SetRect(r, redraw);
    const bool resized = int64_t(r.right) - r.left != int64_t(old.right) - old.left ||
                         int64_t(r.bottom) - r.top != int64_t(old.bottom) - old.top;
    if (resized)
        if (PLXActiveGraphicalObject* parent = GetActiveParent())
            if (PLXScrollbar* other = parent->FindScrollbar(!IsVertical()); other && other != this) {
                RKRect o = other->Rect();
                if (IsVertical())
                    o.right = r.left;
                else
                    o.bottom = r.top;
                other->PLXActiveGraphicalObject::SetRect(o, redraw);
                other->UpdateThumb();
            }
    UpdateThumb();
}

bool PLXScrollbar::FollowParentResize(const RKRect& parentRect, bool redraw)
{
    using PLXScrollbarDetail::Clamp32;
    RKRect n = parentRect;
    const RKRect& mine = Rect();
    PLXActiveGraphicalObject* parent = GetActiveParent();
    if (IsVertical()) {
        const int64_t w = int64_t(mine.right) - mine.left;
        n.left = Clamp32(int64_t(parentRect.right) - w);
        if (PLXScrollbar* h = parent ? parent->FindScrollbar(false) : nullptr)
            n.bottom = Clamp32(int64_t(n.bottom) - (int64_t(h->Rect().bottom) - h->Rect().top));
    } else {
        const int64_t h = int64_t(mine.bottom) - mine.top;
        n.top = Clamp32(int64_t(parentRect.bottom) - h);
        if (PLXScrollbar* v = parent ? parent->FindScrollbar(true) : nullptr)
            n.right = Clamp32(int64_t(n.right) - (int64_t(v->Rect().right) - v->Rect().left));
    }
    SetRect(n, redraw);
    return true;
}

void PLXScrollbar::SendToParent(int32_t code, bool now, uint16_t flags, double position, int32_t steps)
{
    PLXApp* app = PLXApp::GetCurrent();
    if (!app || !GetParent())
        return;
    auto* action = new PLXScrollbarObjectAction;
    action->SetTarget(GetParent()->GetObjectCode());
    action->SetActionCode(code);
    action->SetViewCode(GetViewCode());
    action->SetPageCode(GetPageCode());
    action->SetVertical(IsVertical());
    if (flags) {
        action->SetFlags(flags);
        action->SetPositionFraction(position);
    }
    if (steps)
        action->SetStepCount(steps);
    if (now) {
        app->PostRequest(action);
        action->Release();
    } else {
        app->QueueRequest(action);
    }
}

bool PLXScrollbar::HitArrow(const RKPoint& pagePoint)
{
    PLXScrollbarProperties* p = GetScrollbarProperties();
    if (!p)
        return false;
    for (auto [code, action] : {std::pair{p->backArrow, kLineBack}, std::pair{p->forwardArrow, kLineForward}})
        if (auto* arrow = dynamic_cast<PLXButton*>(FindArrow(code)); arrow && arrow->ContainsPoint(pagePoint)) {
            SendToParent(action, false);
            return true;
        }
    return false;
}

bool PLXScrollbar::HitTrack(const RKPoint& q)
{
    using PLXScrollbarDetail::Inside;
    PLXScrollbarProperties* p = GetScrollbarProperties();
    PLXGraphicalObject* thumb = p && !p->thumb.IsZero() ? FindChildByCode(p->thumb) : nullptr;
    if (!thumb)
        return false;
    const RKRect& b = Rect();
    const RKRect& k = thumb->Rect();
    int32_t code = 0;
    if (IsVertical()) {
        if (Inside(q, k.left, b.top, k.right, k.top))
            code = kPageBack;
        else if (Inside(q, k.left, k.bottom, k.right, b.bottom))
            code = kPageForward;
    } else {
        if (Inside(q, b.left, k.top, k.left, k.bottom))
            code = kPageBack;
        else if (Inside(q, k.right, k.top, b.right, k.bottom))
            code = kPageForward;
    }
    if (code)
        SendToParent(code, false);
    return code != 0;
}

void PLXScrollbar::DragTo(const RKPoint& q)
{
    PLXScrollbarProperties* p = GetScrollbarProperties();
    PLXGraphicalObject* thumb = p && !p->thumb.IsZero() ? FindChildByCode(p->thumb) : nullptr;
    if (!thumb)
        return;
    RKRect t;
    GetTrackRect(t);
    const RKRect k = thumb->Rect();
    const bool vertical = IsVertical();
    const int64_t len = vertical ? int64_t(k.bottom) - k.top : int64_t(k.right) - k.left;
    const int64_t start = vertical ? t.top : t.left, end = vertical ? t.bottom : t.right;
    int64_t at = vertical ? int64_t(m_dragThumbOrigin.y) + (int64_t(q.y) - m_dragStart.y)
                          : int64_t(m_dragThumbOrigin.x) + (int64_t(q.x) - m_dragStart.x);
    if (at + len > end)
        at = end - len;
    if (at < start)
        at = start;
    using PLXScrollbarDetail::Clamp32;
    RKRect moved = k;
    if (vertical)
        moved.top = Clamp32(at), moved.bottom = Clamp32(at + len);
    else
        moved.left = Clamp32(at), moved.right = Clamp32(at + len);
    thumb->SetRect(moved, true);
    const double fraction = double(at - start) / double(end - start - len);
    m_positionFraction = std::isfinite(fraction) ? ClampFraction(fraction) : 0.0;
    SendToParent(kToFraction, true, PLXScrollbarObjectAction::kPositionGiven, m_positionFraction);
}

uint32_t PLXScrollbar::RepeatInterval()
{
    uint32_t speed = 0;
    return RKSysGetKeyboardSpeed(speed) ? RKSysKeyboardRepeatInterval(speed) : kRepeatDelay;
}

int32_t PLXScrollbar::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (auto* input = dynamic_cast<PLXGraphicalObjectAction*>(action)) {
        if (GetDisplayState() != kShown)
            return PLXActiveGraphicalObject::ReceiveAction(action, context);
        const RKPoint point = input->GetPoint();
        RKPoint q = point;
        PageToLocalPoint(q, false, false);
        const int32_t code = input->GetActionCode();
        PLXScrollbarProperties* p = GetScrollbarProperties();
        PLXGraphicalObject* thumb = p && !p->thumb.IsZero() ? FindChildByCode(p->thumb) : nullptr;
        if (code == 2 || code == 5) {
            if (auto* t = dynamic_cast<PLXActiveGraphicalObject*>(thumb); t && t->HitTestPoint(point)) {
                m_dragStart = q;
                m_dragThumbOrigin = RKPoint(t->Rect().left, t->Rect().top);
                m_dragging = true;
                if (IPLXObjectViewServices* services = GetViewServices())
                    services->CaptureMouse(this);
                return 1;
            }
            if (!m_dragging && (HitArrow(point) || HitTrack(q))) {
                PLXHotSpotProperties* h = GetHotSpotProperties();
                // The bar's own first repeat; the press below takes a newer
                // number, so the hot spot's repeat at 400 ms comes first.
                if (h && h->autoRepeat)
                    ScheduleRepeat(TakeRepeatNumber(), false, TriggerModifiers(input->GetModifiers()), point,
                                   kRepeatDelay);
            }
        } else if ((code == 3 || code == 6 || code == 8) && m_dragging) {
            DragTo(q);
        } else if ((code == 46 || code == 47) && HitTestPoint(point)) {
            SendToParent(code == 46 ? kLineBack : kLineForward, true, 0, 0.0, kWheelSteps);
            return 1;
        }
        if (code == 3 && m_dragging) {
            m_dragging = false;
            if (IPLXObjectViewServices* services = GetViewServices())
                services->ReleaseMouse(this);
        }
        return PLXActiveGraphicalObject::ReceiveAction(action, context);
    }
    if (auto* scroll = dynamic_cast<PLXScrollbarObjectAction*>(action);
        scroll && scroll->GetTarget() == GetObjectCode()) {
        if (scroll->GetFlags() & PLXScrollbarObjectAction::kPositionGiven)
            m_positionFraction = ClampFraction(scroll->GetPositionFraction());
        if (scroll->GetFlags() & PLXScrollbarObjectAction::kVisibleGiven)
            m_visibleFraction = ClampFraction(scroll->GetVisibleFraction());
        UpdateThumb();
        return 1;
    }
    if (action && action->GetActionCode() == kRepeatActionCode)
        if (auto* repeat = dynamic_cast<PLXHotspotAutoRepeatObjectAction*>(action);
            repeat && repeat->repeatNumber == GetCurrentRepeatNumber() && GetMouseState() == kLeftPressed) {
            RKPoint q = repeat->point;
            PageToLocalPoint(q, false, false);
            if (HitArrow(repeat->point) || HitTrack(q))
                ScheduleRepeat(repeat->repeatNumber, repeat->rightButton != 0, repeat->modifiers, repeat->point,
                               RepeatInterval());
            return 1;
        }
    return PLXActiveGraphicalObject::ReceiveAction(action, context);
}

PLXGraphicalObject* PLXScrollbar::FindChildByCode(const PLXObjectCode& code)
{
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false))
        if (auto* g = dynamic_cast<PLXGraphicalObject*>(c); g && g->GetObjectCode() == code)
            return g;
    return nullptr;
}

PLXGraphicalObject* PLXScrollbar::FindArrow(const PLXObjectCode& code)
{
    if (code.IsZero())
        return nullptr;
    PLXGraphicalObject* arrow = FindChildByCode(code);
    // Buttons are the kind of class id 2.
    if (!arrow || arrow->GetObjectCode().kind != 1 || arrow->GetObjectCode().classId != 2 || !arrow->IsVisibleAtStart())
        return nullptr;
    return arrow;
}

void PLXScrollbar::GetTrackRect(RKRect& out)
{
    out = Rect();
    PLXScrollbarProperties* p = GetScrollbarProperties();
    if (!p)
        return;
    PLXGraphicalObject* back = FindArrow(p->backArrow);
    PLXGraphicalObject* forward = FindArrow(p->forwardArrow);
    if (IsVertical()) {
        if (back)
            out.top = back->Rect().bottom;
        if (forward)
            out.bottom = forward->Rect().top;
    } else {
        if (back)
            out.left = back->Rect().right;
        if (forward)
            out.right = forward->Rect().left;
    }
}

void PLXScrollbar::UpdateThumb()
{
    PLXScrollbarProperties* p = GetScrollbarProperties();
    PLXGraphicalObject* thumb = p && !p->thumb.IsZero() ? FindChildByCode(p->thumb) : nullptr;
    if (!thumb)
        return;
    const bool vertical = IsVertical();
    RKRect t;
    GetTrackRect(t);
    const int64_t start = vertical ? t.top : t.left;
    const int64_t track = vertical ? int64_t(t.bottom) - t.top : int64_t(t.right) - t.left;
    // Arrows that fill the bar leave no track to move a thumb along.
    if (track <= 0)
        return;
    int64_t length;
    if (p->proportionalThumb) {
        length = int64_t(double(track) * m_visibleFraction);
    } else {
        const RKRect& d = thumb->DesignRect();
        length = vertical ? int64_t(d.bottom) - d.top : int64_t(d.right) - d.left;
    }
    length = std::min<int64_t>(std::max<int64_t>(length, kMinThumbLength), track);
    const int64_t at = start + int64_t(double(track - length) * m_positionFraction + 0.5);
    auto clamp = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    RKRect r = t;
    if (vertical)
        r.top = clamp(at), r.bottom = clamp(at + length);
    else
        r.left = clamp(at), r.right = clamp(at + length);
    thumb->SetRect(r, true);
}
