#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "rklib2/RKFile2/RKFolderFile.h"

const PLXObjectCodeRemap::Pair* PLXObjectCodeRemap::Find(const PLXObjectCode& code)
{
    if (m_cache && Key(*m_cache) == code)
        return m_cache;
    for (const Pair& p : m_pairs) {
        if (Key(p) == code) {
            m_cache = &p;
            return &p;
        }
    }
    return nullptr;
}

bool PLXObjectCodeRemap::Remap(PLXObjectCode& code)
{
    const Pair* p = Find(code);
    if (!p)
        return false;
    code = Partner(*p);
    return true;
}

PLXObjectCode PLXObjectCodeRemap::Lookup(const PLXObjectCode& code)
{
    const Pair* p = Find(code);
    return p ? Partner(*p) : PLXObjectCode::Zero();
}

bool PLXObjectCodeRemap::TryLookup(const PLXObjectCode& code, PLXObjectCode& partner)
{
    const Pair* p = Find(code);
    partner = p ? Partner(*p) : PLXObjectCode::Zero();
    return p != nullptr;
}

void PLXObjectCodeRemap::CopyFrom(const PLXObjectCodeRemap& other)
{
    if (&other == this)
        return;
    Clear();
    for (const Pair& p : other.m_pairs)
        m_pairs.push_back(p);
}
