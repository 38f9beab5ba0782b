#include <gtest/gtest.h>

#include <string>

#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Resources/PLXNamedResourceList.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"
#include "script/tests/ScriptRunFixture.h"

namespace ContainerScriptTest {

class ScriptNode : public PLXRecursiveObjectContainer, public PLXScriptObject {
public:
    ScriptNode(int16_t kind, int16_t classId, int32_t unique, const char* name, const char* type = "Unknown")
        : PLXRecursiveObjectContainer(PLXObjectCode(kind, classId, unique)), m_type(type)
    {
        SetName(name);
    }
    ~ScriptNode() override { DeleteChildren(); }
    PLXObjectProperties* CreateProperties() override { return new PLXRecursiveObjectContainerProperties; }
    bool MatchesChildClass(const PLXObjectCode&) override { return true; }
    const char* GetTypeName() override { return m_type; }
    PLXScriptGlobalObject* GetScope() override { return nullptr; }

private:
    const char* m_type;
};

// A node scripts cannot see.
class HiddenNode : public PLXRecursiveObjectContainer {
public:
    HiddenNode() : PLXRecursiveObjectContainer(PLXObjectCode(1, 1, 99)) { SetName("My Button"); }
    PLXObjectProperties* CreateProperties() override { return new PLXRecursiveObjectContainerProperties; }
};

class ContainerScript : public ScriptFixture {
protected:
    // Calls the named method of the shared table on the node.
    RKScriptValue Call(PLXRecursiveObjectContainer* node, const char* method, std::vector<RKScriptValue> args = {},
                       int32_t* code = nullptr)
    {
        RKScriptExecutionContext context(static_cast<RKScriptSession*>(nullptr), nullptr, GlobalCode);
        RKScriptNativeMethod callback = nullptr;
        for (const PLXScriptMethodEntry* e = PLXContainerScriptMethods::MethodTable; e->name; ++e)
            if (std::string(e->name) == method)
                callback = e->callback;
        EXPECT_NE(callback, nullptr) << method;
        RKScriptStatus status;
        RKScriptObject* self = node ? PLXContainerScriptMethods::GetScriptIdentity(node) : nullptr;
        RKScriptValue thisValue = self ? RKScriptValue(self) : RKScriptValue();
        callback(status, &context, args.data(), int32_t(args.size()), thisValue);
        if (code)
            *code = status.Get();
        return status.Is(RKScriptStatusReturn) ? RKScriptValue(context.GetReturnValue()) : RKScriptValue();
    }
    static std::string Text(const RKScriptValue& v)
    {
        RKString t;
        v.ToString(t);
        return t.GetText();
    }
    static PLXRecursiveObjectContainer* Node(const RKScriptValue& v)
    {
        return v.IsObject() ? dynamic_cast<PLXRecursiveObjectContainer*>(v.GetObject()) : nullptr;
    }
};

} // namespace ContainerScriptTest

using namespace ContainerScriptTest;

TEST_F(ContainerScript, WalkFindAndIdentify)
{
    auto* root = new ScriptNode(0, 2, 5, "Chapter One");
    auto* button = new ScriptNode(1, 2, 26, "Title");
    auto* hidden = new HiddenNode;
    auto* frame = new ScriptNode(1, 30, 3, "");
    auto* deep = new ScriptNode(1, 4, 4, "My Button");
    auto* vector = new ScriptNode(1, 10, 5, "2nd", "Hotspot");
    root->AddChild(button, nullptr);
    root->AddChild(hidden, button);
    root->AddChild(frame, hidden);
    frame->AddChild(deep, nullptr);
    frame->AddChild(vector, deep);

    EXPECT_EQ(Call(root, "GetNumberChildren").ToInteger(), 2); // the hidden node does not count
    EXPECT_EQ(Node(Call(root, "GetFirstChild")), button);
    EXPECT_EQ(Node(Call(root, "GetNextChild", {RKScriptValue(button)})), frame); // skips the hidden one
    EXPECT_TRUE(Call(root, "GetNextChild", {RKScriptValue(frame)}).IsNull());     // the last child
    EXPECT_TRUE(Call(root, "GetNextChild", {RKScriptValue(deep)}).IsNull());      // not a child
    EXPECT_TRUE(Call(root, "GetNextChild").IsNull());
    EXPECT_EQ(Node(Call(root, "GetChild", {RKScriptValue(1)})), frame);
    EXPECT_TRUE(Call(root, "GetChild", {RKScriptValue(2)}).IsNull());
    EXPECT_TRUE(Call(root, "GetChild", {RKScriptValue(-1)}).IsNull());
    EXPECT_EQ(Node(Call(deep, "GetParent")), frame);
    EXPECT_TRUE(Call(root, "GetParent").IsNull());
    // Names: "_" stands for a space, a leading "_" before a digit is skipped;
    // the hidden "My Button" is never found, the deep one only by descent.
    EXPECT_TRUE(Call(root, "FindChild", {RKScriptValue("My_Button")}).IsNull());
    EXPECT_EQ(Node(Call(root, "FindDescendant", {RKScriptValue("My_Button")})), deep);
    EXPECT_EQ(Node(Call(root, "FindDescendant", {RKScriptValue("_2nd")})), vector);
    EXPECT_EQ(Node(Call(root, "FindChild", {RKScriptValue("Title")})), button);
    EXPECT_TRUE(Call(root, "FindChild").IsNull());

    struct Case {
        PLXRecursiveObjectContainer* node;
        const char* id;
        const char* type;
        const char* text;
    } cases[] = {
        {button, "Object01_0002_0000001A", "Button", "[PLXObject Title]"},
        {frame, "Object01_001E_00000003", "Rollover", "[PLXObject ]"},
        {vector, "Object01_000A_00000005", "Hotspot", "[PLXObject 2nd]"},
        {root, "Object00_0002_00000005", "Chapter", "[PLXObject Chapter One]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(Call(c.node, "GetUniqueObjectID")), c.id);
        EXPECT_EQ(Text(Call(c.node, "GetType")), c.type);
        EXPECT_EQ(Text(Call(c.node, "toString")), c.text);
    }
    EXPECT_EQ(Text(Call(button, "GetName")), "Title");
    // Kind 3 and kind 6 class 2.
    ScriptNode action(3, 1, 1, "a"), polygon(6, 2, 1, "p");
    EXPECT_EQ(Text(Call(&action, "GetType")), "Unknown");
    EXPECT_EQ(Text(Call(&polygon, "GetType")), "Polygon");
    // Not a tree node: navigation answers null, the rest nothing.
    int32_t code = -1;
    EXPECT_TRUE(Call(nullptr, "GetFirstChild", {}, &code).IsNull());
    EXPECT_EQ(code, RKScriptStatusReturn);
    Call(nullptr, "GetName", {}, &code);
    EXPECT_EQ(code, RKScriptStatusNormal);
    delete root;
}

TEST_F(ContainerScript, GetResourceAnswersFilesAsTextAndInternalResourcesAsObjects)
{
    auto* root = new ScriptNode(0, 2, 5, "Chapter");
    auto* child = new ScriptNode(1, 2, 6, "Button");
    root->AddChild(child, nullptr);
    root->GetPropertySets().SetOwner(root);
    root->GetPropertySets().CreateDefaultSet();
    auto list = std::make_unique<PLXNamedResourceList>();
    PLXResourceIdentifier file, picture;
    file.SetFileName("C:\\Sounds\\song.wav", -1);
    picture.SetResource(7, 2);
    picture.SetType(PLXResourceType(3));
    list->AddTail(file, "song");
    list->AddTail(picture, "logo");
    ASSERT_NE(root->GetContainerProperties(), nullptr);
    root->GetContainerProperties()->SetNamedResources(std::move(list));

    // Found from a child upwards; a file answers its text.
    EXPECT_EQ(Text(Call(child, "GetResource", {RKScriptValue("song")})), "C:\\Sounds\\song.wav");
    RKScriptValue logo = Call(child, "GetResource", {RKScriptValue("logo")});
    ASSERT_TRUE(logo.IsObject());
    const struct {
        const char* name;
        double value;
    } numbers[] = {{"folder", 7}, {"file", 2}, {"type", 3}};
    for (const auto& n : numbers) {
        const RKScriptValue* v = logo.GetObject()->Get(RKString(n.name));
        ASSERT_NE(v, nullptr) << n.name;
        EXPECT_EQ(v->ToNumber(), n.value) << n.name;
    }
    const RKScriptValue* name = logo.GetObject()->Get(RKString("filename"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Text(*name), "");
    // Unknown names and a call without a name give nothing.
    for (std::vector<RKScriptValue> args : {std::vector<RKScriptValue>{RKScriptValue("nothing")}, std::vector<RKScriptValue>{}}) {
        int32_t code = -1;
        EXPECT_TRUE(Call(child, "GetResource", args, &code).IsUndefined());
        EXPECT_EQ(code, RKScriptStatusNormal);
    }
    delete root;
}
