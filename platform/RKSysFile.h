#pragma once
// An open disk file, shaped after the original system's file handle calls
// (CreateFile, ReadFile, WriteFile, SetFilePointer, GetFileSize,
// FlushFileBuffers, SetEndOfFile), with 64-bit positions and sizes.
//
// Sharing: the share mode of each open is enforced between the handles of
// this process as the original system does (an open whose access another
// handle does not share, or that refuses an access another handle has, fails
// with EBUSY). Between processes it is advisory, through flock: an open that
// shares nothing, or that writes and refuses other writers, takes an
// exclusive lock; one that refuses other writers takes a shared lock.
// Failures answer false (or -1) and set the last error to an errno value.
#include <cstdint>
#include <string>

#include "platform/RKSysAccessRights.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysPath.h"

enum : uint32_t {
    RK_FILE_SHARE_READ = 0x00000001,
    RK_FILE_SHARE_WRITE = 0x00000002,
    RK_FILE_SHARE_DELETE = 0x00000004, // accepted; files can always be deleted here

    RK_CREATE_NEW = 1,        // fails with EEXIST when the file exists
    RK_CREATE_ALWAYS = 2,     // creates or truncates
    RK_OPEN_EXISTING = 3,     // fails with ENOENT when the file is missing
    RK_OPEN_ALWAYS = 4,       // opens or creates
    RK_TRUNCATE_EXISTING = 5, // needs RK_GENERIC_WRITE

    RK_FILE_BEGIN = 0,
    RK_FILE_CURRENT = 1,
    RK_FILE_END = 2,
};

class RKSysFile {
public:
    RKSysFile() = default;
    ~RKSysFile(); // closes
    RKSysFile(const RKSysFile&) = delete;
    RKSysFile& operator=(const RKSysFile&) = delete;
    RKSysFile(RKSysFile&& other) noexcept;
    RKSysFile& operator=(RKSysFile&& other) noexcept;

    // CreateFile. A handle that is open is closed first. A new file gets the
    // permissions 0666 less the umask (0444 with RK_FILE_ATTRIBUTE_READONLY).
    // Folders cannot be opened (EISDIR). RK_CREATE_ALWAYS and RK_OPEN_ALWAYS
    // leave EEXIST as the last error when the file was there already, 0 when
    // it was made. The existing file is truncated only once the open is known
    // to be allowed.
    bool Create(RKSysPathArg path, uint32_t access, uint32_t shareMode, uint32_t disposition,
                uint32_t attributes = 0);
    // Takes over an open descriptor (a temporary file made elsewhere); on
    // failure the descriptor stays the caller's.
    bool Attach(int descriptor, uint32_t access, uint32_t shareMode, std::string nativePath = {});
    // As Create(path, RK_GENERIC_READ, RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE,
    // RK_OPEN_EXISTING) for a file opened and closed for every read: once
    // closed, the descriptor waits in a small pool of the process, and the
    // next such open of the path takes it back while the path still names
    // that file unchanged (its device, inode, size, times, mode and owner,
    // one stat instead of an open, a stat and a close). Reads through a
    // descriptor always see the file as it is now; a file replaced, removed
    // or changed is opened afresh.
    bool OpenToReadKept(RKSysPathArg path);
    bool IsOpen() const { return m_fd >= 0; }
    // CloseHandle; true when there was nothing to close.
    bool Close();

    // ReadFile: reads until the count or the end of the file; true with a
    // count of 0 at the end. An error after some bytes answers true with
    // those; the next call reports the error.
    bool Read(void* buffer, uint32_t count, uint32_t* countRead);
    // As Read, from a given offset, leaving the file position where it is.
    bool ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* countRead);
    // WriteFile: writes the whole count; an error after some bytes answers
    // true with the count written (a short write), without any false.
    bool Write(const void* buffer, uint32_t count, uint32_t* countWritten);
    // Tests of crash safety: a function asked before each system write how
    // many of the pending bytes may go now (0: all); it may end the process
    // instead. Null by default.
    using WriteGate = uint32_t (*)(uint32_t pending);
    static void SetWriteGate(WriteGate gate);
    // SetFilePointerEx: origin RK_FILE_BEGIN, RK_FILE_CURRENT or RK_FILE_END.
    // Positions past the end are allowed, before the start are not (EINVAL).
    bool Seek(int64_t distance, uint32_t origin, int64_t* newPosition = nullptr);
    int64_t Tell() const; // -1 when not open
    int64_t GetSize() const; // -1 on failure
    // The size the open found, without asking again; -1 when not known.
    int64_t GetSizeWhenOpened() const { return m_sizeWhenOpened; }
    bool Flush(); // to the disk (fsync)
    bool SetEndOfFile(); // at the current position
    bool GetLastWriteTime(uint64_t& fileTime) const;
    bool SetLastWriteTime(uint64_t fileTime);

    // (Its position is the file's only after a call that uses it.)
    int GetDescriptor() const { return m_fd; }
    uint32_t GetAccess() const { return m_access; }
    const std::string& GetNativePath() const { return m_nativePath; }

    // What an open found the file to be.
    struct Identity {
        uint64_t device = 0, inode = 0;
        int64_t size = 0, modified = 0, modifiedNs = 0, changed = 0, changedNs = 0;
        uint32_t mode = 0, owner = 0, group = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity IdentityOf(const void* stat);

private:
    int m_fd = -1;
    uint32_t m_access = 0;
    uint64_t m_shareId = 0; // entry in the process's share table, 0 none
    std::string m_nativePath;
    int64_t m_sizeWhenOpened = -1;
    // Opened by OpenToReadKept: the descriptor goes back to the pool on
    // closing, with what the file was when it was opened.
    bool m_kept = false;
    // A kept descriptor taken back still stands where its last reader left
    // it: it goes to the start before the first call that uses the position
    // (most reads give their offset and never need it).
    bool m_rewind = false;
    bool Rewind();
    Identity m_identity;
};
