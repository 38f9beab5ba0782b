#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKGfxFillGraduatedDetail {

constexpr double kFillTwoPi = 0x1.921fb54442d18p+2;

// Little-endian, the low byte first.
uint16_t FillRead16(RKByteCursor& in)
{
    const uint16_t low = in.Read8();
    const uint16_t high = in.Read8();
    return uint16_t(low | high << 8);
}

float FillFloat(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

uint32_t FillBits(float v)
{
    return std::bit_cast<uint32_t>(v);
}

// Truncation toward zero of a value that may be out of range or not a
// number (0 then).
int64_t FillWhole(long double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18L)
        return INT64_MAX;
    if (v <= -9.2e18L)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

int32_t FillSaturate32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One step of Newton's method on the integer estimate of 1 / sqrt(d).
float FillInverseSqrt(float d)
{
    int32_t i = std::bit_cast<int32_t>(d);
    i = 0x5F3759DF - (i >> 1);
    float y = std::bit_cast<float>(i);
    const float h = 0.5f * d;
    return float(double(y) * (1.5 - (double(y) * double(h)) * double(y)));
}

float FillRadians(int32_t degrees)
{
    return float(double(degrees) / 360.0 * kFillTwoPi);
}

} // namespace RKGfxFillGraduatedDetail

using namespace RKGfxFillGraduatedDetail;

RKGfxFillGraduated::RKGfxFillGraduated() = default;

bool RKGfxFillGraduated::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxFillGraduated)
        return Answer(static_cast<IRKGfxFillGraduated*>(this), out);
    return RKGfxFill::QueryInterface(iid, out);
}

void RKGfxFillGraduated::ResetDefaults()
{
    ResetBase();
    m_colours.clear();
    m_positions.clear();
    m_schemeRefs.clear();
    m_count = 0;
    m_shape = RK_GRADIENT_NONE;
    m_angle = 0;
    m_frequency = m_arms = m_phase = 0;
    m_rect = RKRect();
    m_centre = RKFloatPoint();
    m_reverse = 0;
    m_hasSchemeRefs = 0;
    m_centreMode = 0;
    m_ramp.reset();
    m_params = RKGfxGradientParams{};
}

void RKGfxFillGraduated::Prepare(const RKRect& rect)
{
    m_rect = rect;
    const uint8_t* ramp = m_params.ramp;
    RKGfxGradientParams p{};
    p.ramp = ramp;
    // 64-bit sizes: a damaged rectangle must not overflow.
    const int64_t w64 = int64_t(rect.right) - rect.left, h64 = int64_t(rect.bottom) - rect.top;
    const int32_t w = FillSaturate32(w64), h = FillSaturate32(h64);
    const float midX = float(int64_t(rect.left) + (w64 >> 1));
    const float midY = float(int64_t(rect.top) + (h64 >> 1));
    p.originX = midX;
    p.originY = midY;
    p.height = h;
    p.width = w;
    p.inverseWidth = 1.0f / float(w);

    float rx = 0, ry = 0;
    if (m_centreMode == 0) {
        rx = float(w / 2);
        ry = float(h / 2);
    } else if (m_centreMode == 1) {
        p.offsetX = float(w) * (m_centre.x - 50.0f) / 100.0f;
        p.offsetY = float(h) * (m_centre.y - 50.0f) / 100.0f;
        p.originX = p.originX + p.offsetX;
        p.originY = p.originY + p.offsetY;
        rx = std::fabs(p.offsetX) + float(w / 2);
        ry = std::fabs(p.offsetY) + float(h / 2);
    }
    p.inverseRadius = FillInverseSqrt(rx * rx + ry * ry);
    p.arms = m_arms;
    p.frequency = m_shape == RK_GRADIENT_CONCENTRIC ? m_arms / 10.0f : m_frequency;
    p.phase = m_phase;
    p.reverse = m_reverse;
    const int32_t a = m_angle % 360;
    p.angle = FillRadians(a);

    if (m_shape == RK_GRADIENT_LINEAR) {
        p.originX = float(rect.left);
        p.originY = float(rect.top);
        const int32_t b = (a + 270) % 360;
        p.angle = FillRadians(b);
        if (b == 0 || b == 180) {
            p.slope = 0;
            p.reverse = b == 180;
            p.linearScale = 1.0f / float(w);
        } else if (b == 90 || b == 270) {
            p.slope = 0.1f;
            p.inverseSlope = 0;
            p.reverse = b == 270;
            p.linearScale = 1.0f / float(h);
        } else {
            p.slope = float(std::tan(double(p.angle)));
            p.inverseSlope = 1.0f / p.slope;
            const float k = 1.0f / (p.slope + p.inverseSlope);
            p.slopeNorm = k;
            p.reverse = b > 90 && b < 270;
            float X;
            if (b % 180 > 90) {
                p.originY = float(rect.bottom);
                p.startX = float(h) * k;
                p.startY = p.slope * p.startX;
                X = float(w) * p.inverseSlope * k;
            } else {
                p.startX = p.startY = 0;
                X = (float(h) + float(w) * p.inverseSlope) * k;
            }
            const float Y = X * p.slope;
            const float ex = p.startX - X, ey = p.startY - Y;
            p.linearScale = float(1.0 / std::sqrt(double(ex * ex + ey * ey)));
        }
    }
    m_params = p;
}

void RKGfxFillGraduated::AppendRampSegment(uint8_t*& cursor, int32_t n, uint32_t from, uint32_t to)
{
    for (int32_t j = 0; j < n; ++j) {
        for (int shift : {16, 8, 0}) {
            const int64_t cf = (from >> shift) & 0xFF, ct = (to >> shift) & 0xFF;
            *cursor++ = uint8_t((cf * (n - j) + ct * j) / n);
        }
        ++cursor; // the fourth byte stays as it was
    }
}

void RKGfxFillGraduated::BuildRamp()
{
    if (m_count <= 0) {
        // Nothing to draw without stops.
        m_ramp.reset();
        m_params.ramp = nullptr;
        return;
    }
    // Frames redraw with the same stops many times a second: a ramp made
    // from exactly these stops stands as it is.
    if (m_ramp && m_rampColours == m_colours && m_rampPositions == m_positions) {
        m_params.ramp = m_ramp.get();
        return;
    }
    // Zeroed, so the fourth bytes read as 0.
    std::unique_ptr<uint8_t[]> ramp(new uint8_t[kRKGfxRampBytes]());
    bool corrected = false;
    int32_t floor = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        int32_t& pos = m_positions[size_t(i)];
        if (pos < floor) {
            pos = floor;
            corrected = true;
        }
        if (pos > 255) {
            pos = 255;
            corrected = true;
        }
        floor = pos;
    }
    if (corrected)
        for (int32_t i = 0; i < m_count; ++i)
            m_positions[size_t(i)] = m_count > 1 ? i * 255 / (m_count - 1) : 0;
    uint8_t* cursor = ramp.get();
    int32_t prev = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const int32_t p = m_positions[size_t(i)] * 1000 / 255;
        AppendRampSegment(cursor, p - prev, m_colours[size_t(std::max(i - 1, 0))], m_colours[size_t(i)]);
        prev = p;
    }
    AppendRampSegment(cursor, 1000 - prev, m_colours.back(), m_colours.back());
    m_ramp = std::move(ramp);
    m_params.ramp = m_ramp.get();
    m_rampColours = m_colours;
    m_rampPositions = m_positions;
}

const RKGfxGradientParams& RKGfxFillGraduated::GetGradientParams()
{
    return m_params;
}

void RKGfxFillGraduated::SetColours(const uint32_t* colours, int32_t n)
{
    n = std::max(n, 0);
    if (colours != m_colours.data()) {
        std::vector<uint32_t> copy(size_t(n), 0);
        if (colours)
            std::copy(colours, colours + n, copy.begin());
        m_colours = std::move(copy);
    } else {
        m_colours.resize(size_t(n), 0);
    }
    m_count = n;
    // The positions and references follow the count; new stops sit at the end.
    m_positions.resize(size_t(n), 255);
    if (m_hasSchemeRefs)
        m_schemeRefs.resize(size_t(n), 0);
}

void RKGfxFillGraduated::GetColours(const uint32_t** colours, int32_t* n)
{
    if (colours)
        *colours = m_colours.empty() ? nullptr : m_colours.data();
    if (n)
        *n = m_count;
}

int32_t RKGfxFillGraduated::GetArms()
{
    return FillSaturate32(FillWhole(m_arms));
}

void RKGfxFillGraduated::SetCentre(const RKFloatPoint& point)
{
    m_centre = point;
    m_centreMode = 1;
}

void RKGfxFillGraduated::SetPositions(const int32_t* positions)
{
    if (positions != m_positions.data()) {
        std::vector<int32_t> copy(size_t(m_count), 0);
        if (positions)
            std::copy(positions, positions + m_count, copy.begin());
        m_positions = std::move(copy);
    }
    BuildRamp();
}

void RKGfxFillGraduated::GetPositions(const int32_t** positions, int32_t* n)
{
    if (positions)
        *positions = m_positions.empty() ? nullptr : m_positions.data();
    if (n)
        *n = m_count;
}

void RKGfxFillGraduated::SetUseSchemeRefs(uint8_t use)
{
    m_hasSchemeRefs = use ? 1 : 0;
    if (use)
        m_schemeRefs.resize(size_t(m_count), 0);
    else
        m_schemeRefs.clear();
}

int32_t RKGfxFillGraduated::GetPreset()
{
    switch (m_shape) {
    case 0:
        switch (m_angle) {
        case 90:
            return 0;
        case 0:
            return 1;
        case 45:
            return 2;
        case 135:
            return 3;
        default:
            return 14;
        }
    case 1:
        return 4;
    case 2:
    case 3:
        return 5;
    case 4:
        return 6;
    case 5:
        return 7;
    case 6:
        return 8;
    case 7:
        return 12;
    case 8:
        return 13;
    case 9:
        return 15;
    default:
        return 0;
    }
}

void RKGfxFillGraduated::SetPreset(int32_t preset)
{
    // Shape, angle, frequency, arms, phase; -1 (NaN for floats) leaves the
    // value as it was.
    struct Row {
        int32_t shape, angle;
        float frequency;
        int32_t arms;
        float phase;
        uint8_t reverse;
    };
    constexpr float N = __builtin_nanf("");
    static const Row kRows[16] = {
        {0, 180, N, -1, N, 0},      {0, 90, N, -1, N, 0},       {0, 135, N, -1, N, 0},   {0, 225, N, -1, N, 0},
        {1, -1, N, -1, N, 0},       {2, -1, N, -1, N, 0},       {4, 0, 0.6f, 1, 10, 0},  {5, 0, 9, 1, 5, 0},
        {6, 0, 0.004f, 1, 10, 1},   {4, 0, 0.7f, 3, 20, 1},     {5, 0, 14, 3, 0, 1},     {6, 37, 0.001f, 3, 20, 0},
        {7, -1, 0.8f, 8, 28, 0},    {8, -1, 0.3f, -1, 50, 0},   {0, -1, N, -1, N, 0},    {9, -1, N, -1, N, 0},
    };
    m_centre = RKFloatPoint(0, 0);
    m_reverse = 0;
    if (preset < 0 || preset > 15)
        return;
    const Row& r = kRows[preset];
    m_shape = r.shape;
    if (r.angle >= 0)
        m_angle = uint16_t(r.angle);
    if (r.frequency == r.frequency)
        m_frequency = r.frequency;
    if (r.arms >= 0)
        m_arms = float(r.arms);
    if (r.phase == r.phase)
        m_phase = r.phase;
    m_reverse = r.reverse;
}

void RKGfxFillGraduated::CopyFrom(IRKGfxFill* other)
{
    RKGfxFill::CopyFrom(other);
    if (!other || other == static_cast<IRKGfxFill*>(this))
        return;
    if (auto* g = dynamic_cast<RKGfxFillGraduated*>(other)) {
        m_count = g->m_count;
        m_colours = g->m_colours;
        m_positions = g->m_positions;
        m_hasSchemeRefs = g->m_hasSchemeRefs;
        m_schemeRefs = g->m_hasSchemeRefs ? g->m_schemeRefs : std::vector<int32_t>();
        m_shape = g->m_shape;
        m_angle = g->m_angle;
        m_frequency = g->m_frequency;
        m_arms = g->m_arms;
        m_phase = g->m_phase;
        m_centre = g->m_centre;
        m_reverse = g->m_reverse;
        m_centreMode = g->m_centreMode;
        Prepare(g->m_rect);
        BuildRamp();
    } else if (auto* c = dynamic_cast<IRKGfxFillColour*>(other)) {
        const uint32_t colour = c->GetColour();
        if (m_count == 0) {
            const uint32_t two[2] = {colour, colour};
            const int32_t ends[2] = {0, 255};
            SetColours(two, 2);
            SetPositions(ends);
        } else {
            m_colours[0] = colour;
        }
        SetShape(RK_GRADIENT_NONE);
        if (const int32_t ref = c->GetSchemeRef()) {
            if (!m_hasSchemeRefs)
                SetUseSchemeRefs(1);
            m_schemeRefs[0] = ref;
        } else {
            SetUseSchemeRefs(0);
        }
    } else if (dynamic_cast<IRKGfxFillAlpha*>(other)) {
        SetShape(10); // drawn as the linear shape
    }
}

void RKGfxFillGraduated::Clone(RKInterfacePtr<IRKGfxFill>& out)
{
    auto* copy = new RKGfxFillGraduated();
    copy->CopyFrom(this);
    out.Attach(static_cast<IRKGfxFill*>(copy));
}

void RKGfxFillGraduated::Interpolate(RKInterfacePtr<IRKGfxFill>& out, IRKGfxFill* other, double t)
{
    auto* o = dynamic_cast<RKGfxFillGraduated*>(other);
    if (!o || o->m_shape != m_shape || o->m_count != m_count) {
        Clone(out);
        return;
    }
    auto* mix = new RKGfxFillGraduated();
    mix->CopyFrom(this);
    const long double lt = t;
    auto blend = [lt](int64_t a, int64_t b) { return FillWhole((long double)a + lt * ((long double)b - (long double)a)); };
    for (size_t i = 0; i < size_t(m_count); ++i) {
        uint32_t colour = 0;
        for (int shift : {0, 8, 16})
            colour |= (uint32_t(blend((m_colours[i] >> shift) & 0xFF, (o->m_colours[i] >> shift) & 0xFF)) & 0xFF)
                      << shift;
        mix->m_colours[i] = colour;
        mix->m_positions[i] = FillSaturate32(blend(m_positions[i], o->m_positions[i]));
    }
    mix->m_angle = uint16_t(blend(m_angle, o->m_angle));
    mix->Prepare(m_rect);
    mix->BuildRamp();
    out.Attach(static_cast<IRKGfxFill*>(mix));
}

bool RKGfxFillGraduated::IsEqual(IRKGfxFill* other)
{
    auto* o = dynamic_cast<RKGfxFillGraduated*>(other);
    if (!RKGfxFill::IsEqual(other) || !o)
        return false;
    return o->m_count == m_count && o->m_colours == m_colours && o->m_positions == m_positions &&
           o->m_shape == m_shape && o->m_angle == m_angle && o->m_frequency == m_frequency && o->m_arms == m_arms &&
           o->m_phase == m_phase && o->m_rect == m_rect && o->m_centre.x == m_centre.x &&
           o->m_centre.y == m_centre.y && o->m_reverse == m_reverse;
}

void RKGfxFillGraduated::CreateBrush(RKInterfacePtr<IRKGfxBrush>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->GetSingleton(CLSID_RKGfxBrushGraduated, IID_IRKGfxBrush, out, nullptr, true) || !out)
        return;
    RKInterfacePtr<IRKGfxFill> self(static_cast<IRKGfxFill*>(this));
    out->SetFill(self);
}

int32_t RKGfxFillGraduated::GetCompactSize()
{
    return 58 + 8 * m_count;
}

int32_t RKGfxFillGraduated::GetFileSize()
{
    m_fileSize = 66 + 8 * m_count + (m_hasSchemeRefs ? 4 * m_count : 0);
    return m_fileSize;
}

bool RKGfxFillGraduated::WriteCompact(RKByteCursor& cursor)
{
    const int32_t size = GetCompactSize();
    if (cursor.GetRemaining() < size_t(size)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write32(kKind);
    cursor.Write32(uint32_t(size));
    cursor.Write8(m_opacity);
    cursor.Write8(m_invert);
    cursor.Write8(m_polygonPreTransformed);
    cursor.Write32(uint32_t(m_count));
    cursor.Write32(uint32_t(m_shape));
    cursor.Write8(uint8_t(m_angle));
    cursor.Write8(uint8_t(m_angle >> 8));
    cursor.Write32(FillBits(m_frequency));
    cursor.Write32(FillBits(m_arms));
    cursor.Write32(FillBits(m_phase));
    for (int32_t v : {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom})
        cursor.Write32(uint32_t(v));
    cursor.Write32(FillBits(m_centre.x));
    cursor.Write32(FillBits(m_centre.y));
    cursor.Write8(m_reverse);
    for (uint32_t c : m_colours)
        cursor.Write32(c);
    for (int32_t p : m_positions)
        cursor.Write32(uint32_t(p));
    return !cursor.HasFailed();
}

bool RKGfxFillGraduated::WriteFile(RKByteCursor& cursor)
{
    const int32_t refs = m_hasSchemeRefs ? m_count : 0;
    if (m_fileSize != 66 + 8 * m_count + 4 * refs || cursor.GetRemaining() < size_t(m_fileSize)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write32(uint32_t(m_fileSize));
    cursor.Write8(kKind);
    cursor.Write8(kVersion);
    WriteBaseRecord(cursor);
    cursor.Write32(uint32_t(m_count));
    cursor.Write32(uint32_t(m_shape));
    cursor.Write8(uint8_t(m_angle));
    cursor.Write8(uint8_t(m_angle >> 8));
    cursor.Write32(FillBits(m_frequency));
    const uint16_t arms = uint16_t(std::clamp(GetArms(), 0, 65535));
    cursor.Write8(uint8_t(arms));
    cursor.Write8(uint8_t(arms >> 8));
    cursor.Write32(FillBits(m_phase));
    for (int32_t v : {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom})
        cursor.Write32(uint32_t(v));
    cursor.Write32(FillBits(m_centre.x));
    cursor.Write32(FillBits(m_centre.y));
    cursor.Write32(uint32_t(m_centreMode));
    cursor.Write8(m_reverse);
    for (uint32_t c : m_colours)
        cursor.Write32(c);
    for (int32_t p : m_positions)
        cursor.Write32(uint32_t(p));
    cursor.Write32(uint32_t(refs));
    for (int32_t i = 0; i < refs; ++i)
        cursor.Write32(uint32_t(m_schemeRefs[size_t(i)]));
    return !cursor.HasFailed();
}

bool RKGfxFillGraduated::ReadFileFields(RKByteCursor& in, uint8_t version)
{
    // Fixed fields after the version byte, by version.
    const size_t fixed = version == 1 ? 48 : version == 4 ? 56 : 52;
    if (in.GetRemaining() < fixed)
        return false;
    uint8_t opacity = 255, invert = 0, pre = 0;
    int32_t stored = m_storedValue;
    opacity = in.Read8();
    invert = in.Read8();
    pre = in.Read8();
    if (version > 1)
        stored = in.ReadInt32();
    const int32_t n = in.ReadInt32();
    const int32_t shape = in.ReadInt32();
    const uint16_t angle = FillRead16(in);
    const float frequency = FillFloat(in.Read32());
    const uint16_t arms = FillRead16(in);
    const float phase = FillFloat(in.Read32());
    RKRect rect;
    rect.left = in.ReadInt32();
    rect.top = in.ReadInt32();
    rect.right = in.ReadInt32();
    rect.bottom = in.ReadInt32();
    RKFloatPoint centre;
    centre.x = FillFloat(in.Read32());
    centre.y = FillFloat(in.Read32());
    int32_t centreMode = m_centreMode;
    if (version == 4)
        centreMode = in.ReadInt32();
    const uint8_t reverse = in.Read8();
    // The stops must fit in what is left of the record.
    const uint64_t tail = version >= 3 ? 4 : 0;
    if (n < 0 || uint64_t(n) * 8 + tail > in.GetRemaining())
        return false;
    std::vector<uint32_t> colours(static_cast<size_t>(n));
    std::vector<int32_t> positions(static_cast<size_t>(n));
    for (auto& c : colours)
        c = in.Read32();
    for (auto& p : positions)
        p = in.ReadInt32();
    std::vector<int32_t> refs;
    bool useRefs = m_hasSchemeRefs;
    if (version >= 3) {
        const int32_t m = in.ReadInt32();
        if (m < 0 || uint64_t(m) * 4 > in.GetRemaining())
            return false;
        refs.resize(size_t(m));
        for (auto& r : refs)
            r = in.ReadInt32();
        useRefs = m != 0;
        refs.resize(size_t(n), 0); // one reference a stop
    } else if (useRefs) {
        refs = m_schemeRefs;
        refs.resize(size_t(n), 0);
    }
    if (in.HasFailed())
        return false;
    m_opacity = opacity;
    m_invert = invert;
    m_polygonPreTransformed = pre;
    m_storedValue = stored;
    m_count = n;
    m_colours = std::move(colours);
    m_positions = std::move(positions);
    m_shape = shape;
    m_angle = angle;
    m_frequency = frequency;
    m_arms = float(arms);
    m_phase = phase;
    m_centre = centre;
    m_centreMode = centreMode;
    m_reverse = reverse;
    m_hasSchemeRefs = useRefs ? 1 : 0;
    m_schemeRefs = useRefs ? std::move(refs) : std::vector<int32_t>();
    Prepare(rect);
    BuildRamp();
    return true;
}

bool RKGfxFillGraduated::ReadFile(RKByteCursor& cursor)
{
    const uint8_t version = cursor.Read8();
    if (cursor.HasFailed()) {
        ResetDefaults();
        RKTRACE("empty graduated fill record\n");
        return false;
    }
    if (version < 1 || version > 4)
        return true; // nothing more in versions this player does not know
    if (!ReadFileFields(cursor, version)) {
        cursor.SetFailed();
        ResetDefaults();
        RKTRACE("damaged graduated fill record, version %d\n", int(version));
        return false;
    }
    return true;
}

bool RKGfxFillGraduated::ReadCompact(RKByteCursor& in)
{
    auto fail = [&] {
        in.SetFailed();
        ResetDefaults();
        RKTRACE("damaged compact graduated fill record\n");
        return false;
    };
    if (in.GetRemaining() < 58)
        return fail();
    in.Skip(8);
    const uint8_t opacity = in.Read8(), invert = in.Read8(), pre = in.Read8();
    const int32_t n = in.ReadInt32();
    const int32_t shape = in.ReadInt32();
    const uint16_t angle = FillRead16(in);
    const float frequency = FillFloat(in.Read32());
    const float arms = FillFloat(in.Read32());
    const float phase = FillFloat(in.Read32());
    RKRect rect;
    rect.left = in.ReadInt32();
    rect.top = in.ReadInt32();
    rect.right = in.ReadInt32();
    rect.bottom = in.ReadInt32();
    RKFloatPoint centre;
    centre.x = FillFloat(in.Read32());
    centre.y = FillFloat(in.Read32());
    const uint8_t reverse = in.Read8();
    if (n < 0 || uint64_t(n) * 8 > in.GetRemaining())
        return fail();
    std::vector<uint32_t> colours(static_cast<size_t>(n));
    std::vector<int32_t> positions(static_cast<size_t>(n));
    for (auto& c : colours)
        c = in.Read32();
    for (auto& p : positions)
        p = in.ReadInt32();
    if (in.HasFailed())
        return fail();
    m_opacity = opacity;
    m_invert = invert;
    m_polygonPreTransformed = pre;
    m_count = n;
    m_colours = std::move(colours);
    m_positions = std::move(positions);
    if (m_hasSchemeRefs)
        m_schemeRefs.resize(size_t(n), 0);
    m_shape = shape;
    m_angle = angle;
    m_frequency = frequency;
    m_arms = arms;
    m_phase = phase;
    m_centre = centre;
    m_reverse = reverse;
    Prepare(rect);
    BuildRamp();
    return true;
}

int32_t RKGfxFillGraduated::GetSize()
{
    return m_compact ? GetCompactSize() : GetFileSize();
}

bool RKGfxFillGraduated::Write(RKByteCursor& cursor)
{
    if (m_compact)
        return WriteCompact(cursor);
    GetFileSize();
    return WriteFile(cursor);
}

bool RKGfxFillGraduated::Read(RKByteCursor& cursor)
{
    return m_compact ? ReadCompact(cursor) : ReadFile(cursor);
}

IRKUnknown* RKCreateGfxFillGraduated(void*)
{
    return static_cast<IRKGfxFill*>(new RKGfxFillGraduated());
}
