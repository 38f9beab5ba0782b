#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"

#include <algorithm>
#include <cstring>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

namespace PLXBackgroundAppearanceFields {

PLXCodedObject* Make(uint32_t, uint32_t) { return new PLXBackgroundAppearance(); }
const PLXClassRegistration g_reg(PLXAppearanceElement::kKind, PLXAppearanceElement::kBackground, &Make);

float F32(RKFolderFile& f)
{
    uint32_t v = PLXFieldReader::U32(f);
    float x;
    std::memcpy(&x, &v, 4);
    return x;
}

template <class T, class F>
T Or(F read, T missing)
{
    return PLXFieldReader::Or<T>(read, missing);
}

struct Style {
    int32_t shape;
    int32_t angle; // -1: kept
    double twist;  // < 0: kept
    int32_t bands; // -1: kept
    double startSize; // < 0: kept
    uint8_t flag;
};

constexpr Style kStyles[16] = {
    {0, 180, -1, -1, -1, 0},   {0, 90, -1, -1, -1, 0},     {0, 135, -1, -1, -1, 0},   {0, 225, -1, -1, -1, 0},
    {1, -1, -1, -1, -1, 0},    {2, -1, -1, -1, -1, 0},     {4, 0, 0.6, 1, 10.0, 0},   {5, 0, 9.0, 1, 5.0, 0},
    {6, 0, 0.004, 1, 10.0, 1}, {4, 0, 0.7, 3, 20.0, 1},    {5, 0, 14.0, 3, 0.0, 1},   {6, 37, 0.001, 3, 20.0, 0},
    {7, -1, 0.8, 8, 28.0, 0},  {8, -1, 0.3, -1, 50.0, 0},  {0, -1, -1, -1, -1, 0},    {9, -1, -1, -1, -1, 0},
};

// One optional 32-bit field: false, value untouched, when the record ended.
template <class T>
bool Field(RKFolderFile& f, T& out)
{
    try {
        out = T(PLXFieldReader::U32(f));
        return true;
    } catch (const RKFileNonFatalException&) {
        return false;
    }
}

// Stored counts beyond the tables: the first nine are kept and the rest of
// the stored fields are still consumed.
int32_t Kept(int32_t count) { return std::clamp(count, 1, PLXBackgroundAppearance::kMaxColours); }

} // namespace PLXBackgroundAppearanceFields

PLXBackgroundAppearance::PLXBackgroundAppearance(int32_t type, uint32_t colour0, uint32_t colour1, int32_t shapeIn)
    : PLXAppearanceElement(kBackground), fillType(type), shape(shapeIn)
{
    colours[0] = colour0;
    colours[1] = colour1;
    positions[0] = 0;
    positions[1] = 255;
}

int32_t PLXBackgroundAppearance::DefaultPosition(int32_t i, int32_t n)
{
    if (n <= 1)
        return 0; // one colour: no spread to divide
    return int32_t(int64_t(i) * 255 / (n - 1));
}

uint8_t PLXBackgroundAppearance::GetAlpha() const
{
    int32_t t = std::clamp<int32_t>(transparency, 0, 100);
    return uint8_t((100 - t) * 255 / 100);
}

void PLXBackgroundAppearance::ApplyLegacyStyle(int32_t style)
{
    using namespace PLXBackgroundAppearanceFields;
    fillType = kGraduated;
    centre = RKFloatPoint(50.0f, 50.0f);
    gradientFlag = 0;
    if (style < 0 || style > 15)
        return;
    const Style& s = kStyles[style];
    shape = s.shape;
    if (s.angle >= 0)
        angle = s.angle;
    if (s.twist >= 0)
        twist = s.twist;
    if (s.bands >= 0)
        bands = int16_t(s.bands);
    if (s.startSize >= 0)
        startSize = s.startSize;
    gradientFlag = s.flag;
}

void PLXBackgroundAppearance::Read(RKFolderFile& file)
{
    using namespace PLXBackgroundAppearanceFields;
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    const uint32_t version = file.GetVersion();
    fillType = R::U8(file);
    if (version < kShapeVersion) {
        colours[0] = R::U32(file);
        int32_t count = 2;
        bool legacy = false;
        if (fillType == kLegacyGradient) {
            colours[1] = R::U32(file);
            ApplyLegacyStyle(R::U8(file));
            legacy = true;
            colours[2] = Or<uint32_t>([&] { return R::U32(file); }, 0xFFFFFFFFu);
            colours[3] = Or<uint32_t>([&] { return R::U32(file); }, 0xFFFFFFFFu);
            count = Or<int32_t>([&] { return R::I32(file); }, 2);
        }
        transparency = Or<int16_t>([&] { return int16_t(R::U16(file)); }, 0);
        // Once the record has ended every later field takes its fallback:
        // a damaged count costs no more than the entries kept.
        bool ended = false;
        for (int32_t i = 3; count > 4 && i < count && !(ended && i >= kMaxColours); ++i) {
            uint32_t c = 0xFFFFFFFFu;
            if (!ended)
                ended = !Field(file, c);
            if (i < kMaxColours)
                colours[size_t(i)] = c;
        }
        for (int32_t i = 0; i < count && !(ended && i >= kMaxColours); ++i) {
            int32_t p = DefaultPosition(i, count);
            if (!ended)
                ended = !Field(file, p);
            if (i < kMaxColours)
                positions[size_t(i)] = p;
        }
        colourCount = Kept(count);
        angle = Or<int32_t>([&] { return R::I32(file); }, legacy ? angle : -1);
        return;
    }
    shape = R::U8(file);
    transparency = Or<int16_t>([&] { return int16_t(R::U16(file)); }, 0);
    int32_t count = Or<int32_t>([&] { return R::I32(file); }, 2);
    bool ended = false;
    for (int32_t i = 0; i < count && !(ended && i >= kMaxColours); ++i) {
        uint32_t c = 0xFFFFFFFFu;
        int32_t p = DefaultPosition(i, count);
        if (!ended)
            ended = !Field(file, c);
        if (!ended)
            ended = !Field(file, p);
        if (i < kMaxColours) {
            colours[size_t(i)] = c;
            positions[size_t(i)] = p;
        }
    }
    colourCount = Kept(count);
    if (fillType == kGraduated) {
        angle = Or<int32_t>([&] { return R::I32(file); }, 0);
        twist = Or<double>([&] { return R::F64(file); }, 0.0);
        bands = Or<int16_t>([&] { return int16_t(R::U16(file)); }, 1);
        startSize = Or<double>([&] { return R::F64(file); }, 0.0);
        centre.x = Or<float>([&] { return F32(file); }, 50.0f);
        centre.y = Or<float>([&] { return F32(file); }, 50.0f);
        gradientFlag = Or<uint8_t>([&] { return R::U8(file); }, 0);
        if (version < kCentreVersion) {
            if (shape == 7)
                bands = 1;
            centre = RKFloatPoint(50.0f, 50.0f);
        }
    }
}

void PLXBackgroundAppearance::CreateFill(RKInterfacePtr<IRKGfxFill>& out) const
{
    out = nullptr;
    if (fillType == kColour) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxFillColour> colour;
        if (!app || !app->CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, colour) || !colour)
            return;
        RKInterfacePtr<IRKGfxFill> fill;
        if (!colour->QueryInterface(IID_IRKGfxFill, fill.GetVoidAddressOf()) || !fill)
            return;
        colour->SetColour(colours[0]);
        fill->SetOpacity(GetAlpha());
        out = fill;
    } else if (fillType == kGraduated) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxFillGraduated> graduated;
        if (!app || !app->CreateInstance(CLSID_RKGfxFillGraduated, IID_IRKGfxFillGraduated, graduated) || !graduated)
            return;
        RKInterfacePtr<IRKGfxFill> fill;
        if (!graduated->QueryInterface(IID_IRKGfxFill, fill.GetVoidAddressOf()) || !fill)
            return;
        const int32_t n = std::clamp(colourCount, 1, kMaxColours);
        graduated->SetColours(colours.data(), n);
        graduated->SetPositions(positions.data());
        graduated->SetShape(shape);
        graduated->SetAngle(uint16_t(angle));
        graduated->SetFrequency(twist);
        graduated->SetArms(uint16_t(bands));
        graduated->SetPhase(startSize);
        graduated->SetCentre(centre);
        graduated->SetReverse(gradientFlag);
        fill->SetOpacity(GetAlpha());
        out = fill;
    }
}

void PLXBackgroundAppearance::SetFromFill(IRKGfxFill* fill)
{
    if (!fill) {
        fillType = kNoFill;
        return;
    }
    float t = 100.0f - float(fill->GetOpacity()) * 100.0f / 255.0f;
    transparency = int16_t(t);
    RKInterfacePtr<IRKGfxFillColour> colour;
    if (fill->QueryInterface(IID_IRKGfxFillColour, colour.GetVoidAddressOf()) && colour) {
        fillType = kColour;
        colours[0] = colour->GetColour();
        colourCount = 1;
        shape = 9;
        return;
    }
    RKInterfacePtr<IRKGfxFillGraduated> graduated;
    if (fill->QueryInterface(IID_IRKGfxFillGraduated, graduated.GetVoidAddressOf()) && graduated) {
        fillType = kGraduated;
        const uint32_t* c = nullptr;
        const int32_t* p = nullptr;
        int32_t n = 0, m = 0;
        graduated->GetColours(&c, &n);
        graduated->GetPositions(&p, &m);
        // The tables hold nine entries: a fill of more keeps its first nine.
        n = std::clamp(n, 1, kMaxColours);
        for (int32_t i = 0; i < n; ++i) {
            colours[size_t(i)] = c ? c[i] : 0;
            positions[size_t(i)] = p && i < m ? p[i] : DefaultPosition(i, n);
        }
        colourCount = n;
        shape = graduated->GetShape();
        angle = int32_t(graduated->GetAngle());
        twist = graduated->GetFrequency();
        bands = int16_t(graduated->GetArms());
        startSize = graduated->GetPhase();
        graduated->GetCentre(centre);
        gradientFlag = graduated->GetReverse();
    }
}
