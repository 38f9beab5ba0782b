// Hypertext links of a text object: the mouse routed to the link under it,
// the link's triggers fired into its own event list, its state shown by the
// style of that state.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>


#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/RichText/RKRichTextIdList.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "platform/RKSysCodePage.h"
#include "rklib2/RKText/IRKPaginatedText.h"

namespace PLXHypertextLinkDetail {

// Stored order of the link styles: states 0, 2, 1, 3.
int32_t StyleSlot(int32_t state)
{
    switch (state) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return -1;
    }
}

uint16_t ModifierBits(uint32_t modifiers)
{
    uint16_t bits = 0;
    if (modifiers & PLXGraphicalObjectAction::kCtrl)
        bits |= 0x10;
    if (modifiers & PLXGraphicalObjectAction::kAlt)
        bits |= 0x20;
    if (modifiers & PLXGraphicalObjectAction::kShift)
        bits |= 0x40;
    return bits;
}

} // namespace PLXHypertextLinkDetail

void PLXText::PLXHypertextLink::FireTrigger(PLXTrigger* trigger)
{
    PLXEventList::SearchPosition position;
    for (PLXActionList* actions = events.FindFirstActions(trigger, position); actions;
         actions = events.FindNextActions(trigger, position)) {
        actions->AddRef();
        actions->Run(nullptr);
        actions->Release();
    }
}

void PLXText::PLXHypertextLink::Fire(PLXGraphicalObjectAction* action, uint16_t code)
{
    PLXMouseTrigger probe{uint16_t(code | PLXHypertextLinkDetail::ModifierBits(action ? action->GetModifiers() : 0))};
    FireTrigger(&probe);
}

void PLXText::PLXHypertextLink::Enter(int32_t s, PLXText* owner)
{
    state = s;
    ApplyStateStyle(owner);
}

void PLXText::PLXHypertextLink::ApplyStateStyle(PLXText* owner)
{
    if (owner)
        text = owner;
    if (!text)
        return;
    PLXTextProperties* p = text->GetTextProperties();
    const int32_t slot = PLXHypertextLinkDetail::StyleSlot(state);
    if (!p || slot < 0)
        return;
    text->SetLinkStyle(id, p->linkStyles[slot]);
    text->InvalidateLayout();
    text->RebuildLayout();
}

bool PLXText::PLXHypertextLink::HandleMouseEvent(PLXGraphicalObjectAction* action, bool inside, PLXText* owner)
{
    text = owner;
    const int32_t code = action ? action->GetActionCode() : 0;
    const RKPoint at = action ? action->GetPoint() : RKPoint{0, 0};
    const auto scriptEvent = [&](int32_t n) { FireMouseEvent(n, PLXScriptEventPoint{at.x, at.y}); };
    switch (code) {
    case 2:
        if (inside)
            scriptEvent(3);
        if (inside && state != 1) {
            Fire(action, 1);
            Enter(3, owner);
        }
        break;
    case 3:
        if (inside)
            scriptEvent(4);
        if (state == 3) {
            Fire(action, 2);
            scriptEvent(5);
            Enter(2, owner);
        }
        break;
    case 4:
        if (inside) {
            Fire(action, 3);
            scriptEvent(6);
        }
        break;
    case 5:
        if (inside)
            scriptEvent(7);
        if (inside && state != 1) {
            Fire(action, 4);
            Enter(3, owner);
        }
        break;
    case 6:
        if (state == 3) {
            Fire(action, 5);
            scriptEvent(9);
            Enter(2, owner);
        }
        break;
    case 7:
        if (inside) {
            Fire(action, 6);
            scriptEvent(10);
        }
        break;
    case 8:
        if (state == 0 && inside) {
            Fire(action, 7);
            scriptEvent(1);
            Enter(2, owner);
            owner->m_overLink = true;
        } else if (state != 0 && state != 1 && !inside) {
            Fire(action, 8);
            scriptEvent(2);
            Enter(0, owner);
            owner->m_overLink = false;
        }
        if ((state == 2 || state == 3) && inside)
            owner->m_overLink = true;
        break;
    default:
        break;
    }
    return true;
}

RKString PLXText::PLXHypertextLink::GetLinkText() const
{
    std::u16string wide;
    if (text) {
        const Run* run = text->FindLinkRun(id, nullptr);
        IdList ids;
        while (run && text->GetRunLinkIds(run, ids) && ids.Contains(id)) {
            wide.append(run->text, size_t(run->length));
            run = run->next;
            ids = IdList();
        }
    }
    const std::string narrow = RKSysUtf16ToAnsi(wide);
    return RKString(narrow.data(), int32_t(narrow.size()));
}

RKScriptObject* PLXText::PLXHypertextLink::GetPrototype()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return player ? player->GetPrototype(kPrototypeIndex, this) : nullptr;
}

PLXScriptGlobalObject* PLXText::PLXHypertextLink::GetScope()
{
    return text ? text->GetScope() : nullptr;
}

bool PLXText::HasLinks()
{
    PLXTextProperties* p = GetTextProperties();
    return p && !p->links.empty();
}

RKFloatPoint PLXText::TextPoint(const RKPoint& pagePoint)
{
    // Through the object's own turn and scale first: the text is laid out
    // untransformed in its rectangle.
    RKFloatPoint q(float(pagePoint.x), float(pagePoint.y));
    PointFromPage(q);
    const RKFloatPoint c = GetCentre();
    const RKRect& r = Rect();
    const int32_t x = int32_t(q.x + c.x), y = int32_t(q.y + c.y);
    return RKFloatPoint{float(x - r.left - m_inset.x), float(y - r.top - m_inset.y)};
}

RKPoint PLXText::PageFromRectPoint(const RKPoint& point)
{
    const RKFloatPoint c = GetCentre();
    RKFloatPoint q(float(point.x) - c.x, float(point.y) - c.y);
    PointToPage(q);
    return RKPoint(int32_t(std::lround(q.x)), int32_t(std::lround(q.y)));
}

int32_t PLXText::PositionAt(const RKFloatPoint& point, bool clip, bool* on)
{
    IRKPaginatedText* engine = GetTextEngine();
    if (on)
        *on = false;
    if (!engine)
        return -1;
    int32_t position = -1, second = -1;
    RKTextHitTest hit;
    hit.x = point.x + float(m_inset.x);
    hit.y = point.y + float(m_inset.y);
    hit.position = &position;
    hit.second = &second;
    hit.clip = clip ? 1 : 0;
    IRKTextItem2* item = engine->HitTest(&hit);
    if (on)
        *on = item != nullptr && position >= 0;
    return position;
}

int32_t PLXText::PositionAtPagePoint(const RKPoint& pagePoint, bool* on)
{
    return PositionAt(TextPoint(pagePoint), true, on);
}

void PLXText::RouteToLinks(PLXGraphicalObjectAction* action)
{
    PLXTextProperties* p = GetTextProperties();
    if (!p || p->links.empty())
        return;
    const RKPoint point = action->GetPoint();
    if (HitTestPoint(point)) {
        IdList ids;
        LinkIdsAt(point, ids);
        DispatchToLinks(action, &ids);
    } else if (m_overLink) {
        DispatchToLinks(action, nullptr);
    }
}

bool PLXText::LinkIdsAt(const RKPoint& pagePoint, IdList& ids)
{
    bool on = false;
    const int32_t position = PositionAtPagePoint(pagePoint, &on);
    if (on && position >= 0)
        if (const Run* run = FindRun(position, nullptr))
            GetRunLinkIds(run, ids);
    PLXTextProperties* p = GetTextProperties();
    return p && std::any_of(p->links.begin(), p->links.end(),
                            [&ids](const std::unique_ptr<PLXHypertextLink>& l) { return ids.Contains(l->id); });
}

void PLXText::DispatchToLinks(PLXGraphicalObjectAction* action, const IdList* inside)
{
    PLXTextProperties* p = GetTextProperties();
    if (!p)
        return;
    // Handlers may add or remove links: walk a copy, skipping those gone.
    std::vector<PLXHypertextLink*> links;
    for (auto& link : p->links)
        links.push_back(link.get());
    ++m_linkDispatch;
    for (PLXHypertextLink* link : links) {
        const bool present = std::any_of(p->links.begin(), p->links.end(),
                                         [link](const std::unique_ptr<PLXHypertextLink>& l) { return l.get() == link; });
        if (present)
            link->HandleMouseEvent(action, inside && inside->Contains(link->id), this);
    }
    if (--m_linkDispatch == 0)
        m_removedLinks.clear();
}

void PLXText::FireMouseLeaveTrigger(int32_t modifiers)
{
    // Leaving the object leaves the link under the mouse too.
    if (m_overLink)
        if (PLXTextProperties* p = GetTextProperties()) {
            auto* move = new PLXGraphicalObjectAction;
            move->SetActionCode(8);
            move->SetModifiers(uint32_t(modifiers));
            (void)p;
            DispatchToLinks(move, nullptr);
            move->Release();
        }
    PLXActiveGraphicalObject::FireMouseLeaveTrigger(modifiers);
}

PLXText::PLXHypertextLink* PLXText::CreateHypertextLink()
{
    PLXTextProperties* p = GetTextProperties();
    if (!p)
        return nullptr;
    IdList used;
    CollectLinkIds(used);
    for (const auto& link : p->links)
        used.Add(link->id);
    int32_t id = 1;
    while (used.Contains(id))
        ++id;
    PLXHypertextLink* link = NewHypertextLink();
    link->id = id;
    link->state = 0;
    link->text = this;
    p->links.insert(p->links.begin(), std::unique_ptr<PLXHypertextLink>(link));
    TextStyle style;
    IdList one;
    one.Add(id);
    style.SetLinkIds(one);
    ApplyCharacterStyle(style, true);
    return link;
}
