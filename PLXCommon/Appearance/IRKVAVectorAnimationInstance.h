#pragma once
// A vector animation ready to be turned into a movie: a global description
// and its length, given at creation.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKVAVectorAnimationGlobalDescription;

inline constexpr RKGUID IID_IRKVAVectorAnimationInstance = RKMakeGUID("{FDCB8D23-20E7-4A96-ABF3-81DB56BD1495}");
inline constexpr RKGUID CLSID_RKVAVectorAnimationInstance = RKMakeGUID("{33C1607C-6290-4B29-818C-D406F287391B}");

// The creation argument of an instance.
struct RKVAVectorAnimationInstanceArgument {
    IRKVAVectorAnimationGlobalDescription* global = nullptr;
    int32_t durationMs = 0;
};

class IRKVAVectorAnimationInstance : public virtual IRKUnknown {
public:
    virtual IRKVAVectorAnimationGlobalDescription* GetGlobalDescription() = 0;
    virtual int32_t GetDuration() = 0;

protected:
    ~IRKVAVectorAnimationInstance() = default;
};
