#pragma once
// The loopback HTTPS server of the tests (testsupport/https_server.py), with
// a certificate for 127.0.0.1 made here by openssl; it runs until its input
// is closed. Port() is 0 when it could not start.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testsupport/RKTestTempDir.h"

class RKTestHttpsServer {
public:
    explicit RKTestHttpsServer(const std::string& dir)
    {
        const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + dir + "/key.pem' -out '" + dir +
                                 "/cert.pem' -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
                                 ">/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        const std::string script = RKTestSourceDir() + "/testsupport/https_server.py";
        const std::string cert = dir + "/cert.pem", key = dir + "/key.pem";
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl("/usr/bin/python3", "python3", script.c_str(), cert.c_str(), key.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        char line[32] = {};
        size_t got = 0;
        while (got + 1 < sizeof line) {
            const ssize_t n = read(out[0], line + got, 1);
            if (n <= 0 || line[got] == '\n')
                break;
            ++got;
        }
        close(out[0]);
        m_port = std::atoi(line);
        m_cert = cert;
    }
    ~RKTestHttpsServer()
    {
        if (m_input >= 0)
            close(m_input);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }
    const std::string& Certificate() const { return m_cert; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_port = 0;
    std::string m_cert;
};
