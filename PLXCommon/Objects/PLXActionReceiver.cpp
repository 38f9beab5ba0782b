#include "PLXCommon/Objects/PLXActionReceiver.h"

#include "PLXCommon/Objects/PLXActionReceiverTable.h"
#include "PLXCommon/Publication/PLXApp.h"

PLXActionReceiver::~PLXActionReceiver()
{
    Unregister();
}

int32_t PLXActionReceiver::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    (void)action;
    (void)context;
    return 0;
}

void PLXActionReceiver::Register()
{
    if (m_registered)
        return;
    PLXApp* app = PLXApp::GetCurrent();
    PLXActionReceiverTable* table = app ? app->GetActionReceiverTable() : nullptr;
    if (!table)
        return;
    table->Add(this);
    m_registered = 1;
}

void PLXActionReceiver::Unregister()
{
    if (!m_registered)
        return;
    PLXApp* app = PLXApp::GetCurrent();
    PLXActionReceiverTable* table = app ? app->GetActionReceiverTable() : nullptr;
    if (!table)
        return;
    table->Remove(this);
    m_registered = 0;
}
