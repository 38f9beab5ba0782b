#pragma once
// A path split into drive, directory, file name and extension, each in a
// fixed field as the runtime library's path splitting defines them.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class RKSplitPath {
public:
    RKSplitPath();

    // Fills the four fields from the path; a null path leaves them empty.
    // A part that does not fit its field leaves all four empty and returns
    // false: a cut directory would name a different folder.
    bool Split(const char* path);

    // The drive followed by the directory, as a new string.
    RKString GetFolder() const;

    char drive[3];       // "C:"
    char directory[256]; // with its trailing separator
    char fileName[256];  // without the extension
    char extension[256]; // with its leading dot

private:
    void Clear();
};
