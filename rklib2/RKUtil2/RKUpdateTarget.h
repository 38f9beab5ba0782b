#pragma once
// Base of everything that runs over time without a thread of its own: a
// target asks to be called every so many milliseconds by the update registry
// of the current application.
#include <cstdint>

class RKUpdateTargetRegistry;

class RKUpdateTarget {
public:
    // Takes the registry of the current application (none on a thread
    // without one: the target is then never called).
    RKUpdateTarget();
    virtual ~RKUpdateTarget();
    RKUpdateTarget(const RKUpdateTarget&) = delete;
    RKUpdateTarget& operator=(const RKUpdateTarget&) = delete;

    // Called when the target is due; set keep to stay scheduled at the
    // interval. The base clears it.
    virtual void Update(uint32_t time, bool& keep);
    // Called first when the target is due: true when it handled the tick and
    // gave its next due time (0xFFFFFFFF to stop). The base answers false.
    virtual bool UpdateScheduled(uint32_t time, uint32_t& next);

    // Enables or disables updates every interval milliseconds; a non-zero
    // selector puts the target on the list that blocking loops dispatch too.
    void SetUpdating(bool enable, int32_t interval, int32_t selector = 0);
    RKUpdateTargetRegistry* GetRegistry() const { return m_registry; }

private:
    friend class RKUpdateTargetRegistry;
    RKUpdateTargetRegistry* m_registry;
};
