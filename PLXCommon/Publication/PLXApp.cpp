#include "PLXCommon/Publication/PLXApp.h"

#include "PLXCommon/Actions/PLXObjectAction.h"

PLXApp* PLXApp::GetCurrent()
{
    return dynamic_cast<PLXApp*>(RKApp::GetCurrent());
}

void PLXApp::Discard(PLXObjectAction* action)
{
    if (!action)
        return;
    action->Abort();
    action->Release();
}
