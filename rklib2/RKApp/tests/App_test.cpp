#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/RKSysEvent.h"
#include "platform/RKSysStringTable.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKApp/tests/module/TestModule.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "testsupport/RKTestTempDir.h"

namespace {

constexpr RKGUID CLSID_Unknown = RKMakeGUID("{00000000-0000-0000-0000-0000000000AA}");
constexpr RKGUID IID_ITestCounter = RKMakeGUID("{C0C0C0C0-0000-0000-0000-000000000001}");

class ITestCounter : public virtual IRKUnknown {
public:
    virtual int Next() = 0;
};

int g_objectsAlive = 0;

// An in-process object answering both test interfaces, with its origin.
class LocalObject : public RKUnknown, public virtual ITestModuleObject, public virtual ITestCounter {
public:
    explicit LocalObject(int origin) : m_origin(origin) { ++g_objectsAlive; }
    ~LocalObject() override { --g_objectsAlive; }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_ITestModuleObject))
            return Answer(static_cast<ITestModuleObject*>(this), out);
        if (IsEqualGUID(iid, IID_ITestCounter))
            return Answer(static_cast<ITestCounter*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int Origin() override { return m_origin; }
    int Next() override { return ++m_count; }

private:
    int m_origin;
    int m_count = 0;
};

template <int Origin>
IRKUnknown* CreateLocal(void*)
{
    return static_cast<ITestModuleObject*>(new LocalObject(Origin));
}

const RKClassTableEntry g_tableTwo[] = {{&CLSID_TestModuleObject, CreateLocal<2>}, {nullptr, nullptr}};
const RKClassTableEntry g_tableThree[] = {{&CLSID_TestModuleObject, CreateLocal<3>}, {nullptr, nullptr}};

// An in-process module over a table, owned by the test (one reference).
struct LocalModule {
    RKLibraryEntryPoint* entry;
    explicit LocalModule(const RKClassTableEntry* table) : entry(new RKLibraryEntryPoint(table, -1)) {}
    ~LocalModule() { static_cast<IRKLibraryEntryPoint*>(entry)->Release(); }
    IRKLibraryEntryPoint* Get() { return entry; }
};

struct TraceRecorder {
    std::vector<std::string> lines;
    TraceRecorder()
    {
        RKSetTraceCapture([this](const std::string& t) { lines.push_back(t); });
    }
    ~TraceRecorder() { RKSetTraceCapture(nullptr); }
    int Count(const std::string& part) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    bool Saw(const std::string& part) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

int OriginOf(RKApp& app)
{
    RKInterfacePtr<ITestModuleObject> object;
    if (!app.CreateInstance(CLSID_TestModuleObject, IID_ITestModuleObject, object))
        return 0;
    return object->Origin();
}

}

TEST(App, CurrentApplicationPerThread)
{
    EXPECT_EQ(RKApp::GetCurrent(), nullptr);
    {
        RKTestApp first;
        EXPECT_EQ(RKApp::GetCurrent(), &first);
        RKTestApp second; // registering a second one replaces the first
        EXPECT_EQ(RKApp::GetCurrent(), &second);

        RKApp* seenElsewhere = &first;
        RKSysThread other;
        other.Start([&] { seenElsewhere = RKApp::GetCurrent(); });
        other.Join();
        EXPECT_EQ(seenElsewhere, nullptr);

        second.UnregisterThread();
        EXPECT_EQ(RKApp::GetCurrent(), nullptr);
        first.RegisterThread();
        EXPECT_EQ(RKApp::GetCurrent(), &first);
    }
    EXPECT_EQ(RKApp::GetCurrent(), nullptr); // destroyed applications leave the map
}

TEST(App, ModulesAreAskedNewestFirst)
{
    RKTestApp app;
    EXPECT_EQ(OriginOf(app), 0);
    LocalModule two(g_tableTwo), three(g_tableThree);
    app.RegisterLibrary(two.Get());
    EXPECT_EQ(OriginOf(app), 2);
    app.RegisterLibrary(three.Get());
    EXPECT_EQ(OriginOf(app), 3); // the class id known to both: the later module makes it
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(app.CreateInstance(CLSID_Unknown, IID_IRKUnknown, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(1));
    EXPECT_EQ(app.GetLibraryCount(), 3); // with the base library's own
}

TEST(App, TheBaseLibrarysOwnModuleMakesItsFourManagers)
{
    RKTestApp app;
    const RKGUID* classes[] = {&CLSID_RKMiniHeapManager, &CLSID_RKRandomNumberManager, &CLSID_RKUndoList,
                               &CLSID_RKThemeManager};
    for (const RKGUID* id : classes) {
        RKInterfacePtr<IRKUnknown> object;
        EXPECT_TRUE(app.CreateInstance(*id, IID_IRKUnknown, object)) << RKGUIDToString(*id);
        EXPECT_TRUE(object.IsValid()) << RKGUIDToString(*id);
    }
}

TEST(App, SingletonsShareOneObjectAcrossInterfaces)
{
    RKTestApp app;
    LocalModule two(g_tableTwo);
    app.RegisterLibrary(two.Get());
    RKInterfacePtr<ITestModuleObject> a;
    RKInterfacePtr<ITestCounter> b;
    ASSERT_TRUE(app.GetSingleton(CLSID_TestModuleObject, IID_ITestModuleObject, a));
    ASSERT_TRUE(app.GetSingleton(CLSID_TestModuleObject, IID_ITestCounter, b));
    auto* object = dynamic_cast<LocalObject*>(a.Get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object, dynamic_cast<LocalObject*>(b.Get()));
    EXPECT_EQ(object->GetReferenceCount(), 3); // the cache's and one per call
    EXPECT_EQ(app.GetSingletonCount(), 1);
    RKInterfacePtr<ITestCounter> none;
    EXPECT_FALSE(app.GetSingleton(CLSID_Unknown, IID_ITestCounter, none));
    EXPECT_EQ(app.GetSingletonCount(), 1);
    a.Release();
    b.Release();
}

TEST(App, PerThreadSingletonsAndThreadUnregistration)
{
    auto app = std::make_unique<RKTestApp>();
    LocalModule two(g_tableTwo);
    app->RegisterLibrary(two.Get());
    RKInterfacePtr<ITestCounter> mineShared, minePerThread;
    ASSERT_TRUE(app->GetSingleton(CLSID_TestModuleObject, IID_ITestCounter, mineShared));
    ASSERT_TRUE(app->GetSingleton(CLSID_TestModuleObject, IID_ITestCounter, minePerThread, nullptr, true));
    EXPECT_EQ(mineShared.Get(), minePerThread.Get()); // this thread made the shared one

    ITestCounter* theirsShared = nullptr;
    ITestCounter* theirsPerThread = nullptr;
    int aliveWhileRegistered = 0;
    RKSysThread other;
    other.Start([&] {
        app->RegisterThread(); // as a download thread does
        RKInterfacePtr<ITestCounter> s, p;
        app->GetSingleton(CLSID_TestModuleObject, IID_ITestCounter, s);
        app->GetSingleton(CLSID_TestModuleObject, IID_ITestCounter, p, nullptr, true);
        theirsShared = s.Get();
        theirsPerThread = p.Get();
        aliveWhileRegistered = g_objectsAlive;
        s.Release();
        p.Release();
        app->UnregisterThread(); // drops the singleton this thread made
    });
    other.Join();
    EXPECT_EQ(theirsShared, mineShared.Get());
    EXPECT_NE(theirsPerThread, mineShared.Get());
    EXPECT_EQ(aliveWhileRegistered, 2);
    EXPECT_EQ(g_objectsAlive, 1);
    EXPECT_EQ(app->GetSingletonCount(), 1);
    mineShared.Release();
    minePerThread.Release();
    app.reset();
    EXPECT_EQ(g_objectsAlive, 0);
}

TEST(App, ShutdownTracesWhatOthersStillHold)
{
    TraceRecorder traces;
    LocalModule two(g_tableTwo);
    RKInterfacePtr<ITestCounter> held;
    {
        RKTestApp app;
        app.RegisterLibrary(two.Get());
        two.Get()->AddRef(); // someone else keeps the module too
        ASSERT_TRUE(app.GetSingleton(CLSID_TestModuleObject, IID_ITestCounter, held));
        EXPECT_EQ(held->Next(), 1);
    }
    EXPECT_TRUE(traces.Saw("): WARNING: Singleton Interface ")) << traces.lines.size();
    EXPECT_TRUE(traces.Saw("LocalObject Not Released!\n"));
    // Only the module someone else holds; the base library's own is not.
    EXPECT_EQ(traces.Count("Library still referenced...\t\n"), 1);
    EXPECT_EQ(held->Next(), 2); // still alive for its holder
    held.Release();
    EXPECT_EQ(g_objectsAlive, 0);
    two.Get()->Release();
}

TEST(App, ShutdownWithNothingHeldElsewhereTracesNothing)
{
    TraceRecorder traces;
    LocalModule two(g_tableTwo);
    for (int run = 0; run < 2; ++run) { // a second application finds the base module as the first left it
        RKTestApp app;
        app.RegisterLibrary(two.Get());
        RKInterfacePtr<ITestCounter> shared;
        ASSERT_TRUE(app.GetSingleton(CLSID_TestModuleObject, IID_ITestCounter, shared));
        shared.Release();
    }
    EXPECT_EQ(g_objectsAlive, 0);
    EXPECT_FALSE(traces.Saw("Not Released")) << traces.lines.size();
    EXPECT_FALSE(traces.Saw("still referenced")) << traces.lines.size();
}

TEST(App, LoadDLLRegistersARealModuleLibrary)
{
    TraceRecorder traces;
    RKTestApp app;
    int32_t before = app.GetLibraryCount();
    const std::string module = RKTestInBuild(RK_TEST_MODULE_IN_BUILD);
    ASSERT_TRUE(app.LoadDLL(module.c_str()));
    std::string loaded = "RKApp::LoadDLL : loaded ";
    loaded += module;
    EXPECT_TRUE(traces.Saw(loaded));
    EXPECT_TRUE(traces.lines.back().rfind("rklib2/RKApp/RKApp.cpp(", 0) == 0) << traces.lines.back();
    EXPECT_EQ(app.GetLibraryCount(), before + 1);
    EXPECT_EQ(OriginOf(app), 1);

    // Another letter case of a loaded name: true, nothing loaded.
    std::string upper = module;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_TRUE(app.LoadDLL(upper.c_str()));
    EXPECT_EQ(app.GetLibraryCount(), before + 1);

    // A later in-process module still wins over the library.
    LocalModule three(g_tableThree);
    app.RegisterLibrary(three.Get());
    EXPECT_EQ(OriginOf(app), 3);

    struct Case {
        const char* path;
        const char* trace;
    };
    const std::string nullModule = RKTestInBuild(RK_TEST_MODULE_NULL_IN_BUILD);
    const std::string bareModule = RKTestInBuild(RK_TEST_MODULE_BARE_IN_BUILD);
    const Case failures[] = {
        {nullModule.c_str(), nullptr},
        {bareModule.c_str(), "DLL missing entry point!\n"},
        {"/nonexistent/RKNoSuchModule.so", nullptr},
        {"", nullptr},
    };
    for (const Case& c : failures) {
        traces.lines.clear();
        EXPECT_FALSE(app.LoadDLL(c.path)) << c.path;
        if (c.trace) {
            EXPECT_TRUE(traces.Saw(c.trace)) << c.path;
        }
        EXPECT_EQ(app.GetLibraryCount(), before + 2) << c.path;
    }
}

TEST(App, ServicesOfTheConcreteApplication)
{
    static char moduleTag;
    static const RKSysStringEntry texts[] = {{10, "from the application's module"}};
    RKSysRegisterStrings(&moduleTag, texts, 1);
    RKString s;
    EXPECT_FALSE(s.LoadResource(10));
    {
        RKTestApp app(&moduleTag);
        EXPECT_TRUE(s.LoadResource(10));
        EXPECT_STREQ(s, "from the application's module");
        EXPECT_EQ(app.GetSoundManager(), nullptr);
        EXPECT_EQ(app.GetStandardObjectSet(), nullptr);
        EXPECT_NE(app.GetUpdateTargetRegistry(), nullptr);
        RKApp* base = &app;
        base->ReportError(RK_ERROR_CATEGORY_WAVE_DEVICE, 2);
        EXPECT_EQ(app.GetLastErrorCategory(), 101);
        EXPECT_EQ(app.GetLastErrorDetail(), 2);
        app.SetCurrentTime(1234);
        EXPECT_EQ(app.GetCurrentTime(), 1234u);
    }
    EXPECT_FALSE(s.LoadResource(10));
}
