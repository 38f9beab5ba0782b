#pragma once
// The publication's internal pictures 1 and 2 as the shell's own windows
// show them (the cover, the download dialog): a graphics session over the
// window, a drawable per picture placed by a sizing drawable, and the
// layout both windows share: picture 1 on top, picture 2 on its bottom
// edge, the narrower one centred.
#include <cstdint>

#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

// Where pictures come from: the image manager's kinds. A loader makes the
// drawable of internal resource `number` asked for as resource `type`,
// under the group and sized by the size source, and reports the picture's
// width and height (negative for a bottom-up one); false when it has no
// such picture or the picture does not load.
class PLXShellPictureSource {
public:
    virtual ~PLXShellPictureSource() = default;
    virtual bool Load(int32_t number, int32_t type, IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* size,
                      RKInterfacePtr<IRKGfxObject>& drawable, int32_t& width, int32_t& height) = 0;
};

class PLXShellPictures {
public:
    // Resource types asked for: the first picture as 20, then as 12; the second as 12.
    static constexpr int32_t kFirstType = 20, kFallbackType = 12;

    PLXShellPictures() = default;
    ~PLXShellPictures() { Close(); }
    PLXShellPictures(const PLXShellPictures&) = delete;
    PLXShellPictures& operator=(const PLXShellPictures&) = delete;

    // The process's picture source (null: none, every window goes without).
    static void SetSource(PLXShellPictureSource* source);
    static PLXShellPictureSource* GetSource();

    // A session over the window; false when none can be made or started.
    bool Open(RKSysHWND window);
    // Pictures 1 and 2 into the session, and their layout; false when
    // neither is there.
    bool LoadPictures();
    bool HasPicture(int32_t index) const { return m_pictures[index].drawable.Get() != nullptr; }
    // (0, 0, width, height) of the layout; unset (0, 0, -1, -1) without pictures.
    const RKRect& GetArea() const { return m_area; }
    const RKRect& GetRect(int32_t index) const { return m_pictures[index].rect; }
    // After the window has its size: the surfaces follow it, the pictures
    // take their rectangles and the session draws and presents.
    void Draw();
    // Presents a rectangle of the window again (a paint).
    void Redraw(const RKRect& rect);
    IRKGfxSession* GetSession() const { return m_session.Get(); }
    // Drawables first, then the session.
    void Close();

    // The layout rule alone: the picture sizes (a height may be negative,
    // a missing picture has no size) to both rectangles and the area.
    static void Layout(bool hasFirst, int32_t w1, int32_t h1, bool hasSecond, int32_t w2, int32_t h2, RKRect& first,
                       RKRect& second, RKRect& area);

private:
    struct Picture {
        RKInterfacePtr<IRKGfxObject> drawable;
        RKInterfacePtr<IRKGfxObjectSize> size;
        int32_t width = 0, height = 0;
        RKRect rect{0, 0, 0, 0};
    };
    bool LoadOne(Picture& picture, int32_t number, int32_t type);

    RKInterfacePtr<IRKGfxSession> m_session;
    RKInterfacePtr<IRKGfxDrawContextGroup> m_group;
    RKInterfacePtr<IRKGfxObjectSize> m_groupSize;
    Picture m_pictures[2];
    RKRect m_area{0, 0, -1, -1};
};
