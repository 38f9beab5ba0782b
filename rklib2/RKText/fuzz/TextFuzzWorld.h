#pragma once
// What the text fuzz targets share: an application with the graphics and
// drawing modules, Liberation Sans loaded, a font manager, a 32-bit session
// for targets and an ink fill, made once for the process; and the input
// reader.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "draw/RKDraw.h"
#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextFontMan.h"

// The input read as the targets need it; zeros past its end.
class TextFuzzBytes {
public:
    TextFuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    int32_t Small(int32_t range) { return range > 0 ? int32_t(U8()) % range : 0; }
    int32_t I16() { return int16_t(uint16_t(U8()) | uint16_t(U8()) << 8); }
    int32_t I32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(U8()) << (8 * i);
        return int32_t(v);
    }
    // Mostly ordinary values, sometimes the hostile ones.
    float Value(float scale)
    {
        switch (U8() % 16) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return 0.0f;
        case 2:
            return -1.0f;
        case 3:
            return -2.0f;
        case 4:
            return 1e30f;
        case 5:
            return -float(U8()) * scale;
        case 6:
            return std::numeric_limits<float>::infinity();
        default:
            return float(U8()) * scale;
        }
    }
    bool More() const { return m_at < m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class TextFuzzSession : public RKUnknown, public virtual IRKGfxSession {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxSession))
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format.SetDepth(32, false); }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
};

struct TextFuzzWorld {
    RKTestApp app;
    RKInterfacePtr<RKDraw> draw;
    RKInterfacePtr<RKTextFont> font;
    RKInterfacePtr<RKTextFontMan> fonts;
    RKInterfacePtr<TextFuzzSession> session;
    RKInterfacePtr<RKGfxFillColour> ink;
    TextFuzzWorld()
    {
        for (IRKLibraryEntryPoint* entry : {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint()}) {
            app.RegisterLibrary(entry);
            entry->Release();
        }
        draw.Attach(new RKDraw);
        const int32_t value = 0;
        draw->Open(&value, nullptr);
        font.Attach(new RKTextFont(draw.Get()));
        const int16_t option = 2;
        font->LoadFromFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", &option);
        fonts.Attach(new RKTextFontMan(static_cast<IRKDrawText*>(draw.Get())));
        session.Attach(new TextFuzzSession);
        ink.Attach(new RKGfxFillColour);
        ink->SetColour(0x102030);
    }
};

inline TextFuzzWorld& TheTextFuzzWorld()
{
    static TextFuzzWorld* world = new TextFuzzWorld;
    return *world;
}
