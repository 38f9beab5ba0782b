#include "PLXCommon/Objects/Text/PLXPlayerText.h"

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Player/PLXEmbeddedFontManager.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"

// Not framed: the text image identifier sits where the property set list
// puts the record, and the text properties that follow open their own
// unnamed record, which frames them and the active level inside.
void PLXPlayerTextRecord::Read(RKFolderFile& file)
{
    textImage = PLXResourceIdentifier();
    textImage.Read(file);
    fontResources.clear();
    if (!textImage.IsEmpty()) {
        PLXActiveGraphicalObjectProperties::Read(file);
        return;
    }
    PLXText::PLXTextProperties::Read(file);
    const int32_t count = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(0));
    for (int32_t i = 0; i < count; ++i) {
        PLXResourceIdentifier font;
        try {
            font.Read(file);
        } catch (const RKFileNonFatalException&) {
            break;
        }
        // No record where the entry should be (the identifier's reader then
        // answers an empty one): the count lies, and the list ends here.
        if (font.IsEmpty())
            break;
        fontResources.push_back(font);
    }
}

void PLXPlayerTextRecord::CopyFrom(const PLXObjectProperties& other)
{
    PLXText::PLXTextProperties::CopyFrom(other);
    if (auto* o = dynamic_cast<const PLXPlayerTextRecord*>(&other); o && o != this) {
        fontResources = o->fontResources;
        textImage = o->textImage;
    }
}

PLXObjectProperties* PLXPlayerTextRecord::Clone() const
{
    auto* copy = new PLXPlayerTextRecord;
    copy->CopyFrom(*this);
    return copy;
}

PLXPlayerText::PLXPlayerText(const PLXObjectCode& code) : PLXPlayerKind(code)
{
    if (PLXTextProperties* p = GetTextProperties())
        p->owner = this;
}

PLXPlayerText::PLXPlayerText(const PLXPlayerText& other) : PLXPlayerKind(other)
{
    if (PLXTextProperties* p = GetTextProperties())
        p->owner = this;
}

PLXPlayerText::~PLXPlayerText() = default;

PLXObjectProperties* PLXPlayerText::CreateProperties()
{
    auto* record = new PLXPlayerTextRecord;
    record->owner = this;
    return record;
}

PLXText::PLXTextProperties* PLXPlayerText::GetTextPropertiesOfContainer()
{
    return dynamic_cast<PLXTextProperties*>(PLXRecursiveObjectContainer::GetProperties());
}

PLXText::PLXTextProperties* PLXPlayerText::GetTextProperties()
{
    return dynamic_cast<PLXTextProperties*>(GetProperties());
}

void PLXPlayerText::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    const int32_t mode = GetTextDrawingMode();
    const bool system = mode == 0 || mode == 1;
    if (PLXPlayerTextRecord* p = GetPlayerTextProperties()) {
        PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
        PLXEmbeddedFontManager* fonts = player ? player->GetEmbeddedFontManager() : nullptr;
        if (fonts)
            for (const PLXResourceIdentifier& font : p->fontResources)
                fonts->InstallFont(PLXResourceIdentifier(font), system);
    }
    const bool unset = Rect().right - Rect().left == -1;
    PLXText::Attach(pageInstance, flag);
    if (unset && Rect().right - Rect().left != -1)
        SetRect(Rect(), false);
}

void PLXPlayerText::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    if (m_textImage) {
        RKInterfacePtr<IRKGfxObject> drawable;
        if (m_textImage->QueryInterface(IID_IRKGfxObject, drawable.GetVoidAddressOf()) && drawable)
            drawable->Close();
        m_textImage.Release();
    }
    PLXText::Detach(pageInstance);
}

void PLXPlayerText::BuildGraphics()
{
    PLXText::BuildGraphics();
    IPLXObjectGraphicsSession* session = PLXActiveGraphicalObject::GetGraphicsSession();
    PLXPlayerTextRecord* p = GetPlayerTextProperties();
    if (m_textImage || !session || !p || p->textImage.IsEmpty())
        return;
    PLXObjectContext* context = session->GetObjectContext();
    if (!context || !context->CreateGfxObject(CLSID_RKGfxImageObject, IID_IRKGfxImageObject,
                                              m_textImage.GetVoidAddressOf()))
        return;
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    if (!images || !m_textImage)
        return;
    RKInterfacePtr<IRKGfxSession> gfx;
    session->GetGfxSession(gfx);
    RKInterfacePtr<IRKGfxImage> image = images->GetImage(p->textImage, PLXImageRequest(), gfx.Get());
    if (image)
        m_textImage->SetImage(image.Get());
}
