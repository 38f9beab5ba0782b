#include "platform/RKSysMovieVR.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>

#include "platform/RKSysMovieVRDecode.h"
#include "platform/RKSysMovies.h"
#include "platform/RKSysWindow.h"

namespace RKSysMovieVRImpl {

using RKSysQtvr::Code;

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// The imaging modes: the current one, and still (blended); moving is nearest.
constexpr int32_t kCurrentMode = 0, kStaticMode = 1;
// Pointer travel, in pixels, under which a press on a hot spot stays a click.
constexpr int32_t kClickSlack = 3;
constexpr int64_t kMaxViewPixels = int64_t(1) << 24;

struct Instance;

// An object node: its grid of views, one decoded at a time. Pans run
// across the columns (column 0 at the minimum pan, a full circle wrapping),
// tilts down the rows (row 0 at the maximum tilt).
struct ObjectViews {
    const RKSysQtvrNode* node = nullptr;
    double minPan = 0, maxPan = 0, minTilt = 0, maxTilt = 0, minFov = 0, maxFov = 0;
    double defaultPan = 0, defaultTilt = 0, defaultFov = 0, motion = 0;
    uint32_t cached = UINT32_MAX;
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;

    bool Wraps() const { return maxPan - minPan >= 2 * 3.14159265358979323846 - 1e-4; }
    uint32_t ViewAt(double pan, double tilt) const
    {
        const int64_t columns = node->object.columns, rows = node->object.rows;
        const double range = maxPan - minPan;
        const double step = Wraps() ? range / double(columns) : columns > 1 ? range / double(columns - 1) : 0;
        int64_t column = step > 0 ? std::llround((pan - minPan) / step) : 0;
        column = Wraps() ? ((column % columns) + columns) % columns : std::clamp<int64_t>(column, 0, columns - 1);
        const double tiltStep = rows > 1 ? (maxTilt - minTilt) / double(rows - 1) : 0;
        const int64_t row = tiltStep > 0 ? std::clamp<int64_t>(std::llround((maxTilt - tilt) / tiltStep), 0, rows - 1) : 0;
        return uint32_t(row * columns + column);
    }
};

// The runtime's reading of one movie, kept with it.
struct MovieData : RKSysMovie::Attachment {
    bool ok = false;
    std::string error;
    RKSysQtvrMovie file;
    std::map<uint32_t, std::shared_ptr<RKSysPanoramaNodeImage>> images;
    std::map<uint32_t, std::shared_ptr<ObjectViews>> objects;
    std::map<uint32_t, std::string> imageErrors;
    std::vector<std::unique_ptr<Instance>> instances;
};

struct Instance {
    RKSysMovie* movie = nullptr;
    RKSysMovieController* controller = nullptr;
    MovieData* data = nullptr;
    int32_t units = RKSysMovieVR::kDegrees;
    double pan = 0, tilt = 0, fov = 1;
    uint32_t node = 0;
    std::shared_ptr<RKSysPanoramaNodeImage> image;
    std::shared_ptr<ObjectViews> object;
    std::map<uint32_t, std::set<uint32_t>> disabled; // by node
    std::map<int32_t, std::pair<RKSysMovieVR::InterceptProc, intptr_t>> intercepts;
    RKSysMovieVR::MouseOverProc mouseOver = nullptr;
    intptr_t mouseOverReference = 0;
    bool buttonDown = false, dragged = false, moving = false;
    RKSysPoint downAt{0, 0};
    double downPan = 0, downTilt = 0;
    uint32_t pressed = 0, entered = 0;
    std::vector<uint32_t> frame;
    // Cleared when the instance goes: the owner's procedures may close the
    // movie while the runtime is calling them.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();
};

// The instances alive: a handle from elsewhere (another runtime's, one
// already gone) is no instance of this runtime's.
std::set<const void*>& LiveInstances()
{
    // Never freed: a movie let go during the program's exit still finds it.
    static auto* live = new std::set<const void*>;
    return *live;
}

Instance::Instance()
{
    LiveInstances().insert(this);
}

Instance::~Instance()
{
    *alive = false;
    LiveInstances().erase(this);
}

std::shared_ptr<RKSysPanoramaNodeImage> ImageOf(MovieData* d, const std::string& path, uint32_t id)
{
    auto it = d->images.find(id);
    if (it != d->images.end())
        return it->second;
    const RKSysQtvrNode* node = d->file.Node(id);
    auto image = std::make_shared<RKSysPanoramaNodeImage>();
    std::string error = "no such node";
    if (!node || !RKSysPanoramaDecode::Node(path, d->file, *node, *image, error)) {
        d->imageErrors[id] = error;
        return nullptr;
    }
    d->images[id] = image;
    return image;
}

// The view decoded into the node's cache.
bool LoadView(ObjectViews& o, const MovieData* d, const std::string& path, uint32_t view, std::string& error)
{
    if (o.cached == view)
        return true;
    o.cached = UINT32_MAX;
    if (!RKSysPanoramaDecode::ObjectView(path, d->file, *o.node, view, o.pixels, o.width, o.height, error))
        return false;
    o.cached = view;
    return true;
}

std::shared_ptr<ObjectViews> ObjectOf(MovieData* d, const std::string& path, uint32_t id)
{
    auto it = d->objects.find(id);
    if (it != d->objects.end())
        return it->second;
    const RKSysQtvrNode* node = d->file.Node(id);
    if (!node || !node->hasObject)
        return nullptr;
    auto o = std::make_shared<ObjectViews>();
    const RKSysQtvrObject& s = node->object;
    o->node = node;
    o->minPan = s.minPan * kDegree;
    o->maxPan = s.maxPan * kDegree;
    if (!(o->maxPan >= o->minPan))
        std::swap(o->minPan, o->maxPan);
    o->minTilt = s.minTilt * kDegree;
    o->maxTilt = s.maxTilt * kDegree;
    if (!(o->maxTilt >= o->minTilt))
        std::swap(o->minTilt, o->maxTilt);
    o->maxFov = s.fov > 0 ? s.fov * kDegree : 0;
    o->minFov = s.minFov > 0 ? std::min(s.minFov * kDegree, o->maxFov) : o->maxFov;
    o->defaultPan = s.defaultPan * kDegree;
    o->defaultTilt = s.defaultTilt * kDegree;
    o->defaultFov = s.defaultFov > 0 ? s.defaultFov * kDegree : o->maxFov;
    // The pan a drag across the whole window turns.
    o->motion = (s.mouseMotionScale > 0 ? s.mouseMotionScale : 180.0f) * kDegree;
    std::string error;
    if (!LoadView(*o, d, path, o->ViewAt(o->defaultPan, o->defaultTilt), error)) {
        d->imageErrors[id] = error;
        return nullptr;
    }
    d->objects[id] = o;
    return o;
}

MovieData* Data(RKSysMovie* movie)
{
    if (!movie)
        return nullptr;
    if (auto* d = dynamic_cast<MovieData*>(movie->GetAttachment()))
        return d;
    if (movie->GetAttachment())
        return nullptr; // another layer's
    auto data = std::make_unique<MovieData>();
    data->ok = RKSysQtvr::Read(movie->GetPath(), data->file, data->error);
    MovieData* d = data.get();
    movie->SetAttachment(std::move(data));
    // A movie whose first node cannot be shown is no panorama either.
    if (d->ok && !ImageOf(d, movie->GetPath(), d->file.defaultNode) &&
        !ObjectOf(d, movie->GetPath(), d->file.defaultNode)) {
        d->ok = false;
        d->error = "node " + std::to_string(d->file.defaultNode) + ": " + d->imageErrors[d->file.defaultNode];
    }
    if (d->ok) {
        // The panorama's window is the VR track's box.
        const RKSysQtvrTrack& vr = d->file.tracks[size_t(d->file.vrTrack)];
        if (vr.width > 0 && vr.height > 0)
            movie->SetNaturalBox(RKSysRect{0, 0, vr.width, vr.height});
    }
    return d;
}

Instance* Of(RKSysMovieVRInstance instance)
{
    return instance && LiveInstances().count(instance) ? static_cast<Instance*>(instance) : nullptr;
}

RKSysPanoramaView ViewOf(const Instance* in)
{
    const RKSysRect box = in->movie->GetBox();
    RKSysPanoramaView v;
    v.pan = in->pan;
    v.tilt = in->tilt;
    v.fov = in->fov;
    v.width = std::max(0, box.right - box.left);
    v.height = std::max(0, box.bottom - box.top);
    return v;
}

// The angles kept inside the viewing limits: the field of view first, then
// the tilt so the view stays on the picture, then a pan that wraps around
// the circle or keeps the view inside a partial panorama.
void Constrain(Instance* in)
{
    if (in->object) {
        const ObjectViews& o = *in->object;
        if (!std::isfinite(in->pan))
            in->pan = o.defaultPan;
        if (!std::isfinite(in->tilt))
            in->tilt = o.defaultTilt;
        if (!std::isfinite(in->fov))
            in->fov = o.defaultFov;
        const double span = o.maxPan - o.minPan;
        if (o.Wraps()) {
            in->pan = std::fmod(in->pan - o.minPan, span);
            if (in->pan < 0)
                in->pan += span;
            in->pan += o.minPan;
        } else {
            in->pan = std::clamp(in->pan, o.minPan, o.maxPan);
        }
        in->tilt = std::clamp(in->tilt, o.minTilt, o.maxTilt);
        in->fov = std::clamp(in->fov, o.minFov, o.maxFov);
        return;
    }
    if (!in->image)
        return;
    const RKSysPanoramaNodeImage& im = *in->image;
    const RKSysCylinder& c = im.cylinder;
    in->fov = std::clamp(std::isfinite(in->fov) ? in->fov : im.defaultFov, im.minFov, im.maxFov);
    if (!std::isfinite(in->tilt))
        in->tilt = im.defaultTilt;
    if (!std::isfinite(in->pan))
        in->pan = im.defaultPan;
    const double lo = c.minTilt + in->fov / 2, hi = c.maxTilt - in->fov / 2;
    in->tilt = lo <= hi ? std::clamp(in->tilt, lo, hi) : (c.minTilt + c.maxTilt) / 2;
    const double span = c.maxPan - c.minPan;
    if (c.Wraps()) {
        in->pan = std::fmod(in->pan - c.minPan, span);
        if (in->pan < 0)
            in->pan += span;
        in->pan += c.minPan;
    } else {
        const double half = RKSysPanoramaWarp::HorizontalFov(ViewOf(in)) / 2;
        const double plo = c.minPan + half, phi = c.maxPan - half;
        in->pan = plo <= phi ? std::clamp(in->pan, plo, phi) : (c.minPan + c.maxPan) / 2;
    }
}

bool GoToNode(Instance* in, uint32_t id)
{
    std::shared_ptr<RKSysPanoramaNodeImage> image = ImageOf(in->data, in->movie->GetPath(), id);
    std::shared_ptr<ObjectViews> object = image ? nullptr : ObjectOf(in->data, in->movie->GetPath(), id);
    if (!image && !object)
        return false;
    in->node = id;
    in->image = image;
    in->object = object;
    in->pan = image ? image->defaultPan : object->defaultPan;
    in->tilt = image ? image->defaultTilt : object->defaultTilt;
    in->fov = image ? image->defaultFov : object->defaultFov;
    in->entered = in->pressed = 0;
    Constrain(in);
    return true;
}

// Runs one of the runtime's own calls through the owner's procedure;
// answers whether it goes on.
bool Call(Instance* in, int32_t selector, std::initializer_list<uint32_t> parameters)
{
    auto it = in->intercepts.find(selector);
    if (it == in->intercepts.end() || !it->second.first)
        return true;
    RKSysMovieVRCall call;
    call.selector = selector;
    for (uint32_t p : parameters)
        if (call.paramCount < 6)
            call.parameter[call.paramCount++] = p;
    bool cancel = false;
    it->second.first(in, &call, it->second.second, &cancel);
    return !cancel;
}

double FromUnits(const Instance* in, float angle)
{
    return in->units == RKSysMovieVR::kDegrees ? angle * kDegree : double(angle);
}

float ToUnits(const Instance* in, double angle)
{
    return float(in->units == RKSysMovieVR::kDegrees ? angle / kDegree : angle);
}

// The object's view under the angles, its middle a field of view's share
// of the widest, scaled into the window at the nearest pixel.
bool DrawObject(Instance* in, const RKSysPanoramaView& v)
{
    ObjectViews& o = *in->object;
    std::string error;
    if (!LoadView(o, in->data, in->movie->GetPath(), o.ViewAt(in->pan, in->tilt), error) || o.width <= 0 ||
        o.height <= 0)
        return false;
    const double share = o.maxFov > 0 ? std::clamp(in->fov / o.maxFov, 0.01, 1.0) : 1.0;
    const double cw = o.width * share, ch = o.height * share;
    const double left = (o.width - cw) / 2, top = (o.height - ch) / 2;
    for (int32_t y = 0; y < v.height; ++y) {
        const int32_t sy = std::clamp(int32_t(top + (y + 0.5) * ch / v.height), 0, o.height - 1);
        for (int32_t x = 0; x < v.width; ++x) {
            const int32_t sx = std::clamp(int32_t(left + (x + 0.5) * cw / v.width), 0, o.width - 1);
            in->frame[size_t(y) * size_t(v.width) + size_t(x)] = o.pixels[size_t(sy) * size_t(o.width) + size_t(sx)];
        }
    }
    return true;
}

void Draw(Instance* in, bool bilinear)
{
    RKSysMoviePort* port = in->movie->GetPort();
    const RKSysPanoramaView v = ViewOf(in);
    // A window larger than any screen is not drawn rather than held.
    if (!port || (!in->image && !in->object) || v.width <= 0 || v.height <= 0 ||
        int64_t(v.width) * v.height > kMaxViewPixels)
        return;
    in->frame.resize(size_t(v.width) * size_t(v.height));
    if (in->object) {
        if (!DrawObject(in, v))
            return;
    } else {
        RKSysPanoramaWarp::Render(in->image->cylinder, v, bilinear, in->frame.data(), v.width);
    }
    port->DrawPixels(in->frame.data(), v.width, v.height, in->movie->GetBox());
}

const RKSysQtvrHotSpot* FindSpot(const Instance* in, uint32_t id)
{
    const RKSysQtvrNode* node = in->data->file.Node(in->node);
    if (!node)
        return nullptr;
    for (const RKSysQtvrHotSpot& h : node->hotSpots)
        if (h.id == id)
            return &h;
    return nullptr;
}

bool Enabled(const Instance* in, uint32_t id)
{
    auto it = in->disabled.find(in->node);
    return it == in->disabled.end() || !it->second.count(id);
}

// The pointer (screen coordinates in a window's port) in the view's pixels.
RKSysPoint Local(const Instance* in, const RKSysMovieEvent& event)
{
    RKSysPoint p = event.where;
    if (RKSysMoviePort* port = in->movie->GetPort(); port && port->GetWindow())
        RKSysScreenToClient(port->GetWindow(), p);
    const RKSysRect box = in->movie->GetBox();
    return RKSysPoint{p.x - box.left, p.y - box.top};
}

// The enabled hot spot of the node under the view pixel, 0 none.
uint32_t SpotAt(const Instance* in, RKSysPoint p)
{
    if (!in->image)
        return 0;
    const RKSysPanoramaView v = ViewOf(in);
    if (p.x < 0 || p.y < 0 || p.x >= v.width || p.y >= v.height)
        return 0;
    const uint32_t id = RKSysPanoramaWarp::HotSpotAt(in->image->cylinder, v, p.x, p.y);
    return id && Enabled(in, id) && FindSpot(in, id) ? id : 0;
}

void Hover(Instance* in, uint32_t id)
{
    const std::shared_ptr<bool> alive = in->alive;
    if (id == in->entered) {
        if (id && in->mouseOver)
            in->mouseOver(in, id, RKSysMovieVR::kMouseWithin, in->mouseOverReference);
        return;
    }
    const uint32_t left = in->entered;
    in->entered = id;
    if (left && in->mouseOver)
        in->mouseOver(in, left, RKSysMovieVR::kMouseLeave, in->mouseOverReference);
    if (*alive && id && in->mouseOver)
        in->mouseOver(in, id, RKSysMovieVR::kMouseEnter, in->mouseOverReference);
}

// Dragging grabs the picture: it follows the pointer, each pixel of travel
// turning the view by a pixel's share of the field of view.
void Drag(Instance* in, RKSysPoint p)
{
    const int32_t dx = p.x - in->downAt.x, dy = p.y - in->downAt.y;
    if (in->pressed && std::abs(dx) <= kClickSlack && std::abs(dy) <= kClickSlack)
        return;
    in->dragged = true;
    const RKSysPanoramaView v = ViewOf(in);
    if (v.height <= 0)
        return;
    // An object turns by its motion scale across the window's width.
    const double perPixel = in->object ? in->object->motion / std::max(1, v.width) : in->fov / v.height;
    const double pan = in->downPan + dx * perPixel, tilt = in->downTilt + dy * perPixel;
    const std::shared_ptr<bool> alive = in->alive;
    bool changed = false;
    if (pan != in->pan) {
        const bool go = Call(in, RKSysMovieVR::kSetPanAngle, {});
        if (!*alive)
            return;
        if (go) {
            in->pan = pan;
            changed = true;
        }
    }
    if (tilt != in->tilt) {
        const bool go = Call(in, RKSysMovieVR::kSetTiltAngle, {});
        if (!*alive)
            return;
        if (go) {
            in->tilt = tilt;
            changed = true;
        }
    }
    if (changed) {
        Constrain(in);
        in->moving = true;
        Draw(in, false);
    }
}

void Release(Instance* in, const RKSysMovieEvent& event)
{
    const std::shared_ptr<bool> alive = in->alive;
    in->buttonDown = false;
    Call(in, RKSysMovieVR::kMouseUp, {});
    if (!*alive)
        return;
    const uint32_t spot = in->pressed && !in->dragged ? SpotAt(in, Local(in, event)) : 0;
    const bool clicked = spot && spot == in->pressed;
    in->pressed = 0;
    if (clicked) {
        const RKSysQtvrHotSpot* found = FindSpot(in, spot);
        const RKSysQtvrHotSpot h = found ? *found : RKSysQtvrHotSpot{};
        // The call's parameters: the hot spot's id, then the node
        // information and the selected atom, which have no handle here.
        const bool go = Call(in, RKSysMovieVR::kTriggerHotSpot, {spot, 0, 0});
        if (!*alive)
            return;
        if (go && h.type == Code("link") && h.targetNode && h.targetNode != in->node && GoToNode(in, h.targetNode)) {
            // The link's own view of its target, where it gives one.
            if (h.toValid & 1)
                in->pan = h.toPan * kDegree;
            if (h.toValid & 2)
                in->tilt = h.toTilt * kDegree;
            if (h.toValid & 4)
                in->fov = h.toFov * kDegree;
            Constrain(in);
        }
    }
    if (in->moving || clicked) {
        in->moving = false;
        Draw(in, true);
    }
}

class Runtime final : public RKSysMovieVR {
public:
    int32_t Initialise() override { return kNoError; }
    void Terminate() override {}
    bool HasPanoramaTrack(RKSysMovie* movie, int32_t index) override
    {
        MovieData* d = Data(movie);
        return index == 1 && d && d->ok;
    }
    std::string DescribeFailure(RKSysMovie* movie) override
    {
        MovieData* d = Data(movie);
        if (!d)
            return "the movie is held by another runtime";
        return d->ok ? std::string() : d->error;
    }
    RKSysMovieVRInstance GetInstance(RKSysMovie* movie, int32_t track, RKSysMovieController* controller) override
    {
        MovieData* d = Data(movie);
        if (!d || !d->ok || track != 1 || !controller)
            return nullptr;
        auto in = std::make_unique<Instance>();
        in->movie = movie;
        in->controller = controller;
        in->data = d;
        if (!d->instances.empty()) {
            // A new controller on the same movie keeps the view where it was.
            const Instance& last = *d->instances.back();
            in->units = last.units;
            in->node = last.node;
            in->image = last.image;
            in->object = last.object;
            in->pan = last.pan;
            in->tilt = last.tilt;
            in->fov = last.fov;
            in->disabled = last.disabled;
        }
        if (!in->image && !in->object && !GoToNode(in.get(), d->file.defaultNode))
            return nullptr;
        Constrain(in.get());
        // The first view is there before anything asks for it.
        Draw(in.get(), true);
        d->instances.push_back(std::move(in));
        return d->instances.back().get();
    }
    int32_t SetAngularUnits(RKSysMovieVRInstance instance, int32_t units) override
    {
        Instance* in = Of(instance);
        if (!in || (units != kDegrees && units != kRadians))
            return kBadInstance;
        in->units = units;
        return kNoError;
    }
    int32_t SetPanAngle(RKSysMovieVRInstance instance, float angle) override
    {
        return SetAngle(instance, kSetPanAngle, &Instance::pan, angle);
    }
    int32_t SetTiltAngle(RKSysMovieVRInstance instance, float angle) override
    {
        return SetAngle(instance, kSetTiltAngle, &Instance::tilt, angle);
    }
    int32_t SetFieldOfView(RKSysMovieVRInstance instance, float angle) override
    {
        return SetAngle(instance, 0, &Instance::fov, angle);
    }
    float GetPanAngle(RKSysMovieVRInstance instance) override { return Get(instance, &Instance::pan); }
    float GetTiltAngle(RKSysMovieVRInstance instance) override { return Get(instance, &Instance::tilt); }
    float GetFieldOfView(RKSysMovieVRInstance instance) override { return Get(instance, &Instance::fov); }
    int32_t Update(RKSysMovieVRInstance instance, int32_t imagingMode) override
    {
        Instance* in = Of(instance);
        if (!in)
            return kBadInstance;
        Draw(in, imagingMode == kCurrentMode ? !in->moving : imagingMode == kStaticMode);
        return kNoError;
    }
    int32_t InstallInterceptProc(RKSysMovieVRInstance instance, int32_t selector, InterceptProc proc,
                                 intptr_t reference, int32_t) override
    {
        Instance* in = Of(instance);
        if (!in)
            return kBadInstance;
        if (proc)
            in->intercepts[selector] = {proc, reference};
        else
            in->intercepts.erase(selector);
        return kNoError;
    }
    int32_t SetMouseOverHotSpotProc(RKSysMovieVRInstance instance, MouseOverProc proc, intptr_t reference,
                                    int32_t) override
    {
        Instance* in = Of(instance);
        if (!in)
            return kBadInstance;
        in->mouseOver = proc;
        in->mouseOverReference = reference;
        return kNoError;
    }
    int32_t EnableHotSpot(RKSysMovieVRInstance instance, int32_t selection, uint32_t value, bool enable) override
    {
        Instance* in = Of(instance);
        const RKSysQtvrNode* node = in ? in->data->file.Node(in->node) : nullptr;
        if (!node || selection < kHotSpotById || selection > kAllHotSpots)
            return kBadInstance;
        bool any = false;
        std::set<uint32_t>& off = in->disabled[in->node];
        for (const RKSysQtvrHotSpot& h : node->hotSpots) {
            const bool chosen = selection == kAllHotSpots || (selection == kHotSpotsOfType && h.type == value) ||
                                (selection == kHotSpotById && h.id == value);
            if (!chosen)
                continue;
            any = true;
            if (enable)
                off.erase(h.id);
            else
                off.insert(h.id);
        }
        return any || selection != kHotSpotById ? kNoError : kBadInstance;
    }
    int32_t GetHotSpotType(RKSysMovieVRInstance instance, uint32_t hotSpot, uint32_t& type) override
    {
        Instance* in = Of(instance);
        if (!in)
            return kBadInstance;
        const std::shared_ptr<bool> alive = in->alive;
        if (!Call(in, kGetHotSpotType, {hotSpot}) || !*alive)
            return kBadInstance;
        const RKSysQtvrHotSpot* h = FindSpot(in, hotSpot);
        if (!h)
            return kBadInstance;
        type = h->type;
        return kNoError;
    }
    int32_t GetVisibleHotSpots(RKSysMovieVRInstance instance, std::vector<uint32_t>& ids) override
    {
        ids.clear();
        Instance* in = Of(instance);
        if (!in || !in->image)
            return 0;
        // The hot-spot picture under the view, on a grid of about 160 x 120
        // points (every other pixel of a small window).
        const RKSysPanoramaView v = ViewOf(in);
        const int32_t stepX = std::max(2, v.width / 160), stepY = std::max(2, v.height / 120);
        std::set<uint32_t> seen;
        for (int32_t y = 0; y < v.height; y += stepY)
            for (int32_t x = 0; x < v.width; x += stepX)
                if (const uint32_t id = SpotAt(in, RKSysPoint{x, y}))
                    seen.insert(id);
        ids.assign(seen.begin(), seen.end());
        return int32_t(ids.size());
    }
    int32_t GetViewingLimits(RKSysMovieVRInstance instance, int16_t kind, float& minimum, float& maximum) override
    {
        Instance* in = Of(instance);
        if (!in || (!in->image && !in->object))
            return kBadInstance;
        const RKSysPanoramaNodeImage* im = in->image.get();
        const ObjectViews* o = in->object.get();
        double lo = 0, hi = 0;
        switch (kind) {
        case kPanLimits:
            lo = im ? im->cylinder.minPan : o->minPan, hi = im ? im->cylinder.maxPan : o->maxPan;
            break;
        case kTiltLimits:
            lo = im ? im->cylinder.minTilt : o->minTilt, hi = im ? im->cylinder.maxTilt : o->maxTilt;
            break;
        case kFieldOfViewLimits:
            lo = im ? im->minFov : o->minFov, hi = im ? im->maxFov : o->maxFov;
            break;
        default:
            return kNoLimits;
        }
        minimum = ToUnits(in, lo);
        maximum = ToUnits(in, hi);
        return kNoError;
    }
    uint32_t GetCurrentNodeID(RKSysMovieVRInstance instance) override
    {
        const Instance* in = Of(instance);
        return in ? in->node : 0;
    }
    bool HandleEvent(RKSysMovieVRInstance instance, const RKSysMovieEvent& event) override
    {
        Instance* in = Of(instance);
        if (!in)
            return false;
        switch (event.what) {
        case RKSysMovieEvent::kUpdate:
            Draw(in, !in->moving);
            return true;
        case RKSysMovieEvent::kMouseDown: {
            const RKSysPoint p = Local(in, event);
            const RKSysPanoramaView v = ViewOf(in);
            if (p.x < 0 || p.y < 0 || p.x >= v.width || p.y >= v.height)
                return false;
            const std::shared_ptr<bool> alive = in->alive;
            const bool go = Call(in, kMouseDown, {});
            if (!*alive)
                return true;
            if (!go)
                return false;
            in->buttonDown = true;
            in->dragged = false;
            in->downAt = p;
            in->downPan = in->pan;
            in->downTilt = in->tilt;
            in->pressed = SpotAt(in, p);
            // The window follows the pointer until the button is let go,
            // inside it or not.
            if (RKSysMoviePort* port = in->movie->GetPort(); port && port->GetWindow())
                RKSysSetCapture(port->GetWindow());
            return true;
        }
        case RKSysMovieEvent::kMouseUp: {
            if (!in->buttonDown)
                return false;
            // The press ends before the mouse is let go: letting it go tells
            // the window, whose notice must find no press left.
            RKSysMoviePort* port = in->movie->GetPort();
            const RKSysHWND window = port ? port->GetWindow() : 0;
            Release(in, event);
            if (window && RKSysGetCapture() == window)
                RKSysReleaseCapture();
            return true;
        }
        case RKSysMovieEvent::kNull:
            // The movie's own frames (the tiles) are never drawn: the
            // runtime takes every idle event.
            if (in->buttonDown) {
                // A window that lost the mouse meanwhile lost the press too.
                RKSysMoviePort* port = in->movie->GetPort();
                if (port && port->GetWindow() && RKSysGetCapture() != port->GetWindow()) {
                    in->pressed = 0;
                    Release(in, event);
                } else {
                    Drag(in, Local(in, event));
                }
            } else
                Hover(in, SpotAt(in, Local(in, event)));
            return true;
        default:
            return false;
        }
    }

private:
    static int32_t SetAngle(RKSysMovieVRInstance instance, int32_t selector, double Instance::*field, float angle)
    {
        Instance* in = Of(instance);
        if (!in)
            return kBadInstance;
        const std::shared_ptr<bool> alive = in->alive;
        const bool go = !selector || Call(in, selector, {});
        if (go && *alive) {
            in->*field = FromUnits(in, angle);
            Constrain(in);
        }
        return kNoError;
    }
    static float Get(RKSysMovieVRInstance instance, double Instance::*field)
    {
        const Instance* in = Of(instance);
        return in ? ToUnits(in, in->*field) : 0.0f;
    }
};

Runtime g_system;
std::atomic<RKSysMovieVR*> g_current{nullptr};

} // namespace RKSysMovieVRImpl

RKSysMovieVR& RKSysMovieVR::Current()
{
    RKSysMovieVR* r = RKSysMovieVRImpl::g_current.load();
    return r ? *r : RKSysMovieVRImpl::g_system;
}

void RKSysMovieVR::Install(RKSysMovieVR* runtime)
{
    RKSysMovieVRImpl::g_current.store(runtime);
}
