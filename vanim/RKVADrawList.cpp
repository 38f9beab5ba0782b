#include "vanim/RKVADrawList.h"

#include "rklib2/RKGfxUtil/RKGfxRegion.h"

void RKVADrawList::AddChangedArea(RKGfxRegion& region, const RKVADrawList* previous) const
{
    size_t mine = 0, theirs = 0;
    if (previous) {
        const auto& other = previous->m_commands;
        while (mine < m_commands.size() && theirs < other.size()) {
            RKVAShowCommand* a = m_commands[mine].Get();
            RKVAShowCommand* b = other[theirs].Get();
            if (a != b && !a->IsEqual(b)) {
                region.UnionRect(a->GetRect()->GetOuterRect());
                region.UnionRect(b->GetRect()->GetOuterRect());
                ++mine;
                ++theirs;
                break;
            }
            ++mine;
            ++theirs;
        }
        for (; theirs < other.size(); ++theirs)
            region.UnionRect(other[theirs]->GetRect()->GetOuterRect());
    }
    for (; mine < m_commands.size(); ++mine)
        region.UnionRect(m_commands[mine]->GetRect()->GetOuterRect());
}
