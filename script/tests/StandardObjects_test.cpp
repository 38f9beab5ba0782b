// The standard object set's lifecycle: creation in field order, standard
// properties after initialisation (again on a second run), conversions of
// primitives to the family instances, and what remains after release.
#include <gtest/gtest.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptValue.h"

namespace {

class StandardObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { m_app.SetStandardObjectSet(&m_objects); }
    void TearDown() override
    {
        m_objects.Release();
        m_app.SetStandardObjectSet(nullptr);
    }

    RKTestApp m_app;
    RKScriptStandardObjects m_objects;
};

int32_t Attributes(RKScriptObject* object, const char* name)
{
    RKScriptValue* value = object->GetOwnProperty(name);
    return value ? value->GetAttributes() : -1;
}

TEST_F(StandardObjectsTest, CreatedInFieldOrder)
{
    m_objects.CreateObjects();
    RKScriptObject* inOrder[] = {
        m_objects.GetArrayConstructor(),    m_objects.GetArrayPrototype(),    m_objects.GetBooleanConstructor(),
        m_objects.GetBooleanPrototype(),    m_objects.GetDateConstructor(),   m_objects.GetDatePrototype(),
        m_objects.GetFunctionConstructor(), m_objects.GetFunctionPrototype(), m_objects.GetNumberConstructor(),
        m_objects.GetNumberPrototype(),     m_objects.GetObjectConstructor(), m_objects.GetObjectPrototype(),
        m_objects.GetStringConstructor(),   m_objects.GetStringPrototype(),   m_objects.GetMathObject(),
        m_objects.GetDebugObject(),
    };
    for (uint32_t i = 0; i < 16; ++i) {
        ASSERT_NE(inOrder[i], nullptr);
        EXPECT_EQ(inOrder[i]->PeekHandle(), i + 1);
    }
    const int32_t types[] = {35, 19, 35, 83, 35, 131, 35, 35, 35, 99, 35, 19, 35, 67, 19, 2052};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inOrder[i]->GetObjectType(), types[i]) << i;
}

TEST_F(StandardObjectsTest, InitialisedProperties)
{
    m_objects.CreateObjects();
    m_objects.InitialiseAll();
    RKScriptObject* prototypes[] = {m_objects.GetArrayPrototype(), m_objects.GetBooleanPrototype(),
                                    m_objects.GetDatePrototype(),  m_objects.GetFunctionPrototype(),
                                    m_objects.GetNumberPrototype(), m_objects.GetStringPrototype()};
    RKScriptObject* constructors[] = {m_objects.GetArrayConstructor(), m_objects.GetBooleanConstructor(),
                                      m_objects.GetDateConstructor(),  m_objects.GetFunctionConstructor(),
                                      m_objects.GetNumberConstructor(), m_objects.GetStringConstructor()};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Attributes(prototypes[i], "constructor"), 0) << i;
        EXPECT_EQ(prototypes[i]->Get("constructor")->GetObject(), constructors[i]) << i;
        EXPECT_EQ(Attributes(constructors[i], "prototype"), 0x70) << i;
        EXPECT_EQ(constructors[i]->Get("prototype")->GetObject(), prototypes[i]) << i;
        EXPECT_EQ(Attributes(constructors[i], "length"), 0x70) << i;
        EXPECT_EQ(constructors[i]->Get("length")->GetNumber(), 1) << i;
    }
    EXPECT_EQ(Attributes(m_objects.GetArrayPrototype(), "length"), 0x60);
    EXPECT_EQ(Attributes(m_objects.GetMathObject(), "PI"), 0x70);
    EXPECT_EQ(Attributes(m_objects.GetNumberConstructor(), "MAX_VALUE"), 0x70);
    EXPECT_EQ(m_objects.GetMathObject()->GetPrototype(), m_objects.GetObjectPrototype());
    EXPECT_EQ(m_objects.GetStringPrototype()->GetPrototype(), m_objects.GetObjectPrototype());
    EXPECT_EQ(m_objects.GetDateConstructor()->GetPrototype(), m_objects.GetFunctionPrototype());

    // A second run stores the writable properties again and keeps the fixed ones.
    m_objects.GetStringPrototype()->Put("constructor", RKScriptValue(1));
    m_objects.InitialiseAll();
    EXPECT_EQ(m_objects.GetStringPrototype()->Get("constructor")->GetObject(), m_objects.GetStringConstructor());
    EXPECT_EQ(m_objects.GetNumberConstructor()->Get("length")->GetNumber(), 1);
}

TEST_F(StandardObjectsTest, PrimitivesBecomeFamilyInstances)
{
    m_objects.CreateObjects();
    m_objects.InitialiseAll();
    const struct {
        RKScriptValue value;
        int32_t type;
    } cases[] = {
        {RKScriptValue("ab"), 67},
        {RKScriptValue(2.5), 99},
        {RKScriptValue::MakeBoolean(true), 83},
    };
    for (const auto& c : cases) {
        RKScriptValue value(c.value);
        value.ConvertToObject();
        ASSERT_TRUE(value.IsObject());
        RKScriptObject* object = value.GetObject();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetObjectType(), c.type);
        EXPECT_TRUE(RKScriptValue::IsEqual(*object->GetPrimitiveValue(), c.value));
    }
    RKScriptValue text("ab");
    text.ConvertToObject();
    EXPECT_EQ(text.GetObject()->Get("length")->GetNumber(), 2);
}

TEST_F(StandardObjectsTest, PrototypesOutliveScriptReferences)
{
    m_objects.CreateObjects();
    m_objects.InitialiseAll();
    RKScriptObject* prototype = m_objects.GetStringPrototype();
    {
        RKScriptValue held(prototype);
        RKScriptValue again(prototype);
    }
    EXPECT_EQ(prototype->GetReferenceCount(), 1); // the String constructor's "prototype"
    EXPECT_EQ(RKScriptObjectTable::Current()->FromHandle(prototype->PeekHandle()), prototype);
}

TEST_F(StandardObjectsTest, AfterReleaseHandlesNameNothing)
{
    m_objects.CreateObjects();
    m_objects.InitialiseAll();
    auto* object = new RKScriptStandardObjectInstance();
    RKScriptValue plain(object);
    RKScriptValue math(m_objects.GetMathObject());
    const RKScriptHandle mathHandle = math.GetHandle();
    m_objects.Release();
    EXPECT_EQ(m_objects.GetObjectTable(), nullptr);
    EXPECT_EQ(m_objects.GetMathObject(), nullptr);
    EXPECT_EQ(math.GetObject(), nullptr);
    EXPECT_EQ(math.GetHandle(), mathHandle);
    EXPECT_EQ(plain.GetObject(), nullptr);
    // Objects registered afterwards get handle 0.
    auto* late = new RKScriptStandardObjectInstance();
    EXPECT_EQ(late->PeekHandle(), 0u);
    delete late;
    // The plain object's value can no longer reach it to release it.
    plain.SetUndefined();
    delete object;
}

}
