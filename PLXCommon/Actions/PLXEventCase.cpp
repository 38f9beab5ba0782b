#include "PLXCommon/Actions/PLXEventCase.h"

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXEventCase::PLXEventCase() : m_actions(new PLXActionList) {}

PLXEventCase::PLXEventCase(const PLXEventCase& other)
    : PLXFileDataObject(other), RKReferenceClass(), m_pairs(other.m_pairs),
      m_actions(other.m_actions ? other.m_actions->Clone() : new PLXActionList)
{
}

PLXEventCase::~PLXEventCase()
{
    if (m_actions)
        m_actions->Release();
}

void PLXEventCase::Read(RKFolderFile& file)
{
    m_pairs.clear();
    uint16_t n = 0;
    uint8_t b[2];
    try {
        file.Read(b, 2);
        n = uint16_t(b[0] | b[1] << 8);
    } catch (const RKFileNonFatalException&) {
        n = 0;
    }
    // Each pair stores at least its two type bytes.
    if (!PLXRecordBytes::CanHold(file, n, 2))
        throw RKFileNonFatalException("case pair count larger than its record");
    for (uint16_t i = 0; i < n; ++i) {
        Pair p;
        p.first.Read(file);
        p.second.Read(file);
        m_pairs.push_back(std::move(p));
    }
    if (m_actions)
        m_actions->Release();
    m_actions = new PLXActionList;
    m_actions->Read(file);
}

bool PLXEventCase::Matches(const RKScriptValue& value) const
{
    if (m_pairs.empty())
        return true;
    for (const Pair& p : m_pairs) {
        if (p.second.IsNull()) {
            if (RKScriptValue::IsEqual(value, p.first))
                return true;
        } else if (RKScriptValue::IsLessOrEqual(value, p.first) && RKScriptValue::IsGreaterOrEqual(value, p.second)) {
            return true;
        }
    }
    return false;
}

int32_t PLXEventCase::Run(PLXActionNotifyCallback* callback)
{
    return m_actions ? m_actions->Run(callback) : 1;
}

bool PLXEventCase::SamePair(const Pair& a, const Pair& b)
{
    return a.first.StrictEquals(b.first) && a.second.StrictEquals(b.second);
}

bool PLXEventCase::AddPair(const Pair& pair)
{
    for (const Pair& p : m_pairs)
        if (SamePair(p, pair))
            return false;
    m_pairs.push_back(pair);
    return true;
}

bool PLXEventCase::GetFirstPair(Pair& out)
{
    m_iteration = 0;
    return GetNextPair(out);
}

bool PLXEventCase::GetNextPair(Pair& out)
{
    if (m_iteration >= m_pairs.size())
        return false;
    out = m_pairs[m_iteration++];
    return true;
}

bool PLXEventCase::AddAction(PLXActionListEntry* entry)
{
    return m_actions && m_actions->AddEntry(entry);
}

PLXActionListEntry* PLXEventCase::GetFirstAction()
{
    return m_actions ? m_actions->GetFirstEntry() : nullptr;
}

PLXActionListEntry* PLXEventCase::GetNextAction()
{
    return m_actions ? m_actions->GetNextEntry() : nullptr;
}

bool PLXEventCase::Equals(const PLXEventCase& other) const
{
    if (m_pairs.size() != other.m_pairs.size())
        return false;
    for (size_t i = 0; i < m_pairs.size(); ++i)
        if (!SamePair(m_pairs[i], other.m_pairs[i]))
            return false;
    return true;
}
