#pragma once
// A decoded video stream that also plays a media file stored inside the
// publication: the compiled file and the key of the folder that holds it.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKCompiledFile;
class IRKGfxSession;

inline constexpr RKGUID IID_IRKDSVideoStream = RKMakeGUID("{FD6EC816-2666-431B-9CE8-2BE2562F7E14}");
inline constexpr RKGUID CLSID_RKDSVideoStream = RKMakeGUID("{A0AFABCF-7F70-4694-B32B-FFB4EBFE418A}");

class IRKDSVideoStream : public virtual IRKUnknown {
public:
    virtual bool OpenStream(IRKCompiledFile* file, uint32_t folderKey, IRKGfxSession* session, const RKRect& rect,
                            int32_t keyColor, int32_t keyTolerance) = 0;

protected:
    ~IRKDSVideoStream() = default;
};
