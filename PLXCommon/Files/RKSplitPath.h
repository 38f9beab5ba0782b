#pragma once
// A path split the runtime library's way: drive ("C:"), directory (to the
// last "\" or "/", kept), file name and extension (from the last dot of the
// last part, kept). Each field is cut to its size.
#include "rklib2/RKUtil2/RKString.h"

class RKSplitPath {
public:
    RKSplitPath() { Clear(); }

    // A null path gives four empty fields.
    void Split(const char* path);
    RKString GetDrive() const { return RKString(drive); }

    char drive[3];
    char directory[256];
    char fileName[256];
    char extension[256];

private:
    void Clear();
};
