#pragma once
// The file extension (no dot) that tells outside players a resource's kind,
// for the temporary copies of resources.
#include <cstdint>

const char* PLXResourceTypeExtension(int32_t type);
