#pragma once
// A host's events, each with a key unique in the list. Firing a probe
// walks the events with a search position of the firing's own, so a
// firing started by an action list of the same host leaves the outer one
// where it was.
#include <cstdint>
#include <list>

#include "PLXCommon/Files/PLXFile.h"

class PLXActionHost;
class PLXActionList;
class PLXEvent;
class PLXObjectCodeRemap;
class PLXTrigger;

class PLXEventList {
private:
    struct Entry {
        PLXEvent* event;
        uint32_t key;
    };

public:
    // Where one firing stands: the key and place of the last event looked
    // at, and the entry itself while no event has been taken out since, so
    // a firing walks the list once.
    struct SearchPosition {
        bool started = false;
        bool ended = false;
        uint32_t lastKey = 0;
        size_t lastIndex = 0;
        const PLXEventList* list = nullptr;
        uint64_t removals = 0;
        std::list<Entry>::iterator last;
    };

    PLXEventList() = default;
    PLXEventList(const PLXEventList&) = delete;
    PLXEventList& operator=(const PLXEventList&) = delete;
    ~PLXEventList() { Clear(); }

    void Clear();
    bool AddEvent(PLXEvent* event);
    bool RemoveEvent(PLXEvent* event);
    bool RemoveEventByKey(uint32_t key);
    bool ReplaceEvent(PLXEvent* old, PLXEvent* event);
    bool ReplaceEventByKey(uint32_t key, PLXEvent* event);
    PLXEvent* CreateEvent();
    PLXEvent* FindEqualEvent(const PLXEvent& event) const;
    int64_t GetKeyOfEqualEvent(const PLXEvent& event) const;
    int64_t GetKeyOfEvent(const PLXEvent* event) const;
    PLXEvent* GetEventByKey(uint32_t key) const;
    PLXEvent* GetFirstEvent();
    PLXEvent* GetNextEvent();
    int32_t GetCount() const { return int32_t(m_entries.size()); }
    uint32_t NextSequenceNumber() { return m_nextKey++; }

    // The event records that follow in the record the caller opened; events
    // without triggers are dropped; damage ends the reading, keeping the
    // events read so far.
    void ReadObject(PLXFile& file);
    void CopyFrom(const PLXEventList& other);
    void Attach(PLXActionHost* host);
    void Detach(PLXActionHost* host);
    void RemapObjectCodes(PLXObjectCodeRemap& remap);

    // The action list of the first (next) event with an enabled trigger
    // that matches the probe (any event with triggers for a null probe).
    PLXActionList* FindFirstActions(PLXTrigger* probe, SearchPosition& position);
    PLXActionList* FindNextActions(PLXTrigger* probe, SearchPosition& position);

private:
    std::list<Entry>::iterator FindByEvent(const PLXEvent* event);
    std::list<Entry>::iterator FindByKey(uint32_t key);

    std::list<Entry> m_entries;
    uint32_t m_nextKey = 0;
    uint64_t m_removals = 0; // entries taken out: stored positions are stale
    std::list<Entry>::iterator m_iteration = m_entries.end();
};
