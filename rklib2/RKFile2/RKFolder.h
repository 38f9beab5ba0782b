#pragma once
// One level of the record tree inside a compiled container: a run of
// entries (a 32-bit entry word, an optional key, the entry's bytes, which
// are a folder one level down), then at most one data block, the folder's
// own bytes. Calls go to the innermost open folder.
#include <cstdint>

#include "rklib2/RKFile2/IRKFile.h"

// Entry word bits.
inline constexpr uint32_t RK_ENTRY_LENGTH_MASK = 0x3FFFFFFF;
inline constexpr uint32_t RK_ENTRY_NO_KEY = 0x40000000;
inline constexpr uint32_t RK_ENTRY_DATA_BLOCK = 0x80000000;

class RKFolder {
public:
    RKFolder() = default;
    RKFolder(const RKFolder&) = delete;
    RKFolder& operator=(const RKFolder&) = delete;
    virtual ~RKFolder() = default;

    virtual void CloseData() = 0;
    virtual void Write(const void* data, uint32_t length) = 0;
    virtual void Read(void* data, uint32_t length, uint32_t* countRead) = 0;
    virtual bool FindFirstKey(void* key, uint32_t keyLength) = 0;
    virtual bool FindNextKey(void* key, uint32_t keyLength) = 0;
    virtual void OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData) = 0;
    // For reading: the next entry whose stored key is either the first
    // shortLength bytes of key or all keyLength of them. A folder that keeps
    // one key form answers as OpenFolder with the whole key.
    virtual void OpenFolderEitherKey(const void* key, uint32_t shortLength, uint32_t keyLength, bool inMemory,
                                     bool openData)
    {
        (void)shortLength;
        OpenFolder(key, keyLength, false, inMemory, openData);
    }
    // True when a folder below this one was closed.
    virtual bool CloseFolder() = 0;
    virtual uint32_t GetDataLength() = 0;
    virtual uint32_t GetUncompressedLength() { return GetDataLength(); }
    virtual bool Seek(int32_t offset, uint32_t origin) = 0;
    virtual uint32_t Tell() { return RK_FILE_NO_POSITION; }
    virtual bool Reserved1() { return false; }
    virtual uint32_t Reserved2() { return 0; }
};
