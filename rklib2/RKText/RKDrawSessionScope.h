#pragma once
// Borrows a draw target's device context for one drawing step; the context
// goes back when the scope ends, also when an exception leaves it.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxDCOwner.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class RKGfxDC;

class RKDrawSessionScope {
public:
    // The flag asks the target to paint its alpha plane opaque as well.
    RKDrawSessionScope(IRKGfxDCOwner* target, uint8_t flag);
    ~RKDrawSessionScope();
    RKDrawSessionScope(const RKDrawSessionScope&) = delete;
    RKDrawSessionScope& operator=(const RKDrawSessionScope&) = delete;

    // Null without a target, or when the target had no context to lend.
    RKGfxDC* Get() const { return m_context; }

private:
    RKGfxDC* m_context = nullptr;
    RKInterfacePtr<IRKGfxDCOwner> m_target;
};
