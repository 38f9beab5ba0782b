#include "PLXCommon/Script/PLXScriptObject.h"

#include "PLXCommon/Publication/PLXApp.h"

PLXScriptObject::PLXScriptObject() : RKScriptBuiltInObject(true)
{
    AddRef();
}

PLXScriptObject::~PLXScriptObject()
{
    // Handlers and properties that name this object (itself, or a handler
    // or value that holds it) go while its final release still does
    // nothing: dropped by the base's destructor, their last reference would
    // end it a second time.
    RemoveAllHandlers();
    RKScriptBuiltInObject::ClearProperties();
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
