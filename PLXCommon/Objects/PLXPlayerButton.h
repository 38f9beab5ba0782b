#pragma once
// The button the class registry creates.
#include "PLXCommon/Objects/PLXButton.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

using PLXPlayerButton = PLXPlayerKind<PLXButton, PLXButton::PLXButtonProperties>;
