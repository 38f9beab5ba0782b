#include "rklib2/RKUtil2/RKUpdateTarget.h"

#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

RKUpdateTarget::RKUpdateTarget() : m_registry(RKUpdateTargetRegistry::GetCurrent())
{
    if (m_registry) {
        m_registry->Attach(this);
        m_registry->SetUpdate(this, false, 0, 0);
    }
}

RKUpdateTarget::~RKUpdateTarget()
{
    if (m_registry) {
        m_registry->Removing(this, true);
        m_registry->Detach(this);
    }
}

void RKUpdateTarget::Update(uint32_t, bool& keep)
{
    keep = false;
}

bool RKUpdateTarget::UpdateScheduled(uint32_t, uint32_t&)
{
    return false;
}

void RKUpdateTarget::SetUpdating(bool enable, int32_t interval, int32_t selector)
{
    if (m_registry)
        m_registry->SetUpdate(this, enable, interval, selector);
}
