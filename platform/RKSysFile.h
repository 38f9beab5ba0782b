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
    bool Flush(); // to the disk (fsync)
    bool SetEndOfFile(); // at the current position
    bool GetLastWriteTime(uint64_t& fileTime) const;
    bool SetLastWriteTime(uint64_t fileTime);

    int GetDescriptor() const { return m_fd; }
    uint32_t GetAccess() const { return m_access; }
    const std::string& GetNativePath() const { return m_nativePath; }

private:
    int m_fd = -1;
    uint32_t m_access = 0;
    uint64_t m_shareId = 0; // entry in the process's share table, 0 none
    std::string m_nativePath;
};
