#pragma once
// Where a resource's bytes come from: a folder of one of the publication's
// compiled files, or a file outside it.
#include <cstdint>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXResourceFile {
public:
    virtual ~PLXResourceFile() = default;
    // Makes the data readable from its start; with the check, data that
    // has not arrived yet fails the open.
    virtual bool Open(bool checkAvailability) = 0;
    virtual void Close() = 0;
    virtual bool Read(void* buffer, uint32_t count, uint32_t* countRead) = 0;
    virtual bool Seek(int32_t offset, uint32_t origin) = 0;
    virtual void GetLength(uint32_t* length) = 0;
    virtual bool IsAvailable() = 0;
    virtual bool IsSameFile(PLXResourceFile* other) = 0;
    virtual void GetIdentifier(PLXResourceIdentifier& out) = 0;
    // Whether the source now differs from the one opened.
    virtual bool HasChanged() { return false; }
};
