#include "PLXCommon/Objects/PLXFrame.h"

#include <algorithm>
#include <limits>

#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/IPLXFrameSet.h"
#include "PLXCommon/Objects/PLXFrameScript.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "PLXCommon/Publication/PLXCBTManager.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXFrameDetail {

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

RKRect Moved(const RKRect& r, int64_t dx, int64_t dy)
{
    return RKRect(Clamp32(r.left + dx), Clamp32(r.top + dy), Clamp32(r.right + dx), Clamp32(r.bottom + dy));
}

// Edge e of an authored rectangle scaled by n / d, the product first in
// 64 bits; an authored size of 0 leaves the edge unscaled.
int64_t Scaled(int64_t e, int64_t n, int64_t d)
{
    return d == 0 ? e : e * n / d;
}

} // namespace PLXFrameDetail

// ---- properties

// Framed: the unnamed properties record holds the base level's record,
// then the question record.
void PLXFrame::PLXFrameProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    const uint32_t v = file.GetVersion();
    if (v >= kActiveVersion)
        PLXActiveGraphicalObjectProperties::Read(file);
    else
        PLXHotSpotProperties::Read(file);
    if (v > kQuestionVersion) {
        try {
            question.Read(file);
        } catch (const RKFileFolderNotFoundException&) {
            question = PLXCBTOwnerOptions();
        }
    }
}

void PLXFrame::PLXFrameProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXFrameProperties*>(&other); o && o != this)
        question = o->question;
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

// ---- object

PLXFrame::PLXFrame(const PLXObjectCode& code) : PLXActiveGraphicalObject(code)
{
    SetRectOnly(RKRect(0, 0, -1, -1));
}

PLXFrame::PLXFrame(const PLXFrame& other) : PLXActiveGraphicalObject(other) {}

PLXFrame::~PLXFrame() = default;

PLXFrame::PLXFrameProperties* PLXFrame::GetFrameProperties()
{
    return dynamic_cast<PLXFrameProperties*>(GetProperties());
}

IPLXFrameSet* PLXFrame::GetFrameSet()
{
    return dynamic_cast<IPLXFrameSet*>(GetParent());
}

bool PLXFrame::IsInsideScrollbar()
{
    for (PLXRecursiveObjectContainer* p = GetParent(); p; p = p->GetParent())
        if (dynamic_cast<PLXScrollbar*>(p))
            return true;
    return false;
}

int32_t PLXFrame::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (m_inFrameSet && action && action->GetActionCode() == 12) {
        if (IPLXFrameSet* set = GetFrameSet()) {
            auto* prolonged = dynamic_cast<PLXProlongedObjectAction*>(action);
            PLXTransition* transition = nullptr;
            if (auto* multi = dynamic_cast<PLXTransitionMultiObjectAction*>(action))
                if (PLXTransitionsInfo* info = multi->GetTransitions())
                    transition = info->GetTransition(0);
            set->SwitchTo(this, prolonged ? prolonged->GetCallback() : nullptr, transition);
        }
        return 1;
    }
    if (m_inFrameSet && action && action->GetActionCode() == 13)
        return 0;
    return PLXActiveGraphicalObject::ReceiveAction(action, context);
}

bool PLXFrame::MatchesChildClass(const PLXObjectCode& code)
{
    if (code.kind == 1 && code.classId == kNoFrameParentClass)
        return false;
    if (code.kind == 1 && !IsInsideScrollbar())
        return true;
    return PLXActiveGraphicalObject::MatchesChildClass(code);
}

void PLXFrame::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
    if (GetClassId() == kQuestionClass && IsAttachedToRunView())
        if (auto* page = dynamic_cast<PLXPage*>(GetPage()))
            if (PLXPublication* publication = page->GetPublication())
                if (PLXCBTManager* tests = publication->GetTestManager())
                    tests->RestoreTextAnswers(this);
    m_inFrameSet = false;
}

bool PLXFrame::IsInitiallyVisible(bool withParents)
{
    if (m_inFrameSet)
        if (IPLXFrameSet* set = GetFrameSet())
            return set->IsCurrentFrame(this);
    return PLXActiveGraphicalObject::IsInitiallyVisible(withParents);
}

void PLXFrame::Start()
{
    if (!m_inFrameSet) {
        PLXActiveGraphicalObject::Start();
        return;
    }
    IPLXFrameSet* set = GetFrameSet();
    if (set && GetGraphicsSession() && set->IsCurrentFrame(this)) {
        if (GetDisplayState() != kHidden) {
            PLXAutoStartTrigger probe(kShowDone);
            FireTrigger(&probe);
            if (PLXGraphicalObjectProperties* p = GetGraphicalProperties(); p && p->hideDelay != -1) {
                SetHideTime(Now() + uint32_t(p->hideDelay));
                SetUpdating(true, 0, 0);
            }
        } else {
            PLXActiveGraphicalObject* parent = GetActiveParent();
            if (!parent || parent->IsInitiallyVisible(true))
                Show(0);
        }
    }
    PLXObject::Start();
}

PLXScriptPrototypeObject* PLXFrame::CreatePrototype()
{
    return new PLXScriptPrototypeObject({PLXFrameScript::MethodTable, PLXActiveGraphicalObject::GetMethodTable(),
                                         PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}

void PLXFrame::BuildGraphics()
{
    PLXActiveGraphicalObject::BuildGraphics();
    // A drawing made before the frame was shown joins its new graphics.
    PLXFrameScript::ShowDrawing(*this);
}

void PLXFrame::Show(int32_t depth)
{
    if (!m_inFrameSet) {
        PLXActiveGraphicalObject::Show(depth);
        return;
    }
    if (GetDisplayState() != kHidden)
        return;
    PLXGraphicalObject::Show(0);
    if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
        session->Show();
    SetDisplayState(kShowing);
}

void PLXFrame::Hide(int32_t depth)
{
    if (!m_inFrameSet) {
        PLXActiveGraphicalObject::Hide(depth);
        return;
    }
    if (GetDisplayState() == kHidden)
        return;
    SetDisplayState(kHidden);
    OnHidden();
}

void PLXFrame::CreateGraphicsSession(IPLXPageGraphicsSession* page)
{
    PLXActiveGraphicalObject::CreateGraphicsSession(page);
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (session && GetClassId() == kNoFrameParentClass)
        session->SetModeFlag(false);
    PLXView* view = GetView();
    if (!session || !m_inFrameSet || (view && view->IsRunView()))
        return;
    if (IPLXFrameSet* set = GetFrameSet(); set && set->IsCurrentFrame(this)) {
        session->Show();
        SetDisplayState(kShown);
    } else {
        session->Hide();
        SetDisplayState(kHidden);
    }
}

// ---- geometry

void PLXFrame::OnRectChanged(const RKRect& n, bool redraw)
{
    using namespace PLXFrameDetail;
    const RKRect o = Rect();
    const RKPoint s(GetScrollX(), GetScrollY());
    const int64_t nw = int64_t(n.right) - n.left, nh = int64_t(n.bottom) - n.top;
    const bool moved = nw == int64_t(o.right) - o.left && nh == int64_t(o.bottom) - o.top;
    PLXView* view = GetView();
    const bool running = view && view->IsRunView();
    SetRectOnly(n);
    const RKRect d = DesignRect();
    const int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
        auto* child = PLXAsGraphicalObject(c);
        if (!child)
            continue;
        if (!moved && !running) {
            if (PLXAsScrollbar(child))
                child->FollowParentResize(n, redraw);
            continue;
        }
        if (child->FollowParentResize(n, redraw))
            continue;
        if (moved) {
            // Scrolled children keep their place relative to the frame.
            child->SetRect(Moved(child->Rect(), int64_t(n.left) - o.left, int64_t(n.top) - o.top), redraw);
            continue;
        }
        const RKRect a = child->DesignRect();
        const int64_t left = Scaled(a.left, nw, dw) + n.left - s.x, right = Scaled(a.right, nw, dw) + n.left - s.x;
        const int64_t top = Scaled(a.top, nh, dh) + n.top - s.y, bottom = Scaled(a.bottom, nh, dh) + n.top - s.y;
        child->SetRect(RKRect(Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)), redraw);
    }
    m_appliedScroll = s;
}

bool PLXFrame::IsFixedInScroll(PLXGraphicalObject* child)
{
    // Children anchored to the page stay where they are.
    auto* active = PLXAsActiveObject(child);
    PLXActiveGraphicalObjectProperties* p = active ? active->GetActiveProperties() : nullptr;
    return p && p->keepPlace;
}

void PLXFrame::GetContentRect(RKRect& out)
{
    RKRect b = Rect();
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
        auto* child = PLXAsGraphicalObject(c);
        if (!child || child->AsScrollbar())
            continue;
        // Where the child lies unscrolled, as the frame lies now (the
        // authored place would not follow a moved frame): its rectangle less
        // the scroll applied to it, an active one's moved by its display offset.
        RKRect r = child->Rect();
        if (!IsFixedInScroll(child))
            r = PLXFrameDetail::Moved(r, m_appliedScroll.x, m_appliedScroll.y);
        if (auto* active = PLXAsActiveObject(child)) {
            RKRect shown, authored;
            active->GetDisplayedPageRect(shown);
            active->GetPageRect(authored);
            r = PLXFrameDetail::Moved(r, int64_t(shown.left) - authored.left, int64_t(shown.top) - authored.top);
        }
        b.left = std::min(b.left, r.left), b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right), b.bottom = std::max(b.bottom, r.bottom);
    }
    out = b;
}

void PLXFrame::OnClientRectChanged()
{
    const RKPoint s(GetScrollX(), GetScrollY());
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
        auto* child = PLXAsGraphicalObject(c);
        if (!child || child->AsScrollbar())
            continue;
        RKRect r = child->Rect();
        if (!IsFixedInScroll(child))
            r = PLXFrameDetail::Moved(r, int64_t(m_appliedScroll.x) - s.x, int64_t(m_appliedScroll.y) - s.y);
        child->SetRect(r, true);
    }
    m_appliedScroll = s;
}
