#include "PLXCommon/Objects/PLXViewLayout.h"

#include "PLXCommon/Files/PLXRecordBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXViewLayoutFields {

template <class T>
T ReadOr(RKFolderFile& file, T missing)
{
    uint8_t b[sizeof(T)];
    try {
        file.Read(b, sizeof(T));
    } catch (const RKFileNonFatalException&) {
        return missing;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= uint32_t(b[i]) << (8 * i);
    return T(v);
}

template <class T>
void Put(RKFolderFile& file, T value)
{
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = uint8_t(uint32_t(value) >> (8 * i));
    file.Write(b, sizeof(T));
}

} // namespace PLXViewLayoutFields

void PLXViewLayout::DeleteChildren()
{
    if (!IsGrid() && !m_children)
        return;
    m_children.reset();
    m_rows = 0;
    m_columns = 0;
}

void PLXViewLayout::CopyFrom(const PLXViewLayout& other, bool withChildren)
{
    if (&other == this)
        return;
    m_children.reset();
    m_flags = other.m_flags;
    m_width = other.m_width;
    m_height = other.m_height;
    m_viewNumber = other.IsView() ? other.m_viewNumber : -2;
    if (other.IsGrid()) {
        m_rows = other.m_rows;
        m_columns = other.m_columns;
        int32_t cells = CellCount();
        if (cells > 0) {
            m_children = std::make_unique<std::unique_ptr<PLXViewLayout>[]>(size_t(cells));
            if (withChildren) {
                for (int32_t i = 0; i < cells && other.m_children; ++i) {
                    if (!other.m_children[i])
                        continue;
                    m_children[i] = std::make_unique<PLXViewLayout>(*other.m_children[i]);
                    m_children[i]->m_parent = this;
                }
            }
        }
    } else {
        m_rows = 0;
        m_columns = 0;
    }
}

void PLXViewLayout::SetFlags(uint32_t flags)
{
    if (flags & kView)
        DeleteChildren();
    m_flags = flags;
}

void PLXViewLayout::SetGrid(int16_t rows, int16_t columns)
{
    m_children.reset();
    m_rows = rows;
    m_columns = columns;
    int32_t cells = CellCount();
    if (cells <= 0)
        return;
    m_children = std::make_unique<std::unique_ptr<PLXViewLayout>[]>(size_t(cells));
    for (int32_t i = 0; i < cells; ++i) {
        m_children[i] = std::make_unique<PLXViewLayout>();
        m_children[i]->m_parent = this;
    }
}

PLXViewLayout* PLXViewLayout::GetChild(int32_t row, int32_t column) const
{
    if (!m_children || row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return nullptr;
    return m_children[size_t(column + row * m_columns)].get();
}

int32_t PLXViewLayout::CountViews() const
{
    if (IsView())
        return 1;
    if (!IsGrid())
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < CellCount() && m_children; ++i)
        if (m_children[i])
            n += m_children[i]->CountViews();
    return n;
}

bool PLXViewLayout::WantsVerticalSplitter() const
{
    if (IsView())
        return (m_flags & kVerticalSplitter) != 0;
    if (!IsGrid())
        return false;
    for (int32_t c = 0; c < m_columns; ++c)
        if (PLXViewLayout* child = GetChild(0, c); child && child->WantsVerticalSplitter())
            return true;
    return false;
}

bool PLXViewLayout::AllowsVerticalSplitterMove() const
{
    if (IsView())
        return (m_flags & kVerticalSplitterMoves) != 0;
    if (!IsGrid())
        return false;
    for (int32_t c = 0; c < m_columns; ++c) {
        PLXViewLayout* child = GetChild(0, c);
        if (!child || !child->AllowsVerticalSplitterMove())
            return false;
    }
    return true;
}

bool PLXViewLayout::WantsHorizontalSplitter() const
{
    if (IsView())
        return (m_flags & kHorizontalSplitter) != 0;
    if (!IsGrid())
        return false;
    for (int32_t r = 0; r < m_rows; ++r)
        if (PLXViewLayout* child = GetChild(r, 0); child && child->WantsHorizontalSplitter())
            return true;
    return false;
}

bool PLXViewLayout::AllowsHorizontalSplitterMove() const
{
    if (IsView())
        return (m_flags & kHorizontalSplitterMoves) != 0;
    if (!IsGrid())
        return false;
    for (int32_t r = 0; r < m_rows; ++r)
        if (PLXViewLayout* child = GetChild(r, 0); child && child->AllowsHorizontalSplitterMove())
            return true;
    return false;
}

void PLXViewLayout::Read(RKFolderFile& file, int32_t depth)
{
    using PLXViewLayoutFields::ReadOr;
    if (depth > kMaxDepth)
        throw RKFileNonFatalException("view layout nested too deep");
    m_children.reset();
    m_rows = 0;
    m_columns = 0;
    m_flags = ReadOr<uint32_t>(file, 0);
    m_width = ReadOr<int16_t>(file, 100);
    m_height = ReadOr<int16_t>(file, 100);
    m_viewNumber = -2;
    if (m_flags & kView)
        m_viewNumber = ReadOr<int16_t>(file, -2);
    if (!(m_flags & kGrid))
        return;
    m_rows = ReadOr<int16_t>(file, 0);
    m_columns = ReadOr<int16_t>(file, 0);
    int32_t cells = CellCount();
    if (cells <= 0)
        return;
    // Every cell stores at least its flags.
    if (!PLXRecordBytes::CanHold(file, uint64_t(cells), 4))
        throw RKFileNonFatalException("view layout grid larger than its record");
    m_children = std::make_unique<std::unique_ptr<PLXViewLayout>[]>(size_t(cells));
    for (int32_t i = 0; i < cells; ++i) {
        m_children[i] = std::make_unique<PLXViewLayout>();
        m_children[i]->Read(file, depth + 1);
    }
}

void PLXViewLayout::Write(RKFolderFile& file) const
{
    using PLXViewLayoutFields::Put;
    Put<uint32_t>(file, m_flags);
    Put<int16_t>(file, m_width);
    Put<int16_t>(file, m_height);
    if (m_flags & kView)
        Put<int16_t>(file, m_viewNumber);
    if (m_flags & kGrid) {
        Put<int16_t>(file, m_rows);
        Put<int16_t>(file, m_columns);
        for (int32_t i = 0; i < CellCount(); ++i) {
            if (m_children && m_children[i])
                m_children[i]->Write(file);
            else
                PLXViewLayout().Write(file);
        }
    }
}
