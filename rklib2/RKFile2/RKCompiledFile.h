#pragma once
// The container of every compiled publication and saved state: a header
// (format id, signature, version), a table of folder offsets, and the
// top-level folders, each a tree of keyed entries stored plain or as a
// compressed stream.
//
// Writing goes to a working file holding folder data only; Commit then
// writes the final file (header, table, the working file's bytes) under a
// temporary name beside the target and puts it in place only when it is
// complete.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "rklib2/RKFile2/IRKCompiledFile.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/RKFileFolderRead.h"
#include "rklib2/RKFile2/RKFileProgressHandler.h"
#include "rklib2/RKFile2/RKFileWriteHandler.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKFileFolder;
class RKFileFolderRead;
class RKFileStream;

// Storage of folder tables. A container is opened again and again (part
// files, page changes): each thread keeps the last large table's block for
// the next table of its size, so opening asks the general allocator for
// none. Entries are left unset where no value is given (the reader writes
// each before it is read).
struct RKCompiledFileTableAllocator {
    using value_type = uint32_t;
    template <class U>
    struct rebind {
        using other = RKCompiledFileTableAllocator;
    };
    static uint32_t* allocate(size_t n);
    static void deallocate(uint32_t* block, size_t n) noexcept;
    template <class U>
    static void construct(U* at)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... A>
    static void construct(U* at, A&&... a)
    {
        ::new (static_cast<void*>(at)) U(std::forward<A>(a)...);
    }
    bool operator==(const RKCompiledFileTableAllocator&) const { return true; }
    // Entries a thread's kept block holds (0: none; tests).
    static size_t KeptEntries() noexcept;
};

inline constexpr RKGUID CLSID_RKCompiledFile = RKMakeGUID("{8BB13864-3224-41E0-8F5C-1EBBB0D4A552}");
// Format ids: plain folders, and folders holding compressed streams.
inline constexpr RKGUID RK_CONTAINER_PLAIN = RKMakeGUID("{CC61D9D0-F52F-4FD8-90A6-78A813FF9E07}");
inline constexpr RKGUID RK_CONTAINER_COMPRESSED = RKMakeGUID("{2C97E018-26C6-4F4A-B884-56D19C68D2E3}");

// Open error numbers.
enum : int32_t {
    RK_CONTAINER_OK = 0,
    RK_CONTAINER_CANNOT_OPEN = 1,
    RK_CONTAINER_BAD_FORMAT = 2,
    RK_CONTAINER_BAD_SIGNATURE = 3,
    RK_CONTAINER_NO_VERSION = 4,
};

class RKCompiledFile : public RKUnknown,
                       public RKFolderFile,
                       public virtual IRKFileRead,
                       public virtual IRKCompiledFile {
public:
    RKCompiledFile();
    RKCompiledFile(IRKFile* file, uint32_t version, uint32_t signature);
    ~RKCompiledFile() override;

    // Answers IRKCompiledFile, IRKFileRead and IRKFileSeek.
    bool QueryInterface(RKREFIID iid, void** out) override;

    virtual void OpenFolderEx(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData, bool compressed);
    virtual void GetUncompressedLength(uint32_t* length);

    void Init(IRKFile* file, uint32_t version, uint32_t signature) override;

    // Reading checks the header and loads the folder table; writing starts
    // an empty table (replace creates the working file anew).
    bool Open(bool replace, bool create, bool streaming) override;
    bool Open(bool replace, bool create) override { return Open(replace, create, false); }
    void Close() override;
    void Write(const void* data, uint32_t length) override;
    void Read(void* data, uint32_t length) override;
    void ReadSome(void* data, uint32_t length, uint32_t* countRead) override;
    // At the top level the first four key bytes are the folder number.
    void OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData) override;
    // Inside an open folder; at the top level, as OpenFolder with the whole
    // key.
    void OpenFolderEitherKey(const void* key, uint32_t shortLength, uint32_t keyLength, bool inMemory,
                             bool openData) override;
    bool TryOpenFolder(const void* key, uint32_t keyLength, bool inMemory, bool openData) override;
    void CloseFolder() override;
    // With a folder open, its keys; at the top level, the numbers (as 4-byte
    // keys) of the folders present.
    bool FindFirstKey(void* key, uint32_t keyLength) override;
    bool FindNextKey(void* key, uint32_t keyLength) override;
    bool IsValid() override { return true; }
    uint32_t GetVersion() override { return m_version; }
    void GetDataLength(uint32_t* length) override;
    bool Seek(int32_t offset, uint32_t origin) override;
    void AddUse() override { ++m_useCount; }
    int32_t GetUseCount() override { return m_useCount; }
    bool IsFolderAvailable(uint32_t number) override;
    bool IsFolderMissing(uint32_t number) override;

    // IRKFileRead / IRKFileSeek faces.
    bool ReadExact(void* buffer, uint32_t count) override;
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    uint32_t Tell() override;
    // Reading, the bytes of the innermost open data block past its position
    // (GetDataLength less Tell, found without walking the open folders);
    // false when no folder read is open.
    bool GetDataLeft(uint32_t& left)
    {
        RKFileFolderRead* leaf = ReadLeaf();
        if (!leaf)
            return false;
        left = leaf->GetDataLeft();
        return true;
    }

    // Settings for the folders written from now on.
    void SetCompression(int32_t level, bool blocked);
    void SetBlocked(bool blocked) { m_blocked = blocked; }
    void ClearCompressionSettings()
    {
        m_level = 0;
        m_blocked = false;
    }
    void SetWriteHandler(RKFileWriteHandler* handler) { m_writeHandler = handler; }

    // Writes the final file at the target path from the working file (after
    // Close). False, leaving any file at the target as it was, when any
    // write or read fails.
    bool Commit(const char* targetPath, const char* workingPath, RKFileWriteHandler* handler, RKFileCopyProgress* progress);
    // Copies a top-level folder of another open container into this one
    // (open for writing) under a number of its own; answers the content length.
    uint32_t CopyFolder(RKCompiledFile* source, uint32_t sourceNumber, uint32_t targetNumber, RKFileCopyProgress* progress);
    // The open top-level folder's data block follows unbuffered.
    void BeginStreamedData(uint32_t length, RKFileProgressHandler* handler);

    // Containers read while they download.
    int32_t GetDownloadState(bool* finished);
    uint32_t GetFolderEnd(uint32_t number);

    int32_t GetOpenError() const { return m_error; }
    // The top-level folder now open (null when none), for tools that walk
    // its entries themselves.
    RKFileFolder* GetOpenFolder() const { return m_openFolder.get(); }
    bool IsOpen() const { return m_open; }
    bool IsWriteMode() const { return m_writeMode; }
    bool IsCompressed() const { return m_compressed; }
    bool HasWriteFailed() const { return m_writeFailed; }
    uint32_t GetSignature() const { return m_signature; }
    int32_t GetLevel() const { return m_level; }
    // The folder table as loaded (read mode) or being built (write mode).
    uint32_t GetTableCount() const { return m_count; }
    uint32_t GetTableEntry(uint32_t index) const { return index < m_count ? m_offsets[index] : 0xFFFFFFFFu; }
    // File position of the first byte of folder data (28 + 4 x N).
    uint64_t GetDataStart() const { return 28 + 4 * uint64_t(m_count); }

    // The largest top-level folder number a container takes.
    static constexpr uint32_t kMaxFolderNumber = 0xFFFFFF;

    static IRKUnknown* Create(void* argument);

private:
    void Reset();
    void GrowTable(uint32_t number);
    void OpenTopLevelForWriting(const void* key, uint32_t keyLength, bool compressed);
    void OpenTopLevelForReading(const void* key, uint32_t keyLength, bool inMemory, bool openData, bool compressed);
    bool NextTopLevelKey(void* key, uint32_t keyLength);
    void WriteMain(RKFileStream* stream, const void* data, uint32_t length);
    // Reading, the innermost open folder answers every read and key scan:
    // it is found once per open or close, not on every call.
    RKFileFolderRead* ReadLeaf();
    // Reading, the innermost open folder when it is known without a walk
    // (null otherwise); opens and closes then start from it, and the folder
    // each one leaves innermost is known at once and its record held for
    // ReadField from the first field on.
    RKFileFolderRead* KnownLeaf() const;
    // Makes the last folder of the path the known innermost one.
    void HoldPath();
    // The innermost open folder found by the walk, held the same way.
    void HoldFoundLeaf();
    // A read that the innermost folder, known and in memory, answers whole.
    bool ReadHeld(void* data, uint32_t length)
    {
        return m_open && !m_writeMode && !m_leafStale && m_leaf && m_leafTop == m_openFolder.get() &&
               m_leaf->ReadHeld(data, length);
    }
    // ReadHeld once the innermost folder is found again after a change.
    bool ReadHeldAfterChange(void* data, uint32_t length);

    std::unique_ptr<RKFileFolder> m_openFolder;
    RKFileFolderRead* m_leaf = nullptr;
    // Reading, the open folders from the top-level one to m_leaf, while
    // m_leaf is known.
    std::vector<RKFileFolderRead*> m_leafPath;
    const RKFileFolder* m_leafTop = nullptr;
    bool m_leafStale = true;
    bool m_writeMode = false;
    bool m_open = false;
    RKInterfacePtr<IRKFile> m_file;
    std::unique_ptr<RKFileStream> m_main;
    uint32_t m_scanNumber = 0; // next folder number of a top-level key scan
    uint32_t m_keyLength = 0;
    uint32_t m_version = 0;
    RKFileWriteHandler* m_writeHandler = nullptr;
    bool m_writeFailed = false;
    std::vector<uint32_t, RKCompiledFileTableAllocator> m_offsets;
    uint32_t m_count = 0;
    int32_t m_useCount = 0;
    uint32_t m_signature = 0;
    int32_t m_error = 0;
    bool m_compressed = false;
    int32_t m_level = 6;
    bool m_blocked = false;
};
