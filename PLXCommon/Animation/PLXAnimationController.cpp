#include "PLXCommon/Animation/PLXAnimationController.h"

#include <algorithm>

namespace PLXAnimationControllerDetail {
// What the loops walk: the animations as they stood, each looked up again
// before use, since a completion told inside a step may add or end others.
std::vector<PLXAnimationBase*> Snapshot(const std::vector<std::unique_ptr<PLXAnimationBase>>& list)
{
    std::vector<PLXAnimationBase*> out;
    out.reserve(list.size());
    for (const auto& a : list)
        out.push_back(a.get());
    return out;
}
} // namespace PLXAnimationControllerDetail

using PLXAnimationControllerDetail::Snapshot;

PLXAnimationController::~PLXAnimationController()
{
    EndAnimations(0xFFFFFFFFu);
    SetUpdating(false, 0, 0);
    m_animations.clear();
}

bool PLXAnimationController::Contains(const PLXAnimationBase* a) const
{
    return std::any_of(m_animations.begin(), m_animations.end(), [a](const auto& p) { return p.get() == a; });
}

void PLXAnimationController::Remove(const PLXAnimationBase* a)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [a](const auto& p) { return p.get() == a; });
    if (it == m_animations.end())
        return;
    // Out of the list first: the destructor may tell a callback.
    std::unique_ptr<PLXAnimationBase> gone = std::move(*it);
    m_animations.erase(it);
}

void PLXAnimationController::AddAnimation(IPLXAnimation* animation)
{
    auto* a = dynamic_cast<PLXAnimationBase*>(animation);
    if (!a) {
        delete animation;
        return;
    }
    EndAnimations(a->GetKindBits());
    m_animations.emplace_back(a);
}

void PLXAnimationController::EndAnimations(uint32_t mask)
{
    for (PLXAnimationBase* a : Snapshot(m_animations)) {
        if (!Contains(a) || !(a->GetKindBits() & mask))
            continue;
        if (a->Stop(a->GetKindBits() & mask) == -1)
            Remove(a);
    }
}

void PLXAnimationController::StartAnimations(uint32_t mask)
{
    SetUpdating(true, 0, 0);
    for (PLXAnimationBase* a : Snapshot(m_animations)) {
        if (!Contains(a) || !(a->GetKindBits() & mask))
            continue;
        a->Start();
        // No duration and nothing more to run: the end value now.
        if (Contains(a) && a->GetDuration() == 0 && !a->HasPassesLeft()) {
            a->Step(a->GetTime());
            if (Contains(a))
                EndAnimations(a->GetKindBits());
        }
    }
}

void PLXAnimationController::StopAnimations(uint32_t mask, int32_t mode)
{
    for (PLXAnimationBase* a : Snapshot(m_animations)) {
        if (!Contains(a) || !(a->GetKindBits() & mask))
            continue;
        // A silent stop posts no stop event.
        const bool silence = mode == 1 && a->GetNotifyOwner();
        if (silence)
            a->SetNotifyOwner(false);
        if (a->Stop(a->GetKindBits() & mask) == -1) {
            Remove(a);
            continue;
        }
        if (silence)
            a->SetNotifyOwner(true);
    }
    if (m_animations.empty())
        SetUpdating(false, 0, 0);
}

void PLXAnimationController::Pause(uint32_t mask)
{
    for (const auto& a : m_animations)
        if (a->GetKindBits() & mask)
            a->Pause();
}

void PLXAnimationController::Resume(uint32_t mask)
{
    for (const auto& a : m_animations)
        if (a->GetKindBits() & mask)
            a->Resume();
}

bool PLXAnimationController::StepAll(uint32_t now, uint32_t& next)
{
    next = 0xFFFFFFFFu;
    bool any = false;
    for (PLXAnimationBase* a : Snapshot(m_animations)) {
        if (!Contains(a))
            continue;
        uint32_t t = now;
        a->AdjustTime(t);
        const bool running = a->Step(t);
        if (!Contains(a))
            continue;
        if (!a->HasPassesLeft() && !running) {
            EndAnimations(a->GetKindBits());
            continue;
        }
        if (running) {
            any = true;
            const int32_t rate = a->GetUpdateRate() > 0 ? a->GetUpdateRate() : 1000;
            const uint32_t due = t + uint32_t(1000 / rate);
            next = std::min(next, due);
        }
    }
    return any;
}

bool PLXAnimationController::UpdateScheduled(uint32_t now, uint32_t& next)
{
    StepAll(now, next);
    return true;
}

void PLXAnimationController::Update(uint32_t now, bool& keep)
{
    uint32_t next = 0;
    keep = StepAll(now, next);
}
