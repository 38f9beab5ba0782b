#pragma once
// A push source that decodes the primary audio of a media stream into 16-bit
// PCM, one block at a time on the thread that asks for data, into a ring of
// ten 64 KB blocks; blocks lent out by GetData are not decoded over.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/RKSysAudioStream.h"
#include "platform/RKSysWaveFormat.h"
#include "rklib2/RKSndLib2/RKWaveSource.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

class RKDSWaveSource : public RKWaveSource {
public:
    static constexpr int32_t kBlocks = 10;
    static constexpr uint32_t kBlockSize = 65536;
    // The wait for one block's decode, in ms.
    static constexpr uint32_t kDecodeLimit = 500;

    RKDSWaveSource();
    ~RKDSWaveSource() override;

    bool Open() override;
    void Close() override;
    void GetBufferInfo(int32_t& count, int32_t& size) override;
    const RKSysWaveFormatEx* GetFormat() override;
    uint32_t GetLength() override;
    int32_t GetDuration() override;
    int32_t GetData(uint32_t position, const uint8_t*& data, uint32_t& size) override;
    void ReleaseData(int32_t id) override;
    int32_t GetKind() override { return 1; }
    bool Start() override;
    bool Stop() override;
    bool Seek(int32_t milliseconds) override;
    void SetPushTarget(RKAudioPushTarget* target) override { m_target = target; }
    bool IsEndOfData() override { return m_ended; }

    // What a test may look at.
    int32_t GetOpenCount() const { return m_openCount; }
    int32_t GetUseCount(int32_t index) const;
    uint32_t GetTotalDecoded() const { return m_total; }
    int32_t GetFillIndex() const { return m_fill; }
    RKSysAudioStream* GetStream() const { return m_stream.get(); }

    // The duration in ms of a length in 100-ns units, from its two halves.
    static int32_t DurationMs(int64_t units);

protected:
    // Opens the stream on the sound; false when it cannot.
    virtual bool OpenStream(RKSysAudioStream& stream) = 0;

private:
    struct Block {
        std::unique_ptr<uint8_t[]> data;
        uint32_t capacity = 0;
        uint32_t length = 0;
        uint32_t start = 0;
        int32_t useCount = 0;
    };
    int32_t FindBlock(uint32_t position);
    void DecodeBlock();
    void CloseAll();
    void ReturnBlocks();

    std::unique_ptr<RKSysAudioStream> m_stream;
    std::unique_ptr<uint8_t[]> m_decodeBuffer;
    std::vector<Block> m_blocks;
    int32_t m_fill = 0;
    RKSysWaveFormatEx m_format{};
    uint32_t m_total = 0;
    std::atomic<bool> m_ended{false};
    bool m_open = false;
    int32_t m_openCount = 0;
    RKAudioPushTarget* m_target = nullptr;
    RKCriticalSection m_lock;
};
