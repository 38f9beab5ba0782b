// Fuzz target: the bytes choose calls of the global functions and of the
// clock, file, CD, sound and search objects' and a frame's methods, with arguments from numbers of every
// size (seconds whose milliseconds overflow, NaN, negative counts), texts,
// flags, missing arguments and objects that are gone; a script of those
// calls runs on a global scope of the player's functions. Files are made
// only inside a folder of the run's own.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Objects/PLXFrameScript.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/Script/PLXScriptSoundObjectWrapper.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "PLXCommon/Player/PLXClockManager.h"
#include "PLXCommon/Player/PLXTextFileManager.h"
#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptCDAudioObject.h"
#include "PLXCommon/Script/PLXScriptClockObject.h"
#include "PLXCommon/Script/PLXScriptFileObject.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSearchObject.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/tests/PLXTestFunctionScope.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysLibrary.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "script/IRKScriptOutput.h"
#include "testsupport/RKTestTempDir.h"

namespace GlobalFunctionsFuzz {

class Player : public PLXTestPlayer {
public:
    PLXClockManager* GetClockManager() override { return &clocks; }
    PLXTextFileManager* GetTextFileManager() override { return &textFiles; }
    RKSoundManager* GetSoundManager() override { return &sounds; }
    void QueueRequest(PLXObjectAction* action) override { action->Release(); }
    PLXClockManager clocks;
    PLXTextFileManager textFiles;
    RKSoundManager sounds;
};

class Discard : public IRKScriptOutput {
public:
    void Write(const char*, const char*) override {}
    void Clear(const char*) override {}
};

const char* const kLiterals[] = {
    "0", "-1", "1", "3", "0.5", "1e308", "-1e308", "0 / 0", "1 / 0", "2147484", "-2147484", "2147483648",
    "-5", "'Wave'", "'Midi'", "'CD'", "'wave'", "'wait'", "'Wait'", "true", "false", "null", "undefined",
    "'lap'", "'T'", "'[hh]:[mm]:[ss].[ff]'", "P + 'a.txt'", "P + 'b.csv'", "P + 'sub/c.txt'", "'Question'",
    "c", "f", "d", "s", "fr", "sr", "dead", "'apple'", "'nowhere'", "new Object()", "'forward'", "'Backward'", "'end'", "'#FF0000'", "'a,\"b\"\\n'", "''", "4294967296", "1e-300",
};

std::string Argument(const uint8_t*& p, const uint8_t* end)
{
    const uint8_t kind = *p++;
    if (kind < 200 || end - p < 4)
        return kLiterals[kind % (sizeof kLiterals / sizeof kLiterals[0])];
    int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    p += 4;
    char number[32];
    std::snprintf(number, sizeof number, kind & 1 ? "%d" : "%d / 1000", v);
    return number;
}

// One call: a global function, or a method of the clock, the file or the
// gone object.
std::string Call(const uint8_t*& p, const uint8_t* end)
{
    std::vector<std::string> names;
    // Not the ones that reach outside the process: web requests would go to
    // whatever host a literal names, links and mail to the desktop's opener
    // and composer.
    static const std::set<std::string> outside = {"ExitPublication", "InternetPostData", "InternetGetData",
                                                  "LaunchURL",       "LaunchFile",       "SendEmail"};
    for (const PLXScriptMethodEntry* e = PLXGlobalFunctions::GetMethodTable(); e->name; ++e)
        if (!outside.count(e->name))
            names.push_back(e->name);
    const size_t globals = names.size();
    for (const PLXScriptMethodEntry* e = PLXScriptClockObject::MethodTable; e->name; ++e)
        names.push_back(std::string("c.") + e->name);
    for (const PLXScriptMethodEntry* e = PLXScriptFileObject::MethodTable; e->name; ++e)
        names.push_back(std::string("f.") + e->name);
    for (const PLXScriptMethodEntry* e = PLXScriptCDAudioObject::MethodTable; e->name; ++e)
        names.push_back(std::string("d.") + e->name);
    for (const PLXScriptMethodEntry* e = PLXScriptSoundObjectWrapper::MethodTable; e->name; ++e)
        names.push_back(std::string("s.") + e->name);
    for (const PLXScriptMethodEntry* e = PLXFrameScript::MethodTable; e->name; ++e)
        names.push_back(std::string("fr.") + e->name);
    for (const PLXScriptMethodEntry* e = PLXScriptSearchObject::MethodTable; e->name; ++e)
        names.push_back(std::string("sr.") + e->name);
    names.push_back("dead.Start");
    names.push_back("dead.ReadLine");
    const size_t pick = *p++ % names.size();
    std::string text = "try { v = " + names[pick] + "(";
    const int32_t count = p < end ? *p++ % 10 : 0;
    for (int32_t i = 0; i < count && p < end; ++i)
        text += (i ? ", " : "") + Argument(p, end);
    text += "); } catch (e) {}\n";
    // Now and then the call's result becomes the clock or the file.
    if (pick < globals && p < end && (*p & 0xC0) == 0xC0)
        text += (*p++ & 1) ? "if (v) c = v;\n" : "if (v) f = v;\n";
    return text;
}

// The search plug-in the player's tests build (when they are built), with
// an index of a very long keyword among short ones; without it the search
// object answers as without a plug-in.
std::string SearchPlugin()
{
    std::string program;
    if (!RKSysGetModuleFileName(program))
        return std::string();
    const std::string folder = program.substr(0, program.find_last_of('/'));
    const std::string path = folder.substr(0, folder.find_last_of('/') + 1) + "player/" + PLXSearchPlugin::kFileName;
    if (void* library = dlopen(path.c_str(), RTLD_NOW)) {
        if (auto load = reinterpret_cast<PLXSearchPlugin::LoadDictionaryProc>(
                dlsym(library, PLXSearchPlugin::kLoadDictionary))) {
            const std::string index = "apple=A,B\nnowhere=\n" + std::string(70000, 'k') + "=Long\n";
            load(reinterpret_cast<const uint8_t*>(index.data()), int32_t(index.size()));
        }
    }
    return path;
}

} // namespace GlobalFunctionsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GlobalFunctionsFuzz;
    static RKTestTempDir folder;
    static const bool confined = [] {
        // Writes go nowhere but the run's folder; every other path is refused.
        ::setenv("TMPDIR", folder.Path().c_str(), 1);
        ::setenv("RK_FOLDER_APPDATA", folder.Path().c_str(), 1);
        PLXFileAccess::SetPublicationFolder(folder.Path().c_str());
        RKSysSetMessageBoxHandler([](const char*, const char*, uint32_t) { return int(RK_IDNO); });
        return true;
    }();
    (void)confined;
    std::string script = "var v; var c = CreateClock('lap', 'T'); var f = OpenFile(P + 'a.txt'); var d = CreateCDPlayer();\n";
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    for (int32_t calls = 0; p < end && calls < 48; ++calls)
        script += Call(p, end);
    Player player;
    // The frame's drawing is made of the vector library's shapes.
    IRKLibraryEntryPoint* shapes = RKGetVectorLibraryEntryPoint();
    player.RegisterLibrary(shapes);
    shapes->Release();
    auto scope = std::make_unique<PLXTestFunctionScope>();
    scope->DefineVariable("T", RKScriptValue(""));
    scope->DefineVariable("P", RKScriptValue((folder.Path() + "/").c_str()));
    // An object whose handle names nothing any more.
    auto* gone = new PLXScriptClockObject(scope.get());
    scope->DefineVariable("dead", RKScriptValue(static_cast<RKScriptObject*>(gone)));
    gone->ClearProperties();
    delete gone;
    // A sound object on a wave of the run's folder, and a plain frame.
    PLXPlayerPublication publication;
    PLXResourceIdentifier wave;
    wave.SetFileName((folder.Path() + "/none.wav").c_str(), -1);
    auto* sound = new PLXScriptSoundObjectWrapper();
    sound->CreateWave(&publication, wave, -1, false);
    RKScriptValue soundValue(static_cast<RKScriptObject*>(sound));
    scope->DefineVariable("s", soundValue);
    static const std::string searchPlugin = SearchPlugin();
    auto* search = new PLXScriptSearchObject(scope.get(), searchPlugin);
    scope->DefineVariable("sr", RKScriptValue(static_cast<RKScriptObject*>(search)));
    search->Release();
    auto* frame = new PLXPlayerFrame(PLXObjectCode(1, 15, 1));
    scope->DefineVariable("fr", RKScriptValue(static_cast<RKScriptObject*>(frame)));
    {
        PLXScriptParser parser("Script");
        RKString report;
        if (parser.Parse(script.c_str(), report)) {
            Discard output;
            PLXScriptSession session(&parser, scope.get(), nullptr, 0);
            session.SetOutput(&output);
            for (int i = 0; i < 4 && !session.Execute(); ++i) {
            }
        }
    }
    scope.reset();
    soundValue = RKScriptValue();
    // As at the application's end.
    PLXScriptSoundObjectWrapper::ReleaseAll();
    delete frame;
    // The clocks run on past the wrap of the millisecond clock.
    for (uint32_t t : {1u, 100u, 3725500u, 0x7FFFFFFFu, 0xFFFFFFF0u, 50u}) {
        player.SetCurrentTime(t);
        uint32_t next = 0;
        player.clocks.UpdateScheduled(t, next);
    }
    return 0;
}
