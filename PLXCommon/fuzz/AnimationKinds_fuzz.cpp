// Fuzz target: the bytes choose an animation kind (perspective, bounce,
// turtle or path), its values (huge, negative, NaN and infinite among
// them), the timing, the sizes of the object and its container (empty ones
// too) and the step times; the kind is started and stepped to a bound.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "PLXCommon/Animation/IPLXAnimationPath.h"
#include "PLXCommon/Animation/PLXAnimationBounceStruct.h"
#include "PLXCommon/Animation/PLXAnimationPathStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveHStruct.h"
#include "PLXCommon/Animation/PLXAnimationPerspectiveStruct.h"
#include "PLXCommon/Animation/PLXAnimationTurtleStruct.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

namespace AnimationKindsFuzz {

using Kind = PLXPlayerKind<PLXActiveGraphicalObject, PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties>;

constexpr int kMostSteps = 512;
constexpr size_t kMostCommands = 64;

class Bytes {
public:
    Bytes(const uint8_t* d, size_t n) : m_data(d), m_size(n) {}
    int32_t I32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return int32_t(v);
    }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float F32()
    {
        const uint32_t bits = uint32_t(I32());
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    bool More() const { return m_at < m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class FuzzPath : public IPLXAnimationPath {
public:
    float GetLength() override { return length; }
    void PointAtDistance(float distance, RKFloatPoint& point, float& angle) override
    {
        point = RKFloatPoint(distance * dx, distance * dy);
        angle = turn;
    }
    RKFloatPoint GetOrigin() override { return origin; }
    float length = 0, dx = 0, dy = 0, turn = 0;
    RKFloatPoint origin{0, 0};
};

} // namespace AnimationKindsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AnimationKindsFuzz;
    Bytes in(data, size);
    auto* parent = new Kind(PLXObjectCode(1, 99, 1));
    auto* object = new Kind(PLXObjectCode(1, 99, 2));
    parent->AddChild(object, nullptr);
    std::unique_ptr<Kind> own(parent);
    const int32_t pw = int32_t(in.Byte()) * 8 - 64, ph = int32_t(in.Byte()) * 8 - 64;
    parent->DesignRect() = RKRect(0, 0, pw, ph);
    parent->SetRect(RKRect(0, 0, pw, ph), false);
    const int32_t ox = in.Byte(), oy = in.Byte(), ow = in.Byte(), oh = in.Byte();
    object->DesignRect() = RKRect(ox, oy, ox + ow, oy + oh);
    object->SetRect(RKRect(ox, oy, ox + ow, oy + oh), false);

    PLXAnimationTiming t;
    t.timing = in.Byte() & 1;
    t.duration = uint32_t(in.I32());
    t.speed = in.I32();
    t.passCount = int16_t(in.I32());
    t.endMode = int16_t(in.Byte() % 4);
    t.absolute = int16_t(in.Byte() % 3);
    t.startReversed = (in.Byte() & 1) != 0;

    FuzzPath path;
    std::unique_ptr<PLXAnimationBase> a;
    switch (in.Byte() % 5) {
    case 0:
        a = std::make_unique<PLXAnimationPerspectiveHStruct>(object, in.I32(), t);
        break;
    case 1:
        a = std::make_unique<PLXAnimationPerspectiveStruct>(object, RKPoint(in.I32(), in.I32()), t);
        break;
    case 2: {
        const int32_t speed = in.I32(), angle = in.I32();
        a = std::make_unique<PLXAnimationBounceStruct>(object, speed, angle, t);
        break;
    }
    case 3: {
        std::vector<PLXAnimationTurtleStruct::Command> program;
        const size_t n = in.Byte() % kMostCommands;
        for (size_t i = 0; i < n; ++i) {
            int32_t values[7];
            const int32_t code = in.Byte() % 48;
            for (int32_t& v : values)
                v = (in.Byte() & 1) ? in.I32() : int32_t(in.Byte()) - 64;
            program.push_back(PLXAnimationTurtleStruct::Command::FromStored(code, values));
        }
        a = std::make_unique<PLXAnimationTurtleStruct>(object, std::move(program), nullptr);
        break;
    }
    default:
        path.length = in.F32();
        path.dx = in.F32();
        path.dy = in.F32();
        path.turn = in.F32();
        path.origin = RKFloatPoint(in.F32(), in.F32());
        a = std::make_unique<PLXAnimationPathStruct>(object, &path, in.I32(), in.I32(), in.Byte() & 1, t);
        break;
    }
    a->Start();
    uint32_t now = a->GetTime();
    for (int i = 0; i < kMostSteps && in.More(); ++i) {
        const uint8_t op = in.Byte();
        if (op == 0xFF)
            a->Pause();
        else if (op == 0xFE)
            a->Resume();
        else if (op == 0xFD && a->Stop(uint32_t(in.I32())) == -1)
            break;
        now += uint32_t(op) * uint32_t(op);
        if (!a->Step(now))
            break;
    }
    a->Stop(a->GetKindBits());
    return 0;
}
