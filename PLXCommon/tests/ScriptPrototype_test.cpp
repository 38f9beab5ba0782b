#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Script/PLXScriptBuiltInFunction.h"
#include "PLXCommon/Script/PLXScriptExecutionContext.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXScriptTestSession.h"

namespace ScriptPrototypeTest {

// Script classes of the test, each with its own cache entry.
enum TestClass : int32_t { ImageClass = 1, PageClass, BrowserClass, ClockClass, LibraryClass };

PLXScriptPrototypeCache* g_cache = nullptr;

class TestScriptObject : public RKScriptBuiltInObject {
public:
    TestScriptObject(int32_t classNumber, PLXScriptPrototypeCache::Creator create)
        : RKScriptBuiltInObject(true), m_class(classNumber), m_create(create)
    {
    }
    RKScriptObject* GetPrototype() override { return g_cache->Get(m_class, m_create); }
    // The test owns its objects, as the player's objects are owned.
    void FinalRelease() override {}

    int32_t shows = 0;
    double x = 12;

private:
    int32_t m_class;
    PLXScriptPrototypeCache::Creator m_create;
};

class TestImage : public TestScriptObject {
public:
    TestImage();
};
class TestPage : public TestScriptObject {
public:
    TestPage();
};

template <class T>
T* ThisAs(const RKScriptValue& thisValue)
{
    return dynamic_cast<T*>(thisValue.GetObjectChecked());
}

RKScriptStatus& Answer(RKScriptStatus& status, RKScriptExecutionContext* context, const char* text)
{
    context->SetReturnValue(RKScriptValue(text));
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& ImageGetXPosition(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                  int32_t, const RKScriptValue& thisValue)
{
    TestImage* image = ThisAs<TestImage>(thisValue);
    status.Set(RKScriptStatusNormal);
    if (!image)
        return status;
    context->SetReturnValue(RKScriptValue(image->x));
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& ImageShow(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (TestImage* image = ThisAs<TestImage>(thisValue))
        ++image->shows;
    return status;
}

RKScriptStatus& ImageMoveX(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* arguments,
                           int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    TestImage* image = ThisAs<TestImage>(thisValue);
    if (!image || count < 1)
        return status;
    image->x += arguments[0].ToNumber();
    return status;
}

RKScriptStatus& ContainerGetParent(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                   int32_t, const RKScriptValue&)
{
    return Answer(status, context, "container");
}
RKScriptStatus& PageGetParent(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue&)
{
    return Answer(status, context, "page");
}
RKScriptStatus& ContainerGetName(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                 int32_t, const RKScriptValue&)
{
    return Answer(status, context, "name");
}
RKScriptStatus& EventRegister(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue&)
{
    return Answer(status, context, "registered");
}
RKScriptStatus& ClockGetTime(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                             const RKScriptValue&)
{
    return Answer(status, context, "clock");
}
RKScriptStatus& LibraryCall(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue&)
{
    return Answer(status, context, "library");
}

const PLXScriptMethodEntry kImageTable[] = {
    {"GetXPosition", ImageGetXPosition, 1, 280},
    {"Show", ImageShow, 0, 300},
    {"MoveX", ImageMoveX, 0, 301},
    {"SetPositionX", ImageMoveX, 0, 295},
    {nullptr, nullptr, 0, 0},
};
const PLXScriptMethodEntry kPageTable[] = {
    {"GetParent", PageGetParent, 1, 10},
    {nullptr, nullptr, 0, 0},
};
const PLXScriptMethodEntry kContainerTable[] = {
    {"GetParent", ContainerGetParent, 0, 11},
    {"GetName", ContainerGetName, 1, 12},
    {"GetXPosition", ContainerGetParent, 0, 13},
    {nullptr, nullptr, 0, 0},
};
const PLXScriptMethodEntry kEventHandlerTable[] = {
    {"RegisterEventHandler", EventRegister, 0, 500},
    {nullptr, nullptr, 0, 0},
};
const PLXScriptMethodEntry kClockTable[] = {
    {"GetTime", ClockGetTime, 1, 0},
    {nullptr, nullptr, 0, 0},
};
const PLXScriptMethodEntry kLibraryTable[] = {
    {"CallFn", LibraryCall, 0, -1},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* MakeImagePrototype()
{
    return new PLXScriptPrototypeObject({kImageTable, kContainerTable, kEventHandlerTable, nullptr});
}
PLXScriptPrototypeObject* MakePagePrototype()
{
    const PLXScriptMethodEntry* const tables[] = {kPageTable, kContainerTable, kEventHandlerTable, nullptr};
    return new PLXScriptPrototypeObject(tables);
}
PLXScriptPrototypeObject* MakeBrowserPrototype()
{
    return new PLXScriptPrototypeObject({kContainerTable, nullptr});
}
PLXScriptPrototypeObject* MakeClockPrototype()
{
    return new PLXScriptPrototypeObject({kClockTable, kEventHandlerTable, nullptr});
}
PLXScriptPrototypeObject* MakeLibraryPrototype()
{
    return new PLXScriptPrototypeObject({kLibraryTable, kEventHandlerTable, nullptr});
}

TestImage::TestImage() : TestScriptObject(ImageClass, MakeImagePrototype) {}
TestPage::TestPage() : TestScriptObject(PageClass, MakePagePrototype) {}

class ScriptPrototype : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        m_cache = std::make_unique<PLXScriptPrototypeCache>();
        g_cache = m_cache.get();
    }
    void TearDown() override
    {
        m_cache.reset();
        g_cache = nullptr;
        ScriptFixture::TearDown();
    }

    struct Result {
        std::string out;
        std::string errors;
        int32_t error = 0;
    };

    // Runs the text with the objects as globals.
    Result RunWith(const std::string& text, std::initializer_list<std::pair<const char*, RKScriptObject*>> objects,
                   uint8_t restricted = 0)
    {
        Result result;
        CompiledScript script(text);
        EXPECT_TRUE(script.Parsed()) << text;
        if (!script.Parsed())
            return result;
        for (const auto& [name, object] : objects)
            script.Global().Put(name, RKScriptValue(object));
        {
            PLXScriptTestSession session(script.Code(), &script.Global(), &script.output, restricted);
            for (int i = 0; i < 100 && !session.Execute(); ++i) {
            }
            result.error = session.numbers.empty() ? 0 : session.numbers.front();
        }
        result.out = script.output.out;
        result.errors = script.output.errors;
        return result;
    }

    std::unique_ptr<PLXScriptPrototypeCache> m_cache;
};

} // namespace ScriptPrototypeTest

using namespace ScriptPrototypeTest;

TEST_F(ScriptPrototype, FirstRowOfANameWins)
{
    auto pageOwner = std::unique_ptr<TestScriptObject>(new TestPage);
    auto* page = static_cast<TestPage*>(pageOwner.get());
    auto imageOwner = std::unique_ptr<TestScriptObject>(new TestImage);
    auto* image = static_cast<TestImage*>(imageOwner.get());
    Result r = RunWith("Debug.trace(page.GetParent() + ' ' + page.GetName() + ' ' + img.GetXPosition());",
                       {{"page", page}, {"img", image}});
    EXPECT_EQ(r.out, "page name 12");
    EXPECT_EQ(r.errors, "");
    auto* prototype = g_cache->Get(PageClass, nullptr);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->GetMethodNumber("GetParent"), 10);
    EXPECT_EQ(prototype->GetExpressionSafe("GetParent"), 1);
    EXPECT_EQ(prototype->GetMethodNumber("RegisterEventHandler"), 500);
    EXPECT_EQ(prototype->GetExpressionSafe("Unknown"), 0);
    EXPECT_EQ(prototype->GetMethodNumber("Unknown"), 0);
}

TEST_F(ScriptPrototype, OneFunctionObjectPerMethodForTheRun)
{
    auto aOwner = std::unique_ptr<TestScriptObject>(new TestImage);
    auto* a = static_cast<TestImage*>(aOwner.get());
    auto bOwner = std::unique_ptr<TestScriptObject>(new TestImage);
    auto* b = static_cast<TestImage*>(bOwner.get());
    Result r = RunWith("Debug.trace((a.Show === b.Show) + ' ' + (a.Show === a.Show) + ' ' + typeof a.Show);"
                       "a.Show(); a.Show(); b.Show();",
                       {{"a", a}, {"b", b}});
    EXPECT_EQ(r.out, "true true function");
    EXPECT_EQ(a->shows, 2);
    EXPECT_EQ(b->shows, 1);
    // The prototype holds the function, not the objects.
    EXPECT_TRUE(g_cache->Get(ImageClass, nullptr)->HasOwnProperty("Show"));
    EXPECT_FALSE(a->HasOwnProperty("Show"));
}

TEST_F(ScriptPrototype, AssignedPropertyHidesTheMethodOnOneObjectOnly)
{
    auto aOwner = std::unique_ptr<TestScriptObject>(new TestImage);
    auto* a = static_cast<TestImage*>(aOwner.get());
    auto bOwner = std::unique_ptr<TestScriptObject>(new TestImage);
    auto* b = static_cast<TestImage*>(bOwner.get());
    Result r = RunWith("a.Show = 5; Debug.trace(a.Show + ' ' + typeof b.Show); b.Show();", {{"a", a}, {"b", b}});
    EXPECT_EQ(r.out, "5 function");
    EXPECT_EQ(b->shows, 1);
}

TEST_F(ScriptPrototype, UnlistedNamesAreUndefined)
{
    auto browserOwner = std::unique_ptr<TestScriptObject>(new TestScriptObject(BrowserClass, MakeBrowserPrototype));
    auto* browser = static_cast<TestScriptObject*>(browserOwner.get());
    Result r = RunWith("Debug.trace(typeof b.RegisterEventHandler + ' ' + typeof b.Nothing + ' ' + b.GetName());",
                       {{"b", browser}});
    EXPECT_EQ(r.out, "undefined undefined name");
}

TEST_F(ScriptPrototype, ClassesNeverShareAPrototype)
{
    for (bool clockFirst : {true, false}) {
        auto clockOwner = std::unique_ptr<TestScriptObject>(new TestScriptObject(ClockClass, MakeClockPrototype));
        auto* clock = static_cast<TestScriptObject*>(clockOwner.get());
        auto libraryOwner = std::unique_ptr<TestScriptObject>(new TestScriptObject(LibraryClass, MakeLibraryPrototype));
        auto* library = static_cast<TestScriptObject*>(libraryOwner.get());
        const char* text = clockFirst ? "Debug.trace(c.GetTime() + l.CallFn() + typeof c.CallFn + typeof l.GetTime);"
                                      : "Debug.trace(l.CallFn() + c.GetTime() + typeof l.GetTime + typeof c.CallFn);";
        Result r = RunWith(text, {{"c", clock}, {"l", library}});
        EXPECT_EQ(r.out, clockFirst ? "clocklibraryundefinedundefined" : "libraryclockundefinedundefined");
        m_cache->Clear();
    }
}

TEST_F(ScriptPrototype, WrongThisOrTooFewArgumentsYieldUndefined)
{
    auto imageOwner = std::unique_ptr<TestScriptObject>(new TestImage);
    auto* image = static_cast<TestImage*>(imageOwner.get());
    auto pageOwner = std::unique_ptr<TestScriptObject>(new TestPage);
    auto* page = static_cast<TestPage*>(pageOwner.get());
    Result r = RunWith("page.X = img.GetXPosition; img.MoveX(); img.SetPositionX(3);"
                       "Debug.trace(typeof page.X() + ' ' + img.GetXPosition());",
                       {{"img", image}, {"page", page}});
    EXPECT_EQ(r.out, "undefined 15");
    EXPECT_EQ(r.errors, "");
}

TEST_F(ScriptPrototype, RestrictedEvaluationRefusesUnsafeMethods)
{
    const struct {
        const char* text;
        int32_t error;
        const char* out;
        int32_t shows;
    } cases[] = {
        {"Debug.trace(img.GetXPosition());", 0, "12", 0},
        {"img.Show(); Debug.trace('after');", RKScriptErrorMethodNotAllowed, "", 0},
        {"Debug.trace(page.GetParent() + img.GetName());", 0, "pagename", 0},
        // A script function an expression calls runs unrestricted.
        {"function f() { img.Show(); return 1; } Debug.trace(f());", 0, "1", 1},
    };
    for (const auto& c : cases) {
        auto imageOwner = std::unique_ptr<TestScriptObject>(new TestImage);
        auto* image = static_cast<TestImage*>(imageOwner.get());
        auto pageOwner = std::unique_ptr<TestScriptObject>(new TestPage);
        auto* page = static_cast<TestPage*>(pageOwner.get());
        Result r = RunWith(c.text, {{"img", image}, {"page", page}}, 1);
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.out, c.out) << c.text;
        EXPECT_EQ(image->shows, c.shows) << c.text;
        if (c.error == RKScriptErrorMethodNotAllowed) {
            EXPECT_NE(r.errors.find("Show"), std::string::npos) << r.errors;
        }
    }
    // Unrestricted, the same call runs.
    auto imageOwner = std::unique_ptr<TestScriptObject>(new TestImage);
    auto* image = static_cast<TestImage*>(imageOwner.get());
    Result r = RunWith("img.Show(); Debug.trace('after');", {{"img", image}}, 0);
    EXPECT_EQ(r.out, "after");
    EXPECT_EQ(image->shows, 1);
}

TEST_F(ScriptPrototype, DeadThisRaisesNoObject)
{
    PLXScriptBuiltInFunction function(ImageShow, 1, "Show");
    RKScriptStatus status;
    // An object value whose handle names no live object.
    RKScriptValue gone(RKScriptKindObject);
    try {
        function.Call(status, nullptr, nullptr, 0, gone);
        ADD_FAILURE() << "no error";
    } catch (RKScriptRuntimeException* e) {
        EXPECT_EQ(e->GetNumber(), RKScriptErrorNoObject);
        delete e;
    }
}

TEST_F(ScriptPrototype, PrototypesOfTheSameRowsAnswerAlikeAndStayApart)
{
    // Rows a caller changes between two prototypes: each prototype reads
    // the rows as they were when it was made.
    PLXScriptMethodEntry rows[] = {
        {"Show", ImageShow, 1, 7}, {"GetName", ContainerGetName, 0, 8}, {"Show", ContainerGetName, 0, 9}, {}};
    PLXScriptMethodEntry others[] = {{"GetParent", PageGetParent, 1, 10}, {}};
    std::unique_ptr<PLXScriptPrototypeObject> first(new PLXScriptPrototypeObject({rows, others}));
    std::unique_ptr<PLXScriptPrototypeObject> second(new PLXScriptPrototypeObject({rows, others, nullptr, rows}));
    rows[1].methodNumber = 80;
    rows[1].expressionSafe = 1;
    std::unique_ptr<PLXScriptPrototypeObject> changed(new PLXScriptPrototypeObject({rows, others}));
    rows[1].name = "GetTitle";
    std::unique_ptr<PLXScriptPrototypeObject> renamed(new PLXScriptPrototypeObject({rows, others}));
    struct Case {
        PLXScriptPrototypeObject* prototype;
        const char* name;
        RKScriptNativeMethod method;
        int32_t number;
        uint8_t safe;
    } const cases[] = {
        {first.get(), "Show", ImageShow, 7, 1},        {first.get(), "GetName", ContainerGetName, 8, 0},
        {first.get(), "GetParent", PageGetParent, 10, 1}, {second.get(), "Show", ImageShow, 7, 1},
        {second.get(), "GetName", ContainerGetName, 8, 0},  {changed.get(), "GetName", ContainerGetName, 80, 1},
        {changed.get(), "Show", ImageShow, 7, 1},      {renamed.get(), "GetName", nullptr, 0, 0},
        {renamed.get(), "GetTitle", ContainerGetName, 80, 1}, {first.get(), "GetTitle", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.prototype->GetMethodTable().Find(c.name), c.method) << c.name;
        EXPECT_EQ(c.prototype->GetMethodNumber(c.name), c.number) << c.name;
        EXPECT_EQ(c.prototype->GetExpressionSafe(c.name), c.safe) << c.name;
    }
    EXPECT_EQ(first->GetMethodTable().GetCount(), 3);
    // A method one prototype gains is its own.
    first->GetMethodTable().FindOrAdd("Extra") = ImageShow;
    EXPECT_EQ(first->GetMethodTable().Find("Extra"), ImageShow);
    EXPECT_EQ(first->GetMethodTable().Find("Show"), ImageShow);
    EXPECT_EQ(second->GetMethodTable().Find("Extra"), nullptr);
    EXPECT_EQ(second->GetMethodTable().GetCount(), 3);
}
