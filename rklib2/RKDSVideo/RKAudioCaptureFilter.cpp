#include "rklib2/RKDSVideo/RKAudioCaptureFilter.h"

#include <algorithm>
#include <cstring>

#include "rklib2/RKSndLib2/RKWaveConverter.h"

RKAudioCaptureFilter::RKAudioCaptureFilter() = default;

RKAudioCaptureFilter::~RKAudioCaptureFilter()
{
    Stop();
    if (m_converter)
        m_converter->Close();
}

int32_t RKAudioCaptureFilter::CheckMediaType(const RKGUID& formatType, const uint8_t* format, uint32_t formatSize)
{
    // A format block shorter than the 18-byte record is not read.
    if (!(formatType == RKFormatWaveFormatEx) || !format || formatSize < RKSYS_WAVE_FORMAT_BYTES)
        return kFalse;
    const uint16_t tag = uint16_t(format[0] | format[1] << 8);
    if (tag != 1)
        return kFalse;
    RKCriticalSectionLock lock(GetLock());
    RKSysWaveFormatEx f{};
    f.wFormatTag = tag;
    f.nChannels = uint16_t(format[2] | format[3] << 8);
    f.nSamplesPerSec = uint32_t(format[4] | format[5] << 8 | format[6] << 16 | uint32_t(format[7]) << 24);
    f.nAvgBytesPerSec = uint32_t(format[8] | format[9] << 8 | format[10] << 16 | uint32_t(format[11]) << 24);
    f.nBlockAlign = uint16_t(format[12] | format[13] << 8);
    f.wBitsPerSample = uint16_t(format[14] | format[15] << 8);
    f.cbSize = uint16_t(format[16] | format[17] << 8);
    m_format = f;
    m_formatKnown = true;
    return kOk;
}

int32_t RKAudioCaptureFilter::DoRenderSample(const uint8_t* data, uint32_t size)
{
    MarkActive();
    {
        RKCriticalSectionLock lock(GetLock());
        if (data && size) {
            if (m_converter) {
                const uint32_t room = m_converter->GetOutputSize(size);
                std::vector<uint8_t> block(room);
                uint32_t produced = 0;
                if (room && m_converter->Convert(data, size, block.data(), room, nullptr, &produced)) {
                    block.resize(produced);
                    if (!block.empty())
                        m_blocks.push_back(std::move(block));
                }
            } else {
                m_blocks.emplace_back(data, data + size);
            }
        }
    }
    Signal();
    return kOk;
}

int32_t RKAudioCaptureFilter::SetOutputTarget(IRKCaptureOutputTarget* target)
{
    RKCriticalSectionLock lock(GetLock());
    m_target = target;
    if (m_converter) {
        m_converter->Close();
        m_converter.reset();
    }
    if (!target || !m_formatKnown)
        return 0;
    const RKSysWaveFormatEx* out = target->GetOutputFormat();
    if (!out)
        return 0;
    auto converter = std::make_unique<RKWaveConverter>(&m_format, out);
    const int32_t opened = converter->Open();
    if (opened == 0)
        return 0; // the sound passes unconverted
    m_converter = std::move(converter);
    return opened;
}

void RKAudioCaptureFilter::ReadData(void*, const uint8_t** data, uint32_t* count, const RKSysWaveFormatEx** format)
{
    const uint32_t wanted = count ? *count : 0;
    for (;;) {
        GetLock().Enter();
        uint64_t queued = 0;
        for (auto b = m_blocks.begin(); b != m_blocks.end() && queued < wanted; ++b)
            queued += b->size();
        if (queued >= wanted || !IsActive())
            break; // the lock is held on
        // Reset under the lock: a sample that arrives now signals after it.
        ResetWait();
        GetLock().Leave();
        Wait();
    }
    uint32_t delivered = 0;
    if (!m_blocks.empty() && wanted && m_blocks.front().size() == wanted) {
        // Just the first block asked for: handed out as it is, not copied.
        m_lastRead = std::move(m_blocks.front());
        m_blocks.pop_front();
        delivered = wanted;
    } else {
        // Not cleared first: every byte handed out is copied in.
        if (m_lastRead.size() < std::max<uint32_t>(wanted, 1))
            m_lastRead.resize(std::max<uint32_t>(wanted, 1));
        while (delivered < wanted && !m_blocks.empty()) {
            std::vector<uint8_t>& head = m_blocks.front();
            const uint32_t take = uint32_t(std::min<size_t>(head.size(), wanted - delivered));
            std::memcpy(m_lastRead.data() + delivered, head.data(), take);
            delivered += take;
            if (take == head.size())
                m_blocks.pop_front();
            else
                head.erase(head.begin(), head.begin() + take);
        }
    }
    GetLock().Leave();
    if (count)
        *count = delivered;
    if (data)
        *data = m_lastRead.data();
    if (format)
        *format = &m_format;
}

void RKAudioCaptureFilter::GetLevels(int32_t* left, int32_t* right) const
{
    if (left)
        *left = m_levelLeft;
    if (right)
        *right = m_levelRight;
}

size_t RKAudioCaptureFilter::GetQueuedBlockCount()
{
    RKCriticalSectionLock lock(GetLock());
    return m_blocks.size();
}

void RKAudioCaptureFilter::Empty()
{
    m_blocks.clear();
}

bool RKAudioCaptureFilter::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKAudioCaptureFilter)) {
        AddRef();
        *out = static_cast<IRKUnknown*>(this);
        return true;
    }
    return RKUnknown::QueryInterface(iid, out);
}

IRKUnknown* RKCreateAudioCaptureFilter(void*)
{
    return static_cast<IRKUnknown*>(new RKAudioCaptureFilter);
}
