#include "PLXCommon/Objects/PLXContainerIterator.h"

#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "rklib2/RKUtil2/RKException.h"

PLXContainerIterator::~PLXContainerIterator()
{
    try {
        Close();
    } catch (RKException* e) {
        delete e;
    } catch (...) {
    }
}

void PLXContainerIterator::Open()
{
    if (m_open || !m_container)
        return;
    m_container->BeginIteration(m_slot);
    m_open = 1;
}

void PLXContainerIterator::Close()
{
    if (!m_open)
        return;
    m_open = 0;
    m_container->EndIteration(m_slot);
}
