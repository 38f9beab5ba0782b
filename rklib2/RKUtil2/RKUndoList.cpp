#include "rklib2/RKUtil2/RKUndoList.h"

#include <new>

RKUndoList::~RKUndoList()
{
    while (!m_actions.IsEmpty())
        m_actions.RemoveHead()->Release();
}

bool RKUndoList::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKUndoList))
        return Answer(static_cast<IRKUndoList*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKUndoList::Add(IRKUndoAction* action)
{
    if (!action)
        return;
    // What could be redone is gone once something new is done.
    while (m_redo) {
        RKUndoPosition next = m_redo->next;
        m_actions.RemoveAt(m_redo)->Release();
        m_redo = next;
    }
    if (!m_actions.IsEmpty() && m_actions.GetCount() >= m_limit)
        m_actions.RemoveHead()->Release();
    m_actions.AddTail(action);
    action->AddRef();
}

void RKUndoList::Undo()
{
    RKUndoPosition node = GetUndoPosition();
    if (!node)
        return;
    m_redo = node;
    node->value->Undo();
}

void RKUndoList::Redo()
{
    RKUndoPosition node = m_redo;
    if (!node)
        return;
    m_redo = node->next;
    node->value->Redo();
}

bool RKUndoList::CanUndo()
{
    return GetUndoPosition() != nullptr;
}

bool RKUndoList::CanRedo()
{
    return m_redo != nullptr;
}

void RKUndoList::GetUndoName(RKString& name)
{
    if (RKUndoPosition node = GetUndoPosition())
        node->value->GetName(name);
}

void RKUndoList::GetRedoName(RKString& name)
{
    if (m_redo)
        m_redo->value->GetName(name);
}

void RKUndoList::SetLimit(int32_t count)
{
    m_limit = count;
}

RKUndoPosition RKUndoList::GetUndoPosition()
{
    return m_redo ? m_redo->prev : m_actions.GetTailPosition();
}

RKString RKUndoList::GetPreviousName(RKUndoPosition& position)
{
    RKString name;
    if (!position)
        return name;
    position->value->GetName(name);
    position = position->prev;
    return name;
}

RKUndoPosition RKUndoList::GetRedoPosition()
{
    return m_redo;
}

RKString RKUndoList::GetNextName(RKUndoPosition& position)
{
    RKString name;
    if (!position)
        return name;
    position->value->GetName(name);
    position = position->next;
    return name;
}

IRKUnknown* RKCreateUndoList(void*)
{
    RKUndoList* list = new (std::nothrow) RKUndoList;
    return list ? static_cast<IRKUnknown*>(list) : nullptr;
}
