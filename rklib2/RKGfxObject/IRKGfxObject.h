#pragma once
// The owner's side of a drawable: attach it to a group with a size source,
// order it, hide and show it (nested), reach its draw context, detach it.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxDrawContextGroup;
class IRKGfxDrawContextHost;
class IRKGfxGetObjectSize;

inline constexpr RKGUID IID_IRKGfxObject = RKMakeGUID("{ED23CB24-2BD1-49FD-985F-261CC26E84AA}");

class IRKGfxObject : public virtual IRKUnknown {
public:
    // Creates the drawable's own draw context under the group; false when
    // the group makes none.
    virtual bool Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource) = 0;
    virtual void Close() = 0;
    virtual void SetDepth(int32_t depth) = 0;
    virtual void SetTag(int32_t tag) = 0;
    virtual int32_t GetTag() = 0;
    virtual void Hide() = 0;
    // Undoes one Hide, or every Hide with all set.
    virtual void Show(bool all) = 0;
    virtual void GetDrawContext(RKInterfacePtr<IRKGfxDrawContextHost>& out) = 0;

protected:
    ~IRKGfxObject() = default;
};
