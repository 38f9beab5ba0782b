#pragma once
// Reading a file at its position.
#include "rklib2/RKFile2/IRKFileSeek.h"

inline constexpr RKGUID IID_IRKFileRead = RKMakeGUID("{C8BBA997-EF8A-4555-B73B-DB3CCCD1A559}");

class IRKFileRead : public virtual IRKFileSeek {
public:
    // True only when the whole count was read (through the object's own Read).
    virtual bool ReadExact(void* buffer, uint32_t count)
    {
        uint32_t read = 0;
        return Read(buffer, count, &read) && read == count;
    }
    // A count of 0 with true means the end of the file.
    virtual bool Read(void* buffer, uint32_t count, uint32_t* countRead) = 0;

protected:
    ~IRKFileRead() = default;
};
