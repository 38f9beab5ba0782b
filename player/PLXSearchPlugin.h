#pragma once
// The player's side of the search plug-in: the result callback it hands the
// searcher (the interface itself is shared with the script's search object).
#include <cstdint>

#include "PLXCommon/Player/PLXSearchPlugin.h"

int32_t PLXSearchResultCallback(const int32_t* record);
