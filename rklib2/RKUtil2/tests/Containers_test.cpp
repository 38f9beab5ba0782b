#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RKSysRect.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKArray.h"
#include "rklib2/RKUtil2/RKArray2.h"
#include "rklib2/RKUtil2/RKHashMap.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKPtrInstanceList.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKStdTypeArray.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKStringHash.h"

namespace {
template <class L>
std::vector<int> Values(const L& list)
{
    std::vector<int> v;
    for (auto pos = list.GetHeadPosition(); pos;)
        v.push_back(list.GetNext(pos));
    return v;
}
// And backwards, to see the prev links agree.
template <class L>
std::vector<int> ValuesBackwards(const L& list)
{
    std::vector<int> v;
    for (auto pos = list.GetTailPosition(); pos;)
        v.insert(v.begin(), list.GetPrev(pos));
    return v;
}
}

TEST(List, InsertionsFollowTheirReferenceRules)
{
    struct Case {
        const char* name;
        void (*op)(RKList<int>&);
        std::vector<int> expected;
    };
    // Every case starts from 1 2 3 2.
    const Case cases[] = {
        {"add head", [](RKList<int>& l) { l.AddHead(9); }, {9, 1, 2, 3, 2}},
        {"add tail", [](RKList<int>& l) { l.AddTail(9); }, {1, 2, 3, 2, 9}},
        {"before first match", [](RKList<int>& l) { l.InsertBefore(9, 2); }, {1, 9, 2, 3, 2}},
        {"before, no reference: head", [](RKList<int>& l) { l.InsertBefore(9); }, {9, 1, 2, 3, 2}},
        {"before, missing reference: tail", [](RKList<int>& l) { l.InsertBefore(9, 7); }, {1, 2, 3, 2, 9}},
        {"after last match", [](RKList<int>& l) { l.InsertAfter(9, 2); }, {1, 2, 3, 2, 9}},
        {"after, no reference: tail", [](RKList<int>& l) { l.InsertAfter(9); }, {1, 2, 3, 2, 9}},
        {"after, missing reference: head", [](RKList<int>& l) { l.InsertAfter(9, 7); }, {9, 1, 2, 3, 2}},
        {"after the head", [](RKList<int>& l) { l.InsertAfter(9, 1); }, {1, 9, 2, 3, 2}},
        {"remove value: the later node", [](RKList<int>& l) { EXPECT_TRUE(l.RemoveValue(2)); }, {1, 2, 3}},
        {"remove missing value", [](RKList<int>& l) { EXPECT_FALSE(l.RemoveValue(8)); }, {1, 2, 3, 2}},
        {"remove head", [](RKList<int>& l) { EXPECT_EQ(l.RemoveHead(), 1); }, {2, 3, 2}},
        {"remove at tail", [](RKList<int>& l) { EXPECT_EQ(l.RemoveAt(l.GetTailPosition()), 2); }, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        RKList<int> l;
        for (int v : {1, 2, 3, 2})
            l.AddTail(v);
        c.op(l);
        EXPECT_EQ(Values(l), c.expected) << c.name;
        EXPECT_EQ(ValuesBackwards(l), c.expected) << c.name;
        EXPECT_EQ(l.GetCount(), static_cast<int32_t>(c.expected.size())) << c.name;
    }
}

TEST(List, GetAtByIndexAndEmptyList)
{
    RKList<int> l;
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_EQ(l.InsertAfter(4, 7), 1); // missing reference in an empty list
    EXPECT_EQ(l.InsertBefore(5, 7), 2);
    EXPECT_EQ(Values(l), (std::vector<int>{4, 5}));
    int v = 0;
    EXPECT_TRUE(l.GetAt(1, v));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(l.GetAt(2, v));
    EXPECT_FALSE(l.GetAt(-1, v));
    l.RemoveHead();
    l.RemoveHead();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetTailPosition(), nullptr);
}

TEST(InstanceList, SlotsAreTakenLowestFirstAndLimitedToN)
{
    RKPtrInstanceList<int, 2> l;
    int32_t a = l.BeginIteration();
    int32_t b = l.BeginIteration();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(l.BeginIteration(), -1);
    EXPECT_EQ(l.GetLockCount(), 2);
    l.EndIteration(a);
    EXPECT_EQ(l.GetLockCount(), 1);
    EXPECT_EQ(l.BeginIteration(), 0);
    l.Lock();
    EXPECT_EQ(l.GetLockCount(), 3);
    l.Unlock();
}

TEST(InstanceList, TwoWalkersInterleaveAndSurviveRemovals)
{
    RKPtrInstanceList<int, 2> l;
    for (int v : {1, 2, 3, 4})
        l.AddTail(v);
    int32_t s0 = l.BeginIteration(), s1 = l.BeginIteration();
    int x = 0, y = 0;
    ASSERT_TRUE(l.GetFirst(s0, x));
    ASSERT_TRUE(l.GetFirst(s1, y));
    ASSERT_TRUE(l.GetNext(s1, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    // Remove the node under each walker: both go on with the node after.
    l.RemoveValue(2);
    l.RemoveValue(1);
    ASSERT_TRUE(l.GetNext(s0, x));
    ASSERT_TRUE(l.GetNext(s1, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
    ASSERT_TRUE(l.GetNext(s0, x));
    EXPECT_EQ(x, 4);
    EXPECT_FALSE(l.GetNext(s0, x));
    l.EndIteration(s0);
    l.EndIteration(s1);
    RKPtrInstanceList<int, 1> empty;
    int32_t s = empty.BeginIteration();
    EXPECT_FALSE(empty.GetFirst(s, x));
}

TEST(InstanceList, IteratorFreesItsSlotWhenAnExceptionLeavesTheWalk)
{
    RKPtrInstanceList<int, 1> l;
    l.AddTail(1);
    l.AddTail(2);
    try {
        RKListIterator<RKPtrInstanceList<int, 1>> it(l, true);
        ASSERT_TRUE(it.IsOpen());
        EXPECT_EQ(l.GetLockCount(), 2);
        int v;
        ASSERT_TRUE(it.First(v));
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(l.GetLockCount(), 0);
    EXPECT_EQ(l.BeginIteration(), 0);
}

TEST(StringHash, DoublesAndAddsEachByte)
{
    EXPECT_EQ(RKStringHash(""), 0u);
    EXPECT_EQ(RKStringHash("ab"), 2u * 'a' + 'b');
    EXPECT_EQ(RKStringHash("\xff"), 255u); // bytes count unsigned
    // Four bytes lowest first: 0x04030201 -> ((1*2+2)*2+3)*2+4.
    EXPECT_EQ(RKStringHashKey(0x04030201u), 26u);
    // Long texts wrap in 32 bits without trouble.
    std::string longText(100, 'z');
    uint32_t h = 0;
    for (char c : longText)
        h = 2 * h + static_cast<unsigned char>(c);
    EXPECT_EQ(RKStringHash(longText.c_str()), h);
}

TEST(HashMap, SetLookupRemoveAndWalkInBucketOrder)
{
    RKHashMap<uint32_t, int, 11> m;
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    for (uint32_t k : {5u, 16u, 27u, 3u}) // 5, 16, 27 share bucket 5 (hash k, k < 256)
        m.SetAt(k, static_cast<int>(k) * 10);
    m.SetAt(16, 7); // second set keeps one node
    EXPECT_EQ(m.GetCount(), 4);
    int v = 0;
    EXPECT_TRUE(m.Lookup(16, v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(m.RemoveKey(5));
    EXPECT_FALSE(m.Lookup(5, v));
    EXPECT_FALSE(m.RemoveKey(5));
    EXPECT_EQ(m.GetCount(), 3);

    std::vector<uint32_t> keys;
    auto pos = m.GetStartPosition();
    while (pos) {
        uint32_t k = 0;
        m.GetNextAssoc(pos, k, v);
        keys.push_back(k);
    }
    EXPECT_EQ(keys, (std::vector<uint32_t>{3, 16, 27}));

    RKHashMap<RKString, int, 257> byName;
    byName.SetAt("alpha", 1);
    byName.SetAt(RKString("alp") + "ha", 2);
    EXPECT_EQ(byName.GetCount(), 1);
    EXPECT_TRUE(byName.Lookup("alpha", v));
    EXPECT_EQ(v, 2);
}

TEST(Arrays, GrowthRules)
{
    struct Case {
        const char* name;
        int32_t index;
        int32_t capacity;
        int32_t size;
    };
    {
        const Case cases[] = {{"RKArray2<5>[7]", 7, 10, 8}, {"RKArray2<5>[4]", 4, 10, 5}, {"RKArray2<5>[3]", 3, 5, 4}};
        for (const Case& c : cases) {
            RKArray2<int, 5> a;
            a[c.index] = 9;
            EXPECT_EQ(a.GetCapacity(), c.capacity) << c.name;
            EXPECT_EQ(a.GetSize(), c.size) << c.name;
            for (int32_t i = 0; i < c.index; ++i)
                EXPECT_EQ(a.GetAt(i), 0) << c.name << " element " << i;
        }
    }
    {
        RKArray<int, 10> a;
        a[0] = 1;
        EXPECT_EQ(a.GetCapacity(), 11);
        EXPECT_EQ(a.GetSize(), 1);
        a[11] = 2; // past the capacity: 11 + 1 + 10
        EXPECT_EQ(a.GetCapacity(), 22);
        EXPECT_EQ(a.GetSize(), 12);
        EXPECT_EQ(a.GetAt(0), 1);
        EXPECT_EQ(a.GetAt(5), 0);
    }
    {
        // n - n mod N + N for n = i + 1.
        const Case cases[] = {{"std<10>[0]", 0, 10, 1}, {"std<10>[9]", 9, 20, 10}, {"std<10>[10]", 10, 20, 11}};
        for (const Case& c : cases) {
            RKStdTypeArray<float, 10> a;
            a[c.index] = 1.5f;
            EXPECT_EQ(a.GetCapacity(), c.capacity) << c.name;
            EXPECT_EQ(a.GetSize(), c.size) << c.name;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetData()) % 16, 0u) << c.name;
        }
    }
}

TEST(Arrays, IndexNearTheTopOfTheRangeFailsAsAnAllocation)
{
    // Growth past what 32-bit counts hold (a damaged count) must not wrap.
    RKArray<int, 10> a;
    RKArray2<int, 5> b;
    RKStdTypeArray<int, 8> c;
    EXPECT_THROW(a[INT32_MAX - 5], RKNewFailException);
    EXPECT_THROW(b[INT32_MAX - 2], RKNewFailException);
    EXPECT_THROW(c[INT32_MAX - 3], RKNewFailException);
    c.Add(1);
    EXPECT_THROW(c.InsertAt(0, nullptr, INT32_MAX), RKNewFailException);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(c.GetSize(), 1);
}

TEST(Arrays, ClassElementsSurviveGrowthAndCopies)
{
    RKArray2<RKString, 2> a;
    a[0] = "zero";
    a[5] = "five";
    RKArray2<RKString, 2> b(a);
    a[0] = "changed";
    EXPECT_STREQ(b.GetAt(0), "zero");
    EXPECT_STREQ(b.GetAt(5), "five");
    EXPECT_TRUE(b.GetAt(3).IsEmpty());
    // Reading past the size is an assertion, not a write.
    EXPECT_THROW(
        {
            try {
                b.GetAt(6);
            } catch (RKAssertException* e) {
                delete e;
                throw 1;
            }
        },
        int);
}

TEST(StdTypeArray, RemoveInsertAndSetSize)
{
    auto make = [] {
        RKStdTypeArray<uint32_t, 4> a;
        for (uint32_t i = 0; i < 6; ++i)
            a[static_cast<int32_t>(i)] = i;
        return a;
    };
    auto contents = [](const RKStdTypeArray<uint32_t, 4>& a) {
        return std::vector<uint32_t>(a.GetData(), a.GetData() + a.GetSize());
    };
    struct Case {
        const char* name;
        void (*op)(RKStdTypeArray<uint32_t, 4>&);
        std::vector<uint32_t> expected;
    };
    static const uint32_t run[3] = {7, 8, 9};
    const Case cases[] = {
        {"remove one (end 0)", [](RKStdTypeArray<uint32_t, 4>& a) { a.RemoveAt(2); }, {0, 1, 3, 4, 5}},
        {"remove a range", [](RKStdTypeArray<uint32_t, 4>& a) { a.RemoveAt(1, 4); }, {0, 4, 5}},
        {"remove past the end", [](RKStdTypeArray<uint32_t, 4>& a) { a.RemoveAt(4, 100); }, {0, 1, 2, 3}},
        {"insert without growing", [](RKStdTypeArray<uint32_t, 4>& a) { a.InsertAt(1, run, 1); }, {0, 7, 1, 2, 3, 4, 5}},
        {"insert growing", [](RKStdTypeArray<uint32_t, 4>& a) { a.InsertAt(2, run, 3); }, {0, 1, 7, 8, 9, 2, 3, 4, 5}},
        {"insert at the end", [](RKStdTypeArray<uint32_t, 4>& a) { a.InsertAt(6, run, 2); }, {0, 1, 2, 3, 4, 5, 7, 8}},
        {"set size smaller", [](RKStdTypeArray<uint32_t, 4>& a) { a.SetSize(2); }, {0, 1}},
        {"shrink then grow gives zeros", [](RKStdTypeArray<uint32_t, 4>& a) { a.SetSize(2); a.SetSize(4); }, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        auto a = make();
        c.op(a);
        EXPECT_EQ(contents(a), c.expected) << c.name;
        EXPECT_LT(a.GetSize(), a.GetCapacity() + 1) << c.name;
    }
}

TEST(Rect, MeasuresAndUnset)
{
    RKRect r(10, 10, 20, 30);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_EQ(r.Center(), RKPoint(15, 20));
    EXPECT_TRUE(RKRect().IsUnset());
    EXPECT_TRUE(RKRect(0, 0, -1, -1).IsUnset());
    EXPECT_FALSE(RKRect(0, 0, 0, 0).IsUnset());
    EXPECT_EQ(RKRect(-5, -5, 0, 0).Center(), RKPoint(-3, -3)); // arithmetic shift rounds down
    EXPECT_EQ(RKRect(0, 0, 10, 10).BottomLeft(), RKPoint(0, 9));
    RKRect moved = r + RKPoint(1, 2);
    EXPECT_EQ(moved, RKRect(11, 12, 21, 32));
    moved -= RKPoint(1, 2);
    EXPECT_EQ(moved, r);
    RKSysRect w{1, 2, 3, 4};
    EXPECT_EQ(RKRect(w), RKRect(1, 2, 3, 4));
    EXPECT_TRUE(RKRect(1, 2, 3, 4).To<RKSysRect>() == w);
    RKRect assigned;
    assigned = w;
    EXPECT_EQ(assigned, RKRect(1, 2, 3, 4));
    EXPECT_EQ(RKRect(0, 0, 70000, 70000).Area(), 4900000000LL);
    // Edges from a damaged record further apart than 32 bits.
    RKRect wide(INT32_MIN, INT32_MIN, 3, 5);
    EXPECT_EQ(wide.Width(), INT32_MAX);
    EXPECT_EQ(wide.Height(), INT32_MAX);
    EXPECT_FALSE(wide.IsEmpty());
    EXPECT_EQ(wide.Area(), (int64_t(INT32_MAX) + 4) * (int64_t(INT32_MAX) + 6));
    EXPECT_EQ(RKRect(3, 5, INT32_MIN, INT32_MIN).Width(), INT32_MIN);
    EXPECT_EQ(wide.Center(), RKPoint(-1073741823, -1073741822));
    EXPECT_EQ(RKRect(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX).GetCentre(), RKPoint(INT32_MAX, INT32_MAX));
    // Moves and growth past the range stop at its ends.
    EXPECT_EQ(wide + RKPoint(-8, -8), RKRect(INT32_MIN, INT32_MIN, -5, -3));
    EXPECT_EQ(RKRect(0, 0, 1, 1) - RKPoint(INT32_MIN, 0), RKRect(INT32_MAX, 0, INT32_MAX, 1));
    EXPECT_EQ(RKRect(wide).Inflate(2, -3), RKRect(INT32_MIN, INT32_MIN + 3, 5, 2));
}

TEST(Rect, FitMoveNormalizeIntersect)
{
    struct Case {
        const char* name;
        RKRect start;
        void (*op)(RKRect&);
        RKRect expected;
    };
    const Case cases[] = {
        {"fit 4:3 centred", {0, 0, 100, 100}, [](RKRect& r) { r.FitToAspect(4, 3, true); }, {0, 12, 100, 87}},
        {"fit 4:3 kept at top", {0, 0, 100, 100}, [](RKRect& r) { r.FitToAspect(4, 3, false); }, {0, 0, 100, 75}},
        {"fit 3:4 centred", {0, 0, 100, 100}, [](RKRect& r) { r.FitToAspect(3, 4, true); }, {12, 0, 87, 100}},
        {"fit with zero factor", {0, 0, 100, 100}, [](RKRect& r) { r.FitToAspect(0, 3, false); }, {0, 0, 0, 0}},
        {"move inside", {90, 90, 110, 110}, [](RKRect& r) { r.MoveInside(RKRect(0, 0, 100, 100), false); }, {80, 80, 100, 100}},
        {"larger than bounds", {-10, -10, 150, 150}, [](RKRect& r) { r.MoveInside(RKRect(0, 0, 100, 100), false); }, {-60, -60, 100, 100}},
        {"larger, clipped", {-10, -10, 150, 150}, [](RKRect& r) { r.MoveInside(RKRect(0, 0, 100, 100), true); }, {0, 0, 100, 100}},
        {"normalize", {20, 30, 10, 5}, [](RKRect& r) { r.Normalize(); }, {10, 5, 20, 30}},
        {"intersect", {0, 0, 10, 10}, [](RKRect& r) { EXPECT_TRUE(r.Intersect(RKRect(5, 5, 20, 20))); }, {5, 5, 10, 10}},
        {"touching edges", {0, 0, 10, 10}, [](RKRect& r) { EXPECT_FALSE(r.Intersect(RKRect(10, 0, 20, 10))); }, {0, 0, 0, 0}},
        {"union", {0, 0, 10, 10}, [](RKRect& r) { r.Union(RKRect(5, -5, 20, 5)); }, {0, -5, 20, 10}},
        {"inflate", {10, 10, 20, 20}, [](RKRect& r) { r.Inflate(-1, 2); }, {11, 8, 19, 22}},
    };
    for (const Case& c : cases) {
        RKRect r = c.start;
        c.op(r);
        EXPECT_EQ(r, c.expected) << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(Rect, SplitAround)
{
    RKRect l, a, r, b;
    EXPECT_TRUE(RKRect(0, 0, 10, 10).SplitAround(RKRect(5, 5, 20, 20), l, a, r, b));
    EXPECT_EQ(l, RKRect(0, 5, 5, 10));
    EXPECT_EQ(a, RKRect(0, 0, 10, 5));
    EXPECT_EQ(r, RKRect(10, 5, 10, 10));
    EXPECT_EQ(b, RKRect(0, 10, 10, 10));
    EXPECT_FALSE(RKRect(0, 0, 10, 10).SplitAround(RKRect(0, 0, 10, 10), l, a, r, b));
    EXPECT_TRUE(l.IsUnset() && a.IsUnset() && r.IsUnset() && b.IsUnset());
    EXPECT_TRUE(RKRect(0, 0, 10, 10).SplitAround(RKRect(50, 50, 60, 60), l, a, r, b));
    EXPECT_EQ(a, RKRect(0, 0, 10, 10));
    EXPECT_TRUE(l.IsUnset() && r.IsUnset() && b.IsUnset());
}

TEST(CriticalSection, ReentrantForItsOwnerAndExclusiveBetweenThreads)
{
    RKCriticalSection section;
    {
        RKCriticalSectionLock outer(section);
        RKCriticalSectionLock inner(section); // the owner may enter again
    }
    RKCriticalSectionLock none(static_cast<RKSysCriticalSection*>(nullptr)); // holds nothing

    // Unsynchronised read-modify-write under the lock: every increment counts.
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            RKCriticalSectionLock hold(section);
            long v = counter;
            counter = v + 1;
        }
    };
    RKSysThread a, b;
    a.Start(work);
    b.Start(work);
    a.Join();
    b.Join();
    EXPECT_EQ(counter, 40000);
}
