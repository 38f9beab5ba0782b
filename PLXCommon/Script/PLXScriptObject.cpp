#include "PLXCommon/Script/PLXScriptObject.h"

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
