// Stored vector blocks from publication data: any bytes must read without a
// crash, and what was read must write and read back to the same size. The
// first byte picks the block: 0 a packed polygon record (whose polygon is
// then stroked by pens of every style kind), 1 a pen description, 2 a
// legacy pen description, 3 a pen style, 4 a legacy pen style, 5 a polygon
// pen item, 6 a pen style file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonExporter.h"
#include "rklib2/RKVector/RKPolygonImporter.h"
#include "rklib2/RKVector/RKVectorDrawPen.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorPenItem.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"

namespace RKVectorBlocksFuzz {

RKTestApp& App()
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp();
        a->RegisterThread();
        a->RegisterLibrary(RKGetUtil2LibraryEntryPoint());
        a->RegisterLibrary(RKFileModuleGetter());
        a->RegisterLibrary(RKGetGfxLibraryEntryPoint());
        a->RegisterLibrary(RKGetVectorLibraryEntryPoint());
        return a;
    }();
    return *app;
}

// Writes the object, reads the block back into a fresh one and writes that
// again: the sizes must agree.
template <class Make>
void RoundTrip(IRKFileBuffer* object, Make make)
{
    std::vector<uint8_t> out(size_t(object->GetSize()));
    RKByteCursor writer(out.data(), out.size());
    if (!object->Write(writer) || writer.GetRemaining() != 0)
        std::abort();
    RKInterfacePtr<IRKFileBuffer> again = make();
    RKByteCursor reader(static_cast<const uint8_t*>(out.data()), out.size());
    reader.Skip(5);
    if (!again->Read(reader))
        std::abort();
    if (again->GetSize() != int32_t(out.size()))
        std::abort();
}

void StrokeAll(IRKPolygon* polygon)
{
    const uint32_t kinds[] = {1, 2, 4, 8, 0x14, 0x20, 0x40, 0x80, 3};
    for (uint32_t kind : kinds) {
        for (int32_t join = 0; join < 4; ++join) {
            auto* props = new RKVectorPenProperties2();
            RKInterfacePtr<IRKVectorPenProperties> description;
            description.Attach(static_cast<IRKVectorPenProperties*>(props));
            float width = 3.0f, mitre = 1.0f;
            props->SetWidth(width);
            props->SetMitreExtra(mitre);
            props->SetJoinKind(join);
            auto* style = new RKVectorPenStyle();
            RKInterfacePtr<IRKVectorPenStyle> s;
            s.Attach(style);
            style->SetKind(kind);
            const float dashes[] = {4.0f, -2.0f, 0.5f, -1.0f};
            float offset = 1.0f;
            style->SetDashes(dashes, 4, offset, 0);
            uint32_t flags = 0x13;
            style->SetDecorationFlags(flags);
            RKInterfacePtr<IRKVectorPenItem> item;
            item.Attach(static_cast<IRKVectorPenItem*>(new RKVectorPenItemPolygon()));
            RKInterfacePtr<IRKPolygon> figure;
            figure.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
            const RKFloatRect box(-1, -1, 1, 1);
            figure->AddRectangle(&box, false);
            RKInterfacePtr<IRKVectorPenItemPolygon> asPolygonItem;
            item.QueryInto(IID_IRKVectorPenItemPolygon, asPolygonItem);
            asPolygonItem->AddPolygon(figure);
            style->SetStampItem(item);
            style->SetDecorationItem(item);
            props->SetStyle(s);
            RKInterfacePtr<IRKVectorDrawPen> pen;
            pen.Attach(static_cast<IRKVectorDrawPen*>(new RKVectorDrawPen()));
            pen->SetProperties(description);
            float scale = 1.0f;
            pen->SetScale(scale);
            RKInterfacePtr<IRKPolygon> out;
            out.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
            pen->Stroke(out.Get(), polygon);
        }
    }
}

int Record(const uint8_t* data, size_t size)
{
    RKInterfacePtr<IRKPolygonImporter> importer;
    importer.Attach(static_cast<IRKPolygonImporter*>(new RKPolygonImporter()));
    RKInterfacePtr<IRKPolygon> polygon;
    RKFloatPoint origin;
    importer->ImportPolygonFrom(polygon, data, uint32_t(size), origin);
    if (!polygon)
        std::abort();
    // Small shapes only: strokes of huge ones are slow, not wrong.
    if (polygon->GetTotalPointCount() <= 64) {
        RKFloatRect bounds;
        polygon->GetBounds(bounds);
        if (bounds.Width() < 2000.0f && bounds.Height() < 2000.0f)
            StrokeAll(polygon.Get());
    }
    RKInterfacePtr<IRKPolygonExporter> exporter;
    exporter.Attach(static_cast<IRKPolygonExporter*>(new RKPolygonExporter()));
    const uint8_t* record = exporter->ExportPolygon(polygon, 0, 0, RKPoint(0, 0));
    if (record) {
        RKInterfacePtr<IRKPolygon> again;
        const uint32_t length = uint32_t(record[0]) | uint32_t(record[1]) << 8 | uint32_t(record[2]) << 16 |
                                uint32_t(record[3]) << 24;
        if (!importer->ImportPolygonFrom(again, record, length, origin))
            std::abort();
        // The record's coordinates are already on the stored grid: the
        // second polygon is the first, point for point.
        if (again->GetContourCount() != polygon->GetContourCount() ||
            again->GetTotalPointCount() != polygon->GetTotalPointCount())
            std::abort();
        RKPolygonPosition a = polygon->GetHeadPosition(), b = again->GetHeadPosition();
        while (a && b) {
            RKInterfacePtr<IRKContour> ca, cb;
            polygon->GetNext(ca, &a);
            again->GetNext(cb, &b);
            const int32_t n = ca->GetPointCount();
            if (cb->GetPointCount() != n)
                std::abort();
            for (int32_t i = 0; i < n; ++i)
                if (ca->GetXArray()[i] != cb->GetXArray()[i] || ca->GetYArray()[i] != cb->GetYArray()[i])
                    std::abort();
        }
    }
    return 0;
}

int Pen(const uint8_t* data, size_t size, bool legacy)
{
    auto make = [] {
        RKInterfacePtr<IRKFileBuffer> b;
        b.Attach(static_cast<IRKFileBuffer*>(new RKVectorPenProperties2()));
        return b;
    };
    auto* pen = new RKVectorPenProperties2();
    RKInterfacePtr<IRKFileBuffer> holder;
    holder.Attach(static_cast<IRKFileBuffer*>(pen));
    pen->SetLegacyFormat(legacy);
    RKByteCursor in(data, size);
    if (!pen->Read(in))
        return 0;
    if (in.GetRemaining() > size)
        std::abort();
    RoundTrip(pen, make);
    return 0;
}

int Style(const uint8_t* data, size_t size, bool legacy)
{
    auto make = [] {
        RKInterfacePtr<IRKFileBuffer> b;
        b.Attach(static_cast<IRKFileBuffer*>(new RKVectorPenStyle()));
        return b;
    };
    auto* style = new RKVectorPenStyle();
    RKInterfacePtr<IRKFileBuffer> holder;
    holder.Attach(static_cast<IRKFileBuffer*>(style));
    style->SetLegacyFormat(legacy);
    RKByteCursor in(data, size);
    if (!style->Read(in))
        return 0;
    style->SetLegacyFormat(false);
    RoundTrip(style, make);
    const float* lengths = nullptr;
    uint32_t count = 0;
    float offset = 0.0f, width = 2.0f;
    style->GetDashPattern(&lengths, &count, &offset, width, 1);
    return 0;
}

int Item(const uint8_t* data, size_t size)
{
    auto make = [] {
        RKInterfacePtr<IRKFileBuffer> b;
        b.Attach(static_cast<IRKFileBuffer*>(new RKVectorPenItemPolygon()));
        return b;
    };
    auto* item = new RKVectorPenItemPolygon();
    RKInterfacePtr<IRKFileBuffer> holder;
    holder.Attach(static_cast<IRKFileBuffer*>(item));
    RKByteCursor in(data, size);
    if (!item->Read(in))
        return 0;
    RoundTrip(item, make);
    return 0;
}

int StyleFile(const uint8_t* data, size_t size)
{
    char path[] = "/tmp/rk_vps_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    const bool written = write(fd, data, size) == ssize_t(size);
    close(fd);
    if (written) {
        RKInterfacePtr<IRKVectorPenStyle> style;
        style.Attach(static_cast<IRKVectorPenStyle*>(new RKVectorPenStyle()));
        if (style->ReadFile(path)) {
            float* lengths = nullptr;
            uint32_t count = 0;
            style->GetDashes(&lengths, &count);
            if (count && !lengths)
                std::abort();
        }
    }
    std::remove(path);
    return 0;
}

} // namespace RKVectorBlocksFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RKVectorBlocksFuzz;
    if (size < 1)
        return 0;
    App();
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 7) {
    case 0:
        return Record(body, n);
    case 1:
        return Pen(body, n, false);
    case 2:
        return Pen(body, n, true);
    case 3:
        return Style(body, n, false);
    case 4:
        return Style(body, n, true);
    case 5:
        return Item(body, n);
    default:
        return StyleFile(body, n);
    }
}
