#include "PLXCommon/Actions/PLXActionGroup.h"

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXActionGroup::PLXActionGroup(const PLXObjectCode& code) : PLXActionListEntry(code), m_list(new PLXActionList) {}

PLXActionGroup::PLXActionGroup(const PLXActionGroup& other)
    : PLXActionListEntry(other), PLXActionNotifyCallback(),
      m_list(other.m_list ? other.m_list->Clone() : new PLXActionList)
{
}

PLXActionGroup::~PLXActionGroup()
{
    m_list->Release();
}

void PLXActionGroup::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_list->Release();
    m_list = new PLXActionList;
    m_list->Read(file);
}

bool PLXActionGroup::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXActionGroup*>(other);
    return o && o->GetObjectCode().classId == GetObjectCode().classId && o->m_list->Equals(*m_list);
}

int32_t PLXActionGroup::Attach(PLXActionHost* host)
{
    m_outstanding = 0;
    m_pending.Set(nullptr);
    m_list->Attach(host);
    return 1;
}

void PLXActionGroup::Detach(PLXActionHost* host)
{
    m_list->Detach(host);
    // Nobody hears of copies still running once their list is gone.
    m_pending.Set(nullptr);
    PLXActionListEntry::Detach(host);
}

int32_t PLXActionGroup::Visit(Visitor visitor, intptr_t user)
{
    visitor(this, user);
    m_list->Visit(visitor, user);
    return 0;
}

void PLXActionGroup::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    m_list->RemapObjectCodes(remap);
}

int32_t PLXActionGroup::Execute(PLXActionNotifyCallback* callback, int32_t flag)
{
    if (!IsParallel())
        return m_list->Run(callback);
    RKReferenceClass::AddRef();
    // Counted before any report can bring it back to 0 mid-walk.
    m_outstanding = 1;
    for (PLXActionListEntry* e = m_list->GetFirstEntry(); e; e = m_list->GetNextEntry())
        if (e->ExecuteIfReady(this, flag) == 0)
            ++m_outstanding;
    --m_outstanding;
    int32_t answer = 1;
    if (m_outstanding > 0) {
        m_pending.Set(callback);
        answer = 0;
    }
    RKReferenceClass::Release();
    return answer;
}

void PLXActionGroup::Notify(int32_t result)
{
    m_pending.FinishOne(result, m_outstanding);
}
