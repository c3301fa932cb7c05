#pragma once
// The network tests' servers (tests/data/net/http_server.py) on 127.0.0.1: HTTP, an HTTPS twin
// with a self-signed certificate made for the run by the openssl command, and a forward proxy.
// They run while the object lives, in a temporary folder of their own.
#include <string>
#include <vector>

namespace zqtest {

class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool ready() const { return httpPort_ > 0 && httpsPort_ > 0 && proxyPort_ > 0; }
    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    int proxyPort() const { return proxyPort_; }
    // "http://127.0.0.1:<port>" and "https://127.0.0.1:<port>".
    std::string http() const;
    std::string https() const;
    // The certificate the HTTPS twin presents (its own CA).
    std::string certificate() const { return folder_ + "/cert.pem"; }
    // One line per request so far: "<server> <method> <path> range=<Range header>".
    std::vector<std::string> requests() const;
    // The file those lines are appended to, for a game's script to watch.
    std::string requestsLog() const { return folder_ + "/requests.log"; }
    // The body of the last request to /answer.
    std::string lastBody() const;

private:
    std::string folder_;
    void* process_ = nullptr;  // the FILE* of the server's stdin
    int httpPort_ = 0, httpsPort_ = 0, proxyPort_ = 0;
};

}  // namespace zqtest
