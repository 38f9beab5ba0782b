#pragma once
// One node of the tree that divides the main window into panes: a view
// (a pane showing pages, by view number) or a grid of rows x columns of
// child nodes, each with its own size rule.
#include <cstdint>
#include <memory>

class RKFolderFile;

class PLXViewLayout {
public:
    static constexpr uint32_t kGrid = 0x1;
    static constexpr uint32_t kView = 0x2;
    static constexpr uint32_t kVerticalSplitter = 0x1000;
    static constexpr uint32_t kVerticalSplitterMoves = 0x2000;
    static constexpr uint32_t kHorizontalSplitter = 0x4000;
    static constexpr uint32_t kHorizontalSplitterMoves = 0x8000;
    static constexpr uint32_t kNewFlags = 0x3A2;
    // Damaged data, not a real layout: deeper trees or bigger grids are refused.
    static constexpr int32_t kMaxDepth = 32;

    PLXViewLayout() = default;
    PLXViewLayout(const PLXViewLayout& other) { CopyFrom(other, true); }
    PLXViewLayout& operator=(const PLXViewLayout&) = delete;
    ~PLXViewLayout() { DeleteChildren(); }

    void DeleteChildren();
    void CopyFrom(const PLXViewLayout& other, bool withChildren);

    void SetFlags(uint32_t flags);
    void SetSize(int16_t width, int16_t height)
    {
        m_width = width;
        m_height = height;
    }
    void SetViewNumber(int16_t number) { m_viewNumber = number; }
    void SetGrid(int16_t rows, int16_t columns);

    uint32_t GetFlags() const { return m_flags; }
    int16_t GetWidth() const { return m_width; }
    int16_t GetHeight() const { return m_height; }
    int16_t GetViewNumber() const { return m_viewNumber; }
    int16_t GetRows() const { return m_rows; }
    int16_t GetColumns() const { return m_columns; }
    PLXViewLayout* GetParent() const { return m_parent; }
    bool IsGrid() const { return (m_flags & kGrid) != 0; }
    bool IsView() const { return (m_flags & kView) != 0; }
    // Child (row, column), or null.
    PLXViewLayout* GetChild(int32_t row, int32_t column) const;

    int32_t CountViews() const;
    bool WantsVerticalSplitter() const;
    bool AllowsVerticalSplitterMove() const;
    bool WantsHorizontalSplitter() const;
    bool AllowsHorizontalSplitterMove() const;

    // The node and its children in their stored form (the caller opens the
    // record). A grid with more cells than the record can hold, or one
    // nested past kMaxDepth, raises the non-fatal failure of damaged data.
    void Read(RKFolderFile& file) { Read(file, 0); }
    void Write(RKFolderFile& file) const;

private:
    void Read(RKFolderFile& file, int32_t depth);
    int32_t CellCount() const { return m_rows > 0 && m_columns > 0 ? int32_t(m_rows) * m_columns : 0; }

    uint32_t m_flags = kNewFlags;
    int16_t m_width = 100;
    int16_t m_height = 100;
    PLXViewLayout* m_parent = nullptr;
    int16_t m_rows = 0;
    int16_t m_columns = 0;
    std::unique_ptr<std::unique_ptr<PLXViewLayout>[]> m_children;
    int16_t m_viewNumber = -2;
};
