#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Player/IPLXPrinterAction.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXServicesPlayer.h"
#include "script/RKScriptStandardObjectInstance.h"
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

// The sound layer's script sound object: records what it is told.
class RecordedSound : public RKScriptStandardObjectInstance, public IPLXScriptSound {
public:
    explicit RecordedSound(const Request& r) : request(r) {}
    RKScriptObject* GetScriptObject() override { return this; }
    void SetPlayCount(int32_t v) override { count = v; }
    void SetStart(int32_t v) override { start = v; }
    void SetEnd(int32_t v) override { end = v; }
    void SetVolume(int32_t v) override { volume = v; }
    void SetFadeIn(int32_t v) override { fadeIn = v; }
    void SetFadeOut(int32_t v) override { fadeOut = v; }
    void SetNotify(PLXActionNotifyCallback* c) override { notify = c; }
    void Play(int32_t s, int32_t e, int32_t r) override { played = {s, e, r}; }
    Request request;
    int32_t count = -9, start = -9, end = -9, volume = -9, fadeIn = -9, fadeOut = -9;
    PLXActionNotifyCallback* notify = nullptr;
    std::vector<int32_t> played; // start, end, repeats
};

// Installs a sound factory that keeps every sound it makes.
class SoundScope {
public:
    SoundScope()
    {
        PLXContainerScriptMethods::SetSoundFactory([this](const IPLXScriptSound::Request& r) -> IPLXScriptSound* {
            auto* s = new RecordedSound(r);
            s->AddRef();
            made.push_back(s);
            return s;
        });
    }
    ~SoundScope()
    {
        PLXContainerScriptMethods::SetSoundFactory(nullptr);
        for (RecordedSound* s : made)
            s->Release();
    }
    std::vector<RecordedSound*> made;
};

// The printing layer's printer action.
class RecordedPrint : public PLXObjectAction, public IPLXPrinterAction {
public:
    RecordedPrint() : PLXObjectAction(PLXObjectCode(3, 20, 0)) { made.push_back(this); }
    ~RecordedPrint() override { std::erase(made, this); }
    void SetFileName(const RKString& n) override { name = n.GetText(); }
    void SetFlags(uint32_t f) override { flags = f; }
    std::string name;
    uint32_t flags = 0;
    static inline std::vector<RecordedPrint*> made;
    static inline bool refuse = false;
};
const PLXClassRegistration regPrint(3, 20, [](uint32_t, uint32_t) -> PLXCodedObject* {
    return RecordedPrint::refuse ? nullptr : new RecordedPrint;
});

class ContainerScript : public ScriptFixture {
protected:
    // Calls the named method of the shared table on the node.
    RKScriptValue Call(PLXRecursiveObjectContainer* node, const char* method, std::vector<RKScriptValue> args = {},
                       int32_t* code = nullptr, RKScriptSession* session = nullptr)
    {
        RKScriptExecutionContext context(session, nullptr, GlobalCode);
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

namespace ContainerScriptTest {

// A chapter whose resource list names a wave file, with a child to call on.
struct SoundTree {
    SoundTree()
    {
        root->AddChild(child, nullptr);
        root->GetPropertySets().SetOwner(root);
        root->GetPropertySets().CreateDefaultSet();
        auto list = std::make_unique<PLXNamedResourceList>();
        PLXResourceIdentifier file;
        file.SetFileName("C:\\Sounds\\song.wav", -1);
        list->AddTail(file, "song");
        root->GetContainerProperties()->SetNamedResources(std::move(list));
    }
    ~SoundTree() { delete root; }
    ScriptNode* root = new ScriptNode(0, 2, 5, "Chapter");
    ScriptNode* child = new ScriptNode(1, 2, 6, "Button");
};

RKScriptValue ResourceObject(std::vector<std::pair<const char*, double>> properties)
{
    auto* o = new RKScriptStandardObjectInstance;
    RKScriptValue v(o);
    for (const auto& p : properties)
        o->Put(RKString(p.first), RKScriptValue(p.second));
    return v;
}

} // namespace ContainerScriptTest

TEST_F(ContainerScript, OpenSoundResolvesItsResourceAndMakesWaveOrMidiSounds)
{
    SoundTree tree;
    using K = IPLXScriptSound::Kind;
    struct Case {
        const char* what;
        std::vector<RKScriptValue> args;
        bool made;
        K kind;
        const char* name;
        int32_t number, part, channel;
        bool flag;
    };
    const std::vector<Case> cases = {
        {"named resource, any channel", {RKScriptValue("song"), RKScriptValue("any")}, true, K::Wave,
         "C:\\Sounds\\song.wav", -1, -1, -1, false},
        {"file name, channel and flag", {RKScriptValue("d/x.MP3"), RKScriptValue(4), RKScriptValue(1)}, true, K::Wave,
         "d/x.MP3", -1, -1, 4, true},
        {"MIDI file", {RKScriptValue("tune.mid"), RKScriptValue(2)}, true, K::Midi, "tune.mid", -1, -1, -1, false},
        {"internal resource object", {ResourceObject({{"folder", 7}, {"file", 2}, {"type", 22}})}, true, K::Wave, "",
         7, 2, -1, false},
        {"object lacking a type is a file name", {ResourceObject({{"folder", 7}, {"file", 2}})}, false, K::Wave, "", 0,
         0, 0, false},
        {"a picture is no sound", {RKScriptValue("logo.png")}, false, K::Wave, "", 0, 0, 0, false},
        {"no argument", {}, false, K::Wave, "", 0, 0, 0, false},
    };
    SoundScope sounds;
    for (const Case& c : cases) {
        const size_t before = sounds.made.size();
        int32_t code = -1;
        RKScriptValue v = Call(tree.child, "OpenSound", c.args, &code);
        ASSERT_EQ(sounds.made.size(), before + (c.made ? 1 : 0)) << c.what;
        if (!c.made) {
            EXPECT_TRUE(v.IsUndefined()) << c.what;
            EXPECT_EQ(code, RKScriptStatusNormal) << c.what;
            continue;
        }
        RecordedSound* s = sounds.made.back();
        EXPECT_EQ(v.GetObject(), s) << c.what;
        EXPECT_EQ(s->request.kind, c.kind) << c.what;
        EXPECT_STREQ(s->request.resource.GetName().GetText(), c.name) << c.what;
        EXPECT_EQ(s->request.resource.GetResourceNumber(), c.number) << c.what;
        EXPECT_EQ(s->request.resource.GetPart(), c.part) << c.what;
        EXPECT_EQ(s->request.channel, c.channel) << c.what;
        EXPECT_EQ(s->request.flag, c.flag) << c.what;
        // Fresh settings, not yet playing.
        EXPECT_EQ(std::vector<int32_t>({s->count, s->start, s->end, s->volume, s->fadeIn, s->fadeOut}),
                  std::vector<int32_t>({1, 0, -1, 100, 0, 0}))
            << c.what;
        EXPECT_TRUE(s->played.empty()) << c.what;
    }
    // Without the sound layer nothing is made.
    PLXContainerScriptMethods::SetSoundFactory(nullptr);
    int32_t code = -1;
    EXPECT_TRUE(Call(tree.child, "OpenSound", {RKScriptValue("song")}, &code).IsUndefined());
    EXPECT_EQ(code, RKScriptStatusNormal);
}

TEST_F(ContainerScript, PlaySoundArgumentFormsAndWaiting)
{
    SoundTree tree;
    auto* scope = new PLXScriptGlobalObject;
    scope->Initialise();
    const RKScriptValue s("song"), f(0), t(1);
    struct Case {
        const char* what;
        std::vector<RKScriptValue> args;
        bool waits;           // in a script thread
        int32_t volume, fadeIn, fadeOut, channel;
        std::vector<int32_t> played; // start, end, repeats
        bool flag;
    };
    const std::vector<Case> cases = {
        {"defaults", {s}, false, 100, 0, 0, -1, {0, -1, 0}, false},
        {"wait text", {s, f, RKScriptValue(1), RKScriptValue("wait")}, true, 100, 0, 0, -1, {0, -1, 0}, false},
        {"fourth of four is the wait request", {s, f, RKScriptValue(1), RKScriptValue(80)}, true, 100, 0, 0, -1,
         {0, -1, 0}, false},
        {"other text does not wait", {s, f, RKScriptValue(1), RKScriptValue("no")}, false, 100, 0, 0, -1, {0, -1, 0},
         false},
        {"volume then start", {s, f, RKScriptValue(1), RKScriptValue(80), RKScriptValue(0)}, false, 80, 0, 0, -1,
         {0, -1, 0}, false},
        {"seconds to milliseconds",
         {s, t, RKScriptValue(3), RKScriptValue(50), RKScriptValue(1.5), RKScriptValue(2.2509), RKScriptValue(0.5),
          RKScriptValue(0.25)},
         false, 50, 500, 250, -1, {1500, 2250, 2}, true},
        {"tenth is the channel: any",
         {s, f, RKScriptValue(1), RKScriptValue(70), f, RKScriptValue(-1), f, f, f, RKScriptValue("any")}, false, 70, 0,
         0, -1, {0, -1000, 0}, false},
        {"tenth is the channel: 3, eleventh waits",
         {s, f, RKScriptValue(2), RKScriptValue(70), f, RKScriptValue(-0.001), f, f, f, RKScriptValue(3),
          RKScriptValue("wait")},
         true, 70, 0, 0, 3, {0, -1, 1}, false},
    };
    SoundScope sounds;
    for (bool inThread : {false, true}) {
        for (const Case& c : cases) {
            auto* thread = inThread ? new PLXScriptThread(scope, nullptr) : nullptr;
            const size_t before = sounds.made.size();
            int32_t code = -1;
            RKScriptValue v = Call(tree.child, "PlaySound", c.args, &code, thread);
            const std::string what = std::string(c.what) + (inThread ? " (thread)" : "");
            ASSERT_EQ(sounds.made.size(), before + 1) << what;
            RecordedSound* sound = sounds.made.back();
            EXPECT_EQ(sound->request.channel, c.channel) << what;
            EXPECT_EQ(sound->request.flag, c.flag) << what;
            EXPECT_EQ(sound->volume, c.volume) << what;
            EXPECT_EQ(sound->fadeIn, c.fadeIn) << what;
            EXPECT_EQ(sound->fadeOut, c.fadeOut) << what;
            EXPECT_EQ(sound->played, c.played) << what;
            if (inThread && c.waits) {
                // The thread waits for the sound, which tells it at the end.
                EXPECT_EQ(code, RKScriptStatusSuspended) << what;
                EXPECT_TRUE(thread->IsWaitingForAction()) << what;
                EXPECT_EQ(sound->notify, static_cast<PLXActionNotifyCallback*>(thread)) << what;
            } else {
                EXPECT_EQ(code, RKScriptStatusReturn) << what;
                EXPECT_EQ(v.GetObject(), sound) << what;
                EXPECT_EQ(sound->notify, nullptr) << what;
            }
            if (thread) {
                thread->SetWaiting(false);
                thread->RKReferenceClass::Release();
            }
        }
    }
    // A resource that is no sound, or no argument: nothing plays.
    for (std::vector<RKScriptValue> args : {std::vector<RKScriptValue>{RKScriptValue("a.txt"), f, RKScriptValue(1)},
                                            std::vector<RKScriptValue>{}}) {
        const size_t before = sounds.made.size();
        int32_t code = -1;
        EXPECT_TRUE(Call(tree.child, "PlaySound", args, &code).IsUndefined());
        EXPECT_EQ(code, RKScriptStatusNormal);
        EXPECT_EQ(sounds.made.size(), before);
    }
    scope->ClearProperties();
    scope->Release();
}

TEST_F(ContainerScript, PrintFileQueuesAPrinterActionWithItsFlags)
{
    PLXServicesPlayer player; // the current application; outlives the tree
    SoundTree tree;
    const RKScriptValue y(1), n(0);
    struct Case {
        std::vector<RKScriptValue> args;
        const char* name;
        uint32_t flags;
    };
    const std::vector<Case> cases = {
        {{RKScriptValue("song")}, "C:\\Sounds\\song.wav", 0x10000000},
        {{RKScriptValue("report.pdf"), y}, "report.pdf", 0x90000000},
        {{RKScriptValue("report.pdf"), n, y}, "report.pdf", 0x50000000},
        {{RKScriptValue("report.pdf"), y, y}, "report.pdf", 0xD0000000},
    };
    for (const Case& c : cases) {
        RecordedPrint::made.clear();
        int32_t code = -1;
        EXPECT_TRUE(Call(tree.child, "PrintFile", c.args, &code).IsUndefined()) << c.name;
        EXPECT_EQ(code, RKScriptStatusNormal) << c.name;
        ASSERT_EQ(RecordedPrint::made.size(), 1u) << c.name;
        RecordedPrint* p = RecordedPrint::made[0];
        EXPECT_EQ(p->name, c.name);
        EXPECT_EQ(p->flags, c.flags) << c.name;
        EXPECT_EQ(p->GetTarget(), PLXObjectCode(0, 0, 12)) << c.name;
        EXPECT_EQ(p->GetActionCode(), 900) << c.name;
    }
    EXPECT_EQ(player.GetQueuedCount(), int32_t(cases.size()));
    // No name, or no printer action class: nothing is queued.
    Call(tree.child, "PrintFile", {});
    RecordedPrint::refuse = true;
    Call(tree.child, "PrintFile", {RKScriptValue("report.pdf")});
    RecordedPrint::refuse = false;
    EXPECT_EQ(player.GetQueuedCount(), int32_t(cases.size()));
}
