#pragma once
// The Flash control's place: an in-place object made by the control's class
// id with the OLE calls a container uses (client site, in-place activation,
// object rectangles, view drawing into a device context, persist-stream
// load, an event connection point) and late-bound members by name.
// "LoadMovie" plays a Flash movie with Ruffle in a hidden page of the web
// engine (RKSysFlashMovie): "Play", "Stop", "FrameNum" and the FSCommand
// event; a movie's variables and "GotoFrame" are not offered by Ruffle and
// fail as they do for a missing variable. A stream carrying the
// built-in player movie (framed by 0x55665566 and its size) makes the
// control play the player movie's command protocol over the media layer:
// FLV files, and FLV addresses fetched over HTTP as media only.
#include <cstdint>
#include <string>

#include "platform/RKSysGuid.h"
#include "platform/RKSysMediaStream.h"
#include "platform/RKSysRect.h"
#include "platform/RKSysWindowDefs.h"

class RKSysDC;

using RKSysHRESULT = int32_t;

namespace RKSysCom {
constexpr RKSysHRESULT kOk = 0, kFalse = 1;
constexpr RKSysHRESULT kNotImpl = static_cast<int32_t>(0x80004001u);
constexpr RKSysHRESULT kNoInterface = static_cast<int32_t>(0x80004002u);
constexpr RKSysHRESULT kPointer = static_cast<int32_t>(0x80004003u);
constexpr RKSysHRESULT kFail = static_cast<int32_t>(0x80004005u);
constexpr RKSysHRESULT kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr RKSysHRESULT kClassNotRegistered = static_cast<int32_t>(0x80040154u);
constexpr RKSysHRESULT kNoConnection = static_cast<int32_t>(0x80040200u);
constexpr RKSysHRESULT kMemberNotFound = static_cast<int32_t>(0x80020003u);
constexpr RKSysHRESULT kTypeMismatch = static_cast<int32_t>(0x80020005u);
constexpr RKSysHRESULT kUnknownName = static_cast<int32_t>(0x80020006u);
constexpr RKSysHRESULT kBadParamCount = static_cast<int32_t>(0x8002000Eu);

constexpr uint32_t kInprocServer = 0x1, kInprocHandler = 0x2;
constexpr int32_t kVerbShow = -1, kVerbInPlaceActivate = -5;
constexpr uint32_t kCloseNoSave = 1;
constexpr uint32_t kAspectContent = 1, kAspectTransparent = 32;
// Invoke flags.
constexpr uint16_t kMethod = 1, kPropertyGet = 2, kPropertyPut = 4;

constexpr bool Same(const RKSysGUID& a, const RKSysGUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

constexpr RKSysGUID Ole(uint32_t d1)
{
    return RKSysGUID{d1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
}
inline constexpr RKSysGUID IID_IUnknown = Ole(0x00000000);
inline constexpr RKSysGUID IID_IOleObject = Ole(0x00000112);
inline constexpr RKSysGUID IID_IOleInPlaceObject = Ole(0x00000113);
inline constexpr RKSysGUID IID_IOleWindow = Ole(0x00000114);
inline constexpr RKSysGUID IID_IOleInPlaceUIWindow = Ole(0x00000115);
inline constexpr RKSysGUID IID_IOleInPlaceFrame = Ole(0x00000116);
inline constexpr RKSysGUID IID_IOleClientSite = Ole(0x00000118);
inline constexpr RKSysGUID IID_IOleInPlaceSite = Ole(0x00000119);
inline constexpr RKSysGUID IID_IViewObject = Ole(0x0000010D);
inline constexpr RKSysGUID IID_IStream = Ole(0x0000000C);
inline constexpr RKSysGUID IID_IDispatch = RKSysGUID{0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr RKSysGUID IID_IOleInPlaceSiteEx = {0x9C2CAD80, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
inline constexpr RKSysGUID IID_IOleInPlaceObjectWindowless = {0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
inline constexpr RKSysGUID IID_IOleInPlaceSiteWindowless = {0x922EADA0, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
inline constexpr RKSysGUID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
inline constexpr RKSysGUID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr RKSysGUID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// The Flash control and its event interface.
inline constexpr RKSysGUID CLSID_ShockwaveFlash = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr RKSysGUID IID_ShockwaveFlashEvents = {0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The end of an object's QueryInterface: the interface found (null for
// none) given out with a reference.
template <class Object>
RKSysHRESULT GiveInterface(Object* object, void* found, void** out)
{
    *out = found;
    if (!found)
        return kNoInterface;
    object->AddRef();
    return kOk;
}

// A reference dropped from an object's own count; the last one deletes it.
template <class Object>
uint32_t DropReference(Object* object, uint32_t& refs)
{
    const uint32_t left = --refs;
    if (left == 0)
        delete object;
    return left;
}
} // namespace RKSysCom

// The base of the layer's object interfaces: one reference count per object.
class RKSysComUnknown {
public:
    virtual RKSysHRESULT QueryInterface(const RKSysGUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~RKSysComUnknown() = default;
};

// An automation value: the VARIANT type numbers used here (0 empty, 3 a
// 32-bit integer, 5 a double, 8 a string, 11 a bool); text in UTF-8.
struct RKSysComValue {
    enum : uint16_t { kEmpty = 0, kInt = 3, kDouble = 5, kString = 8, kBool = 11 };
    uint16_t type = kEmpty;
    int32_t i = 0;
    double d = 0;
    std::string text;
    static RKSysComValue Int(int32_t v);
    static RKSysComValue String(std::string v);
};

class RKSysComDispatch : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT GetTypeInfoCount(uint32_t* count) = 0;
    virtual RKSysHRESULT GetTypeInfo(uint32_t index, uint32_t locale, void** info) = 0;
    // Names compared without case; unknown ones give -1 and kUnknownName.
    virtual RKSysHRESULT GetIDsOfNames(const char* const* names, uint32_t count, int32_t* ids) = 0;
    // Arguments last first, as automation passes them.
    virtual RKSysHRESULT Invoke(int32_t id, uint16_t flags, const RKSysComValue* arguments, uint32_t count,
                                RKSysComValue* result) = 0;

protected:
    ~RKSysComDispatch() = default;
};

class RKSysOleWindow : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT GetWindow(RKSysHWND* window) = 0;
    virtual RKSysHRESULT ContextSensitiveHelp(bool enter) = 0;

protected:
    ~RKSysOleWindow() = default;
};

class RKSysOleClientSite : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT SaveObject() = 0;
    virtual RKSysHRESULT GetMoniker(uint32_t assign, uint32_t which, void** moniker) = 0;
    virtual RKSysHRESULT GetContainer(void** container) = 0;
    virtual RKSysHRESULT ShowObject() = 0;
    virtual RKSysHRESULT OnShowWindow(bool show) = 0;
    virtual RKSysHRESULT RequestNewObjectLayout() = 0;

protected:
    ~RKSysOleClientSite() = default;
};

class RKSysOleInPlaceUIWindow : public virtual RKSysOleWindow {
public:
    virtual RKSysHRESULT GetBorder(RKSysRect* border) = 0;
    virtual RKSysHRESULT RequestBorderSpace(const RKSysRect* widths) = 0;
    virtual RKSysHRESULT SetBorderSpace(const RKSysRect* widths) = 0;
    virtual RKSysHRESULT SetActiveObject(void* object, const char* name) = 0;

protected:
    ~RKSysOleInPlaceUIWindow() = default;
};

class RKSysOleInPlaceFrame : public virtual RKSysOleInPlaceUIWindow {
public:
    virtual RKSysHRESULT InsertMenus(void* menu, void* widths) = 0;
    virtual RKSysHRESULT SetMenu(void* menu, void* holeMenu, RKSysHWND activeObject) = 0;
    virtual RKSysHRESULT RemoveMenus(void* menu) = 0;
    virtual RKSysHRESULT SetStatusText(const char* text) = 0;
    virtual RKSysHRESULT EnableModeless(bool enable) = 0;
    virtual RKSysHRESULT TranslateAccelerator(void* message, uint16_t id) = 0;

protected:
    ~RKSysOleInPlaceFrame() = default;
};

struct RKSysOleInPlaceFrameInfo {
    uint32_t cb = sizeof(RKSysOleInPlaceFrameInfo);
    bool mdiApp = false;
    RKSysHWND frame = 0;
    void* accelerators = nullptr;
    uint32_t acceleratorCount = 0;
};

class RKSysOleInPlaceSite : public virtual RKSysOleWindow {
public:
    virtual RKSysHRESULT CanInPlaceActivate() = 0;
    virtual RKSysHRESULT OnInPlaceActivate() = 0;
    virtual RKSysHRESULT OnUIActivate() = 0;
    virtual RKSysHRESULT GetWindowContext(RKSysOleInPlaceFrame** frame, RKSysOleInPlaceUIWindow** document,
                                          RKSysRect* position, RKSysRect* clip, RKSysOleInPlaceFrameInfo* info) = 0;
    virtual RKSysHRESULT Scroll(int32_t dx, int32_t dy) = 0;
    virtual RKSysHRESULT OnUIDeactivate(bool undoable) = 0;
    virtual RKSysHRESULT OnInPlaceDeactivate() = 0;
    virtual RKSysHRESULT DiscardUndoState() = 0;
    virtual RKSysHRESULT DeactivateAndUndo() = 0;
    virtual RKSysHRESULT OnPosRectChange(const RKSysRect* position) = 0;

protected:
    ~RKSysOleInPlaceSite() = default;
};

class RKSysOleInPlaceSiteEx : public virtual RKSysOleInPlaceSite {
public:
    virtual RKSysHRESULT OnInPlaceActivateEx(bool* noRedraw, uint32_t flags) = 0;
    virtual RKSysHRESULT OnInPlaceDeactivateEx(bool noRedraw) = 0;
    virtual RKSysHRESULT RequestUIActivate() = 0;

protected:
    ~RKSysOleInPlaceSiteEx() = default;
};

class RKSysOleObject : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT SetClientSite(RKSysOleClientSite* site) = 0;
    virtual RKSysHRESULT DoVerb(int32_t verb, const void* message, RKSysOleClientSite* site, int32_t index,
                                RKSysHWND parent, const RKSysRect* position) = 0;
    virtual RKSysHRESULT Update() = 0;
    virtual RKSysHRESULT Close(uint32_t saveOption) = 0;

protected:
    ~RKSysOleObject() = default;
};

class RKSysOleInPlaceObject : public virtual RKSysOleWindow {
public:
    virtual RKSysHRESULT InPlaceDeactivate() = 0;
    virtual RKSysHRESULT UIDeactivate() = 0;
    virtual RKSysHRESULT SetObjectRects(const RKSysRect* position, const RKSysRect* clip) = 0;
    virtual RKSysHRESULT ReactivateAndUndo() = 0;

protected:
    ~RKSysOleInPlaceObject() = default;
};

// A control that draws into its container's window: the container hands it
// that window's messages (mouse messages in the window's client
// coordinates); kFalse when the control did not take one.
class RKSysOleInPlaceObjectWindowless : public virtual RKSysOleInPlaceObject {
public:
    virtual RKSysHRESULT OnWindowMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam,
                                         RKSysLRESULT* result) = 0;

protected:
    ~RKSysOleInPlaceObjectWindowless() = default;
};

class RKSysViewObject : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT Draw(uint32_t aspect, RKSysDC* dc, const RKSysRect* bounds) = 0;

protected:
    ~RKSysViewObject() = default;
};

// A read stream over bytes the stream owns.
class RKSysComStream : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT Read(void* buffer, uint32_t count, uint32_t* read) = 0;

protected:
    ~RKSysComStream() = default;
};

class RKSysPersistStreamInit : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT Load(RKSysComStream* stream) = 0;
    virtual RKSysHRESULT InitNew() = 0;

protected:
    ~RKSysPersistStreamInit() = default;
};

class RKSysConnectionPoint : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT Advise(RKSysComUnknown* sink, uint32_t* cookie) = 0;
    virtual RKSysHRESULT Unadvise(uint32_t cookie) = 0;

protected:
    ~RKSysConnectionPoint() = default;
};

class RKSysConnectionPointContainer : public virtual RKSysComUnknown {
public:
    virtual RKSysHRESULT FindConnectionPoint(const RKSysGUID& iid, RKSysConnectionPoint** point) = 0;

protected:
    ~RKSysConnectionPointContainer() = default;
};

// CoCreateInstance: the Flash control's class id makes the stand-in; every
// other class answers kClassNotRegistered.
RKSysHRESULT RKSysCoCreateInstance(const RKSysGUID& clsid, uint32_t context, const RKSysGUID& iid, void** out);
// CreateStreamOnHGlobal over a copy of the bytes.
RKSysHRESULT RKSysCreateStreamOnBytes(const void* data, size_t size, RKSysComStream** out);
// OleDraw.
RKSysHRESULT RKSysOleDraw(RKSysComUnknown* object, uint32_t aspect, RKSysDC* dc, const RKSysRect* bounds);

namespace RKSysFlash {
// What the player movie of a stream load must be: an uncompressed Flash
// movie whose first frame label is this text.
constexpr const char* kPlayerMovieLabel = "RKFlashVideoPlayer";
constexpr uint32_t kStreamMagic = 0x55665566;
// Controls made and not yet released (tests).
int32_t GetLiveControls();
// Times in seconds as the player movie writes them ("%.3f", C locale), and
// their reading: strtod in the C locale, times 1000, toward zero (a whole
// millisecond the text names exactly stays whole); no number gives 0.
std::string FormatSeconds(int64_t ms);
int32_t ParseSecondsToMs(const char* text);
// A decimal byte count; no number gives 0, beyond 32 bits is clamped.
int32_t ParseCount(const char* text);
// A control playing a video: the size of its present frame (false when it
// has none, or plays no video).
bool GetVideoFrameSize(RKSysComUnknown* control, int32_t& width, int32_t& height);
// That frame converted straight into a picture of its size (a BGRX
// picture), as the control's own drawing would copy it there.
bool ConvertVideoFrame(RKSysComUnknown* control, const RKSysMediaPicture& picture);
// That frame's rows copied into such a picture, with any row spacing.
bool CopyVideoFrame(RKSysComUnknown* control, const RKSysMediaPicture& picture);
} // namespace RKSysFlash
