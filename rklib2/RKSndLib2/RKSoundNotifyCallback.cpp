#include "rklib2/RKSndLib2/RKSoundNotifyCallback.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

RKSoundNotifyCallback::~RKSoundNotifyCallback()
{
    if (RKApp* app = RKApp::GetCurrent())
        if (RKSoundManager* manager = app->GetSoundManager())
            manager->ForgetCallback(this);
}

void RKSoundNotifyCallback::AddRef()
{
    if (auto* counted = dynamic_cast<RKReferenceClass*>(this))
        counted->AddRef();
}

void RKSoundNotifyCallback::Release()
{
    if (auto* counted = dynamic_cast<RKReferenceClass*>(this))
        counted->Release();
}
