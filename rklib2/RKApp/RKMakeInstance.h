#pragma once
// An instance made through an application (the calling thread's unless
// given): empty without one, or when no module makes the class.
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

template <class T>
RKInterfacePtr<T> RKMakeInstance(RKApp* app, RKREFCLSID classId, RKREFIID iid)
{
    RKInterfacePtr<T> out;
    if (app)
        app->CreateInstance(classId, iid, out);
    return out;
}

template <class T>
RKInterfacePtr<T> RKMakeInstance(RKREFCLSID classId, RKREFIID iid)
{
    return RKMakeInstance<T>(RKApp::GetCurrent(), classId, iid);
}
