#include "vanim/RKVAMoviePlayer.h"

#include <algorithm>
#include <cstdint>

#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "vanim/IRKVACell.h"
#include "vanim/RKGfxPolygonDrawData.h"

IRKUnknown* RKCreateVAMoviePlayer(void*)
{
    return static_cast<IRKVAMoviePlayer*>(new RKVAMoviePlayer);
}

RKVAMoviePlayer::~RKVAMoviePlayer() = default;

bool RKVAMoviePlayer::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVAMoviePlayer))
        return Answer(static_cast<IRKVAMoviePlayer*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxVectorAnimPlayer))
        return Answer(static_cast<IRKGfxVectorAnimPlayer*>(this), out);
    return RKVADrawObject::QueryInterface(iid, out);
}

bool RKVAMoviePlayer::PlaysMovie(IRKVAMovie* movie)
{
    for (RKVAMoviePlayer* p = this; p; p = dynamic_cast<RKVAMoviePlayer*>(p->m_owner.Get()))
        if (p->m_movie.Get() == movie)
            return true;
    return false;
}

void RKVAMoviePlayer::SetMovie(const RKInterfacePtr<IRKVAMovie>& movie)
{
    m_movie = movie;
    m_currentFrame = 0;
    m_playing = false;
    m_startPending = true;
    m_frameRate = movie ? movie->GetFrameRate() : 0;
    m_frameCount = movie ? movie->GetCellCount() : 0;
    m_bounds = movie ? *movie->GetBounds() : RKFloatRect();
    m_drawObjects.clear();
    if (!movie)
        return;
    for (uint32_t index = 0;; ++index) {
        RKInterfacePtr<IRKVAObject> object = movie->GetObject(index);
        if (!object)
            break;
        m_drawObjects.emplace_back();
        RKInterfacePtr<IRKVAMovie> nested;
        if (object.QueryInto(IID_IRKVAMovie, nested) && nested) {
            // A movie that holds itself (or an enclosing one) is not played again.
            if (PlaysMovie(nested.Get()))
                continue;
            RKInterfacePtr<RKVAMoviePlayer> player;
            player.Attach(new RKVAMoviePlayer);
            player->SetOwner(RKInterfacePtr<IRKVAMoviePlayer>(static_cast<IRKVAMoviePlayer*>(this)));
            player->SetMovie(nested);
            m_drawObjects.back() = static_cast<IRKVADrawObject*>(player.Get());
        } else {
            object.QueryInto(IID_IRKVADrawObject, m_drawObjects.back());
        }
    }
}

void RKVAMoviePlayer::Play()
{
    if (m_playing)
        return;
    m_playing = true;
    m_startPending = true;
    m_offsetFrame = m_currentFrame;
}

void RKVAMoviePlayer::Seek(int32_t frame, int32_t origin)
{
    int64_t f = frame;
    if (origin == 0)
        f += m_currentFrame;
    else if (origin == 2)
        f += int64_t(m_frameCount) - 1;
    // Frames outside the movie go to its nearest end.
    f = std::clamp<int64_t>(f, 0, std::max<int64_t>(int64_t(m_frameCount) - 1, 0));
    if (f == m_currentFrame)
        return;
    if (m_playing)
        m_offsetFrame += int32_t(f - m_currentFrame);
    m_currentFrame = int32_t(f);
    if (!m_playing)
        BuildDrawList();
}

void RKVAMoviePlayer::Restart(bool recursive)
{
    Seek(0, 1);
    if (recursive) {
        const auto children = m_children;
        for (const auto& c : children)
            c->Restart(true);
    }
    Play();
}

void RKVAMoviePlayer::Close()
{
    const auto children = m_children;
    for (const auto& c : children)
        c->Close();
    m_children.clear();
    m_movie.Release();
    m_previousList.Release();
    m_currentList.Release();
    for (auto& o : m_drawObjects)
        o.Release();
    m_playing = false;
    if (m_owner) {
        RKInterfacePtr<IRKVAMoviePlayer> owner = std::move(m_owner);
        owner->RemoveChildPlayer(RKInterfacePtr<IRKVAMoviePlayer>(static_cast<IRKVAMoviePlayer*>(this)));
    }
    m_host.Release();
}

void RKVAMoviePlayer::Show(const RKInterfacePtr<RKVAShowCommand>& command)
{
    if (m_currentList && command)
        m_currentList->Add(command);
}

void RKVAMoviePlayer::SetOwner(const RKInterfacePtr<IRKVAMoviePlayer>& owner)
{
    RKInterfacePtr<IRKVAMoviePlayer> self(static_cast<IRKVAMoviePlayer*>(this));
    if (m_owner)
        m_owner->RemoveChildPlayer(self);
    m_owner = owner;
    if (m_owner)
        m_owner->AddChildPlayer(self);
}

RKInterfacePtr<IRKVADrawObject> RKVAMoviePlayer::GetChild(int32_t index)
{
    if (index < 0 || size_t(index) >= m_drawObjects.size())
        return {};
    return m_drawObjects[size_t(index)];
}

void RKVAMoviePlayer::AddChildPlayer(const RKInterfacePtr<IRKVAMoviePlayer>& child)
{
    if (child)
        m_children.push_back(child);
}

void RKVAMoviePlayer::RemoveChildPlayer(const RKInterfacePtr<IRKVAMoviePlayer>& child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [&](const RKInterfacePtr<IRKVAMoviePlayer>& c) { return c.Get() == child.Get(); });
    if (it != m_children.end())
        m_children.erase(it);
}

void RKVAMoviePlayer::Update(uint32_t now, uint32_t* nextDue)
{
    uint32_t next = kRKVANothingDue;
    const auto children = m_children;
    for (const auto& c : children) {
        uint32_t due = kRKVANothingDue;
        c->Update(now, &due);
        if (due < next)
            next = due;
    }
    RKInterfacePtr<IRKVAMovie> movie = m_movie;
    // A movie without cells or without a positive rate does not step.
    if (movie && m_playing && m_frameRate > 0 && m_frameCount > 0) {
        if (m_startPending) {
            m_startTime = now;
            m_startPending = false;
        }
        while (m_playing && m_movie) {
            const int32_t previous = m_currentFrame;
            // The elapsed time wraps as the clock does; its product does not.
            const uint64_t elapsed = uint32_t(now - m_startTime);
            const int64_t target = int64_t(elapsed * uint64_t(uint32_t(m_frameRate)) / 1000u) + m_offsetFrame;
            if (m_currentFrame < target)
                ++m_currentFrame;
            if (m_currentFrame >= m_frameCount) {
                m_currentFrame = 0;
                m_startTime = now;
                m_offsetFrame = 0;
            }
            if (IRKVACell* cell = movie->GetCellAt(m_currentFrame))
                cell->ExecuteControls(this);
            if (!m_playing)
                next = now;
            if (m_currentFrame == previous) {
                const int64_t step = (int64_t(m_currentFrame) + 1 - m_offsetFrame) * 1000 / m_frameRate;
                uint32_t due = uint32_t(int64_t(m_startTime) + step);
                if (due == kRKVANothingDue)
                    due = kRKVANothingDue - 1;
                if (due < next)
                    next = due;
                break;
            }
        }
    }
    if (m_movie) {
        BuildDrawList();
        if (!m_children.empty())
            MergeChildRegions();
    }
    if (m_host)
        m_host->InvalidateRegion(m_changedRegion);
    if (nextDue)
        *nextDue = next;
}

void RKVAMoviePlayer::BuildDrawList()
{
    m_previousList = std::move(m_currentList);
    m_currentList.Release();
    if (!m_movie)
        return;
    IRKVACell* cell = m_movie->GetCellAt(m_currentFrame);
    if (!cell)
        return;
    const size_t shown = m_previousList ? m_previousList->GetCommands().size() : 0;
    m_currentList.Attach(new RKVADrawList);
    // A frame shows about as many commands as the last.
    m_currentList->Reserve(shown);
    cell->BuildDrawList(this);
    m_changedRegion.SetEmpty();
    if (m_currentList)
        m_currentList->AddChangedArea(m_changedRegion, m_previousList.Get());
}

void RKVAMoviePlayer::MergeChildRegions()
{
    if (!m_currentList)
        return;
    for (const auto& entry : m_currentList->GetCommands()) {
        const int32_t index = entry->GetObjectIndex();
        if (index < 0 || size_t(index) >= m_drawObjects.size())
            continue;
        auto* child = dynamic_cast<RKVAMoviePlayer*>(m_drawObjects[size_t(index)].Get());
        if (!child || child->m_changedRegion.IsEmpty() || !entry->GetTransform())
            continue;
        RKGfxRegion r(child->m_changedRegion);
        r.Transform(*entry->GetTransform(), true);
        m_changedRegion.Union(r);
    }
}

void RKVAMoviePlayer::DrawTo(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain,
                             const RKGfxDrawRequest& context)
{
    RKGfxPolygonDrawData data(context);
    Draw(target, chain, nullptr, 0.0f, &data);
}

void RKVAMoviePlayer::Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local,
                           const RKGfxTransformChain* parent, float, RKGfxPolygonDrawData* data)
{
    if (!m_movie || !data)
        return;
    if (!m_currentList)
        BuildDrawList();
    if (!m_currentList)
        return;
    RKGfxTransformChain chain = local ? *local : RKGfxTransformChain();
    if (parent) {
        chain = *parent;
        if (local)
            chain.Append(*local);
    }
    // The list may change while children draw; keep this frame's.
    RKInterfacePtr<RKVADrawList> list = m_currentList;
    // One clip and one copy of the draw data serve every entry: each starts
    // again from the caller's, reusing the regions' bands.
    RKGfxRegion clip;
    RKGfxPolygonDrawData copy(*data);
    RKGfxObjectRect area;
    for (const auto& entry : list->GetCommands()) {
        area = *entry->GetRect();
        area.Transform(chain);
        clip.SetToClipped(data->drawState.updateRegion, area.GetOuterRect());
        if (clip.IsEmpty())
            continue;
        const int32_t index = entry->GetObjectIndex();
        if (index < 0 || size_t(index) >= m_drawObjects.size() || !m_drawObjects[size_t(index)])
            continue;
        RKInterfacePtr<IRKVADrawObject> object = m_drawObjects[size_t(index)];
        copy = *data;
        copy.drawState.straightToTarget = false;
        copy.attribute = *object->GetAttribute();
        if (entry->GetOpacity() != 255)
            copy.drawState.opacity = int32_t(std::clamp<int64_t>(
                (int64_t(entry->GetOpacity()) * data->drawState.opacity) >> 8, INT32_MIN, INT32_MAX));
        copy.drawState.updateRegion = clip;
        object->Draw(target, &chain, entry->GetTransform(), entry->GetRatio(), &copy);
    }
}

bool RKVAMoviePlayer::GetFrameRect(RKRect& out)
{
    if (!m_movie)
        return false;
    out = m_movie->GetRect();
    return true;
}
