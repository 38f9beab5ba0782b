#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/RKSysDebug.h"
#include "rklib2/RKUtil2/RKAutoPtr.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKSanitizer.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

struct BoxRecorder {
    struct Box {
        std::string text, caption;
        uint32_t flags;
    };
    std::vector<Box> boxes;
    BoxRecorder()
    {
        RKSysSetMessageBoxHandler([this](const char* text, const char* caption, uint32_t flags) {
            boxes.push_back({text, caption, flags});
            return RK_IDOK;
        });
    }
    ~BoxRecorder() { RKSysSetMessageBoxHandler(nullptr); }
};

void Nested(int depth, const std::function<void()>& leaf)
{
    if (depth == 0)
        leaf();
    else
        Nested(depth - 1, leaf);
}

}

TEST(Exception, NewFailReportsTheSizeInATaskModalWarningBox)
{
    BoxRecorder rec;
    RKNewFailException e(1048576);
    RKNewFailException copy(e);
    copy.Report();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "New failed : 1048576 bytes");
    EXPECT_EQ(rec.boxes[0].caption, "RKSEEXCEPTION");
    EXPECT_EQ(rec.boxes[0].flags, RK_MB_ICONWARNING | RK_MB_TASKMODAL);
}

TEST(Exception, ComposedTextsOfFaultAndAssertion)
{
    char buffer[64];
    RKSEException(0xC0000005u).FormatText(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Structured exception : c0000005");
    RKAssertException("rklib2/RKUtil2/RKString.cpp", 42).FormatText(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "rklib2/RKUtil2/RKString.cpp(42)");
}

TEST(Exception, OutermostHandlersSortEveryKindOfFailure)
{
    struct Case {
        const char* name;
        std::function<void()> body;
        RKRunResult expected;
        size_t boxes;
    };
    const Case cases[] = {
        {"completed", [] {}, RKRunResult::Completed, 0},
        {"new fail by value", [] { throw RKNewFailException(64); }, RKRunResult::NewFailed, 1},
        {"assert by pointer", [] { throw new RKAssertException("f.cpp", 3); }, RKRunResult::AssertFailed, 0},
        {"user exit by value", [] { throw RKUserExitException(); }, RKRunResult::UserExit, 0},
        {"user exit by pointer", [] { throw new RKUserExitException(); }, RKRunResult::OtherException, 0},
        {"fault by pointer", [] { RKTranslateStructuredException(0xC0000094u); }, RKRunResult::OtherException, 0},
        {"anything else", [] { throw 7; }, RKRunResult::UnknownException, 0},
    };
    for (const Case& c : cases) {
        BoxRecorder rec;
        EXPECT_EQ(RKRunWithOutermostHandlers([&] { Nested(5, c.body); }), c.expected) << c.name;
        EXPECT_EQ(rec.boxes.size(), c.boxes) << c.name;
    }
}

TEST(Exception, RKASSERTThrowsItsFileAndLineByPointer)
{
    try {
        RKASSERT(1 + 1 == 3);
        FAIL() << "no exception";
    } catch (RKAssertException* e) {
        EXPECT_STREQ(e->GetFile(), "rklib2/RKUtil2/tests/Exception_test.cpp");
        EXPECT_GT(e->GetLine(), 0);
        delete e;
    }
}

namespace {
struct Bomb {
    bool* destroyed;
    bool rkException;
    ~Bomb() noexcept(false)
    {
        *destroyed = true;
        if (rkException)
            throw new RKAssertException("bomb", 1);
        throw 5;
    }
};
}

TEST(Exception, AutoPtrDestructorSwallowsWhatDeletingRaises)
{
    for (bool rk : {true, false}) {
        bool destroyed = false;
        EXPECT_NO_THROW({ RKAutoPtr<Bomb> p(new Bomb{&destroyed, rk}); });
        EXPECT_TRUE(destroyed);
    }
}

TEST(Exception, AutoArrayPtrDeletesAnArray)
{
    static int alive = 0;
    struct Counted {
        Counted() { ++alive; }
        ~Counted() { --alive; }
    };
    {
        RKAutoArrayPtr<Counted> p(new Counted[4]);
        EXPECT_EQ(alive, 4);
        RKAutoArrayPtr<Counted> q(new Counted[2]);
        q.Attach(new Counted[3]);
        EXPECT_EQ(alive, 7);
        Counted* raw = q.Detach();
        EXPECT_TRUE(q.IsNull());
        delete[] raw;
    }
    EXPECT_EQ(alive, 0);
}

#if !RK_ASAN
TEST(Exception, FailedAllocationThrowsNewFailWithTheSizeAskedFor)
{
    RKInstallNewHandler();
    ASSERT_TRUE(RKIsNewHandlerInstalled());
    volatile size_t hugeSize = size_t(1) << 60;
    size_t huge = hugeSize;
    static char* volatile sink;
    try {
        sink = new char[huge];
        delete[] sink;
        FAIL() << "allocation of 2^60 bytes succeeded";
    } catch (RKNewFailException& e) {
        EXPECT_EQ(e.GetSize(), huge);
    }
    // Small allocations still work and free normally.
    std::vector<int> v(1000, 3);
    EXPECT_EQ(v[999], 3);
}
#endif

TEST(ExceptionDeathTest, FaultReportsAndEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RKInstallStructuredExceptionHandler();
            // An address no mapping holds (not null: the sanitizer would
            // report a null store before the fault).
            volatile uintptr_t address = 16;
            *reinterpret_cast<volatile int*>(address) = 1;
        },
        testing::KilledBySignal(SIGSEGV), "Structured exception : c0000005");
    EXPECT_EXIT(
        {
            RKInstallStructuredExceptionHandler();
            std::raise(SIGFPE);
        },
        testing::KilledBySignal(SIGFPE), "Structured exception : c0000090");
}

TEST(Trace, SitesNameTheirFileRootRelativeAndLine)
{
    std::vector<std::string> seen;
    RKSetTraceCapture([&](const std::string& t) { seen.push_back(t); });
    int line = __LINE__ + 1;
    RKTRACE("value %d\n", 17);
    RKSetTraceCapture(nullptr);
    RKTRACE("not captured\n");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "rklib2/RKUtil2/tests/Exception_test.cpp(" + std::to_string(line) + "): value 17\n");
}

TEST(Trace, DebugPrintCutsAt1024BytesAndWritesUnderTracing)
{
    bool was = RKSysIsTracing();
    RKSysSetTracing(true);
    testing::internal::CaptureStderr();
    RKDebugPrint("%s-%d\n", std::string(2000, 'x').c_str(), 5);
    RKDebugOutput("plain\n");
    std::string err = testing::internal::GetCapturedStderr();
    RKSysSetTracing(was);
    EXPECT_EQ(err, std::string(1023, 'x') + "plain\n");
}
