// Fuzz target: folder 0 of the bytes holds display-data records one after
// another; each one read is applied forward and inverse to transforms, and
// to a nested pair of active objects whose points, bounds and collisions
// are then taken through it. The seeds are records written by plxwrite.
#include <cmath>
#include <memory>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXFuzzContainer.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"

namespace DisplayDataFuzz {

using Kind = PLXPlayerKind<PLXActiveGraphicalObject, PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties>;

// Records past this many are not read: the folder's size already bounds
// the loop, this keeps one input quick.
constexpr int kMaxRecords = 16;

void Exercise(const PLXDisplayData& d, Kind& outer, Kind& inner, Kind& other)
{
    PLXDisplayData copy;
    copy.CopyFrom(d);
    (void)(copy == d); // NaN fields compare unequal; only the call matters
    RKGfxTransform forward, inverse;
    uint8_t alpha = 0;
    d.ApplyToTransform(forward, 10.0f, 20.0f, &alpha);
    d.ApplyInverseToTransform(inverse, 10.0f, 20.0f);

    outer.SetDisplayData(d);
    inner.SetDisplayData(d);
    for (RKPoint p : {RKPoint(0, 0), RKPoint(50, 40), RKPoint(-30000, 30000), RKPoint(0x7fffffff, -0x7fffffff)}) {
        RKPoint q = p;
        inner.LocalToPagePoint(q, true, false);
        inner.PageToLocalPoint(q, true, false);
        q = p;
        inner.LocalToPagePoint(q, false, true);
        inner.TransformPoint(q, true);
        inner.HitTestPoint(p);
    }
    RKRect bounds;
    inner.GetTransformedPageBounds(bounds);
    outer.GetTransformedBounds(bounds);
    float xs[3] = {0.0f, 1e30f, -7.5f}, ys[3] = {0.0f, -1e30f, 3.25f};
    inner.PointsToParent(xs, ys, 3, true);
    inner.PointsFromParent(xs, ys, 3, false);
    inner.CollidesWith(&other);
    other.CollidesWith(&inner);
    outer.SetDisplayOffset(d.GetX(), d.GetY());
}

} // namespace DisplayDataFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace DisplayDataFuzz;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    auto* outer = new Kind(PLXObjectCode(1, 99, 1));
    auto* inner = new Kind(PLXObjectCode(1, 99, 2));
    Kind other(PLXObjectCode(1, 99, 3));
    outer->AddChild(inner, nullptr);
    std::unique_ptr<Kind> own(outer);
    outer->SetRect(RKRect(10, 10, 210, 160), false);
    inner->SetRect(RKRect(30, 20, 90, 70), false);
    other.SetRect(RKRect(60, 40, 120, 100), false);
    for (int i = 0; i < kMaxRecords; ++i) {
        PLXDisplayData d;
        try {
            d.Read(box.File());
        } catch (const RKFileException&) {
            break;
        }
        Exercise(d, *outer, *inner, other);
    }
    return 0;
}
