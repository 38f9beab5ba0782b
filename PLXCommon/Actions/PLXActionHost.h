#pragma once
// What an action list, its entries and its triggers run for: an object or a
// page instance that fires triggers into its own event list.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXRecursiveObjectContainer;
class PLXTrigger;

class PLXActionHost {
public:
    virtual ~PLXActionHost() = default;
    // The page instance that holds the host (the host itself for a page
    // instance), or null.
    virtual PLXRecursiveObjectContainer* GetPageInstance() = 0;
    // The host's own object code (what the self code 0/0/17 stands for).
    virtual PLXObjectCode GetHostObjectCode() = 0;
    // Fires a joystick probe for the event value (0x840001 to 0x840006).
    virtual void FireJoystickTrigger(int32_t value);
    // Runs the action list of every event whose triggers match the probe.
    virtual void FireTrigger(PLXTrigger* probe) = 0;
};
