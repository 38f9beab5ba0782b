#pragma once
// Anti-aliased scan-line rendering with exact-area coverage per pixel in x
// and piecewise in y: each row is cut into pieces at vertices and crossings,
// and every pixel gets the area inside the shape weighted by piece height.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "draw/RKPolygonRenderBase.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

class RKPolygonRenderer : public RKPolygonRenderBase, public virtual IRKPolygonRenderer {
public:
    // Work is kept within this distance of the origin (pixels): an infinite
    // clip must not ask for an unbounded coverage row.
    static constexpr int32_t kExtent = 1 << 18;
    // Pixels of the coverage row on each side of the bounds.
    static constexpr int32_t kMargin = 1000;

    // The row combiner of a masked render: applies the mask row m (m[x] is
    // the byte under pixel x0 + x) to count coverage bytes of kind 1 or 2.
    using MaskCombiner = void (*)(uint8_t* coverage, const uint8_t* mask, int32_t count, int32_t kind);

    RKPolygonRenderer();
    ~RKPolygonRenderer() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void RenderPolygon(PolygonSpanCallback callback, void* user, IRKPolygon* polygon,
                       const RKGfxTransformChain* transform, const RKGfxDrawRequest* request, uint8_t winding,
                       uint8_t reserved, uint8_t wholeClip, IRKAlphaSurface* mask, const RKPoint* maskOffset) override;
    void RenderMask(PolygonSpanCallback callback, void* user, IRKAlphaSurface* mask, const RKPoint* offset,
                    const RKGfxDrawRequest* request, uint8_t invert) override;

    bool StepEdges(const int32_t* kind, const float* y, const float* step, void* context) override;
    void ProcessEdge(PolygonEdge* edge, const float* step, const int32_t* kind, void* context) override;
    bool RepeatRow(float y, void* context) override;
    void EndRepeats(void* context) override;

    static void CombineMaskPlain(uint8_t* coverage, const uint8_t* mask, int32_t count, int32_t kind);
    static void CombineMaskSse2(uint8_t* coverage, const uint8_t* mask, int32_t count, int32_t kind);
    MaskCombiner GetCombiner() const { return m_combiner; }
    // Whether a clip of one rectangle well clear of the shape is stepped as
    // its two sides around the shape's edges instead of through the sweep
    // (the same rows either way; off only to compare the two).
    static void SetOuterClipShortcut(bool on);
    // Whether a render met before (the same edges after the transform, the
    // same clip and rules, no mask) hands on the rows it recorded instead of
    // sweeping again: the same calls with the same bytes either way (off
    // only to compare the two).
    static void SetRowCache(bool on);

    struct Context {
        int32_t fillRule;
        void* user;
        PolygonSpanCallback callback;
        float scale;
        int32_t fullWeight;
        int32_t stepWeight;
        // The callback's form for many rows of one line, when it has one.
        RKGfxLineRowsCallback rowsCallback = nullptr;
    };

private:
    // The rows one render handed on, in order: rows 0 for a line call,
    // else a rows call; bytes are the coverage row's from byteX.
    struct CachedLine {
        // Row, rows, and the bytes at byteAt for count pixels from x.
        RKGfxWindowLine at;
        // Kept as a window: no spans.
        bool window;
        uint32_t spanAt;
        int32_t spanCount;
    };
    struct CachedRender {
        uint64_t hash = 0;
        std::vector<uint32_t> key;
        std::vector<CachedLine> lines;
        std::vector<RKGfxSpan> spans;
        std::vector<uint8_t> bytes;
        uint64_t lastUse = 0;
        // Every line a window: the coverage row is not read.
        bool windowsOnly = true;
        size_t Size() const
        {
            return key.size() * 4 + lines.size() * sizeof(CachedLine) + spans.size() * sizeof(RKGfxSpan) +
                   bytes.size();
        }
    };
    void MakeCacheKey(int32_t edgeCount, uint8_t winding, uint8_t reserved, uint8_t wholeClip, bool rowsForm,
                      void* user);
    void Record(const RKGfxSpanLine& line, int32_t rows);
    // Records the line as a window; false when its spans cannot be one.
    bool RecordWindow(const RKGfxSpanLine& line, int32_t rows);
    void Replay(const CachedRender& entry, Context* context);
    void Keep(CachedRender&& entry);

    uint8_t& Cov(int32_t x) { return m_coverage[static_cast<size_t>(x - m_rowLo)]; }
    void Touch(int32_t lo, int32_t hi);
    void AddPixel(int32_t x, int32_t value);
    void AddSection(int32_t x0, int32_t x1, int32_t kind);
    void CloseOpen(int32_t x1);
    void EdgePixels(PolygonEdge* edge, float step, double lraw, double rraw, float dx, float xb, bool entering);
    void DeliverRow(Context* context, int32_t row);
    // The clip rectangle's left side, met before every shape edge of a
    // step, and its right side, met after them.
    void OuterClipLeft(int32_t kind);
    void OuterClipRight(const float* step, const int32_t* kind, void* context);
    // Hands count sections (-1: every section as it stands) to the callback.
    void Deliver(Context* context, int32_t row, int32_t count);
    // The sections cut to the clip in the delivered list; -1 when every
    // section already lies inside it.
    int32_t ClipSections(int32_t row);

    // Repeated rows not yet handed on: rows m_pendingRow and on.
    int32_t m_pendingRow = 0;
    int32_t m_pendingRows = 0;
    std::vector<uint8_t> m_coverage;
    int32_t m_rowLo = 0;
    int32_t m_rowHi = 0;
    int32_t m_dirtyLo = 0;
    int32_t m_dirtyHi = 0;
    int32_t m_lastEdgeCount = 0;
    float m_carried = 0.0f;
    int32_t m_rowWeight = 0;
    uint8_t m_reserved = 0;
    uint8_t m_inShape = 0;
    uint8_t m_inClip = 0;
    uint8_t m_prevShape = 0;
    uint8_t m_prevClip = 0;
    uint8_t m_inBoth = 0;
    int32_t m_runStart = 0;
    int32_t m_open = -1;
    int32_t m_stepWeight = 0;
    RKGfxRegion m_region;
    // Clip intervals met in the step that completes a row.
    std::vector<RKGfxSpan> m_clipSpans;
    int32_t m_clipStart = 0;
    std::vector<RKGfxSpan> m_delivered;
    int32_t m_repeatCount = 0; // what ClipSections gave for the last row delivered
    std::vector<uint8_t> m_overlap; // the bytes two edges of a run share, before the second
    RKGfxPixelBuffer* m_maskBits = nullptr;
    RKRect m_maskRect;
    const RKPoint* m_maskOffset = nullptr;
    MaskCombiner m_combiner;
    uint8_t m_outerClip = 0;
    int32_t m_outerLeft = 0;
    int32_t m_outerRight = 0;
    int32_t m_outerRightEdge = 0; // the clip's right side in the edge table
    std::vector<uint32_t> m_key;
    uint64_t m_keyHash = 0;
    std::vector<CachedRender> m_cache;
    // Each recording's place in m_cache by its hash.
    std::unordered_map<uint64_t, size_t> m_cacheAt;
    size_t m_cacheBytes = 0;
    uint64_t m_useClock = 0;
    // Keys met once, not yet recorded: a shape is kept from its second render.
    std::vector<uint64_t> m_seen;
    std::unordered_set<uint64_t> m_seenSet;
    size_t m_seenNext = 0;
    CachedRender* m_recording = nullptr;
    // The callback's window form, when it has one: recorded lines are kept
    // and handed on as windows.
    const RKGfxLineWindowForm* m_window = nullptr;
    // A line's window as made, before its pieces are kept.
    std::vector<uint8_t> m_windowBytes;
    void* m_user = nullptr;
    bool m_recordFailed = false;
};

// The drawing module's creator of a new renderer.
IRKUnknown* RKCreatePolygonRenderer(void* argument);
