#pragma once
// An in-process web server on 127.0.0.1 for tests and the demo: a table of
// canned answers (status, headers, body, a delay, a body cut short of its
// Content-Length, redirects) and a log of every request received. It listens
// on a port of its own (port 0), so test programs run in parallel, and serves
// one connection at a time on one thread. Nothing reaches beyond loopback.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A request as it arrived.
struct FixtureRequest {
  std::string method;
  std::string target;  // raw, as on the request line (path and query)
  Headers headers;
  std::string body;  // Content-Length or chunked bodies, decoded
  // The first header of that name (case-insensitive), "" when absent.
  std::string Header(const std::string& name) const;
  // The target before "?".
  std::string Path() const;
};

// A canned answer.
struct FixtureReply {
  int status = 200;
  Headers headers;  // Content-Length and Connection are added by the server
  std::string body;
  std::chrono::milliseconds delay{0};  // silence before the answer's first byte
  std::size_t cut_short = 0;           // bytes of the body withheld (its length still announced)
  // A reply that drips: the headers at once, then the body one byte at a
  // time with this pause before each. The delay, the drip and the body end
  // as soon as the client hangs up.
  std::chrono::milliseconds drip{0};

  static FixtureReply Text(std::string body, std::string content_type = "text/plain; charset=utf-8",
                           int status = 200);
  static FixtureReply Json(std::string body, int status = 200);
  static FixtureReply Bytes(std::string body, std::string content_type);
  static FixtureReply Redirect(std::string location, int status = 302);
  static FixtureReply Status(int status);
};

using FixtureHandler = std::function<FixtureReply(const FixtureRequest&)>;

class FixtureServer {
 public:
  FixtureServer();  // listening when it returns
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const;

  // A route is a path (without the query). A path ending in "*" matches every
  // path that starts with what stands before it; the longest match wins.
  // Unmatched paths answer 404.
  void Route(const std::string& path, FixtureReply reply);
  void Route(const std::string& path, FixtureHandler handler);

  std::vector<FixtureRequest> Log() const;
  void ClearLog();

 private:
  void Serve();
  void Handle(int fd);
  FixtureReply Answer(const FixtureRequest& request);
  // Waits `delay`, or less when the server stops or the client on `fd`
  // hangs up; false then.
  bool Wait(int fd, std::chrono::milliseconds delay);

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::map<std::string, FixtureHandler> routes_;
  std::vector<FixtureRequest> log_;
  std::thread thread_;
};

// A loopback port where nobody listens: bound (so no one else takes it) but
// never listening, so a connection is refused at once.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  uint16_t Port() const { return port_; }
  std::string BaseUrl() const;

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Bodies made in memory (no binary fixtures): a picture of w x h in one
// colour, encoded as "PNG", "JPG" or "BMP"; a shop icon as a Windows icon.
std::string PictureBytes(int width, int height, const char* format = "PNG",
                         uint32_t rgb = 0x3366CC);
std::string IconBytes(int size = 16, uint32_t rgb = 0xCC3333);

}  // namespace testsupport
