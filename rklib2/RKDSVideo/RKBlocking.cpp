#include "rklib2/RKDSVideo/RKBlocking.h"

void RKBlocking::SetCallbacks(Callback onBlock, Callback onUnblock, void* userData)
{
    m_onBlock = onBlock;
    m_onUnblock = onUnblock;
    m_userData = userData;
}

void RKBlocking::Wait()
{
    m_blocked = true;
    if (m_onBlock)
        m_onBlock(m_userData);
    BeforeWait();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [this] { return m_signalled; });
        m_signalled = false; // one signal, one wait
    }
    AfterWait();
}

void RKBlocking::ResetWait()
{
    m_blocked = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

void RKBlocking::Signal()
{
    m_blocked = false;
    if (m_onUnblock)
        m_onUnblock(m_userData);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    m_cond.notify_one();
}
