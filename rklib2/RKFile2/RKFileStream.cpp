#include "rklib2/RKFile2/RKFileStream.h"

#include <new>
#include <typeinfo>

#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/IRKFileStreamWrite.h"
#include "rklib2/RKFile2/IRKStreamingFile.h"
#include "rklib2/RKFile2/RKWin32File.h"

RKFileStream::RKFileStream() = default;

RKFileStream::RKFileStream(IRKFile* file) : m_file(file)
{
    LookUpInterfaces();
}

// A slave shares its master's file, so it takes the interfaces already found.
RKFileStream::RKFileStream(const RKFileStream& other, uint32_t start)
    : m_position(start), m_start(start), m_file(other.m_file), m_read(other.m_read), m_write(other.m_write),
      m_streaming(other.m_streaming), m_disk(other.m_disk)
{
}

RKFileStream::~RKFileStream() = default;

// The file outlives its streams, so the interfaces are looked up once and
// their references given back at once.
void RKFileStream::LookUpInterfaces()
{
    if (!m_file)
        return;
    void* p = nullptr;
    if (m_file->QueryInterface(IID_IRKFileRead, &p) && p) {
        m_read = static_cast<IRKFileRead*>(p);
        m_read->Release();
    }
    p = nullptr;
    if (m_file->QueryInterface(IID_IRKFileStreamWrite, &p) && p) {
        m_write = static_cast<IRKFileStreamWrite*>(p);
        m_write->Release();
    }
    p = nullptr;
    if (m_file->QueryInterface(IID_IRKStreamingFile, &p) && p) {
        m_streaming = static_cast<IRKStreamingFile*>(p);
        m_streaming->Release();
    }
    // Only the class itself: a class built on it may read differently.
    if (m_read && typeid(*m_file) == typeid(RKWin32File)) {
        auto* disk = dynamic_cast<RKWin32File*>(m_file);
        if (disk && static_cast<IRKFileRead*>(disk) == m_read)
            m_disk = disk;
    }
}

bool RKFileStream::Moved(uint64_t base, int64_t offset, uint32_t& result)
{
    int64_t target = int64_t(base) + offset;
    if (target < 0 || target > int64_t(0xFFFFFFFFu))
        return false;
    result = uint32_t(target);
    return true;
}

bool RKFileStream::Read(void* data, uint32_t length, uint32_t* countRead, bool streaming)
{
    uint32_t n = 0;
    if (countRead)
        *countRead = 0;
    if (length == 0)
        return true;
    if (uint64_t(m_position) + length > 0xFFFFFFFFu)
        return false;
    bool ok = false;
    if (streaming && m_streaming)
        ok = m_streaming->SeekAvailable(int32_t(m_position), 0) && m_streaming->ReadAvailable(data, length, &n);
    if (!ok) {
        n = 0;
        ok = m_disk ? m_disk->ReadAt(m_position, data, length, &n)
                    : m_read && m_read->Seek(int32_t(m_position), 0) && m_read->Read(data, length, &n);
    }
    if (!ok)
        return false;
    if (n > length)
        n = length;
    m_position += n;
    m_extent += n;
    if (countRead)
        *countRead = n;
    return true;
}

void RKFileStream::NoteWrite(uint32_t count)
{
    m_position += count;
    if (m_position - m_start > m_extent)
        m_extent = m_position - m_start;
    if (m_progress)
        m_progress->OnStreamProgress(m_extent, m_expectedTotal);
}

bool RKFileStream::Write(const void* data, uint32_t length, uint32_t* countWritten)
{
    uint32_t n = 0;
    if (countWritten)
        *countWritten = 0;
    if (uint64_t(m_position) + length > 0xFFFFFFFFu)
        return false;
    if (!m_write || !m_write->Seek(int32_t(m_position), 0))
        return false;
    bool ok = m_write->Write(data, length, &n);
    if (countWritten)
        *countWritten = n;
    if (!ok)
        return false;
    NoteWrite(n);
    return true;
}

bool RKFileStream::Seek(int64_t offset, uint32_t origin)
{
    if (origin == 0)
        return Moved(0, offset, m_position);
    if (origin == 1)
        return Moved(m_position, offset, m_position);
    return false;
}

uint32_t RKFileStream::Tell()
{
    return m_position;
}

bool RKFileStream::IsPlain() const
{
    return typeid(*this) == typeid(RKFileStream);
}

bool RKFileStream::ReadsDiskAhead() const
{
    return m_disk && m_disk->IsReadAhead();
}

void RKFileStream::RestartAsSlave(const RKFileStream& master)
{
    m_position = master.m_position;
    m_start = master.m_position;
    m_file = master.m_file;
    m_extent = 0;
    m_progress = nullptr;
    m_expectedTotal = 0;
    m_read = master.m_read;
    m_write = master.m_write;
    m_streaming = master.m_streaming;
    m_disk = master.m_disk;
}

bool RKFileStream::CreateSlave(RKFileStream** out)
{
    *out = new (std::nothrow) RKFileStream(*this, m_position);
    return *out != nullptr;
}

void RKFileStream::Flush()
{
}

uint32_t RKFileStream::GetExtent()
{
    return m_extent;
}

void RKFileStream::SetProgress(RKFileProgressHandler* handler, uint32_t expectedTotal)
{
    m_progress = handler;
    m_expectedTotal = expectedTotal;
}
