#pragma once
// The scroll bar the class registry creates.
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Objects/PLXScrollbar.h"

using PLXPlayerScrollbar = PLXPlayerKind<PLXScrollbar, PLXScrollbar::PLXScrollbarProperties>;
