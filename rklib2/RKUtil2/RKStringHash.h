#pragma once
// The base library's hash: from 0, h = 2 * h + byte for each byte, unsigned
// 32-bit. A text hashes its bytes up to the NUL; a 32-bit key its four
// bytes, lowest first.
#include <cstddef>
#include <cstdint>

uint32_t RKStringHash(const char* text);
uint32_t RKStringHash(const void* bytes, size_t count);
uint32_t RKStringHashKey(uint32_t key);
