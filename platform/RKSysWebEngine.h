#pragma once
// The plain-C boundary between the platform layer and the web engine module
// (RKWebEngine.so), which the layer loads on first use. The module runs the
// engine on a thread of its own; every call here only queues work for that
// thread, and the host's callbacks come from it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RK_WEB_ENGINE_ABI 2
#define RK_WEB_ENGINE_EXPORT "RKWebEngineGetApi"

enum RKWebEngineCommand {
    RK_WEB_BACK = 1,
    RK_WEB_FORWARD = 2,
    RK_WEB_RELOAD = 3,
    RK_WEB_STOP = 4,
};

enum RKWebEnginePointer {
    RK_WEB_POINTER_MOVE = 0,
    RK_WEB_POINTER_DOWN = 1,
    RK_WEB_POINTER_UP = 2,
};

// Modifier bits of input events.
enum {
    RK_WEB_MOD_SHIFT = 1,
    RK_WEB_MOD_CONTROL = 2,
    RK_WEB_MOD_ALT = 4,
};

enum RKWebEngineCursor {
    RK_WEB_CURSOR_ARROW = 0,
    RK_WEB_CURSOR_HAND = 1,
    RK_WEB_CURSOR_TEXT = 2,
};

typedef struct RKWebEngineView RKWebEngineView;

typedef struct RKWebEngineHost {
    void* context;
    // A new frame of the page is in (engine thread).
    void (*frame)(void* context);
    // COUNT operations asked with "sync" have had their effect: navigations
    // they started have finished loading and the frame shows the result.
    void (*settled)(void* context, uint32_t count);
    // The page asks to save a file; answer with answer_download.
    void (*download)(void* context, uint32_t id, const char* uri, const char* suggestedName);
    // The pointer's shape over the page changed.
    void (*cursor)(void* context, int32_t kind);
    // The page's own script sent TEXT with window.webkit.messageHandlers.rk
    // .postMessage (engine thread; may be null).
    void (*message)(void* context, const char* text);
} RKWebEngineHost;

typedef struct RKWebEngineApi {
    uint32_t abi;
    // ERROR gets why when the answer is null.
    RKWebEngineView* (*create)(const RKWebEngineHost* host, int32_t width, int32_t height, const char* caFile,
                               char* error, size_t errorSize);
    // No callback comes after this returns; downloads the reader allowed
    // and that are still under way are cancelled.
    void (*destroy)(RKWebEngineView* view);
    void (*navigate)(RKWebEngineView* view, const char* uri, int32_t sync);
    void (*command)(RKWebEngineView* view, int32_t command, int32_t sync);
    void (*resize)(RKWebEngineView* view, int32_t width, int32_t height);
    // BUTTON 1 left, 2 middle, 3 right (0 for moves).
    void (*pointer)(RKWebEngineView* view, int32_t kind, int32_t x, int32_t y, int32_t button, uint32_t modifiers,
                    int32_t sync);
    // Wheel steps, positive away from the reader (up) and to the right.
    void (*axis)(RKWebEngineView* view, int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t modifiers, int32_t sync);
    // An XKB key symbol.
    void (*key)(RKWebEngineView* view, uint32_t keysym, int32_t pressed, uint32_t modifiers, int32_t sync);
    void (*focus)(RKWebEngineView* view, int32_t focused);
    // Loading, or an operation asked with "sync" not yet settled.
    int32_t (*busy)(RKWebEngineView* view);
    // The newest frame, 32-bit 0x00RRGGBB top-down, until unlock_frame;
    // false while there is none.
    int32_t (*lock_frame)(RKWebEngineView* view, const uint32_t** pixels, int32_t* width, int32_t* height);
    void (*unlock_frame)(RKWebEngineView* view);
    // DESTINATION: a file path to save into (never over an existing file),
    // or null to refuse. With "sync" the download's end (done, failed or
    // given up after the engine's bound) is reported as one settled.
    void (*answer_download)(RKWebEngineView* view, uint32_t id, const char* destination, int32_t sync);
    // The address shown (empty before the first load).
    void (*current_uri)(RKWebEngineView* view, char* out, size_t size);
    // Pages of the view may read files under FOLDER as rk-local://files/...
    // (null or "" ends it). Takes effect before this returns.
    void (*share_folder)(RKWebEngineView* view, const char* folder);
    // Runs SCRIPT in the page. With "sync" it settles once the script has
    // run, the page holds no data-rk-busy mark on its root, and the frame shows the result.
    void (*run_script)(RKWebEngineView* view, const char* script, int32_t sync);
} RKWebEngineApi;

typedef const RKWebEngineApi* (*RKWebEngineGetApiFunction)(void);

// Real seconds a Flash movie's first frame may take (RK_FLASH_LOAD_BOUND, 1
// to 600), or fallback. Both sides read it: the engine keeps its own bound
// on a page that never settles longer than this.
static inline int RKWebEngineFlashLoadBound(int fallback)
{
    const char* set = getenv("RK_FLASH_LOAD_BOUND");
    if (set && *set) {
        const long seconds = strtol(set, NULL, 10);
        if (seconds >= 1 && seconds <= 600)
            return (int)seconds;
    }
    return fallback;
}

#ifdef __cplusplus
}
#endif
