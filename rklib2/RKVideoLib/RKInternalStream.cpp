#include "rklib2/RKVideoLib/RKInternalStream.h"

#include "rklib2/RKFile2/IRKCompiledFile.h"
#include "rklib2/RKFile2/IRKFileSeek.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKTrace.h"

RKInternalStream::RKInternalStream(IRKCompiledFile* file, uint32_t folderKey) : m_file(file), m_folderKey(folderKey) {}

RKInternalStream::~RKInternalStream()
{
    Close();
}

int32_t RKInternalStream::Open()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_isOpen || !m_file)
        return 0;
    uint8_t key[4];
    for (int i = 0; i < 4; ++i)
        key[i] = uint8_t(m_folderKey >> (8 * i));
    // Read from the file as the media layer asks, not copied whole first:
    // its reads are large and a big clip's copy would cost more than all
    // of them; the file's own reader takes large reads straight through.
    m_file->OpenFolder(key, 4, false, false, true);
    uint32_t length = 0;
    m_file->GetDataLength(&length);
    m_size = int64_t(length);
    m_position = -1;
    m_isOpen = true;
    return 1;
}

int32_t RKInternalStream::Close()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_isOpen)
        return 0;
    m_file->CloseFolder();
    m_size = -1;
    m_isOpen = false;
    return 1;
}

int32_t RKInternalStream::SetPointer(int64_t position)
{
    // The seek and the reads that follow it share the lock.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return SetPointerLocked(position);
}

int32_t RKInternalStream::SetPointerLocked(int64_t position)
{
    if (!m_isOpen || position < 0 || position > m_size)
        return kFalse;
    if (position == m_position)
        return kOk;
    RKInterfacePtr<IRKFileSeek> seek;
    if (!m_file->QueryInterface(IID_IRKFileSeek, seek.GetVoidAddressOf()) ||
        !seek->Seek(int32_t(uint32_t(position)), 0))
        return kFalse;
    ++m_seeks;
    m_position = position;
    return kOk;
}

int32_t RKInternalStream::Read(void* buffer, int32_t count, bool, int32_t* read)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    int32_t got = 0;
    if (m_isOpen && count > 0 && buffer) {
        uint32_t n = 0;
        m_file->ReadSome(buffer, uint32_t(count), &n);
        got = int32_t(n);
    }
    if (read)
        *read = got;
    if (m_position < 0)
        m_position = 0;
    m_position += got;
    if (got < count && m_position < m_size) {
        RKTRACE("Read Failure!\n");
        return kFalse;
    }
    return kOk;
}

int64_t RKInternalStream::Size(int64_t* available)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (available)
        *available = m_size;
    return m_size;
}
