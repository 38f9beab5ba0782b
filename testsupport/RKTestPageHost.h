#pragma once
// A page of a writer-made publication shown headless: a view window of a
// given client size, the page graphics session over it, the page's stored
// size, window colour and background element laid out by the size rule
// (chapter limits and scale to fit given by the test), a number of loop
// passes on the virtual clock, and the frame as pixels or as a PNG file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKFile;
class RKApp;
class PLXPageGraphicsSession;
class PLXPageLayout;
class PLXPageProperties;

class RKTestPageHost {
public:
    struct Chapter {
        RKRect maximum = RKRect(0, 0, 0x7fffffff, 0x7fffffff);
        RKPoint minimumWindow = RKPoint(-1, -1);
        RKPoint maximumWindow = RKPoint(-1, -1);
        bool scaleToFit = false;
    };

    // Registers the graphics and drawables modules with the calling
    // thread's application (made here when there is none) and opens the
    // window.
    RKTestPageHost(int32_t width, int32_t height);
    // With a publication path, the application the host makes (when the
    // thread has none) also serves that publication's resources as the
    // player does: its handle pool over the file and the real resource
    // manager, which the streams that play a resource open through.
    RKTestPageHost(int32_t width, int32_t height, const std::string& publication);
    ~RKTestPageHost();
    RKTestPageHost(const RKTestPageHost&) = delete;
    RKTestPageHost& operator=(const RKTestPageHost&) = delete;

    // Reads the page whose content is folder `content` of the container and
    // shows it; false with the reason in GetError when the file or the page
    // cannot be read.
    bool ShowPage(const std::string& path, uint32_t content, const Chapter& chapter);
    // Bytes instead of a file (the fuzz target).
    bool ShowPageBytes(const std::vector<uint8_t>& bytes, uint32_t content, const Chapter& chapter);
    // Passes of the loop: the clock moves by step ms, then the screen is
    // brought up to date.
    void RunPasses(int32_t count, uint32_t stepMs = 16);

    // The client area as 0x00RRGGBB, top-down.
    std::vector<uint32_t> GetFrame() const;
    bool WritePng(const std::string& path) const;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    uint32_t GetWindow() const { return m_window; }
    PLXPageGraphicsSession* GetSession() const { return m_session.Get(); }
    const PLXPageLayout& GetLayout() const { return *m_layout; }
    const PLXPageProperties* GetPageProperties() const { return m_props.get(); }
    const std::string& GetError() const { return m_error; }

private:
    bool ShowPageFile(IRKFile* file, uint32_t content, const Chapter& chapter);
    bool Show(const PLXPageProperties& props, const Chapter& chapter);

    int32_t m_width, m_height;
    std::unique_ptr<RKApp> m_app;
    uint32_t m_window = 0;
    RKInterfacePtr<PLXPageGraphicsSession> m_session;
    std::unique_ptr<PLXPageLayout> m_layout;
    std::unique_ptr<PLXPageProperties> m_props;
    std::string m_error;
};
