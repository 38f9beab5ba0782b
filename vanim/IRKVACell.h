#pragma once
// A frame of a movie: its commands in one row per layer; show commands place
// an object with a transform and an opacity, control commands play, stop or
// seek a player.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IRKGfxDisplayData;
class IRKVADrawObject;
class IRKVAMoviePlayer;
class IRKVAObject;
class RKGfxObjectRect;

inline constexpr RKGUID IID_IRKVACell = RKMakeGUID("{3636C6C6-29DA-4C9C-BB09-51B7267F9A02}");
inline constexpr RKGUID IID_IRKVACommand = RKMakeGUID("{83510133-668A-4287-A1AF-36F6ED97759A}");
inline constexpr RKGUID IID_IRKVAShowCommand = RKMakeGUID("{B9DEAC36-B593-4ED7-8BE6-37688A7F2359}");

class IRKVACommand : public virtual IRKUnknown {
public:
    virtual RKInterfacePtr<IRKVACommand>* Clone(RKInterfacePtr<IRKVACommand>* out) = 0;
    virtual void Execute(IRKVAMoviePlayer* player) = 0;
    virtual bool IsControl() = 0;

protected:
    ~IRKVACommand() = default;
};

struct RKVADisplayDataPair {
    IRKGfxDisplayData* startData = nullptr;
    IRKGfxDisplayData* endData = nullptr;
};

class IRKVAShowCommand : public virtual IRKVACommand {
public:
    virtual RKVADisplayDataPair GetDisplayData() = 0;
    virtual RKGfxObjectRect* GetRect() = 0;

protected:
    ~IRKVAShowCommand() = default;
};

class IRKVACell : public virtual IRKUnknown {
public:
    virtual void Dispose() = 0;
    virtual void AddCommand(IRKVAShowCommand* command) = 0;
    // Null when the command is not placed (opacity 0, or no area).
    virtual IRKVAShowCommand* AddShow(IRKVADrawObject* object, float ratio, IRKGfxDisplayData* startData,
                                      IRKGfxDisplayData* endData, float dataProgress, const RKFloatPoint& position,
                                      int32_t baseOpacity) = 0;
    virtual IRKVAShowCommand* AddShowSimple(IRKVADrawObject* object, IRKGfxDisplayData* startData,
                                            int32_t baseOpacity) = 0;
    // A null target commands the player that runs the cell.
    virtual void AddPlay(IRKVAObject* target) = 0;
    virtual void AddStop(IRKVAObject* target) = 0;
    virtual void AddSeek(int32_t frame, int32_t origin, IRKVAObject* target) = 0;
    virtual void ExecuteControls(IRKVAMoviePlayer* player) = 0;
    virtual void BuildDrawList(IRKVAMoviePlayer* player) = 0;
    virtual RKFloatRect* GetBounds() = 0;
    virtual int32_t GetFirstPosition() = 0;
    virtual IRKVACommand* GetNext(int32_t& position) = 0;

protected:
    ~IRKVACell() = default;
};
