#include "vanim/RKVAShowCommand.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKUtil2/RKMiniHeap.h"
#include "rklib2/RKUtil2/RKMiniHeapManager.h"
#include "vanim/IRKVAMoviePlayer.h"

namespace RKVAShowCommandLocal {

RKMiniHeap* Heap()
{
    // Kept for the process, as the commands of a movie may outlive any app.
    static RKMiniHeap* heap = RKMiniHeapManager::ObtainHeap(sizeof(RKVAShowCommand), 100);
    return heap;
}

} // namespace RKVAShowCommandLocal

void* RKVAShowCommand::operator new(size_t size)
{
    if (size != sizeof(RKVAShowCommand))
        return ::operator new(size);
    RKMiniHeap* heap = RKVAShowCommandLocal::Heap();
    void* block = heap ? heap->Allocate(size) : nullptr;
    if (!block)
        throw std::bad_alloc();
    return block;
}

void RKVAShowCommand::operator delete(void* block, size_t size)
{
    if (!block)
        return;
    if (size != sizeof(RKVAShowCommand)) {
        ::operator delete(block);
        return;
    }
    RKVAShowCommandLocal::Heap()->Free(block);
}

bool RKVAShowCommand::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAShowCommand))
        return Answer(static_cast<IRKVAShowCommand*>(this), out);
    if (IsEqualGUID(iid, IID_IRKVACommand))
        return Answer(static_cast<IRKVACommand*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

RKInterfacePtr<IRKVACommand>* RKVAShowCommand::Clone(RKInterfacePtr<IRKVACommand>* out)
{
    if (!out)
        return out;
    auto* c = new RKVAShowCommand;
    c->m_object = m_object;
    c->m_ratio = m_ratio;
    c->m_opacity = m_opacity;
    c->m_layer = m_layer;
    out->Attach(static_cast<IRKVACommand*>(c));
    return out;
}

void RKVAShowCommand::Execute(IRKVAMoviePlayer* player)
{
    if (player)
        player->Show(RKInterfacePtr<RKVAShowCommand>(this));
}

bool RKVAShowCommand::IsEqual(RKVAShowCommand* other)
{
    if (other == this)
        return true;
    if (!other || m_object != other->m_object || m_layer != other->m_layer || m_opacity != other->m_opacity ||
        !(m_ratio == other->m_ratio))
        return false;
    if (!m_transform || !other->m_transform)
        return !m_transform && !other->m_transform;
    return *m_transform == *other->m_transform;
}

void RKVAShowCommand::Prepare()
{
    m_transform = std::make_unique<RKGfxTransformChain>();
    int32_t opacity = 255;
    if (m_startData && m_endData)
        m_startData->InterpolateToChain(m_endData.Get(), *m_transform, &opacity, m_dataProgress);
    else if (m_startData)
        m_startData->ApplyToChain(*m_transform, &opacity, 0);
    // The interpolated opacity comes from stored values of any size: the
    // product is taken wide.
    m_opacity = opacity == 255 ? m_baseOpacity
                               : int32_t(std::clamp<int64_t>((int64_t(m_baseOpacity) * opacity) >> 8, INT32_MIN,
                                                             INT32_MAX));
    RKGfxTransform translation;
    translation.TranslateMatrix(m_position.x, m_position.y, 0.0f);
    m_transform->Append(RKGfxTransformChain(translation.GetMatrix()));
}
