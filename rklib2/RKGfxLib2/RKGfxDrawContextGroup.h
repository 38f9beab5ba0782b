#pragma once
// The draw context that holds others: children ordered by depth (the head is
// the back-most), a composition mode (straight onto the target, or through a
// buffer surface of its own, possibly transformed), the dirty areas of that
// buffer, and the drawing pass that hands every child what it must paint.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceOwner.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/RKGfxRectSet.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKList.h"

class RKGfxDrawRequest;

class RKGfxDrawContextGroup : public RKGfxDrawContext,
                              public virtual IRKGfxDrawContextParent,
                              public virtual IRKGfxDrawContextGroup,
                              public virtual IRKGfxSurfaceOwner,
                              public virtual IRKGfxObjectSizeNotify {
public:
    // The rectangle standing for everything in a dirty set.
    static constexpr int32_t kWhole = 134217727;
    // The widest and tallest buffer a group makes.
    static constexpr int32_t kMaxBufferSide = 16384;

    RKGfxDrawContextGroup(IRKGfxDrawContextParent* parent, IRKGfxSession* session, bool mostDerived = true);
    ~RKGfxDrawContextGroup() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Draw context operations replaced here.
    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override;
    void Close() override;
    void SetDepth(int16_t depth, bool invalidate) override { RKGfxDrawContext::SetDepth(depth, invalidate); }
    void InvalidateDeviceRegion(const RKGfxRegion& region) override;
    void GetBounds(RKRect& out) override;
    void ReleaseSurfaces(uint32_t flags) override;
    void Offset(const RKPoint& point) override;
    void OnTransformChanged(uint32_t changes) override;
    void Update(uint32_t flags) override;
    RKGfxTransformChain* GetFullTransformChain() override;
    void SetTransform(const RKGfxTransform& transform) override;
    virtual void PrepareBuffer();
    virtual void CompositeBuffer(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                 const RKGfxDrawRequest& request);

    // IRKGfxDrawContextParent
    void RemoveChild(IRKGfxDrawContext* child) override;
    void AddChild(IRKGfxDrawContext* child) override;
    void MoveChildAbove(IRKGfxDrawContext* child, IRKGfxDrawContext* other) override;
    void MoveChildBelow(IRKGfxDrawContext* child, IRKGfxDrawContext* other) override;
    void OnChildTransformChanged(IRKGfxDrawContext* child) override;
    void InvalidateFromChild(const RKGfxRegion& region, IRKGfxDrawContext* child, bool force) override;
    void HoldInvalidation(bool hold) override;
    void RequestRecomposite(IRKGfxDrawContext* requester, bool propagate) override;
    bool GetClipRect(RKRect& out) override;

    // IRKGfxDrawContextGroup
    void* GetFirstChildPosition() override { return m_children.GetHeadPosition(); }
    IRKGfxDrawContext* GetNextChild(void*& position) override;
    IRKGfxDrawContext* GetChildAbove(IRKGfxDrawContext* child) override;
    IRKGfxDrawContext* GetChildBelow(IRKGfxDrawContext* child) override;
    void AddChildBehind(IRKGfxDrawContext* child) override;
    void AttachChild(IRKGfxDrawContext* child) override { AddChild(child); }
    void ReplaceChild(IRKGfxDrawContext* oldChild, IRKGfxDrawContext* newChild) override;
    bool CreateChildAndQuery(RKREFCLSID clsid, RKREFIID iid, void** out) override;
    bool CreateChildContext(RKREFCLSID clsid, RKInterfacePtr<IRKGfxDrawContext>* out) override;
    void SetMode(int32_t mode) override;
    int32_t GetMode() override { return m_mode; }
    void SetSizeSource(IRKGfxGetObjectSize* source) override;
    void SetOpacity(uint8_t opacity) override;
    uint8_t GetOpacity() override { return m_opacity; }
    void RenderBuffer() override;
    bool AlphaOverlaps(IRKGfxDrawContextGroup* other) override;
    void BeginBackgroundCopy() override;
    void EndBackgroundCopy() override;
    void SetAnimationMode() override;
    void ClearAnimationMode() override;
    void CreateSecondSurface() override;
    void ReleaseSecondSurface() override;
    void SetNoAlphaFill(bool off) override;
    void SetBanding(bool on, int32_t bandHeight, int32_t bandIndex) override;

    // IRKGfxSurfaceOwner
    void GetSurface(RKInterfacePtr<IRKGfxSurface>& out) override;
    void GetSurfaceCopy(RKInterfacePtr<IRKGfxSurface>& out) override { GetSurface(out); }
    void GetSecondSurface(RKInterfacePtr<IRKGfxSurface>& out) override;
    void GetSecondSurfaceCopy(RKInterfacePtr<IRKGfxSurface>& out) override { GetSecondSurface(out); }

    // IRKGfxObjectSizeNotify
    void OnObjectSizeChanged(IRKGfxGetObjectSize* source) override;

    // The drawing pass.
    void RedrawBuffer(const RKGfxRegion& region, bool exact);
    void RedrawTransformedBuffer();
    void UpdateSecondSurface(const RKGfxRegion* region);

    // For owners and tests.
    RKGfxRectSet& DirtySet() { return m_dirty; }
    bool DirtyIsEmpty() const;
    const RKRect& GetContentRect();
    const RKRect& GetClipRectangle();
    uint32_t GetChildrenSummary() const { return m_summary; }
    int32_t GetAnimationCount() const { return m_animationCount; }
    int32_t GetBackgroundCopies() const { return m_backgroundCopies; }
    bool IsRebuildMarked() const { return m_rebuild; }
    bool AreRectsStale() const { return m_rectsStale; }
    void MarkRebuild() { m_rebuild = true; }
    IRKGfxSurface* GetSurfacePointer() const { return m_surface.Get(); }
    const RKGfxRegion& GetSecondStaleRegion() const { return m_secondStale; }
    bool IsBufferedMode() const { return m_mode == RKGfxGroupBuffered || m_mode == RKGfxGroupBufferedClipped; }
    bool IsTransformedMode() const { return m_mode == RKGfxGroupTransformed || m_mode == RKGfxGroupTransformedClipped; }
    bool IsClippedMode() const { return m_mode == 1 || m_mode == 3 || m_mode == 5; }
    // For tests: draw-list passes and draws walk every child, not only the
    // ones the index names.
    void SetPlainDrawWalk(bool plain) { m_plainDrawWalk = plain; }
    // The nearest group above this one (none at the root).
    RKInterfacePtr<IRKGfxDrawContextGroup> GetAncestorGroup();

protected:
    void FillDirtyWhole();
    void OffsetDirty(int32_t dx, int32_t dy);
    // With changed set, only the children noted since the last count are
    // counted again, where that gives what a count of all would.
    void RecomputeRects(bool changed = false);
    void EnsureRects();
    // A child's bounds may have changed (null: any child's, or the group's
    // own); stale says the rectangles must be counted before they are next read.
    void NoteBoundsChanged(IRKGfxDrawContext* child, bool stale = true);
    // A counted child leaves the group.
    void NoteChildLeaving(IRKGfxDrawContext* child);
    bool CountChangedChildren();
    void CountAllChildren();
    void FinishRects(const RKRect& oldContent);
    void Recomposite(bool propagate);
    void MarkRectsStale();
    RKPoint ComputeOrigin();
    void RebuildLinks();
    void LinkNode(RKList<IRKGfxDrawContext*>::Position p);
    void UnlinkNode(RKList<IRKGfxDrawContext*>::Position p);
    // A child leaving the list is no longer kept in the index.
    void ForgetSlot(IRKGfxDrawContext* child);
    // The child's place in the list, through the index where it is current.
    RKList<IRKGfxDrawContext*>::Position FindNode(IRKGfxDrawContext* child);
    // What of a sibling an invalidation below it must look at.
    static RKRect CoverKey(const RKGfxDrawContextState* s);
    void TakeChild(IRKGfxDrawContext* child);
    // The children drawn into the buffer over the region; a lost surface of its
    // own marks the buffer for rebuilding and the region dirty again.
    void DrawIntoBuffer(const RKGfxRegion& work);
    static RKGfxDrawContextState* StateOf(IRKGfxDrawContext* child) { return child->AccessDrawState(0); }
    void PrepareDrawList(const RKGfxRegion& update, const RKGfxRegion* layer1, const RKGfxRegion* layer2);
    void AssignRegions(RKGfxDrawContextState* start, const RKGfxRegion& region, bool first, const RKGfxRegion* layer1,
                       const RKGfxRegion* layer2);
    // Whether a child visited in this pass can still be given any of what is
    // left to draw (an opaque one whose coverage fills its bounds cannot).
    bool MayDrawBelowItsCover(RKGfxDrawContextState* s);
    // What the index keeps for a child just visited in a draw-list pass.
    RKRect DrawKey(const RKGfxDrawContextState* s) const;
    // Empties the regions of the children given some in the last pass.
    void ClearGivenRegions();
    void NoteGivenRegion(RKGfxDrawContextState* s);
    // What the summary reads of a child, for the index.
    static uint8_t SumBitsOf(const RKGfxDrawContextState* s, int64_t quarter);
    // The summary from the index where it holds every child's part (false:
    // the children must be walked).
    bool SummaryFromIndex(uint32_t flags, int64_t quarter, bool wantCoverage, int32_t& counted, bool& drawThrough,
                          bool& appliesOpacity);
    void DrawChildren(IRKGfxDrawTarget* target, const RKGfxRegion& update);
    void ClearBackground(IRKGfxDrawTarget* target, const RKGfxRegion& region);
    void CopyBackground(const RKGfxRegion& region, IRKGfxDrawTarget* target);
    void AlphaFill(const RKGfxRegion& region);
    void DrawDirect(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request);
    bool IsDrawThrough() const { return (m_summary & 0x02) != 0; }
    // Whether a lost-surface exception names one of this group's surfaces.
    bool NamesOwnSurface(const IRKGfxSurface* surface) const;

    RKList<IRKGfxDrawContext*> m_children;
    // Who is in m_children: spares the list walk when a new child is added,
    // which over a page of children would be quadratic.
    std::unordered_set<IRKGfxDrawContext*> m_members;
    // The children in list order with their cover rectangles; current while
    // the links are (m_listChanged false).
    RKGfxCoverIndex m_index;
    // Counts changes of the index's order, so that a walk can tell when a
    // child it brought up to date changed the list under it.
    uint32_t m_indexEpoch = 0;
    // Slots of children gone since the index was last made.
    int32_t m_emptySlots = 0;
    int32_t m_mode = RKGfxGroupDirect;
    RKInterfacePtr<IRKGfxGetObjectSize> m_sizeSource;
    bool m_rectsStale = true;
    // The rectangles must be counted from every child again; otherwise they
    // are the union of the object area and each child's counted bounds, and
    // m_recount holds the children to count again.
    bool m_countAll = true;
    std::vector<IRKGfxDrawContext*> m_recount;
    // Clipping, the group last counted all its children and found only
    // groups, and none but groups joined since (the mode unchanged).
    bool m_onlyGroupsClipped = false;
    bool m_originStale = true;
    bool m_rebuild = true;
    RKPoint m_origin;
    // How far the origin moved since the buffer was last sized.
    RKPoint m_pendingShift;
    // The buffer's pixels cannot be trusted (the origin went out of range).
    bool m_redrawAll = false;
    RKInterfacePtr<IRKGfxSurface> m_surface;
    RKGfxTransformChain* m_ownChain = nullptr;
    RKGfxRectSet m_dirty;
    uint8_t m_opacity = 255;
    RKRect m_clipRect;
    RKRect m_contentRect;
    bool m_listChanged = true;
    // Numbers the draw-list passes: a child's bounds are read once a pass.
    uint32_t m_drawListPass = 0;
    // The children visited so far in this pass, front to back, that may still
    // draw below their own coverage.
    std::vector<RKGfxDrawContextState*> m_passAbove;
    bool m_plainDrawWalk = false;
    // The index holds each child's part of the summary as last read, for
    // the quarter of the group's area it was read against.
    bool m_sumValid = false;
    int64_t m_sumQuarter = 0;
    // The slots the current draw-list pass visited through the index.
    std::vector<uint32_t> m_passVisited;
    int32_t m_backgroundCopies = 0;
    uint32_t m_summary = 0;
    RKInterfacePtr<IRKGfxSurface> m_secondSurface;
    RKGfxRegion m_secondStale;
    int32_t m_holds = 0;
    RKGfxRegion m_held;
    void MarkFromChild(const RKGfxRegion& region);
    int32_t m_animationCount = 0;
    bool m_noAlphaFill = false;
    bool m_bandMode = false;
    int32_t m_bandHeight = 0;
    int32_t m_bandIndex = 0;
    RKGfxObjectRect m_objectArea;
    RKGfxTransformChain m_identityChain;
    bool m_destroying = false;
    // What the current pass took out of the dirty set (put back when the
    // buffer turns out to be lost).
    RKGfxRegion m_takenFromDirty;
};
