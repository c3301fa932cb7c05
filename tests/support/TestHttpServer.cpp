/*
 * Runs a Python server script as a child process and exchanges data with it through files in one
 * temporary folder. The constructor makes the folder, then the certificate, then starts the script
 * and waits for its ports file; a step that fails returns early with the ports still 0, so ready()
 * is false. The request log and the last body are read from disk again on each call.
 */
#include "tests/support/TestHttpServer.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace zqtest {

namespace fs = std::filesystem;

TestHttpServer::TestHttpServer() {
    std::string pattern = (fs::temp_directory_path() / "zq-http-XXXXXX").string();
    // mkdtemp writes the real name into pattern; folder_ stays empty when it fails, so the
    // destructor then removes nothing.
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const std::string makeCertificate = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                        "-addext subjectAltName=IP:127.0.0.1 -keyout '" + folder_ +
                                        "/key.pem' -out '" + folder_ + "/cert.pem' >/dev/null 2>&1";
    if (std::system(makeCertificate.c_str()) != 0) return;
    const std::string command = "/usr/bin/python3.11 '" ZQ_TEST_DATA "/net/http_server.py' '" + folder_ + "' '" +
                                folder_ + "/cert.pem' '" + folder_ + "/key.pem'";
    process_ = popen(command.c_str(), "w");
    if (!process_) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The ports file tells that the script is up; after 30 seconds without it the read below fails
    // and leaves the ports at 0.
    while (!fs::exists(folder_ + "/ports") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream(folder_ + "/ports") >> httpPort_ >> httpsPort_ >> proxyPort_;
}

TestHttpServer::~TestHttpServer() {
    // pclose also waits for the child to exit, so the folder is removed only afterwards.
    if (process_) pclose(static_cast<FILE*>(process_));  // its stdin closes: it ends
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

std::string TestHttpServer::http() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }

std::string TestHttpServer::https() const { return "https://127.0.0.1:" + std::to_string(httpsPort_); }

std::vector<std::string> TestHttpServer::requests() const {
    std::vector<std::string> lines;
    std::ifstream log(requestsLog());
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

std::string TestHttpServer::lastBody() const {
    std::ifstream body(folder_ + "/last.body", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(body), std::istreambuf_iterator<char>());
}

}  // namespace zqtest
