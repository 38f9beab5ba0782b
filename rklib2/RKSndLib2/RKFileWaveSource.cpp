#include "rklib2/RKSndLib2/RKFileWaveSource.h"

#include <new>

#include "platform/RKSysFileInfo.h"
#include "rklib2/RKSndLib2/RKParseWaveHeader.h"

RKFileWaveSource::RKFileWaveSource(const char* path) : m_path(path ? path : "")
{
}

RKFileWaveSource::~RKFileWaveSource()
{
    if (m_open)
        Close();
}

bool RKFileWaveSource::Open()
{
    if (m_open)
        Close();
    const char* path = m_path.GetText();
    if (!RKSysFileExists(path))
        return false;
    if (!m_file.Create(path, RK_GENERIC_READ, RK_FILE_SHARE_READ, RK_OPEN_EXISTING))
        return false;
    std::vector<uint8_t> head(RKWaveHeaderBytes);
    uint32_t read = 0;
    if (!m_file.Read(head.data(), RKWaveHeaderBytes, &read)) {
        m_file.Close();
        return false;
    }
    const int64_t size = m_file.GetSize();
    const uint32_t fileSize = size < 0 ? 0 : size > 0xFFFFFFFFll ? 0xFFFFFFFFu : uint32_t(size);
    m_open = true;
    const bool parsed = RKParseWaveHeader(head.data(), read, fileSize, m_format, m_dataLength, m_dataOffset);
    if (!parsed)
        Close();
    return parsed;
}

void RKFileWaveSource::Close()
{
    m_file.Close();
    m_format.Clear();
    m_open = false;
    m_blocks.clear();
}

void RKFileWaveSource::GetBufferInfo(int32_t& count, int32_t& size)
{
    count = 8;
    size = m_format.IsEmpty() ? 0 : int32_t(m_format.Get()->nAvgBytesPerSec);
}

int32_t RKFileWaveSource::GetData(uint32_t position, const uint8_t*& data, uint32_t& size)
{
    data = nullptr;
    const RKSysWaveFormatEx* format = m_format.Get();
    if (!m_open || !format || format->nBlockAlign == 0 || position >= m_dataLength) {
        size = 0;
        return -1;
    }
    // Whole blocks, then never more than the data holds: a request for the
    // last block gets its part before the end of the data (a compressed
    // format's last frame is seldom whole).
    size -= size % format->nBlockAlign;
    if (size > m_dataLength - position)
        size = m_dataLength - position;
    if (size == 0)
        return -1;
    if (!m_file.Seek(int64_t(m_dataOffset) + position, RK_FILE_BEGIN)) {
        size = 0;
        return -1;
    }
    auto block = std::unique_ptr<WaveBlock>(new (std::nothrow) WaveBlock);
    if (!block) {
        size = 0;
        return -1;
    }
    block->id = m_nextId++;
    block->position = position;
    block->bytes.resize(size);
    uint32_t read = 0;
    if (!m_file.Read(block->bytes.data(), size, &read) || read == 0) {
        size = 0;
        return -1;
    }
    block->size = read;
    size = read;
    data = block->bytes.data();
    const int32_t id = block->id;
    m_blocks.push_back(std::move(block));
    return id;
}

void RKFileWaveSource::ReleaseData(int32_t id)
{
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
        if ((*it)->id == id) {
            m_blocks.erase(it);
            return;
        }
    }
}

RKWaveSource* RKFileWaveSource::Clone()
{
    auto* copy = new RKFileWaveSource(m_path.GetText());
    if (m_open) {
        if (!copy->m_file.Create(m_path.GetText(), RK_GENERIC_READ, RK_FILE_SHARE_READ, RK_OPEN_EXISTING)) {
            copy->Release();
            return nullptr;
        }
        copy->m_open = true;
    }
    copy->m_format = m_format;
    copy->m_dataLength = m_dataLength;
    copy->m_dataOffset = m_dataOffset;
    copy->m_nextId = m_nextId;
    for (const auto& block : m_blocks)
        copy->m_blocks.push_back(std::make_unique<WaveBlock>(*block));
    return copy;
}
