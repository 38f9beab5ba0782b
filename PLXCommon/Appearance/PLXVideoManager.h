#pragma once
// Opens one of the publication's internal frame sequences as a video stream
// for a graphics session. Made, asked once, deleted.
#include <cstdint>
#include <functional>

#include "rklib2/RKVideoLib/IRKVideoStream.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxSession;
class PLXResourceIdentifier;

class PLXVideoManager {
public:
    // Makes the stream over an internal frame sequence (identifier, flag);
    // without one the internal image-sequence stream is made; tests may
    // install their own.
    using InternalStreamCreator = std::function<RKInterfacePtr<IRKVideoStream>(const PLXResourceIdentifier&, int32_t)>;
    static void SetInternalStreamCreator(InternalStreamCreator creator);

    PLXVideoManager() = default;
    virtual ~PLXVideoManager() = default;

    // True when the stream opened. Only the frame sequences of type 13; a
    // stream that did not open stays in out.
    virtual bool OpenInternalVideoStream(RKInterfacePtr<IRKVideoStream>& out, const PLXResourceIdentifier& identifier,
                                         IRKGfxSession* session);
};
