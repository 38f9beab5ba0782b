#pragma once
// One timed list of a sequence object: actions with start times in ms from
// the start of the sequence, the position of the next one and the track's
// state. When an action keeps running the track waits for its completion,
// reported to the track itself.
#include <cstdint>
#include <cstddef>
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class PLXActionHost;
class PLXActionListEntry;
class PLXObject;
class PLXObjectCodeRemap;
class RKFolderFile;

class PLXSequenceTrack : public PLXFileDataObject, public PLXActionNotifyCallback, public RKReferenceClass {
public:
    enum : int32_t { kStopped = 0, kRunning = 1, kWaiting = 2 };

    struct Entry {
        // Owned (one reference); null when the stored action was missing.
        PLXActionListEntry* action = nullptr;
        int32_t id = 0;
        int32_t time = -1;
    };
    using Entries = std::vector<Entry>;

    // The owner is the sequence that plays the track: woken by completions,
    // and its page is the one actions measure their durations in.
    explicit PLXSequenceTrack(PLXObject* owner = nullptr);
    PLXSequenceTrack(const PLXSequenceTrack& other);
    PLXSequenceTrack& operator=(const PLXSequenceTrack&) = delete;
    ~PLXSequenceTrack() override;
    virtual PLXSequenceTrack* Clone() const { return new PLXSequenceTrack(*this); }

    void Read(RKFolderFile& file) override;

    void Notify(int32_t event) override;
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }

    void Start();
    // False, and nothing changes, while the track waits.
    bool Stop();
    void RequestStop() { m_stopRequested = true; }
    bool IsRunning() const { return m_state != kStopped; }
    int32_t GetState() const { return m_state; }
    int32_t GetEntryCount() const { return int32_t(m_entries.size()); }
    const Entries& GetEntries() const { return m_entries; }
    bool GetNextTime(int32_t* time);
    bool Advance();
    int32_t GetDuration();
    bool AttachActions(PLXActionHost* host);
    void DetachActions(PLXActionHost* host);
    void RemapObjectCodes(PLXObjectCodeRemap& remap);

    PLXObject* GetOwner() const { return m_owner; }
    void SetOwner(PLXObject* owner) { m_owner = owner; }
    // Stored objects that could not be read by the last Read.
    int32_t GetUnreadableCount() const { return m_unreadable; }

    // Editing, while stopped only: the sequence object never calls these.
    // The track takes a reference of its own to the action.
    int32_t AddAction(PLXActionListEntry* action, int32_t time, PLXActionListEntry* replacing, bool atExactTime,
                      bool ripple);
    bool RemoveAction(PLXActionListEntry* action);
    bool RemoveEntry(int32_t id);
    Entry* FindOverlap(int32_t time, int32_t length);
    int32_t GetEntryId(PLXActionListEntry* action) const;
    Entry* FindEntry(int32_t id);
    bool Overlaps(int32_t time, int32_t length, PLXActionListEntry* ignored);

private:
    void Clear();
    int64_t DurationOf(const Entry& e);
    void Erase(size_t index);

    int32_t m_state = kStopped;
    bool m_stopRequested = false;
    Entries m_entries;
    // The next entry's index; kNone after the last or while stopped.
    static constexpr size_t kNone = SIZE_MAX;
    size_t m_position = kNone;
    PLXObject* m_owner;
    int32_t m_nextId = 1;
    int32_t m_unreadable = 0;
};
