#include "imagefilters/FilterDib.h"

#include <atomic>
#include <cstring>

#include "imagefilters/FilterParams.h"

namespace FilterDibLocal {
std::atomic<uint64_t> maxImageBytes{uint64_t(1) << 30};
} // namespace FilterDibLocal

uint64_t FilterMaxImageBytes()
{
    return FilterDibLocal::maxImageBytes.load(std::memory_order_relaxed);
}

void FilterSetMaxImageBytes(uint64_t bytes)
{
    FilterDibLocal::maxImageBytes.store(bytes, std::memory_order_relaxed);
}

bool FilterPlanDib(uint32_t width, uint32_t height, uint16_t bitCount, uint32_t colours, FilterDibLayout& layout)
{
    uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    uint64_t offset = 40 + uint64_t(colours) * 4;
    uint64_t total = offset + stride * height;
    if (total > FilterMaxImageBytes())
        return false;
    layout.width = width;
    layout.height = height;
    layout.bitCount = bitCount;
    layout.colours = colours;
    layout.stride = static_cast<size_t>(stride);
    layout.bitsOffset = static_cast<size_t>(offset);
    layout.totalSize = static_cast<size_t>(total);
    return true;
}

namespace {

RKSysHGLOBAL AllocDib(const FilterDibLayout& layout, uint32_t coloursUsed, uint8_t** base, bool zeroRows)
{
    RKSysHGLOBAL dib = RKSysGlobalAlloc(zeroRows ? RK_GHND : RK_GMEM_MOVEABLE, layout.totalSize);
    if (!dib)
        return nullptr;
    auto* bytes = static_cast<uint8_t*>(RKSysGlobalLock(dib));
    if (!bytes) {
        RKSysGlobalFree(dib);
        return nullptr;
    }
    if (!zeroRows) {
        const size_t rowsEnd = layout.bitsOffset + layout.stride * layout.height;
        std::memset(bytes, 0, layout.bitsOffset < layout.totalSize ? layout.bitsOffset : layout.totalSize);
        if (rowsEnd < layout.totalSize)
            std::memset(bytes + rowsEnd, 0, layout.totalSize - rowsEnd);
    }
    RKSysBitmapInfoHeader header{};
    header.biSize = 40;
    header.biWidth = static_cast<int32_t>(layout.width);
    header.biHeight = static_cast<int32_t>(layout.height);
    header.biPlanes = 1;
    header.biBitCount = layout.bitCount;
    header.biCompression = RKSYS_BI_RGB;
    header.biSizeImage = static_cast<uint32_t>(layout.stride * layout.height);
    header.biClrUsed = coloursUsed;
    header.biClrImportant = coloursUsed;
    std::memcpy(bytes, &header, sizeof header);
    *base = bytes;
    return dib;
}

} // namespace

RKSysHGLOBAL FilterAllocDib(const FilterDibLayout& layout, uint32_t coloursUsed, uint8_t** base)
{
    return AllocDib(layout, coloursUsed, base, true);
}

RKSysHGLOBAL FilterAllocDibRowsUnset(const FilterDibLayout& layout, uint32_t coloursUsed, uint8_t** base)
{
    return AllocDib(layout, coloursUsed, base, false);
}

FilterDibView::~FilterDibView()
{
    Unlock();
}

bool FilterDibView::Lock(RKSysHGLOBAL dib)
{
    Unlock();
    if (!dib)
        return false;
    auto* base = static_cast<const uint8_t*>(RKSysGlobalLock(dib));
    if (!base)
        return false;
    m_dib = dib;
    m_base = base;
    size_t size = RKSysGlobalSize(dib);
    if (size < sizeof(RKSysBitmapInfoHeader))
        return true;
    std::memcpy(&m_header, base, sizeof m_header);
    if (m_header.biSize < 40 || m_header.biSize > size || m_header.biWidth <= 0 || m_header.biHeight == 0 ||
        m_header.biHeight == INT32_MIN)
        return true;
    m_width = static_cast<uint32_t>(m_header.biWidth);
    m_bottomUp = m_header.biHeight > 0;
    m_height = static_cast<uint32_t>(m_bottomUp ? m_header.biHeight : -m_header.biHeight);
    uint16_t bits = m_header.biBitCount;
    uint64_t colours = m_header.biClrUsed;
    if (colours == 0 && bits <= 8)
        colours = uint64_t(1) << bits;
    if (bits > 8 && m_header.biCompression == RKSYS_BI_BITFIELDS)
        colours = 3; // the three masks stand where a table would
    uint64_t stride = ((uint64_t(m_width) * bits + 31) / 32) * 4;
    uint64_t offset = uint64_t(m_header.biSize) + colours * 4;
    if (bits == 0 || offset > size || stride == 0 || (size - offset) / stride < m_height)
        return true;
    m_colours = static_cast<uint32_t>(colours);
    m_stride = static_cast<size_t>(stride);
    m_bits = base + offset;
    m_valid = true;
    return true;
}

void FilterDibView::Unlock()
{
    if (m_dib)
        RKSysGlobalUnlock(m_dib);
    m_dib = nullptr;
    m_base = nullptr;
    m_bits = nullptr;
    m_valid = false;
    m_width = m_height = m_colours = 0;
    m_stride = 0;
}

const RKSysRGBQuad* FilterDibView::Colour(uint32_t index) const
{
    if (!m_valid || index >= m_colours || m_header.biBitCount > 8)
        return nullptr;
    return reinterpret_cast<const RKSysRGBQuad*>(m_base + m_header.biSize) + index;
}
