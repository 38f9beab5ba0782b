#pragma once
// A bounded history of reversible actions with a position that separates what
// can be undone from what can be redone.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKString.h"

inline constexpr RKGUID IID_IRKUndoList = RKMakeGUID("{907C00CE-B545-4A12-B05A-F352F14FAFDC}");

// A reversible action, supplied by the caller and reference counted.
class IRKUndoAction : public virtual IRKUnknown {
public:
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Writes the display name ("Move", "Typing") into the string.
    virtual void GetName(RKString& name) = 0;

protected:
    ~IRKUndoAction() = default;
};

// A node of the history; valid until the next change of the list.
using RKUndoPosition = RKList<IRKUndoAction*>::Position;

class IRKUndoList : public virtual IRKUnknown {
public:
    // Drops everything that could be redone, then the oldest action when the
    // limit is reached, then appends the action (a reference is added).
    virtual void Add(IRKUndoAction* action) = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanRedo() = 0;
    // Leave the string alone when there is nothing to undo (redo).
    virtual void GetUndoName(RKString& name) = 0;
    virtual void GetRedoName(RKString& name) = 0;
    // Later adds trim the history one action at a time.
    virtual void SetLimit(int32_t count) = 0;
    // The node before the redo position, or the newest when nothing can be redone.
    virtual RKUndoPosition GetUndoPosition() = 0;
    // The name of the action at the node; the position moves to the previous
    // (next) node, null at the end.
    virtual RKString GetPreviousName(RKUndoPosition& position) = 0;
    virtual RKUndoPosition GetRedoPosition() = 0;
    virtual RKString GetNextName(RKUndoPosition& position) = 0;

protected:
    ~IRKUndoList() = default;
};
