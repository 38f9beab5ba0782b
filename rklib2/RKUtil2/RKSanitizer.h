#pragma once
// RK_ASAN is 1 in builds with AddressSanitizer: g++ and clang tell it apart.
#if defined(__SANITIZE_ADDRESS__)
#define RK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RK_ASAN 1
#endif
#endif
#ifndef RK_ASAN
#define RK_ASAN 0
#endif
