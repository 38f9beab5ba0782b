#include "rklib2/RKVideoLib/RKInternalReader.h"

#include "rklib2/RKVideoLib/RKInternalStream.h"

RKInternalReader::RKInternalReader(RKInternalStream* stream, const RKMediaType* type, int32_t* result)
    : m_stream(stream)
{
    if (type)
        m_type = *type;
    if (result)
        *result = stream ? 0 : -1;
}

void RKInternalReader::SetMediaType(const RKGUID* majorType, const RKGUID* subtype)
{
    if (majorType)
        m_type.majorType = *majorType;
    if (subtype)
        m_type.subtype = *subtype;
}

int32_t RKInternalReader::ReadAt(int64_t offset, void* buffer, int32_t count)
{
    if (!m_stream)
        return -1;
    std::lock_guard<std::recursive_mutex> guard(m_stream->m_lock);
    const int64_t size = m_stream->m_size;
    if (offset >= size)
        return 0;
    if (m_stream->SetPointerLocked(offset) != RKInternalStream::kOk)
        return -1;
    if (int64_t(count) > size - offset)
        count = int32_t(size - offset);
    int32_t read = 0;
    m_stream->Read(buffer, count, false, &read);
    if (read < count)
        // The file's position is no longer known: the next read seeks.
        m_stream->m_position = -1;
    return read;
}

int64_t RKInternalReader::GetSize()
{
    return m_stream ? m_stream->Size() : -1;
}

const char* RKInternalReader::GetFormatHint()
{
    return RKMediaSubtypeFormatName(m_type.subtype);
}

const char* RKMediaSubtypeFormatName(const RKGUID& subtype)
{
    struct Row {
        const RKGUID* id;
        const char* name;
    };
    static const Row kRows[] = {
        {&RKMediaSubtypeAvi, "avi"},         {&RKMediaSubtypeMPEG1System, "mpeg"},
        {&RKMediaSubtypeMPEG1Video, "mpegvideo"}, {&RKMediaSubtypeMPEG1VideoCD, "mpeg"},
        {&RKMediaSubtypeAsf, "asf"},         {&RKMediaSubtypeMPEG1Audio, "mp3"},
        {&RKMediaSubtypeWave, "wav"},
    };
    for (const Row& r : kRows)
        if (*r.id == subtype)
            return r.name;
    return nullptr;
}
