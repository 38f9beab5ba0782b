#include "rklib2/RKText/RKDrawSessionScope.h"

RKDrawSessionScope::RKDrawSessionScope(IRKGfxDCOwner* target, uint8_t flag) : m_target(target)
{
    if (m_target)
        m_context = m_target->GetDC(flag != 0);
}

RKDrawSessionScope::~RKDrawSessionScope()
{
    if (m_target)
        m_target->ReleaseDC();
}
