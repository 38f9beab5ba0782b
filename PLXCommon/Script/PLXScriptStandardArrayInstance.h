#pragma once
// A script array made for a variable stored as null: assignments to its
// elements are told to the listeners of each element.
#include <vector>

#include "PLXCommon/Script/PLXScriptNameTable.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptStandardArrayInstance.h"

class PLXArrayElementListener;

class PLXScriptStandardArrayInstance : public RKScriptStandardArrayInstance {
public:
    explicit PLXScriptStandardArrayInstance(const RKString& name);
    ~PLXScriptStandardArrayInstance() override;

    bool Put(const RKString& name, const RKScriptValue& value) override;

    void AddElementListener(const RKString& element, PLXArrayElementListener* listener);
    void RemoveElementListener(const RKString& element, PLXArrayElementListener* listener);

    const RKString& GetName() const { return m_name; }

private:
    PLXScriptNameTable<std::vector<PLXArrayElementListener*>> m_listeners;
    RKString m_name;
};
