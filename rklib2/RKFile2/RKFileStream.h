#pragma once
// A position of its own over a file. The container and its folders read and
// write only through streams; streams answer false on failure and never throw.
// Positions are 32-bit as the stored offsets are; a move that would leave the
// 32-bit range fails.
#include <cstdint>

#include "rklib2/RKFile2/RKFileProgressHandler.h"

class IRKFile;
class IRKFileRead;
class IRKFileStreamWrite;
class IRKStreamingFile;
class RKWin32File;

class RKFileStream {
public:
    // No file: reads and writes fail.
    RKFileStream();
    // Over a file from position 0. The file is not reference-counted here:
    // its owner keeps it alive while the stream exists.
    explicit RKFileStream(IRKFile* file);
    // Over the same file as another stream, starting at its position.
    RKFileStream(const RKFileStream& other, uint32_t start);
    RKFileStream(const RKFileStream&) = delete;
    RKFileStream& operator=(const RKFileStream&) = delete;
    virtual ~RKFileStream();

    // Length 0 answers true with a count of 0. With streaming the stream reads
    // only what has arrived of a downloading file when it can.
    virtual bool Read(void* data, uint32_t length, uint32_t* countRead, bool streaming = false);
    virtual bool Write(const void* data, uint32_t length, uint32_t* countWritten);
    // Origin 0 sets the position, 1 moves it; others answer false.
    virtual bool Seek(int64_t offset, uint32_t origin);
    virtual uint32_t Tell();
    // A new cursor starting where this stream stands now.
    virtual bool CreateSlave(RKFileStream** out);
    virtual void Flush();
    // Bytes read so far, or the furthest position - start written.
    virtual uint32_t GetExtent();

    // Only this class itself, none built on it.
    bool IsPlain() const;
    // Reads a disk file opened for reading only, through its read-ahead
    // window: bytes copied out of it cannot change under the reader.
    bool ReadsDiskAhead() const;
    // Both plain: makes this the slave that master.CreateSlave would make
    // now, so a cursor can be used again instead of made anew.
    void RestartAsSlave(const RKFileStream& master);

    void SetProgress(RKFileProgressHandler* handler, uint32_t expectedTotal);
    RKFileProgressHandler* GetProgress() const { return m_progress; }
    uint32_t GetExpectedTotal() const { return m_expectedTotal; }

protected:
    // The position after moving by offset from base, or false outside 32 bits.
    static bool Moved(uint64_t base, int64_t offset, uint32_t& result);
    void NoteWrite(uint32_t count);

    uint32_t m_position = 0;
    uint32_t m_start = 0;
    IRKFile* m_file = nullptr;
    uint32_t m_extent = 0;
    RKFileProgressHandler* m_progress = nullptr;
    uint32_t m_expectedTotal = 0;

private:
    void LookUpInterfaces();

    IRKFileRead* m_read = nullptr;
    IRKFileStreamWrite* m_write = nullptr;
    IRKStreamingFile* m_streaming = nullptr;
    // The plain disk file itself when that is what m_read reads: its reads
    // then skip the interface calls.
    RKWin32File* m_disk = nullptr;
};
