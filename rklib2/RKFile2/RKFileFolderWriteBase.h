#pragma once
// A folder being written.
#include "rklib2/RKFile2/RKFileFolder.h"

class RKFileFolderWriteBase : public RKFileFolder {
public:
    explicit RKFileFolderWriteBase(RKFileStream* stream) : RKFileFolder(stream) {}

    // Completes the folder's bytes and answers their length.
    virtual uint32_t Finish() = 0;
};
