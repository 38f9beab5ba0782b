#include "script/RKScriptMemberSelection.h"

#include "script/RKScriptVisitor.h"

RKScriptMemberSelection::RKScriptMemberSelection(RKScriptExpression* object, RKScriptExpression* member,
                                                 int32_t brackets)
    : m_object(object), m_member(member), m_brackets(brackets)
{
    AddChildDepth(object);
    AddChildDepth(member);
}

RKScriptMemberSelection::~RKScriptMemberSelection()
{
    RKScriptDeleteNode(m_object);
    RKScriptDeleteNode(m_member);
}

void RKScriptMemberSelection::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitMemberSelection(this);
}

void RKScriptMemberSelection::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "MemberSelection - (object, member) %s\n", m_brackets ? "Brackets" : "");
    if (m_object)
        m_object->Dump(level + 1);
    if (m_member)
        m_member->Dump(level + 1);
}
