#pragma once
// The manager of an RKDraw's styles: holds only styles; emptying it empties
// the engine's record table too.
#include <cstdint>
#include <memory>

#include "draw/IRKDrawStyleMan.h"
#include "rklib2/RKUtil2/RKDrawObjectMan.h"

class RKDraw;

class RKDrawStyleMan : public RKDrawObjectMan, public virtual IRKDrawStyleMan {
public:
    explicit RKDrawStyleMan(RKDraw* owner);
    ~RKDrawStyleMan() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    IRKDrawStyle* CreateStyle(int16_t kind, const int16_t* value, const uint32_t* colour,
                              const int16_t* extra) override;
    // -1 for objects that are not styles.
    int16_t Insert(IRKDrawObject* object) override;
    void RemoveAll() override;

private:
    std::shared_ptr<RKDraw*> m_owner; // cleared when the owner goes
};
