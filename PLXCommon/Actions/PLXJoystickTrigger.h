#pragma once
// Starts an event on a joystick event (0x840001 to 0x840006): while active
// its host is registered with the player's joystick manager. Class code 3/119.
#include <cstdint>

#include "PLXCommon/Actions/PLXTrigger.h"

class PLXJoystickTrigger : public PLXTrigger {
public:
    PLXJoystickTrigger() : PLXTrigger(PLXObjectCode(3, 119, 0)) {}
    // A probe.
    explicit PLXJoystickTrigger(int32_t event) : PLXTrigger(PLXObjectCode(3, 119, 0)), m_event(event) {}
    PLXJoystickTrigger(const PLXJoystickTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXJoystickTrigger(*this); }
    void Activate(PLXActionList* actions, PLXActionHost* host) override;
    void Deactivate(PLXActionList* actions, PLXActionHost* host) override;

    int32_t GetEvent() const { return m_event; }

private:
    int32_t m_event = int32_t(0x840005);
};
