#pragma once
// Plays one movie frame by frame: steps from the update time at the movie's
// rate, runs control commands, builds the draw list and reports the changed
// region to its host.
#include <cstdint>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "vanim/IRKVAObject.h"

class IRKGfxVectorAnim;
class IRKVAMovie;
class RKGfxDrawRequest;
class RKVAShowCommand;

inline constexpr RKGUID IID_IRKVAMoviePlayer = RKMakeGUID("{0D7E4701-47AA-4BA8-ACC1-D805A2C7C0D1}");

// Answered by Update when nothing is due any more.
inline constexpr uint32_t kRKVANothingDue = 0xFFFFFFFFu;

class IRKVAMoviePlayer : public virtual IRKVADrawObject {
public:
    virtual void SetMovie(const RKInterfacePtr<IRKVAMovie>& movie) = 0;
    virtual RKInterfacePtr<IRKVAMovie> GetMovie() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // origin 0 from the current frame, 1 absolute, 2 from the last frame.
    virtual void Seek(int32_t frame, int32_t origin) = 0;
    virtual void Restart(bool recursive) = 0;
    virtual void Close() = 0;
    virtual void DrawTo(IRKGfxDrawTarget* target, const RKGfxTransformChain* chain, const RKGfxDrawRequest& context) = 0;
    virtual void SetHost(const RKInterfacePtr<IRKGfxVectorAnim>& host) = 0;
    virtual void Update(uint32_t now, uint32_t* nextDue) = 0;
    virtual void Show(const RKInterfacePtr<RKVAShowCommand>& command) = 0;
    virtual void SetOwner(const RKInterfacePtr<IRKVAMoviePlayer>& owner) = 0;
    virtual RKInterfacePtr<IRKVADrawObject> GetChild(int32_t index) = 0;
    virtual void AddChildPlayer(const RKInterfacePtr<IRKVAMoviePlayer>& child) = 0;
    virtual void RemoveChildPlayer(const RKInterfacePtr<IRKVAMoviePlayer>& child) = 0;

protected:
    ~IRKVAMoviePlayer() = default;
};
