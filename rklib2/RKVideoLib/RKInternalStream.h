#pragma once
// A byte stream over one folder of the compiled publication file, read by
// the media layer's threads: every read and seek runs under one lock.
#include <cstdint>
#include <mutex>

class IRKCompiledFile;

class RKInternalStream {
public:
    static constexpr int32_t kOk = 0, kFalse = 1;

    // The file is not owned; the key is the folder's number at the top level.
    RKInternalStream(IRKCompiledFile* file, uint32_t folderKey);
    ~RKInternalStream();
    RKInternalStream(const RKInternalStream&) = delete;
    RKInternalStream& operator=(const RKInternalStream&) = delete;

    // 1 when it opened, 0 when it was open already; a missing folder throws
    // the file layer's exception.
    int32_t Open();
    int32_t Close();
    int32_t SetPointer(int64_t position);
    // kFalse for a short read before the end.
    int32_t Read(void* buffer, int32_t count, bool align, int32_t* read);
    int64_t Size(int64_t* available = nullptr);
    int32_t Alignment() { return 1; }
    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

    bool IsOpen() const { return m_isOpen; }
    int64_t GetPosition() const { return m_position; }
    // Counts the seeks made on the file (a seek to the current position makes none).
    uint32_t GetSeekCount() const { return m_seeks; }

private:
    int32_t SetPointerLocked(int64_t position);

    std::recursive_mutex m_lock;
    IRKCompiledFile* m_file;
    uint32_t m_folderKey;
    int64_t m_size = -1;
    int64_t m_position = -1;
    bool m_isOpen = false;
    uint32_t m_seeks = 0;
    friend class RKInternalReader;
};
