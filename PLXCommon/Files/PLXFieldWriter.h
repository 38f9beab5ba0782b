#pragma once
// Little-endian fields of a record, one write each: the counterpart of
// PLXFieldReader.
#include <cstdint>
#include <cstring>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFolderFile.h"

class PLXFieldWriter {
public:
    static void U16(RKFolderFile& f, uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        f.Write(b, 2);
    }
    static void U32(RKFolderFile& f, uint32_t v)
    {
        uint8_t b[4];
        RKFileBytes::Put32(b, v);
        f.Write(b, 4);
    }
    static void F64(RKFolderFile& f, double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        U32(f, uint32_t(bits));
        U32(f, uint32_t(bits >> 32));
    }
    static void Code(RKFolderFile& f, const PLXObjectCode& code)
    {
        uint8_t b[8];
        code.ToBytes(b);
        f.Write(b, 8);
    }
};
