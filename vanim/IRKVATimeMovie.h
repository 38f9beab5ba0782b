#pragma once
// A movie described in time: timed entries laid out on a time line and
// compiled into cells.
#include <cstdint>

#include "rklib2/RKGfxUtil/IRKGfxDisplayData.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "vanim/IRKVAMovie.h"

inline constexpr RKGUID IID_IRKVATimeMovie = RKMakeGUID("{05FA10FD-250D-4CC4-B04E-7B7B3A18982B}");

// Timing flags of an entry.
enum : uint32_t {
    RKVA_ENTRY_NESTED_LENGTH = 0x0001,
    RKVA_ENTRY_TAKES_NEXT = 0x0010, // read by the descriptions
    RKVA_ENTRY_NO_ADVANCE = 0x0020,
    RKVA_ENTRY_DRAWN = 0x0F00,
    RKVA_ENTRY_HOLD_START = 0x0200 | 0x0800,
    RKVA_ENTRY_HOLD_END = 0x0400 | 0x0800,
    RKVA_ENTRY_SET_MARK = 0x1000,
    RKVA_ENTRY_TO_MARK = 0x2000,
};

struct RKVAEntryInfo {
    uint32_t flags = 0x200;
    RKInterfacePtr<IRKUnknown> link;
    float duration = 0.0f;
    RKInterfacePtr<IRKGfxDisplayData> startData;
    RKInterfacePtr<IRKGfxDisplayData> endData;
};

class IRKVATimeMovie : public virtual IRKVAMovie {
public:
    virtual void AddTimedObject(IRKVAObject* object, const RKVAEntryInfo& info) = 0;
    virtual void AddStaticObject(IRKVAObject* object) = 0;
    virtual RKInterfacePtr<IRKVAMovie> Compile(const float* scale) = 0;
    virtual float ComputeTimes() = 0;
    virtual void SetLoop(bool loop) = 0;

protected:
    ~IRKVATimeMovie() = default;
};
