#pragma once
// The component behind IRKUndoList (class CLSID_RKUndoList). One thread at a time.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUndoList.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKUndoList : public RKUnknown, public virtual IRKUndoList {
public:
    RKUndoList() = default;
    ~RKUndoList() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Add(IRKUndoAction* action) override;
    void Undo() override;
    void Redo() override;
    bool CanUndo() override;
    bool CanRedo() override;
    void GetUndoName(RKString& name) override;
    void GetRedoName(RKString& name) override;
    void SetLimit(int32_t count) override;
    RKUndoPosition GetUndoPosition() override;
    RKString GetPreviousName(RKUndoPosition& position) override;
    RKUndoPosition GetRedoPosition() override;
    RKString GetNextName(RKUndoPosition& position) override;

    int32_t GetCount() const { return m_actions.GetCount(); }
    int32_t GetLimit() const { return m_limit; }

private:
    RKUndoPosition m_redo = nullptr;
    int32_t m_limit = 2147483647;
    RKList<IRKUndoAction*> m_actions; // oldest at the head
};

// Creator for the base library's class table.
IRKUnknown* RKCreateUndoList(void* argument);
