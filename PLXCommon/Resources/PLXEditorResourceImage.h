#pragma once
// The image kind of bitmap resources of a program module, chosen by number,
// with magenta always transparent. The player carries no bitmap resources,
// so its loads answer false.
#include <cstdint>

#include "PLXCommon/Resources/PLXDIBImage.h"
#include "platform/RKSysStringTable.h"

struct PLXImageKindArguments;
class RKDIBSurface;

class PLXEditorResourceImage : public PLXDIBImage {
public:
    // The resource type of module bitmaps.
    static constexpr uint32_t kBitmapResourceType = 2;

    PLXEditorResourceImage(int32_t resourceNumber, RKSysInstance module, IRKGfxSession* session,
                           const RKRect& sourceRect, int32_t displayMode);

    bool Load() override;
    virtual uint32_t GetTransparentKey() { return GetKey(); }

    static PLXGfxImage* Create(const PLXImageKindArguments& arguments);

protected:
    ~PLXEditorResourceImage() override;

private:
    RKSysInstance m_module;
    int32_t m_resourceNumber;
    RKInterfacePtr<RKDIBSurface> m_dib;
};
