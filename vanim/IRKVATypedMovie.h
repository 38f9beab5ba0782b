#pragma once
// A movie with a type code (stored only), and the binding of a global
// description to one value.
#include <cstdint>

#include "vanim/IRKVADescriptions.h"
#include "vanim/IRKVAMovie.h"

inline constexpr RKGUID IID_IRKVATypedMovie = RKMakeGUID("{0A015DCB-72BC-4439-8DAC-DDF2B5E43A0E}");
inline constexpr RKGUID IID_IRKVAVectorAnimationInstance = RKMakeGUID("{FDCB8D23-20E7-4A96-ABF3-81DB56BD1495}");

class IRKVATypedMovie : public virtual IRKVAMovie {
public:
    virtual int32_t GetType() = 0;
    virtual void SetType(int32_t type) = 0;

protected:
    ~IRKVATypedMovie() = default;
};

// The creation argument of an instance: a pointer and a float, whole on
// every side.
struct RKVAVectorAnimationInstanceArgument {
    IRKVAVectorAnimationGlobalDescription* description = nullptr;
    float value = 0.0f;
};

class IRKVAVectorAnimationInstance : public virtual IRKUnknown {
public:
    virtual RKInterfacePtr<IRKVAVectorAnimationGlobalDescription> GetDescription() = 0;
    virtual RKInterfacePtr<IRKVAVectorAnimationInstance> Clone() = 0;
    virtual void SetValue(float value) = 0;
    virtual float GetValue() = 0;

protected:
    ~IRKVAVectorAnimationInstance() = default;
};
