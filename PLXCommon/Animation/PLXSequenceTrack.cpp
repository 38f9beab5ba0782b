#include "PLXCommon/Animation/PLXSequenceTrack.h"

#include <algorithm>
#include <climits>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

namespace PLXSequenceTrackDetail {
int32_t ClampTime(int64_t t)
{
    return int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}
} // namespace PLXSequenceTrackDetail

using namespace PLXSequenceTrackDetail;

PLXSequenceTrack::PLXSequenceTrack(PLXObject* owner)
    : PLXFileDataObject(3, 64), m_owner(owner)
{
}

PLXSequenceTrack::PLXSequenceTrack(const PLXSequenceTrack& other)
    : PLXFileDataObject(other),
      PLXActionNotifyCallback(),
      RKReferenceClass(),
      m_owner(other.m_owner),
      m_nextId(other.m_nextId)
{
    m_entries.reserve(other.m_entries.size());
    for (const Entry& e : other.m_entries)
        m_entries.push_back(Entry{e.action ? e.action->Clone() : nullptr, e.id, e.time});
}

PLXSequenceTrack::~PLXSequenceTrack()
{
    Clear();
}

void PLXSequenceTrack::Clear()
{
    for (Entry& e : m_entries)
        if (e.action)
            e.action->Release();
    m_entries.clear();
    m_position = kNone;
}

void PLXSequenceTrack::Erase(size_t index)
{
    // Only while stopped, so no position moves.
    if (m_entries[index].action)
        m_entries[index].action->Release();
    m_entries.erase(m_entries.begin() + ptrdiff_t(index));
}

void PLXSequenceTrack::Read(RKFolderFile& file)
{
    Clear();
    m_unreadable = 0;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    const int16_t count = int16_t(PLXFieldReader::U16(file));
    if (count <= 0)
        return;
    for (int16_t n = 0; n < count; ++n) {
        Entry e;
        e.time = PLXFieldReader::I32(file);
        e.id = m_nextId++;
        m_entries.push_back(e);
    }
    size_t cursor = 0;
    PLXObjectCode code;
    for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(file, code, 4); more;
         more = PLXObjectCodeWalk::FindNextObjectCode(file, code, 4)) {
        if (code.IsNull())
            continue;
        PLXCodedObject* object = PLXClassRegistry::Instance().Create(code);
        if (!object)
            continue;
        auto* data = dynamic_cast<PLXFileDataObject*>(object);
        auto* action = dynamic_cast<PLXActionListEntry*>(object);
        try {
            if (data)
                data->Read(file);
        } catch (const RKFileNonFatalException&) {
            ++m_unreadable;
            if (action)
                action->Release();
            else
                delete object;
            continue;
        } catch (...) {
            if (action)
                action->Release();
            else
                delete object;
            throw;
        }
        if (!action) {
            delete object;
            continue;
        }
        // A surplus action replaces the last entry's, which is released.
        Entry& at = m_entries[cursor];
        if (at.action)
            at.action->Release();
        at.action = action;
        if (cursor + 1 < m_entries.size())
            ++cursor;
    }
}

void PLXSequenceTrack::Start()
{
    if (m_state != kStopped)
        return;
    m_stopRequested = false;
    m_state = kRunning;
    m_position = 0;
}

bool PLXSequenceTrack::Stop()
{
    if (m_state == kWaiting)
        return false;
    m_state = kStopped;
    m_position = kNone;
    return true;
}

bool PLXSequenceTrack::GetNextTime(int32_t* time)
{
    if (m_state == kWaiting)
        return true;
    if (m_stopRequested) {
        Stop();
        return false;
    }
    if (m_state == kStopped || m_position >= m_entries.size())
        return false;
    if (time)
        *time = m_entries[m_position].time;
    return true;
}

bool PLXSequenceTrack::Advance()
{
    if (m_state == kWaiting)
        return true;
    if (m_stopRequested) {
        Stop();
        return false;
    }
    if (m_state == kStopped)
        return false;
    if (m_position < m_entries.size()) {
        // Edits are refused while the action runs, so the entry stays put.
        Entry& e = m_entries[m_position++];
        if (e.action) {
            // Waiting before the run, so that a completion reported from
            // inside it is not lost.
            m_state = kWaiting;
            AddRef();
            const int32_t done = e.action->ExecuteIfReady(this, 0);
            if (done != 0 && m_state == kWaiting)
                m_state = kRunning;
            const bool waits = m_state == kWaiting;
            Release();
            if (waits)
                return true;
        }
    }
    if (m_position >= m_entries.size() && m_state != kWaiting)
        Stop();
    return m_state != kStopped;
}

void PLXSequenceTrack::Notify(int32_t event)
{
    if (event != kCompleted && event != kAbandoned)
        return;
    // Only a waiting track wakes: a late report must not revive a track
    // stopped meanwhile.
    if (m_state != kWaiting)
        return;
    m_state = kRunning;
    if (auto* target = dynamic_cast<RKUpdateTarget*>(m_owner))
        target->SetUpdating(true, 0, 0);
}

int64_t PLXSequenceTrack::DurationOf(const Entry& e)
{
    if (!e.action)
        return 0;
    int32_t kind = 0;
    return e.action->GetDuration(m_owner ? m_owner->GetPage() : nullptr, kind);
}

int32_t PLXSequenceTrack::GetDuration()
{
    if (m_entries.empty())
        return 0;
    const Entry* last = &m_entries.front();
    for (const Entry& e : m_entries)
        if (uint32_t(e.time) >= uint32_t(last->time))
            last = &e;
    return ClampTime(int64_t(last->time) + DurationOf(*last));
}

bool PLXSequenceTrack::AttachActions(PLXActionHost* host)
{
    for (Entry& e : m_entries)
        if (e.action)
            e.action->Attach(host);
    return true;
}

void PLXSequenceTrack::DetachActions(PLXActionHost* host)
{
    for (Entry& e : m_entries)
        if (e.action)
            e.action->Detach(host);
    m_state = kStopped;
    m_position = kNone;
}

void PLXSequenceTrack::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    for (Entry& e : m_entries)
        if (e.action)
            e.action->RemapObjectCodes(remap);
}

int32_t PLXSequenceTrack::AddAction(PLXActionListEntry* action, int32_t time, PLXActionListEntry* replacing,
                                    bool atExactTime, bool ripple)
{
    if (m_state != kStopped)
        return -1;
    if (!atExactTime) {
        if (Entry* overlap = FindOverlap(time, 0)) {
            if (overlap->action != replacing) {
                if (!ripple)
                    return -1;
                time = ClampTime(int64_t(overlap->time) + DurationOf(*overlap));
            }
        }
    }
    if (action)
        action->AddRef();
    auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.time > time; });
    const int32_t id = m_nextId++;
    m_entries.insert(at, Entry{action, id, time});
    if (ripple) {
        // Each entry that starts before the previous one ends pushes it and
        // everything after it later by the overlap.
        for (size_t i = 0; i + 1 < m_entries.size(); ++i) {
            const int64_t end = int64_t(m_entries[i].time) + DurationOf(m_entries[i]);
            if (m_entries[i + 1].time < end) {
                const int64_t shift = end - m_entries[i + 1].time;
                for (size_t j = i + 1; j < m_entries.size(); ++j)
                    m_entries[j].time = ClampTime(m_entries[j].time + shift);
            }
        }
    }
    return id;
}

bool PLXSequenceTrack::RemoveAction(PLXActionListEntry* action)
{
    if (m_state != kStopped)
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].action == action) {
            Erase(i);
            return true;
        }
    return false;
}

bool PLXSequenceTrack::RemoveEntry(int32_t id)
{
    if (m_state != kStopped)
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id) {
            Erase(i);
            return true;
        }
    return false;
}

PLXSequenceTrack::Entry* PLXSequenceTrack::FindOverlap(int32_t time, int32_t length)
{
    const int64_t queryEnd = int64_t(time) + length;
    Entry* before = nullptr;
    for (Entry& e : m_entries) {
        if (e.time >= time && e.time <= queryEnd)
            return &e;
        if (e.time < time)
            before = &e;
    }
    if (!before)
        return nullptr;
    const int64_t duration = DurationOf(*before);
    const int64_t end = int64_t(before->time) + duration;
    if (std::max<int64_t>(0, length - duration) >= std::max<int64_t>(0, time - end))
        return before;
    return nullptr;
}

int32_t PLXSequenceTrack::GetEntryId(PLXActionListEntry* action) const
{
    for (const Entry& e : m_entries)
        if (e.action == action)
            return e.id;
    return -1;
}

PLXSequenceTrack::Entry* PLXSequenceTrack::FindEntry(int32_t id)
{
    for (Entry& e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

bool PLXSequenceTrack::Overlaps(int32_t time, int32_t length, PLXActionListEntry* ignored)
{
    const int64_t qs = time, qe = int64_t(time) + length;
    for (Entry& e : m_entries) {
        if (e.action == ignored)
            continue;
        const int64_t d = DurationOf(e);
        const int64_t s = e.time, end = s + d;
        if (std::min(end, qe) - std::max(s, qs) > 0)
            return true;
        if (length == 0 && s < qs && qs < end)
            return true;
        if (d == 0 && qs < s && s < qe)
            return true;
    }
    return false;
}
