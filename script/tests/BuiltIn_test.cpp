// Built-in objects and functions, the debug object, the Object family and
// the standard object set.
#include "script/tests/ScriptRunFixture.h"

#include "script/RKScriptActivationObject.h"
#include "script/RKScriptBuiltInFunction.h"
#include "script/RKScriptDebugObject.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptMethodTable.h"
#include "script/RKScriptStandardObjectInstance.h"

namespace {

class BuiltInTest : public ScriptFixture {};

TEST_F(BuiltInTest, MethodsBecomeFunctionObjectsOnFirstRead)
{
    ScriptRun run("var same = Debug.trace == Debug.trace;\n"
                  "var kind = typeof Debug.trace;\n"
                  "var text = \"\" + Debug.trace;\n"
                  "var n = 0;\n"
                  "for (var p in Debug) n++;\n"
                  "Debug.clear = 5;\n"
                  "var replaced = Debug.clear;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"same", "true"},
        {"kind", "function"},
        {"text", "[Function built-in]"},
        {"n", "0"},
        {"replaced", "5"},
    }));

    // Reading through the object gives one function object per method.
    RKScriptObject* debug = Objects().GetDebugObject();
    RKScriptHandle first = debug->Get("trace2")->GetHandle();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(debug->Get("trace2")->GetHandle(), first);
    EXPECT_EQ(debug->Get("trace2")->GetAttributes() & RKScriptAttributeDontEnum, RKScriptAttributeDontEnum);
    EXPECT_EQ(debug->GetObjectType(), 2052);
    EXPECT_EQ(debug->Get("trace2")->GetObject()->GetObjectType(), 2053);
}

// Names in walk order, bucket by bucket.
std::vector<std::string> Walk(const RKScriptMethodTable& table)
{
    std::vector<std::string> names;
    for (int32_t bucket = 0; bucket < RKScriptMethodTable::BucketCount; ++bucket)
        for (const RKScriptMethodTable::Entry* e = table.GetBucketHead(bucket); e; e = e->next)
            names.emplace_back(e->name.GetText());
    return names;
}

RKScriptStatus& Extra(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t, const RKScriptValue&)
{
    return status;
}

// Every global scope reads one table of the eight functions; a scope that
// adds or replaces a method gets its own copy, in the same order, and the
// other scopes keep the functions as they were.
TEST_F(BuiltInTest, GlobalScopesShareTheFunctionsUntilOneChangesThem)
{
    const std::vector<const char*> names = {"eval", "parseInt", "parseFloat", "escape",
                                            "unescape", "isNan", "isFinite", "wait"};
    RKScriptMethodTable reference;
    RKScriptGlobalObject a, b;
    for (const char* name : names) {
        reference.FindOrAdd(name) = a.GetMethodTable().Find(name);
        ASSERT_NE(a.GetMethodTable().Find(name), nullptr) << name;
        EXPECT_EQ(b.GetMethodTable().Find(name), a.GetMethodTable().Find(name)) << name;
    }
    EXPECT_EQ(Walk(a.GetMethodTable()), Walk(reference));
    EXPECT_EQ(a.GetMethodTable().GetCount(), 8);

    const RKScriptNativeMethod eval = b.GetMethodTable().Find("eval");
    a.GetMethodTable().FindOrAdd("extra") = Extra;
    a.GetMethodTable().FindOrAdd("eval") = Extra;
    reference.FindOrAdd("extra") = Extra;
    EXPECT_EQ(Walk(a.GetMethodTable()), Walk(reference));
    EXPECT_EQ(a.GetMethodTable().Find("eval"), Extra);
    EXPECT_EQ(b.GetMethodTable().Find("eval"), eval);
    EXPECT_FALSE(b.GetMethodTable().Contains("extra"));
    EXPECT_EQ(b.GetMethodTable().GetCount(), 8);
    RKScriptGlobalObject c;
    EXPECT_EQ(c.GetMethodTable().Find("eval"), eval);
    EXPECT_FALSE(c.GetMethodTable().Contains("extra"));

    // A copy of a sharing table is a table of its own; emptying one leaves the rest.
    RKScriptMethodTable copy;
    copy.CopyFrom(b.GetMethodTable());
    EXPECT_EQ(Walk(copy), Walk(b.GetMethodTable()));
    b.GetMethodTable().RemoveAll();
    EXPECT_EQ(b.GetMethodTable().GetCount(), 0);
    EXPECT_FALSE(b.GetMethodTable().Contains("eval"));
    EXPECT_EQ(copy.Find("eval"), eval);
    EXPECT_EQ(c.GetMethodTable().GetCount(), 8);
}

TEST_F(BuiltInTest, DebugObjectWritesToThePanes)
{
    ScriptRun run("Debug.trace(1234567);\n"
                  "Debug.trace(\" \");\n"
                  "Debug.trace();\n"
                  "Debug.tracePane(\"Log\", \"x\\n\");\n"
                  "Debug.tracePane(\"Log\");\n"
                  "Debug.tracePane();\n"
                  "Debug.clear();\n"
                  "Debug.clear(\"Log\");\n"
                  "\n\n\n"
                  "Debug.trace2(\"x\");\n"
                  "Debug.trace2(\"y\\n\");\n",
                  "main");
    ASSERT_TRUE(run.Parsed());
    run.RunToEnd();
    EXPECT_EQ(run.output.errors, "");
    EXPECT_EQ(run.output.out, "1234567 main[12]:x\nmain[13]:y\n");
    EXPECT_EQ(run.output.other, "Log: x\nLog: ");
    EXPECT_EQ(run.output.cleared, (std::vector<std::string>{"(default)", "Log"}));
}

TEST_F(BuiltInTest, ObjectConstructorAndPrototype)
{
    ScriptRun run("var o = new Object();\n"
                  "var same = new Object(o) == o;\n"
                  "var fresh = new Object() != o;\n"
                  "var called = typeof Object();\n"
                  "var passed = Object(o) == o;\n"
                  "var text = o.toString();\n"
                  "objectToString = Object.prototype.toString;\n"
                  "var global = objectToString();\n"
                  "var value = o.valueOf() == o;\n"
                  "Object.length = 9;\n"
                  "var length = Object.length;\n"
                  "var deleted = delete Object.length;\n"
                  "var stillThere = Object.length;\n"
                  "var ctor = Object.prototype.constructor == Object;\n"
                  "Object.prototype.constructor = 3;\n"
                  "var overwritten = Object.prototype.constructor;\n"
                  "delete Object.prototype.constructor;\n"
                  "var gone = typeof Object.prototype.constructor;\n");
    ASSERT_TRUE(RunToGlobals(run, {
        {"same", "true"},
        {"fresh", "true"},
        {"called", "object"},
        {"passed", "true"},
        {"text", "[object Object]"},
        {"global", "[object Global]"},
        {"value", "true"},
        {"length", "1"},
        {"stillThere", "1"},
        {"ctor", "true"},
        {"overwritten", "3"},
        {"gone", "undefined"},
    }));
}

TEST_F(BuiltInTest, StandardObjectTypeCodesAndLinks)
{
    RKScriptStandardObjects& set = Objects();
    struct Expect {
        RKScriptObject* object;
        int32_t type;
    };
    // The other families are the standard library's and tested there.
    const Expect expects[] = {
        {set.GetObjectPrototype(), 19},
        {set.GetObjectConstructor(), 35},
        {set.GetDateConstructor(), 35},
        {set.GetDebugObject(), 2052},
    };
    for (const Expect& e : expects) {
        ASSERT_NE(e.object, nullptr);
        EXPECT_EQ(e.object->GetObjectType(), e.type);
        EXPECT_NE(e.object->PeekHandle(), 0u);
    }
    EXPECT_EQ(set.GetObjectPrototype()->GetPrototype(), nullptr);
    EXPECT_EQ(set.GetStringConstructor()->GetPrototype(), set.GetFunctionPrototype());
    EXPECT_EQ(set.GetObjectConstructor()->Get("prototype")->GetObject(), set.GetObjectPrototype());
    EXPECT_EQ(set.GetObjectPrototype()->Get("constructor")->GetObject(), set.GetObjectConstructor());
    EXPECT_EQ(set.GetObjectConstructor()->Get("prototype")->GetAttributes(), 0x70);
    EXPECT_EQ(set.GetObjectConstructor()->Get("length")->GetAttributes(), 0x70);
    EXPECT_EQ(set.GetObjectPrototype()->Get("constructor")->GetAttributes(), 0x20);
    // A prototype outlives every reference a script held to it.
    {
        RKScriptValue held(set.GetStringPrototype());
    }
    EXPECT_EQ(set.GetStringPrototype()->GetObjectType(), 67);
}

TEST_F(BuiltInTest, ReleasedSetLeavesHandlesNamingNothing)
{
    RKScriptStandardObjects& set = Objects();
    auto* instance = new RKScriptStandardObjectInstance();
    RKScriptValue value(instance);
    RKScriptValue prototype(set.GetObjectPrototype());
    ASSERT_NE(prototype.GetObject(), nullptr);
    RKScriptValue kept(prototype);
    set.Release();
    EXPECT_EQ(kept.GetObject(), nullptr);
    EXPECT_EQ(set.GetObjectTable(), nullptr);
    // Objects registered now get no handle.
    RKScriptStandardObjectInstance later;
    EXPECT_EQ(later.GetHandle(), 0u);
    // The instance lost its handle with the table; end it directly.
    delete instance;
    value.SetUndefined();
}

TEST_F(BuiltInTest, ActivationAndArgumentObjects)
{
    RKScriptParser parser("act");
    RKString report;
    ASSERT_TRUE(parser.Parse("function f(a, b) { }", report, -1));
    RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetHead();
    ASSERT_NE(definition, nullptr);
    RKScriptValue arguments[3] = {RKScriptValue(1), RKScriptValue(2), RKScriptValue(3)};
    auto* callee = new RKScriptStandardObjectInstance();
    RKScriptValue calleeValue(callee);
    {
        RKScriptActivationObject activation(definition->GetParameters(), arguments, 3, callee);
        EXPECT_EQ(activation.GetObjectType(), 2);
        RKScriptObject* args = activation.Get("arguments")->GetObject();
        ASSERT_NE(args, nullptr);
        EXPECT_EQ(args->GetObjectType(), 0);
        EXPECT_EQ(args->GetPrototype(), nullptr);
        RKString text;
        EXPECT_STREQ(args->Get("length")->ToString(text).GetText(), "3");
        EXPECT_EQ(args->Get("callee")->GetObject(), callee);
        // Indices of formal parameters alias them.
        args->Put("1", RKScriptValue(20));
        EXPECT_STREQ(activation.Get("b")->ToString(text).GetText(), "20");
        EXPECT_TRUE(args->HasProperty("0"));
        EXPECT_FALSE(args->Delete("0"));
        EXPECT_STREQ(args->Get("01")->ToString(text).GetText(), "20");
        EXPECT_STREQ(args->Get("2")->ToString(text).GetText(), "3");
        EXPECT_FALSE(args->HasProperty("-1"));
        EXPECT_FALSE(args->HasProperty("1x"));
        // length, callee and the extra elements are not enumerated.
        EXPECT_NE(args->Get("length")->GetAttributes() & RKScriptAttributeDontEnum, 0);
        EXPECT_NE(args->Get("2")->GetAttributes() & RKScriptAttributeDontEnum, 0);
    }
}

}
