#pragma once
// A drawable movie object: bounds, a layer, children drawn under the same
// chains, colour morphs (newest first), an attribute and two owner values.
#include <list>
#include <vector>

#include "vanim/IRKDrawAttribute.h"
#include "vanim/RKVAObject.h"


class RKVADrawObject : public RKVAObject, public virtual IRKVADrawObject {
public:
    RKVADrawObject() = default;
    ~RKVADrawObject() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKFloatRect* GetBounds() override { return &m_bounds; }
    int32_t GetLayer() override { return m_layer; }
    void SetLayer(int32_t layer) override { m_layer = layer; }
    void AddChild(const RKInterfacePtr<IRKVAObject>& child) override;
    RKVAPosition GetFirstChildPosition() override { return m_children.empty() ? 0 : 1; }
    IRKVAObject* GetNextChild(RKVAPosition& position) override;
    void SetAttribute(const RKInterfacePtr<IRKUnknown>& attribute) override;
    const RKInterfacePtr<IRKUnknown>* GetAttribute() override { return &m_attribute; }
    void AddMorph(IRKVAMorphBase* morph) override;
    void SetOwnerValues(intptr_t b, const intptr_t& a) override
    {
        m_ownerB = b;
        m_ownerA = a;
    }
    intptr_t GetOwnerValues(intptr_t* a) override
    {
        if (a)
            *a = m_ownerA;
        return m_ownerB;
    }

    virtual void DrawChildren(IRKGfxDrawTarget* target, const RKGfxTransformChain* local,
                              const RKGfxTransformChain* parent, RKGfxPolygonDrawData* data);

    const std::list<RKInterfacePtr<IRKVAMorphBase>>& GetMorphs() const { return m_morphs; }
    IRKDrawAttributeState* GetAttributeState() const { return m_attributeState.Get(); }
    int32_t GetChildCount() const { return int32_t(m_children.size()); }

protected:
    RKFloatRect m_bounds;
    std::vector<RKInterfacePtr<IRKVAObject>> m_children;
    int32_t m_layer = 0;
    RKInterfacePtr<IRKUnknown> m_attribute;
    RKInterfacePtr<IRKDrawAttributeState> m_attributeState;
    std::list<RKInterfacePtr<IRKVAMorphBase>> m_morphs;
    intptr_t m_ownerA = 0;
    intptr_t m_ownerB = 0;
};
