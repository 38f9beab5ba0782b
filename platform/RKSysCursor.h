#pragma once
// Cursors: the system ones by id (RK_IDC_*), made from pixels and a hot spot,
// read from .cur and .ani files, and the program's own by number; the
// current cursor and the counted ShowCursor.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/RKSysCursorFile.h"
#include "platform/RKSysWindowDefs.h"

class RKSysCursor {
public:
    uint32_t systemId = 0; // RK_IDC_* for system cursors, 0 otherwise
    RKSysCursorAnimation animation;
};

// A system cursor (the same handle each time); 0 for an unknown id.
RKSysHCURSOR RKSysLoadCursor(uint32_t systemId);
// 0xAARRGGBB pixels, top-down.
RKSysHCURSOR RKSysCreateCursor(const uint32_t* argb, int32_t width, int32_t height, int32_t hotX, int32_t hotY);
// A .cur or .ani file (the name in the ANSI code page); 0 with the reason.
RKSysHCURSOR RKSysLoadCursorFromFile(const char* path, std::string* error = nullptr);
RKSysHCURSOR RKSysLoadCursorFromMemory(const uint8_t* data, size_t size, std::string* error = nullptr);
// The program's own cursors, by resource number.
bool RKSysRegisterProgramCursor(uint32_t number, RKSysHCURSOR cursor);
RKSysHCURSOR RKSysLoadProgramCursor(uint32_t number);
bool RKSysDestroyCursor(RKSysHCURSOR cursor);
std::shared_ptr<const RKSysCursor> RKSysGetCursorData(RKSysHCURSOR cursor);

// The steps of an animated cursor on the 64-bit clock: which frame shows at
// a time. Each step shows its frame for its rate in 1/60 s (a rate of 0 still
// lasts 1 ms); the sequence repeats. Both backends step through this.
class RKSysCursorStepper {
public:
    // Starts the cursor's first step at now; false (and stopped) for a
    // cursor of one step or none.
    bool Start(const std::shared_ptr<const RKSysCursor>& cursor, uint64_t now);
    void Stop() { m_cursor.reset(); }
    bool IsRunning() const { return m_cursor != nullptr; }
    // Moves on to the step that shows at now (however many steps that is)
    // and answers whether the frame changed.
    bool Advance(uint64_t now);
    // The frame (index into the cursor's frames) of the current step.
    size_t GetFrame() const;
    size_t GetStep() const { return m_step; }
    // When the current step ends; UINT64_MAX when stopped.
    uint64_t GetNextStepTime() const;

private:
    uint64_t StepLength(size_t step) const;

    std::shared_ptr<const RKSysCursor> m_cursor;
    size_t m_step = 0;
    uint64_t m_stepStart = 0;
};

// Answers the previous cursor.
RKSysHCURSOR RKSysSetCursor(RKSysHCURSOR cursor);
RKSysHCURSOR RKSysGetCursor();
// The display counter: the cursor shows while it is 0 or more.
int32_t RKSysShowCursor(bool show);
