#include "platform/RKSysInternet.h"

#include <curl/curl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/RKSysLibrary.h"

namespace RKSysInternetImpl {

constexpr long kConnectSeconds = 30;

struct Handle {
    enum Kind { Session, Connection, Request } kind = Session;
    std::string agent;
    std::string server;
    uint16_t port = 0;
    int socket = -1; // a connection's first request takes it
    std::string verb, object;
    std::vector<std::string> accept;
    uint32_t flags = 0;
    std::string reply;
    size_t readAt = 0;
    ~Handle()
    {
        if (socket >= 0)
            ::close(socket);
    }
};

std::mutex g_lock;
std::set<Handle*> g_handles;

Handle* Live(RKSysHINTERNET h, Handle::Kind kind)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto* handle = static_cast<Handle*>(h);
    return g_handles.count(handle) && handle->kind == kind ? handle : nullptr;
}

RKSysHINTERNET Keep(Handle* handle)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_handles.insert(handle);
    return handle;
}

bool ProxyConfigured()
{
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

// A connected socket to the server, or -1 when it cannot be reached within
// the connect time-out.
int Reach(const std::string& server, uint16_t port)
{
    std::string host = server;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int connected = -1;
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (s < 0)
            continue;
        int result = ::connect(s, a->ai_addr, a->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            if (poll(&p, 1, int(kConnectSeconds * 1000)) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                error == 0)
                result = 0;
        }
        if (result == 0) {
            fcntl(s, F_SETFL, fcntl(s, F_GETFL) & ~O_NONBLOCK);
            connected = s;
        } else {
            ::close(s);
        }
    }
    freeaddrinfo(found);
    return connected;
}

struct Transfer {
    int socket;     // the connection made beforehand, until curl takes it
    int given = -1; // that connection once taken
};

// The first connection is the one made beforehand; a redirect elsewhere
// opens its own.
curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->socket >= 0) {
        t->given = t->socket;
        t->socket = -1;
        return t->given;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int SocketReady(void* user, curl_socket_t socket, curlsocktype)
{
    return socket == static_cast<Transfer*>(user)->given ? CURL_SOCKOPT_ALREADY_CONNECTED : CURL_SOCKOPT_OK;
}

size_t Gather(char* data, size_t size, size_t count, void* user)
{
    auto* request = static_cast<Handle*>(user);
    const size_t bytes = size * count;
    const size_t room = kRKSysInternetReplyCap - std::min(kRKSysInternetReplyCap, request->reply.size());
    request->reply.append(data, std::min(bytes, room));
    return bytes <= room ? bytes : 0; // past the cap the reply is cut off
}

std::string CaFile()
{
    static const std::string file = [] {
        const char* named = std::getenv("RK_CA_FILE");
        return std::string(named ? named : "");
    }();
    return file;
}

} // namespace RKSysInternetImpl

void RKSysCurlSetUp(void* handle, const char* protocols)
{
    CURL* easy = static_cast<CURL*>(handle);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, RKSysInternetImpl::kConnectSeconds);
    // A transfer that stalls for a minute has failed.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string ca = RKSysInternetImpl::CaFile();
    if (!ca.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
}

RKSysHINTERNET RKSysInternetOpenA(const char* agent, uint32_t, const char*, const char*, uint32_t)
{
    using namespace RKSysInternetImpl;
    auto* handle = new Handle;
    handle->kind = Handle::Session;
    handle->agent = agent ? agent : "";
    return Keep(handle);
}

RKSysHINTERNET RKSysInternetConnectA(RKSysHINTERNET session, const char* server, uint16_t port, const char*,
                                     const char*, uint32_t service, uint32_t, uintptr_t)
{
    using namespace RKSysInternetImpl;
    Handle* parent = Live(session, Handle::Session);
    if (!parent || !server || !*server || service != RK_INTERNET_SERVICE_HTTP)
        return nullptr;
    auto* handle = new Handle;
    handle->kind = Handle::Connection;
    handle->agent = parent->agent;
    handle->server = server;
    handle->port = port ? port : 80;
    // Through a proxy the server is reached by the proxy, not here.
    if (!ProxyConfigured()) {
        handle->socket = Reach(handle->server, handle->port);
        if (handle->socket < 0) {
            delete handle;
            return nullptr;
        }
    }
    return Keep(handle);
}

RKSysHINTERNET RKSysHttpOpenRequestA(RKSysHINTERNET connection, const char* verb, const char* object, const char*,
                                     const char*, const char** acceptTypes, uint32_t flags, uintptr_t)
{
    using namespace RKSysInternetImpl;
    Handle* parent = Live(connection, Handle::Connection);
    if (!parent)
        return nullptr;
    auto* handle = new Handle;
    handle->kind = Handle::Request;
    handle->agent = parent->agent;
    handle->server = parent->server;
    handle->port = parent->port;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        std::swap(handle->socket, parent->socket);
    }
    handle->verb = verb && *verb ? verb : "GET";
    handle->object = object ? object : "";
    if (handle->object.empty() || handle->object.front() != '/')
        handle->object.insert(0, "/");
    for (const char** a = acceptTypes; a && *a; ++a) {
        std::string type = *a;
        // An entry written as a whole header line gives its value.
        if (type.size() > 7 && strncasecmp(type.c_str(), "Accept:", 7) == 0)
            type = type.substr(type.find_first_not_of(' ', 7) == std::string::npos ? type.size()
                                                                                     : type.find_first_not_of(' ', 7));
        if (!type.empty())
            handle->accept.push_back(type);
    }
    handle->flags = flags;
    return Keep(handle);
}

bool RKSysHttpSendRequestA(RKSysHINTERNET request, const char* headers, uint32_t headersLength, const void* optional,
                           uint32_t optionalLength)
{
    using namespace RKSysInternetImpl;
    Handle* r = Live(request, Handle::Request);
    if (!r)
        return false;
    CURL* easy = curl_easy_init();
    if (!easy)
        return false;
    const bool secure = (r->flags & RK_INTERNET_FLAG_SECURE) != 0;
    std::string host = r->server;
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]";
    const std::string url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(r->port) + r->object;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    RKSysCurlSetUp(easy, "http,https");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, r->agent.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r->verb.c_str());
    curl_slist* lines = nullptr;
    std::string accept = "Accept: ";
    for (size_t i = 0; i < r->accept.size(); ++i)
        accept += (i ? ", " : "") + r->accept[i];
    if (!r->accept.empty())
        lines = curl_slist_append(lines, accept.c_str());
    if (r->flags & RK_INTERNET_FLAG_PRAGMA_NOCACHE)
        lines = curl_slist_append(lines, "Pragma: no-cache");
    // The body goes with the request, never after a wait for "100 Continue".
    lines = curl_slist_append(lines, "Expect:");
    if (headers) {
        const std::string all = headersLength == uint32_t(-1) ? std::string(headers) : std::string(headers, headersLength);
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find("\r\n", at);
            const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty())
                lines = curl_slist_append(lines, line.c_str());
            at = end == std::string::npos ? all.size() : end + 2;
        }
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lines);
    if (optional && optionalLength) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, optional);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(optionalLength));
    } else if (r->verb == "POST") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
    }
    Transfer transfer{-1};
    {
        std::lock_guard<std::mutex> guard(g_lock);
        std::swap(transfer.socket, r->socket);
    }
    if (transfer.socket >= 0) {
        // The connection made when the server was first reached carries this request.
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &SocketReady);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &transfer);
    }
    r->reply.clear();
    r->readAt = 0;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Gather);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, r);
    const CURLcode result = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    curl_slist_free_all(lines);
    if (transfer.socket >= 0)
        ::close(transfer.socket); // not taken: curl made its own connection
    const bool cut = result == CURLE_WRITE_ERROR && r->reply.size() >= kRKSysInternetReplyCap;
    return (result == CURLE_OK || cut) && status > 0;
}

bool RKSysInternetCloseHandle(RKSysHINTERNET h)
{
    using namespace RKSysInternetImpl;
    auto* handle = static_cast<Handle*>(h);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_handles.erase(handle))
            return false;
    }
    delete handle;
    return true;
}

bool RKSysInternetReadFile(RKSysHINTERNET request, void* buffer, uint32_t toRead, uint32_t* read)
{
    using namespace RKSysInternetImpl;
    Handle* r = Live(request, Handle::Request);
    if (read)
        *read = 0;
    if (!r || (!buffer && toRead))
        return false;
    const size_t count = std::min<size_t>(toRead, r->reply.size() - r->readAt);
    std::memcpy(buffer, r->reply.data() + r->readAt, count);
    r->readAt += count;
    if (read)
        *read = uint32_t(count);
    return true;
}

void RKSysRegisterInternetLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const auto put = [](const char* name, void* address) { RKSysRegisterBuiltinLibrary("WinInet", name, address); };
        put("InternetOpenA", reinterpret_cast<void*>(static_cast<RKSysInternetOpenProc>(RKSysInternetOpenA)));
        put("InternetConnectA", reinterpret_cast<void*>(static_cast<RKSysInternetConnectProc>(RKSysInternetConnectA)));
        put("HttpOpenRequestA", reinterpret_cast<void*>(static_cast<RKSysHttpOpenRequestProc>(RKSysHttpOpenRequestA)));
        put("HttpSendRequestA", reinterpret_cast<void*>(static_cast<RKSysHttpSendRequestProc>(RKSysHttpSendRequestA)));
        put("InternetCloseHandle",
            reinterpret_cast<void*>(static_cast<RKSysInternetCloseHandleProc>(RKSysInternetCloseHandle)));
        put("InternetReadFile", reinterpret_cast<void*>(static_cast<RKSysInternetReadFileProc>(RKSysInternetReadFile)));
    });
}
