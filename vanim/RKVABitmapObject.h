#pragma once
// A bitmap drawn under the full chain; onto a target of another pixel
// format it draws a copy converted once, kept until a draw in its own format.
#include "vanim/RKVAClassIds.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "vanim/IRKVADrawables.h"
#include "vanim/RKVADrawObject.h"


class RKVABitmapObject : public RKVADrawObject, public virtual IRKVABitmapObject {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetBoundsSource(const RKInterfacePtr<IRKVABoundsSource>& source) override { m_boundsSource = source; }
    void SetBitmap(const RKInterfacePtr<IRKGfxSurface>& bitmap) override;

    void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local, const RKGfxTransformChain* parent,
              float ratio, RKGfxPolygonDrawData* data) override;
    void GetObjectRect(RKGfxObjectRect* out) override;

    bool HasConvertedCopy() const { return m_converted.IsValid(); }

private:
    void DropCopy();
    bool MakeCopy(IRKGfxDrawTarget* target);

    RKInterfacePtr<IRKVABoundsSource> m_boundsSource;
    RKInterfacePtr<IRKGfxSurface> m_bitmap;
    RKInterfacePtr<IRKGfxSurface> m_converted;
};

IRKUnknown* RKCreateVABitmapObject(void* argument);
