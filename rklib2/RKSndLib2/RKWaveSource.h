#pragma once
// A source of wave data: its format, its length and blocks of data at byte
// positions of the sound data (0 = its first byte). Pull sources read on
// demand; push sources decode in the background (kind 1) and wake their
// target when data arrives.
//
// GetData: the caller passes the size it wants; the source may lower it,
// never raise it, and points the caller at a block that stays valid until
// ReleaseData with the returned id. -1: no data (read failure, position
// outside the data, or nothing decoded yet).
#include <cstdint>

#include "platform/RKSysWaveFormat.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class RKAudioPushTarget;

class RKWaveSource : public RKReferenceClass {
public:
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The count and byte size of output buffers that suit this source.
    virtual void GetBufferInfo(int32_t& count, int32_t& size) = 0;
    // The format of the data given out; valid while open.
    virtual const RKSysWaveFormatEx* GetFormat() = 0;
    virtual uint32_t GetLength() = 0;
    // length × 1000 / byte rate, rounded; 0 without a format.
    virtual int32_t GetDuration();
    virtual int32_t GetData(uint32_t position, const uint8_t*& data, uint32_t& size) = 0;
    virtual void ReleaseData(int32_t id) = 0;
    // A new source over the same data (one reference), or null.
    virtual RKWaveSource* Clone() = 0;
    // 0 pull, 1 push.
    virtual int32_t GetKind() { return 0; }
    virtual bool Start() { return false; }
    virtual bool Stop() { return false; }
    virtual bool Seek(int32_t /*milliseconds*/) { return false; }
    virtual void SetPushTarget(RKAudioPushTarget* /*target*/) {}
    virtual bool IsEndOfData() { return false; }
};
