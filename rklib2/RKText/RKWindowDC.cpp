#include "rklib2/RKText/RKWindowDC.h"

#include "platform/RKSysDC.h"
#include "platform/RKSysWindowDC.h"

RKWindowDC::RKWindowDC(RKSysHWND window) : m_window(window)
{
    if (!window) {
        m_dc = RKSysDC::CreateCompatibleDC(nullptr);
        m_owned = true;
        return;
    }
    m_windowDC = RKSysGetDC(window);
    m_dc = m_windowDC ? m_windowDC->GetDC() : nullptr;
}

RKWindowDC::~RKWindowDC()
{
    if (m_owned && m_dc)
        RKSysDC::DeleteDC(m_dc);
    if (m_windowDC)
        RKSysReleaseDC(m_window, m_windowDC);
}
