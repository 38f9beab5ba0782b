// Pictures a text's bullets show: named in the rich text, found through the
// text's picture list (a name with no entry is a file name), and loaded once
// the text has a graphics session to load them for.
#include <strings.h>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKText/IRKBulletItem.h"

void PLXText::LoadEmbeddedImage(void* imageSink, const char* name)
{
    auto* sink = static_cast<IRKGraphicalBulletItem*>(imageSink);
    PLXTextProperties* p = GetTextProperties();
    if (!sink || !p || !name || !*name)
        return;
    PLXTextProperties::Picture* entry = nullptr;
    for (PLXTextProperties::Picture& picture : p->pictures)
        if (strcasecmp(picture.name.GetText(), name) == 0) {
            entry = &picture;
            break;
        }
    if (!entry) {
        PLXTextProperties::Picture added;
        added.resource.SetFileName(name, -1);
        added.name = name;
        p->pictures.push_back(std::move(added));
        entry = &p->pictures.back();
    }
    IPLXObjectGraphicsSession* session = PLXActiveGraphicalObject::GetGraphicsSession();
    RKInterfacePtr<IRKGfxSession> gfx;
    if (session)
        session->GetGfxSession(gfx);
    if (!gfx) {
        // Laid out again when the graphics are built.
        m_relayoutPending = 1;
        return;
    }
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    if (!images)
        return;
    // The manager reads internal images from the publication's resources
    // and every other kind from its file; a plain file is the picture kind
    // its name's ending says.
    PLXResourceIdentifier resource = entry->resource;
    if (resource.GetType().Is(PLXResourceType::File))
        resource.SetType(PLXGetResourceTypeFromPath(resource.GetName().GetText()));
    if (RKInterfacePtr<IRKGfxImage> image = images->GetImage(resource, PLXImageRequest(), gfx.Get()))
        sink->SetPicture(image.Get());
}
