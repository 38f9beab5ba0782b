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
    return OpenReader();
}

void RKSlaveInternetFile::Close()
{
    CloseReader();
}

IRKFile* RKSlaveInternetFile::Clone()
{
    auto* slave = new (std::nothrow) RKSlaveInternetFile(m_master);
    return slave ? static_cast<IRKFile*>(static_cast<IRKStreamingFile*>(slave)) : nullptr;
}
