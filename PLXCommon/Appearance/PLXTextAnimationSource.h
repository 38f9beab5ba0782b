#pragma once
// What a text object offers its animated show and hide: its laid-out text,
// its rectangle and its page's rectangle.
#include "rklib2/RKUtil2/RKFloatRect.h"

class IRKPaginatedText;

class PLXTextAnimationSource {
public:
    virtual IRKPaginatedText* GetPaginatedText() = 0;
    // The text object's rectangle on its page.
    virtual RKFloatRect GetAnimationRect() = 0;
    // The rectangle of the object's page; false when it has no page.
    virtual bool GetAnimationPageRect(RKFloatRect& rect) = 0;

protected:
    ~PLXTextAnimationSource() = default;
};
