#pragma once
// Walking the object records of the folder that is current in a
// publication stream, and the 16-character text form of their keys.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"

class RKFolderFile;

namespace PLXObjectCodeWalk {

// Whether the stream's folders key records by raw code bytes (the compiled
// container does) rather than by their 16-character text.
bool HasRawKeys(RKFolderFile& file);

// 1 and the first (next) record's code, or 0 when there is none (no more).
// Size 4 walks records keyed by kind and class id only (data records).
int32_t FindFirstObjectCode(RKFolderFile& file, PLXObjectCode& code, uint32_t size = 8);
int32_t FindNextObjectCode(RKFolderFile& file, PLXObjectCode& code, uint32_t size = 8);

} // namespace PLXObjectCodeWalk

// "%04X%04X%08X" (upper-case digits) back to a code; any other character
// gives the null code.
PLXObjectCode PLXObjectCodeFromText(const char* text);
