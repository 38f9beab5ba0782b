#include "rklib2/RKSndLib2/RKWaveConverter.h"

#include <algorithm>

#include "rklib2/RKUtil2/RKTrace.h"

namespace RKWaveConverterImpl {

constexpr uint32_t kQuery = RKSYS_ACM_STREAMOPENF_QUERY | RKSYS_ACM_STREAMOPENF_NONREALTIME;

bool Possible(const RKSysWaveFormatEx* a, const RKSysWaveFormatEx* b)
{
    return RKSysAcmStreamOpen(nullptr, a, b, kQuery) == RKSYS_MMSYSERR_NOERROR;
}

} // namespace RKWaveConverterImpl

RKWaveConverter::RKWaveConverter(const RKSysWaveFormatEx* source, const RKSysWaveFormatEx* destination)
    : m_source(source), m_destination(destination)
{
    using namespace RKWaveConverterImpl;
    if (!source || !destination)
        return;
    if (Possible(m_source.Get(), m_destination.Get())) {
        m_convertible = true;
        return;
    }
    m_intermediate.AssignPcm16(source->nChannels, source->nSamplesPerSec);
    if (Possible(m_source.Get(), m_intermediate.Get()) && Possible(m_intermediate.Get(), m_destination.Get())) {
        m_convertible = true;
    } else {
        m_intermediate.Clear();
        RKTRACE("RKWaveConverter : no conversion from format tag 0x%04X (%u channels, %u Hz, %u bits) to tag "
                "0x%04X\n",
                unsigned(source->wFormatTag), unsigned(source->nChannels), unsigned(source->nSamplesPerSec),
                unsigned(source->wBitsPerSample), unsigned(destination->wFormatTag));
    }
}

bool RKWaveConverter::IsPlayable(const RKSysWaveFormatEx* f)
{
    return f && f->wFormatTag == RKSYS_WAVE_FORMAT_PCM && (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
           f->nChannels >= 1 && f->nChannels <= 2 && f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

void RKWaveConverter::AssignPlayable(const RKSysWaveFormatEx* f, RKWaveFormatCopy& out)
{
    out.AssignPcm16(std::clamp<uint16_t>(f->nChannels, 1, 2), f->nSamplesPerSec);
}

RKWaveConverter::~RKWaveConverter()
{
    CloseStreams();
}

void RKWaveConverter::CloseStreams()
{
    if (m_first)
        RKSysAcmStreamClose(m_first);
    if (m_second)
        RKSysAcmStreamClose(m_second);
    m_first = m_second = nullptr;
}

int32_t RKWaveConverter::Open()
{
    if (!m_convertible)
        return 0;
    CloseStreams();
    const uint32_t flags = RKSYS_ACM_STREAMOPENF_NONREALTIME;
    bool ok;
    if (HasIntermediate()) {
        ok = RKSysAcmStreamOpen(&m_first, m_source.Get(), m_intermediate.Get(), flags) == RKSYS_MMSYSERR_NOERROR &&
             RKSysAcmStreamOpen(&m_second, m_intermediate.Get(), m_destination.Get(), flags) == RKSYS_MMSYSERR_NOERROR;
    } else {
        ok = RKSysAcmStreamOpen(&m_first, m_source.Get(), m_destination.Get(), flags) == RKSYS_MMSYSERR_NOERROR;
    }
    if (!ok) {
        RKTRACE("RKWaveConverter : the conversion from format tag 0x%04X did not open\n",
                unsigned(m_source.Get()->wFormatTag));
        CloseStreams();
        return m_openCount;
    }
    return ++m_openCount;
}

bool RKWaveConverter::Close()
{
    if (m_openCount > 0)
        --m_openCount;
    CloseStreams();
    std::vector<uint8_t>().swap(m_buffer);
    return true;
}

bool RKWaveConverter::ConvertStage(RKSysHACMSTREAM stream, const uint8_t* source, uint32_t sourceBytes,
                                   uint8_t* destination, uint32_t capacity, uint32_t* sourceUsed, uint32_t* produced,
                                   uint32_t flags)
{
    RKSysAcmStreamHeader header;
    header.pbSrc = source;
    header.cbSrcLength = sourceBytes;
    header.pbDst = destination;
    header.cbDstLength = capacity;
    if (RKSysAcmStreamPrepareHeader(stream, &header) != RKSYS_MMSYSERR_NOERROR)
        return false;
    const bool ok = RKSysAcmStreamConvert(stream, &header, flags) == RKSYS_MMSYSERR_NOERROR;
    if (sourceUsed)
        *sourceUsed = header.cbSrcLengthUsed;
    if (produced)
        *produced = header.cbDstLengthUsed;
    RKSysAcmStreamUnprepareHeader(stream, &header);
    return ok;
}

bool RKWaveConverter::Convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* destination, uint32_t capacity,
                              uint32_t* sourceUsed, uint32_t* produced, bool last)
{
    const uint32_t flags = last ? RKSYS_ACM_STREAMCONVERTF_END : 0;
    if (sourceUsed)
        *sourceUsed = 0;
    if (produced)
        *produced = 0;
    if (!m_first)
        return false;
    if (!m_second)
        return ConvertStage(m_first, source, sourceBytes, destination, capacity, sourceUsed, produced, flags);
    uint32_t middle = 0;
    if (sourceBytes &&
        RKSysAcmStreamSize(m_first, sourceBytes, &middle, RKSYS_ACM_STREAMSIZEF_SOURCE) != RKSYS_MMSYSERR_NOERROR)
        return false;
    // Room for what the first stage may still hold from earlier blocks too
    // (a whole parsed frame).
    middle += 65536;
    if (m_buffer.size() < middle)
        m_buffer.resize(middle);
    uint32_t made = 0;
    if (!ConvertStage(m_first, source, sourceBytes, m_buffer.data(), uint32_t(m_buffer.size()), sourceUsed, &made,
                      flags))
        return false;
    return ConvertStage(m_second, m_buffer.data(), made, destination, capacity, nullptr, produced, flags);
}

uint32_t RKWaveConverter::GetOutputSize(uint32_t sourceBytes)
{
    if (!m_first)
        return 0;
    uint32_t size = 0;
    if (RKSysAcmStreamSize(m_first, sourceBytes, &size, RKSYS_ACM_STREAMSIZEF_SOURCE) != RKSYS_MMSYSERR_NOERROR)
        return 0;
    if (m_second) {
        uint32_t out = 0;
        if (RKSysAcmStreamSize(m_second, size, &out, RKSYS_ACM_STREAMSIZEF_SOURCE) != RKSYS_MMSYSERR_NOERROR)
            return 0;
        size = out;
    }
    return size;
}

uint32_t RKWaveConverter::GetSourceSize(uint32_t destinationBytes)
{
    if (!m_first)
        return 0;
    uint32_t size = destinationBytes;
    if (m_second) {
        uint32_t middle = 0;
        if (RKSysAcmStreamSize(m_second, size, &middle, RKSYS_ACM_STREAMSIZEF_DESTINATION) != RKSYS_MMSYSERR_NOERROR)
            return 0;
        size = middle;
    }
    uint32_t source = 0;
    if (RKSysAcmStreamSize(m_first, size, &source, RKSYS_ACM_STREAMSIZEF_DESTINATION) != RKSYS_MMSYSERR_NOERROR)
        return 0;
    return source;
}
