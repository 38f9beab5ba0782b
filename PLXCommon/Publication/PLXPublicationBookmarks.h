#pragma once
// What the publication asks of the reader's bookmarks: their actions, the
// codes by number and by reading position, saving and clearing.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXObjectAction;
class PLXViewContext;

class PLXPublicationBookmarks {
public:
    virtual ~PLXPublicationBookmarks() = default;
    // The bookmark actions, with the context they were delivered in; 0 for
    // any other action.
    virtual int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) = 0;
    // Numbered from 1; the zero code past the end.
    virtual PLXObjectCode GetBookmark(int32_t number) = 0;
    // The first bookmark (the null code when none); the next one from the
    // reading position, wrapping after the last.
    virtual PLXObjectCode GetFirst() = 0;
    virtual PLXObjectCode GetNext() = 0;
    virtual void Save() = 0;
    // Empties the list and its reading position; it is read again on next use.
    virtual void Clear() = 0;
    virtual void SetLoaded(bool loaded) = 0;
};
