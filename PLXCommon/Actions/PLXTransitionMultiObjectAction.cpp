#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"

#include <memory>

#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXTransitionMultiObjectAction::PLXTransitionMultiObjectAction(const PLXTransitionMultiObjectAction& other)
    : PLXMultiObjectAction(other), m_transitions(other.m_transitions ? other.m_transitions->Clone() : nullptr)
{
}

PLXTransitionMultiObjectAction::~PLXTransitionMultiObjectAction()
{
    delete m_transitions;
}

void PLXTransitionMultiObjectAction::SetTransitions(PLXTransitionsInfo* transitions)
{
    if (transitions != m_transitions)
        delete m_transitions;
    m_transitions = transitions && transitions->GetTransition(PLXTransitionsInfo::kShow) ? transitions : nullptr;
    if (transitions && !m_transitions)
        delete transitions;
}

PLXTransition* PLXTransitionMultiObjectAction::GetTransition() const
{
    return m_transitions ? m_transitions->GetTransition(PLXTransitionsInfo::kShow) : nullptr;
}

void PLXTransitionMultiObjectAction::Read(RKFolderFile& file)
{
    SetTransitions(nullptr);
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadTargets(file);
    // The transitions' own record stands in the same record.
    std::unique_ptr<PLXCodedObject> made(PLXClassRegistry::Instance().Create(PLXObjectCode(3, 65, 0)));
    std::unique_ptr<PLXTransitionsInfo> info(dynamic_cast<PLXTransitionsInfo*>(made.get()));
    if (info)
        made.release();
    else
        info = std::make_unique<PLXTransitionsInfo>();
    info->ReadTransitions(file);
    SetTransitions(info.release());
}

int32_t PLXTransitionMultiObjectAction::GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind)
{
    if (PLXTransition* transition = GetTransition()) {
        kind = 1;
        return transition->durationMs;
    }
    return PLXMultiObjectAction::GetDuration(page, kind);
}

PLXProlongedObjectAction* PLXTransitionMultiObjectAction::CloneForTarget(const PLXObjectCode& code)
{
    auto* copy = new PLXTransitionMultiObjectAction(*this);
    copy->SetTarget(code);
    return copy;
}
