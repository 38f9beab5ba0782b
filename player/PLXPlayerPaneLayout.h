#pragma once
// What the outer window asks of the run views laid out in its panes: the
// splitters between panes, their layout, and moves. The run-view manager
// answers; null (no manager) leaves the window to its plain behaviour.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

class RKSysDC;

class PLXPlayerPaneLayout {
public:
    virtual ~PLXPlayerPaneLayout() = default;
    // True over a splitter (and the sizing cursor is set).
    virtual bool HitTestSplitter(int32_t x, int32_t y) = 0;
    virtual bool BeginSplitterDrag(int32_t x, int32_t y) = 0;
    virtual void DragSplitter(int32_t x, int32_t y) = 0;
    virtual void EndSplitterDrag(int32_t x, int32_t y) = 0;
    virtual void NotifyMoved() = 0;
    virtual void LayOutPanes() = 0;
    // The client area the panes cover.
    virtual RKSysRect GetPanesRect() = 0;
    virtual void DrawSplitters(RKSysDC& dc) = 0;
};
