#include "PLXCommon/Resources/PLXInternalImage.h"

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Resources/RKInternalImageReader.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKUtil2/RKTrace.h"

PLXInternalImage::PLXInternalImage(const PLXResourceIdentifier& identifier, uint32_t transparentKey,
                                   int32_t tolerance, IRKGfxSession* session, const RKRect& sourceRect,
                                   int32_t displayMode)
    : PLXDIBImage(transparentKey, tolerance, session, sourceRect, displayMode),
      m_reader(std::make_unique<RKInternalImageReader>()),
      m_identifier(identifier)
{
}

PLXInternalImage::~PLXInternalImage() = default;

bool PLXInternalImage::Load()
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    if (!resources)
        return false;
    const int32_t handle = resources->OpenResource(m_identifier, -1);
    if (handle == -1 || !resources->LockResource(handle))
        return false;
    try {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        resources->GetResourceData(handle, &data, &size);
        // A picture that does not decode keeps whatever was shown before.
        if (data && m_reader->OpenMemory(data, size, false)) {
            if (m_reader->GoToFrame(0)) {
                resources->UnlockResource(handle);
                RKInterfacePtr<RKDIBSurface> surface(m_reader->GetSurface());
                return SetBitmap(surface.Get());
            }
            m_reader->Close();
        }
    } catch (...) {
        RKTRACE("Exception!\n");
    }
    resources->UnlockResource(handle);
    return false;
}

PLXGfxImage* PLXInternalImage::Create(const PLXImageKindArguments& arguments)
{
    if (!arguments.key || !arguments.key->identifier.HasResourceNumber())
        return nullptr;
    const PLXImageKey& key = *arguments.key;
    return new PLXInternalImage(key.identifier, key.transparentColour, int32_t(key.transparencyByte),
                                arguments.session, key.targetRect, int32_t(key.imageOption));
}
