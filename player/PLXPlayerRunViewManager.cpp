#include "player/PLXPlayerRunViewManager.h"

#include "platform/RKSysMessage.h"

PLXPlayerRunViewManager::~PLXPlayerRunViewManager() = default;

void PLXPlayerRunViewManager::OnViewRemoved()
{
    if (GetViewCount() == 0 && !m_closingAll)
        RKSysPostQuitMessage(0);
}
