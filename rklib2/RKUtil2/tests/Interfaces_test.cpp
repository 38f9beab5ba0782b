#include <gtest/gtest.h>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace {

constexpr RKGUID IID_ITestShape = RKMakeGUID("{11111111-2222-3333-4444-555555555555}");
constexpr RKGUID IID_ITestNamed = RKMakeGUID("{11111111-2222-3333-4444-666666666666}");
constexpr RKGUID CLSID_TestShape = RKMakeGUID("{AAAAAAAA-0000-0000-0000-000000000001}");
constexpr RKGUID CLSID_Missing = RKMakeGUID("{AAAAAAAA-0000-0000-0000-000000000002}");

class ITestShape : public virtual IRKUnknown {
public:
    virtual int Sides() = 0;
};
class ITestNamed : public virtual IRKUnknown {
public:
    virtual const char* Name() = 0;
};

int g_alive = 0;

class TestShape : public RKUnknown, public virtual ITestShape, public virtual ITestNamed {
public:
    explicit TestShape(int sides = 4) : m_sides(sides) { ++g_alive; }
    ~TestShape() override { --g_alive; }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_ITestShape))
            return Answer(static_cast<ITestShape*>(this), out);
        if (IsEqualGUID(iid, IID_ITestNamed))
            return Answer(static_cast<ITestNamed*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int Sides() override { return m_sides; }
    const char* Name() override { return "shape"; }

private:
    int m_sides;
};

int g_nullCreatorCalls = 0;
IRKUnknown* CreateNothing(void*)
{
    ++g_nullCreatorCalls;
    return nullptr;
}
IRKUnknown* CreateShape(void* argument)
{
    int sides = argument ? *static_cast<int*>(argument) : 4;
    return static_cast<ITestShape*>(new TestShape(sides));
}

}

TEST(GUID, ParsesComparesAndStoresLittleEndian)
{
    constexpr RKGUID a = RKMakeGUID("{49090F6B-B69B-4DDE-B73F-846C4678BD1E}");
    static_assert(a.Data1 == 0x49090F6B && a.Data2 == 0xB69B && a.Data4[7] == 0x1E);
    EXPECT_TRUE(IsEqualGUID(a, IID_IRKUnknown));
    EXPECT_FALSE(IsEqualGUID(a, IID_IRKReferenceClass2));
    uint8_t bytes[16];
    RKGUIDToBytes(a, bytes);
    const uint8_t expected[16] = {0x6B, 0x0F, 0x09, 0x49, 0x9B, 0xB6, 0xDE, 0x4D,
                                  0xB7, 0x3F, 0x84, 0x6C, 0x46, 0x78, 0xBD, 0x1E};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), std::vector<uint8_t>(expected, expected + 16));
    EXPECT_TRUE(RKGUIDFromBytes(bytes) == a);
    EXPECT_EQ(RKGUIDToString(a), "{49090F6B-B69B-4DDE-B73F-846C4678BD1E}");
}

TEST(ReferenceCount, AddRefReleaseAndDestruction)
{
    TestShape* s = new TestShape;
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(s->AddRef(), 2);
    EXPECT_EQ(s->Release(), 1);
    EXPECT_EQ(s->GetReferenceTag(), -1);
    s->SetReferenceTag(99);
    EXPECT_EQ(s->GetReferenceTag(), -1);
    EXPECT_EQ(s->Release(), 0);
    EXPECT_EQ(g_alive, 0);
}

TEST(ReferenceCount, QueriesReachOneCountThroughEveryInterface)
{
    TestShape* s = new TestShape(3);
    ITestShape* shape = nullptr;
    ITestNamed* named = nullptr;
    IRKUnknown* unknown = nullptr;
    IRKReferenceClass2* root = nullptr;
    ASSERT_TRUE(RKQueryInterface(static_cast<ITestShape*>(s), IID_ITestShape, &shape));
    ASSERT_TRUE(RKQueryInterface(shape, IID_ITestNamed, &named));
    ASSERT_TRUE(RKQueryInterface(named, IID_IRKUnknown, &unknown));
    ASSERT_TRUE(RKQueryInterface(unknown, IID_IRKReferenceClass2, &root));
    EXPECT_EQ(s->GetReferenceCount(), 5);
    EXPECT_EQ(shape->Sides(), 3);
    EXPECT_STREQ(named->Name(), "shape");
    // A missing id: false, null, count unchanged.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_FALSE(unknown->QueryInterface(CLSID_Missing, &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(s->GetReferenceCount(), 5);
    // Releasing through different interfaces drops the one count.
    EXPECT_EQ(named->Release(), 4);
    EXPECT_EQ(root->Release(), 3);
    EXPECT_EQ(unknown->Release(), 2);
    EXPECT_EQ(shape->Release(), 1);
    EXPECT_EQ(static_cast<ITestShape*>(s)->Release(), 0);
    EXPECT_EQ(g_alive, 0);
}

TEST(ReferenceCount, WeakReferenceOutlivesTheObject)
{
    TestShape* s = new TestShape;
    RKWeakReference* weak = s->GetWeakReference();
    RKWeakReference* again = s->GetWeakReference();
    EXPECT_EQ(weak, again);
    EXPECT_EQ(weak->GetCount(), 3); // the object's and two holders'
    EXPECT_EQ(weak->GetObject(), static_cast<RKReferenceClass2*>(s));
    again->Release();
    s->Release();
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(weak->GetObject(), nullptr);
    EXPECT_EQ(weak->GetCount(), 1);
    EXPECT_EQ(weak->Release(), 0);
}

TEST(ReferenceCount, SimpleReferenceClass)
{
    static int destroyed = 0;
    struct Action : RKReferenceClass {
        ~Action() override { ++destroyed; }
    };
    Action* a = new Action;
    EXPECT_EQ(a->AddRef(), a);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    a->Release();
    EXPECT_EQ(destroyed, 0);
    a->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(InterfacePtr, AssignmentOrderKeepsSelfAssignmentSafe)
{
    TestShape* s = new TestShape;
    {
        RKInterfacePtr<ITestShape> p;
        EXPECT_TRUE(p.IsNull());
        p = static_cast<ITestShape*>(s); // adds one
        EXPECT_EQ(s->GetReferenceCount(), 2);
        s->Release(); // the creator's reference
        EXPECT_EQ(s->GetReferenceCount(), 1);
        RKInterfacePtr<ITestShape>& same = p;
        p = same; // would destroy the object if the old one were released first
        p = p.Get();
        EXPECT_EQ(g_alive, 1);
        EXPECT_EQ(s->GetReferenceCount(), 1);
        RKInterfacePtr<ITestShape> q(p);
        EXPECT_EQ(s->GetReferenceCount(), 2);
        RKInterfacePtr<ITestNamed> named;
        EXPECT_TRUE(q.QueryInto(IID_ITestNamed, named));
        EXPECT_EQ(s->GetReferenceCount(), 3);
        EXPECT_FALSE(q.QueryInto(CLSID_Missing, named));
        EXPECT_TRUE(named.IsNull());
        EXPECT_EQ(s->GetReferenceCount(), 2);
        // GetAddressOf releases what is held.
        ITestShape** slot = q.GetAddressOf();
        EXPECT_EQ(*slot, nullptr);
        EXPECT_EQ(s->GetReferenceCount(), 1);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(LibraryEntryPoint, CreatesThroughTheFirstWorkingPair)
{
    const RKClassTableEntry table[] = {
        {&CLSID_TestShape, CreateNothing},
        {&CLSID_TestShape, CreateShape},
        {nullptr, nullptr},
    };
    RKLibraryEntryPoint* entry = new RKLibraryEntryPoint(table, -1);
    EXPECT_EQ(entry->GetPairCount(), 2);
    g_nullCreatorCalls = 0;
    RKInterfacePtr<ITestNamed> named;
    int sides = 6;
    ASSERT_TRUE(entry->CreateInstance(CLSID_TestShape, IID_ITestNamed, named.GetVoidAddressOf(), &sides));
    EXPECT_EQ(g_nullCreatorCalls, 1);
    EXPECT_EQ(dynamic_cast<TestShape*>(named.Get())->GetReferenceCount(), 1); // the creator's was dropped
    // A failed query destroys the new object and leaves null.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(entry->CreateInstance(CLSID_TestShape, CLSID_Missing, &out, nullptr));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_alive, 1);
    // An unknown class leaves the out pointer alone.
    out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(entry->CreateInstance(CLSID_Missing, IID_IRKUnknown, &out, nullptr));
    EXPECT_EQ(out, reinterpret_cast<void*>(1));

    IRKUnknown* object = nullptr;
    ASSERT_TRUE(entry->CreateObject(CLSID_TestShape, &object, nullptr));
    EXPECT_EQ(g_alive, 2);
    object->Release();
    EXPECT_FALSE(entry->CreateObject(CLSID_Missing, &object, nullptr));

    IRKLibraryEntryPoint* asInterface = nullptr;
    EXPECT_TRUE(RKQueryInterface(static_cast<IRKLibraryEntryPoint*>(entry), IID_IRKLibraryEntryPoint, &asInterface));
    asInterface->Release();
    named.Release();
    EXPECT_EQ(g_alive, 0);
    static_cast<IRKLibraryEntryPoint*>(entry)->Release();
}

TEST(LibraryEntryPoint, EmptyTableAndModuleGetter)
{
    const RKClassTableEntry empty[] = {{nullptr, nullptr}};
    RKLibraryEntryPoint* none = new RKLibraryEntryPoint(empty, -1);
    EXPECT_EQ(none->GetPairCount(), 0);
    IRKUnknown* object = nullptr;
    EXPECT_FALSE(none->CreateObject(CLSID_TestShape, &object, nullptr));
    none->Release();

    static const RKClassTableEntry table[] = {{&CLSID_TestShape, CreateShape}, {nullptr, nullptr}};
    static std::atomic<RKLibraryEntryPoint*> slot{nullptr};
    IRKLibraryEntryPoint* first = RKGetModuleEntryPoint(slot, table);
    IRKLibraryEntryPoint* second = RKGetModuleEntryPoint(slot, table);
    EXPECT_EQ(first, second);
    EXPECT_EQ(slot.load()->GetReferenceCount(), 3); // the getter's own and one per call
    second->Release();
    first->Release();
    // Every caller gone: a later call still finds a live entry point.
    IRKLibraryEntryPoint* third = RKGetModuleEntryPoint(slot, table);
    EXPECT_EQ(third, first);
    EXPECT_TRUE(third->CreateObject(CLSID_TestShape, &object, nullptr));
    object->Release();
    third->Release();
}
