#include "draw/RKPolygonRenderer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rklib2/RKGfxLib2/RKGfxBrushAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxColourSpans.h"
#include "rklib2/RKGfxLib2/RKGfxMapWalk.h"
#include "rklib2/RKUtil2/RKCpuFeatures.h"

namespace RKPolygonRendererDetail {

// Ties to even without a library call: adding and taking away 1.5 x 2^52
// rounds any double below 2^51 in magnitude, in the default rounding mode.
inline double RoundEven(double v)
{
    constexpr double kShift = 6755399441055744.0;
    if (!(v > -2251799813685248.0 && v < 2251799813685248.0))
        return v; // NaN, or already an integer
    double t = v + kShift;
    return t - kShift;
}

// Saturating: no float converts outside the integer range.
inline int32_t Nearest(float v)
{
    double r = RoundEven(static_cast<double>(v));
    if (!(r > -2147483648.0))
        return INT32_MIN;
    if (r >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(r);
}

// Rounds to the nearest integer, kept within [lo, hi]; NaN gives lo.
inline int32_t NearestWithin(double v, int32_t lo, int32_t hi)
{
    double r = RoundEven(v);
    if (!(r >= lo))
        return lo;
    if (r > hi)
        return hi;
    return static_cast<int32_t>(r);
}

inline int32_t V(float z)
{
    const float v = z - 0.5f;
    // Inside the integer range the processor's conversion rounds ties to
    // even as Nearest does; outside it (and NaN) Nearest saturates.
    if (v > -2147483520.0f && v < 2147483520.0f)
        return _mm_cvtss_si32(_mm_set_ss(v));
    return Nearest(v);
}

// out[i] = 255 - in[i], sixteen bytes a step.
inline void InvertBytes(uint8_t* out, const uint8_t* in, int32_t n)
{
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), ones));
    for (; i < n; ++i)
        out[i] = static_cast<uint8_t>(255 - in[i]);
}

inline void ClampRect(RKRect& r, int32_t extent)
{
    r.left = std::clamp(r.left, -extent, extent);
    r.right = std::clamp(r.right, -extent, extent);
    r.top = std::clamp(r.top, -extent, extent);
    r.bottom = std::clamp(r.bottom, -extent, extent);
}

bool gOuterClipShortcut = true;
bool gRowCache = true;

// Bounds of the recorded rows: a render larger than this is swept each
// time, and the oldest recordings go beyond the total.
constexpr size_t kMaxRecording = size_t(4) << 20;
constexpr size_t kMaxRecorded = size_t(16) << 20;
constexpr size_t kMaxRecordings = 1024;
constexpr size_t kSeenKeys = 1024;

} // namespace RKPolygonRendererDetail

using namespace RKPolygonRendererDetail;

RKPolygonRenderer::RKPolygonRenderer()
    : m_coverage(6000), m_combiner(RKCpuHasMMX() ? CombineMaskSse2 : CombineMaskPlain)
{
}

RKPolygonRenderer::~RKPolygonRenderer() = default;

bool RKPolygonRenderer::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKPolygonRenderer)
        return Answer(static_cast<IRKPolygonRenderer*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKPolygonRenderer::RenderPolygon(PolygonSpanCallback callback, void* user, IRKPolygon* polygon,
                                      const RKGfxTransformChain* transform, const RKGfxDrawRequest* request,
                                      uint8_t winding, uint8_t reserved, uint8_t wholeClip, IRKAlphaSurface* mask,
                                      const RKPoint* maskOffset)
{
    if (!polygon || !callback)
        return;
    SetWholeClip(wholeClip != 0);

    // The shape first, so that its transformed bounds limit the clip.
    ResetShapeBounds();
    PolygonRenderInput shape{0, polygon, 0};
    int32_t s = AddInputEdges(shape, transform, 0);
    RKFloatRect shapeBounds;
    if (!GetShapeBounds(shapeBounds))
        return;
    RKRect shapeRect;
    shapeBounds.GetRect(shapeRect);
    ClampRect(shapeRect, kExtent);

    const RKGfxRegion* state = request ? &request->updateRegion : nullptr;
    if (state) {
        if (state->IsEmpty())
            return;
        m_bounds = state->GetBounds();
        // A clip far larger than the shape (up to infinite) is cut to the
        // shape's rows and columns with the coverage row's margin to spare.
        RKRect reach(shapeRect.left - kMargin, shapeRect.top - kMargin, shapeRect.right + kMargin,
                     shapeRect.bottom + kMargin);
        if (!wholeClip && !m_bounds.Intersect(reach))
            return;
        ClampRect(m_bounds, kExtent);
        if (m_bounds.IsEmpty())
            return;
        m_region = *state;
        m_region.ClipToRect(m_bounds);
    } else {
        m_bounds = shapeRect;
        if (m_bounds.IsEmpty())
            return;
        m_region.SetEmpty();
        m_region.UnionRect(m_bounds);
    }
    const int32_t shapeEdges = s;
    PolygonRenderInput clip{1, &m_region, 1};
    s = AddInputEdges(clip, nullptr, s);
    // The vertex order follows from the edges: it is made only for a sweep.
    m_lastEdgeCount = s;
    if (s <= 6)
        return;

    // A clip of one rectangle holding the shape, its sides clear of every
    // point by more than the sweep's rounding: they stay first and last of
    // every step and never cross an edge, so they are stepped here around
    // the shape's edges rather than through the sweep.
    m_outerClip = 0;
    int32_t rectCount = 0;
    const RKRect* rects = m_region.GetRects(&rectCount);
    const auto clear = [](float a, float b) {
        return b - a >= 0.0625f + std::max(std::fabs(a), std::fabs(b)) * (1.0f / 16384.0f);
    };
    if (gOuterClipShortcut && !wholeClip && rectCount == 1 && rects && s == shapeEdges + 4 &&
        clear(float(rects[0].left), shapeBounds.left) && clear(shapeBounds.right, float(rects[0].right)) &&
        shapeBounds.top >= float(rects[0].top) && shapeBounds.bottom <= float(rects[0].bottom)) {
        m_outerClip = 1;
        m_outerLeft = rects[0].left;
        m_outerRight = rects[0].right;
        m_outerRightEdge = shapeEdges + 2;
    }
    m_unsteppedTag = m_outerClip ? 1 : -1;

    RKGfxLineRowsCallback rows = RKGfxGetColourSpanRows(callback);
    if (!rows)
        rows = RKGfxBrushAlpha::RowsFormOf(callback);
    if (!rows)
        rows = RKGfxMapWalk::RowsFormOf(callback);

    // The coverage row is cleared when the sweep (or a replay of lines
    // other than windows) first needs it.
    const size_t need = static_cast<size_t>(m_bounds.Width()) + 2 * kMargin;
    auto clearRow = [&] {
        if (m_coverage.size() < need)
            m_coverage.assign(need, 0);
        else
            std::memset(m_coverage.data(), 0, need);
    };
    m_rowLo = m_bounds.left - kMargin;
    m_rowHi = m_bounds.right + kMargin;
    m_dirtyLo = m_rowHi;
    m_dirtyHi = m_rowLo;
    m_rowWeight = 0;
    m_carried = 0.0f;
    m_reserved = reserved;

    Context context{winding ? 1 : 0, user, callback, 255.0f, 255, 0, rows};
    m_pendingRows = 0;

    // A mask is read as it is delivered, so only unmasked renders are kept.
    CachedRender fresh;
    bool recording = false;
    m_recording = nullptr;
    if (gRowCache && !mask) {
        m_window = RKGfxBrushAlpha::WindowFormOf(callback);
        m_user = user;
        MakeCacheKey(s, winding, reserved, wholeClip, rows != nullptr, user);
        const auto found = m_cacheAt.find(m_keyHash);
        if (found != m_cacheAt.end() && m_cache[found->second].key == m_key) {
            CachedRender& e = m_cache[found->second];
            e.lastUse = ++m_useClock;
            if (!e.windowsOnly)
                clearRow();
            Replay(e, &context);
            m_outerClip = 0;
            m_unsteppedTag = -1;
            return;
        }
        if (m_seenSet.count(m_keyHash) != 0) {
            fresh.hash = m_keyHash;
            fresh.key = m_key;
            m_recording = &fresh;
            m_recordFailed = false;
            recording = true;
        } else if (m_seen.size() < kSeenKeys) {
            m_seen.push_back(m_keyHash);
            m_seenSet.insert(m_keyHash);
        } else {
            m_seenSet.erase(m_seen[m_seenNext]);
            m_seen[m_seenNext] = m_keyHash;
            m_seenSet.insert(m_keyHash);
            m_seenNext = (m_seenNext + 1) % kSeenKeys;
        }
    }

    SortVertices(s);
    clearRow();
    RKGfxSurfaceLock lock;
    m_maskBits = nullptr;
    m_maskOffset = nullptr;
    if (mask) {
        m_maskRect = mask->GetRect();
        lock.Lock(mask, m_maskRect, 0);
        m_maskBits = lock.GetBits();
        if (!m_maskBits)
            return; // a mask that cannot be read must not let everything through
        static const RKPoint kNoOffset;
        m_maskOffset = maskOffset ? maskOffset : &kNoOffset;
        m_maskRect.Offset(m_maskOffset->x, m_maskOffset->y);
    }
    const int32_t mode = 0;
    const float stepSize = 1.0f;
    Sweep(GetEdges(), s, &context, &mode, &stepSize);
    m_maskBits = nullptr;
    m_outerClip = 0;
    m_unsteppedTag = -1;
    m_recording = nullptr;
    if (recording && !m_recordFailed)
        Keep(std::move(fresh));
}

void RKPolygonRenderer::SetRowCache(bool on)
{
    gRowCache = on;
}

void RKPolygonRenderer::MakeCacheKey(int32_t edgeCount, uint8_t winding, uint8_t reserved, uint8_t wholeClip,
                                     bool rowsForm, void* user)
{
    // Everything the sweep reads: the rules, the area and clip, and the
    // edge table as built (floats by their bits; the vertex order follows
    // from it).
    int32_t rectCount = 0;
    const RKRect* rects = m_region.GetRects(&rectCount);
    if (!rects)
        rectCount = 0;
    constexpr size_t kHead = 21, kPerEdge = 12;
    m_key.resize(kHead + 4 * size_t(rectCount) + kPerEdge * size_t(edgeCount));
    uint32_t* k = m_key.data();
    auto put = [&k](auto v) {
        static_assert(sizeof(v) == 4);
        std::memcpy(k++, &v, 4);
    };
    // The window form by its address, and what its windows depend on.
    const uint64_t form = reinterpret_cast<uintptr_t>(m_window);
    int32_t formKey[4] = {0, 0, 0, 0};
    if (m_window)
        m_window->key(user, formKey);
    for (int32_t v : {int32_t(form), int32_t(form >> 32), formKey[0], formKey[1], formKey[2], formKey[3],
                      int32_t(winding != 0), int32_t(reserved), int32_t(wholeClip != 0), int32_t(rowsForm),
                      int32_t(m_outerClip), m_outerLeft, m_outerRight, m_outerRightEdge, m_unsteppedTag,
                      m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom, edgeCount, rectCount})
        put(v);
    for (int32_t i = 0; i < rectCount; ++i) {
        put(rects[i].left);
        put(rects[i].top);
        put(rects[i].right);
        put(rects[i].bottom);
    }
    const PolygonEdge* edges = GetEdges();
    for (int32_t i = 0; i < edgeCount; ++i) {
        const PolygonEdge& e = edges[i];
        put(int32_t(e.inactive) | int32_t(e.horizontal) << 8 | (e.direction & 0xFFFF) << 16);
        put(e.x);
        put(e.top);
        put(e.bottom);
        put(e.slope);
        put(e.steepness);
        put(e.vertexY);
        put(e.vertexX);
        put(e.next);
        put(e.tag);
        put(e.run);
        put(e.direction);
    }
    // Four lanes of two words a step, so the multiplies do not wait on each
    // other; equal hashes are told apart by the whole key.
    uint64_t h[4] = {14695981039346656037ull, 1099511628211ull, 0x243F6A8885A308D3ull, 0x13198A2E03707344ull};
    constexpr uint64_t kMul[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                  0xD6E8FEB86659FD93ull};
    const size_t n = m_key.size();
    const uint32_t* w = m_key.data();
    size_t i = 0;
    auto pair = [w](size_t at) { return uint64_t(w[at]) | uint64_t(w[at + 1]) << 32; };
    for (; i + 8 <= n; i += 8)
        for (size_t l = 0; l < 4; ++l)
            h[l] = (h[l] ^ pair(i + 2 * l)) * kMul[l];
    for (; i < n; ++i)
        h[i % 4] = (h[i % 4] ^ w[i]) * kMul[i % 4];
    m_keyHash = (h[0] ^ (h[1] >> 29) ^ (h[1] << 35) ^ (h[2] >> 17) ^ (h[2] << 47) ^ (h[3] >> 41) ^ (h[3] << 23)) + n;
}

void RKPolygonRenderer::Record(const RKGfxSpanLine& line, int32_t rows)
{
    CachedRender& r = *m_recording;
    if (m_window && RecordWindow(line, rows))
        return;
    // The coverage row as it stands wherever it may be other than zero.
    int32_t lo = m_dirtyLo, hi = m_dirtyHi;
    for (int32_t i = 0; i < line.count; ++i) {
        const RKGfxSpan& sp = line.spans[i];
        if (sp.kind == 1 || sp.kind == 2) {
            lo = std::min(lo, sp.x0);
            hi = std::max(hi, sp.x1);
        }
    }
    lo = std::max(lo, m_rowLo);
    hi = std::min(hi, m_rowHi);
    if (hi < lo)
        hi = lo;
    r.windowsOnly = false;
    r.lines.push_back(CachedLine{RKGfxWindowLine{line.y, rows, uint32_t(r.bytes.size()), lo, hi - lo}, false,
                                 uint32_t(r.spans.size()), line.count});
    r.spans.insert(r.spans.end(), line.spans, line.spans + line.count);
    const uint8_t* from = m_coverage.data() + (lo - m_rowLo);
    r.bytes.insert(r.bytes.end(), from, from + (hi - lo));
    if (r.Size() > kMaxRecording) {
        m_recordFailed = true;
        m_recording = nullptr;
    }
}

bool RKPolygonRenderer::RecordWindow(const RKGfxSpanLine& line, int32_t rows)
{
    // Spans in order, none over another: the window from the first drawn
    // one to the last.
    int32_t lo = INT32_MAX, hi = INT32_MIN, end = INT32_MIN;
    for (int32_t i = 0; i < line.count; ++i) {
        const RKGfxSpan& sp = line.spans[i];
        if (sp.x1 <= sp.x0)
            continue;
        if (sp.x0 < end)
            return false;
        end = sp.x1;
        if (sp.kind == 1 || sp.kind == 2 || (sp.kind == 0 && m_window->kindZero)) {
            lo = std::min(lo, sp.x0);
            hi = sp.x1;
        }
    }
    if (hi <= lo)
        lo = hi = 0;
    else if (int64_t(hi) - lo > int64_t(kMaxRecording))
        return false;
    const int32_t unit = m_window->unit, n = hi - lo;
    m_windowBytes.resize(size_t(n) * size_t(unit));
    uint8_t* bytes = m_windowBytes.data();
    if (n > 0 && !m_window->make(m_user, line, lo, hi, bytes))
        return false;
    // Kept as the pieces between long idle runs (and without idle ends),
    // each laid out as the window is: apply works on each pixel alone, so
    // the pieces give the window's bytes.
    CachedRender& r = *m_recording;
    auto idle = [&](int32_t i) {
        uint32_t v = 0;
        for (int32_t b = unit - 1; b >= 0; --b)
            v = v << 8 | bytes[size_t(b) * size_t(n) + size_t(i)];
        return v == m_window->idle;
    };
    auto keep = [&](int32_t from, int32_t to) {
        const size_t at = r.bytes.size();
        for (int32_t b = 0; b < unit; ++b) {
            const uint8_t* plane = bytes + size_t(b) * size_t(n);
            r.bytes.insert(r.bytes.end(), plane + from, plane + to);
        }
        r.lines.push_back(CachedLine{RKGfxWindowLine{line.y, rows, uint32_t(at), lo + from, to - from}, true, 0, 0});
    };
    // A shorter idle run costs less drawn than a second call and its
    // ragged ends (narrow shapes' pieces would go a byte at a time).
    constexpr int32_t kIdleRun = 64;
    int32_t pieceStart = -1, pieceEnd = -1;
    for (int32_t k = 0; k < n;) {
        if (!idle(k)) {
            if (pieceStart < 0)
                pieceStart = k;
            pieceEnd = ++k;
            continue;
        }
        int32_t j = k;
        while (j < n && idle(j))
            ++j;
        if (pieceStart >= 0 && (j == n || j - k >= kIdleRun)) {
            keep(pieceStart, pieceEnd);
            pieceStart = -1;
        }
        k = j;
    }
    if (pieceStart >= 0)
        keep(pieceStart, pieceEnd);
    if (r.Size() > kMaxRecording) {
        m_recordFailed = true;
        m_recording = nullptr;
    }
    return true;
}

void RKPolygonRenderer::Replay(const CachedRender& entry, Context* ctx)
{
    // The coverage row is all zero here; each line's bytes are put back
    // and taken away again before the next.
    int32_t clearX = m_rowLo, clearCount = 0;
    const CachedLine* lines = entry.lines.data();
    const size_t n = entry.lines.size();
    for (size_t i = 0; i < n;) {
        const CachedLine& c = lines[i];
        if (c.window) {
            // A run of windows in one call.
            size_t end = i + 1;
            while (end < n && lines[end].window)
                ++end;
            m_window->applyLines(ctx->user, entry.bytes.data(), &c.at, int32_t(end - i), sizeof(CachedLine));
            i = end;
            continue;
        }
        ++i;
        if (clearCount)
            std::memset(m_coverage.data() + (clearX - m_rowLo), 0, size_t(clearCount));
        if (c.at.count)
            std::memcpy(m_coverage.data() + (c.at.x - m_rowLo), entry.bytes.data() + c.at.byteAt, size_t(c.at.count));
        clearX = c.at.x;
        clearCount = c.at.count;
        // The callback may change what it is handed: a copy each time.
        m_delivered.assign(entry.spans.begin() + c.spanAt, entry.spans.begin() + c.spanAt + c.spanCount);
        RKGfxSpanLine line{m_coverage.data(), c.at.y, m_delivered.data(), c.spanCount, m_rowLo};
        if (c.at.rows == 0)
            ctx->callback(ctx->user, &line);
        else
            ctx->rowsCallback(ctx->user, &line, c.at.rows);
    }
}

void RKPolygonRenderer::Keep(CachedRender&& entry)
{
    entry.lastUse = ++m_useClock;
    const size_t size = entry.Size();
    // Taken out by its place: the last entry moves there.
    auto drop = [this](size_t at) {
        m_cacheBytes -= m_cache[at].Size();
        m_cacheAt.erase(m_cache[at].hash);
        if (at + 1 != m_cache.size()) {
            std::swap(m_cache[at], m_cache.back());
            m_cacheAt[m_cache[at].hash] = at;
        }
        m_cache.pop_back();
    };
    // Another recording under the same hash gives way.
    if (const auto same = m_cacheAt.find(entry.hash); same != m_cacheAt.end())
        drop(same->second);
    while (!m_cache.empty() && (m_cache.size() >= kMaxRecordings || m_cacheBytes + size > kMaxRecorded)) {
        auto oldest = std::min_element(m_cache.begin(), m_cache.end(),
                                       [](const CachedRender& a, const CachedRender& b) { return a.lastUse < b.lastUse; });
        drop(size_t(oldest - m_cache.begin()));
    }
    m_cacheBytes += size;
    m_cacheAt[entry.hash] = m_cache.size();
    m_cache.push_back(std::move(entry));
}

void RKPolygonRenderer::SetOuterClipShortcut(bool on)
{
    gOuterClipShortcut = on;
}

void RKPolygonRenderer::OuterClipLeft(int32_t k)
{
    // As ProcessEdge leaves it for an upright clip edge met first, with
    // nothing open.
    m_prevShape = 0;
    m_prevClip = 0;
    m_inClip = 1;
    if (k == RK_STEP_WHOLE_ROW || k == RK_STEP_LAST_PIECE)
        m_clipStart = m_outerLeft;
    if (k == RK_STEP_LAST_PIECE) {
        AddSection(m_outerLeft, m_outerLeft, 2);
        m_open = m_sectionCount - 1;
    }
    m_runStart = m_outerLeft;
}

void RKPolygonRenderer::OuterClipRight(const float* step, const int32_t* kind, void* context)
{
    if (m_inShape) {
        // Left inside the shape (an open outline): the side does the work.
        ProcessEdge(&GetEdges()[m_outerRightEdge], step, kind, context);
        return;
    }
    const int32_t k = *kind;
    m_prevShape = 0;
    m_prevClip = 1;
    m_inClip = 0;
    if (k == RK_STEP_WHOLE_ROW || k == RK_STEP_LAST_PIECE)
        m_clipSpans.push_back(RKGfxSpan{m_clipStart, m_outerRight, 1});
    if (k == RK_STEP_LAST_PIECE)
        CloseOpen(m_outerRight);
    m_runStart = m_outerRight;
}

inline void RKPolygonRenderer::Touch(int32_t lo, int32_t hi)
{
    if (lo < m_dirtyLo)
        m_dirtyLo = lo;
    if (hi > m_dirtyHi)
        m_dirtyHi = hi;
}

inline void RKPolygonRenderer::AddPixel(int32_t x, int32_t value)
{
    if (x < m_rowLo || x >= m_rowHi)
        return;
    Touch(x, x + 1);
    Cov(x) = static_cast<uint8_t>(Cov(x) + static_cast<uint8_t>(value));
}

bool RKPolygonRenderer::StepEdges(const int32_t* kind, const float* y, const float* step, void* context)
{
    auto* ctx = static_cast<Context*>(context);
    const int32_t k = *kind;
    if (k == RK_STEP_FIRST_PIECE || k == RK_STEP_WHOLE_ROW) {
        if (m_dirtyHi > m_dirtyLo)
            std::memset(&Cov(m_dirtyLo), 0, static_cast<size_t>(m_dirtyHi - m_dirtyLo));
        m_dirtyLo = m_rowHi;
        m_dirtyHi = m_rowLo;
    }
    const int32_t row = NearestWithin(static_cast<double>(*y) - 0.499, INT32_MIN, INT32_MAX);
    int32_t w;
    if (k == RK_STEP_WHOLE_ROW) {
        w = ctx->fullWeight;
    } else if (k == RK_STEP_LAST_PIECE) {
        w = std::clamp(ctx->fullWeight - m_rowWeight, 0, ctx->fullWeight);
        m_rowWeight = 0;
        m_carried = 0.0f;
    } else {
        float f = *step * ctx->scale + m_carried;
        w = std::clamp(Nearest(f - 0.499f), 0, ctx->fullWeight);
        m_carried = f - static_cast<float>(w);
        m_rowWeight += w;
    }
    ctx->stepWeight = w;
    m_stepWeight = w;
    m_inShape = m_inClip = m_prevShape = m_prevClip = m_inBoth = 0;
    m_open = -1;
    m_runStart = m_rowLo;
    m_clipSpans.clear();

    if (m_outerClip) {
        OuterClipLeft(k);
        RKPolygonRenderBase::StepEdges(kind, y, step, context);
        OuterClipRight(step, kind, context);
    } else {
        RKPolygonRenderBase::StepEdges(kind, y, step, context);
    }

    if (k == RK_STEP_WHOLE_ROW || k == RK_STEP_LAST_PIECE)
        DeliverRow(ctx, row);
    return true;
}

bool RKPolygonRenderer::RepeatRow(float y, void* context)
{
    // A mask changes the coverage row as it is delivered.
    if (m_maskBits)
        return false;
    // Nothing between the rows changes the sections or the clip: the cut
    // made for the row stepped in full is delivered again as it stands.
    if (m_sectionCount == 0 || m_repeatCount == 0)
        return true;
    auto* ctx = static_cast<Context*>(context);
    const int32_t row = NearestWithin(static_cast<double>(y) - 0.499, INT32_MIN, INT32_MAX);
    if (!ctx->rowsCallback) {
        Deliver(ctx, row, m_repeatCount);
        return true;
    }
    // Rows one after another go on together.
    if (m_pendingRows != 0 && (row != m_pendingRow + m_pendingRows || m_pendingRows == INT32_MAX))
        EndRepeats(context);
    if (m_pendingRows == 0)
        m_pendingRow = row;
    ++m_pendingRows;
    return true;
}

void RKPolygonRenderer::EndRepeats(void* context)
{
    if (m_pendingRows == 0)
        return;
    auto* ctx = static_cast<Context*>(context);
    const int32_t count = m_repeatCount;
    Section* sections = count < 0 ? m_sections.data() : m_delivered.data();
    RKGfxSpanLine line{m_coverage.data(), m_pendingRow, sections, count < 0 ? m_sectionCount : count, m_rowLo};
    const int32_t rows = m_pendingRows;
    m_pendingRows = 0;
    if (m_recording)
        Record(line, rows);
    ctx->rowsCallback(ctx->user, &line, rows);
}

inline void RKPolygonRenderer::AddSection(int32_t x0, int32_t x1, int32_t kind)
{
    if (m_sectionCount >= static_cast<int32_t>(m_sections.size()))
        m_sections.resize(m_sections.size() * 2 + 16);
    m_sections[static_cast<size_t>(m_sectionCount)] = Section{x0, x1, kind};
    ++m_sectionCount;
}

inline void RKPolygonRenderer::CloseOpen(int32_t x1)
{
    if (m_open >= 0)
        m_sections[static_cast<size_t>(m_open)].x1 = x1;
    m_open = -1;
}

void RKPolygonRenderer::EdgePixels(PolygonEdge* edge, float step, double lraw, double rraw, float dx, float xb,
                                   bool entering)
{
    const float W = 255.0f * step;
    const float k = 255.0f * edge->steepness;
    const float adx = std::fabs(dx);
    float f = entering ? static_cast<float>(std::nearbyint(xb + 0.499f)) - xb
                       : xb - static_cast<float>(std::nearbyint(xb - 0.499f));
    double span = rraw - lraw;
    double width = std::min(static_cast<double>(adx + f), span);
    // Pixel t (from 1) of the edge: leftwards from R - 1 for an entering
    // edge, rightwards from L for a leaving one.
    auto pixelOf = [&](double t) -> double { return entering ? rraw - t : lraw + t - 1.0; };
    auto add = [&](double t, int32_t value) {
        double p = pixelOf(t);
        if (p >= m_rowLo && p < m_rowHi)
            AddPixel(static_cast<int32_t>(p), value);
    };
    if (width < 1.0) {
        add(1.0, V(W * (0.5f * adx + f)));
        return;
    }
    const float a = 1.0f - f;
    float c = W - (a + 0.5f) * k;
    if (a > 0.0f)
        add(1.0, V(W - 0.5f * k * a * a));
    // Only the pixels inside the coverage row are computed; an edge running
    // far outside it skips ahead with the same decrement.
    double tFirst = 2.0;
    double tLast = std::floor(width);
    double inLo = entering ? rraw - m_rowHi + 1.0 : m_rowLo - lraw + 1.0;
    double inHi = entering ? rraw - m_rowLo : m_rowHi - lraw;
    if (inLo > tFirst) {
        double skip = std::min(inLo, tLast + 1.0) - tFirst;
        c = static_cast<float>(static_cast<double>(c) - skip * k);
        tFirst += skip;
    }
    double t = tFirst;
    double stop = std::min(tLast, inHi);
    if (t <= stop) {
        // Every pixel of this stretch lies inside the row (t, stop and the
        // row ends are whole numbers): written straight, touched once.
        const int32_t n = static_cast<int32_t>(stop - t) + 1;
        const int32_t first = static_cast<int32_t>(pixelOf(t));
        const int32_t last = entering ? first - (n - 1) : first + (n - 1);
        Touch(std::min(first, last), std::max(first, last) + 1);
        uint8_t* q = &Cov(first);
        const ptrdiff_t dir = entering ? -1 : 1;
        for (int32_t i = 0; i < n; ++i, q += dir) {
            *q = static_cast<uint8_t>(*q + static_cast<uint8_t>(V(c)));
            c -= k;
        }
        t += static_cast<double>(n);
    }
    if (t <= tLast) {
        // Past the row: the remaining pixels are not written, but the last
        // partial pixel needs c where the full walk would leave it.
        c = static_cast<float>(static_cast<double>(c) - (tLast + 1.0 - t) * k);
        t = tLast + 1.0;
    }
    float r = static_cast<float>(width - t + 1.0);
    add(t, V((2.0f * c + k) * 0.25f * r));
}

void RKPolygonRenderer::ProcessEdge(PolygonEdge* edge, const float* step, const int32_t* kind, void*)
{
    const bool isShape = edge->tag == 0;
    m_prevShape = m_inShape;
    m_prevClip = m_inClip;
    if (isShape)
        m_inShape ^= 1;
    else
        m_inClip ^= 1;
    bool entering = false;
    bool leaving = false;
    if (m_inShape && m_inClip) {
        entering = true;
        m_inBoth = 1;
    } else if (m_inBoth) {
        leaving = true;
        m_inBoth = 0;
    }

    const float dx = edge->slope * *step;
    const float x0 = edge->x;
    const float x1 = x0 + dx;
    const float lo = std::min(x0, x1);
    const float hi = std::max(x0, x1);
    const double lraw = RoundEven(static_cast<double>(lo) - 0.499);
    const double rraw = RoundEven(static_cast<double>(hi) + 0.499);
    int32_t L = NearestWithin(lraw, m_rowLo, m_rowHi);
    int32_t R = NearestWithin(rraw, m_rowLo, m_rowHi);
    const float xb = entering ? hi : lo;
    const int32_t w = m_stepWeight;
    const int32_t k = *kind;

    // Pixels touched by both edges of a run hold a + b - 256 (whole rows) or
    // a + b - w: when the rounded contributions fall short of that, the byte
    // would wrap to nearly full outside a sharp corner, so it stops at 0.
    const int32_t overlapLo = L;
    const int32_t overlapHi = leaving ? m_runStart : L;
    if (overlapHi > overlapLo) {
        m_overlap.resize(std::max(m_overlap.size(), static_cast<size_t>(overlapHi - overlapLo)));
        std::memcpy(m_overlap.data(), &Cov(overlapLo), static_cast<size_t>(overlapHi - overlapLo));
    }
    if (k != RK_STEP_WHOLE_ROW && leaving) {
        const int32_t S = m_runStart;
        if (L >= S) {
            Touch(S, L);
            uint8_t* p = &Cov(S);
            int32_t n = L - S;
            const __m128i add = _mm_set1_epi8(static_cast<char>(static_cast<uint8_t>(w)));
            // Sixteen bytes a step, then eight: the same saturating bytes.
            while (n >= 16) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_adds_epu8(v, add));
                p += 16;
                n -= 16;
            }
            while (n >= 8) {
                __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_adds_epu8(v, add));
                p += 8;
                n -= 8;
            }
            for (; n > 0; --n, ++p)
                *p = static_cast<uint8_t>(*p + w);
        } else {
            Touch(L, S);
            for (int32_t x = L; x < S; ++x)
                Cov(x) = static_cast<uint8_t>(Cov(x) - w);
        }
    }
    if (rraw > lraw && (entering || leaving))
        EdgePixels(edge, *step, lraw, rraw, dx, xb, entering);
    if (overlapHi > overlapLo) {
        const int32_t take = k == RK_STEP_WHOLE_ROW ? 256 : w;
        for (int32_t x = overlapLo; x < overlapHi; ++x) {
            const int32_t before = m_overlap[static_cast<size_t>(x - overlapLo)];
            const int32_t middle = k == RK_STEP_WHOLE_ROW ? before : static_cast<uint8_t>(before - w);
            const int32_t added = static_cast<uint8_t>(Cov(x) - middle);
            Cov(x) = static_cast<uint8_t>(std::clamp(before + added - take, 0, 255));
        }
    }
    if (!m_firstEdge && L < m_runStart)
        L = m_runStart;

    if (k == RK_STEP_WHOLE_ROW || k == RK_STEP_LAST_PIECE) {
        const bool both = m_prevShape && m_prevClip;
        const bool shapeOnly = m_prevShape && !m_prevClip;
        const bool clipOnly = !m_prevShape && m_prevClip;
        const bool neither = !m_prevShape && !m_prevClip;
        if (!isShape) {
            if (m_inClip)
                m_clipStart = L;
            else
                m_clipSpans.push_back(RKGfxSpan{m_clipStart, R, 1});
        }
        if (k == RK_STEP_WHOLE_ROW) {
            if (both && isShape && leaving) {
                CloseOpen(L);
                AddSection(L, R, 2);
                if (m_wholeClip) {
                    AddSection(R, R, 0);
                    m_open = m_sectionCount - 1;
                }
            } else if (both && !isShape && leaving) {
                CloseOpen(L);
                AddSection(L, R, 2);
            } else if (shapeOnly && !isShape && entering) {
                AddSection(L, R, 2);
                AddSection(R, R, 1);
                m_open = m_sectionCount - 1;
            } else if (clipOnly && isShape && entering) {
                if (m_wholeClip)
                    CloseOpen(L);
                AddSection(L, R, 2);
                AddSection(R, R, 1);
                m_open = m_sectionCount - 1;
            } else if (clipOnly && !isShape) {
                if (m_wholeClip)
                    CloseOpen(R);
            } else if (neither && !isShape) {
                if (m_wholeClip) {
                    AddSection(L, L, 0);
                    m_open = m_sectionCount - 1;
                }
            }
        } else {
            if (both && !isShape && leaving) {
                CloseOpen(R);
            } else if (shapeOnly && !isShape && entering) {
                AddSection(L, L, 2);
                m_open = m_sectionCount - 1;
            } else if (clipOnly && !isShape) {
                CloseOpen(R);
            } else if (neither && !isShape) {
                AddSection(L, L, 2);
                m_open = m_sectionCount - 1;
            }
        }
    }
    m_runStart = R;
}

int32_t RKPolygonRenderer::ClipSections(int32_t)
{
    // Edge pixels of a shape edge that straddles the clip's side reach one
    // pixel past it: every delivered section is cut to the clip intervals.
    // Edges that the float sweep leaves nearly crossed inside a row (far
    // from the origin, or near-parallel) can give sections that overlap or
    // run backwards; each is cut to start where the one before ended.
    int32_t end = m_sections[0].x0;
    for (int32_t i = 0; i < m_sectionCount; ++i) {
        Section& sec = m_sections[size_t(i)];
        if (sec.x0 < end)
            sec.x0 = end;
        if (sec.x1 < sec.x0)
            sec.x1 = sec.x0;
        end = sec.x1;
    }
    // The common case: one clip interval holding every section.
    if (m_clipSpans.size() == 1 && m_sections[0].x0 >= m_clipSpans[0].x0 &&
        m_sections[size_t(m_sectionCount - 1)].x1 <= m_clipSpans[0].x1) {
        bool inside = true;
        for (int32_t i = 0; i < m_sectionCount && inside; ++i)
            inside = m_sections[size_t(i)].x0 >= m_clipSpans[0].x0 && m_sections[size_t(i)].x1 <= m_clipSpans[0].x1;
        if (inside)
            return -1;
    }
    m_delivered.clear();
    size_t c = 0;
    for (int32_t i = 0; i < m_sectionCount; ++i) {
        const Section& s = m_sections[static_cast<size_t>(i)];
        while (c < m_clipSpans.size() && m_clipSpans[c].x1 <= s.x0 && m_clipSpans[c].x1 < s.x1)
            ++c;
        for (size_t j = c; j < m_clipSpans.size() && m_clipSpans[j].x0 <= s.x1; ++j) {
            int32_t a = std::max(s.x0, m_clipSpans[j].x0);
            int32_t b = std::min(s.x1, m_clipSpans[j].x1);
            if (a < b || (a == b && s.x0 == s.x1 && a == s.x0))
                m_delivered.push_back(Section{a, b, s.kind});
        }
    }
    return static_cast<int32_t>(m_delivered.size());
}

void RKPolygonRenderer::DeliverRow(Context* ctx, int32_t row)
{
    if (m_sectionCount == 0)
        return;
    const int32_t count = ClipSections(row);
    m_repeatCount = count;
    if (count != 0)
        Deliver(ctx, row, count);
}

void RKPolygonRenderer::Deliver(Context* ctx, int32_t row, int32_t count)
{
    Section* sections = m_delivered.data();
    if (count < 0) {
        count = m_sectionCount;
        sections = m_sections.data();
    }
    RKGfxSpanLine line{m_coverage.data(), row, sections, count, m_rowLo};
    if (!m_maskBits) {
        if (m_recording)
            Record(line, 0);
        ctx->callback(ctx->user, &line);
        return;
    }
    if (row < m_maskRect.top || row >= m_maskRect.bottom)
        return;
    int32_t xl = std::max(m_maskRect.left, sections[0].x0);
    int32_t xr = std::min(m_maskRect.right, sections[static_cast<size_t>(count - 1)].x1);
    if (xl >= xr)
        return;
    // mask[x - xl] is the mask byte under pixel x.
    const uint8_t* mask = m_maskBits->GetPixelAddress(xl - m_maskOffset->x, row - m_maskOffset->y);
    int32_t previousEnd = xl;
    for (int32_t i = 0; i < count; ++i) {
        const Section& s = sections[static_cast<size_t>(i)];
        if (s.x1 <= xl)
            continue;
        if (s.x0 >= xr)
            break;
        int32_t a = std::max(s.x0, xl);
        int32_t b = std::min(s.x1, xr);
        if (a > previousEnd)
            std::memset(&Cov(previousEnd), 0, static_cast<size_t>(a - previousEnd));
        if (b > a) {
            if (s.kind == 2 || s.kind == 1)
                m_combiner(&Cov(a), mask + (a - xl), b - a, s.kind);
            else
                std::memset(&Cov(a), 0, static_cast<size_t>(b - a));
        }
        previousEnd = std::max(previousEnd, b);
    }
    if (xr > previousEnd)
        std::memset(&Cov(previousEnd), 0, static_cast<size_t>(xr - previousEnd));
    Touch(xl, xr);
    sections[0] = Section{xl, xr, 2};
    line.count = 1;
    ctx->callback(ctx->user, &line);
}

void RKPolygonRenderer::CombineMaskPlain(uint8_t* coverage, const uint8_t* mask, int32_t count, int32_t kind)
{
    if (kind == 2) {
        for (int32_t i = 0; i < count; ++i)
            coverage[i] = static_cast<uint8_t>((uint32_t(coverage[i]) * (255u - mask[i])) >> 8);
    } else {
        for (int32_t i = 0; i < count; ++i)
            coverage[i] = static_cast<uint8_t>(255u - mask[i]);
    }
}

void RKPolygonRenderer::CombineMaskSse2(uint8_t* coverage, const uint8_t* mask, int32_t count, int32_t kind)
{
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    if (kind == 2) {
        for (; i + 8 <= count; i += 8) {
            __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i)), zero);
            __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i));
            __m128i inv = _mm_unpacklo_epi8(_mm_xor_si128(m, ones), zero);
            __m128i r = _mm_srli_epi16(_mm_mullo_epi16(c, inv), 8);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(coverage + i), _mm_packus_epi16(r, zero));
        }
    } else {
        for (; i + 16 <= count; i += 16) {
            __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(coverage + i), _mm_xor_si128(m, ones));
        }
    }
    CombineMaskPlain(coverage + i, mask + i, count - i, kind);
}

void RKPolygonRenderer::RenderMask(PolygonSpanCallback callback, void* user, IRKAlphaSurface* mask,
                                   const RKPoint* offset, const RKGfxDrawRequest* request, uint8_t invert)
{
    if (!callback || !mask || !request)
        return;
    static const RKPoint kNoOffset;
    const RKPoint& off = offset ? *offset : kNoOffset;
    RKGfxRegion region(request->updateRegion);
    RKRect rect = mask->GetRect();
    RKGfxSurfaceLock lock;
    lock.Lock(mask, rect, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return;
    rect.Offset(off.x, off.y);
    region.ClipToRect(rect);
    std::vector<uint8_t> inverted;
    if (invert)
        inverted.resize(static_cast<size_t>(std::max(rect.Width(), 0)));
    for (const RKGfxRegionBand* band = region.GetFirstBand(); band; band = band->GetNext()) {
        int32_t n = band->GetCount();
        if (n <= 0)
            continue;
        if (static_cast<int32_t>(m_sections.size()) < n)
            m_sections.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const RKGfxRegionBand::Interval& v = band->GetInterval(i);
            m_sections[static_cast<size_t>(i)] = Section{v.left, v.right, 2};
        }
        for (int32_t y = band->Top(); y < band->Bottom(); ++y) {
            uint8_t* row = bits->GetPixelAddress(rect.left - off.x, y - off.y);
            RKGfxSpanLine line{row, y, m_sections.data(), n, rect.left};
            if (invert) {
                for (int32_t i = 0; i < n; ++i) {
                    const Section& s = m_sections[static_cast<size_t>(i)];
                    InvertBytes(inverted.data() + (s.x0 - rect.left), row + (s.x0 - rect.left), s.x1 - s.x0);
                }
                line.coverage = inverted.data();
            }
            callback(user, &line);
        }
    }
}

IRKUnknown* RKCreatePolygonRenderer(void*)
{
    return static_cast<IRKPolygonRenderer*>(new RKPolygonRenderer());
}
