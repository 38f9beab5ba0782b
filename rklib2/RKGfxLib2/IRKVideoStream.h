#pragma once
// One video played frame by frame into a page: opened for a graphics
// session, played, updated once per pass of the main loop, drawn when the
// page is composed. Times are milliseconds unless an operation says otherwise.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"

class IRKGfxSession;
class IRKGfxDrawTarget;
class IRKGfxImage;
class IRKGfxVideoStreamImage;
class IRKVideoStreamCallback;
class RKGfxDrawRequest;
class RKGfxTransformChain;
struct RKSysBitmapInfoHeader;

inline constexpr RKGUID IID_IRKVideoStream = RKMakeGUID("{43D7CF4B-01F0-4968-8B64-84045BA45B5D}");

class IRKVideoStream : public virtual IRKUnknown {
public:
    // keyColor -1: no key; keyTolerance is per colour channel.
    virtual bool Open(const char* file, IRKGfxSession* session, const RKRect& rect, int32_t keyColor,
                      int32_t keyTolerance) = 0;
    virtual void Close() = 0;
    virtual void Play(uint32_t now) = 0;
    virtual void Stop() = 0;
    virtual int32_t Seek(int32_t ms) = 0;
    virtual int32_t ReservedQueryA() = 0;
    virtual int32_t ReservedQueryB() = 0;
    // count x unitUs is the length in microseconds.
    virtual void GetFrameInfo(int32_t& count, int32_t& unitUs) = 0;
    // Null while nothing is open.
    virtual const RKSysBitmapInfoHeader* GetFormat() = 0;
    // False once the stream ended or cannot go on.
    virtual bool Update(uint32_t now, RKRect& dirty, uint32_t& next) = 0;
    virtual bool GoToFrame(int32_t frame, int32_t& durationUs, RKRect& dirty) = 0;
    virtual void GetTimes(int32_t& position, int32_t& length) = 0;
    // transform may be null.
    virtual void Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                      const RKGfxDrawRequest& state) = 0;
    virtual int32_t GetTransparentColor() = 0;
    virtual bool HasAlpha() = 0;
    virtual bool IsTransparent() = 0;
    virtual bool ReservedQueryC() = 0;
    virtual void SetNoAudio(bool noAudio) = 0;
    virtual void SetAudioLeft(bool on) = 0;
    virtual void SetAudioRight(bool on) = 0;
    virtual void SetColorKey(int32_t keyColor, int32_t keyTolerance) = 0;
    // One still frame into the image; time -1 asks for the middle and comes
    // back as the length. size is width, height.
    virtual bool OpenPreview(const char* file, int32_t& time, IRKGfxImage* image, const RKRect& rect,
                             int32_t keyColor, int32_t keyTolerance, int32_t size[2]) = 0;
    virtual void SetRect(const RKRect& rect) = 0;
    virtual void SetOwner(IRKGfxVideoStreamImage* owner) = 0;
    virtual void SetCallback(IRKVideoStreamCallback* callback) = 0;
    // -1 when the stream cannot tell.
    virtual int32_t GetLengthBytes() = 0;
    virtual int32_t GetBufferLength() = 0;
    virtual void SetPlayerMovie(const RKString& path) = 0;
    virtual void SetOnlinePlayer(const RKString& address) = 0;

protected:
    ~IRKVideoStream() = default;
};
