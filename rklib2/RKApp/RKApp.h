#pragma once
// The base library's application object: the registry of library modules,
// creation by class id, the cache of shared instances (singletons), and the
// per-thread registration through which any code finds its application.
// A concrete application supplies the resource module, the update-target
// registry, the sound manager and the script standard-object set.
#include <cstdint>

#include "platform/RKSysStringTable.h"
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKString.h"

class RKUpdateTargetRegistry;
// The sound subsystem's manager; the base library only names it.
class RKSoundManager;
// The script engine's standard-object set.
class RKScriptStandardObjects;

// Category of ReportError when a call to the wave device fails (detail 1-3).
constexpr int32_t RK_ERROR_CATEGORY_WAVE_DEVICE = 101;

class RKApp {
public:
    // Registers the base library's own module; does not register any thread.
    RKApp();
    // Releases the singletons, then the modules (unloading their libraries),
    // then leaves the thread map.
    virtual ~RKApp();
    RKApp(const RKApp&) = delete;
    RKApp& operator=(const RKApp&) = delete;

    virtual RKSysInstance GetResourceInstance() = 0;
    // Error notification (category, detail); does nothing here.
    virtual void ReportError(int32_t category, int32_t detail);
    virtual RKUpdateTargetRegistry* GetUpdateTargetRegistry() = 0;
    virtual RKSoundManager* GetSoundManager() = 0;
    virtual RKScriptStandardObjects* GetStandardObjectSet();
    // Enters this application for the calling thread, replacing an earlier one.
    virtual void RegisterThread();
    // Leaves the thread map, dropping the singletons this thread created.
    virtual void UnregisterThread();

    // The calling thread's application, or null.
    static RKApp* GetCurrent();

    void RegisterLibrary(IRKLibraryEntryPoint* entryPoint);
    // Loads a module library exporting "GetIRKLibraryEntryPoint" and registers
    // it; true at once when a module of that name (any letter case) is loaded.
    bool LoadDLL(const char* fileName);
    // Asks the modules, newest first.
    bool CreateInstance(RKREFCLSID classId, RKREFIID iid, void** out, void* argument = nullptr);
    // The cached shared instance of the class (per thread with the flag),
    // made on first use.
    bool GetSingleton(RKREFCLSID classId, RKREFIID iid, void** out, void* argument = nullptr, bool perThread = false);

    template <class T>
    bool CreateInstance(RKREFCLSID classId, RKREFIID iid, RKInterfacePtr<T>& out, void* argument = nullptr)
    {
        return CreateInstance(classId, iid, out.GetVoidAddressOf(), argument);
    }
    template <class T>
    bool GetSingleton(RKREFCLSID classId, RKREFIID iid, RKInterfacePtr<T>& out, void* argument = nullptr,
                      bool perThread = false)
    {
        return GetSingleton(classId, iid, out.GetVoidAddressOf(), argument, perThread);
    }

    // Milliseconds of the multimedia timer, stored by the main loop.
    uint32_t GetCurrentTime() const { return m_time; }
    void SetCurrentTime(uint32_t time) { m_time = time; }

    int32_t GetLibraryCount() const { return m_libraries.GetCount(); }
    int32_t GetSingletonCount();

private:
    struct ModuleRecord {
        RKString name;
        void* module = nullptr;
        IRKLibraryEntryPoint* entryPoint = nullptr;
    };
    struct SingletonEntry {
        IRKUnknown* object = nullptr;
        RKGUID classId{};
        uint32_t threadId = 0;
    };

    void DropThreadSingletons(uint32_t threadId);

    uint32_t m_time = 0;
    RKList<ModuleRecord*> m_libraries;
    RKList<SingletonEntry*> m_singletons;
    RKCriticalSection m_lock;
};
