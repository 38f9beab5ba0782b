#include "rklib2/RKGfxObject/RKGfxImageBase.h"

#include <algorithm>
#include <vector>

#include "rklib2/RKGfxObject/IRKGfxImageObject.h"

RKGfxImageBase::~RKGfxImageBase()
{
    while (!m_listeners.empty()) {
        IRKGfxImageObject* first = m_listeners.front();
        m_listeners.erase(m_listeners.begin());
        first->Release();
    }
}

bool RKGfxImageBase::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxImage))
        return Answer(static_cast<IRKGfxImage*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKGfxImageBase::AddListener(IRKGfxImageObject* listener)
{
    if (!listener)
        return;
    listener->AddRef();
    m_listeners.push_back(listener);
}

void RKGfxImageBase::RemoveListener(IRKGfxImageObject* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return;
    m_listeners.erase(it);
    listener->Release();
}

namespace RKGfxImageBaseDetail {

// A listener may let the image go while it is told: the image and every
// listener are kept alive until all are told.
template <class Tell>
void TellEach(IRKGfxImage* image, const std::vector<IRKGfxImageObject*>& listeners, Tell tell)
{
    RKInterfacePtr<IRKGfxImage> self(image);
    std::vector<IRKGfxImageObject*> told = listeners;
    for (IRKGfxImageObject* l : told)
        l->AddRef();
    for (IRKGfxImageObject* l : told) {
        tell(l);
        l->Release();
    }
}

} // namespace RKGfxImageBaseDetail

void RKGfxImageBase::NotifyFrame(int32_t value)
{
    RKGfxImageBaseDetail::TellEach(this, m_listeners, [value](IRKGfxImageObject* l) { l->OnImageFrame(value); });
}

void RKGfxImageBase::Reload()
{
    // A kind whose Unload leaves the count (it cannot) must not hold us here.
    for (int32_t guard = m_loadCount; m_loadCount > 0 && guard >= 0; --guard)
        Unload();
    m_loadCount = 0;
    RKGfxImageBaseDetail::TellEach(this, m_listeners, [](IRKGfxImageObject* l) { l->OnImageChanged(); });
    Load();
}
