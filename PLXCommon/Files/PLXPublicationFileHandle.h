#pragma once
// A hold on one pooled handle of a part of the publication (part 0 is the
// main file): taken from the application's pool by Open, given back by
// Close or the destructor.
#include <cstdint>

#include "PLXCommon/Files/PLXFile.h"

class PLXCompiledFile;

class PLXPublicationFileHandle {
public:
    explicit PLXPublicationFileHandle(int32_t part) : m_part(part) {}
    ~PLXPublicationFileHandle() { Close(); }
    PLXPublicationFileHandle(const PLXPublicationFileHandle&) = delete;
    PLXPublicationFileHandle& operator=(const PLXPublicationFileHandle&) = delete;

    // Takes a handle of the part; with wait false an unfinished download
    // gives none at once. False when there is no pool or no handle. A
    // handle held from before is given back first.
    bool Open(bool wait);
    // The record stream of the held handle, or null.
    PLXFile* GetReader() const;
    PLXCompiledFile* GetCompiledFile() const { return m_handle; }
    void Close();

    int32_t GetPart() const { return m_part; }
    bool IsOpen() const { return m_handle != nullptr; }

private:
    PLXCompiledFile* m_handle = nullptr;
    int32_t m_part;
};
