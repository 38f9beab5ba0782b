#include "rklib2/RKFile2/RKFileFolderWrite.h"

#include "platform/RKSysError.h"
#include "rklib2/RKFile2/RKCompressedFileStreamWrite.h"
#include "rklib2/RKFile2/RKFileException.h"

RKFileFolderWrite::RKFileFolderWrite(RKFileStream* stream) : RKFileFolderWriteBase(stream)
{
}

RKFileFolderWrite::~RKFileFolderWrite()
{
    m_child.reset();
}

void RKFileFolderWrite::WriteThrough(RKFileStream* stream, const void* data, uint32_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < length) {
        uint32_t n = 0;
        if (!stream->Write(bytes + done, length - done, &n)) {
            done += n;
            if (!m_handler || !m_handler->OnWriteProblem(RK_WRITE_PROBLEM_FAILED, RKSysGetLastError()))
                throw RKFileErrorException("a folder could not be written");
            continue;
        }
        done += n;
        if (done < length && (!m_handler || !m_handler->OnWriteProblem(RK_WRITE_PROBLEM_SHORT, 0)))
            throw RKFileIncompleteWriteException("a folder was written in part");
    }
}

void RKFileFolderWrite::WriteWord(RKFileStream* stream, uint32_t word)
{
    uint8_t b[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    WriteThrough(stream, b, 4);
}

void RKFileFolderWrite::OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData)
{
    if (m_child) {
        m_child->OpenFolder(key, keyLength, create, inMemory, openData);
        return;
    }
    RKFileStream* s = nullptr;
    if (!m_cursor->CreateSlave(&s))
        throw RKFileErrorException("an entry stream could not be made");
    std::unique_ptr<RKFileStream> slave(s);
    WriteWord(slave.get(), 0);
    if (keyLength)
        WriteThrough(slave.get(), key, keyLength);
    m_childKeyLength = keyLength;
    m_child = std::make_unique<RKFileFolderWrite>(slave.release());
}

bool RKFileFolderWrite::CloseFolder()
{
    if (!m_child) {
        CloseData();
        return false;
    }
    if (m_child->CloseFolder())
        return true;
    uint64_t content = static_cast<RKFileFolderWriteBase*>(m_child.get())->Finish();
    m_child.reset();
    uint64_t length = content + m_childKeyLength;
    if (length > RK_ENTRY_LENGTH_MASK)
        throw RKFileErrorException("an entry is longer than its word can hold");
    uint32_t word = uint32_t(length) | (m_childKeyLength == 0 ? RK_ENTRY_NO_KEY : 0);
    WriteWord(m_cursor.get(), word);
    if (uint64_t(m_total) + length + 4 > 0xFFFFFFFFu)
        throw RKFileErrorException("a folder cannot pass 4 GB");
    m_total += uint32_t(length) + 4;
    if (!m_cursor->Seek(int64_t(length), 1))
        throw RKFileErrorException("a folder cursor could not move");
    return true;
}

void RKFileFolderWrite::Write(const void* data, uint32_t length)
{
    if (m_child) {
        m_child->Write(data, length);
        return;
    }
    if (uint64_t(m_dataLength) + length > RK_ENTRY_LENGTH_MASK)
        throw RKFileErrorException("a data block is longer than its word can hold");
    if (m_buffering) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_buffer.insert(m_buffer.end(), bytes, bytes + length);
    } else {
        if (m_declaredLength >= 0 && uint64_t(m_dataLength) + length > uint64_t(m_declaredLength))
            throw RKFileErrorException("more data than was declared");
        if (!m_dataWordWritten) {
            WriteWord(m_cursor.get(), uint32_t(m_declaredLength) | RK_ENTRY_DATA_BLOCK);
            m_dataWordWritten = true;
        }
        WriteThrough(m_cursor.get(), data, length);
        m_total += length;
    }
    m_dataLength += length;
}

void RKFileFolderWrite::FlushData()
{
    if (m_buffer.empty())
        return;
    const uint32_t length = uint32_t(m_buffer.size());
    WriteWord(m_cursor.get(), length | RK_ENTRY_DATA_BLOCK);
    WriteThrough(m_cursor.get(), m_buffer.data(), length);
    m_total += length + 4;
    std::vector<uint8_t>().swap(m_buffer);
    m_dataWritten = true;
}

void RKFileFolderWrite::CloseData()
{
    if (m_buffering)
        FlushData();
}

uint32_t RKFileFolderWrite::Finish()
{
    if (!m_buffering && m_declaredLength >= 0 && m_dataLength != uint64_t(m_declaredLength))
        throw RKFileErrorException("less data than was declared");
    m_cursor->Flush();
    m_stream->Flush();
    if (auto* compressed = dynamic_cast<RKCompressedFileStreamWrite*>(m_stream.get()))
        return compressed->GetExtent();
    return m_total + (m_dataWordWritten ? 4 : 0);
}

bool RKFileFolderWrite::Seek(int32_t offset, uint32_t origin)
{
    if (m_child)
        return m_child->Seek(offset, origin);
    throw RKFileNotSupportedException("a folder being written cannot seek");
}

uint32_t RKFileFolderWrite::GetDataLength()
{
    return m_child ? m_child->GetDataLength() : m_dataLength;
}

void RKFileFolderWrite::BeginStreamedData(uint32_t length)
{
    if (length > RK_ENTRY_LENGTH_MASK)
        throw RKFileErrorException("a data block is longer than its word can hold");
    m_declaredLength = length;
    m_buffering = false;
    if (auto* compressed = dynamic_cast<RKCompressedFileStreamWrite*>(m_stream.get()))
        compressed->ReserveIndex(length);
}
