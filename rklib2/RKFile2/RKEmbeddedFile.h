#pragma once
// A file carried at the end of a host file (a program or screen saver): its
// bytes, their 32-bit length and a 16-byte marker, followed by up to 10,239
// bytes of anything. Read, it serves only the embedded bytes; written, it
// appends new embedded data to a host and the last Close adds the trailer.
#include <cstddef>
#include <cstdint>

#include "platform/RKSysFile.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/IRKFileStreamWrite.h"
#include "rklib2/RKFile2/RKFileBase.h"
#include "rklib2/RKFile2/RKFileWriteHandler.h"

inline constexpr RKGUID CLSID_RKEmbeddedFile = RKMakeGUID("{B8E68790-D28E-4BA3-870F-86AE42DCD462}");
// The marker after the length: {ED723A80-BFF3-11D2-808B-000000000000}.
inline constexpr RKGUID RK_EMBEDDED_MARKER = RKMakeGUID("{ED723A80-BFF3-11D2-808B-000000000000}");

class RKEmbeddedFile : public RKFileBase, public virtual IRKFileRead, public virtual IRKFileStreamWrite {
public:
    static constexpr uint32_t kMaxTail = 10239;
    // Bytes at the end of a host that the trailer search looks at.
    static constexpr uint32_t kSearchSpan = kMaxTail + 16;

    RKEmbeddedFile() = default;
    ~RKEmbeddedFile() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    bool Open(uint32_t flags) override;
    void Close() override;
    IRKFile* Clone() override;
    bool Seek(int32_t distance, uint32_t origin) override;
    uint32_t Tell() override;
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    bool Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;

    void SetWriteHandler(RKFileWriteHandler* handler) { m_writeHandler = handler; }
    uint32_t GetDataStart() const { return m_dataStart; }
    uint32_t GetDataLength() const { return m_dataLength; }

    // Finds the trailer in the last bytes of a host of hostSize bytes (tail
    // holds its last tailLength bytes): the marker with a length before it
    // that fits in the host. False when there is none.
    static bool FindTrailer(const uint8_t* tail, size_t tailLength, uint64_t hostSize, uint64_t& dataStart,
                            uint32_t& dataLength);

    static IRKUnknown* Create(void* argument);

private:
    RKSysFile m_handle;
    RKFileWriteHandler* m_writeHandler = nullptr;
    uint32_t m_dataStart = 0;
    uint32_t m_dataLength = 0;
};
