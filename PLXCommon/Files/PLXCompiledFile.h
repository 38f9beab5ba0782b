#pragma once
// A pooled handle on one part of a publication: the container over a file
// object of its own, so that no two readers share a file position.
#include "PLXCommon/Files/PLXFile.h"
#include "rklib2/RKFile2/RKCompiledFile.h"

class PLXCompiledFile : public RKCompiledFile {
public:
    PLXCompiledFile(IRKFile* file, uint32_t version, uint32_t signature) : RKCompiledFile(file, version, signature) {}
    PLXFile& GetFile() { return *this; }
};
