#include "PLXCommon/Actions/PLXEventList.h"

#include <iterator>
#include <memory>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXTrigger.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXEventList::Clear()
{
    while (!m_entries.empty()) {
        PLXEvent* e = m_entries.front().event;
        m_entries.pop_front();
        ++m_removals;
        e->Release();
    }
    m_iteration = m_entries.end();
}

std::list<PLXEventList::Entry>::iterator PLXEventList::FindByEvent(const PLXEvent* event)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->event == event)
            return it;
    return m_entries.end();
}

std::list<PLXEventList::Entry>::iterator PLXEventList::FindByKey(uint32_t key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->key == key)
            return it;
    return m_entries.end();
}

bool PLXEventList::AddEvent(PLXEvent* event)
{
    if (!event || FindByEvent(event) != m_entries.end())
        return false;
    m_entries.push_back(Entry{event, m_nextKey++});
    return true;
}

bool PLXEventList::RemoveEvent(PLXEvent* event)
{
    auto it = FindByEvent(event);
    if (it == m_entries.end())
        return false;
    if (m_iteration == it)
        ++m_iteration;
    m_entries.erase(it);
    ++m_removals;
    event->Release();
    return true;
}

bool PLXEventList::RemoveEventByKey(uint32_t key)
{
    auto it = FindByKey(key);
    return it != m_entries.end() && RemoveEvent(it->event);
}

bool PLXEventList::ReplaceEvent(PLXEvent* old, PLXEvent* event)
{
    auto it = FindByEvent(old);
    if (it == m_entries.end() || !event)
        return false;
    size_t before = m_entries.size();
    m_entries.insert(it, Entry{event, m_nextKey++});
    RemoveEvent(old);
    return m_entries.size() == before;
}

bool PLXEventList::ReplaceEventByKey(uint32_t key, PLXEvent* event)
{
    auto it = FindByKey(key);
    return it != m_entries.end() && ReplaceEvent(it->event, event);
}

PLXEvent* PLXEventList::CreateEvent()
{
    PLXCodedObject* object = PLXClassRegistry::Instance().Create(PLXEvent::kClassCode);
    auto* event = dynamic_cast<PLXEvent*>(object);
    if (!event) {
        delete object;
        return nullptr;
    }
    m_entries.push_back(Entry{event, m_nextKey++});
    return event;
}

PLXEvent* PLXEventList::FindEqualEvent(const PLXEvent& event) const
{
    for (const Entry& e : m_entries)
        if (e.event->Equals(event))
            return e.event;
    return nullptr;
}

int64_t PLXEventList::GetKeyOfEqualEvent(const PLXEvent& event) const
{
    for (const Entry& e : m_entries)
        if (e.event->Equals(event))
            return e.key;
    return -1;
}

int64_t PLXEventList::GetKeyOfEvent(const PLXEvent* event) const
{
    for (const Entry& e : m_entries)
        if (e.event == event)
            return e.key;
    return -1;
}

PLXEvent* PLXEventList::GetEventByKey(uint32_t key) const
{
    for (const Entry& e : m_entries)
        if (e.key == key)
            return e.event;
    return nullptr;
}

PLXEvent* PLXEventList::GetFirstEvent()
{
    m_iteration = m_entries.begin();
    return GetNextEvent();
}

PLXEvent* PLXEventList::GetNextEvent()
{
    if (m_iteration == m_entries.end())
        return nullptr;
    return (m_iteration++)->event;
}

void PLXEventList::ReadObject(PLXFile& file)
{
    Clear();
    try {
        PLXFolderScope scope(file);
        scope.OpenNext();
        PLXObjectCode code;
        for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(file, code, 4); more;
             more = PLXObjectCodeWalk::FindNextObjectCode(file, code, 4)) {
            if (code.IsZero() || code.IsNull())
                continue;
            std::unique_ptr<PLXCodedObject> object(PLXClassRegistry::Instance().Create(code));
            auto* data = dynamic_cast<PLXFileDataObject*>(object.get());
            if (!data)
                continue;
            auto* event = dynamic_cast<PLXEvent*>(data);
            if (event) {
                object.release();
                try {
                    event->Read(file);
                } catch (...) {
                    event->Release();
                    throw;
                }
                if (event->GetTriggerList() && event->GetTriggerList()->GetCount() > 0)
                    m_entries.push_back(Entry{event, m_nextKey++});
                else
                    event->Release();
            } else {
                data->Read(file);
            }
        }
    } catch (const RKFileNonFatalException&) {
        // Damaged: the events read so far stay.
    }
}

void PLXEventList::CopyFrom(const PLXEventList& other)
{
    if (&other == this)
        return;
    Clear();
    for (const Entry& e : other.m_entries)
        if (PLXEvent* c = e.event->Clone())
            m_entries.push_back(Entry{c, e.key});
    m_nextKey = other.m_nextKey;
}

void PLXEventList::Attach(PLXActionHost* host)
{
    for (const Entry& e : m_entries)
        e.event->Attach(host);
}

void PLXEventList::Detach(PLXActionHost* host)
{
    for (const Entry& e : m_entries)
        e.event->Detach(host);
}

void PLXEventList::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    for (const Entry& e : m_entries)
        e.event->RemapObjectCodes(remap);
}

PLXActionList* PLXEventList::FindFirstActions(PLXTrigger* probe, SearchPosition& position)
{
    position = SearchPosition();
    return FindNextActions(probe, position);
}

PLXActionList* PLXEventList::FindNextActions(PLXTrigger* probe, SearchPosition& position)
{
    if (position.ended)
        return nullptr;
    // Continue after the last event looked at; when it was taken out
    // meanwhile, continue with whatever now stands at its place.
    auto it = m_entries.begin();
    size_t index = 0;
    if (position.started && position.list == this && position.removals == m_removals) {
        it = std::next(position.last);
        index = position.lastIndex + 1;
    } else if (position.started) {
        auto last = FindByKey(position.lastKey);
        if (last != m_entries.end()) {
            it = std::next(last);
            index = size_t(std::distance(m_entries.begin(), last)) + 1;
        } else {
            index = position.lastIndex;
            it = m_entries.begin();
            for (size_t i = 0; i < index && it != m_entries.end(); ++i)
                ++it;
        }
    }
    for (; it != m_entries.end(); ++it, ++index) {
        position.started = true;
        position.lastKey = it->key;
        position.lastIndex = index;
        position.list = this;
        position.removals = m_removals;
        position.last = it;
        PLXEvent* event = it->event;
        PLXTriggerList* triggers = event ? event->GetTriggerList() : nullptr;
        if (!triggers)
            continue;
        if (!probe)
            return event->GetActionList();
        for (int32_t i = 0; i < triggers->GetCount(); ++i) {
            PLXTrigger* t = triggers->GetAt(i);
            if (t && t->IsEnabled() && t->Matches(probe))
                return event->GetActionList();
        }
    }
    position.ended = true;
    return nullptr;
}
