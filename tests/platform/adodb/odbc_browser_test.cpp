// Finding a named instance's port through the browser service, within the
// caller's time limit.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/adodb/odbc_engine.h"

namespace adodb_test {
namespace {

// A browser service on a free UDP port of this machine that answers every
// request with `reply`, or stays silent when `reply` is empty.
class FakeBrowser {
 public:
  explicit FakeBrowser(std::string reply) : reply_(std::move(reply)) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return;
      char buffer[512];
      sockaddr_in from{};
      socklen_t from_length = sizeof from;
      const ssize_t got =
          recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
      if (got > 0) request_.assign(buffer, static_cast<size_t>(got));
      if (reply_.empty()) return;
      std::string answer = "\x05";
      answer += static_cast<char>(reply_.size() & 0xff);
      answer += static_cast<char>(reply_.size() >> 8);
      answer += reply_;
      sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), from_length);
    });
  }
  ~FakeBrowser() {
    thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  // What the client sent (read after the lookup).
  const std::string& request() const { return request_; }

 private:
  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

TEST(OdbcBrowserTest, TheInstancesPortComesFromTheBrowserAnswer) {
  struct Case {
    const char* reply;
    const char* instance;
    std::optional<int> port;
  };
  const Case cases[] = {
      {"ServerName;PLANTA;InstanceName;VEXO;IsClustered;No;Version;15.0.2000.5;tcp;49703;;", "vexo",
       49703},
      {"ServerName;PLANTA;InstanceName;OTRA;IsClustered;No;Version;15.0;tcp;1500;;", "VEXO",
       std::nullopt},
      {"ServerName;PLANTA;InstanceName;VEXO;IsClustered;No;Version;15.0;np;\\\\PLANTA\\pipe;;",
       "VEXO", std::nullopt},
  };
  for (const auto& c : cases) {
    FakeBrowser browser(c.reply);
    EXPECT_EQ(adodb::ResolveInstancePort("127.0.0.1", c.instance, 3, browser.port()), c.port)
        << c.reply;
    EXPECT_EQ(browser.request(), std::string("\x04") + c.instance + std::string(1, '\0'));
  }
}

TEST(OdbcBrowserTest, ASilentServerIsGivenUpAtTheTimeLimit) {
  FakeBrowser browser("");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(adodb::ResolveInstancePort("127.0.0.1", "VEXO", 1, browser.port()), std::nullopt);
  // It waited for its time limit (a second) before giving up; a limit that
  // did not work would leave the call waiting on the silent server for ever.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

}  // namespace
}  // namespace adodb_test
