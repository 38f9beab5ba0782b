#pragma once
// Little-endian fields of trigger records. A mandatory field lets the
// stream's end-of-data failure through (it ends the list being read); an
// optional one takes its default.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXTriggerFields {

inline uint16_t Read16(RKFolderFile& file)
{
    uint8_t b[2];
    file.Read(b, 2);
    return uint16_t(b[0] | b[1] << 8);
}
inline int32_t Read32(RKFolderFile& file)
{
    uint8_t b[4];
    file.Read(b, 4);
    return int32_t(RKFileBytes::Get32(b));
}
inline uint8_t Read8(RKFolderFile& file)
{
    uint8_t b = 0;
    file.Read(&b, 1);
    return b;
}
inline PLXObjectCode ReadCode(RKFolderFile& file)
{
    uint8_t b[8];
    file.Read(b, 8);
    return PLXObjectCode::FromBytes(b);
}
template <class F, class T>
T Optional(F read, RKFolderFile& file, T fallback)
{
    try {
        return T(read(file));
    } catch (const RKFileNonFatalException&) {
        return fallback;
    }
}

} // namespace PLXTriggerFields
