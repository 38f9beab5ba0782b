#pragma once
// The vector tests' fixture: an application with the libraries a test
// needs, shapes (contours of points with their types) made into a polygon
// and read back from one, and stored blocks written out and spelt in hex.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKFileBuffer.h"
#include "rklib2/RKGfxLib2/RKByteCursor.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace RKVectorTestFixture {

using LibraryGetter = IRKLibraryEntryPoint* (*)();

// The thread registered, then the libraries in the order given (the
// graphics and vector ones when none are named); the thread leaves after.
struct TestApp {
    RKTestApp app;
    explicit TestApp(std::initializer_list<LibraryGetter> libraries = {RKGetGfxLibraryEntryPoint,
                                                                       RKGetVectorLibraryEntryPoint})
    {
        app.RegisterThread();
        for (LibraryGetter library : libraries)
            app.RegisterLibrary(library());
    }
    ~TestApp() { app.UnregisterThread(); }
};

struct P {
    float x, y;
    uint8_t type;
};
using Shape = std::vector<std::vector<P>>;

inline RKInterfacePtr<IRKPolygon> NewPolygon()
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
    return p;
}

inline RKInterfacePtr<IRKPolygon> Make(const Shape& shape, bool editable = false)
{
    RKInterfacePtr<IRKPolygon> p = NewPolygon();
    for (const auto& c : shape) {
        float *x, *y;
        uint8_t* t;
        p->AddSizedContour(&x, &y, &t, int32_t(c.size()), true, editable);
        for (size_t i = 0; i < c.size(); ++i) {
            x[i] = c[i].x;
            y[i] = c[i].y;
            t[i] = c[i].type;
        }
    }
    return p;
}

inline Shape Read(IRKPolygon* polygon)
{
    Shape out;
    RKPolygonPosition pos = polygon->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> c;
        polygon->GetNext(c, &pos);
        float *x, *y;
        uint8_t* t;
        int32_t n = 0;
        c->GetArrays(&x, &y, &t, &n);
        out.emplace_back();
        for (int32_t i = 0; i < n; ++i)
            out.back().push_back({x[i], y[i], t[i]});
    }
    return out;
}

// A block written out whole, as many bytes as it says it takes.
inline std::vector<uint8_t> WriteBlock(IRKFileBuffer* b)
{
    std::vector<uint8_t> out(size_t(b->GetSize()));
    RKByteCursor c(out.data(), out.size());
    EXPECT_TRUE(b->Write(c));
    EXPECT_EQ(c.GetRemaining(), 0u);
    return out;
}

inline std::string Hex(const std::vector<uint8_t>& v)
{
    std::string s;
    char b[3];
    for (uint8_t x : v) {
        std::snprintf(b, sizeof b, "%02x", x);
        s += b;
    }
    return s;
}

inline std::vector<uint8_t> Unhex(const std::string& s)
{
    std::vector<uint8_t> v;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        v.push_back(uint8_t(std::stoul(s.substr(i, 2), nullptr, 16)));
    return v;
}

} // namespace RKVectorTestFixture
