// Fuzz target: a view layout of the publication, as damaged data could give
// it (flags, sizes, grids, view numbers), laid out over an outer window of
// any client size, its splitters drawn into a small picture, hovered and
// dragged. Bytes: client width and height (16-bit each), then the nodes
// depth first: flags (32-bit), width, height (16-bit), a view number
// (16-bit) for a view node, rows and columns (a byte each, up to 7) for a
// grid; then pairs of 16-bit points for the mouse.
#include <cstdint>
#include <cstring>
#include <vector>

#include "PLXCommon/Objects/PLXViewLayout.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/View/PLXRunViewManager.h"
#include "platform/RKSysDC.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    template <typename T>
    T Take()
    {
        T v{};
        if (at + sizeof(T) <= size) {
            std::memcpy(&v, data + at, sizeof(T));
            at += sizeof(T);
        } else {
            at = size;
        }
        return v;
    }
};

void ReadNode(Bytes& in, PLXViewLayout& node, int32_t depth, int32_t& budget)
{
    node.SetFlags(in.Take<uint32_t>());
    const int16_t width = in.Take<int16_t>();
    const int16_t height = in.Take<int16_t>();
    node.SetSize(width, height);
    if (node.IsView())
        node.SetViewNumber(in.Take<int16_t>());
    if (!node.IsGrid() || depth >= 8)
        return;
    const int16_t rows = in.Take<uint8_t>() % 8, columns = in.Take<uint8_t>() % 8;
    if (rows * columns > budget)
        return;
    budget -= rows * columns;
    node.SetGrid(rows, columns);
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            if (PLXViewLayout* child = node.GetChild(i, j))
                ReadNode(in, *child, depth + 1, budget);
}

class Outer : public PLXMainPublicationWindow {
public:
    RKRect client;
    explicit Outer(const RKRect& r) : client(r) {}
    void GetClientRect(RKRect& rect) override { rect = client; }
    RKSysHWND GetWindow() override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in{data, size};
    const int16_t width = in.Take<int16_t>(), height = in.Take<int16_t>();
    PLXViewLayout root;
    int32_t budget = 256;
    ReadNode(in, root, 0, budget);
    PLXRunViewManager manager;
    manager.SetLayout(new Outer(RKRect(0, 0, width, height)), &root);
    manager.LayoutPanes();
    int32_t naturalW = 0, naturalH = 0;
    manager.GetLayoutSize(naturalW, naturalH);
    std::vector<uint32_t> pixels(64 * 48, 0);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(pixels.data()), 64, 48, 64 * 4);
    manager.DrawSplitters(*dc);
    while (in.at + 4 <= in.size) {
        const RKPoint p(in.Take<int16_t>(), in.Take<int16_t>());
        manager.OnSplitterHover(p);
        if (manager.BeginSplitterDrag(p)) {
            const RKPoint q(in.Take<int16_t>(), in.Take<int16_t>());
            manager.TrackSplitter(q);
            manager.EndSplitterDrag(q);
            manager.LayoutPanes();
            manager.DrawSplitters(*dc);
        }
    }
    RKSysDC::DeleteDC(dc);
    return 0;
}
