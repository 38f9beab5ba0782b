#pragma once
// Animation descriptions: steps handed to groups of movie objects in a
// chosen order, cycling from object to object, with their colour morphs and
// measured durations, added to each group's time movie; and the global
// description that bundles one appearance's descriptions.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"
#include "vanim/IRKVATimeMovie.h"

inline constexpr RKGUID IID_IRKVAVectorAnimationDescription = RKMakeGUID("{8DFEFAEC-19E3-46BA-89FC-320E314DE6D8}");
inline constexpr RKGUID IID_IRKVAVectorAnimationGlobalDescription =
    RKMakeGUID("{AE28EF54-0763-41C3-B84C-FDDC91D487C8}");

// Where Apply places each object (its own storage, valid during Apply) and
// three rectangles the caller sets that the display data may refer to.
struct RKVAObjectPlacement {
    RKFloatPoint* position = nullptr;
    RKFloatRect* rect = nullptr;
    RKFloatRect* rects[3] = {nullptr, nullptr, nullptr};
};

// Visiting orders; others go forward.
enum : int32_t { kRKVAOrderForward = 0, kRKVAOrderBackward = 1, kRKVAOrderShuffled = 2 };

class IRKVAVectorAnimationDescription : public virtual IRKUnknown {
public:
    virtual void BeginGroup(const RKInterfacePtr<IRKVATimeMovie>& target) = 0;
    virtual void Apply(RKVAObjectPlacement* placement) = 0;
    virtual void AddObject(const RKInterfacePtr<IRKVAObject>& object) = 0;
    virtual void AddStep(const RKVAEntryInfo& step) = 0;
    virtual int32_t GetStepCount() = 0;
    virtual RKVAPosition GetFirstStepPosition() = 0;
    virtual RKVAEntryInfo* GetNextStep(RKVAPosition& position) = 0;
    virtual void SetName(const RKString& name) = 0;
    virtual RKString* GetName() = 0;
    virtual void SetOrder(int32_t order) = 0;
    virtual int32_t GetOrder() = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool GetLoop() = 0;
    // Drops the groups begun and not applied: a builder that gives up
    // before Apply leaves nothing for the next build to find.
    virtual void DropGroups() = 0;

protected:
    ~IRKVAVectorAnimationDescription() = default;
};

class IRKVAVectorAnimationGlobalDescription : public virtual IRKUnknown {
public:
    virtual void SetDescription(const RKInterfacePtr<IRKVAVectorAnimationDescription>& description,
                                int32_t index) = 0;
    virtual RKInterfacePtr<IRKVAVectorAnimationDescription>* GetDescription(
        RKInterfacePtr<IRKVAVectorAnimationDescription>* out, int32_t index) = 0;
    virtual void SetName(const RKString& name) = 0;
    virtual RKString* GetName() = 0;
    virtual void SetValue(int32_t value) = 0;
    virtual int32_t GetValue() = 0;
    virtual int32_t GetCount() = 0;
    virtual void SetFlag(bool flag) = 0;
    virtual bool GetFlag() = 0;

protected:
    ~IRKVAVectorAnimationGlobalDescription() = default;
};
