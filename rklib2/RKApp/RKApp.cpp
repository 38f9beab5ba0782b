#include "rklib2/RKApp/RKApp.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKUtil2/RKHashMap.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"

namespace {

// The process-wide map from thread id to application, 11 buckets. Threads
// (downloads among them) register and unregister while others look up, so
// it has a lock; each thread keeps its last answer until the map changes.
struct ThreadMap {
    std::mutex lock;
    RKHashMap<uint32_t, RKApp*, 11> map;
    std::atomic<uint64_t> generation{1};
};
ThreadMap& Threads()
{
    static ThreadMap* map = new ThreadMap; // lives to the very end of the run
    return *map;
}

struct CachedApp {
    uint64_t generation = 0;
    RKApp* app = nullptr;
};
thread_local CachedApp t_cached;

// Applications whose destructor has begun: their concrete parts are gone, so
// the services below must not call into them.
std::mutex g_endingLock;
std::vector<RKApp*> g_ending;

bool IsEnding(RKApp* app)
{
    std::lock_guard<std::mutex> hold(g_endingLock);
    for (RKApp* a : g_ending)
        if (a == app)
            return true;
    return false;
}

RKApp* LiveCurrent()
{
    RKApp* app = RKApp::GetCurrent();
    return app && !IsEnding(app) ? app : nullptr;
}

bool ResourceInstanceOfCurrent(RKSysInstance& module)
{
    RKApp* app = LiveCurrent();
    if (!app)
        return false;
    module = app->GetResourceInstance();
    return true;
}

uint32_t TimeOfCurrent()
{
    RKApp* app = RKApp::GetCurrent();
    return app ? app->GetCurrentTime() : RKSysTimeGetTime();
}

RKUpdateTargetRegistry* RegistryOfCurrent()
{
    RKApp* app = LiveCurrent();
    return app ? app->GetUpdateTargetRegistry() : nullptr;
}

std::string ClassName(IRKUnknown* object)
{
    const char* mangled = typeid(*object).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return name;
}

}

RKApp::RKApp()
{
    RKSetResourceInstanceHook(&ResourceInstanceOfCurrent);
    RKUpdateTargetRegistry::SetTimeSource(&TimeOfCurrent);
    RKUpdateTargetRegistry::SetRegistrySource(&RegistryOfCurrent);
    // The getter hands out a reference of the caller's; the module record
    // takes its own, so the getter's goes back (else every shutdown would
    // trace the base module as still referenced).
    IRKLibraryEntryPoint* own = RKGetUtil2LibraryEntryPoint();
    RegisterLibrary(own);
    if (own)
        own->Release();
}

RKApp::~RKApp()
{
    {
        std::lock_guard<std::mutex> hold(g_endingLock);
        g_ending.push_back(this);
    }

    // Singletons, newest first.
    {
        RKCriticalSectionLock hold(m_lock);
        while (!m_singletons.IsEmpty()) {
            SingletonEntry* e = m_singletons.RemoveHead();
            if (e->object) {
                if (e->object->Release() != 0)
                    RKTRACE("WARNING: Singleton Interface %s Not Released!\n", ClassName(e->object).c_str());
            }
            delete e;
        }
    }

    // Modules, newest first; a library is unloaded only after its entry point
    // and every singleton are released.
    while (!m_libraries.IsEmpty()) {
        ModuleRecord* r = m_libraries.RemoveHead();
        if (r->entryPoint) {
            if (r->entryPoint->Release() > 1)
                RKTRACE("Library still referenced...\t%s\n", r->name.GetText());
        }
        if (r->module)
            RKSysFreeLibrary(r->module);
        delete r;
    }

    // Every thread entry naming this application goes, not only the calling
    // thread's: another thread's entry would otherwise point at freed memory.
    {
        ThreadMap& t = Threads();
        std::lock_guard<std::mutex> hold(t.lock);
        std::vector<uint32_t> mine;
        auto pos = t.map.GetStartPosition();
        while (pos) {
            uint32_t id = 0;
            RKApp* app = nullptr;
            t.map.GetNextAssoc(pos, id, app);
            if (app == this)
                mine.push_back(id);
        }
        for (uint32_t id : mine)
            t.map.RemoveKey(id);
        t.generation.fetch_add(1);
    }

    std::lock_guard<std::mutex> hold(g_endingLock);
    for (auto it = g_ending.begin(); it != g_ending.end(); ++it) {
        if (*it == this) {
            g_ending.erase(it);
            break;
        }
    }
}

void RKApp::ReportError(int32_t, int32_t)
{
}

RKScriptStandardObjects* RKApp::GetStandardObjectSet()
{
    return nullptr;
}

RKApp* RKApp::GetCurrent()
{
    ThreadMap& t = Threads();
    if (t_cached.generation == t.generation.load(std::memory_order_acquire))
        return t_cached.app;
    std::lock_guard<std::mutex> hold(t.lock);
    RKApp* app = nullptr;
    t.map.Lookup(RKSysGetCurrentThreadId(), app);
    t_cached.generation = t.generation.load(std::memory_order_relaxed);
    t_cached.app = app;
    return app;
}

void RKApp::RegisterThread()
{
    ThreadMap& t = Threads();
    std::lock_guard<std::mutex> hold(t.lock);
    t.map.SetAt(RKSysGetCurrentThreadId(), this);
    t.generation.fetch_add(1, std::memory_order_release);
}

void RKApp::UnregisterThread()
{
    uint32_t id = RKSysGetCurrentThreadId();
    RKApp* app = nullptr;
    {
        ThreadMap& t = Threads();
        std::lock_guard<std::mutex> hold(t.lock);
        if (!t.map.Lookup(id, app))
            return;
        t.map.RemoveKey(id);
        t.generation.fetch_add(1, std::memory_order_release);
    }
    if (app)
        app->DropThreadSingletons(id);
}

void RKApp::DropThreadSingletons(uint32_t threadId)
{
    // Taken off under the lock, released after it: a destructor may ask for
    // singletons itself.
    std::vector<SingletonEntry*> dropped;
    {
        RKCriticalSectionLock hold(m_lock);
        for (auto pos = m_singletons.GetHeadPosition(); pos;) {
            auto at = pos;
            SingletonEntry* e = m_singletons.GetNext(pos);
            if (e->threadId == threadId) {
                m_singletons.RemoveAt(at);
                dropped.push_back(e);
            }
        }
    }
    for (SingletonEntry* e : dropped) {
        if (e->object)
            e->object->Release();
        delete e;
    }
}

void RKApp::RegisterLibrary(IRKLibraryEntryPoint* entryPoint)
{
    if (entryPoint)
        entryPoint->AddRef();
    ModuleRecord* r = new ModuleRecord;
    r->entryPoint = entryPoint;
    m_libraries.AddHead(r);
}

bool RKApp::LoadDLL(const char* fileName)
{
    if (!fileName || !*fileName)
        return false;
    for (auto pos = m_libraries.GetHeadPosition(); pos;) {
        ModuleRecord* r = m_libraries.GetNext(pos);
        if (!r->name.IsEmpty() && RKSysStrCmpNoCase(r->name.GetText(), fileName) == 0)
            return true;
    }
    void* module = RKSysLoadLibrary(fileName);
    if (!module)
        return false;
    auto entry = reinterpret_cast<RKGetLibraryEntryPointFunction>(RKSysGetProcAddress(module, RK_LIBRARY_ENTRY_POINT_NAME));
    if (!entry) {
        RKTRACE("DLL missing entry point!\n");
        RKSysFreeLibrary(module);
        return false;
    }
    ModuleRecord* r = new ModuleRecord;
    r->name = fileName;
    r->module = module;
    r->entryPoint = entry();
    if (!r->entryPoint) {
        delete r;
        RKSysFreeLibrary(module);
        return false;
    }
    m_libraries.AddHead(r);
    RKTRACE("RKApp::LoadDLL : loaded %s\n", fileName);
    return true;
}

bool RKApp::CreateInstance(RKREFCLSID classId, RKREFIID iid, void** out, void* argument)
{
    for (auto pos = m_libraries.GetHeadPosition(); pos;) {
        ModuleRecord* r = m_libraries.GetNext(pos);
        if (r->entryPoint && r->entryPoint->CreateInstance(classId, iid, out, argument))
            return true;
    }
    return false;
}

bool RKApp::GetSingleton(RKREFCLSID classId, RKREFIID iid, void** out, void* argument, bool perThread)
{
    uint32_t threadId = RKSysGetCurrentThreadId();
    {
        RKCriticalSectionLock hold(m_lock);
        for (auto pos = m_singletons.GetHeadPosition(); pos;) {
            SingletonEntry* e = m_singletons.GetNext(pos);
            if (IsEqualGUID(e->classId, classId) && (!perThread || e->threadId == threadId))
                return e->object->QueryInterface(iid, out);
        }
    }
    // Not under the lock: two threads asking at once may each make one; both
    // stay and the newer is found first.
    SingletonEntry* e = new SingletonEntry;
    bool made = false;
    for (auto pos = m_libraries.GetHeadPosition(); pos && !made;) {
        ModuleRecord* r = m_libraries.GetNext(pos);
        made = r->entryPoint && r->entryPoint->CreateObject(classId, &e->object, argument);
    }
    if (!made) {
        delete e;
        return false;
    }
    bool ok = e->object->QueryInterface(iid, out);
    e->classId = classId;
    e->threadId = threadId;
    RKCriticalSectionLock hold(m_lock);
    m_singletons.AddHead(e);
    return ok;
}

int32_t RKApp::GetSingletonCount()
{
    RKCriticalSectionLock hold(m_lock);
    return m_singletons.GetCount();
}
