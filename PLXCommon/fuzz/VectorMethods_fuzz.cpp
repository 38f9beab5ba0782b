// Fuzz target: the bytes make a script of calls of the polygon's colour
// methods, the path's length and position methods and the movie's play and
// frame requests, with arguments of every kind (NaN, infinities, huge and
// tiny numbers, colour names and malformed hex texts, objects, null), and
// run it on a vector of two keyframed polygons, a path over a polygon and a
// movie holding the vector; the clock then passes far beyond the frames.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXPlayerMovieObject.h"
#include "PLXCommon/Objects/PLXPlayerPath.h"
#include "PLXCommon/Objects/PLXPlayerSubVectorPolygon.h"
#include "PLXCommon/Objects/PLXPlayerVector.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptStandardObjects.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace VectorMethodsFuzz {

class Quiet : public IRKScriptOutput {
public:
    void Write(const char*, const char*) override {}
    void Clear(const char*) override {}
};

const char* const kLiterals[] = {
    "0", "-1", "1", "50", "100", "101", "0.5", "-0.5", "1e308", "-1e308", "0 / 0", "1 / 0", "-1 / 0", "1e-300",
    "2147483647", "-2147483648", "2147483648", "4294967296", "255", "256", "65535", "65536", "'green'", "'red'",
    "'#00FF00'", "'#12345G'", "'#12'", "''", "'white'", "'transparent'", "'12'", "true", "false", "null",
    "undefined", "new Object()", "shape", "route", "movie", "[1, 2]", "{x: 1}", "'0x00FF00'",
};

struct Target {
    const char* variable;
    const PLXScriptMethodEntry* table;
};

const Target kTargets[] = {
    {"shape", PLXSubVectorPolygon::MethodTable},
    {"route", PLXPath::MethodTable},
    {"movie", PLXMovieObject::MethodTable},
};

int32_t Rows(const PLXScriptMethodEntry* table)
{
    int32_t n = 0;
    while (table[n].name)
        ++n;
    return n;
}

std::string Argument(const uint8_t*& p, const uint8_t* end)
{
    const uint8_t kind = *p++;
    if (kind < 176 || end - p < 4)
        return kLiterals[kind % (sizeof kLiterals / sizeof kLiterals[0])];
    const int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    p += 4;
    char number[40];
    std::snprintf(number, sizeof number, kind & 1 ? "%d" : "%d / 1000", v);
    return number;
}

std::string Call(const uint8_t*& p, const uint8_t* end)
{
    const Target& t = kTargets[*p++ % 3];
    const int32_t method = p < end ? *p++ % Rows(t.table) : 0;
    const int32_t count = p < end ? *p++ % 6 : 0;
    std::string text = std::string("v = ") + t.variable + "." + t.table[method].name + "(";
    for (int32_t i = 0; i < count && p < end; ++i)
        text += (i ? ", " : "") + Argument(p, end);
    // The answers are read as a script would.
    return text + "); if (v) { w = v.x + v.y + v.angle; }\n";
}

RKInterfacePtr<IRKPolygon> Outline(std::initializer_list<float> xy, bool closed)
{
    RKInterfacePtr<IRKPolygon> p;
    RKApp::GetCurrent()->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, p);
    RKInterfacePtr<IRKContour> c;
    if (!p)
        return p;
    p->AddNewContour(c, false);
    if (!c)
        return p;
    const float* v = xy.begin();
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        c->AddPoint(v[i], v[i + 1], i ? RK_POINT_LINE : (closed ? RK_POINT_CLOSED_START : RK_POINT_OPEN_START));
    return p;
}

RKInterfacePtr<IRKVectorBrushProperties> Brush(uint32_t colour)
{
    RKInterfacePtr<IRKVectorBrushProperties> brush;
    RKApp::GetCurrent()->CreateInstance(CLSID_RKVectorBrushProperties, IID_IRKVectorBrushProperties, brush);
    RKInterfacePtr<IRKGfxFillColour> fill;
    RKApp::GetCurrent()->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, fill);
    RKInterfacePtr<IRKGfxFill> f;
    if (brush && fill && fill.QueryInto(IID_IRKGfxFill, f)) {
        fill->SetColour(colour);
        brush->SetFill(f);
    }
    return brush;
}

PLXSubVectorPolygon* Keyframed(uint32_t unique, float shift)
{
    auto* p = new PLXPlayerSubVectorPolygon(PLXObjectCode(6, 2, unique));
    auto* props = p->GetSubVectorPolygonProperties();
    for (int32_t frame : {0, 6}) {
        props->SetCurrentFrame(frame);
        props->SetFramePolygon(Outline({shift, 0, shift + 10 + float(frame), 0, shift + 10, 10}, true));
        props->SetFrameBrush(Brush(0x0000FF));
        props->SetStoredOffset(RKFloatPoint(float(frame), 0));
    }
    props->SetCurrentFrame(0);
    return p;
}

void RunOnce(const std::string& script)
{
    // A player gives the objects their script prototypes.
    PLXTestPlayer app;
    RKTestRegisterGraphicsLibraries(app);
    IRKLibraryEntryPoint* vectors = RKGetVectorLibraryEntryPoint();
    app.RegisterLibrary(vectors);
    vectors->Release();
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    RKScriptSession::ResetBreakCounter();
    auto* page = new PLXScriptGlobalObject;
    page->Initialise();
    auto* instance = new PLXTestInstance(&view);

    auto* movie = new PLXPlayerMovieObject(PLXObjectCode(1, 35, 1));
    movie->DesignRect() = RKRect(0, 0, 320, 240);
    instance->AddChild(movie, nullptr);
    auto* vector = new PLXPlayerVector(PLXObjectCode(1, 10, 2));
    vector->DesignRect() = RKRect(10, 10, 40, 30);
    movie->AddChild(vector, nullptr);
    PLXSubVectorPolygon* shape = Keyframed(3, 0);
    vector->AddChild(shape, nullptr);
    vector->AddChild(Keyframed(4, 12), nullptr);
    auto* route = new PLXPlayerPath(PLXObjectCode(1, 11, 5));
    route->DesignRect() = RKRect(0, 100, 200, 101);
    instance->AddChild(route, nullptr);
    auto* line = new PLXPlayerSubVectorPolygon(PLXObjectCode(6, 2, 6));
    line->GetSubVectorPolygonProperties()->SetFramePolygon(Outline({-100, 0, 0, 0, 100, 50}, false));
    route->AddChild(line, nullptr);

    page->DefineVariable("shape", RKScriptValue(static_cast<RKScriptObject*>(shape)));
    page->DefineVariable("route", RKScriptValue(static_cast<RKScriptObject*>(route)));
    page->DefineVariable("movie", RKScriptValue(static_cast<RKScriptObject*>(movie)));
    page->DefineVariable("v", RKScriptValue());
    page->DefineVariable("w", RKScriptValue());
    movie->Attach(instance, 0);
    route->Attach(instance, 0);
    route->BuildLengthTable();
    movie->CreateGraphicsSession(nullptr);
    movie->Start();
    {
        PLXScriptParser parser("Script");
        RKString report;
        if (parser.Parse(script.c_str(), report)) {
            Quiet output;
            PLXScriptSession session(&parser, page, nullptr, 0);
            session.SetOutput(&output);
            session.Execute();
        }
    }
    for (uint32_t t : {1u, 40u, 100u, 1001u, 60000u, 0x7FFFFFFFu, 0xFFFFFFF0u, 5u}) {
        app.SetCurrentTime(t);
        app.GetUpdateTargetRegistry()->Dispatch(t, false);
    }
    route->Detach(instance);
    movie->Detach(instance);
    page->ClearProperties();
    delete instance;
    delete page;
}

} // namespace VectorMethodsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace VectorMethodsFuzz;
    std::string script;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    for (int32_t calls = 0; p < end && calls < 64; ++calls)
        script += Call(p, end);
    RunOnce(script);
    return 0;
}
