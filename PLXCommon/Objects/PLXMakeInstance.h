#pragma once
// An instance made through the calling thread's application: empty without
// one, or when no module makes the class.
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

template <class T>
RKInterfacePtr<T> PLXMakeInstance(RKREFCLSID classId, RKREFIID iid)
{
    RKInterfacePtr<T> out;
    if (RKApp* app = RKApp::GetCurrent())
        app->CreateInstance(classId, iid, out);
    return out;
}
