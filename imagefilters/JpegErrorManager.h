#pragma once
// The JPEG library's error manager for the filter library's JPEG reader and
// writer: a library error jumps back to the setjmp of the routine that drives
// the library, so no C++ frame is ever unwound through the library's C code.
// Every frame between that setjmp and the library call holds only trivially
// destructible state.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Sets up the standard error manager with JpegErrorExit as its error exit
// and the library's messages sent to the trace.
jpeg_error_mgr* JpegInitErrorManager(JpegErrorManager& manager);

// The error exit: lets the library output its message, destroys the library
// object it was given and jumps back with the value 1.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo);
