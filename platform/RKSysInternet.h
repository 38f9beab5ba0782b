#pragma once
// The "WinInet" built-in module: sessions, connections and HTTP requests
// over libcurl, for publications that post forms to web servers. A request
// is sent whole by HttpSendRequestA, its reply kept (up to kRKSysInternetReplyCap
// bytes, the rest cut off) and read back in pieces by InternetReadFile.
// Every transfer shares the easy-handle setup of RKSysCurlSetUp.
#include <cstddef>
#include <cstdint>

using RKSysHINTERNET = void*;

constexpr uint32_t RK_INTERNET_FLAG_SECURE = 0x00800000u;
constexpr uint32_t RK_INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100u;
constexpr uint32_t RK_INTERNET_SERVICE_HTTP = 3;
constexpr size_t kRKSysInternetReplyCap = 16u << 20;

using RKSysInternetOpenProc = RKSysHINTERNET (*)(const char* agent, uint32_t accessType, const char* proxy,
                                                 const char* proxyBypass, uint32_t flags);
using RKSysInternetConnectProc = RKSysHINTERNET (*)(RKSysHINTERNET session, const char* server, uint16_t port,
                                                    const char* user, const char* password, uint32_t service,
                                                    uint32_t flags, uintptr_t context);
using RKSysHttpOpenRequestProc = RKSysHINTERNET (*)(RKSysHINTERNET connection, const char* verb, const char* object,
                                                    const char* version, const char* referrer,
                                                    const char** acceptTypes, uint32_t flags, uintptr_t context);
using RKSysHttpSendRequestProc = bool (*)(RKSysHINTERNET request, const char* headers, uint32_t headersLength,
                                          const void* optional, uint32_t optionalLength);
using RKSysInternetCloseHandleProc = bool (*)(RKSysHINTERNET handle);
using RKSysInternetReadFileProc = bool (*)(RKSysHINTERNET request, void* buffer, uint32_t toRead, uint32_t* read);

// Null for a bad argument. A connection is refused (null) when its server
// cannot be reached: the connection made to find out carries the first
// request.
RKSysHINTERNET RKSysInternetOpenA(const char* agent, uint32_t accessType, const char* proxy, const char* proxyBypass,
                                  uint32_t flags);
RKSysHINTERNET RKSysInternetConnectA(RKSysHINTERNET session, const char* server, uint16_t port, const char* user,
                                     const char* password, uint32_t service, uint32_t flags, uintptr_t context);
// RK_INTERNET_FLAG_SECURE speaks HTTPS (the server's certificate verified).
RKSysHINTERNET RKSysHttpOpenRequestA(RKSysHINTERNET connection, const char* verb, const char* object,
                                     const char* version, const char* referrer, const char** acceptTypes,
                                     uint32_t flags, uintptr_t context);
// True when the server answered, whatever its status; headers are lines
// separated by CR LF (a length of -1: up to the zero).
bool RKSysHttpSendRequestA(RKSysHINTERNET request, const char* headers, uint32_t headersLength, const void* optional,
                           uint32_t optionalLength);
bool RKSysInternetCloseHandle(RKSysHINTERNET handle);
// The reply's next bytes; true with 0 read at its end.
bool RKSysInternetReadFile(RKSysHINTERNET request, void* buffer, uint32_t toRead, uint32_t* read);

void RKSysRegisterInternetLibrary();

// The setup every transfer of the layer and the file layer shares: the
// schemes allowed, redirects to web addresses only, time-outs, signals off,
// TLS verified against the system's authorities or the file RK_CA_FILE
// names (read once). `easy` is a CURL*.
void RKSysCurlSetUp(void* easy, const char* protocols);
