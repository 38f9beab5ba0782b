#include "rklib2/RKFile2/RKFileBase.h"

#include <string_view>

#include "platform/RKSysFileInfo.h"
#include "rklib2/RKFile2/RKFileException.h"

bool RKFileBase::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKFileExternal))
        return Answer(static_cast<IRKFileExternal*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFile))
        return Answer(static_cast<IRKFile*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

uint32_t RKFileBase::GetSize(uint32_t)
{
    if (m_size == 0 && Open(0x01))
        Close();
    return m_size;
}

void RKFileBase::GetPath(RKString& path)
{
    path = m_path;
}

uint32_t RKFileBase::SetPath(const char* path)
{
    if (m_openCount != 0)
        throw RKFileErrorException("the path of an open file cannot change");
    m_path = (path && *path) ? path : "";
    return uint32_t(m_path.GetLength());
}

uint32_t RKFileBase::GetModificationTime()
{
    RKSysFileInfo info;
    if (m_path.IsEmpty() || !RKSysGetFileInfo(std::string_view(m_path.GetText(), size_t(m_path.GetLength())), info))
        return 0;
    int64_t seconds = RKSysFileTimeToUnixTime(info.lastWriteTime);
    return seconds < 0 ? 0u : uint32_t(seconds);
}

bool RKFileBase::Exists()
{
    RKSysFileInfo info;
    return !m_path.IsEmpty() && RKSysGetFileInfo(std::string_view(m_path.GetText(), size_t(m_path.GetLength())), info);
}

bool RKFileBase::IsSameFile(IRKFile* other)
{
    auto* base = dynamic_cast<RKFileBase*>(other);
    if (!base || !(base->m_path == m_path) || !Exists())
        return false;
    return GetSize(0) == base->GetSize(0) && GetModificationTime() == base->GetModificationTime();
}
