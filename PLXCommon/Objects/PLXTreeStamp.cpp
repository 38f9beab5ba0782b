#include "PLXCommon/Objects/PLXTreeStamp.h"

std::atomic<uint64_t> PLXTreeStamp::s_stamp{1};
