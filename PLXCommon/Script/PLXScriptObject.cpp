#include "PLXCommon/Script/PLXScriptObject.h"

#include "PLXCommon/Publication/PLXApp.h"

PLXScriptObject::PLXScriptObject() : RKScriptBuiltInObject(true)
{
    AddRef();
}

PLXScriptObject::~PLXScriptObject()
{
    RemoveAllHandlers();
    Release();
}

void PLXScriptObject::ClearProperties()
{
    RemoveAllHandlers();
    RKScriptBuiltInObject::ClearProperties();
}

void PLXScriptObject::FinalRelease()
{
}

RKScriptObject* PLXScriptObject::GetApplicationPrototype(int32_t classNumber)
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetPrototype(classNumber, this) : nullptr;
}
