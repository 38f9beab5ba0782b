#pragma once
// What the script methods that open and play sounds need of the script
// sound object, which the sound layer makes.
#include <cstdint>
#include <functional>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXActionNotifyCallback;
class PLXPublication;
class PLXRecursiveObjectContainer;
class RKScriptObject;

class IPLXScriptSound {
public:
    enum class Kind { Wave, Midi };
    struct Request {
        PLXResourceIdentifier resource;
        Kind kind = Kind::Wave;
        int32_t channel = -1; // wave sounds; -1: any free channel
        bool flag = false;    // wave sounds
        PLXRecursiveObjectContainer* pageInstance = nullptr;
        PLXPublication* publication = nullptr;
    };
    // Makes the sound object for a request, or null; the sound layer sets it.
    using Factory = std::function<IPLXScriptSound*(const Request& request)>;

    // The object scripts hold; its references keep the sound (a playing
    // sound holds itself until it ends).
    virtual RKScriptObject* GetScriptObject() = 0;
    virtual void SetPlayCount(int32_t count) = 0;
    virtual void SetStart(int32_t milliseconds) = 0;
    virtual void SetEnd(int32_t milliseconds) = 0; // -1: the end of the sound
    virtual void SetVolume(int32_t percent) = 0;
    virtual void SetFadeIn(int32_t milliseconds) = 0;
    virtual void SetFadeOut(int32_t milliseconds) = 0;
    // Told when the sound ends; null: nobody.
    virtual void SetNotify(PLXActionNotifyCallback* callback) = 0;
    virtual void Play(int32_t start, int32_t end, int32_t repeats) = 0;

protected:
    ~IPLXScriptSound() = default;
};
