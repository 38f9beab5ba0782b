#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of downloads, with faults
// on request: slow responses, dropped connections, error statuses,
// redirects, requests that fail a number of times first, and bodies held
// back at a point until the test lets them go on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RKTestHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string location;        // Location header (redirects)
        size_t chunkSize = 0;        // body sent in chunks of this size (0: at once)
        int chunkDelayMs = 0;        // pause before each chunk
        size_t dropAfter = SIZE_MAX; // close the connection after this many body bytes ...
        int dropTimes = 1 << 30;     // ... in the first this many requests
        size_t holdAfter = SIZE_MAX; // wait for Release(path) after this many body bytes
        bool holdHead = false;       // wait for Release(path) before the status line
        int holdFrom = 1;            // holds only from this request of the path on
        int failFirst = 0;           // the first requests fail ...
        bool failByDropping = false; // ... by closing at once (else with status 500)
        bool sendLength = true;      // Content-Length header
        std::string headers;         // more header lines, each ending in CRLF
    };

    // A request as it arrived: method, target (path and query), header
    // lines with their names in lower case, and the body.
    struct Recorded {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;
        std::string body;
    };

    // Listens on an ephemeral port of 127.0.0.1 at once.
    RKTestHttpServer();
    // Lets every held response go, closes every connection and joins the threads.
    ~RKTestHttpServer();
    RKTestHttpServer(const RKTestHttpServer&) = delete;
    RKTestHttpServer& operator=(const RKTestHttpServer&) = delete;

    void Serve(const std::string& path, const Response& response);
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    uint16_t Port() const { return m_port; }
    int RequestCount(const std::string& path) const;
    // Lets held responses of the path go on.
    void Release(const std::string& path);
    // Waits (up to the time-out) until a response of the path is held.
    bool WaitUntilHeld(const std::string& path, int timeoutMs = 5000);
    // Every request answered so far, in order of arrival. A route is found
    // by the whole target first, then by its path without the query.
    std::vector<Recorded> Requests() const;
    bool WaitForRequests(size_t count, int timeoutMs = 10000) const;

private:
    void AcceptLoop();
    void Handle(int client);
    bool SendAll(int client, const char* data, size_t length);

    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::map<std::string, Response> m_routes;
    std::map<std::string, int> m_requests;
    std::map<std::string, bool> m_released;
    std::map<std::string, int> m_held;
    std::vector<std::thread> m_workers;
    std::vector<int> m_clients;
    std::vector<Recorded> m_recorded;
    mutable std::condition_variable m_recordedCond;
};
