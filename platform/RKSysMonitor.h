#pragma once
// Display monitors and display devices, in the shape of the original system's
// monitor functions (EnumDisplayMonitors, GetMonitorInfo, EnumDisplayDevices,
// the screen-size metrics).
//
// Two backends: "headless" (monitors from RK_SCREEN=WxH[xBPP], several
// side by side as RK_SCREEN=1024x768,1280x1024; default 1024x768x32) and
// "sdl" (the real displays through SDL2). The backend is chosen on first use:
// RK_DISPLAY=headless|sdl when set; else headless in test runs (RK_TEST_MODE)
// and when SDL2 video does not initialise; else sdl.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/RKSysRect.h"

// An opaque monitor handle; null is no monitor.
struct RKSysMonitorTag;
using RKSysMonitorHandle = RKSysMonitorTag*;

enum : uint32_t {
    RK_DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x00000001,
    RK_DISPLAY_DEVICE_PRIMARY_DEVICE = 0x00000004,
    RK_MONITORINFOF_PRIMARY = 0x00000001,
};

struct RKSysMonitorInfo {
    RKSysRect monitor;      // the monitor's rectangle in virtual-screen coordinates
    RKSysRect work;         // the part not taken by panels and docks
    uint32_t flags;         // RK_MONITORINFOF_PRIMARY
    std::string deviceName; // "\\.\DISPLAY1" ...
};

struct RKSysDisplayDevice {
    std::string deviceName;   // "\\.\DISPLAY1" ...
    std::string deviceString; // the display's own name
    uint32_t stateFlags;      // RK_DISPLAY_DEVICE_*
};

enum class RKSysMonitorBackend { Headless, SDL };

// The backend in use (chosen on first use, see above).
RKSysMonitorBackend RKSysGetMonitorBackend();
// Why the real display a run asked for (RK_DISPLAY "sdl", or unset outside
// tests) could not be opened; "" when it opened or none was asked for. A
// program refuses to run then: its windows would be seen by nobody.
std::string RKSysGetDisplayOpenError();
// Tests: switch backend; the headless screen size is read again.
void RKSysSetMonitorBackend(RKSysMonitorBackend backend);

// Calls the function for each monitor in the system's order until it answers
// false; false when there is no monitor.
bool RKSysEnumDisplayMonitors(const std::function<bool(RKSysMonitorHandle, const RKSysRect&)>& each);
bool RKSysGetMonitorInfo(RKSysMonitorHandle monitor, RKSysMonitorInfo& info);
// The display device at an index (from 0); false past the last.
bool RKSysEnumDisplayDevices(uint32_t index, RKSysDisplayDevice& device);
// The primary screen's size (the SM_CXSCREEN and SM_CYSCREEN metrics).
int32_t RKSysGetScreenWidth();
int32_t RKSysGetScreenHeight();

// "WxH" with positive sizes; false (size untouched) otherwise.
bool RKSysParseScreenSize(const char* text, int32_t& width, int32_t& height);
// "WxH[xBPP]" (BPP 8, 15, 16, 24 or 32; 32 when left out).
bool RKSysParseScreenMode(const char* text, int32_t& width, int32_t& height, int32_t& bitsPerPixel);

// The monitor containing a virtual-screen point, else the nearest one.
RKSysMonitorHandle RKSysMonitorFromPoint(int32_t x, int32_t y);
// The monitor a rectangle overlaps most, else the nearest one.
RKSysMonitorHandle RKSysMonitorFromRect(const RKSysRect& rect);
// Bits per pixel of the primary screen (the BITSPIXEL device capability).
int32_t RKSysGetScreenBitsPerPixel();
