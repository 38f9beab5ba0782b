#pragma once
// A file named by a path (a disk path or, for internet files, a URL).
#include "rklib2/RKFile2/IRKFile.h"
#include "rklib2/RKUtil2/RKString.h"

inline constexpr RKGUID IID_IRKFileExternal = RKMakeGUID("{D5BA26E1-FC77-4C3C-9FB4-69BC0F314411}");

class IRKFileExternal : public virtual IRKFile {
public:
    virtual void GetPath(RKString& path) = 0;
    // Answers the length of the stored path.
    virtual uint32_t SetPath(const char* path) = 0;
    // Seconds since 1 January 1970; 0 when it cannot be had.
    virtual uint32_t GetModificationTime() = 0;
    virtual bool Exists() = 0;
    virtual bool IsSameFile(IRKFile* other) = 0;

protected:
    ~IRKFileExternal() = default;
};
