// A module library loaded by the component-model tests. RK_TEST_MODULE_KIND
// 0 exports a working entry point, 1 one that answers null, 2 none.
#include <atomic>

#if RK_TEST_MODULE_KIND == 0
#include "rklib2/RKApp/tests/module/TestModule.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace {

class ModuleObject : public RKUnknown, public virtual ITestModuleObject {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_ITestModuleObject))
            return Answer(static_cast<ITestModuleObject*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int Origin() override { return 1; }
};

IRKUnknown* CreateModuleObject(void*)
{
    return static_cast<ITestModuleObject*>(new ModuleObject);
}

const RKClassTableEntry g_table[] = {{&CLSID_TestModuleObject, CreateModuleObject}, {nullptr, nullptr}};
std::atomic<RKLibraryEntryPoint*> g_entry{nullptr};

// The slot's own reference goes when the library is unloaded; the
// application has released its own before it unloads.
struct ReleaseAtUnload {
    ~ReleaseAtUnload()
    {
        if (RKLibraryEntryPoint* entry = g_entry.exchange(nullptr))
            entry->Release();
    }
} g_releaseAtUnload;

}

extern "C" __attribute__((visibility("default"))) IRKLibraryEntryPoint* GetIRKLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(g_entry, g_table);
}
#elif RK_TEST_MODULE_KIND == 1
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"

extern "C" __attribute__((visibility("default"))) IRKLibraryEntryPoint* GetIRKLibraryEntryPoint()
{
    return nullptr;
}
#else
extern "C" __attribute__((visibility("default"))) int NotTheEntryPoint()
{
    return 0;
}
#endif
