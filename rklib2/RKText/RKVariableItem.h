#pragma once
// Runs whose characters show a variable's value: an engine run and a GDI
// run with the variable's id. They never merge with a neighbour.
#include <cstdint>

#include "rklib2/RKText/IRKVariableItem.h"
#include "rklib2/RKText/RKGDITextItem.h"
#include "rklib2/RKText/RKTextItem2.h"

class RKVariableItem : public RKTextItem2, public virtual IRKVariableItem {
public:
    RKVariableItem() = default;
    explicit RKVariableItem(IRKTextItem2* source);
    RKVariableItem(IRKTextItem2* source, bool withText);
    bool QueryInterface(RKREFIID iid, void** out) override;
    void SetVariableId(int32_t id) override { m_variableId = id; }
    int32_t GetVariableId() override { return m_variableId; }
    bool MergeWith(IRKTextItem2* other) override;
    IRKTextItem2* Clone(bool withText) override;

private:
    int32_t m_variableId = 0;
};

class RKGDIVariableItem : public RKGDITextItem, public virtual IRKVariableItem {
public:
    RKGDIVariableItem() = default;
    explicit RKGDIVariableItem(IRKTextItem2* source);
    RKGDIVariableItem(IRKTextItem2* source, bool withText);
    bool QueryInterface(RKREFIID iid, void** out) override;
    void SetVariableId(int32_t id) override { m_variableId = id; }
    int32_t GetVariableId() override { return m_variableId; }
    bool MergeWith(IRKTextItem2* other) override;
    IRKTextItem2* Clone(bool withText) override;

private:
    int32_t m_variableId = 0;
};
