#pragma once
// The update registry: due times of the update targets, dispatched once per
// pass of the main loop. Times are the wrapping 32-bit millisecond clock and
// compare by signed difference, so nothing misfires or stalls when it wraps.
// Registrations and removals made while a dispatch runs are applied after it.
#include <cstdint>
#include <unordered_set>

#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKPtrInstanceList.h"

class RKUpdateTarget;

class RKUpdateTargetRegistry {
public:
    static constexpr uint32_t kNoTime = 0xFFFFFFFFu;

    RKUpdateTargetRegistry();
    // Frees the entries and requests; never calls targets. Targets that
    // outlive it forget it.
    ~RKUpdateTargetRegistry();
    RKUpdateTargetRegistry(const RKUpdateTargetRegistry&) = delete;
    RKUpdateTargetRegistry& operator=(const RKUpdateTargetRegistry&) = delete;

    void SetUpdate(RKUpdateTarget* target, bool enable, int32_t interval, int32_t selector);
    void Remove(RKUpdateTarget* target);
    // Calls the due targets of the always list and, unless skip, of the main
    // list. Exceptions of a target never leave: the target is dropped.
    void Dispatch(uint32_t time, bool skip);
    bool HasTargets() const { return m_registeredCount > 0; }
    // The earliest due time known; kNoTime when there is none.
    uint32_t GetNextDueTime() const { return m_hasEarliest ? m_earliest : kNoTime; }

    int32_t GetRegisteredCount() const { return m_registeredCount; }
    bool IsDispatching() const { return m_dispatching > 0; }

    // Where "now" comes from when a target is enabled: the current
    // application's time. The application object installs it; without one
    // the multimedia clock is read.
    using TimeSource = uint32_t (*)();
    static void SetTimeSource(TimeSource source);
    // The current application's registry (null without one).
    using RegistrySource = RKUpdateTargetRegistry* (*)();
    static void SetRegistrySource(RegistrySource source);
    static RKUpdateTargetRegistry* GetCurrent();

private:
    friend class RKUpdateTarget;

    struct Entry {
        RKUpdateTarget* target;
        uint32_t due;
        int32_t interval;
    };
    struct Request {
        RKUpdateTarget* target;
        int32_t interval;
        int32_t selector;
        bool enable;
        uint64_t sequence;
    };
    struct Removal {
        RKUpdateTarget* target;
        uint64_t sequence;
        bool destroyed;
    };

    static uint32_t Now();
    void Lower(uint32_t due);
    void DispatchList(RKList<Entry*>& list, uint32_t time);
    bool IsRemoved(RKUpdateTarget* target);
    bool RemoveFrom(RKList<Entry*>& list, RKUpdateTarget* target);
    void Removing(RKUpdateTarget* target, bool destroyed);
    void Attach(RKUpdateTarget* target) { m_attached.insert(target); }
    void Detach(RKUpdateTarget* target);

    RKList<Entry*> m_always;
    RKList<Entry*> m_main;
    RKPtrInstanceList<RKUpdateTarget*, 2> m_removed;
    int32_t m_registeredCount = 0;
    int32_t m_dispatching = 0; // depth: a blocking loop may dispatch inside a dispatch
    uint32_t m_earliest = kNoTime;
    bool m_hasEarliest = false;
    RKList<Request*> m_pending;
    RKList<Removal*> m_removals; // removals during a dispatch, in order
    uint64_t m_sequence = 0;
    std::unordered_set<RKUpdateTarget*> m_attached;
};
