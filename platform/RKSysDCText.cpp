#include "platform/RKSysDCImpl.h"

using namespace RKSysDCImpl;

// ---------------------------------------------------------------- text

namespace RKSysDCImpl {

// The pen advance of each character: glyph advance, character extra, the
// justification spread over the break characters, or the caller's widths.
std::vector<int32_t> DcAdvances(const RKSysFont* font, const char* text, uint32_t count, const int32_t* dx,
                              int32_t charExtra, int32_t justifyExtra, int32_t justifyCount)
{
    std::vector<int32_t> adv(count, 0);
    int32_t breaks = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (static_cast<uint8_t>(text[i]) == 0x20)
            ++breaks;
    int32_t spread = justifyCount > 0 ? justifyExtra : 0;
    int32_t seen = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (dx) {
            adv[i] = dx[i];
            continue;
        }
        adv[i] = (font ? font->GetAdvance(c) : 0) + charExtra;
        if (spread && c == 0x20 && breaks > 0) {
            // The extra is shared out, earlier breaks taking the remainder.
            int32_t share = spread / breaks + (seen < spread % breaks ? 1 : 0);
            adv[i] += share;
            ++seen;
        }
    }
    return adv;
}

} // namespace RKSysDCImpl

void RKSysDC::DrawTextLine(int32_t x, int32_t y, const char* text, uint32_t count, const int32_t* dx,
                           const RKSysRect* clip)
{
    // x, y: store pixels of the baseline start.
    const RKSysFont* font = m_state.font;
    if (!font || !m_bitmap)
        return;
    std::vector<int32_t> adv =
        DcAdvances(font, text, count, dx, m_state.charExtra, m_state.justifyExtra, m_state.justifyCount);
    RKSysColorRef textColour = ResolveColour(m_state.textColour);
    uint32_t textRaw = ColourToRaw(textColour);
    uint32_t mask = DcValueMask(m_bitmap);
    std::vector<RKSysRect> rects = ClipRects();
    if (clip) {
        std::vector<RKSysRect> narrowed;
        for (const RKSysRect& r : rects) {
            RKSysRect c = DcIntersect(r, *clip);
            if (!DcEmpty(c))
                narrowed.push_back(c);
        }
        rects.swap(narrowed);
    }
    auto plot = [&](int32_t px, int32_t py, uint8_t coverage) {
        for (const RKSysRect& c : rects) {
            if (py < c.top || py >= c.bottom || px < c.left || px >= c.right)
                continue;
            Touched(px, py, px + 1, py + 1);
            if (coverage == 255) {
                m_bitmap->SetRaw(px, py, textRaw & mask);
            } else {
                RKSysColorRef d = m_bitmap->RawToColour(m_bitmap->GetRaw(px, py));
                auto mix = [&](uint8_t a, uint8_t b) {
                    return static_cast<uint8_t>((a * coverage + b * (255 - coverage) + 127) / 255);
                };
                RKSysColorRef c = RKSysRGB(mix(RKSysGetR(textColour), RKSysGetR(d)), mix(RKSysGetG(textColour), RKSysGetG(d)),
                                           mix(RKSysGetB(textColour), RKSysGetB(d)));
                m_bitmap->SetRaw(px, py, m_bitmap->ColourToRaw(c) & mask);
            }
            return;
        }
    };
    if (rects.empty())
        return;
    RKSysRect bounds = rects.front();
    for (const RKSysRect& r : rects) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    int64_t penX = x;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t advance = adv[i];
        if (penX > bounds.right + 4096 || penX < bounds.left - 4096 - font->GetMetrics().tmMaxCharWidth) {
            // Far outside what can be drawn: only the pen moves.
            penX += advance;
            continue;
        }
        const RKSysFont::Glyph& g = font->GetGlyph(static_cast<uint8_t>(text[i]));
        int32_t gx = static_cast<int32_t>(penX) + g.left, gy = y - g.top;
        if (gx >= bounds.right || gx + g.width <= bounds.left || gy >= bounds.bottom || gy + g.rows <= bounds.top) {
            penX += advance;
            continue;
        }
        for (int32_t row = 0; row < g.rows; ++row) {
            const uint8_t* cov = g.coverage.data() + static_cast<size_t>(row) * g.width;
            for (int32_t col = 0; col < g.width; ++col)
                if (cov[col])
                    plot(gx + col, gy + row, cov[col]);
        }
        penX += advance;
    }
    penX = std::clamp<int64_t>(penX, INT32_MIN / 2, INT32_MAX / 2);
    const RKSysLogFontA& lf = font->GetLogFont();
    int32_t thick = font->GetLineThickness();
    auto line = [&](int32_t top) {
        int32_t from = std::max<int32_t>(x, bounds.left), to = std::min<int32_t>(static_cast<int32_t>(penX), bounds.right);
        for (int32_t yy = top; yy < top + thick; ++yy)
            for (int32_t xx = from; xx < to; ++xx)
                plot(xx, yy, 255);
    };
    if (lf.lfUnderline)
        line(y + font->GetUnderlinePosition());
    if (lf.lfStrikeOut)
        line(y - font->GetStrikeoutPosition());
}

bool RKSysDC::ExtTextOut(int32_t x, int32_t y, uint32_t options, const RKSysRect* rect, const char* text,
                         uint32_t count, const int32_t* dx)
{
    if (count > 0 && !text)
        return false;
    if (count > 1 << 20)
        return false;
    ChangeScope scope(this);
    const RKSysFont* font = m_state.font;
    RKSysRect devRect{};
    if (rect)
        devRect = ToDevice(*rect);
    if ((options & RKSYS_ETO_OPAQUE) && rect)
        SolidRect(devRect, m_state.bkColour);
    if (count == 0 || !font)
        return true;
    const RKSysTextMetricA& tm = font->GetMetrics();
    std::vector<int32_t> adv =
        DcAdvances(font, text, count, dx, m_state.charExtra, m_state.justifyExtra, m_state.justifyCount);
    int64_t width = 0;
    for (int32_t a : adv)
        width += a;
    uint32_t align = m_state.textAlign;
    RKSysPoint ref = (align & RKSYS_TA_UPDATECP) ? m_state.position : RKSysPoint{x, y};
    // Mirrored: the run keeps its order, its place and its alignment's
    // left and right are swapped (the reference is an edge of the run).
    RKSysPoint d = EdgeToDevice(ref.x, ref.y);
    if (Mirrored() && (align & RKSYS_TA_CENTER) != RKSYS_TA_CENTER)
        align ^= RKSYS_TA_RIGHT;
    int32_t w = DcClamp32(width);
    int32_t left = d.x;
    if ((align & RKSYS_TA_CENTER) == RKSYS_TA_CENTER)
        left -= w / 2;
    else if (align & RKSYS_TA_RIGHT)
        left -= w;
    int32_t baseline = d.y + tm.tmAscent;
    if ((align & RKSYS_TA_BASELINE) == RKSYS_TA_BASELINE)
        baseline = d.y;
    else if (align & RKSYS_TA_BOTTOM)
        baseline = d.y - tm.tmDescent;
    if (m_state.bkMode == RKSYS_OPAQUE && !(options & RKSYS_ETO_OPAQUE)) {
        RKSysBrush* bk = RKSysBrush::CreateSolidBrush(m_state.bkColour);
        RKSysRect cell{left, baseline - tm.tmAscent, left + w, baseline + tm.tmDescent};
        if (options & RKSYS_ETO_CLIPPED && rect)
            cell = DcIntersect(cell, devRect);
        PatRect(cell, RKSYS_PATCOPY, bk);
        RKSysGdiObject::DeleteObject(bk);
    }
    DrawTextLine(left, baseline, text, count, dx, (options & RKSYS_ETO_CLIPPED) && rect ? &devRect : nullptr);
    if (align & RKSYS_TA_UPDATECP) {
        if ((align & RKSYS_TA_CENTER) == RKSYS_TA_CENTER) {
        } else if (m_state.textAlign & RKSYS_TA_RIGHT) {
            m_state.position.x -= w;
        } else {
            m_state.position.x += w;
        }
    }
    return true;
}

bool RKSysDC::TextOut(int32_t x, int32_t y, const char* text, int count)
{
    if (m_recorder)
        return RKSysDCImpl::RecordText(*m_recorder, x, y, text, count);
    if (count < 0)
        return false;
    return ExtTextOut(x, y, 0, nullptr, text, static_cast<uint32_t>(count), nullptr);
}

bool RKSysDC::TextOutW(int32_t x, int32_t y, const char16_t* text, int count)
{
    if (count < 0 || (count > 0 && !text) || count > 1 << 20)
        return false;
    if (count == 0)
        return TextOut(x, y, "", 0);
    const bool symbol = m_state.font && m_state.font->GetLogFont().lfCharSet == RKSYS_SYMBOL_CHARSET;
    const uint32_t page = symbol ? 42u : RK_CP_ACP;
    std::string narrow(static_cast<size_t>(count) * 2, '\0');
    const int written = RKSysWideCharToMultiByte(page, text, count, narrow.data(), static_cast<int>(narrow.size()));
    if (written <= 0)
        return false;
    return TextOut(x, y, narrow.data(), written);
}

bool RKSysDC::GetTextExtentPoint32(const char* text, int count, RKSysSize* size) const
{
    if (!size || count < 0 || (count > 0 && !text))
        return false;
    const RKSysFont* font = m_state.font;
    std::vector<int32_t> adv = DcAdvances(font, text, static_cast<uint32_t>(count), nullptr, m_state.charExtra,
                                        m_state.justifyExtra, m_state.justifyCount);
    int64_t w = 0;
    for (int32_t a : adv)
        w += a;
    size->cx = DcClamp32(w);
    size->cy = font ? font->GetMetrics().tmHeight : 0;
    return true;
}

bool RKSysDC::GetTextExtentExPoint(const char* text, int count, int32_t maxExtent, int32_t* fit, int32_t* dx,
                                   RKSysSize* size) const
{
    if (!size || count < 0 || (count > 0 && !text))
        return false;
    const RKSysFont* font = m_state.font;
    std::vector<int32_t> adv = DcAdvances(font, text, static_cast<uint32_t>(count), nullptr, m_state.charExtra,
                                        m_state.justifyExtra, m_state.justifyCount);
    int64_t w = 0;
    int32_t fits = 0;
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        w += adv[i];
        if (dx)
            dx[i] = DcClamp32(w);
        if (!stopped && w <= maxExtent)
            ++fits;
        else
            stopped = true;
    }
    if (fit)
        *fit = fits;
    size->cx = DcClamp32(w);
    size->cy = font ? font->GetMetrics().tmHeight : 0;
    return true;
}

bool RKSysDC::GetTextMetrics(RKSysTextMetricA* metrics) const
{
    if (!metrics || !m_state.font)
        return false;
    *metrics = m_state.font->GetMetrics();
    return true;
}

int RKSysDC::GetTextFace(int count, char* face) const
{
    if (!m_state.font)
        return 0;
    std::string name = RKSysUtf8ToAnsi(m_state.font->GetLogFont().lfFaceName[0] ? std::string(m_state.font->GetLogFont().lfFaceName)
                                                                                : m_state.font->GetFaceName());
    if (!face)
        return static_cast<int>(name.size() + 1);
    if (count <= 0)
        return 0;
    size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = 0;
    return static_cast<int>(n);
}

bool RKSysDC::GetCharWidth32(uint32_t first, uint32_t last, int32_t* widths) const
{
    if (!widths || last < first || last > 0xFF || !m_state.font)
        return false;
    for (uint32_t c = first; c <= last; ++c)
        widths[c - first] = m_state.font->GetAdvance(static_cast<uint8_t>(c));
    return true;
}

namespace RKSysDCImpl {

struct DcTextLine {
    std::string text;
    int32_t width;
};

} // namespace RKSysDCImpl

int RKSysDC::DrawText(const char* text, int count, RKSysRect* rect, uint32_t format)
{
    if (!text || !rect)
        return 0;
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    if (count > 1 << 20)
        return 0;
    const RKSysFont* font = m_state.font;
    if (!font)
        return 0;
    const RKSysTextMetricA& tm = font->GetMetrics();
    std::string s(text, static_cast<size_t>(count));
    if (!(format & RKSYS_DT_NOPREFIX)) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '&' && i + 1 < s.size()) {
                ++i;
                out.push_back(s[i]);
            } else if (s[i] != '&') {
                out.push_back(s[i]);
            }
        }
        s.swap(out);
    }
    int32_t tabWidth = 8 * std::max(1, tm.tmAveCharWidth);
    auto measure = [&](const std::string& t) {
        int64_t w = 0;
        for (char c : t) {
            if (c == '\t' && (format & RKSYS_DT_EXPANDTABS))
                w = (w / tabWidth + 1) * tabWidth;
            else
                w += font->GetAdvance(static_cast<uint8_t>(c)) + m_state.charExtra;
        }
        return DcClamp32(w);
    };
    // Paragraphs, then lines within the rectangle's width.
    std::vector<std::string> paragraphs;
    if (format & RKSYS_DT_SINGLELINE) {
        paragraphs.push_back(s);
    } else {
        std::string cur;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' || s[i] == '\n') {
                paragraphs.push_back(cur);
                cur.clear();
                if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                    ++i;
            } else {
                cur.push_back(s[i]);
            }
        }
        paragraphs.push_back(cur);
    }
    int32_t maxWidth = rect->right - rect->left;
    std::vector<DcTextLine> lines;
    for (const std::string& p : paragraphs) {
        if (!(format & RKSYS_DT_WORDBREAK) || (format & RKSYS_DT_SINGLELINE)) {
            lines.push_back({p, measure(p)});
            continue;
        }
        size_t start = 0;
        if (p.empty())
            lines.push_back({std::string(), 0});
        while (start < p.size()) {
            // The longest run of whole words that fits; a word wider than
            // the line is cut where it stops fitting.
            size_t end = start, lastBreak = std::string::npos;
            while (end < p.size()) {
                size_t wordEnd = end;
                while (wordEnd < p.size() && p[wordEnd] == ' ')
                    ++wordEnd;
                while (wordEnd < p.size() && p[wordEnd] != ' ')
                    ++wordEnd;
                if (measure(p.substr(start, wordEnd - start)) > maxWidth && end > start) {
                    lastBreak = end;
                    break;
                }
                end = wordEnd;
                if (measure(p.substr(start, end - start)) > maxWidth) {
                    // A single word too wide: cut by characters.
                    size_t cut = start + 1;
                    while (cut < end && measure(p.substr(start, cut + 1 - start)) <= maxWidth)
                        ++cut;
                    lastBreak = cut;
                    break;
                }
            }
            if (lastBreak == std::string::npos)
                lastBreak = end;
            std::string l = p.substr(start, lastBreak - start);
            while (!l.empty() && l.back() == ' ')
                l.pop_back();
            lines.push_back({l, measure(l)});
            start = lastBreak;
            while (start < p.size() && p[start] == ' ')
                ++start;
        }
    }
    int32_t lineHeight = tm.tmHeight;
    int32_t total = lineHeight * static_cast<int32_t>(lines.size());
    if (format & RKSYS_DT_CALCRECT) {
        int32_t widest = 0;
        for (const auto& l : lines)
            widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    ChangeScope scope(this);
    int32_t y = rect->top;
    if (format & RKSYS_DT_SINGLELINE) {
        if (format & RKSYS_DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & RKSYS_DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    uint32_t savedAlign = m_state.textAlign;
    m_state.textAlign = RKSYS_TA_LEFT | RKSYS_TA_TOP;
    for (const auto& l : lines) {
        int32_t x = rect->left;
        if (format & RKSYS_DT_CENTER)
            x = rect->left + (maxWidth - l.width) / 2;
        else if (format & RKSYS_DT_RIGHT)
            x = rect->right - l.width;
        std::string drawn = l.text;
        std::vector<int32_t> widths;
        if (format & RKSYS_DT_EXPANDTABS) {
            int64_t pos = 0;
            for (char c : drawn) {
                int64_t next = c == '\t' ? (pos / tabWidth + 1) * tabWidth : pos + font->GetAdvance(static_cast<uint8_t>(c)) + m_state.charExtra;
                widths.push_back(DcClamp32(next - pos));
                pos = next;
            }
            for (char& c : drawn)
                if (c == '\t')
                    c = ' ';
        }
        ExtTextOut(x, y, (format & RKSYS_DT_NOCLIP) ? 0 : RKSYS_ETO_CLIPPED, rect, drawn.data(),
                   static_cast<uint32_t>(drawn.size()), widths.empty() ? nullptr : widths.data());
        y += lineHeight;
    }
    m_state.textAlign = savedAlign;
    if (format & RKSYS_DT_SINGLELINE)
        return (format & (RKSYS_DT_VCENTER | RKSYS_DT_BOTTOM)) ? (y - rect->top) : lineHeight;
    return total;
}
