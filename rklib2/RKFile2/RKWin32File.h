#pragma once
// The plain disk file. Paths are Windows-style as publications give them
// (backslashes, drive letters, any letter case) and resolve through the
// platform layer. Sizes and positions beyond the 32-bit range are refused.
// A file opened for reading only is read through a read-ahead window, so the
// many small reads of a record walk cost no system call each; a window never
// holds bytes past what the file held when it was filled. A file read often
// while it stays open is mapped instead; a mapping holds what the file held
// when it was made, and a file cut short behind it is read as it is now.
#include <cstring>
#include <memory>

#include "platform/RKSysFile.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/IRKFileStreamWrite.h"
#include "rklib2/RKFile2/RKFileBase.h"
#include "rklib2/RKFile2/RKFileWriteHandler.h"

inline constexpr RKGUID CLSID_RKWin32File = RKMakeGUID("{0AC4B26A-130B-4BF8-8DD7-A85894A77114}");

class RKWin32File : public RKFileBase, public virtual IRKFileRead, public virtual IRKFileStreamWrite {
public:
    RKWin32File() = default;
    explicit RKWin32File(const char* path);
    ~RKWin32File() override;

    // Answers IRKFileSeek, IRKFileRead and IRKFileStreamWrite; the rest goes to RKFileBase.
    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Open(uint32_t flags) override;
    void Close() override;
    IRKFile* Clone() override;
    bool Seek(int32_t distance, uint32_t origin) override;
    uint32_t Tell() override;
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    bool Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;
    // As RKFileBase's, with one look at the path for both plain disk files.
    bool IsSameFile(IRKFile* other) override;

    // As Seek(position, RK_SEEK_SET) then Read, without the calls through
    // the interfaces when the bytes already lie in the read-ahead window.
    bool ReadAt(uint32_t position, void* buffer, uint32_t count, uint32_t* countRead)
    {
        if (Buffered() && buffer && position >= m_windowStart &&
            uint64_t(position) + count <= m_windowStart + m_windowLength && m_handle.IsOpen()) {
            std::memcpy(buffer, m_window.get() + (position - m_windowStart), count);
            m_position = uint64_t(position) + count;
            if (countRead)
                *countRead = count;
            return true;
        }
        // Mapped: the copy itself, as the read would make it.
        if (m_map && Buffered() && buffer && count != 0 && m_handle.IsOpen() &&
            ReadMapped(position, static_cast<uint8_t*>(buffer), count)) {
            m_position = uint64_t(position) + count;
            if (countRead)
                *countRead = count;
            return true;
        }
        return RKWin32File::Seek(int32_t(position), RK_SEEK_SET) && RKWin32File::Read(buffer, count, countRead);
    }

    // Opened for reading only: reads go through the read-ahead window.
    bool IsReadAhead() const { return Buffered(); }
    // Reads are copies from a mapping of the file.
    bool IsMapped() const { return m_map != nullptr; }

    // A file opened and closed for every read: its read-only opens keep the
    // descriptor between them while the path names the same file unchanged.
    void SetKeepDescriptor(bool keep) { m_keepDescriptor = keep; }

    // Not owned; null removes it.
    void SetWriteHandler(RKFileWriteHandler* handler) { m_writeHandler = handler; }
    // Writes what the system holds for the file to the disk.
    bool Flush() { return m_handle.IsOpen() && m_handle.Flush(); }

    // The class table's creator: the argument, when not null, is an RKString
    // holding the path.
    static IRKUnknown* Create(void* argument);

private:
    bool Buffered() const { return m_window != nullptr; }
    bool ReadThroughWindow(uint8_t* buffer, uint32_t count, uint32_t& done);
    // The whole count from the mapping (made once the file has been read
    // often enough); false when the mapping does not hold it all.
    bool ReadMapped(uint64_t at, uint8_t* buffer, uint32_t count);
    void Unmap();

    RKSysFile m_handle;
    RKFileWriteHandler* m_writeHandler = nullptr;
    bool m_keepDescriptor = false;
    // Read-only opens: the window, its file offset and length, and the
    // position the next read starts from (the handle's own is not kept).
    std::unique_ptr<uint8_t[]> m_window;
    uint64_t m_windowStart = 0;
    uint32_t m_windowLength = 0;
    uint64_t m_position = 0;
    // Bytes the next window fill asks for: small after an open or a jump,
    // doubled while reading walks on, so that a header or a lone record
    // costs no 64 KiB read.
    uint32_t m_fill = 0;
    // Reads of the handle since the open, and the mapping of the bytes the
    // file held when it was made.
    uint32_t m_systemReads = 0;
    const uint8_t* m_map = nullptr;
    uint64_t m_mapLength = 0;
};

// The share mode and access of the original system for a set of open flags.
uint32_t RKFileShareModeFromFlags(uint32_t flags);
uint32_t RKFileAccessFromFlags(uint32_t flags);
// Writes through a handle, consulting the write handler on every problem as
// the disk and embedded files do.
bool RKFileWriteWithHandler(RKSysFile& handle, RKFileWriteHandler* handler, const void* buffer, uint32_t count,
                            uint32_t* countWritten);
