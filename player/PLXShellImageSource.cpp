#include "player/PLXShellImageSource.h"

#include "PLXCommon/Resources/PLXImageManager.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"

namespace PLXShellImageSourceImpl {

// Hands the cached image to the drawable.
class Receiver : public PLXImageVisitor {
public:
    explicit Receiver(IRKGfxImageObject* object) : m_object(object) {}
    void Visit(IRKGfxImage* image) override
    {
        if (image)
            m_object->SetImage(image);
        given = image != nullptr;
    }
    bool given = false;

private:
    IRKGfxImageObject* m_object;
};

} // namespace PLXShellImageSourceImpl

PLXShellImageSource::PLXShellImageSource()
{
    m_images.Attach(new PLXImageManager);
}

PLXShellImageSource::~PLXShellImageSource() = default;

void PLXShellImageSource::Clear()
{
    m_images.Attach(new PLXImageManager);
}

bool PLXShellImageSource::Load(int32_t number, int32_t type, IRKGfxDrawContextGroup* group,
                               IRKGfxGetObjectSize* size, RKInterfacePtr<IRKGfxObject>& drawable, int32_t& width,
                               int32_t& height)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxObject> object;
    if (!app || !group || !app->CreateInstance(CLSID_RKGfxImageObject, IID_IRKGfxObject, object) || !object)
        return false;
    RKInterfacePtr<IRKGfxImageObject> image;
    object.QueryInto(IID_IRKGfxImageObject, image);
    if (!image || !object->Init(group, size))
        return false;
    PLXResourceIdentifier identifier;
    identifier.SetResource(number, 0);
    identifier.SetType(PLXResourceType(uint32_t(type)));
    PLXImageRequest request;
    PLXShellImageSourceImpl::Receiver receiver(image.Get());
    RKPoint natural;
    // The drawable loads the picture to give its size; one that does not
    // load is dropped with its drawable.
    if (!m_images->VisitImage(receiver, identifier, request, nullptr) || !receiver.given ||
        !image->GetImageSize(natural) || !image->GetImage() || !image->GetImage()->IsLoaded() || natural.x <= 0 ||
        natural.y == 0) {
        image->SetImage(nullptr);
        object->Close();
        return false;
    }
    // The stretched placement: the picture fills the rectangle it is given.
    image->SetPlacement(IRKGfxImageObject::kStretched);
    drawable = object;
    width = natural.x;
    height = natural.y;
    return true;
}
