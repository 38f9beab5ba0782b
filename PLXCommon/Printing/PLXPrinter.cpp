#include "PLXCommon/Printing/PLXPrinter.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXBrowserAction.h"
#include "PLXCommon/Actions/PLXPrinterAction.h"
#include "PLXCommon/Files/PLXTempFileName.h"
#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXSnapshotList.h"
#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRenderView.h"
#include "PLXCommon/View/PLXView.h"
#include "imaging/RKJpegMemoryReader.h"
#include "imaging/RKPngReader.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysPrinter.h"
#include "platform/RKSysTempFile.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/IRKTextItem2.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKRichTextResolution.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "script/RKScriptValue.h"

PLXPrinter::PLXPrinter(PLXApp* app) : PLXActionReceiver(PLXObjectCode(0, 0, 12)), m_app(app) {}

PLXPrinter::~PLXPrinter()
{
    for (PLXPrinterAction* queued : m_queue)
        queued->Release();
    m_queue.clear();
    ReleaseRenderView();
    ReleaseBitmap();
    if (m_dc)
        RKSysPrinter::DeletePrinterDC(m_dc);
    m_dc = nullptr;
}

namespace PLXPrinterImpl {

// Device pixels from a real value an action gave (NaN, huge margins or
// resolutions): NaN counts as 0, the rest saturates at 32 bits.
int32_t Pixels(double v)
{
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
}

int32_t Sum(int64_t a, int64_t b)
{
    const int64_t s = a + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : int32_t(s);
}


// A file's bytes (at most 16 MB: a job of more pages than a reader prints).
std::string LoadBytes(const RKString& path)
{
    std::string native;
    if (!RKSysResolvePath(path.GetText(), native))
        return std::string();
    std::FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return std::string();
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < (16u << 20);)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// The document of the bytes: RTF when the reader takes it, else the bytes as
// plain text (ANSI) in Arial 10 pt; false when neither gives a character.
bool LoadDocument(RKRichText& document, const std::string& bytes)
{
    if (bytes.empty())
        return false;
    if (document.LoadRTF(bytes.c_str(), false) > 0 && document.GetTextLength() > 0)
        return true;
    document.SelectAll();
    document.ReplaceSelectionAnsi("", 0);
    RKRichText::TextStyle style;
    style.SetFontByName("Arial");
    style.SetSize(10);
    style.SetColour(0);
    document.SelectAll();
    document.ApplyCharacterStyle(style, false);
    // A CR LF pair is one paragraph mark, as a lone CR is.
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (bytes[i] != '\0') {
            text += bytes[i];
        }
    }
    document.InsertText(text.data(), int32_t(text.size()));
    return document.GetTextLength() > 0;
}

// Rich text is read and laid out at the printer's resolution; the screen's
// comes back when the job's layout is made.
class LayoutResolution {
public:
    LayoutResolution(int32_t x, int32_t y) : m_x(RKRichTextResolutionX), m_y(RKRichTextResolutionY)
    {
        RKRichTextResolutionX = x;
        RKRichTextResolutionY = y;
    }
    ~LayoutResolution()
    {
        RKRichTextResolutionX = m_x;
        RKRichTextResolutionY = m_y;
    }
    LayoutResolution(const LayoutResolution&) = delete;
    LayoutResolution& operator=(const LayoutResolution&) = delete;

private:
    int32_t m_x, m_y;
};

// A laid-out line with its place in the text (layout pixels); the last line
// of a paragraph whose mark is a page break ends its page.
struct PrintedLine {
    RKLineItem2* line;
    float top, height, ascent;
    bool breaksPage = false;
    // Where the layout put it (top moves down past taller pictures above).
    float laidTop = 0;
    // The picture the line's mark stands for, and its printed size.
    const struct PrintedPicture* picture = nullptr;
    int32_t pictureWidth = 0;
};

// For each paragraph of the document, whether its mark is a page break.
std::vector<bool> PageBreaksOf(const RKRichText& document)
{
    std::vector<bool> breaks;
    for (const RKRichText::Run* r = document.GetFirstRun(); r; r = r->next)
        for (int32_t i = 0; i < r->length; ++i)
            if (r->text[i] == u'\n')
                breaks.push_back(r->pageBreak != 0 && i == r->length - 1);
    return breaks;
}

std::vector<PrintedLine> LinesOf(RKPaginatedText& engine, const std::vector<bool>& pageBreaks)
{
    std::vector<PrintedLine> lines;
    size_t paragraphs = 0;
    for (RKTextParagraphItem* p = engine.FirstParagraph(); p; p = p->NextParagraph())
        ++paragraphs;
    // A shown value that breaks its line makes more engine paragraphs than
    // marks: then paragraphs cannot be matched to their marks.
    const bool matched = paragraphs == pageBreaks.size();
    float y = float(engine.MarginTop()) + engine.VerticalOffset();
    size_t index = 0;
    for (RKTextParagraphItem* p = engine.FirstParagraph(); p; p = p->NextParagraph(), ++index) {
        y += p->SpacingBefore();
        for (RKLineItem2* line = p->FirstLine(); line; line = line->NextLine()) {
            lines.push_back(PrintedLine{line, y, line->SpacedHeight(), line->SpacedAscent()});
            lines.back().laidTop = y;
            y += line->SpacedHeight();
        }
        if (matched && pageBreaks[index] && !lines.empty())
            lines.back().breaksPage = true;
        y += p->GetSpaceAfter();
    }
    return lines;
}

// The line's characters and the largest point size among its items.
std::string LineText(RKLineItem2* line, float& points)
{
    std::string text;
    points = 0;
    for (IRKTextItem2* item = line->GetFirstItem(); item; item = item->GetNextInLine()) {
        if (const char* s = item->GetText())
            text += s;
        // Items keep their trailing spaces and tab apart from their characters.
        text.append(size_t(std::max(item->GetTrailingSpaceCount(), 0)), ' ');
        if (item->HasTab())
            text += '\t';
        points = std::max(points, item->GetPointSize());
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A picture of printed rich text: RTF's own picture group, which the text
// control that prints lays out in the text. PNG and JPEG data are taken;
// other kinds print nothing, as before.
struct PrintedPicture {
    std::unique_ptr<RKPackedDIB> bitmap;
    // The size the document asks for, in twips (0: the picture's pixels).
    int64_t goalWidth = 0, goalHeight = 0;
    int32_t scaleX = 100, scaleY = 100;
};

// A paragraph of its own stands for each picture in the text laid out.
std::string PictureMark(size_t index)
{
    return "RKPRINTPICTURE" + std::to_string(index) + "X";
}

// The group that starts at text[open] ('{'): the index just after its '}',
// or text.size() when it does not close. Raw data after \bin is skipped.
size_t GroupEnd(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            if (text.compare(i + 1, 3, "bin") == 0 && i + 4 < text.size() &&
                std::isdigit(static_cast<unsigned char>(text[i + 4]))) {
                size_t j = i + 4;
                uint64_t n = 0;
                while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && n < (1u << 30))
                    n = n * 10 + uint64_t(text[j++] - '0');
                if (j < text.size() && text[j] == ' ')
                    ++j;
                i = std::min<uint64_t>(text.size(), j + n) - 1;
                continue;
            }
            ++i; // an escaped character, or a control word's first letter
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return i + 1;
    }
    return text.size();
}

// Reads one picture group (its text from the '{' of "{\pict"), or nothing
// for a kind it does not know or data it cannot decode.
std::unique_ptr<PrintedPicture> ReadPicture(const std::string& group)
{
    auto picture = std::make_unique<PrintedPicture>();
    enum { kNone, kPng, kJpeg } kind = kNone;
    std::vector<uint8_t> data;
    int nibble = -1;
    int depth = 0;
    for (size_t i = 0; i < group.size(); ++i) {
        const char c = group[i];
        if (c == '{') {
            // A nested destination (\*\blipuid and the like) holds no picture data.
            if (++depth > 1) {
                const size_t end = GroupEnd(group, i);
                i = end - 1;
                --depth;
            }
            continue;
        }
        if (c == '}') {
            --depth;
            continue;
        }
        if (c == '\\') {
            size_t j = i + 1;
            std::string word;
            while (j < group.size() && std::isalpha(static_cast<unsigned char>(group[j])))
                word += group[j++];
            bool negative = false;
            if (j < group.size() && group[j] == '-')
                negative = true, ++j;
            int64_t value = 0;
            bool hasValue = false;
            while (j < group.size() && std::isdigit(static_cast<unsigned char>(group[j])) && value < (int64_t(1) << 40))
                value = value * 10 + (group[j++] - '0'), hasValue = true;
            if (negative)
                value = -value;
            if (j < group.size() && group[j] == ' ')
                ++j;
            if (word.empty()) {
                i = j; // an escaped symbol
                continue;
            }
            if (word == "pngblip")
                kind = kPng;
            else if (word == "jpegblip")
                kind = kJpeg;
            else if (word == "picwgoal" && hasValue)
                picture->goalWidth = value;
            else if (word == "pichgoal" && hasValue)
                picture->goalHeight = value;
            else if (word == "picscalex" && hasValue)
                picture->scaleX = int32_t(std::clamp<int64_t>(value, 1, 10000));
            else if (word == "picscaley" && hasValue)
                picture->scaleY = int32_t(std::clamp<int64_t>(value, 1, 10000));
            else if (word == "bin" && hasValue && value > 0) {
                const size_t n = size_t(std::min<int64_t>(value, int64_t(group.size() - j)));
                data.insert(data.end(), group.begin() + std::ptrdiff_t(j), group.begin() + std::ptrdiff_t(j + n));
                j += n;
            }
            i = j - 1;
            continue;
        }
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
        if (digit < 0)
            continue;
        if (nibble < 0) {
            nibble = digit;
        } else {
            data.push_back(uint8_t(nibble << 4 | digit));
            nibble = -1;
        }
    }
    if (data.empty())
        return nullptr;
    if (kind == kPng) {
        RKPngReader reader;
        if (!reader.LoadMemory(data.data(), data.size(), nullptr) || !reader.GetBitmap())
            return nullptr;
        picture->bitmap = std::make_unique<RKPackedDIB>();
        if (!picture->bitmap->Copy(reader.GetBitmap()->GetBitmapInfo(), reader.GetBitmap()->GetBits()))
            return nullptr;
    } else if (kind == kJpeg) {
        picture->bitmap = std::make_unique<RKPackedDIB>();
        if (!RKJpegMemoryReader::Read(data.data(), data.size(), *picture->bitmap))
            return nullptr;
    } else {
        return nullptr;
    }
    const int32_t w = picture->bitmap->GetWidth(), h = std::abs(picture->bitmap->GetHeight());
    // A picture of more pixels than any page holds is left out rather than
    // copied (the reader's decoder has already held it once).
    if (w <= 0 || h == 0 || int64_t(w) * h > (int64_t(1) << 26))
        return nullptr;
    // Paper takes whole colours: palette, grey and translucent pictures are
    // printed from their colours, 32 bits a pixel.
    auto flat = std::make_unique<RKPackedDIB>();
    if (!flat->Create(w, h, 32, nullptr))
        return nullptr;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = picture->bitmap->GetPixelColour(x, y); // 0x00BBGGRR
            if (uint8_t* q = flat->GetPixelPointer(x, y, nullptr)) {
                q[0] = uint8_t(c >> 16), q[1] = uint8_t(c >> 8), q[2] = uint8_t(c), q[3] = 0;
            }
        }
    picture->bitmap = std::move(flat);
    return picture;
}

bool At(const std::string& text, size_t i, const char* word)
{
    return text.compare(i, std::char_traits<char>::length(word), word) == 0;
}

// Takes the picture groups out of the RTF: each picture that can be shown
// becomes a paragraph of its mark; the rest, and the stand-ins older readers
// get ("nonshppict"), are dropped. Only RTF is looked at.
std::vector<std::unique_ptr<PrintedPicture>> TakePictures(std::string& rtf)
{
    std::vector<std::unique_ptr<PrintedPicture>> pictures;
    if (!At(rtf, 0, "{\\rtf"))
        return pictures;
    std::string out;
    out.reserve(rtf.size());
    // Whether what was written last ends a paragraph (or starts the text).
    auto atParagraphStart = [&out] {
        size_t n = out.size();
        while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\r' || out[n - 1] == '\n'))
            --n;
        return n >= 4 && At(out, n - 4, "\\par");
    };
    for (size_t i = 0; i < rtf.size();) {
        const bool pict = At(rtf, i, "{\\pict");
        const bool shape = At(rtf, i, "{\\*\\shppict");
        const bool fallback = At(rtf, i, "{\\nonshppict");
        if (!pict && !shape && !fallback) {
            if (rtf[i] == '\\' && i + 1 < rtf.size()) {
                out += rtf[i];
                out += rtf[i + 1];
                i += 2;
                continue;
            }
            out += rtf[i++];
            continue;
        }
        const size_t end = GroupEnd(rtf, i);
        if (!fallback) {
            std::string group = rtf.substr(i, end - i);
            if (shape) {
                const size_t inner = group.find("{\\pict");
                group = inner == std::string::npos ? std::string() : group.substr(inner, GroupEnd(group, inner) - inner);
            }
            if (std::unique_ptr<PrintedPicture> picture = group.empty() ? nullptr : ReadPicture(group)) {
                if (!atParagraphStart())
                    out += "\\par ";
                out += PictureMark(pictures.size());
                pictures.push_back(std::move(picture));
                // A paragraph that ends right after the picture ends with it.
                size_t next = end;
                while (next < rtf.size() && (rtf[next] == ' ' || rtf[next] == '\r' || rtf[next] == '\n'))
                    ++next;
                if (At(rtf, next, "{\\nonshppict"))
                    next = GroupEnd(rtf, next);
                while (next < rtf.size() && (rtf[next] == ' ' || rtf[next] == '\r' || rtf[next] == '\n'))
                    ++next;
                const bool ends = At(rtf, next, "\\par") &&
                                  (next + 4 >= rtf.size() || !std::isalpha(static_cast<unsigned char>(rtf[next + 4])));
                if (!ends)
                    out += "\\par ";
            }
        }
        i = end;
    }
    rtf.swap(out);
    return pictures;
}

int32_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return -1;
    const double v = std::round(double(a) * double(b) / double(c));
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v);
}
} // namespace PLXPrinterImpl

RKRect PLXPrinter::PrintableArea(int32_t dpiX, int32_t dpiY, int32_t horzRes, int32_t vertRes, const float margins[4])
{
    // Single-precision values, multiplied and divided by the double 2.54 in
    // double precision: 2.54f cm at 600 dpi falls just below 600.
    auto pixels = [](int32_t dpi, float margin) { return double(float(dpi)) * double(margin) / 2.54; };
    using PLXPrinterImpl::Pixels;
    const int32_t left = Pixels(pixels(dpiX, margins[0]));
    const int32_t top = Pixels(pixels(dpiY, margins[1]));
    const int32_t width = Pixels(double(horzRes) - (pixels(dpiX, margins[2]) + left));
    const int32_t height = Pixels(double(vertRes) - (pixels(dpiY, margins[3]) + top));
    return RKRect(left, top, PLXPrinterImpl::Sum(left, width), PLXPrinterImpl::Sum(top, height));
}

int32_t PLXPrinter::Step(int32_t setting, int32_t dpiY)
{
    static constexpr int32_t kDpi[] = {72, 150, 300, 600};
    const int32_t step = setting >= 0 && setting <= 3 ? dpiY / kDpi[setting] : 1;
    return step > 0 ? step : 1;
}

RKRect PLXPrinter::Place(uint32_t flags, const RKRect& area, int32_t contentWidth, int32_t contentHeight,
                         int32_t screenDpiX, int32_t screenDpiY, int32_t dpiX, int32_t dpiY)
{
    int32_t left = area.left, top = area.top, width = area.Width(), height = area.Height();
    if (contentWidth <= 0 || contentHeight <= 0 || width <= 0 || height <= 0)
        return RKRect(left, top, left, top);
    if (flags & kFit) {
        const double areaAspect = double(width) / double(height);
        const double contentAspect = double(contentWidth) / double(contentHeight);
        if (contentAspect > areaAspect) {
            const int32_t h = int32_t(height * (areaAspect / contentAspect));
            if (flags & kCentre)
                top = PLXPrinterImpl::Sum(top, (int64_t(height) - h) / 2);
            height = h;
        } else {
            const int32_t w = int32_t(width * (contentAspect / areaAspect));
            if (flags & kCentre)
                left = PLXPrinterImpl::Sum(left, (int64_t(width) - w) / 2);
            width = w;
        }
        return RKRect(left, top, PLXPrinterImpl::Sum(left, width), PLXPrinterImpl::Sum(top, height));
    }
    auto ratio = [](int32_t a, int32_t b) {
        const double lo = std::max(1, std::min(a, b)), hi = std::max(1, std::max(a, b));
        return hi / lo;
    };
    int32_t w = PLXPrinterImpl::Pixels(contentWidth * ratio(screenDpiX, dpiX));
    int32_t h = PLXPrinterImpl::Pixels(contentHeight * ratio(screenDpiY, dpiY));
    if (w > width && w > 0) {
        h = int32_t(int64_t(width) * h / w);
        w = width;
    }
    if (h > height && h > 0) {
        w = int32_t(int64_t(height) * w / h);
        h = height;
    }
    if (flags & kCentre) {
        left = PLXPrinterImpl::Sum(left, std::max(0, width / 2 - w / 2));
        top = PLXPrinterImpl::Sum(top, std::max(0, height / 2 - h / 2));
    }
    return RKRect(left, top, PLXPrinterImpl::Sum(left, w), PLXPrinterImpl::Sum(top, h));
}

RKRect PLXPrinter::BitmapPlace(int32_t width, int32_t height, int32_t screenX, int32_t screenY, int32_t dpiX,
                               int32_t dpiY, int32_t horzRes, int32_t vertRes)
{
    // A real quotient: 800 pixels at 96 dpi on 600 dpi paper are 5000.
    auto ratio = [](int32_t a, int32_t b) {
        const double lo = std::max(1, std::min(a, b)), hi = std::max(1, std::max(a, b));
        return hi / lo;
    };
    using PLXPrinterImpl::Pixels;
    int64_t w = Pixels(double(width) * ratio(screenX, dpiX));
    int64_t h = Pixels(double(height) * ratio(screenY, dpiY));
    if (w > horzRes && w > 0) {
        h = int64_t(horzRes) * h / w;
        w = horzRes;
    }
    if (h > vertRes && h > 0) {
        w = int64_t(vertRes) * w / h;
        h = vertRes;
    }
    // Wide: a picture's stored size may be negative or past 32 bits.
    const int32_t x = int32_t(std::clamp<int64_t>(int64_t(horzRes / 2) - w / 2, 0, INT32_MAX));
    const int32_t y = int32_t(std::clamp<int64_t>(int64_t(vertRes / 2) - h / 2, 0, INT32_MAX));
    return RKRect(x, y, PLXPrinterImpl::Sum(x, w), PLXPrinterImpl::Sum(y, h));
}

int32_t PLXPrinter::BandEdge(int32_t k, int32_t rows, int32_t height)
{
    if (k <= 0 || rows <= 0)
        return 0;
    const float per = float(height) / float(rows);
    const float edge = float(k) * per + 0.5f;
    if (!(edge == edge) || edge >= float(height))
        return height;
    return std::min(height, int32_t(edge));
}

bool PLXPrinter::StretchBands(RKSysDC* dc, const void* bits, RKSysBitmapInfo* header, int32_t x, int32_t y,
                              int32_t width, int32_t height, uint32_t rop)
{
    if (!dc || !bits || !header)
        return false;
    RKSysBitmapInfoHeader& h = header->bmiHeader;
    const int32_t rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biWidth <= 0 || rows <= 0 || h.biBitCount == 0)
        return false;
    const size_t stride = ((size_t(h.biWidth) * h.biBitCount + 7) / 8 + 3) & ~size_t(3);
    const bool bottomUp = h.biHeight > 0;
    const uint32_t savedSize = h.biSizeImage;
    const int32_t savedHeight = h.biHeight;
    // One stored row at a time.
    h.biSizeImage = 0;
    h.biHeight = 1;
    bool ok = true;
    for (int32_t i = 0; i < rows && ok; ++i) {
        const int32_t top = BandEdge(i, rows, height), bottom = BandEdge(i + 1, rows, height);
        if (bottom <= top)
            continue;
        const size_t stored = bottomUp ? size_t(rows - 1 - i) : size_t(i);
        const auto* row = static_cast<const uint8_t*>(bits) + stored * stride;
        ok = dc->StretchDIBits(x, y + top, width, bottom - top, 0, 0, h.biWidth, 1, row, header,
                               RKSYS_DIB_RGB_COLORS, rop, stride) > 0;
    }
    h.biSizeImage = savedSize;
    h.biHeight = savedHeight;
    return ok;
}

void PLXPrinter::SetDocumentName(bool withTitle)
{
    m_documentName = m_app ? m_app->GetTranslatedText(kDocumentText) : RKString("");
    if (!withTitle || !m_app)
        return;
    if (PLXPublication* publication = m_app->GetPublication()) {
        RKString title;
        bool caption = false;
        publication->GetTitle(title, caption);
        if (!title.IsEmpty())
            m_documentName = title;
    }
}

bool PLXPrinter::SetUp(uint32_t owner, uint32_t flags, PLXPage* page)
{
    m_printAll = false;
    m_owner = owner;
    if (page) {
        if (page != m_page)
            ReleaseRenderView();
        m_page = page;
        if (!m_renderView)
            CreateRenderView();
        RenderPageInstance();
    }
    if (m_dc) {
        RKSysPrinter::DeletePrinterDC(m_dc);
        m_dc = nullptr;
    }
    // The print dialog when the flags ask for it (the last matching row of
    // the dialog flags wins), else the default printer without asking.
    const bool dialog = (flags & (kShowPrintDialog | kSelection)) != 0;
    bool selection = true;
    if (dialog) {
        RKSysPrinter::DialogChoice choice;
        choice.landscape = (flags & kLandscape) != 0;
        choice.offerSelection = (flags & kSelection) != 0;
        if (!RKSysPrinter::PrintDialog(owner, choice, m_dc)) {
            CleanUpJob();
            return false;
        }
        selection = choice.selection;
    } else {
        m_dc = RKSysPrinter::CreateDefaultPrinterDC();
        if (m_dc && (flags & kLandscape))
            RKSysPrinter::SetOrientation(m_dc, true);
    }
    if (!m_dc) {
        CleanUpJob();
        return false;
    }
    if (!(m_dc->GetDeviceCaps(RKSYS_RASTERCAPS) & RKSYS_RC_STRETCHDIB)) {
        ReleasePrinter();
        if (m_app)
            RKSysMessageBox(m_app->GetTranslatedText(kNoStretchText).GetText(),
                            m_app->GetTranslatedText(kNoStretchCaption).GetText(), RK_MB_OK);
        return false;
    }
    if ((flags & kSelection) && !selection)
        m_printAll = true;
    const uint32_t shown = m_app ? m_app->ShowPrintingDialog() : 0;
    if (shown && (flags & (kShowPrinting | kSelection))) {
        // Its right and bottom edges meet the middle of the screen.
        RKSysRect r{0, 0, 0, 0};
        RKSysGetWindowRect(shown, r);
        const int32_t x = int32_t(float(RKSysGetSystemMetrics(RK_SM_CXSCREEN)) / 2.0f - float(r.right - r.left));
        const int32_t y = int32_t(float(RKSysGetSystemMetrics(RK_SM_CYSCREEN)) / 2.0f - float(r.bottom - r.top));
        RKSysSetWindowPos(shown, 0, x, y, 0, 0, RK_SWP_NOSIZE | RK_SWP_NOZORDER | RK_SWP_NOREDRAW);
        RKSysShowWindow(shown, RK_SW_SHOW);
    }
    return true;
}

bool PLXPrinter::PrintJob()
{
    if (m_printAll)
        return PrintAllPages();
    if (!StillPrinting()) {
        return AbortJob();
    }
    RKSysDocInfo info;
    info.lpszDocName = m_documentName.GetText();
    info.fwType = RKSYS_DI_APPBANDING;
    if (RKSysPrinter::StartDoc(m_dc, &info) <= 0 || !PrintBitmapPage()) {
        CleanUpJob();
        return false;
    }
    if (!StillPrinting()) {
        return AbortJob();
    }
    const bool ended = RKSysPrinter::EndDoc(m_dc) > 0;
    if (m_app)
        m_app->ClosePrintingDialog();
    ReleaseRenderView();
    ReleaseBitmap();
    if (m_app)
        m_app->ClearPrinting();
    return ended;
}

bool PLXPrinter::PrintAllPages()
{
    PLXPublication* publication = m_app ? m_app->GetPublication() : nullptr;
    if (!publication || !m_dc) {
        CleanUpJob();
        return false;
    }
    RKSysDocInfo info;
    info.lpszDocName = m_documentName.GetText();
    info.fwType = RKSYS_DI_APPBANDING;
    if (RKSysPrinter::StartDoc(m_dc, &info) <= 0) {
        CleanUpJob();
        return false;
    }
    // Every page of the tree in order, chapters descended into.
    PLXPage* page = nullptr;
    bool more = publication->FindPage(publication->GetFirstPageCode(true), page) && page;
    while (more) {
        if (!StillPrinting()) {
            return AbortJob();
        }
        // A page on screen draws from its view: moving it would take its
        // handlers and scripts from the screen.
        if (PLXView* shown = page->GetView()) {
            ReleaseRenderView();
            m_page = nullptr;
            m_resolutionView = shown;
            RenderView(shown);
        } else {
            // The last page's view lets go of it first.
            ReleaseRenderView();
            m_page = page;
            m_resolutionView = nullptr;
            CreateRenderView();
            RenderPageInstance();
        }
        if (!PrintBitmapPage()) {
            CleanUpJob();
            return false;
        }
        if (!m_app->IsPrinting())
            break;
        PLXPage* next = nullptr;
        more = publication->FindNextPage(page->GetObjectCode(), next, true) && next && next != page;
        page = next;
    }
    if (m_app->IsPrinting()) {
        const bool ended = RKSysPrinter::EndDoc(m_dc) > 0;
        m_app->ClosePrintingDialog();
        ReleaseRenderView();
        ReleaseBitmap();
        m_app->ClearPrinting();
        return ended;
    }
    return AbortJob();
}

bool PLXPrinter::PrintBitmapPage()
{
    if (!m_dc || RKSysPrinter::StartPage(m_dc) <= 0) {
        CleanUpJob();
        return false;
    }
    if (!StillPrinting()) {
        return AbortJob();
    }
    // The screen resolution of the view the picture is of (the layer's
    // screen: 96 dots per inch without one).
    int32_t screenX = 96, screenY = 96;
    const RKSysHWND window = m_resolutionView ? m_resolutionView->GetWindow()
                             : m_renderView   ? m_renderView->GetWindow()
                                              : 0;
    if (RKSysWindowDC* screen = window ? RKSysGetDC(window) : nullptr) {
        if (RKSysDC* dc = screen->GetDC()) {
            screenX = dc->GetDeviceCaps(RKSYS_LOGPIXELSX);
            screenY = dc->GetDeviceCaps(RKSYS_LOGPIXELSY);
        }
        RKSysReleaseDC(window, screen);
    }
    bool ok = true;
    if (m_bitmap && m_bitmap->GetBitmapInfo() && m_bitmap->GetBits()) {
        const RKRect place = BitmapPlace(m_bitmapRect.Width(), m_bitmapRect.Height(), screenX, screenY,
                                         m_dc->GetDeviceCaps(RKSYS_LOGPIXELSX), m_dc->GetDeviceCaps(RKSYS_LOGPIXELSY),
                                         m_dc->GetDeviceCaps(RKSYS_HORZRES), m_dc->GetDeviceCaps(RKSYS_VERTRES));
        if (!place.IsEmpty())
            ok = StretchBands(m_dc, m_bitmap->GetBits(), m_bitmap->GetBitmapInfo(), place.left, place.top,
                              place.Width(), place.Height(), RKSYS_SRCCOPY);
    }
    if (!ok) {
        return AbortJob();
    }
    if (!StillPrinting()) {
        return AbortJob();
    }
    if (RKSysPrinter::EndPage(m_dc) <= 0) {
        CleanUpJob();
        return false;
    }
    return true;
}

void PLXPrinter::CreateRenderView()
{
    ReleaseRenderView();
    m_renderView = std::make_unique<PLXRenderView>(24, 1);
    // A copy of the page when it shows elsewhere: the screen keeps its own.
    if (m_page && !m_page->AttachView(m_renderView.get(), true)) {
        m_renderView.reset();
        return;
    }
    m_renderView->RefreshPage();
    m_renderView->ProcessPendingUpdates();
}

void PLXPrinter::ReleaseRenderView()
{
    if (!m_renderView)
        return;
    if (m_page && m_renderView->GetPageInstance())
        m_page->DetachView(m_renderView.get());
    m_renderView.reset();
}

void PLXPrinter::ReleaseBitmap()
{
    try {
        m_bitmap.Release();
    } catch (...) {
    }
    m_bitmapRect = RKRect(0, 0, 0, 0);
}

void PLXPrinter::RenderInto(PLXView* view, const PLXObjectCode* code)
{
    RKInterfacePtr<IPLXPageGraphicsSession> session = view ? view->GetGraphicsSession() : nullptr;
    if (!session)
        return;
    IPLXObjectGraphicsSession* object = nullptr;
    RKRect rect(0, 0, 0, 0);
    if (code) {
        PLXPageInstance* instance = view->GetPageInstance();
        auto* found = instance ? dynamic_cast<PLXActiveGraphicalObject*>(instance->FindObjectByCode(*code, true))
                               : nullptr;
        object = found ? found->GetGraphicsSession() : nullptr;
        if (!object)
            return;
        object->GetGfxBounds(rect);
        rect = RKRect(0, 0, rect.Width(), rect.Height());
    } else {
        const RKPoint size = session->GetPageSize();
        rect = RKRect(0, 0, size.x, size.y);
    }
    ReleaseBitmap();
    if (rect.IsEmpty())
        return;
    RKInterfacePtr<RKDIBSurface> bitmap;
    bitmap.Attach(new RKDIBSurface(nullptr, session->GetGfxSession().Get()));
    if (!bitmap->CreateWithDepth(rect, 24))
        return;
    bitmap->FillRect(rect, 0x00FFFFFF);
    // Drawn as a print at one device pixel a page pixel: the page's
    // background under its objects.
    RKGfxDC* target = bitmap->GetDC(false);
    if (RKSysDC* dc = target ? target->GetHDC() : nullptr) {
        if (object)
            session->PrintObject(dc, rect, 1, object, 0x00FFFFFF);
        else
            session->PrintPage(dc, rect, 1);
    }
    bitmap->ReleaseDC();
    m_bitmap = bitmap;
    m_bitmapRect = rect;
}

void PLXPrinter::RenderPageInstance()
{
    if (m_renderView)
        RenderInto(m_renderView.get(), nullptr);
}

void PLXPrinter::RenderView(PLXView* view) { RenderInto(view, nullptr); }

void PLXPrinter::RenderObject(PLXView* view, const PLXObjectCode& code) { RenderInto(view, &code); }

RKRect PLXPrinter::RichTextArea(int32_t dpiX, int32_t dpiY, int32_t physicalWidth, int32_t physicalHeight,
                                 int32_t offsetX, int32_t offsetY)
{
    using PLXPrinterImpl::MulDiv;
    if (dpiX <= 0 || dpiY <= 0)
        return RKRect(0, 0, 0, 0);
    // In twips, as the page is formatted.
    const int32_t pageWidth = MulDiv(physicalWidth, 1440, dpiX), pageHeight = MulDiv(physicalHeight, 1440, dpiY);
    int32_t left = MulDiv(offsetX, 1440, dpiX), top = MulDiv(offsetY, 1440, dpiY);
    // A printer that reports no offset gets 200 device pixels; both grow by a tenth.
    if (left == 0)
        left = MulDiv(200, 1440, dpiX);
    if (top == 0)
        top = MulDiv(200, 1440, dpiY);
    left = int32_t(double(left) * 1.1);
    top = int32_t(double(top) * 1.1);
    // The far margins are twice the near ones; a sheet too small for that
    // (a card, a label) keeps equal margins, else the whole sheet, rather
    // than printing nothing.
    auto span = [](int64_t page, int64_t& near, int64_t& far) {
        far = page - 2 * near;
        if (far <= near)
            far = page - near;
        if (far <= near)
            near = 0, far = page;
    };
    int64_t x0 = left, y0 = top, x1 = 0, y1 = 0;
    span(pageWidth, x0, x1);
    span(pageHeight, y0, y1);
    return RKRect(MulDiv(x0, dpiX, 1440), MulDiv(y0, dpiY, 1440), MulDiv(x1, dpiX, 1440), MulDiv(y1, dpiY, 1440));
}

bool PLXPrinter::PrintText(const std::string& bytes)
{
    if (!m_dc || bytes.empty())
        return false;
    const int32_t dpiX = m_dc->GetDeviceCaps(RKSYS_LOGPIXELSX), dpiY = m_dc->GetDeviceCaps(RKSYS_LOGPIXELSY);
    if (dpiX <= 0 || dpiY <= 0)
        return false;
    const RKRect area = RichTextArea(dpiX, dpiY, m_dc->GetDeviceCaps(RKSYS_PHYSICALWIDTH),
                                     m_dc->GetDeviceCaps(RKSYS_PHYSICALHEIGHT),
                                     m_dc->GetDeviceCaps(RKSYS_PHYSICALOFFSETX),
                                     m_dc->GetDeviceCaps(RKSYS_PHYSICALOFFSETY));
    if (area.IsEmpty())
        return false;
    RKInterfacePtr<IRKTextFontMan> fonts;
    if (RKApp* app = RKApp::GetCurrent())
        app->GetSingleton(CLSID_RKTextFontMan, IID_IRKTextFontMan, fonts, nullptr, true);
    if (!fonts)
        return false;
    RKInterfacePtr<RKPaginatedText> engine;
    engine.Attach(new RKPaginatedText(fonts.Get()));
    const float wrap = float(area.Width());
    engine->SetWrapWidth(&wrap);
    engine->SetFrameRect(RKRect(0, 0, area.Width(), area.Height()));
    RKRichText document;
    document.SetTextEngine(engine.Get());
    std::string source = bytes;
    const std::vector<std::unique_ptr<PLXPrinterImpl::PrintedPicture>> pictures = PLXPrinterImpl::TakePictures(source);
    {
        PLXPrinterImpl::LayoutResolution resolution(dpiX, dpiY);
        if (!PLXPrinterImpl::LoadDocument(document, source))
            return false;
        document.InvalidateLayout();
        document.RebuildLayout();
    }
    std::vector<PLXPrinterImpl::PrintedLine> lines =
        PLXPrinterImpl::LinesOf(*engine.Get(), PLXPrinterImpl::PageBreaksOf(document));
    float points = 0;
    // A picture's mark gives its line the picture's size: at the size the
    // document asks for (or its pixels at 96 to the inch), scaled, and made
    // smaller to fit the printable area.
    float shift = 0;
    for (PLXPrinterImpl::PrintedLine& l : lines) {
        l.top += shift;
        const std::string mark = PLXPrinterImpl::LineText(l.line, points);
        for (size_t k = 0; k < pictures.size(); ++k) {
            if (mark != PLXPrinterImpl::PictureMark(k))
                continue;
            const PLXPrinterImpl::PrintedPicture& p = *pictures[k];
            const double pw = p.bitmap->GetWidth(), ph = std::abs(p.bitmap->GetHeight());
            double w = p.goalWidth > 0 ? double(p.goalWidth) * dpiX / 1440.0 : pw * dpiX / 96.0;
            double h = p.goalHeight > 0 ? double(p.goalHeight) * dpiY / 1440.0 : ph * dpiY / 96.0;
            w *= p.scaleX / 100.0;
            h *= p.scaleY / 100.0;
            const double fit = std::min({1.0, double(area.Width()) / std::max(w, 1.0), double(area.Height()) / std::max(h, 1.0)});
            w = std::max(1.0, std::floor(w * fit + 0.5));
            h = std::max(1.0, std::floor(h * fit + 0.5));
            shift += float(h) - l.height;
            l.height = float(h);
            l.ascent = float(h);
            l.picture = &p;
            l.pictureWidth = int32_t(w);
            break;
        }
    }
    // Empty lines at the end start no page of their own.
    while (!lines.empty() && !lines.back().picture && PLXPrinterImpl::LineText(lines.back().line, points).empty())
        lines.pop_back();
    if (lines.empty())
        return false;
    bool ok = true;
    size_t next = 0;
    while (ok && next < lines.size()) {
        if (RKSysPrinter::StartPage(m_dc) <= 0)
            return false;
        // The whole lines that fit below the page's first.
        const float pageTop = lines[next].top;
        size_t end = next;
        while (end < lines.size() && lines[end].top + lines[end].height - pageTop <= float(area.Height())) {
            ++end;
            if (lines[end - 1].breaksPage)
                break;
        }
        // A line taller than the page makes no progress.
        if (end == next) {
            RKSysPrinter::EndPage(m_dc);
            return false;
        }
        // The page's text in runs of lines between its pictures, each run as
        // the layout drew it, put where the pictures above leave it.
        for (size_t first = next; first < end;) {
            const PLXPrinterImpl::PrintedLine& l = lines[first];
            if (l.picture) {
                const RKPackedDIB& b = *l.picture->bitmap;
                const int32_t x = area.left + std::clamp(int32_t(l.line->GetStartX()), 0,
                                                         std::max(0, area.Width() - l.pictureWidth));
                m_dc->StretchDIBits(x, area.top + int32_t(l.top - pageTop), l.pictureWidth, int32_t(l.height), 0, 0,
                                    b.GetWidth(), std::abs(b.GetHeight()), b.GetBits(), b.GetBitmapInfo(),
                                    RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY, b.GetBitsSize());
                ++first;
                continue;
            }
            size_t last = first + 1;
            while (last < end && !lines[last].picture)
                ++last;
            const float laidTop = l.laidTop;
            const float laidBottom = lines[last - 1].laidTop + lines[last - 1].height;
            const int32_t y = int32_t(l.top - pageTop);
            const int32_t used = std::min(area.Height() - y, int32_t(std::ceil(laidBottom - laidTop)));
            first = last;
            if (used <= 0)
                continue;
            RKInterfacePtr<RKDIBSurface> surface;
            surface.Attach(new RKDIBSurface(nullptr, nullptr));
            const RKRect frame(0, 0, area.Width(), used);
            if (!surface->CreateWithDepth(frame, 32)) {
                RKSysPrinter::EndPage(m_dc);
                return false;
            }
            surface->FillRect(frame, 0x00FFFFFF);
            engine->SetScrollPosition(RKFloatPoint{0.0f, laidTop});
            engine->Prepare(nullptr, frame, 0);
            engine->DrawContent(surface.Get(), nullptr, nullptr, frame);
            const uint32_t size = uint32_t(frame.Width()) * 4u * uint32_t(frame.Height());
            m_dc->StretchDIBits(area.left, area.top + y, frame.Width(), frame.Height(), 0, 0, frame.Width(),
                                frame.Height(), surface->GetBits(), surface->GetBitmapInfo(), RKSYS_DIB_RGB_COLORS,
                                RKSYS_SRCCOPY, size);
        }
        // Each line's text in the page's text layer, so the printed words read back.
        for (size_t i = next; i < end; ++i) {
            if (lines[i].picture)
                continue;
            const std::string text = PLXPrinterImpl::LineText(lines[i].line, points);
            if (text.empty())
                continue;
            const int32_t x = area.left + int32_t(lines[i].line->GetStartX());
            const int32_t baseline = area.top + int32_t(lines[i].top - pageTop + lines[i].ascent);
            RKSysPrinter::AddText(m_dc, x, baseline, int32_t(points * float(dpiY) / 72.0f + 0.5f), text.data(),
                                  int(text.size()));
        }
        next = end;
        if (RKSysPrinter::EndPage(m_dc) <= 0)
            ok = false;
    }
    return ok;
}

void PLXPrinter::ReleasePrinter()
{
    if (m_dc)
        RKSysPrinter::DeletePrinterDC(m_dc);
    m_dc = nullptr;
    if (m_app)
        m_app->ClearPrinting();
    ReleaseRenderView();
}

void PLXPrinter::CleanUpJob()
{
    if (m_app)
        m_app->ClosePrintingDialog();
    ReleasePrinter();
    ReleaseRenderView();
    ReleaseBitmap();
    if (m_app)
        m_app->ClearPrinting();
}

bool PLXPrinter::StillPrinting()
{
    if (!m_app)
        return false;
    m_app->PumpPrintingDialog();
    return m_app->IsPrinting();
}

int32_t PLXPrinter::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    (void)context;
    auto* printer = dynamic_cast<PLXPrinterAction*>(action);
    if (!printer || printer->GetActionCode() < 900 || printer->GetActionCode() > 902)
        return 0;
    auto* copy = static_cast<PLXPrinterAction*>(printer->Clone());
    // The copy keeps the list's host for the page the action runs on.
    copy->Attach(printer->GetHost());
    m_queue.push_front(copy);
    // Requests that come while a job pumps messages wait for it.
    while (!m_busy && !m_queue.empty())
        ProcessRequest();
    return 1;
}

bool PLXPrinter::ResolvePrintFile(const PLXPrinterAction& action, RKString& path) const
{
    RKString name = action.GetFileName();
    RKString base;
    if (action.UsesTemporaryFolder()) {
        base = RKString(RKSysGetTempPath().c_str());
    } else {
        RKSplitPath split;
        if (action.UsesFileFolder() && split.Split(name.GetText()))
            name = RKString((std::string(split.fileName) + split.extension).c_str());
        RKSplitPath folder;
        if (PLXPublication* publication = m_app ? m_app->GetPublication() : nullptr)
            if (folder.Split(publication->GetPath().GetText()))
                base = folder.GetFolder();
    }
    RKSplitPath own;
    own.Split(name.GetText());
    if (!own.GetFolder().IsEmpty() || base.IsEmpty()) {
        path = name;
    } else {
        path = base;
        path.AppendPath(name.GetText());
    }
    return true;
}

bool PLXPrinter::PrintRichText(const PLXPrinterAction& action)
{
    const uint32_t flags = action.GetFlags();
    std::string text;
    if (flags & kRichFile) {
        RKString path;
        ResolvePrintFile(action, path);
        text = PLXPrinterImpl::LoadBytes(path);
    } else {
        std::string given;
        if (flags & kRichVariable) {
            auto* instance = action.GetHost()
                                 ? dynamic_cast<PLXPageInstance*>(action.GetHost()->GetPageInstance())
                                 : nullptr;
            PLXScriptGlobalObject* scope = instance ? instance->GetScriptGlobalObject() : nullptr;
            if (scope && scope->FindVariable(action.GetFileName())) {
                RKScriptValue value;
                scope->GetVariable(action.GetFileName(), value);
                RKString s;
                value.ToString(s);
                given.assign(s.GetText(), size_t(s.GetLength()));
            }
        } else {
            const RKString& s = action.GetFileName();
            given.assign(s.GetText(), size_t(s.GetLength()));
        }
        // Through a file of its own, read back as a file to print is.
        PLXTempFileName file("PRN");
        const int fd = file.TakeDescriptor();
        size_t written = 0;
        if (fd >= 0) {
            while (written < given.size()) {
                const ssize_t n = ::write(fd, given.data() + written, given.size() - written);
                if (n <= 0)
                    break;
                written += size_t(n);
            }
            ::close(fd);
        }
        if (written > 0)
            text = PLXPrinterImpl::LoadBytes(RKString(file.GetPath()));
    }
    bool printed = false;
    // Nothing to print starts no document.
    if (!text.empty() && m_dc) {
        RKSysDocInfo info;
        info.lpszDocName = m_documentName.GetText();
        info.fwType = RKSYS_DI_APPBANDING;
        if (RKSysPrinter::StartDoc(m_dc, &info) > 0) {
            printed = PrintText(text) && RKSysPrinter::EndDoc(m_dc) > 0;
            if (!printed)
                RKSysPrinter::AbortDoc(m_dc);
        }
    }
    if (m_app) {
        m_app->ClosePrintingDialog();
        m_app->ClearPrinting();
    }
    return printed;
}

void PLXPrinter::ProcessRequest()
{
    if (m_queue.empty())
        return;
    m_busy = true;
    PLXPrinterAction* action = m_queue.front();
    m_queue.pop_front();
    struct Done {
        PLXPrinter& printer;
        PLXPrinterAction* action;
        ~Done()
        {
            // The private view lets go of its page before the page is forgotten.
            try {
                printer.ReleaseRenderView();
            } catch (...) {
            }
            printer.m_busy = false;
            printer.m_page = nullptr;
            printer.m_resolutionView = nullptr;
            action->Release();
            // Closes that waited for the job go on now.
            if (printer.m_app)
                printer.m_app->OnPrintJobEnded();
        }
    } done{*this, action};

    // The source view: the action's view, else the view of the page it runs on.
    PLXView* view = nullptr;
    if (m_app)
        view = dynamic_cast<PLXView*>(
            m_app->FindReceiver(action->GetViewCode(), PLXObjectCode::Zero(), PLXObjectCode::Zero()));
    if (!view && action->GetHost())
        if (auto* instance = dynamic_cast<PLXPageInstance*>(action->GetHost()->GetPageInstance()))
            view = instance->GetView();
    const uint32_t flags = action->GetFlags();
    Request request;
    request.flags = flags;
    request.target = action->GetPrintedObject();
    request.resolution = action->GetResolution();
    for (int i = 0; i < 4; ++i)
        request.margins[i] = action->GetMargins()[i];
    const bool direct = request.resolution != 0 || (flags & kFit);
    SetDocumentName(false);
    PLXPage* page = nullptr;
    if (!(flags & (kRichFile | kRichVariable | kText | kShell))) {
        SetDocumentName(true);
        if (flags & kPage) {
            request.flags &= ~kObject;
            if (direct) {
                DirectPrint(request, view);
                return;
            }
            if (!view)
                return;
            m_resolutionView = view;
            RenderView(view);
        } else if (flags & kObject) {
            if (request.target.classId == kBrowserClass) {
                // A web browser prints itself, with its own dialog.
                if (m_app) {
                    auto* print = new PLXBrowserAction;
                    print->SetTarget(request.target);
                    print->SetViewCode(action->GetViewCode());
                    print->SetPageCode(action->GetPageCode());
                    print->SetActionCode(PLXBrowserAction::kPrint);
                    print->SetParameter((flags & kShowPrintDialog) ? 1 : 0);
                    m_app->QueueRequest(print);
                }
                return;
            }
            if (direct) {
                DirectPrint(request, view);
                return;
            }
            if (!view)
                return;
            m_resolutionView = view;
            RenderObject(view, request.target);
        } else if (flags & kSnapshots) {
            PrintSnapshots(*action);
            return;
        } else {
            PLXPublication* publication = m_app ? m_app->GetPublication() : nullptr;
            if (!publication || !publication->FindPage(request.target, page) || !page)
                return;
            if (PLXView* shown = page->GetView()) {
                // On screen: printed from its view, as the shown page is.
                page = nullptr;
                request.flags = (request.flags | kPage) & ~kObject;
                if (direct) {
                    DirectPrint(request, shown);
                    return;
                }
                m_resolutionView = shown;
                RenderView(shown);
            } else if (direct) {
                DirectPrint(request, nullptr, page);
                return;
            }
        }
    }
    const uint32_t owner = view ? view->GetWindow() : 0;
    if (flags & kShell) {
        RKString path;
        ResolvePrintFile(*action, path);
        std::string error;
        RKSysPrinter::PrintFile(path.GetText(), error);
    } else if (flags & (kRichFile | kRichVariable | kText)) {
        if (m_app)
            m_app->SetPrinting();
        if (SetUp(owner, flags, page))
            PrintRichText(*action);
    } else {
        if (m_app)
            m_app->SetPrinting();
        if (SetUp(owner, flags, page))
            PrintJob();
    }
    ReleasePrinter();
    ReleaseBitmap();
}
bool PLXPrinter::DirectPrint(const Request& request, PLXView* view, PLXPage* page)
{
    if (!m_app || (!view && !page))
        return false;
    SetDocumentName(true);
    m_app->SetPrinting();
    if (!SetUp(view ? view->GetWindow() : 0, request.flags))
        return false;
    if (!view) {
        // A page not on screen draws from the private view.
        ReleaseRenderView();
        m_page = page;
        CreateRenderView();
        view = m_renderView.get();
        if (!view) {
            CleanUpJob();
            return false;
        }
    }
    try {
        RKInterfacePtr<IPLXPageGraphicsSession> session = view->GetGraphicsSession();
        if (!session) {
            CleanUpJob();
            return false;
        }
        IPLXObjectGraphicsSession* object = nullptr;
        if (request.flags & kObject) {
            PLXPageInstance* instance = view->GetPageInstance();
            auto* found = instance ? dynamic_cast<PLXActiveGraphicalObject*>(
                                         instance->FindObjectByCode(request.target, true))
                                   : nullptr;
            object = found ? found->GetGraphicsSession() : nullptr;
        }
        RKSysDocInfo info;
        info.lpszDocName = m_documentName.GetText();
        info.fwType = RKSYS_DI_APPBANDING;
        if (RKSysPrinter::StartDoc(m_dc, &info) <= 0) {
            CleanUpJob();
            return false;
        }
        if (RKSysPrinter::StartPage(m_dc) <= 0) {
            return AbortJob();
        }
        if (!StillPrinting()) {
            return AbortJob();
        }
        const int32_t dpiX = m_dc->GetDeviceCaps(RKSYS_LOGPIXELSX), dpiY = m_dc->GetDeviceCaps(RKSYS_LOGPIXELSY);
        const RKRect area = PrintableArea(dpiX, dpiY, m_dc->GetDeviceCaps(RKSYS_HORZRES),
                                          m_dc->GetDeviceCaps(RKSYS_VERTRES), request.margins);
        int32_t cw = 0, ch = 0;
        if (object) {
            RKRect bounds;
            object->GetGfxBounds(bounds);
            cw = bounds.Width();
            ch = bounds.Height();
        } else {
            const RKPoint size = session->GetPageSize();
            cw = size.x;
            ch = size.y;
        }
        // The screen is the layer's: 96 dots per inch.
        const RKRect place = Place(request.flags, area, cw, ch, 96, 96, dpiX, dpiY);
        const int32_t step = Step(request.resolution, dpiY);
        if (!place.IsEmpty()) {
            if (object)
                session->PrintObject(m_dc, place, step, object, 0x00FFFFFF);
            else
                session->PrintPage(m_dc, place, step);
        }
        if (!StillPrinting()) {
            return AbortJob();
        }
        const bool ended = RKSysPrinter::EndPage(m_dc) > 0 && RKSysPrinter::EndDoc(m_dc) > 0;
        if (!ended)
            RKSysPrinter::AbortDoc(m_dc);
        CleanUpJob();
        return ended;
    } catch (...) {
        // A failing page prints nothing; the dialog and the flag go too,
        // with or without a printer left.
        if (m_dc)
            return AbortJob();
        CleanUpJob();
        return false;
    }
}

bool PLXPrinter::AbortJob()
{
    if (m_dc)
        RKSysPrinter::AbortDoc(m_dc);
    CleanUpJob();
    return false;
}

std::vector<RKRect> PLXPrinter::SnapshotCells(const RKRect& area, int32_t perSheet, int32_t gapX, int32_t gapY)
{
    std::vector<RKRect> cells;
    const int32_t l = area.left, t = area.top, w = area.Width(), h = area.Height();
    if (perSheet == 1) {
        cells.push_back(area);
    } else if (perSheet == 2) {
        if (w > h) {
            const int32_t cw = (w - gapX) / 2;
            cells.push_back(RKRect(l, t, l + cw, t + h));
            cells.push_back(RKRect(l + cw + gapX, t, l + 2 * cw + gapX, t + h));
        } else {
            const int32_t ch = (h - gapY) / 2;
            cells.push_back(RKRect(l, t, l + w, t + ch));
            cells.push_back(RKRect(l, t + ch + gapY, l + w, t + 2 * ch + gapY));
        }
    } else {
        const int32_t cw = (w - gapX) / 2, ch = (h - gapY) / 2;
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 0; column < 2; ++column) {
                const int32_t x = l + column * (cw + gapX), y = t + row * (ch + gapY);
                cells.push_back(RKRect(x, y, x + cw, y + ch));
            }
    }
    return cells;
}

RKRect PLXPrinter::FitInCell(const RKRect& cell, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || cell.Width() <= 0 || cell.Height() <= 0)
        return RKRect(cell.left, cell.top, cell.left, cell.top);
    // Keeping the picture's proportions, centred along the spare direction.
    if (int64_t(width) * cell.Height() > int64_t(height) * cell.Width()) {
        const int32_t h = int32_t(int64_t(cell.Width()) * height / width);
        const int32_t top = cell.top + (cell.Height() - h) / 2;
        return RKRect(cell.left, top, cell.right, top + h);
    }
    const int32_t w = int32_t(int64_t(cell.Height()) * width / height);
    const int32_t left = cell.left + (cell.Width() - w) / 2;
    return RKRect(left, cell.top, left + w, cell.bottom);
}

bool PLXPrinter::PrintSnapshots(const PLXPrinterAction& action)
{
    auto* instance = action.GetHost() ? dynamic_cast<PLXPageInstance*>(action.GetHost()->GetPageInstance()) : nullptr;
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    PLXPublication* publication = page ? page->GetPublication() : nullptr;
    PLXSnapshotList* store = publication ? publication->GetSnapshotList() : nullptr;
    if (!m_app || !store || store->GetEntries().empty())
        return false;
    m_app->SetPrinting();
    if (!SetUp(instance->GetView() ? instance->GetView()->GetWindow() : 0, action.GetFlags()))
        return false;
    try {
        RKSysDocInfo info;
        info.lpszDocName = m_documentName.GetText();
        info.fwType = RKSYS_DI_APPBANDING;
        if (RKSysPrinter::StartDoc(m_dc, &info) <= 0) {
            CleanUpJob();
            return false;
        }
        const int32_t dpiX = m_dc->GetDeviceCaps(RKSYS_LOGPIXELSX), dpiY = m_dc->GetDeviceCaps(RKSYS_LOGPIXELSY);
        const float* margins = action.GetMargins();
        const RKRect area = PrintableArea(dpiX, dpiY, m_dc->GetDeviceCaps(RKSYS_HORZRES),
                                          m_dc->GetDeviceCaps(RKSYS_VERTRES), margins);
        const RKRect gaps = PrintableArea(dpiX, dpiY, 0, 0, margins);
        int32_t perSheet = action.GetPagesPerSheet();
        if (perSheet != 1 && perSheet != 2)
            perSheet = 4;
        const std::vector<RKRect> cells = SnapshotCells(area, perSheet, gaps.left, gaps.top);
        size_t cell = 0;
        bool pageOpen = false;
        for (const auto& entry : store->GetEntries()) {
            std::string native;
            RKPngReader reader;
            RKPackedDIB* dib = RKSysResolvePath(entry.second.GetText(), native) && reader.Load(native.c_str(), nullptr)
                                   ? reader.GetBitmap()
                                   : nullptr;
            if (dib && dib->GetBitmapInfo() && dib->GetBits()) {
                if (!pageOpen) {
                    if (RKSysPrinter::StartPage(m_dc) <= 0) {
                        CleanUpJob();
                        return false;
                    }
                    pageOpen = true;
                }
                if (!StillPrinting())
                    return AbortJob();
                const int32_t w = dib->GetWidth(), h = std::abs(dib->GetBitmapInfoHeader()->biHeight);
                const RKRect r = FitInCell(cells[cell], w, h);
                if (!r.IsEmpty())
                    m_dc->StretchDIBits(r.left, r.top, r.Width(), r.Height(), 0, 0, w, h, dib->GetBits(),
                                        dib->GetBitmapInfo(), RKSYS_DIB_RGB_COLORS, RKSYS_SRCCOPY, dib->GetBitsSize());
            }
            // An image that does not load leaves its cell empty.
            if (!StillPrinting())
                return AbortJob();
            if (++cell == cells.size()) {
                if (pageOpen && RKSysPrinter::EndPage(m_dc) <= 0)
                    return AbortJob();
                pageOpen = false;
                cell = 0;
            }
        }
        if (pageOpen && RKSysPrinter::EndPage(m_dc) <= 0)
            return AbortJob();
        const bool ended = RKSysPrinter::EndDoc(m_dc) > 0;
        m_app->ClosePrintingDialog();
        if (!ended)
            CleanUpJob();
        ReleasePrinter();
        return ended;
    } catch (...) {
        ReleasePrinter();
        return false;
    }
}
