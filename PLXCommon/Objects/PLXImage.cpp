#include "PLXCommon/Objects/PLXImage.h"

#include <cmath>
#include <limits>

#include "PLXCommon/Appearance/PLXObjectAppearanceContext.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXScrollbar.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"

namespace PLXImageDetail {

int32_t Clamp32(double v)
{
    if (!(v > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(v < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

} // namespace PLXImageDetail

// Framed: the unnamed properties record holds the active level's record
// alone.
void PLXImage::PLXImageProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXActiveGraphicalObjectProperties::Read(file);
}

PLXImage::PLXImageProperties* PLXImage::GetImageProperties()
{
    return dynamic_cast<PLXImageProperties*>(GetProperties());
}

bool PLXImage::MatchesChildClass(const PLXObjectCode& code)
{
    if (code.kind == 1 && code.classId == 16) {
        bool insideBar = false;
        for (PLXRecursiveObjectContainer* p = GetParent(); p && !insideBar; p = p->GetParent())
            insideBar = dynamic_cast<PLXScrollbar*>(p) != nullptr;
        if (!insideBar)
            return true;
    }
    return PLXActiveGraphicalObject::MatchesChildClass(code);
}

bool PLXImage::FindScrolledPicture(RKInterfacePtr<IRKGfxImageObject>& out)
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    PLXObjectContext* context = session ? session->GetObjectContext() : nullptr;
    PLXObjectAppearanceContext* look = context ? context->GetAppearanceContext(GetCurrentAppearance()) : nullptr;
    RKInterfacePtr<IRKGfxObject> drawable;
    if (!look || !look->FindGfxObject(kPictureDrawable, drawable) || !drawable)
        return false;
    RKInterfacePtr<IRKGfxImageObject> image;
    if (!drawable->QueryInterface(IID_IRKGfxImageObject, image.GetVoidAddressOf()) || !image)
        return false;
    const int32_t mode = image->GetPlacement();
    if (mode != 0 && mode != 3)
        return false;
    out = image;
    return true;
}

void PLXImage::GetContentRect(RKRect& out)
{
    RKRect r;
    GetClientRect(r);
    const RKRect& cur = Rect();
    // Relative to the object's top-left corner while it is worked out.
    // Wide sums clamped: rectangles from a file may lie anywhere in 32 bits.
    using PLXImageDetail::Clamp32;
    r = RKRect(Clamp32(double(r.left) - cur.left), Clamp32(double(r.top) - cur.top),
               Clamp32(double(r.right) - cur.left), Clamp32(double(r.bottom) - cur.top));
    RKInterfacePtr<IRKGfxImageObject> image;
    RKPoint size;
    if (FindScrolledPicture(image) && image->GetImageSize(size))
        r.right = Clamp32(double(r.left) + size.x), r.bottom = Clamp32(double(r.top) + size.y);
    RKRect a;
    GetPageRect(a);
    const double aw = double(a.right) - a.left, ah = double(a.bottom) - a.top;
    if (aw != 0.0 && ah != 0.0) {
        r.right = PLXImageDetail::Clamp32(std::trunc(double(r.right) * ((double(cur.right) - cur.left) / aw)));
        r.bottom = PLXImageDetail::Clamp32(std::trunc(double(r.bottom) * ((double(cur.bottom) - cur.top) / ah)));
    }
    out = RKRect(Clamp32(double(r.left) + cur.left), Clamp32(double(r.top) + cur.top),
                 Clamp32(double(r.right) + cur.left), Clamp32(double(r.bottom) + cur.top));
}

void PLXImage::OnClientRectChanged()
{
    RKInterfacePtr<IRKGfxImageObject> image;
    if (!FindScrolledPicture(image))
        return;
    // The scroll offset is in current units; the picture's in authored ones.
    RKRect a;
    GetPageRect(a);
    const RKRect& c = Rect();
    const double cw = double(c.right) - c.left, ch = double(c.bottom) - c.top;
    const double kx = cw != 0.0 ? (double(a.right) - a.left) / cw : 1.0;
    const double ky = ch != 0.0 ? (double(a.bottom) - a.top) / ch : 1.0;
    image->SetOffset(RKFloatPoint{float(GetScrollX() * kx), float(GetScrollY() * ky)});
}
