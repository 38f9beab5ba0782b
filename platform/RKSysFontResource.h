#pragma once
// Fonts the program adds for itself (AddFontMemResourceEx, AddFontResource):
// handed to the layer's font lookup, so that device-context text finds them
// by family name ahead of the configured faces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The memory entry point, as a library lookup would find it; null when
// RK_NO_MEMORY_FONTS is set (tests of the file route).
using RKSysAddFontMemResourceExProc = void* (*)(const void* data, uint32_t size, void* reserved, uint32_t* fonts);
RKSysAddFontMemResourceExProc RKSysGetAddFontMemResourceEx();
// A handle (non-null) when FreeType read at least one face from the bytes.
void* RKSysAddFontMemResourceEx(const void* data, uint32_t size, void* reserved, uint32_t* fonts);
// Makes the pages of bytes from..from+count of the vector's room (reserved,
// not yet filled) present in one step before the font's bytes are read
// there: filling fresh memory page by page costs far more than the copy
// itself. Nothing beyond the room is touched.
void RKSysPrefaultFontBytes(std::vector<uint8_t>& bytes, size_t from, size_t count);
// As RKSysAddFontMemResourceEx, keeping a share of the bytes instead of a
// copy: they must not change afterwards.
void* RKSysAddFontMemResourceShared(std::shared_ptr<std::vector<uint8_t>> bytes, uint32_t* fonts);
// The number of faces added from the font file (ANSI path), 0 on failure.
int32_t RKSysAddFontResource(const char* path);
bool RKSysRemoveFontResource(const char* path);
