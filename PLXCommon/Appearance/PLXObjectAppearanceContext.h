#pragma once
// One complete look of an object: its drawables, each tagged with the id of
// its role. A look copied from another shares the other's drawables until
// it is given one of its own for an id.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKGUID.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKGfxGetObjectSize;
class IRKGfxObject;
class PLXObjectContext;

class PLXObjectAppearanceContext : public RKUnknown {
public:
    explicit PLXObjectAppearanceContext(PLXObjectContext* owner);
    // A copy of the base: the same drawables, inactive.
    explicit PLXObjectAppearanceContext(PLXObjectAppearanceContext* base);
    ~PLXObjectAppearanceContext() override;

    void Activate();
    void Deactivate();
    bool IsActive() const { return m_activeCount != 0; }
    // Releases every drawable.
    void ReleaseAll();

    bool CreateGfxObject(RKREFCLSID classId, RKREFIID iid, void** out, int32_t id, bool outer);
    bool CreateGfxObjectSized(RKREFCLSID classId, RKREFIID iid, void** out, int32_t id,
                              IRKGfxGetObjectSize* sizeSource);
    bool AddGfxObject(IRKGfxObject* drawable, int32_t id, bool outer);
    bool InitGfxObject(IRKGfxObject* drawable, int32_t id, IRKGfxGetObjectSize* sizeSource);
    // Puts the drawable in place of this look's drawables of the id, and in
    // the dependents that still share the one taken out.
    bool ReplaceGfxObject(IRKGfxObject* drawable, int32_t id, IRKGfxObject* expected);
    bool FindGfxObject(int32_t id, RKInterfacePtr<IRKGfxObject>& out);
    // Found, or (with create) the standard drawable of the id made and given
    // to the dependents that have none of that id.
    bool EnsureGfxObject(int32_t id, RKInterfacePtr<IRKGfxObject>& out, bool create);
    void AddIfMissing(IRKGfxObject* drawable, bool propagate);
    void RemoveGfxObject(int32_t id, bool restore, bool propagate);
    void RemoveSharedGfxObject(IRKGfxObject* drawable, bool restore, bool propagate);
    void SetGfxObjectOffset(const RKFloatPoint& point, int32_t id);
    void ShowGfxObject(int32_t id);
    void HideGfxObject(int32_t id);

    void AddDependent(PLXObjectAppearanceContext* c) { m_dependents.push_back(c); }
    void RemoveDependent(PLXObjectAppearanceContext* c);
    const std::vector<RKInterfacePtr<IRKGfxObject>>& GetDrawables() const { return m_drawables; }
    PLXObjectAppearanceContext* GetBase() const { return m_base.Get(); }
    PLXObjectContext* GetOwner() const { return m_owner.Get(); }

private:
    // Takes the drawable out of the list (the caller's reference stays).
    void TakeOut(size_t at);
    void HideTimes(IRKGfxObject* drawable, int32_t times);
    void ShowTimes(IRKGfxObject* drawable, int32_t times);
    void Append(IRKGfxObject* drawable) { m_drawables.emplace_back(drawable); }

    RKInterfacePtr<PLXObjectContext> m_owner;
    RKInterfacePtr<PLXObjectAppearanceContext> m_base;
    std::vector<RKInterfacePtr<IRKGfxObject>> m_drawables;
    std::vector<PLXObjectAppearanceContext*> m_dependents;
    int32_t m_activeCount = 0;
};
