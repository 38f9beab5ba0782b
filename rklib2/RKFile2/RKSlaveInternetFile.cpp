#include "rklib2/RKFile2/RKSlaveInternetFile.h"

#include <new>

RKSlaveInternetFile::RKSlaveInternetFile(RKInternetFile* master) : RKInternetFile(true), m_master(master)
{
    m_master->AddRef();
    RKFileBase::SetPath(m_master->GetPathText().GetText());
    m_master->AddSlave(this);
}

RKSlaveInternetFile::~RKSlaveInternetFile()
{
    m_readHandle.Close();
    m_master->RemoveSlave(this);
    m_master->Release();
}

bool RKSlaveInternetFile::Open(uint32_t)
{
    if (m_path.IsEmpty())
        return false;
    uint32_t state = m_master->m_state.load();
    if (state != RK_DOWNLOAD_FINISHED && !(state == RK_DOWNLOAD_RECEIVING && TemporaryFileExists()))
        return false;
    if (m_openCount == 0 && !OpenReadHandle())
        return false;
    ++m_openCount;
    return true;
}

void RKSlaveInternetFile::Close()
{
    if (m_openCount == 0)
        return;
    if (--m_openCount == 0)
        CloseReadHandle();
}

IRKFile* RKSlaveInternetFile::Clone()
{
    auto* slave = new (std::nothrow) RKSlaveInternetFile(m_master);
    return slave ? static_cast<IRKFile*>(static_cast<IRKStreamingFile*>(slave)) : nullptr;
}
