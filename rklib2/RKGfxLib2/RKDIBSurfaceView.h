#pragma once
// The bitmap surface and the alpha plane answer for each other: asked for
// the other's interface, each makes the other view over the same bytes.
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

// The view made, attached by `attach` and handed out; false when it is not made.
template <class View, class Attach>
bool RKAnswerDIBView(RKREFCLSID classId, RKREFIID iid, void** out, Attach attach)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<View> view;
    if (!app || !app->CreateInstance(classId, iid, view))
        return false;
    attach(view.Get());
    *out = view.Detach();
    return true;
}
