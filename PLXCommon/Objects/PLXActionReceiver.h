#pragma once
// Base of everything object actions can be addressed to. A registered
// receiver is found in the player's table by its own, view and page codes.
#include <cstdint>

#include "PLXCommon/Objects/PLXFileObject.h"

class PLXObjectAction;
class PLXViewContext;

class PLXActionReceiver : public PLXFileObject {
public:
    explicit PLXActionReceiver(const PLXObjectCode& code) : PLXFileObject(code) {}
    explicit PLXActionReceiver(const PLXCodedObject& other) : PLXFileObject(other) {}
    PLXActionReceiver(const PLXActionReceiver& other) : PLXFileObject(other.GetObjectCode()) {}
    ~PLXActionReceiver() override;

    // Handles an action addressed here; 0 when not handled.
    virtual int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context);
    virtual PLXObjectCode GetViewCode() const { return PLXObjectCode::Zero(); }
    virtual PLXObjectCode GetPageCode() const { return PLXObjectCode::Zero(); }

    // Into the current application's table, once.
    void Register();
    void Unregister();
    bool IsRegistered() const { return m_registered != 0; }

private:
    uint32_t m_registered = 0;
};
