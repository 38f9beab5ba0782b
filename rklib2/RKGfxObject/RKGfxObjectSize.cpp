#include "rklib2/RKGfxObject/RKGfxObjectSize.h"

#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"

bool RKGfxObjectSize::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKGfxObjectSize))
        return Answer(static_cast<IRKGfxObjectSize*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxGetObjectSize))
        return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKGfxObjectSize::AddSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    if (!listener)
        return;
    listener->AddRef();
    m_listeners.push_back(listener);
}

void RKGfxObjectSize::RemoveSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (*it == listener) {
            m_listeners.erase(it);
            listener->Release();
            return;
        }
}

void RKGfxObjectSize::SetObjectRect(const RKGfxObjectRect& area)
{
    m_area = area;
    // A copy: a listener may remove itself while it is told.
    std::vector<IRKGfxObjectSizeNotify*> listeners = m_listeners;
    for (IRKGfxObjectSizeNotify* l : listeners)
        l->OnObjectSizeChanged(static_cast<IRKGfxGetObjectSize*>(this));
}

IRKUnknown* RKCreateGfxObjectSize(void*)
{
    return static_cast<IRKGfxObjectSize*>(new RKGfxObjectSize);
}
