#include "PLXCommon/Sound/PLXInternalFileWaveSource.h"

#include <algorithm>

#include "PLXCommon/Resources/PLXInternalResourceFile.h"
#include "rklib2/RKSndLib2/RKParseWaveHeader.h"

PLXInternalFileWaveSource::PLXInternalFileWaveSource(const PLXResourceIdentifier& identifier)
    : m_identifier(identifier), m_file(std::make_unique<PLXInternalResourceFile>(identifier))
{
}

PLXInternalFileWaveSource::~PLXInternalFileWaveSource()
{
    if (m_open)
        Close();
    m_file.reset();
}

bool PLXInternalFileWaveSource::Open()
{
    if (!m_file->Open(false))
        return false;
    uint32_t length = 0;
    m_file->GetLength(&length);
    const uint32_t count = std::min(length, RKWaveHeaderBytes);
    std::vector<uint8_t> head(count);
    uint32_t read = 0;
    if (!m_file->Read(head.data(), count, &read) || read != count)
        return false;
    RKWaveFormatCopy format;
    uint32_t dataLength = 0, dataOffset = 0;
    const bool parsed = RKParseWaveHeader(head.data(), count, length, format, dataLength, dataOffset);
    if (parsed) {
        m_format = std::move(format);
        m_dataLength = dataLength;
        m_dataOffset = dataOffset;
    }
    m_open = 1;
    if (!parsed)
        Close();
    return parsed;
}

void PLXInternalFileWaveSource::Close()
{
    m_file->Close();
    m_format.Clear();
    m_open = 0;
    m_blocks.clear();
}

void PLXInternalFileWaveSource::GetBufferInfo(int32_t& count, int32_t& size)
{
    count = 8;
    const RKSysWaveFormatEx* format = m_format.Get();
    size = format ? int32_t(format->nAvgBytesPerSec) : 0;
}

int32_t PLXInternalFileWaveSource::GetData(uint32_t position, const uint8_t*& data, uint32_t& size)
{
    if (position >= m_dataLength)
        return -1;
    if (uint64_t(position) + size >= m_dataLength)
        size = m_dataLength - position;
    const uint64_t at = uint64_t(position) + m_dataOffset;
    const bool sought = at <= 0xFFFFFFFFu && m_file->Seek(int32_t(uint32_t(at)), 0);
    auto block = std::make_unique<WaveBlock>();
    block->number = m_counter++;
    block->offset = position;
    block->count = size;
    block->buffer.resize(size);
    uint32_t read = 0;
    if (!sought || !m_file->Read(block->buffer.data(), size, &read))
        return -1;
    size = read;
    data = block->buffer.data();
    const int32_t number = block->number;
    m_blocks.push_back(std::move(block));
    return number;
}

void PLXInternalFileWaveSource::ReleaseData(int32_t id)
{
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
        if ((*it)->number == id) {
            m_blocks.erase(it);
            return;
        }
    }
}

RKWaveSource* PLXInternalFileWaveSource::Clone()
{
    return new PLXInternalFileWaveSource(m_identifier);
}
