#include "PLXCommon/RichText/RKRichTextFonts.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/RKTextModule.h"

namespace {

RKInterfacePtr<IRKTextFontMan> RichTextFontManager()
{
    RKInterfacePtr<IRKTextFontMan> manager;
    RKApp* app = RKApp::GetCurrent();
    if (app)
        app->GetSingleton(CLSID_RKTextFontMan, IID_IRKTextFontMan, manager, nullptr, true);
    return manager;
}

RKInterfacePtr<IRKTextFontFamilyMan> RichTextFamilyOf(IRKDrawObject* object)
{
    RKInterfacePtr<IRKTextFontFamilyMan> family;
    if (object) {
        RKInterfacePtr<IRKDrawObject> held(object);
        held.QueryInto(IID_IRKTextFontFamilyMan, family);
    }
    return family;
}

}

RKInterfacePtr<IRKTextFontFamilyMan> RKRichTextFonts::Find(const char* name)
{
    RKInterfacePtr<IRKTextFontMan> manager = RichTextFontManager();
    if (!manager || !name || !*name)
        return {};
    RKInterfacePtr<IRKDrawObject> object;
    object.Attach(manager->FindFamily(name));
    return RichTextFamilyOf(object.Get());
}

RKInterfacePtr<IRKTextFontFamilyMan> RKRichTextFonts::Default()
{
    RKInterfacePtr<IRKTextFontMan> manager = RichTextFontManager();
    if (!manager)
        return {};
    RKInterfacePtr<IRKDrawObject> object = manager->GetDefaultFamily();
    return RichTextFamilyOf(object.Get());
}

const char* RKRichTextFonts::NameOf(IRKTextFontFamilyMan* font)
{
    const char* name = font ? font->GetName() : nullptr;
    return name ? name : "";
}
