#pragma once
// The JPEG library's error manager with a jump back in place of its exit:
// no library error ever ends the program. The functions that set the jump
// hold plain values only.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct RKJpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool report; // write the library's message before jumping
};

void RKJpegInitErrors(RKJpegErrors* errors, bool report);
