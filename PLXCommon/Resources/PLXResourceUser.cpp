#include "PLXCommon/Resources/PLXResourceUser.h"

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXResourceManager.h"

PLXResourceUser::~PLXResourceUser()
{
    PLXApp* app = PLXApp::GetCurrent();
    if (PLXResourceManager* manager = app ? app->GetResourceManager() : nullptr)
        manager->RemoveUser(-1, this);
}
