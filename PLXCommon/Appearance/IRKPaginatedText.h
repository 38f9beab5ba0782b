#pragma once
// The laid-out text as the animated text reads it: paragraphs of lines of
// text items, and the converter that turns a text item into letter objects
// of a movie.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKVAObject;
class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKPaginatedText = RKMakeGUID("{583D1DF3-B22F-469E-AE9A-80998F61821E}");
inline constexpr RKGUID CLSID_RKTextToMovieConverter = RKMakeGUID("{F0374451-A719-4CB9-804B-A710DA15EE0B}");
inline constexpr RKGUID IID_IRKTextToMovieConverter = RKMakeGUID("{79DF3FF6-FD06-45B2-B735-C06AF8D7A5D7}");

class IRKTextItem {
public:
    virtual IRKTextItem* GetNextItem() = 0;

protected:
    ~IRKTextItem() = default;
};

class IRKTextLine {
public:
    // Ascent and descent; their sum is the line's height.
    virtual void GetLineHeights(float& above, float& below) = 0;
    virtual IRKTextLine* GetNextLine() = 0;
    virtual IRKTextItem* GetFirstItem() = 0;

protected:
    ~IRKTextLine() = default;
};

class IRKTextParagraph {
public:
    virtual IRKTextLine* GetFirstLine() = 0;
    virtual IRKTextParagraph* GetNextParagraph() = 0;
    virtual bool HasBullet() = 0;
    virtual IRKUnknown* GetBullet() = 0;

protected:
    ~IRKTextParagraph() = default;
};

class IRKPaginatedText : public virtual IRKUnknown {
public:
    virtual void SetLayoutOption(int32_t option) = 0;
    virtual void Layout(const RKGfxTransformChain& chain, const RKFloatRect& rect, int32_t flags) = 0;
    // Horizontal and vertical offset of the shown part of the text.
    virtual void GetViewOffset(float& x, float& y) = 0;
    virtual IRKTextParagraph* GetFirstParagraph() = 0;

protected:
    ~IRKPaginatedText() = default;
};

class IRKTextToMovieConverter : public virtual IRKUnknown {
public:
    // Appends the item's letters, placed in the text's coordinates, and
    // answers their bounds.
    virtual bool Convert(IRKTextItem* item, IRKUnknown* bullet, std::vector<RKInterfacePtr<IRKVAObject>>& letters,
                         RKFloatRect& bounds, const RKFloatRect* clip, int32_t mode, uint8_t flag) = 0;

protected:
    ~IRKTextToMovieConverter() = default;
};
