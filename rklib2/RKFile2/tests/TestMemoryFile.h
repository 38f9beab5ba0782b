#pragma once
// A file held in memory for tests: reads, writes and seeks like a disk file,
// and can be told to fail writes after a number of bytes (a full disk) or
// to pretend to be a download that has only partly arrived.
#include <algorithm>
#include <cstring>
#include <vector>

#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/IRKFileStreamWrite.h"
#include "rklib2/RKFile2/IRKStreamingFile.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class TestMemoryFile : public RKUnknown, public virtual IRKFileRead, public virtual IRKFileStreamWrite,
                       public virtual IRKStreamingFile {
public:
    explicit TestMemoryFile(std::vector<uint8_t> bytes = {}) : data(std::move(bytes)) {}

    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKFile))
            return Answer(static_cast<IRKFile*>(static_cast<IRKFileStreamWrite*>(this)), out);
        if (IsEqualGUID(iid, IID_IRKFileRead))
            return Answer(static_cast<IRKFileRead*>(this), out);
        if (IsEqualGUID(iid, IID_IRKFileSeek))
            return Answer(static_cast<IRKFileSeek*>(static_cast<IRKFileRead*>(this)), out);
        if (IsEqualGUID(iid, IID_IRKFileStreamWrite))
            return Answer(static_cast<IRKFileStreamWrite*>(this), out);
        if (streaming && IsEqualGUID(iid, IID_IRKStreamingFile))
            return Answer(static_cast<IRKStreamingFile*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    bool Open(uint32_t flags) override
    {
        if (failOpen)
            return false;
        if (opens++ == 0 && (flags & RK_OPEN_CREATE))
            data.clear();
        position = 0;
        return true;
    }
    void Close() override
    {
        if (opens)
            --opens;
    }
    IRKFile* Clone() override { return nullptr; }
    uint32_t GetSize(uint32_t) override { return reportSize ? uint32_t(data.size()) : 0; }
    bool Seek(int32_t distance, uint32_t origin) override
    {
        int64_t base = origin == RK_SEEK_SET ? 0 : origin == RK_SEEK_END ? int64_t(data.size()) : int64_t(position);
        int64_t target = origin == RK_SEEK_SET ? int64_t(uint32_t(distance)) : base + distance;
        if (target < 0)
            return false;
        position = uint64_t(target);
        return true;
    }
    uint32_t Tell() override { return uint32_t(position); }
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override
    {
        ++reads;
        size_t end = std::min<size_t>(data.size(), available == SIZE_MAX ? data.size() : available);
        uint32_t n = position >= end ? 0 : uint32_t(std::min<uint64_t>(count, end - position));
        if (n)
            std::memcpy(buffer, data.data() + position, n);
        position += n;
        *countRead = n;
        return true;
    }
    bool Write(const void* buffer, uint32_t count, uint32_t* countWritten) override
    {
        *countWritten = 0;
        if (written >= failWritesAfter)
            return false;
        uint32_t n = uint32_t(std::min<uint64_t>(count, failWritesAfter - written));
        if (data.size() < position + n)
            data.resize(position + n);
        if (n)
            std::memcpy(data.data() + position, buffer, n);
        position += n;
        written += n;
        *countWritten = n;
        return true;
    }
    bool ReadAvailable(void* buffer, uint32_t count, uint32_t* countRead) override { return Read(buffer, count, countRead); }
    bool SeekAvailable(int32_t distance, uint32_t origin) override { return Seek(distance, origin); }
    uint32_t GetState() override { return state; }
    uint32_t GetAvailable() override { return uint32_t(std::min(available, data.size())); }
    void SetNotify(RKInternetFileNotify*) override {}

    std::vector<uint8_t> data;
    uint64_t position = 0;
    int opens = 0;
    int reads = 0;
    bool failOpen = false;
    bool reportSize = true;
    uint64_t written = 0;
    uint64_t failWritesAfter = UINT64_MAX;
    bool streaming = false;
    size_t available = SIZE_MAX;
    uint32_t state = RK_DOWNLOAD_FINISHED;
};
