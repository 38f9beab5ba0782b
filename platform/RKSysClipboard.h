#pragma once
// The clipboard: named formats holding global memory blocks. CF_TEXT is the
// system's text clipboard, so other programs see it; their text arrives in
// the ANSI code page, characters it lacks as "?". CF_DIB goes to other
// programs as image/png. Under X11 the layer's one selection owner offers
// the text and the picture together; on other displays the text goes
// through the display backend and the picture stays in the process. Every
// other format stays in the process. One thread opens it at a time; placed
// blocks belong to the clipboard.
#include <cstdint>

#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysWindowDefs.h"

bool RKSysOpenClipboard(RKSysHWND owner);
bool RKSysCloseClipboard();
bool RKSysEmptyClipboard();
// Only while open; the clipboard owns the block afterwards (the old block of
// that format is freed). Null on failure, the block otherwise.
RKSysHGLOBAL RKSysSetClipboardData(uint32_t format, RKSysHGLOBAL block);
// Only while open; the block stays the clipboard's. Null when absent.
RKSysHGLOBAL RKSysGetClipboardData(uint32_t format);
bool RKSysIsClipboardFormatAvailable(uint32_t format);
// Registered formats are numbered from 0xC000; the same name (without case)
// gives the same number. 0 for an empty name.
uint32_t RKSysRegisterClipboardFormat(const char* name);
int32_t RKSysCountClipboardFormats();
