// Fuzz target: the bytes are a text block put on the clipboard as it comes
// from another program, with no terminator and any bytes; it is read back
// as the paste action reads it, and kept as a format of the process.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PLXCommon/Actions/PLXClipboardAction.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysGlobalMemory.h"

namespace ClipboardTextFuzz {

RKSysHGLOBAL Block(const uint8_t* data, size_t size)
{
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, size ? size : 1);
    void* p = block ? RKSysGlobalLock(block) : nullptr;
    if (!p) {
        if (block)
            RKSysGlobalFree(block);
        return nullptr;
    }
    if (size)
        std::memcpy(p, data, size);
    RKSysGlobalUnlock(block);
    return block;
}

} // namespace ClipboardTextFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The clipboard of the headless display, unless a display was chosen
    // before: no server is needed.
    static const bool headless = [] { return setenv("RK_DISPLAY", "headless", 0) == 0; }();
    (void)headless;
    static const uint32_t own = RKSysRegisterClipboardFormat("Brenvale Fuzz Text");
    RKSysHGLOBAL text = ClipboardTextFuzz::Block(data, size);
    RKSysHGLOBAL kept = ClipboardTextFuzz::Block(data, size);
    if (RKSysOpenClipboard(0)) {
        RKSysEmptyClipboard();
        if (!text || !RKSysSetClipboardData(RK_CF_TEXT, text))
            RKSysGlobalFree(text);
        if (!kept || !RKSysSetClipboardData(own, kept))
            RKSysGlobalFree(kept);
        RKSysCloseClipboard();
    } else {
        RKSysGlobalFree(text);
        RKSysGlobalFree(kept);
    }
    std::string pasted;
    if (PLXClipboardAction::ReadClipboardText(0, pasted) && pasted.find('\0') != std::string::npos)
        std::abort(); // a paste ends at the first zero byte
    if (RKSysOpenClipboard(0)) {
        if (RKSysHGLOBAL back = RKSysGetClipboardData(own))
            if (RKSysGlobalSize(back) != (size ? size : 1))
                std::abort();
        RKSysEmptyClipboard();
        RKSysCloseClipboard();
    }
    return 0;
}
