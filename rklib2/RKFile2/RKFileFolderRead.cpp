#include "rklib2/RKFile2/RKFileFolderRead.h"

#include <cstring>
#include <vector>

#include "rklib2/RKFile2/RKCompressedFileStreamRead.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKMemoryFileStream.h"

namespace {
using RKFileBytes::Get32;
} // namespace

RKFileFolderRead::RKFileFolderRead(RKFileStream* stream, uint32_t size) : RKFileFolder(stream), m_size(size)
{
}

RKFileFolderRead::~RKFileFolderRead()
{
    m_child.reset();
    m_dataStream.reset();
    m_keyScan.reset();
}

bool RKFileFolderRead::ReadWord(RKFileStream* stream, uint32_t& word)
{
    uint8_t b[4];
    uint32_t n = 0;
    if (!stream->Read(b, 4, &n) || n != 4)
        return false;
    word = Get32(b);
    return true;
}

void RKFileFolderRead::OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData)
{
    if (m_child) {
        m_child->OpenFolder(key, keyLength, create, inMemory, openData);
        return;
    }
    const uint32_t startScan = m_scanPosition;
    const uint32_t startCursor = m_cursor->Tell();
    std::vector<uint8_t> found(keyLength);
    std::unique_ptr<RKFileStream> childStream;
    uint32_t childSize = 0;
    bool taken = false;
    while (!taken && m_scanPosition < m_size) {
        uint32_t word;
        if (!ReadWord(m_cursor.get(), word))
            break;
        m_scanPosition += 4;
        uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        bool match = false;
        if (!(word & RK_ENTRY_DATA_BLOCK)) {
            if (keyLength == 0) {
                match = true;
            } else if (!(word & RK_ENTRY_NO_KEY)) {
                if (length < keyLength)
                    break; // the entry cannot even hold its key
                uint32_t n = 0;
                if (!m_cursor->Read(found.data(), keyLength, &n) || n != keyLength)
                    break;
                length -= keyLength;
                m_scanPosition += keyLength;
                match = std::memcmp(found.data(), key, keyLength) == 0;
            }
        }
        if (uint64_t(m_scanPosition) + length > m_size)
            break; // runs past the folder: damaged, nothing beyond it is found
        if (match) {
            RKFileStream* s = nullptr;
            if (inMemory && !dynamic_cast<RKMemoryFileStream*>(m_cursor.get())) {
                auto* cached = new RKMemoryFileStream(m_cursor.get(), length);
                if (!cached->IsValid()) {
                    delete cached;
                    throw RKFileErrorException("a cached stream could not be made");
                }
                s = cached;
            } else if (!m_cursor->CreateSlave(&s)) {
                throw RKFileErrorException("an entry stream could not be made");
            }
            childStream.reset(s);
            childSize = length;
            taken = true;
        }
        if (!m_cursor->Seek(length, 1))
            throw RKFileErrorException("a folder cursor could not move");
        m_scanPosition += length;
    }
    if (!taken) {
        m_scanPosition = startScan;
        m_cursor->Seek(startCursor, 0);
        throw RKFileFolderNotFoundException("no entry with the key");
    }
    auto child = std::make_unique<RKFileFolderRead>(childStream.release(), childSize);
    if (openData)
        child->OpenData();
    m_child = std::move(child);
}

bool RKFileFolderRead::CloseFolder()
{
    if (!m_child)
        return false;
    if (!m_child->CloseFolder())
        m_child.reset();
    return true;
}

void RKFileFolderRead::OpenData()
{
    m_dataStream.reset();
    m_dataLength = 0;
    m_dataPosition = 0;
    RKFileStream* s = nullptr;
    if (!m_stream->CreateSlave(&s))
        throw RKFileErrorException("a data stream could not be made");
    std::unique_ptr<RKFileStream> walk(s);
    uint32_t position = 0;
    for (;;) {
        uint32_t word;
        // The stream runs on past the folder: stop at its end.
        if (uint64_t(position) + 4 > m_size || !ReadWord(walk.get(), word))
            return; // no data block
        position += 4;
        uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        if (uint64_t(position) + length > m_size)
            throw RKFileCorruptFileException("an entry runs past its folder");
        if (word & RK_ENTRY_DATA_BLOCK) {
            m_dataLength = length;
            m_dataStream = std::move(walk);
            return;
        }
        if (!walk->Seek(length, 1))
            throw RKFileErrorException("a folder cursor could not move");
        position += length;
    }
}

void RKFileFolderRead::CloseData()
{
    m_dataStream.reset();
}

void RKFileFolderRead::Read(void* data, uint32_t length, uint32_t* countRead)
{
    if (m_child) {
        m_child->Read(data, length, countRead);
        return;
    }
    if (countRead)
        *countRead = 0;
    if (!m_dataStream || m_dataLength == 0)
        throw RKFileIncompleteReadException("the folder has no data block");
    uint32_t left = m_dataPosition < m_dataLength ? m_dataLength - m_dataPosition : 0;
    if (length > left)
        length = left;
    if (length == 0)
        return;
    uint32_t n = 0;
    if (!m_dataStream->Read(data, length, &n))
        throw RKFileErrorException("the data block could not be read");
    m_dataPosition += n;
    if (countRead)
        *countRead = n;
}

void RKFileFolderRead::Write(const void* data, uint32_t length)
{
    if (m_child) {
        m_child->Write(data, length);
        return;
    }
    if (!m_dataStream || m_dataLength == 0)
        throw RKFileIncompleteReadException("the folder has no data block");
    if (uint64_t(m_dataPosition) + length > m_dataLength)
        throw RKFileCorruptFileException("a write runs past the data block");
    uint32_t n = 0;
    if (!m_dataStream->Write(data, length, &n) || n != length)
        throw RKFileErrorException("the data block could not be written");
    m_dataPosition += length;
}

bool RKFileFolderRead::Seek(int32_t offset, uint32_t origin)
{
    if (!m_dataStream)
        throw RKFileCorruptFileException("a seek in a folder without a data block");
    int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = int64_t(m_dataPosition) + offset;
        break;
    case 2:
        target = int64_t(m_dataLength) + offset;
        break;
    default:
        return true;
    }
    if (target < 0 || target > int64_t(m_dataLength))
        return false;
    if (!m_dataStream->Seek(target - int64_t(m_dataPosition), 1))
        return false;
    m_dataPosition = uint32_t(target);
    return true;
}

uint32_t RKFileFolderRead::GetDataLength()
{
    return m_child ? m_child->GetDataLength() : m_dataLength;
}

uint32_t RKFileFolderRead::GetUncompressedLength()
{
    if (m_child)
        return m_child->GetDataLength();
    if (auto* compressed = dynamic_cast<RKCompressedFileStreamRead*>(m_stream.get()))
        return compressed->GetTotalLength();
    return m_dataLength;
}

bool RKFileFolderRead::FindFirstKey(void* key, uint32_t keyLength)
{
    if (m_child)
        return m_child->FindFirstKey(key, keyLength);
    m_keyScan.reset();
    RKFileStream* s = nullptr;
    if (!m_stream->CreateSlave(&s))
        throw RKFileErrorException("a key scan could not be made");
    m_keyScan.reset(s);
    m_keyScanPosition = 0;
    return FindNextKey(key, keyLength);
}

bool RKFileFolderRead::FindNextKey(void* key, uint32_t keyLength)
{
    if (m_child)
        return m_child->FindNextKey(key, keyLength);
    if (!m_keyScan)
        return false;
    bool found = false;
    while (!found && m_keyScanPosition < m_size) {
        uint32_t word;
        if (!ReadWord(m_keyScan.get(), word))
            return false;
        m_keyScanPosition += 4;
        uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        uint32_t readBytes = 0;
        if (!(word & (RK_ENTRY_NO_KEY | RK_ENTRY_DATA_BLOCK))) {
            if (length < keyLength)
                return false;
            uint32_t n = 0;
            if (!m_keyScan->Read(key, keyLength, &n) || n != keyLength)
                return false;
            readBytes = keyLength;
            found = true;
        }
        if (uint64_t(m_keyScanPosition) + length > m_size)
            return false;
        if (!m_keyScan->Seek(int64_t(length) - readBytes, 1))
            throw RKFileErrorException("a key scan could not move");
        m_keyScanPosition += length;
    }
    return found;
}
