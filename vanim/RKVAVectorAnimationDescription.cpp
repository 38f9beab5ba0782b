#include "vanim/RKVAVectorAnimationDescription.h"

#include <cmath>
#include <algorithm>
#include <numeric>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/IRKRandomNumberManager.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "vanim/IRKVAObject.h"

IRKUnknown* RKCreateVAVectorAnimationDescription(void*)
{
    return static_cast<IRKVAVectorAnimationDescription*>(new RKVAVectorAnimationDescription);
}

bool RKVAVectorAnimationDescription::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAVectorAnimationDescription))
        return Answer(static_cast<IRKVAVectorAnimationDescription*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVAVectorAnimationDescription::BeginGroup(const RKInterfacePtr<IRKVATimeMovie>& target)
{
    m_groups.push_back(Group{target, {}});
    m_current = &m_groups.back();
}

void RKVAVectorAnimationDescription::AddObject(const RKInterfacePtr<IRKVAObject>& object)
{
    if (m_current && object)
        m_current->objects.push_back(object);
}

RKVAEntryInfo* RKVAVectorAnimationDescription::GetNextStep(RKVAPosition& position)
{
    if (position <= 0 || position > RKVAPosition(m_steps.size())) {
        position = 0;
        return nullptr;
    }
    RKVAEntryInfo* step = &m_steps[size_t(position - 1)];
    position = position < RKVAPosition(m_steps.size()) ? position + 1 : 0;
    return step;
}

std::vector<int32_t> RKVAVectorAnimationDescription::VisitingOrder(int32_t n) const
{
    std::vector<int32_t> order(size_t(n > 0 ? n : 0), 0);
    std::iota(order.begin(), order.end(), 0);
    if (m_order == kRKVAOrderBackward) {
        std::reverse(order.begin(), order.end());
    } else if (m_order == kRKVAOrderShuffled && n > 0) {
        RKInterfacePtr<IRKRandomNumberManager> random;
        if (RKApp* app = RKApp::GetCurrent())
            app->GetSingleton(CLSID_RKRandomNumberManager, IID_IRKRandomNumberManager, random);
        if (random)
            random->Shuffle(order.data(), n);
    }
    return order;
}

void RKVAVectorAnimationDescription::ApplyTo(const ObjectUnit& unit, size_t& stepPosition,
                                             RKVAObjectPlacement* placement)
{
    IRKVAObject* x = unit.object;
    RKFloatPoint position = *x->GetPosition();
    RKFloatRect rect = *x->GetBounds();
    rect = rect.Offset(position.x, position.y);
    if (placement) {
        placement->position = &position;
        placement->rect = &rect;
    }
    if (m_steps.empty()) {
        unit.target->AddStaticObject(x);
        return;
    }
    RKGfxDisplayFrame frame;
    frame.referenceX = position.x;
    frame.referenceY = position.y;
    frame.rects[0] = rect;
    for (int i = 0; i < 3; ++i)
        if (placement && placement->rects[i])
            frame.rects[i + 1] = *placement->rects[i];
    RKInterfacePtr<IRKVADrawObject> drawable;
    x->QueryInterface(IID_IRKVADrawObject, drawable.GetVoidAddressOf());
    float total = 0.0f;
    bool measured = false;
    std::vector<RKVAEntryInfo> kept;
    // A list of steps that all take the next one stops after one round.
    for (size_t taken = 0; taken < m_steps.size();) {
        const RKVAEntryInfo& step = m_steps[stepPosition];
        stepPosition = (stepPosition + 1) % m_steps.size();
        ++taken;
        // A step without both display data measures as nothing.
        if (step.startData && step.endData) {
            RKInterfacePtr<IRKGfxDisplayData> start, end;
            step.startData->Clone(start.GetAddressOf());
            step.endData->Clone(end.GetAddressOf());
            float length = 0.0f;
            if (start && end && start->Resolve(end.Get(), frame, &length))
                measured = true;
            total += length;
        }
        RKInterfacePtr<IRKVAMorphBase> morph;
        if (step.link && drawable && step.link.QueryInto(IID_IRKVAMorphBase, morph) && morph &&
            morph->Attach(drawable))
            drawable->AddMorph(morph.Get());
        kept.push_back(step);
        if (!(step.flags & RKVA_ENTRY_TAKES_NEXT))
            break;
    }
    if (measured)
        for (RKVAEntryInfo& k : kept)
            k.duration = std::fabs(total * k.duration);
    for (const RKVAEntryInfo& k : kept)
        unit.target->AddTimedObject(x, k);
    unit.target->SetLoop(m_loop);
}

void RKVAVectorAnimationDescription::Apply(RKVAObjectPlacement* placement)
{
    for (Group& g : m_groups) {
        if (!g.target)
            continue;
        std::vector<ObjectUnit> units;
        units.reserve(g.objects.size());
        for (const auto& o : g.objects)
            units.push_back({g.target.Get(), o.Get()});
        size_t stepPosition = 0;
        for (int32_t i : VisitingOrder(int32_t(units.size())))
            if (i >= 0 && size_t(i) < units.size())
                ApplyTo(units[size_t(i)], stepPosition, placement);
    }
    if (placement)
        placement->position = nullptr, placement->rect = nullptr;
    DropGroups();
}
