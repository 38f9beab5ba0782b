#pragma once
// Object actions handed to the player for later, in due-time order (equal
// times in scheduling order). Times are compared by their signed
// difference, so the queue keeps working across the 32-bit clock's wrap.
#include <cstdint>
#include <list>

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXObjectAction;

class PLXDelayedActionQueue {
public:
    static constexpr uint32_t kNoTime = 0xFFFFFFFFu;

    PLXDelayedActionQueue() = default;
    PLXDelayedActionQueue(const PLXDelayedActionQueue&) = delete;
    PLXDelayedActionQueue& operator=(const PLXDelayedActionQueue&) = delete;
    ~PLXDelayedActionQueue() { ReleaseAll(); }

    // Takes the caller's reference.
    void Schedule(PLXObjectAction* action, uint32_t dueTime);
    // kNoTime when empty (see IsEmpty: kNoTime is also a time).
    uint32_t NextDueTime() const;
    bool IsEmpty() const { return m_entries.empty(); }
    int32_t GetCount() const { return int32_t(m_entries.size()); }
    // Delivers the due actions through the player's PostRequest; answers the
    // first due time not yet reached, or kNoTime once empty.
    uint32_t RunDue(uint32_t now);
    void CancelFor(const PLXObjectCode& view, const PLXObjectCode& page);
    void ReleaseAll();
    void DeleteAll();

    // Whether a is later than b on the wrapping millisecond clock.
    static bool IsLater(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

private:
    struct Entry {
        PLXObjectAction* action;
        uint32_t dueTime;
    };
    std::list<Entry> m_entries;
};
