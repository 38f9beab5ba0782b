#include "rklib2/RKGfxLib2/RKDIBSurface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysPageBlocks.h"
#include "platform/RKSysPalette.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "platform/RKSysGdiObject.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurfaceView.h"
#include "rklib2/RKGfxLib2/RKDibSpareRowSection.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxUtil/RKGfxGdiTypes.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKGfxUtil/RKPalette.h"

namespace RKDIBSurfaceDetail {

constexpr uint64_t kMaxBytes = uint64_t{1} << 30;

uint32_t TableEntries(const RKSysBitmapInfoHeader& h)
{
    if (h.biClrUsed)
        return h.biClrUsed;
    return h.biBitCount <= 8 ? (1u << h.biBitCount) : 0;
}

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

} // namespace RKDIBSurfaceDetail

RKDIBSurface::RKDIBSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session) : RKGfxSurface(owner, session) {}

RKDIBSurface::~RKDIBSurface()
{
    if (m_dc) {
        m_dcUseCount = 1;
        ReleaseDC();
    }
    delete m_pixelBuffer;
    m_pixelBuffer = nullptr;
    if (!m_borrowed)
        FreeBitmap();
}

bool RKDIBSurface::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKDIBSurface))
        return Answer(static_cast<IRKDIBSurface*>(this), out);
    if (IsEqualGUID(iid, IID_IRKDIBAlphaSurface)) // an alpha plane over the same bitmap
        return RKAnswerDIBView<IRKDIBAlphaSurface>(
            CLSID_RKDIBAlphaSurface, IID_IRKDIBAlphaSurface, out,
            [this](IRKDIBAlphaSurface* plane) { plane->AttachToDIBSurface(this); });
    return RKGfxSurface::QueryInterface(iid, out);
}

int32_t RKDIBSurface::GetBytesPerRow() const
{
    if (!m_header)
        return 0;
    return static_cast<int32_t>(RKGfxPixelBuffer::DibPitch(m_header->bmiHeader.biWidth, m_header->bmiHeader.biBitCount));
}

int32_t RKDIBSurface::GetRowCount() const
{
    return m_header ? RKDIBSurfaceDetail::Abs(m_header->bmiHeader.biHeight) : 0;
}

void RKDIBSurface::FreeBitmap()
{
    if (m_bitmap)
        RKSysGdiObject::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    if (m_ownsHeader)
        m_headerBlock.reset();
    else
        m_headerBlock.release(); // never owned
    m_header = nullptr;
    m_bits = nullptr;
    m_bitsBytes = 0;
    m_ownsHeader = 0;
    m_palette.reset();
}

int32_t RKDIBSurface::ScreenDepth()
{
    if (!m_session)
        return -1;
    RKGfxPixelFormat f;
    m_session->GetScreenFormat(f);
    return f.GetDepth() == 15 ? 15 : f.bitsPerPixel;
}

bool RKDIBSurface::AlphaPlaneStep()
{
    if (m_alphaMode != 1)
        return true;
    if (!m_alphaPlane) {
        auto* plane = new RKDIBAlphaSurface(this, m_session.Get());
        m_alphaPlane.Attach(plane);
    }
    return m_alphaPlane->Init(m_rect);
}

bool RKDIBSurface::MakeSection(const RKRect& rect, const SectionShape& shape)
{
    delete m_pixelBuffer;
    m_pixelBuffer = nullptr;
    m_lockCount = 0;
    if (m_borrowed) {
        // A bitmap of its own from now on; the borrowed one stays its owner's.
        m_header = nullptr;
        m_bits = nullptr;
        m_bitmap = nullptr;
        m_borrowed = 0;
    }
    FreeBitmap();
    m_ownsHeader = 1;
    int32_t depth = shape.depth == 15 ? 16 : shape.depth;
    int32_t width = rect.Width(), height = RKDIBSurfaceDetail::Abs(rect.Height());
    if (width <= 0 || height <= 0 || (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 &&
                                      depth != 32))
        return false;
    uint32_t entries = depth <= 8 ? (1u << depth) : 0;
    if (shape.bitFields)
        entries = 3;
    size_t headerBytes = 40 + 4 * size_t(entries);
    m_headerBlock = HeaderBlock(new uint8_t[headerBytes]());
    m_header = reinterpret_cast<RKSysBitmapInfo*>(m_headerBlock.get());
    RKSysBitmapInfoHeader& h = m_header->bmiHeader;
    h.biSize = 40;
    h.biBitCount = static_cast<uint16_t>(depth);
    h.biWidth = width;
    h.biHeight = -height;
    h.biPlanes = 1;
    auto* table = reinterpret_cast<RKSysRGBQuad*>(m_headerBlock.get() + 40);
    if (shape.bitFields) {
        h.biCompression = RKSYS_BI_BITFIELDS;
        const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(table, masks, 12);
    }
    if (shape.table && shape.tableEntries)
        std::memcpy(table, shape.table, 4 * size_t(std::min(entries, shape.tableEntries)));
    if (depth == 1) {
        table[0] = {0, 0, 0, 0};
        table[1] = {255, 255, 255, 0};
    }
    // The section, with its spare row.
    uint64_t stride = static_cast<uint64_t>(RKGfxPixelBuffer::DibPitch(width, depth));
    uint64_t bytes = stride * (uint64_t(height) + 1);
    if (bytes <= RKDIBSurfaceDetail::kMaxBytes)
        m_bitmap = RKCreateSpareRowSection(m_header, m_bits);
    if (!m_bitmap) {
        m_headerBlock.reset();
        m_header = nullptr;
        m_ownsHeader = 0;
        return false;
    }
    m_bitsBytes = bytes;
    if (shape.compressionAfter != RKSYS_BI_RGB)
        h.biCompression = shape.compressionAfter;
    m_rect = RKRect(rect.left, rect.top, rect.left + width, rect.top + height);
    m_allocatedWidth = width;
    m_allocatedHeight = height;
    return AlphaPlaneStep();
}

bool RKDIBSurface::CreateWithDepth(const RKRect& rect, int32_t depth)
{
    m_depth = depth;
    if (depth == -1)
        depth = ScreenDepth();
    if (depth == -1)
        return false;
    m_depth = depth;
    RKPalette palette;
    SectionShape shape{depth, depth == 16, nullptr, 0, RKSYS_BI_RGB};
    if (depth == 8) {
        palette.SetDefault256();
        shape.table = palette.GetColourTable();
        shape.tableEntries = 256;
    }
    return MakeSection(rect, shape);
}

bool RKDIBSurface::CreateWithPixelFormat(const RKRect& rect, const RKGfxPixelFormat& format)
{
    m_depth = format.bitsPerPixel;
    RKPalette palette;
    SectionShape shape{format.bitsPerPixel, format.GetDepth() == 16, nullptr, 0, RKSYS_BI_RGB};
    if (format.bitsPerPixel == 8) {
        palette.SetDefault256();
        shape.table = palette.GetColourTable();
        shape.tableEntries = 256;
    }
    return MakeSection(rect, shape);
}

bool RKDIBSurface::CreateFromBitmapInfo(const RKSysBitmapInfo* header)
{
    if (!header)
        return false;
    const RKSysBitmapInfoHeader& g = header->bmiHeader;
    m_depth = g.biBitCount;
    bool bitFields = g.biCompression == RKSYS_BI_BITFIELDS;
    if (bitFields && g.biBitCount != 16 && g.biBitCount != 32)
        return false;
    uint32_t entries = bitFields ? 3 : (g.biBitCount <= 8 ? (1u << g.biBitCount) : 0);
    // Never read past the entries the given header holds.
    uint32_t held = bitFields ? 3 : RKDIBSurfaceDetail::TableEntries(g);
    SectionShape shape{g.biBitCount, false, nullptr, 0, bitFields ? RKSYS_BI_BITFIELDS : RKSYS_BI_RGB};
    if (entries > 2) {
        shape.table = reinterpret_cast<const RKSysRGBQuad*>(reinterpret_cast<const uint8_t*>(header) + 40);
        shape.tableEntries = std::min(entries, held);
    }
    if (bitFields) {
        // The masks go in after the section exists.
        shape.bitFields = true;
    }
    RKRect r(0, 0, g.biWidth, RKDIBSurfaceDetail::Abs(g.biHeight));
    if (!MakeSection(r, shape))
        return false;
    if (bitFields)
        std::memcpy(reinterpret_cast<uint8_t*>(m_header) + 40, reinterpret_cast<const uint8_t*>(header) + 40, 12);
    return true;
}

bool RKDIBSurface::CreateGrey(const RKRect& rect)
{
    int32_t allocatedWidth = m_allocatedWidth, allocatedHeight = m_allocatedHeight;
    m_depth = 8;
    RKPalette grey;
    grey.SetGreyscale();
    SectionShape shape{8, false, grey.GetColourTable(), 256, RKSYS_BI_RGB};
    int32_t mode = m_alphaMode;
    m_alphaMode = 0;
    bool ok = MakeSection(rect, shape);
    m_alphaMode = mode;
    m_allocatedWidth = allocatedWidth;
    m_allocatedHeight = allocatedHeight;
    return ok && AlphaPlaneStep();
}

bool RKDIBSurface::AttachChecked(const RKSysBitmapInfo* header, uint8_t* bits, bool owned)
{
    RKPackedDIBLayout l;
    if (!RKPackedDIB::ComputeLayout(&header->bmiHeader, &l))
        return false;
    m_header = const_cast<RKSysBitmapInfo*>(header);
    m_bits = bits;
    m_bitsBytes = l.bitsSize;
    m_ownsHeader = owned ? 1 : 0;
    m_depth = l.bitCount;
    m_rect = RKRect(0, 0, l.width, l.height);
    return AlphaPlaneStep();
}

bool RKDIBSurface::AttachBitmapInfo(const RKSysBitmapInfo* header, bool copy, size_t available)
{
    return copy ? AttachBitmapInfoCopy(header, available) : AttachBitmapInfoInPlace(header, available);
}

bool RKDIBSurface::AttachBitmapInfoInPlace(const RKSysBitmapInfo* header, size_t available)
{
    RKPackedDIBLayout l;
    if (!header || available < 40 || !RKPackedDIB::ComputeLayout(&header->bmiHeader, &l) ||
        available < uint64_t(l.headerSize) + l.bitsSize)
        return false;
    auto* bits = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(header)) + l.headerSize;
    return AttachChecked(header, bits, false);
}

void RKDIBBlockDeleter::operator()(uint8_t* p) const
{
    if (taken)
        RKSysGiveBytes(p, taken);
    else
        delete[] p;
}

bool RKDIBSurface::AttachBitmapInfoCopy(const RKSysBitmapInfo* header, size_t available)
{
    RKPackedDIBLayout l;
    if (!header || available < 40 || !RKPackedDIB::ComputeLayout(&header->bmiHeader, &l) ||
        available < uint64_t(l.headerSize) + l.bitsSize)
        return false;
    // The image size is computed: a stored size is not trusted.
    size_t total = size_t(l.headerSize) + l.bitsSize + 4;
    // A big picture copied again at each load takes pages already in place.
    HeaderBlock block = total >= kRKSysPageBlockFrom ? HeaderBlock(RKSysTakeBytes(total, false), RKDIBBlockDeleter{total})
                                                     : HeaderBlock(new (std::nothrow) uint8_t[total]);
    if (!block)
        return false;
    std::memcpy(block.get(), header, size_t(l.headerSize) + l.bitsSize);
    std::memset(block.get() + total - 4, 0, 4);
    m_headerBlock = std::move(block);
    auto* copy = reinterpret_cast<RKSysBitmapInfo*>(m_headerBlock.get());
    if (!AttachChecked(copy, m_headerBlock.get() + l.headerSize, true))
        return false;
    return true;
}

bool RKDIBSurface::AttachPackedDIB(const RKPackedDIB* dib)
{
    if (!dib || !dib->GetBitmapInfo() || !dib->GetBits())
        return false;
    return AttachChecked(dib->GetBitmapInfo(), dib->GetBits(), false);
}

bool RKDIBSurface::AttachPackedDIBRef(const RKPackedDIBRef* holder)
{
    if (!holder || !holder->GetHeader() || !holder->GetBits())
        return false;
    return AttachChecked(holder->GetHeader(), static_cast<uint8_t*>(holder->GetBits()), false);
}

void RKDIBSurface::AttachToAlphaSurface(IRKDIBAlphaSurface* plane)
{
    auto* p = dynamic_cast<RKDIBAlphaSurface*>(plane);
    if (!p || !p->GetBitmapInfo())
        return;
    m_borrowed = 1;
    m_header = p->GetBitmapInfo();
    m_bits = static_cast<uint8_t*>(p->GetBits());
    m_bitmap = p->GetBitmap();
    m_depth = 8;
    RKInterfacePtr<IRKGfxSession> session;
    p->GetSession(session);
    m_session = session;
    m_allocatedWidth = p->GetAllocatedWidth();
    m_allocatedHeight = p->GetAllocatedHeight();
    m_rect = p->GetRect();
    m_bitsBytes = uint64_t(GetBytesPerRow()) * uint64_t(m_allocatedHeight);
}

void RKDIBSurface::SetRect(const RKRect& rect, bool* recreated)
{
    bool grew = false;
    if (rect.Width() > m_allocatedWidth || rect.Height() > m_allocatedHeight) {
        RKRect r = rect;
        if (r.Width() < m_allocatedWidth)
            r.right = r.left + m_allocatedWidth;
        if (r.Height() < m_allocatedHeight)
            r.bottom = r.top + m_allocatedHeight;
        if (!CreateWithDepth(r, m_depth)) {
            m_allocatedWidth = 0;
            m_allocatedHeight = 0;
            throw RKGfxSurfaceInitFailedException(static_cast<IRKGfxSurface*>(this));
        }
        grew = true;
    }
    m_rect = rect;
    if (m_pixelBuffer)
        m_pixelBuffer->rect = rect;
    if (m_alphaPlane) {
        bool planeChanged = false;
        m_alphaPlane->SetRect(rect, &planeChanged);
        grew = grew || planeChanged;
    }
    if (recreated)
        *recreated = grew;
}

void RKDIBSurface::Create(const RKRect& rect)
{
    if (!CreateWithDepth(rect, -1))
        throw RKGfxSurfaceInitFailedException(static_cast<IRKGfxSurface*>(this));
}

void RKDIBSurface::Close()
{
    if (m_dc) {
        m_dcUseCount = 1;
        ReleaseDC();
    }
    delete m_pixelBuffer;
    m_pixelBuffer = nullptr;
    m_lockCount = 0;
    if (!m_borrowed)
        FreeBitmap();
    RKGfxSurface::Close();
}

void RKDIBSurface::BlitThroughDC(IRKGfxDrawTarget* target, const RKRect& src, const RKRect& dst, const RKRect& clip)
{
    if (m_bitmap || !m_header || !m_bits || !target) {
        RKGfxSurface::BlitThroughDC(target, src, dst, clip);
        return;
    }
    RKGfxDC* dc = target->GetDC(false);
    if (!dc)
        return;
    RKRect c;
    if (c.Intersect(clip, dst)) {
        // Bitmap coordinates; bottom-up rows count from the bottom.
        RKRect s = src - m_rect.TopLeft();
        if (m_header->bmiHeader.biHeight > 0) {
            int32_t h = m_header->bmiHeader.biHeight;
            s = RKRect(s.left, h - s.bottom, s.right, h - s.top);
        }
        dc->SetClipRect(c);
        dc->StretchDIBits(dst, s, m_header, m_bits, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY);
        dc->ClearClip();
    }
    target->ReleaseDC();
}

bool RKDIBSurface::DrawToDC(RKGfxDC* dc, const RKRect& src, const RKRect& dst)
{
    RKRect r;
    if (!dc || !m_header || !m_bits || !r.Intersect(src, m_rect) || !dc->GetHDC())
        return false;
    // The bitmap's own pixels: the surface's top-left is its pixel (0, 0).
    RKRect s = r - m_rect.TopLeft();
    if (m_header->bmiHeader.biHeight > 0) {
        int32_t h = m_header->bmiHeader.biHeight;
        s = RKRect(s.left, h - s.bottom, s.right, h - s.top);
    }
    return dc->GetHDC()->StretchDIBits(dst.left, dst.top, dst.Width(), dst.Height(), s.left, s.top, s.Width(),
                                       s.Height(), m_bits, m_header, RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY) != 0;
}

RKPalette* RKDIBSurface::GetPalette()
{
    if (!m_header || m_header->bmiHeader.biBitCount != 8)
        return nullptr;
    if (!m_palette) {
        uint32_t entries = std::min(256u, RKDIBSurfaceDetail::TableEntries(m_header->bmiHeader));
        m_palette = std::make_unique<RKPalette>(
            reinterpret_cast<const RKSysRGBQuad*>(reinterpret_cast<uint8_t*>(m_header) + 40), int32_t(entries));
    }
    return m_palette.get();
}

void RKDIBSurface::Clone(RKInterfacePtr<IRKGfxSurface>& out)
{
    out.Release();
    if (!m_header || !m_bits)
        return;
    RKInterfacePtr<RKDIBSurface> copy;
    copy.Attach(new RKDIBSurface(nullptr, m_session.Get()));
    copy->SetAlphaMode(m_alphaMode);
    if (!copy->CreateFromBitmapInfo(m_header))
        return;
    if (m_header->bmiHeader.biHeight < 0 && copy->m_header->bmiHeader.biHeight > 0)
        copy->m_header->bmiHeader.biHeight = -copy->m_header->bmiHeader.biHeight;
    uint64_t bytes = uint64_t(GetBytesPerRow()) * uint64_t(GetRowCount());
    std::memcpy(copy->m_bits, m_bits, static_cast<size_t>(std::min({bytes, m_bitsBytes, copy->m_bitsBytes})));
    bool changed = false;
    copy->SetRect(m_rect, &changed);
    if (m_alphaPlane) {
        RKInterfacePtr<IRKAlphaSurface> plane;
        copy->GetAlphaPlane(plane);
        if (plane)
            plane->CopyRect(m_alphaPlane.Get(), m_rect, m_rect);
    }
    out = static_cast<IRKGfxSurface*>(copy.Get());
}

bool RKDIBSurface::CopyFrom(IRKDIBSurface* other)
{
    auto* o = dynamic_cast<RKDIBSurface*>(other);
    if (!o || !o->m_header || !m_header || !m_bits || !o->m_bits)
        return false;
    // Only bitmaps of one shape are copied.
    if (o->GetBytesPerRow() != GetBytesPerRow() || o->GetRowCount() < GetRowCount() ||
        o->m_header->bmiHeader.biBitCount != m_header->bmiHeader.biBitCount)
        return false;
    int32_t rows = GetRowCount();
    size_t stride = static_cast<size_t>(GetBytesPerRow());
    if (m_header->bmiHeader.biHeight + o->m_header->bmiHeader.biHeight != 0 &&
        (m_header->bmiHeader.biHeight < 0) == (o->m_header->bmiHeader.biHeight < 0)) {
        std::memmove(m_bits, o->m_bits, stride * size_t(rows));
    } else {
        for (int32_t i = 0; i < rows; ++i)
            std::memmove(m_bits + stride * size_t(i), o->m_bits + stride * size_t(rows - 1 - i), stride);
    }
    if (m_alphaPlane) {
        RKInterfacePtr<IRKAlphaSurface> theirs;
        o->GetAlphaPlane(theirs);
        if (theirs)
            m_alphaPlane->CopyRect(theirs.Get(), m_rect, m_rect);
    }
    return true;
}

void RKDIBSurface::CopyToPackedDIB(RKPackedDIB* dib)
{
    if (!dib || !m_bits || !m_header || !dib->GetBitmapInfo())
        return;
    const RKSysBitmapInfoHeader& mine = m_header->bmiHeader;
    const RKSysBitmapInfoHeader& theirs = *dib->GetBitmapInfoHeader();
    bool sameOrientation = (mine.biHeight < 0) == (theirs.biHeight < 0);
    uint64_t myBytes = uint64_t(GetBytesPerRow()) * uint64_t(GetRowCount());
    if (sameOrientation) {
        if (std::memcmp(&mine, &theirs, 40) != 0)
            return;
        std::memcpy(dib->GetBits(), m_bits, static_cast<size_t>(std::min<uint64_t>(dib->GetBitsSize(), myBytes)));
        return;
    }
    size_t stride = dib->GetStride();
    int32_t rows = std::min(GetRowCount(), RKDIBSurfaceDetail::Abs(theirs.biHeight));
    size_t rowBytes = std::min(stride, static_cast<size_t>(GetBytesPerRow()));
    int32_t theirRows = RKDIBSurfaceDetail::Abs(theirs.biHeight);
    for (int32_t i = 0; i < rows; ++i)
        std::memcpy(dib->GetBits() + stride * size_t(theirRows - 1 - i), m_bits + size_t(GetBytesPerRow()) * size_t(i),
                    rowBytes);
}

uint32_t RKDIBSurface::ColourToPixel(uint32_t colour)
{
    if (!m_header)
        return 0xFFFFFFFFu;
    RKGfxPixelFormat f;
    GetPixelFormat(f);
    switch (f.GetDepth()) {
    case 15:
    case 16:
        // The bitmap's own channel layout.
        return f.ColourToPixel(colour);
    case 24:
    case 32:
        return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    default:
        return 0xFFFFFFFFu;
    }
}

void RKDIBSurface::GetFirstPixel(uint32_t* value, int32_t* depth)
{
    RKGfxPixelFormat f;
    GetPixelFormat(f);
    int32_t d = m_header ? f.GetDepth() : m_depth;
    if (depth)
        *depth = d;
    if (!value || !m_bits)
        return;
    uint32_t word = 0;
    std::memcpy(&word, m_bits, std::min<uint64_t>(4, m_bitsBytes));
    switch (d) {
    case 1: *value = word & 1; break;
    case 4: *value = word & 15; break;
    case 8: *value = word & 0xFF; break;
    case 15: *value = word & 0x7FFF; break;
    case 16: *value = word & 0xFFFF; break;
    case 24: *value = word & 0xFFFFFF; break;
    case 32: *value = word; break;
    default: break;
    }
}

void RKDIBSurface::GetPixelFormat(RKGfxPixelFormat& format)
{
    if (m_header)
        format.SetFromBitmapInfo(&m_header->bmiHeader);
}

RKGfxDC* RKDIBSurface::GetDC(bool withAlpha)
{
    if (m_dc) {
        ++m_dcUseCount;
        return m_dc;
    }
    if (!m_bitmap)
        return nullptr;
    RKSysDC* memory = RKSysDC::CreateCompatibleDC(nullptr);
    if (!memory)
        return nullptr;
    m_previousBitmap = memory->SelectObject(m_bitmap);
    m_dc = new RKGfxDC(memory, nullptr);
    // Surface coordinates land on the bitmap: its top-left is pixel (0, 0).
    m_dc->SetOrigin(m_rect.TopLeft());
    if (m_alphaPlane && withAlpha) {
        if (RKSysDC* mask = GetAlphaHDC())
            m_dc->SetMaskHDC(mask);
    }
    if (m_header->bmiHeader.biBitCount == 8) {
        if (RKPalette* palette = GetPalette())
            if (RKSysPalette* device = palette->GetHPalette())
                m_dc->SelectPalette(device);
    }
    m_dcUseCount = 1;
    return m_dc;
}

void RKDIBSurface::ReleaseDC()
{
    RKGfxDC* wrapper = RKGfxDC::TakeLastUse(m_dc, m_dcUseCount);
    if (!wrapper)
        return;
    RKSysDC* memory = wrapper->GetHDC();
    bool mask = wrapper->GetMaskHDC() != nullptr;
    wrapper->Release();
    if (mask)
        ReleaseAlphaHDC();
    if (memory) {
        if (m_previousBitmap)
            memory->SelectObject(m_previousBitmap);
        RKSysDC::DeleteDC(memory);
    }
    m_previousBitmap = nullptr;
}

RKGfxPixelBuffer* RKDIBSurface::LockDib(const RKRect&, int32_t readOnly)
{
    if (!m_bits || !m_header)
        return nullptr;
    if (!m_pixelBuffer)
        m_pixelBuffer = new RKGfxPixelBuffer(&m_header->bmiHeader, m_bits, m_rect, readOnly != 0);
    ++m_lockCount;
    return m_pixelBuffer;
}

void RKDIBSurface::UnlockDib()
{
    if (m_lockCount <= 0)
        return;
    if (--m_lockCount == 0) {
        delete m_pixelBuffer;
        m_pixelBuffer = nullptr;
    }
}

IRKUnknown* RKCreateDIBSurface(void* session)
{
    auto* s = new RKDIBSurface(nullptr, static_cast<IRKGfxSession*>(session));
    return static_cast<IRKGfxSurface*>(s);
}

IRKUnknown* RKCreateDIBAlphaSurface(void*)
{
    auto* s = new RKDIBAlphaSurface(nullptr, nullptr);
    return static_cast<IRKAlphaSurface*>(s);
}
