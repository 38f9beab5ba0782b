#include "PLXCommon/Publication/PLXSnapshotList.h"

#include "rklib2/RKUtil2/RKTempDirectory.h"

PLXSnapshotList::PLXSnapshotList() = default;

PLXSnapshotList::~PLXSnapshotList() = default;

RKString PLXSnapshotList::GetSnapshotPath(uint32_t number)
{
    if (!m_folder)
        m_folder = std::make_unique<RKTempDirectory>("snp");
    if (!m_folder->IsValid())
        return RKString("");
    RKString folder(m_folder->GetPath());
    const int32_t n = folder.GetLength();
    if (n == 0 || (folder.GetText()[n - 1] != '/' && folder.GetText()[n - 1] != '\\'))
        folder += "/";
    RKString path;
    path.Format("%s%08x.png", folder.GetText(), number);
    return path;
}

void PLXSnapshotList::AddEntry(uint32_t number, const RKString& path)
{
    for (const auto& e : m_entries)
        if (e.first == number && e.second == path)
            return;
    m_entries.emplace_back(number, path);
}

RKString PLXSnapshotList::Find(uint32_t number) const
{
    for (const auto& e : m_entries)
        if (e.first == number)
            return e.second;
    return RKString("");
}

RKString PLXSnapshotList::GetFolder() const
{
    return m_folder && m_folder->IsValid() ? RKString(m_folder->GetPath()) : RKString("");
}
