#include "PLXCommon/Actions/PLXProlongedObjectAction.h"

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPage.h"

PLXProlongedObjectAction::~PLXProlongedObjectAction()
{
    SetCallback(nullptr);
}

void PLXProlongedObjectAction::SetCallback(PLXActionNotifyCallback* callback)
{
    if (callback)
        callback->AddRef();
    if (m_callback)
        m_callback->Release();
    m_callback = callback;
}

bool PLXProlongedObjectAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXProlongedObjectAction*>(other);
    return o && PLXObjectAction::Equals(o) && o->m_callback == m_callback;
}

void PLXProlongedObjectAction::Detach(PLXActionHost* host)
{
    SetCallback(nullptr);
    PLXObjectAction::Detach(host);
}

int32_t PLXProlongedObjectAction::GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind)
{
    kind = 1;
    return AskTargetDuration(page);
}

int32_t PLXProlongedObjectAction::Execute(PLXActionNotifyCallback* callback, int32_t)
{
    auto* copy = dynamic_cast<PLXProlongedObjectAction*>(Clone());
    if (!copy)
        return 1;
    PLXApp* app = PLXApp::GetCurrent();
    if (!app) {
        // No player on this thread: nothing will run, nobody is to wait.
        copy->Release();
        return 1;
    }
    copy->SetCallback(callback);
    app->QueueRequest(copy);
    return callback ? 0 : 1;
}

void PLXProlongedObjectAction::Abort()
{
    if (PLXActionNotifyCallback* callback = m_callback) {
        m_callback = nullptr;
        callback->Notify(PLXActionNotifyCallback::kAbandoned);
        callback->Release();
    }
}

void PLXProlongedObjectAction::Complete()
{
    if (PLXActionNotifyCallback* callback = m_callback) {
        m_callback = nullptr;
        callback->Notify(PLXActionNotifyCallback::kCompleted);
        callback->Release();
    }
}
