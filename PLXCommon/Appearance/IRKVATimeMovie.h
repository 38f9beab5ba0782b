#pragma once
// The vector-animation movies the animated text is built into: a movie of
// timed objects, the objects placed in it, the playable movie it makes and
// the player that runs one.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID CLSID_RKVATimeMovie = RKMakeGUID("{029CA885-29B8-46B2-9327-2507C816D8B1}");
inline constexpr RKGUID IID_IRKVATimeMovie = RKMakeGUID("{05FA10FD-250D-4CC4-B04E-7B7B3A18982B}");
inline constexpr RKGUID IID_IRKVAObject = RKMakeGUID("{51776F26-99E0-488F-B120-492F01FC3109}");
inline constexpr RKGUID IID_IRKVAMovie = RKMakeGUID("{6B1E2A4C-93D7-4F05-8C61-2E7A9D3B5F18}");
inline constexpr RKGUID IID_IRKVAMovieSource = RKMakeGUID("{C3F8A1D2-57E4-4B9A-A0C6-8D2E6F1B4A73}");
inline constexpr RKGUID CLSID_RKVAMoviePlayer = RKMakeGUID("{94468C91-A6CE-4F88-9544-71373CF75436}");
inline constexpr RKGUID IID_IRKVAMoviePlayer = RKMakeGUID("{0D7E4701-47AA-4BA8-ACC1-D805A2C7C0D1}");

// What every movie takes: mode (default 1), frame rate (25), bounds and a flag byte (1).
class IRKVAMovie : public virtual IRKUnknown {
public:
    virtual void SetMode(int32_t mode) = 0;
    virtual void SetFrameRate(int32_t rate) = 0;
    virtual void SetBounds(const RKRect& bounds) = 0;
    virtual void SetMovieFlag(uint8_t flag) = 0;

protected:
    ~IRKVAMovie() = default;
};

// A movie ready to be played.
class IRKVAMovieSource : public virtual IRKUnknown {
protected:
    ~IRKVAMovieSource() = default;
};

// An object of a movie, placed relative to the movie that holds it.
class IRKVAObject : public virtual IRKUnknown {
public:
    virtual void SetPosition(const RKFloatPoint& point) = 0;
    virtual RKFloatPoint GetPosition() = 0;

protected:
    ~IRKVAObject() = default;
};

// A movie of timed objects (also an IRKVAMovie and an IRKVAObject).
class IRKVATimeMovie : public virtual IRKUnknown {
public:
    // Milliseconds from the first step of its objects to the end of the last.
    virtual float GetDuration() = 0;
    // The playable movie, its time stretched by the scale.
    virtual bool CreateMovie(RKInterfacePtr<IRKVAMovieSource>& out, float timeScale) = 0;

protected:
    ~IRKVATimeMovie() = default;
};

// Runs a movie: stepped with the time, it answers the next due time, or
// uint32_t(-1) once the movie has finished.
class IRKVAMoviePlayer : public virtual IRKUnknown {
public:
    virtual bool SetMovie(IRKVAMovieSource* movie) = 0;
    virtual void Start(uint32_t time) = 0;
    virtual uint32_t Step(uint32_t time) = 0;
    virtual void Stop() = 0;

protected:
    ~IRKVAMoviePlayer() = default;
};

// What a level description is applied with: the text's rectangle and its
// page's, both centred on the text, and the fields the description fills
// for each object it places.
struct RKVAApplyContext {
    RKFloatRect textRect;
    RKFloatRect pageRect;
    int32_t objectIndex = 0;
    int32_t objectCount = 0;
};
