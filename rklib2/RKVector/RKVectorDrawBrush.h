#pragma once
#include <memory>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKVectorDrawBrush.h"

class RKVectorDrawBrush : public RKUnknown, public virtual IRKVectorDrawBrush {
public:
    RKVectorDrawBrush();
    ~RKVectorDrawBrush() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKInterfacePtr<IRKVectorBrushProperties>& GetProperties() override { return m_properties; }
    void SetProperties(const RKInterfacePtr<IRKVectorBrushProperties>& properties) override
    {
        m_properties = properties;
    }
    RKInterfacePtr<IRKGfxFill>* GetFill() override { return m_fill.get(); }
    RKInterfacePtr<IRKGfxFill>* GetFillAgain() override { return m_fill.get(); }
    void SetFill(const RKInterfacePtr<IRKGfxFill>& fill) override { *m_fill = fill; }
    void CopyFillFrom(const RKInterfacePtr<IRKVectorDrawBrush>& other) override;
    void GetOutline(RKInterfacePtr<IRKPolygon>& output, const RKInterfacePtr<IRKPolygon>& input) override
    {
        output = input;
    }

private:
    std::unique_ptr<RKInterfacePtr<IRKGfxFill>> m_fill;
    RKInterfacePtr<IRKVectorBrushProperties> m_properties;
};

IRKUnknown* RKCreateVectorDrawBrush(void* argument);
