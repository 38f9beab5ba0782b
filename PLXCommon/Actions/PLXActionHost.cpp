#include "PLXCommon/Actions/PLXActionHost.h"

#include "PLXCommon/Actions/PLXJoystickTrigger.h"

void PLXActionHost::FireJoystickTrigger(int32_t value)
{
    PLXJoystickTrigger probe(value);
    FireTrigger(&probe);
}
