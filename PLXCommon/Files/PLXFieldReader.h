#pragma once
// Little-endian fields of a record, one read each, and the form every
// optional field takes: the value, or the given default when the record
// ends before it.
#include <cstdint>
#include <cstring>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

class PLXFieldReader {
public:
    static uint8_t U8(RKFolderFile& f)
    {
        uint8_t b;
        f.ReadField(&b, 1);
        return b;
    }
    static uint16_t U16(RKFolderFile& f)
    {
        uint8_t b[2];
        f.ReadField(b, 2);
        return uint16_t(b[0] | b[1] << 8);
    }
    static uint32_t U32(RKFolderFile& f)
    {
        uint8_t b[4];
        f.ReadField(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    static int32_t I32(RKFolderFile& f) { return int32_t(U32(f)); }
    static double F64(RKFolderFile& f)
    {
        uint8_t b[8];
        f.ReadField(b, 8);
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | b[i];
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    static PLXObjectCode Code(RKFolderFile& f)
    {
        uint8_t b[8];
        f.ReadField(b, 8);
        return PLXObjectCode::FromBytes(b);
    }

    template <class T, class F>
    static T Or(F read, T missing)
    {
        try {
            return read();
        } catch (const RKFileNonFatalException&) {
            return missing;
        }
    }
};
