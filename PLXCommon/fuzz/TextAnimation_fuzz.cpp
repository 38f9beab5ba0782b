// Fuzz target: the first four bytes are the container version, the rest the
// content of folder 0, read as the two animated-text records of a text
// (show, then hide) into the vector-animation module's classes. Each
// animation read is then built the way a text's is: its levels applied to
// movies of a few letters, laid out, compiled at the stored length, played
// to the end (or a bounded number of frames) and drawn. The last bytes of
// the input choose the frame rate, the layer count and the letter count.
#include <cmath>

#include "PLXCommon/Appearance/PLXTextAnimationReader.h"
#include "PLXFuzzContainer.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "vanim/RKVALibrary.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVATimeMovie.h"

namespace TextAnimationFuzz {

// A letter-sized object that draws nothing.
class Letter : public RKVADrawObject {
public:
    void Draw(IRKGfxDrawTarget*, const RKGfxTransformChain*, const RKGfxTransformChain*, float ratio,
              RKGfxPolygonDrawData*) override
    {
        for (const auto& m : m_morphs)
            m->Apply(&ratio);
    }
    void GetObjectRect(RKGfxObjectRect* out) override { out->SetFloatRect(RKFloatRect(0, 0, 8, 12)); }
};

struct Host {
    Host()
    {
        IRKLibraryEntryPoint* va = RKGetVALibraryEntryPoint();
        app.RegisterLibrary(va);
        va->Release();
    }
    RKTestApp app;
};

void Play(IRKVAVectorAnimationInstance* instance, uint8_t rate, uint8_t layers, uint8_t letters)
{
    RKInterfacePtr<IRKVAVectorAnimationGlobalDescription> global = instance->GetDescription();
    if (!global)
        return;
    RKInterfacePtr<RKVATimeMovie> top;
    top.Attach(new RKVATimeMovie);
    top->SetFrameRate(int8_t(rate));
    top->SetLayerCount(layers & 0x80 ? 0x7FFFFFFF : int32_t(layers % 5));
    // The first two levels present: one groups sub-movies, the next letters in them.
    std::vector<RKInterfacePtr<IRKVAVectorAnimationDescription>> levels;
    for (int32_t i = 0; i < global->GetCount() && levels.size() < 2; ++i) {
        RKInterfacePtr<IRKVAVectorAnimationDescription> d;
        global->GetDescription(&d, i);
        if (d)
            levels.push_back(d);
    }
    if (levels.empty())
        return;
    levels[0]->BeginGroup(RKInterfacePtr<IRKVATimeMovie>(top.Get()));
    std::vector<RKInterfacePtr<RKVATimeMovie>> subs;
    for (int32_t s = 0; s < 3; ++s) {
        RKInterfacePtr<IRKVAObject> object;
        if (levels.size() > 1) {
            subs.emplace_back();
            subs.back().Attach(new RKVATimeMovie);
            subs.back()->SetPosition(RKFloatPoint(float(s * 20), 0.0f));
            levels[1]->BeginGroup(RKInterfacePtr<IRKVATimeMovie>(subs.back().Get()));
            object = static_cast<IRKVAObject*>(subs.back().Get());
        } else {
            RKInterfacePtr<Letter> l;
            l.Attach(new Letter);
            object = static_cast<IRKVAObject*>(l.Get());
        }
        levels[0]->AddObject(object);
        for (int32_t i = 0; levels.size() > 1 && i < letters % 9; ++i) {
            RKInterfacePtr<Letter> l;
            l.Attach(new Letter);
            l->SetPosition(RKFloatPoint(float(i * 8), 0.0f));
            levels[1]->AddObject(RKInterfacePtr<IRKVAObject>(static_cast<IRKVAObject*>(l.Get())));
        }
    }
    RKFloatRect text(-50, -10, 50, 10), page(-100, -100, 100, 100);
    RKVAObjectPlacement placement;
    placement.rects[0] = &text;
    placement.rects[1] = &page;
    for (size_t i = levels.size(); i-- > 0;)
        levels[i]->Apply(&placement);
    const float total = top->ComputeTimes();
    float scale = total > 0.0f ? instance->GetValue() / total : 1.0f;
    if (!std::isfinite(scale) || scale <= 0.0f)
        scale = 1.0f;
    top->Compile(&scale);
    RKInterfacePtr<RKVAMoviePlayer> player;
    player.Attach(new RKVAMoviePlayer);
    player->SetMovie(RKInterfacePtr<IRKVAMovie>(static_cast<IRKVAMovie*>(top.Get())));
    player->Play();
    RKGfxDrawRequest request;
    request.updateRegion.SetInfinite();
    const RKGfxTransformChain view;
    uint32_t now = 1;
    for (int32_t step = 0; step < 3000; ++step) {
        uint32_t due = 0;
        player->Update(now, &due);
        player->DrawTo(nullptr, &view, request);
        if (due == kRKVANothingDue)
            break;
        now = due > now ? due : now + 1;
    }
    player->Close();
    top->Dispose();
}

} // namespace TextAnimationFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TextAnimationFuzz::Host host;
    if (size < 4)
        return 0;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    RKInterfacePtr<IRKVAVectorAnimationInstance> show, hide;
    try {
        PLXTextAnimationReader::ReadTextAnimation(box.File(), show);
        PLXTextAnimationReader::ReadTextAnimation(box.File(), hide);
    } catch (const RKFileException&) {
    }
    // The levels alone, as their own records.
    try {
        RKVAEntryInfo step;
        PLXTextAnimationReader::ReadAnimationStep(box.File(), step);
    } catch (const RKFileException&) {
    }
    const uint8_t rate = data[size - 1], layers = data[size - 2], letters = data[size - 3];
    for (IRKVAVectorAnimationInstance* a : {show.Get(), hide.Get()})
        if (a)
            TextAnimationFuzz::Play(a, rate, layers, letters);
    return 0;
}
