#pragma once
// One running transition. It stands in its group's parent in place of the
// group (through a draw-context host), keeps the outgoing picture, and on
// every frame composes the outgoing and the incoming picture through its
// blocks; it keeps the transition's eased clock.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextClient.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextParent.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKTransitionSession : public RKUnknown,
                            public virtual IRKTransitionSession,
                            public virtual IRKGfxDrawContextClient,
                            public virtual IRKGfxDrawContextParent {
public:
    RKTransitionSession() = default;
    ~RKTransitionSession() override;
    RKTransitionSession(const RKTransitionSession&) = delete;
    RKTransitionSession& operator=(const RKTransitionSession&) = delete;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKTransitionSession
    void Start(IRKGfxDrawContextGroup* group, IRKGfxSurface* oldPicture, uint32_t durationMs, int32_t kind,
               IRKUnknown* owner, int32_t background, const RKRect* rect, bool clipToRect, bool noOldPicture,
               int32_t easing) override;
    void AttachDrawContext(IRKGfxDrawContextGroup* group, IRKGfxSurface* oldPicture, bool noOldPicture,
                           int32_t kind) override;
    void End() override;
    bool Update(uint32_t now) override;
    bool NeedsRedraw() override { return m_needsRedraw; }
    void AddBlock(IRKTransitionBlock* block) override;
    void InvalidateRect(const RKRect& rect) override;
    uint32_t GetDuration() override { return m_duration; }
    int32_t GetKind() override { return m_kind; }
    void SetKind(int32_t kind) override;
    IRKGfxDrawContextHost* GetDrawContextHost() override { return m_host.Get(); }
    int32_t GetOpacity() override { return m_opacity; }
    IRKGfxSurface* GetOldPicture(RKInterfacePtr<IRKGfxSurface>& out) override;
    IRKAlphaSurface* GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& out) override;

    // IRKGfxDrawContextClient: the host's calls.
    void GetBounds(RKRect& out) override;
    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override;
    void UpdateDrawState(RKGfxDrawContextState& state) override;
    void Detach() override { End(); }
    void ReleaseSurfaces(uint32_t flags) override;
    void OnTransformChanged(uint32_t changes) override;

    // IRKGfxDrawContextParent: the group's calls.
    void RemoveChild(IRKGfxDrawContext*) override {}
    void AddChild(IRKGfxDrawContext*) override {}
    void MoveChildAbove(IRKGfxDrawContext*, IRKGfxDrawContext*) override {}
    void MoveChildBelow(IRKGfxDrawContext*, IRKGfxDrawContext*) override {}
    void OnChildTransformChanged(IRKGfxDrawContext*) override {}
    void InvalidateFromChild(const RKGfxRegion& region, IRKGfxDrawContext* child, bool force) override;
    void RequestRecomposite(IRKGfxDrawContext* requester, bool propagate) override;
    bool GetClipRect(RKRect&) override { return false; }

    // For tests: the easing and clock.
    int32_t GetEasing() const { return m_easing; }
    const RKRect& GetTransitionRect() const { return m_transitionRect; }
    size_t GetBlockCount() const { return m_blocks.size(); }

private:
    void DetachGroup();
    void CheckSize();
    // The time handed to the blocks for an Update at now.
    uint32_t BlockTime(uint32_t now);
    RKRect CurrentSurfaceRect();
    // The group's drawing, its alternate surface first when asked.
    RKInterfacePtr<IRKGfxSurface> GroupPicture(bool alternateFirst);
    RKInterfacePtr<IRKGfxSurface> RootPicture(IRKGfxDrawTarget* target, const RKGfxRegion& clip);
    RKInterfacePtr<IRKGfxSurface> CopyOfTarget(IRKGfxDrawTarget* target, const RKGfxRegion& clip);
    void DrawFrame(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request);
    // The frame composed in a surface of the session's, then copied on.
    bool DrawThroughScratch(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request);

    RKInterfacePtr<IRKGfxDrawContextHost> m_host;
    RKInterfacePtr<IRKGfxDrawContextGroup> m_group;
    RKInterfacePtr<IRKGfxSurface> m_oldPicture;
    RKInterfacePtr<IRKGfxSurface> m_oldPictureCopy;
    RKRect m_surfaceRect;
    RKRect m_transitionRect;
    int32_t m_easing = 1;
    uint32_t m_startTime = 0xFFFFFFFFu;
    uint32_t m_duration = 0;
    uint32_t m_elapsed = 0;
    int32_t m_kind = 1;
    std::vector<RKInterfacePtr<IRKTransitionBlock>> m_blocks;
    int32_t m_savedAnimationMode = 0;
    int32_t m_background = -1;
    RKInterfacePtr<IRKUnknown> m_owner;
    bool m_ending = false;
    bool m_needsRedraw = false;
    bool m_clipToRect = false;
    int32_t m_opacity = 255;
    bool m_noOldPicture = false;
    RKRect m_firstRect;
    RKInterfacePtr<IRKAlphaSurface> m_alphaSurface;
    RKRect m_alphaRect;
    // An eased run that reached its duration: the next step passes it.
    bool m_reachedEnd = false;
    // The group is the root of its tree: the host stands among its children.
    RKRect m_rootBounds;
    std::vector<RKInterfacePtr<IRKGfxDrawContext>> m_bufferedUnder;
    // What the host covers of them: the rectangle given to Start, else all.
    RKRect m_coverRect{0, 0, -1, -1};
    bool m_hostInGroup = false;
    RKInterfacePtr<IRKGfxSurface> m_incomingCopy;
    RKInterfacePtr<IRKGfxSurface> m_scratch;
    bool m_forwarding = false;
};

IRKUnknown* RKCreateTransitionSession(void*);
