#pragma once
// The shared area of something drawn (a page, an object): its owner sets
// it, its drawables read it and are told each time it is set.
#include <vector>

#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKGfxObjectSize : public RKUnknown, public virtual IRKGfxObjectSize {
public:
    RKGfxObjectSize() = default;
    // Listeners still registered are dropped without a release.
    ~RKGfxObjectSize() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    const RKGfxObjectRect& GetObjectRect() override { return m_area; }
    void AddSizeNotify(IRKGfxObjectSizeNotify* listener) override;
    void RemoveSizeNotify(IRKGfxObjectSizeNotify* listener) override;
    // Tells every listener, in order, even when the area is unchanged.
    void SetObjectRect(const RKGfxObjectRect& area) override;

    int32_t GetListenerCount() const { return int32_t(m_listeners.size()); }

private:
    RKGfxObjectRect m_area;
    std::vector<IRKGfxObjectSizeNotify*> m_listeners; // each holds a reference
};

IRKUnknown* RKCreateGfxObjectSize(void* argument);
