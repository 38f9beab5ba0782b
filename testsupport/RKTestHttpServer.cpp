#include "testsupport/RKTestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

RKTestHttpServer::RKTestHttpServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 64) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return;
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

RKTestHttpServer::~RKTestHttpServer()
{
    m_stopping = true;
    if (m_listen >= 0)
        ::shutdown(m_listen, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int c : m_clients)
            ::shutdown(c, SHUT_RDWR);
        for (auto& r : m_released)
            r.second = true;
    }
    m_cond.notify_all();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    for (auto& t : workers)
        t.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

void RKTestHttpServer::Serve(const std::string& path, const Response& response)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = response;
    m_released[path] = false;
}

std::string RKTestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int RKTestHttpServer::RequestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_requests.find(path);
    return it == m_requests.end() ? 0 : it->second;
}

void RKTestHttpServer::Release(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released[path] = true;
    }
    m_cond.notify_all();
}

bool RKTestHttpServer::WaitUntilHeld(const std::string& path, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_held[path] > 0; });
}

void RKTestHttpServer::AcceptLoop()
{
    while (!m_stopping) {
        int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (m_stopping || (errno != EINTR && errno != ECONNABORTED))
                break;
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            ::close(client);
            break;
        }
        m_clients.push_back(client);
        m_workers.emplace_back([this, client] { Handle(client); });
    }
}

bool RKTestHttpServer::SendAll(int client, const char* data, size_t length)
{
    while (length) {
        ssize_t n = ::send(client, data, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

void RKTestHttpServer::Handle(int client)
{
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        request.append(buf, size_t(n));
    }
    std::string path;
    size_t sp1 = request.find(' ');
    size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
    if (sp2 != std::string::npos)
        path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    Recorded recorded;
    recorded.method = sp1 == std::string::npos ? std::string() : request.substr(0, sp1);
    recorded.target = path;
    const size_t headEnd = request.find("\r\n\r\n");
    size_t line = request.find("\r\n");
    while (headEnd != std::string::npos && line != std::string::npos && line < headEnd) {
        const size_t next = request.find("\r\n", line + 2);
        const std::string text = request.substr(line + 2, next - line - 2);
        const size_t colon = text.find(':');
        if (colon != std::string::npos) {
            std::string name = text.substr(0, colon);
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            const size_t start = text.find_first_not_of(' ', colon + 1);
            recorded.headers[name] = start == std::string::npos ? std::string() : text.substr(start);
        }
        line = next;
    }
    if (headEnd != std::string::npos) {
        recorded.body = request.substr(headEnd + 4);
        const auto length = recorded.headers.find("content-length");
        const size_t wanted = length == recorded.headers.end() ? 0 : size_t(std::strtoull(length->second.c_str(), nullptr, 10));
        while (recorded.body.size() < wanted && recorded.body.size() < (64u << 20)) {
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            recorded.body.append(buf, size_t(n));
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_routes.count(path) && path.find('?') != std::string::npos)
            path.erase(path.find('?'));
        m_recorded.push_back(recorded);
        m_recordedCond.notify_all();
    }

    Response r;
    bool known = false;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        count = ++m_requests[path];
        auto it = m_routes.find(path);
        if (it != m_routes.end()) {
            r = it->second;
            known = true;
        }
    }
    if (!known) {
        r = Response();
        r.status = 404;
        r.body = "not found";
    }
    bool ok = true;
    if (count > r.dropTimes)
        r.dropAfter = SIZE_MAX;
    if (count <= r.failFirst) {
        if (!r.failByDropping) {
            const char* reply = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            SendAll(client, reply, std::strlen(reply));
        }
        ok = false;
    }
    if (count < r.holdFrom) {
        r.holdAfter = SIZE_MAX;
        r.holdHead = false;
    }
    auto hold = [&] {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_held[path];
        m_cond.notify_all();
        m_cond.wait(lock, [&] { return m_released[path] || m_stopping.load(); });
        --m_held[path];
    };
    if (ok && r.holdHead)
        hold();
    if (ok) {
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
        if (r.sendLength)
            head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        if (!r.location.empty())
            head += "Location: " + r.location + "\r\n";
        head += r.headers;
        head += "Connection: close\r\n\r\n";
        ok = SendAll(client, head.data(), head.size());
        size_t sent = 0;
        const size_t chunk = r.chunkSize ? r.chunkSize : std::max<size_t>(r.body.size(), 1);
        while (ok && sent < r.body.size() && !m_stopping) {
            if (sent >= r.holdAfter) {
                hold();
                r.holdAfter = SIZE_MAX;
            }
            if (sent >= r.dropAfter)
                break;
            if (r.chunkDelayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(r.chunkDelayMs));
            size_t n = std::min({chunk, r.body.size() - sent, r.dropAfter - sent, r.holdAfter - sent});
            ok = SendAll(client, r.body.data() + sent, n);
            sent += n;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
}

std::vector<RKTestHttpServer::Recorded> RKTestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorded;
}

bool RKTestHttpServer::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_recordedCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_recorded.size() >= count; });
}
