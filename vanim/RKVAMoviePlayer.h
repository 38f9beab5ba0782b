#pragma once
// Plays one movie: the current frame follows the update time at the movie's
// rate, each frame passed runs its control commands, the current frame's
// show commands make the draw list, and the list compared with the previous
// one gives the changed region handed to the host. Nested movies are played
// by nested players that this one updates and draws.
#include "vanim/RKVAClassIds.h"
#include <vector>

#include "rklib2/RKGfxObject/IRKGfxVectorAnim.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "vanim/IRKVAMovie.h"
#include "vanim/IRKVAMoviePlayer.h"
#include "vanim/RKVADrawList.h"
#include "vanim/RKVADrawObject.h"


class RKVAMoviePlayer : public RKVADrawObject, public virtual IRKVAMoviePlayer, public virtual IRKGfxVectorAnimPlayer {
public:
    RKVAMoviePlayer() = default;
    ~RKVAMoviePlayer() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetMovie(const RKInterfacePtr<IRKVAMovie>& movie) override;
    RKInterfacePtr<IRKVAMovie> GetMovie() override { return m_movie; }
    void Play() override;
    void Stop() override { m_playing = false; }
    void Seek(int32_t frame, int32_t origin) override;
    void Restart(bool recursive) override;
    void Close() override;
    void DrawTo(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKGfxDrawRequest& context) override;
    void SetHost(const RKInterfacePtr<IRKGfxVectorAnim>& host) override { m_host = host; }
    void Update(uint32_t now, uint32_t* nextDue) override;
    void Show(const RKInterfacePtr<RKVAShowCommand>& command) override;
    void SetOwner(const RKInterfacePtr<IRKVAMoviePlayer>& owner) override;
    RKInterfacePtr<IRKVADrawObject> GetChild(int32_t index) override;
    void AddChildPlayer(const RKInterfacePtr<IRKVAMoviePlayer>& child) override;
    void RemoveChildPlayer(const RKInterfacePtr<IRKVAMoviePlayer>& child) override;

    using RKVADrawObject::GetBounds;
    void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local, const RKGfxTransformChain* parent,
              float ratio, RKGfxPolygonDrawData* data) override;
    void GetObjectRect(RKGfxObjectRect*) override {}

    // The drawable's side.
    void SetView(IRKGfxVectorAnim* view) override { m_host = view; }
    bool GetFrameRect(RKRect& out) override;
    void GetBounds(RKFloatRect& out) override { out = m_bounds; }
    void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxDrawRequest& request) override
    {
        DrawTo(target, &chain, request);
    }

    int32_t GetCurrentFrame() const { return m_currentFrame; }
    bool IsPlaying() const { return m_playing; }
    const RKGfxRegion& GetChangedRegion() const { return m_changedRegion; }
    const RKVADrawList* GetCurrentList() const { return m_currentList.Get(); }
    int32_t GetChildPlayerCount() const { return int32_t(m_children.size()); }
    int32_t GetOffsetFrame() const { return m_offsetFrame; }

private:
    void BuildDrawList();
    void MergeChildRegions();
    bool PlaysMovie(IRKVAMovie* movie);

    RKInterfacePtr<IRKVAMovie> m_movie;
    RKInterfacePtr<IRKGfxVectorAnim> m_host;
    RKGfxRegion m_changedRegion;
    RKInterfacePtr<RKVADrawList> m_previousList;
    RKInterfacePtr<RKVADrawList> m_currentList;
    std::vector<RKInterfacePtr<IRKVAMoviePlayer>> m_children;
    RKInterfacePtr<IRKVAMoviePlayer> m_owner;
    int32_t m_currentFrame = 0;
    bool m_playing = false;
    // The start time is taken from the next update; a flag of its own, so
    // every clock value stays a time.
    bool m_startPending = true;
    uint32_t m_startTime = 0;
    int32_t m_frameRate = 0;
    int32_t m_frameCount = 0;
    int32_t m_offsetFrame = 0;
    std::vector<RKInterfacePtr<IRKVADrawObject>> m_drawObjects;
};

IRKUnknown* RKCreateVAMoviePlayer(void* argument);
