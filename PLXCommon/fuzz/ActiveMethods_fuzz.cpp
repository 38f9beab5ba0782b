// Fuzz target: the bytes choose calls of the active objects' script methods
// (position, motion, transparency, rotation, skew, scale, animations) and
// their arguments, from numbers of every size, NaN and infinities, texts and
// flags; a script of those calls runs on a shown object: with the standard
// animations, stepped over the clock to far beyond their ends, with a
// factory that only keeps what it is given, and with one that makes nothing.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Objects/PLXAnimationFactory.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "script/tests/ScriptSweep.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptStandardObjects.h"

namespace ActiveMethodsFuzz {

using Scripted = PLXTestScriptedActive;

class Discard : public IRKScriptOutput {
public:
    void Write(const char*, const char*) override {}
    void Clear(const char*) override {}
};

class Animation : public IPLXAnimation {
public:
    ~Animation() override
    {
        if (m_callback)
            m_callback->Release();
    }
    uint32_t GetKindBits() const override { return 0; }
    void SetNotifyCallback(PLXActionNotifyCallback* c) override
    {
        if (c)
            c->AddRef();
        if (m_callback)
            m_callback->Release();
        m_callback = c;
    }

private:
    PLXActionNotifyCallback* m_callback = nullptr;
};

class Controller : public IPLXAnimationController {
public:
    void AddAnimation(IPLXAnimation* a) override
    {
        m_animations.emplace_back(a);
        if (m_animations.size() > 64)
            m_animations.erase(m_animations.begin());
    }
    void StartAnimations(uint32_t) override {}
    void StopAnimations(uint32_t, int32_t) override {}
    void EndAnimations(uint32_t) override {}
    void Pause(uint32_t) override {}
    void Resume(uint32_t) override {}

private:
    std::vector<std::unique_ptr<IPLXAnimation>> m_animations;
};

const char* const kLiterals[] = {
    "0", "-1", "1", "0.5", "1e308", "-1e308", "0 / 0", "1 / 0", "-1 / 0", "0.0004", "0.001", "'abc'", "'12'",
    "true", "false", "null", "2147483648", "-2147483649", "450", "-90", "100", "255", "65536", "'move|fade|all'",
    "'ROTATE|skewh'", "1e-300", "-0.0004", "4294967296", "obj", "new Object()",
};

// The text of one call made from the bytes at p.
std::string Call(const uint8_t*& p, const uint8_t* end, int32_t methods)
{
    const PLXScriptMethodEntry* table = PLXActiveGraphicalObject::GetMethodTable();
    const int32_t method = *p++ % methods;
    const int32_t count = p < end ? *p++ % 7 : 0;
    std::string text = std::string(table[method].name[0] == 'G' ? "v = obj." : "obj.") + table[method].name + "(";
    for (int32_t i = 0; i < count && p < end; ++i) {
        if (i)
            text += ", ";
        const uint8_t kind = *p++;
        if (kind < 160 || end - p < 4) {
            text += kLiterals[kind % (sizeof kLiterals / sizeof kLiterals[0])];
        } else {
            int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
            p += 4;
            char number[32];
            std::snprintf(number, sizeof number, kind & 1 ? "%d" : "%d / 1000", v);
            text += number;
        }
    }
    return text + ");\n";
}

void RunOnce(const std::string& script)
{
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    auto standard = std::make_unique<RKScriptStandardObjects>();
    app.standardObjects = standard.get();
    standard->CreateObjects();
    standard->InitialiseAll();
    RKScriptSession::ResetBreakCounter();
    auto* page = new PLXScriptGlobalObject;
    page->Initialise();
    auto* instance = new PLXTestInstance(&view);
    auto* object = new Scripted(1, page);
    object->DesignRect() = RKRect(0, 0, 101, 50);
    instance->AddChild(object, nullptr);
    auto* child = new Scripted(2, page);
    child->DesignRect() = RKRect(10, 10, 30, 20);
    child->GetActiveProperties()->keepPlace = 1;
    object->AddChild(child, nullptr);
    page->DefineVariable("obj", RKScriptValue(object));
    page->DefineVariable("kid", RKScriptValue(child));
    object->Attach(instance, 0);
    object->CreateGraphicsSession(nullptr);
    object->Start();
    {
        PLXScriptParser parser("Script");
        RKString report;
        if (parser.Parse(script.c_str(), report)) {
            Discard output;
            PLXScriptSession session(&parser, page, nullptr, 0);
            session.SetOutput(&output);
            session.Execute();
        }
    }
    // The animations started run on the update ticks, past the wrap.
    for (uint32_t t : {1u, 16u, 500u, 1001u, 60000u, 0x7FFFFFFFu, 0xFFFFFFF0u, 5u})
        app.Pass(t);
    object->Detach(instance);
    child->ClearProperties();
    object->ClearProperties();
    page->ClearProperties();
    delete instance;
    delete page;
    SweepScriptObjects(*standard);
    standard->Release();
    app.standardObjects = nullptr;
}

} // namespace ActiveMethodsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ActiveMethodsFuzz;
    // The rows of the position, motion, transparency, rotation, skew, scale
    // and animation methods lead the table; the look rows after them need
    // an appearance context.
    int32_t methods = 0;
    for (const PLXScriptMethodEntry* e = PLXActiveGraphicalObject::GetMethodTable(); e->name; ++e, ++methods)
        if (std::string(e->name) == "GetAppearance")
            break;
    std::string script;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    for (int32_t calls = 0; p < end && calls < 64; ++calls) {
        // Every fifth call goes to the child, measured from its parent.
        std::string call = Call(p, end, methods);
        if (calls % 5 == 4)
            call.replace(call.find("obj."), 4, "kid.");
        script += call;
    }
    RunOnce(script);
    {
        auto made = PLXAnimationFactory::SetAnimationCreator(
            [](PLXActiveGraphicalObject*, const PLXAnimationRequest&) -> IPLXAnimation* { return nullptr; });
        RunOnce(script);
        PLXAnimationFactory::SetAnimationCreator(std::move(made));
    }
    auto animations = PLXAnimationFactory::SetAnimationCreator(
        [](PLXActiveGraphicalObject*, const PLXAnimationRequest&) -> IPLXAnimation* { return new Animation; });
    auto controllers = PLXAnimationFactory::SetControllerCreator(
        [](PLXActiveGraphicalObject*) -> IPLXAnimationController* { return new Controller; });
    RunOnce(script);
    PLXAnimationFactory::SetAnimationCreator(std::move(animations));
    PLXAnimationFactory::SetControllerCreator(std::move(controllers));
    return 0;
}
