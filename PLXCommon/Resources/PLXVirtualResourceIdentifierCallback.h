#pragma once
// What the owner of a variable-bound resource name offers it: word of a
// change in a variable the name used, and the scope to look variables up in.
class PLXScriptGlobalObject;
class PLXVirtualResourceIdentifier;

class PLXVirtualResourceIdentifierCallback {
public:
    virtual void OnResourceIdentifierChanged(PLXVirtualResourceIdentifier* identifier) = 0;
    // The variable scope for the owner, or null.
    virtual PLXScriptGlobalObject* GetScope() = 0;

protected:
    ~PLXVirtualResourceIdentifierCallback() = default;
};
