#pragma once
// Writing a file at its position.
#include "rklib2/RKFile2/IRKFileSeek.h"

inline constexpr RKGUID IID_IRKFileStreamWrite = RKMakeGUID("{03408CB7-6567-4F79-A888-7306D5B969E1}");

class IRKFileStreamWrite : public virtual IRKFileSeek, public virtual IRKFile {
public:
    // The written count always holds the bytes actually written, also when
    // the answer is false.
    virtual bool Write(const void* buffer, uint32_t count, uint32_t* countWritten) = 0;

protected:
    ~IRKFileStreamWrite() = default;
};
