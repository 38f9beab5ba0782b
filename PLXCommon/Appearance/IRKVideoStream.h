#pragma once
// A playable video stream drawn through a graphics session, and the
// callback by which it asks its owner for updates.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxSession;

inline constexpr RKGUID IID_IRKVideoStream = RKMakeGUID("{6C7F2E1A-0B8D-4F63-9A52-3D1E7B4C8A90}");
inline constexpr RKGUID IID_IRKVideoStreamCallback = RKMakeGUID("{8E2B4D61-7C3A-4E05-B1F9-5A6D0C2E9B47}");

class IRKVideoStreamCallback : public virtual IRKUnknown {
public:
    // code 0: the stream needs updates.
    virtual void OnVideoStreamNotify(IRKUnknown* stream, int32_t code) = 0;

protected:
    ~IRKVideoStreamCallback() = default;
};

class IRKVideoStream : public virtual IRKUnknown {
public:
    // keyLow -1: no colour key.
    virtual bool Open(const char* name, IRKGfxSession* session, const RKRect& rect, int32_t keyLow,
                      int32_t keyHigh) = 0;
    virtual void Close() = 0;
    virtual void Play(uint32_t time) = 0;
    virtual void Stop() = 0;
    virtual void Seek(int32_t ms) = 0;
    virtual void GetFrameInfo(int32_t& frames, int32_t& frameTime) = 0;
    virtual void GetFormat(int32_t& width, int32_t& height) = 0;
    // Draws the frame due; false once the stream stopped playing.
    virtual bool Update(uint32_t time, RKRect& dirty, uint32_t& nextTime) = 0;
    virtual void GetPositionAndLength(int32_t& position, int32_t& length) = 0;
    virtual void SetNoSound(bool flag) = 0;
    virtual void SetLeftAudio(bool on) = 0;
    virtual void SetRightAudio(bool on) = 0;
    virtual void SetRect(const RKRect& rect) = 0;
    virtual void SetCallback(IRKVideoStreamCallback* callback) = 0;
    // -1 when unknown.
    virtual int32_t GetLengthBytes() = 0;
    virtual int32_t GetBufferLength() = 0;
    virtual void SetPlayerMovie(const char* path) = 0;
    virtual void SetVideoId(const char* id) = 0;

protected:
    ~IRKVideoStream() = default;
};
