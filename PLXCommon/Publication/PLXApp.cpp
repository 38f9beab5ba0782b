#include "PLXCommon/Publication/PLXApp.h"

PLXApp* PLXApp::GetCurrent()
{
    return dynamic_cast<PLXApp*>(RKApp::GetCurrent());
}
