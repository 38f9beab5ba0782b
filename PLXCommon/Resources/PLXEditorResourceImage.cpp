#include "PLXCommon/Resources/PLXEditorResourceImage.h"

#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysResource.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"

PLXEditorResourceImage::PLXEditorResourceImage(int32_t resourceNumber, RKSysInstance module, IRKGfxSession* session,
                                               const RKRect& sourceRect, int32_t displayMode)
    : PLXDIBImage(0x00FF00FFu, 0, session, sourceRect, displayMode), m_module(module), m_resourceNumber(resourceNumber)
{
}

PLXEditorResourceImage::~PLXEditorResourceImage()
{
    if (m_dib)
        m_dib->Close();
}

bool PLXEditorResourceImage::Load()
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (RKSysFindResource(m_module, kBitmapResourceType, m_resourceNumber & 0xFFFF, &data, &size) && data) {
        RKInterfacePtr<RKDIBSurface> dib;
        dib.Attach(new RKDIBSurface(nullptr, nullptr));
        dib->SetAlphaMode(1);
        if (dib->AttachBitmapInfoCopy(reinterpret_cast<const RKSysBitmapInfo*>(data), size)) {
            dib = PLXExternalImage::WidenTo8Bits(dib, true);
            const RKSysBitmapInfoHeader& h = dib->GetBitmapInfo()->bmiHeader;
            dib->AlphaFromColourKey(RKRect(0, 0, h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight), GetKey(), 0);
            if (m_dib)
                m_dib->Close();
            m_dib = dib;
        }
    }
    if (!m_dib)
        return false;
    SetBitmap(m_dib.Get());
    return true;
}

PLXGfxImage* PLXEditorResourceImage::Create(const PLXImageKindArguments& arguments)
{
    if (!arguments.key)
        return nullptr;
    const PLXImageKey& key = *arguments.key;
    return new PLXEditorResourceImage(key.identifier.GetEditorResourceNumber(), arguments.module, arguments.session,
                                      key.targetRect, int32_t(key.imageOption));
}
