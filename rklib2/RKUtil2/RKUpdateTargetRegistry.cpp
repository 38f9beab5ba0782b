#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

#include <atomic>

#include "platform/RKSysClock.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

namespace {
std::atomic<RKUpdateTargetRegistry::TimeSource> g_timeSource{nullptr};
std::atomic<RKUpdateTargetRegistry::RegistrySource> g_registrySource{nullptr};

// Times on the wrapping clock: a is before b when the signed difference is
// negative.
bool Before(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) < 0;
}
}

void RKUpdateTargetRegistry::SetTimeSource(TimeSource source)
{
    g_timeSource.store(source);
}

void RKUpdateTargetRegistry::SetRegistrySource(RegistrySource source)
{
    g_registrySource.store(source);
}

RKUpdateTargetRegistry* RKUpdateTargetRegistry::GetCurrent()
{
    RegistrySource source = g_registrySource.load();
    return source ? source() : nullptr;
}

uint32_t RKUpdateTargetRegistry::Now()
{
    TimeSource source = g_timeSource.load();
    return source ? source() : RKSysTimeGetTime();
}

RKUpdateTargetRegistry::RKUpdateTargetRegistry() = default;

RKUpdateTargetRegistry::~RKUpdateTargetRegistry()
{
    for (RKUpdateTarget* t : m_attached)
        t->m_registry = nullptr;
    while (!m_always.IsEmpty())
        delete m_always.RemoveHead();
    while (!m_main.IsEmpty())
        delete m_main.RemoveHead();
    while (!m_pending.IsEmpty())
        delete m_pending.RemoveHead();
    while (!m_removals.IsEmpty())
        delete m_removals.RemoveHead();
    m_removed.RemoveAll();
}

void RKUpdateTargetRegistry::Detach(RKUpdateTarget* target)
{
    m_attached.erase(target);
}

void RKUpdateTargetRegistry::Lower(uint32_t due)
{
    if (!m_hasEarliest || Before(due, m_earliest)) {
        m_earliest = due;
        m_hasEarliest = true;
    }
}

void RKUpdateTargetRegistry::SetUpdate(RKUpdateTarget* target, bool enable, int32_t interval, int32_t selector)
{
    if (!target)
        return;
    if (m_dispatching > 0) {
        m_pending.AddTail(new Request{target, interval, selector, enable, ++m_sequence});
        return;
    }
    RKList<Entry*>& list = selector != 0 ? m_always : m_main;
    uint32_t now = Now();
    for (auto pos = list.GetHeadPosition(); pos;) {
        auto at = pos;
        Entry* e = list.GetNext(pos);
        if (e->target != target)
            continue;
        if (!enable) {
            list.RemoveAt(at);
            delete e;
            --m_registeredCount;
        } else {
            e->due = now + static_cast<uint32_t>(interval);
            e->interval = interval;
            Lower(e->due);
        }
        return;
    }
    if (!enable)
        return;
    Entry* e = new Entry{target, now + static_cast<uint32_t>(interval), interval};
    list.AddTail(e);
    Lower(e->due);
    ++m_registeredCount;
}

bool RKUpdateTargetRegistry::RemoveFrom(RKList<Entry*>& list, RKUpdateTarget* target)
{
    for (auto pos = list.GetHeadPosition(); pos;) {
        auto at = pos;
        Entry* e = list.GetNext(pos);
        if (e->target == target) {
            list.RemoveAt(at);
            delete e;
            --m_registeredCount;
            return true;
        }
    }
    return false;
}

void RKUpdateTargetRegistry::Remove(RKUpdateTarget* target)
{
    Removing(target, false);
}

void RKUpdateTargetRegistry::Removing(RKUpdateTarget* target, bool destroyed)
{
    if (!target)
        return;
    if (m_dispatching > 0) {
        if (!m_removed.Contains(target))
            m_removed.AddTail(target);
        m_removals.AddTail(new Removal{target, ++m_sequence, destroyed});
        return;
    }
    RemoveFrom(m_main, target);
    RemoveFrom(m_always, target);
}

bool RKUpdateTargetRegistry::IsRemoved(RKUpdateTarget* target)
{
    return m_removed.Contains(target);
}

void RKUpdateTargetRegistry::DispatchList(RKList<Entry*>& list, uint32_t time)
{
    // Nothing is unlinked while a dispatch runs, so the successor stays valid.
    for (auto pos = list.GetHeadPosition(); pos;) {
        Entry* e = list.GetNext(pos);
        RKUpdateTarget* target = e->target;
        if (IsRemoved(target))
            continue;
        if (Before(time, e->due)) {
            Lower(e->due);
            continue;
        }
        uint32_t next = kNoTime;
        bool scheduled = true, stepped = false;
        try {
            if (target->UpdateScheduled(time, next)) {
                if (next == kNoTime) {
                    Remove(target);
                    scheduled = false;
                } else {
                    e->due = next;
                }
            } else {
                bool keep = false;
                target->Update(time, keep);
                if (keep) {
                    // Whole intervals from the previous due time, not from now.
                    e->due += static_cast<uint32_t>(e->interval);
                    stepped = true;
                } else if (next == kNoTime) {
                    Remove(target);
                    scheduled = false;
                } else {
                    e->due = next;
                }
            }
        } catch (RKException* ex) {
            RKTRACE("update target failed; removed\n");
            delete ex;
            Remove(target);
            scheduled = false;
        } catch (...) {
            RKTRACE("update target failed; removed\n");
            Remove(target);
            scheduled = false;
        }
        // A due time at or before this tick would have the loop call the
        // target again at once, without the clock moving: the next
        // millisecond is the soonest. (Whole intervals behind catch up one
        // a pass: each moves the due time on.)
        if (scheduled && !Before(time, e->due) && !(stepped && e->interval > 0))
            e->due = time + 1;
        if (scheduled && !IsRemoved(target))
            Lower(e->due);
    }
}

void RKUpdateTargetRegistry::Dispatch(uint32_t time, bool skip)
{
    if (m_registeredCount == 0)
        return;
    // A blocking loop inside a dispatch only lowers the earliest due time:
    // forgetting what the outer walk has seen so far would leave its targets
    // without a wake-up.
    if (++m_dispatching == 1) {
        m_earliest = kNoTime;
        m_hasEarliest = false;
    }
    DispatchList(m_always, time);
    if (!skip)
        DispatchList(m_main, time);
    if (--m_dispatching > 0)
        return; // a blocking loop inside a dispatch: the outer one applies the changes

    // Removals first, so a request made by a new target that took the memory
    // of one destroyed in this dispatch lands after the old entries are gone.
    if (!m_removed.IsEmpty()) {
        RKListIterator<RKPtrInstanceList<RKUpdateTarget*, 2>> it(m_removed);
        RKUpdateTarget* t = nullptr;
        for (bool more = it.First(t); more; more = it.Next(t)) {
            RemoveFrom(m_main, t);
            RemoveFrom(m_always, t);
        }
    }
    while (!m_pending.IsEmpty()) {
        Request* r = m_pending.RemoveHead();
        bool drop = false;
        if (IsRemoved(r->target)) {
            // Kept only when made by a new target in the memory of one
            // destroyed before it, and not removed again afterwards.
            bool destroyedBefore = false, removedAfter = false;
            for (auto pos = m_removals.GetHeadPosition(); pos;) {
                Removal* d = m_removals.GetNext(pos);
                if (d->target != r->target)
                    continue;
                if (d->sequence < r->sequence)
                    destroyedBefore = destroyedBefore || d->destroyed;
                else
                    removedAfter = true;
            }
            drop = !destroyedBefore || removedAfter;
        }
        if (!drop)
            SetUpdate(r->target, r->enable, r->interval, r->selector);
        delete r;
    }
    m_removed.RemoveAll();
    while (!m_removals.IsEmpty())
        delete m_removals.RemoveHead();
}
