#pragma once
// The converter that turns a laid-out text item into letter objects of a
// movie.
#include <cstdint>
#include <vector>

#include "rklib2/RKText/RKTextModule.h" // the class id
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKTextItem2;
class IRKVAObject;

inline constexpr RKGUID IID_IRKTextToMovieConverter = RKMakeGUID("{79DF3FF6-FD06-45B2-B735-C06AF8D7A5D7}");

class IRKTextToMovieConverter : public virtual IRKUnknown {
public:
    // Appends the item's letters, placed in the text's coordinates, and
    // answers their bounds; the bullet is its paragraph's (or null).
    virtual bool Convert(IRKTextItem2* item, IRKTextItem2* bullet, std::vector<RKInterfacePtr<IRKVAObject>>& letters,
                         RKFloatRect& bounds, const RKFloatRect* clip, int32_t mode, uint8_t flag) = 0;

protected:
    ~IRKTextToMovieConverter() = default;
};
