#include "rklib2/RKFile2/RKFileStreamSlave.h"

#include <new>

RKFileStreamSlave::RKFileStreamSlave(RKFileStream* master) : RKFileStreamSlave(master, master->Tell())
{
}

RKFileStreamSlave::RKFileStreamSlave(RKFileStream* master, uint32_t base) : m_master(master), m_base(base)
{
}

bool RKFileStreamSlave::Read(void* data, uint32_t length, uint32_t* countRead, bool streaming)
{
    if (countRead)
        *countRead = 0;
    uint32_t at;
    if (!Moved(m_base, m_position, at))
        return false;
    uint32_t saved = m_master->Tell();
    uint32_t n = 0;
    bool ok = m_master->Seek(at, 0) && m_master->Read(data, length, &n, streaming);
    m_master->Seek(saved, 0);
    if (!ok)
        return false;
    m_position += n;
    m_extent += n;
    if (countRead)
        *countRead = n;
    return true;
}

bool RKFileStreamSlave::Write(const void* data, uint32_t length, uint32_t* countWritten)
{
    if (countWritten)
        *countWritten = 0;
    uint32_t at;
    if (!Moved(m_base, m_position, at))
        return false;
    uint32_t saved = m_master->Tell();
    uint32_t n = 0;
    bool ok = m_master->Seek(at, 0) && m_master->Write(data, length, &n);
    m_master->Seek(saved, 0);
    if (countWritten)
        *countWritten = n;
    if (!ok)
        return false;
    NoteWrite(n);
    return true;
}

bool RKFileStreamSlave::CreateSlave(RKFileStream** out)
{
    uint32_t base;
    *out = nullptr;
    if (!Moved(m_base, m_position, base))
        return false;
    *out = new (std::nothrow) RKFileStreamSlave(m_master, base);
    return *out != nullptr;
}
