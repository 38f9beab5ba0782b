#pragma once
// A cursor over another stream: reads and writes go through the master at a
// base of the slave's own, and leave the master where it stood.
#include "rklib2/RKFile2/RKFileStream.h"

class RKFileStreamSlave : public RKFileStream {
public:
    // Starts at the master's current position.
    explicit RKFileStreamSlave(RKFileStream* master);
    RKFileStreamSlave(RKFileStream* master, uint32_t base);

    bool Read(void* data, uint32_t length, uint32_t* countRead, bool streaming = false) override;
    bool Write(const void* data, uint32_t length, uint32_t* countWritten) override;
    bool CreateSlave(RKFileStream** out) override;

    RKFileStream* GetMaster() const { return m_master; }
    uint32_t GetBase() const { return m_base; }

private:
    RKFileStream* m_master;
    uint32_t m_base;
};
