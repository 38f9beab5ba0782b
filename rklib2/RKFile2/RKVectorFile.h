#pragma once
// A file holding one vector record (pen styles and imported polylines): the
// 32-bit record length, then the record. Opened for reading (1) it loads the
// whole record; opened for writing (2) it takes a record through Write and
// the last Close saves it. Read and Write take an RKPolylineData in place
// of a byte buffer and answer false, as the vector library expects.
#include <cstdint>
#include <vector>

#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/IRKFileStreamWrite.h"
#include "rklib2/RKFile2/IRKVectorFile.h"
#include "rklib2/RKFile2/RKFileBase.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

inline constexpr RKGUID CLSID_RKVectorFile = RKMakeGUID("{E5586DBB-3CE4-4A17-ADD7-01C4B55ADBA1}");

class RKVectorFile : public RKFileBase,
                     public virtual IRKFileRead,
                     public virtual IRKFileStreamWrite,
                     public virtual IRKVectorFile {
public:
    static constexpr uint32_t kHeaderSize = 21;

    RKVectorFile() = default;
    ~RKVectorFile() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;
    bool Open(uint32_t type) override;
    void Close() override;
    IRKFile* Clone() override;
    bool Seek(int32_t, uint32_t) override { return false; }
    uint32_t Tell() override { return m_position; }
    uint32_t GetHeader(RKPolylineHeader* header) override;
    // buffer: an RKPolylineData to fill from the loaded record.
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    // buffer: an RKPolylineData whose record is taken (copied).
    bool Write(const void* buffer, uint32_t count, uint32_t* countWritten) override;

    // Whether the last save (at the last Close after an open for writing) wrote the whole file.
    bool LastSaveSucceeded() const { return m_lastSaveOk; }

    static IRKUnknown* Create(void* argument);

private:
    bool Load();
    bool Save();

    RKCriticalSection m_lock;
    std::vector<uint8_t> m_record;
    bool m_loaded = false;
    bool m_dirty = false;
    uint32_t m_position = 0;
    bool m_lastSaveOk = true;
};
