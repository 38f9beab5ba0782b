#include "PLXCommon/Actions/PLXActionList.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXActionList::PLXActionList(const PLXActionList& other)
    : PLXActionNotifyCallback(), RKUpdateTarget(), RKReferenceClass()
{
    for (PLXActionListEntry* e : other.m_entries)
        if (PLXActionListEntry* c = e->Clone())
            m_entries.push_back(c);
    m_step = m_entries.end();
    m_iteration = m_entries.end();
}

PLXActionList::~PLXActionList()
{
    SetUpdating(false, 0);
    RemoveAllEntries();
    ReleaseCallback();
}

void PLXActionList::ReleaseCallback()
{
    if (PLXActionNotifyCallback* c = m_callback) {
        m_callback = nullptr;
        c->Release();
    }
}

int32_t PLXActionList::Run(PLXActionNotifyCallback* callback)
{
    if (m_idle != 1)
        return 2;
    RKReferenceClass::AddRef(); // an entry may drop the last other reference
    m_state = kReady;
    if (callback != m_callback) {
        ReleaseCallback();
        m_callback = callback;
        if (callback)
            callback->AddRef();
    }
    m_step = m_entries.begin();
    Step();
    int32_t answer;
    if (m_state == kWaiting || m_state == kContinuing) {
        answer = 0; // continuing already: the report came inside the entry
    } else {
        ReleaseCallback();
        answer = 1;
    }
    RKReferenceClass::Release();
    return answer;
}

void PLXActionList::Step()
{
    m_state = kReady;
    if (m_step == m_entries.end()) {
        m_idle = 1;
        return;
    }
    m_idle = 0;
    while (m_step != m_entries.end()) {
        PLXActionListEntry* entry = *m_step;
        ++m_step;
        m_state = kExecuting;
        entry->AddRef();
        int32_t answer = 1;
        try {
            answer = entry->ExecuteIfReady(this, 0);
        } catch (RKUserExitException&) {
            entry->Release();
            throw;
        } catch (RKException* e) {
            delete e;
            answer = 1;
        } catch (...) {
            answer = 1; // a failing entry counts as finished
        }
        entry->Release();
        if (answer == 0) {
            // A report that came inside Execute has set the list continuing:
            // keep that, or the list would wait for ever.
            if (m_state == kExecuting)
                m_state = kWaiting;
            m_idle = 0;
            return;
        }
        m_state = kReady;
    }
    m_idle = 1;
}

void PLXActionList::Notify(int32_t result)
{
    if (m_state == kDetached)
        return;
    if (result == kCompleted || (result == kAbandoned && m_state == kWaiting)) {
        m_state = kContinuing;
        SetUpdating(true, 0);
    }
}

void PLXActionList::Update(uint32_t time, bool& keep)
{
    (void)time;
    keep = false;
    if (m_state != kContinuing)
        return;
    RKReferenceClass::AddRef();
    Step();
    if (m_idle == 1 && m_state != kWaiting && m_state != kContinuing && m_callback) {
        PLXActionNotifyCallback* c = m_callback;
        m_callback = nullptr;
        c->Notify(kCompleted);
        c->Release();
    }
    RKReferenceClass::Release();
}

void PLXActionList::Attach(PLXActionHost* host)
{
    for (PLXActionListEntry* e : m_entries)
        e->Attach(host);
    m_state = kReady;
    m_idle = 1;
    m_step = m_entries.end();
    PLXRecursiveObjectContainer* instance = host ? host->GetPageInstance() : nullptr;
    m_hostPage = instance ? (instance->GetInstancePage() ? instance->GetInstancePage() : instance) : nullptr;
}

void PLXActionList::Detach(PLXActionHost* host)
{
    for (PLXActionListEntry* e : m_entries)
        e->Detach(host);
    m_state = kDetached;
    m_step = m_entries.end();
    SetUpdating(false, 0);
    ReleaseCallback();
}

bool PLXActionList::Equals(const PLXActionList& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (auto a = m_entries.begin(), b = other.m_entries.begin(); a != m_entries.end(); ++a, ++b)
        if (!(*a)->Equals(*b))
            return false;
    return true;
}

void PLXActionList::Read(PLXFile& file)
{
    PLXObjectCode code;
    for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(file, code, 4); more;
         more = PLXObjectCodeWalk::FindNextObjectCode(file, code, 4)) {
        if (code.IsNull())
            continue;
        PLXCodedObject* object = PLXClassRegistry::Instance().Create(code);
        auto* entry = dynamic_cast<PLXActionListEntry*>(object);
        if (!entry) {
            delete object;
            continue;
        }
        try {
            entry->Read(file);
        } catch (...) {
            entry->Release();
            throw;
        }
        m_entries.push_back(entry);
    }
}

PLXActionList::Entries::iterator PLXActionList::Find(PLXActionListEntry* entry)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (*it == entry)
            return it;
    return m_entries.end();
}

void PLXActionList::FixPositions(Entries::iterator removed)
{
    if (m_step == removed)
        ++m_step;
    if (m_iteration == removed)
        ++m_iteration;
}

bool PLXActionList::AddEntry(PLXActionListEntry* entry)
{
    if (!entry || Find(entry) != m_entries.end())
        return false;
    entry->AddRef();
    m_entries.push_back(entry);
    return true;
}

bool PLXActionList::InsertEntry(PLXActionListEntry* entry, bool before, PLXActionListEntry* anchor)
{
    if (!entry || Find(entry) != m_entries.end())
        return false;
    auto at = Find(anchor);
    if (at == m_entries.end())
        return false;
    entry->AddRef();
    m_entries.insert(before ? at : std::next(at), entry);
    return true;
}

bool PLXActionList::AppendList(const PLXActionList& other)
{
    size_t before = m_entries.size();
    std::vector<PLXActionListEntry*> copy(other.m_entries.begin(), other.m_entries.end());
    for (PLXActionListEntry* e : copy) {
        e->AddRef();
        m_entries.push_back(e);
    }
    return m_entries.size() > before;
}

bool PLXActionList::InsertListAfter(const PLXActionList& other, PLXActionListEntry* anchor)
{
    auto at = Find(anchor);
    if (at == m_entries.end())
        return false;
    std::vector<PLXActionListEntry*> copy(other.m_entries.begin(), other.m_entries.end());
    auto pos = std::next(at);
    for (PLXActionListEntry* e : copy) {
        e->AddRef();
        m_entries.insert(pos, e);
    }
    return true;
}

bool PLXActionList::RemoveEntry(PLXActionListEntry* entry)
{
    auto at = Find(entry);
    if (at == m_entries.end())
        return false;
    FixPositions(at);
    m_entries.erase(at);
    entry->Release();
    return true;
}

bool PLXActionList::ReplaceEntry(PLXActionListEntry* old, PLXActionListEntry* entry)
{
    auto at = Find(old);
    if (at == m_entries.end() || !entry)
        return false;
    entry->AddRef();
    *at = entry;
    old->Release();
    return true;
}

void PLXActionList::RemoveAllEntries()
{
    Entries old;
    old.swap(m_entries);
    m_step = m_entries.end();
    m_iteration = m_entries.end();
    for (PLXActionListEntry* e : old)
        e->Release();
}

PLXActionListEntry* PLXActionList::GetFirstEntry()
{
    m_iteration = m_entries.begin();
    return GetNextEntry();
}

PLXActionListEntry* PLXActionList::GetNextEntry()
{
    if (m_iteration == m_entries.end())
        return nullptr;
    return *m_iteration++;
}

void PLXActionList::Visit(PLXActionListEntry::Visitor visitor, intptr_t user)
{
    for (PLXActionListEntry* e : m_entries)
        e->Visit(visitor, user);
}

void PLXActionList::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    for (PLXActionListEntry* e : m_entries)
        e->RemapObjectCodes(remap);
}
