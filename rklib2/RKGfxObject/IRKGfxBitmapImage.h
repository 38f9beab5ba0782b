#pragma once
// An image whose picture is a pixel surface, handed over ready made or made
// on demand by a bitmap source.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxSession;
class IRKGfxSurface;

inline constexpr RKGUID IID_IRKGfxBitmapImage = RKMakeGUID("{18140879-8379-44A7-A153-D1DD1F8A57E7}");
inline constexpr RKGUID IID_IRKGfxBitmapImageSrc = RKMakeGUID("{5E0C61A4-3B52-4D0B-9A7E-2C1F0B8D4E61}");

// Decodes a picture into a surface; with a session, one made for that
// session's display.
class IRKGfxBitmapImageSrc : public virtual IRKUnknown {
public:
    virtual void CreateSurface(RKInterfacePtr<IRKGfxSurface>& out, IRKGfxSession* session) = 0;

protected:
    ~IRKGfxBitmapImageSrc() = default;
};

class IRKGfxBitmapImage : public virtual IRKUnknown {
public:
    // Replaces the held surface (the old one is released, not closed).
    virtual void SetSurface(RKInterfacePtr<IRKGfxSurface> surface, bool owns) = 0;
    virtual void SetSource(IRKGfxBitmapImageSrc* source) = 0;
    virtual void GetSurface(RKInterfacePtr<IRKGfxSurface>& out) = 0;

protected:
    ~IRKGfxBitmapImage() = default;
};
