#pragma once
// Moving the position of a file.
#include <cstdint>

#include "rklib2/RKFile2/IRKFile.h"

inline constexpr RKGUID IID_IRKFileSeek = RKMakeGUID("{B8BD9B46-2143-4F0F-9A0A-E15CC7282CAC}");

class IRKFileSeek : public virtual IRKUnknown {
public:
    // Origins RK_SEEK_SET, RK_SEEK_CUR, RK_SEEK_END. From the start the
    // distance counts as unsigned, so that the whole 32-bit range is reached
    // (an embedded file's distance stays signed: it starts inside its host).
    virtual bool Seek(int32_t distance, uint32_t origin) = 0;
    // The position; RK_FILE_NO_POSITION when the file is not open.
    virtual uint32_t Tell() = 0;

protected:
    ~IRKFileSeek() = default;
};
