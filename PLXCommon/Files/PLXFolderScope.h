#pragma once
// One nested record of a publication stream, open for the scope's life:
// closed by the destructor exactly when the open succeeded.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"

class RKFolderFile;

class PLXFolderScope {
public:
    explicit PLXFolderScope(RKFolderFile& file) : m_file(file) {}
    ~PLXFolderScope();
    PLXFolderScope(const PLXFolderScope&) = delete;
    PLXFolderScope& operator=(const PLXFolderScope&) = delete;

    // Passes the arguments to the stream; a failure propagates and leaves
    // the scope closed.
    void Open(const void* key, uint32_t keyLength, bool create = false, bool inMemory = false, bool openData = true);
    // For reading: as Open, false (the scope left closed) where no record
    // has the key.
    bool TryOpen(const void* key, uint32_t keyLength, bool inMemory = false, bool openData = true);
    // The next record whatever its key.
    void OpenNext() { Open(nullptr, 0); }
    // A record named by four characters ("ADDR").
    void OpenTag(const char (&tag)[5]) { Open(tag, 4); }
    // The next record keyed by the code: its first keyLength bytes (4: kind
    // and class id, whatever the unique number; 8: the exact code), or in a
    // text-keyed stream the first 2 x keyLength characters of its text form.
    // A class code (kind 3, unique number 0) finds its record under either
    // length, whatever keyLength.
    void OpenObjectChunk(const PLXObjectCode& code, int32_t keyLength = 8, bool create = false, bool inMemory = false,
                         bool openData = true);
    void Close();

    bool IsOpen() const { return m_open != 0; }
    RKFolderFile& GetFile() { return m_file; }

private:
    RKFolderFile& m_file;
    uint32_t m_open = 0;
};
