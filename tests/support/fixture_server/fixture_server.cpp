/*
 * Serves scripted HTTP answers over loopback sockets and encodes single-colour pictures in memory.
 * One background thread accepts a connection, parses a single request, logs it, picks a handler
 * from the route table, sends the reply and closes. The mutex guards the routes, the log and the
 * stop flag, which the owner's thread and the serving thread share. A pipe wakes that thread out
 * of its polls at destruction. Routes can be added or replaced while it runs.
 */
#include "support/fixture_server/fixture_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Codes outside this table get the phrase "Status". The text goes on the status line and is also
// the body that FixtureReply::Status builds.
const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Sends all of `data`; false when the peer went away.
bool SendAll(int fd, const char* data, std::size_t size) {
  // send may take only part of the data, so the loop advances until nothing is left. MSG_NOSIGNAL
  // turns a vanished client into an error return; without it SIGPIPE could end the test program.
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads more bytes into `buf` within a few seconds; false at the end or on a stall.
bool ReadMore(int fd, std::string& buf) {
  // The 5 seconds apply to each read, not to the request as a whole. With one connection served at
  // a time, a silent client would otherwise block the ones behind it.
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 5000) <= 0) return false;
  char chunk[16384];
  const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buf.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// 64 MiB, the bound against which the request head, a chunked body and a declared Content-Length
// are checked.
constexpr std::size_t kMaxRequest = 64u << 20;

}  // namespace

std::string FixtureRequest::Header(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const auto& [key, value] : headers)
    if (Lower(key) == wanted) return value;
  return {};
}

// Without a "?" find gives npos and substr returns the whole target; "/a?x=1" gives "/a".
std::string FixtureRequest::Path() const { return target.substr(0, target.find('?')); }

FixtureReply FixtureReply::Text(std::string body, std::string content_type, int status) {
  FixtureReply r;
  r.status = status;
  r.headers.emplace_back("Content-Type", std::move(content_type));
  r.body = std::move(body);
  return r;
}

FixtureReply FixtureReply::Json(std::string body, int status) {
  return Text(std::move(body), "application/json; charset=utf-8", status);
}

FixtureReply FixtureReply::Bytes(std::string body, std::string content_type) {
  return Text(std::move(body), std::move(content_type));
}

FixtureReply FixtureReply::Redirect(std::string location, int status) {
  FixtureReply r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

FixtureReply FixtureReply::Status(int status) {
  return Text(std::string(Reason(status)), "text/plain; charset=utf-8", status);
}

// Port 0 lets the kernel choose a free port, which getsockname then reads back. The thread starts
// last, once the socket, pipe and port it relies on are set. Clients may connect as soon as listen
// succeeds, since the kernel queues them until they are accepted.
FixtureServer::FixtureServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("fixture server: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    ::close(listener_);
    // A throwing constructor never reaches the destructor, so the listener is closed by hand
    // before this.
    throw std::runtime_error("fixture server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

// The flag is set before the byte is written, and the descriptors are closed only after the join,
// as the thread may still be polling them. The byte is never read back, so the pipe stays readable
// for Wait and then for Serve.
FixtureServer::~FixtureServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string FixtureServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The handler keeps its own copy of the reply and returns a fresh copy for each request.
void FixtureServer::Route(const std::string& path, FixtureReply reply) {
  Route(path, [reply = std::move(reply)](const FixtureRequest&) { return reply; });
}

void FixtureServer::Route(const std::string& path, FixtureHandler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

std::vector<FixtureRequest> FixtureServer::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void FixtureServer::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

// The deadline is fixed once, so wake-ups on the way do not lengthen the pause.
bool FixtureServer::Wait(int fd, std::chrono::milliseconds delay) {
  const auto end = std::chrono::steady_clock::now() + delay;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    // The wake pipe is written once the server stops; a client that hangs up
    // makes its socket readable at its end.
    pollfd fds[2] = {{fd, POLLIN | POLLRDHUP, 0}, {wake_[0], POLLIN, 0}};
    // Capping at one second keeps the value within int for long delays; a timeout simply returns
    // to the deadline check.
    const int n = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    if (n <= 0) continue;
    if (fds[1].revents) return false;
    if (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) return false;
    if (fds[0].revents & POLLIN) {
      char byte;
      // Peeking tells an orderly close (0) from data without consuming it. Data is then drained,
      // or poll would return at once for the same bytes and the loop would spin.
      const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (got == 0) return false;
      // Bytes the client sent after its request: not waited on again.
      if (got > 0) {
        char sink[4096];
        [[maybe_unused]] const ssize_t drained = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
      }
    }
  }
}

void FixtureServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // std::stoul throws on a size that is no number or is out of range. An exception from a
    // route's handler lands here too, and the client sees the connection close without a reply.
    try {
      Handle(fd);
    } catch (const std::exception&) {
      // A malformed request gets no answer; the server goes on.
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    if (stopping_) return;
  }
}

// The request is logged before its handler runs, so requests that end in 404 are in the log too.
// An exact route ends the search whatever wildcard was found before. For "/a/b/c", "/a/b*" (5
// characters) beats "/a*" (3).
FixtureReply FixtureServer::Answer(const FixtureRequest& request) {
  FixtureHandler handler;
  {
    std::lock_guard lock(mutex_);
    log_.push_back(request);
    const std::string path = request.Path();
    std::size_t best = 0;
    for (const auto& [route, h] : routes_) {
      if (route == path) {
        handler = h;
        break;
      }
      if (route.ends_with('*') && path.starts_with(route.substr(0, route.size() - 1)) &&
          route.size() > best) {
        best = route.size();
        handler = h;
      }
    }
  }
  // Called on a copy with the mutex released, so a handler can itself call Route or Log without
  // deadlock.
  return handler ? handler(request) : FixtureReply::Status(404);
}

void FixtureServer::Handle(int fd) {
  std::string buf;
  std::size_t end;
  // Reads until the blank line that ends the head; the buffer may by then hold the start of the
  // body as well.
  while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
    if (buf.size() > kMaxRequest || !ReadMore(fd, buf)) return;
  }
  FixtureRequest request;
  std::size_t line_end = buf.find("\r\n");
  const std::string first = buf.substr(0, line_end);
  // The target lies between the first and last space: "GET /a?b=1 HTTP/1.1" has them at 3 and 10,
  // giving the 6 characters from 4.
  const auto sp1 = first.find(' ');
  const auto sp2 = first.rfind(' ');
  if (sp1 == std::string::npos || sp2 <= sp1) return;
  request.method = first.substr(0, sp1);
  request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  for (std::size_t pos = line_end + 2; pos < end;) {
    const std::size_t next = buf.find("\r\n", pos);
    const std::string header = buf.substr(pos, next - pos);
    const auto colon = header.find(':');
    if (colon != std::string::npos)
      request.headers.emplace_back(header.substr(0, colon), Trim(header.substr(colon + 1)));
    pos = next + 2;
  }
  std::string rest = buf.substr(end + 4);
  // Such a client may hold its body back until it gets this interim answer, so it must go out
  // before the body is read.
  if (Lower(request.Header("Expect")) == "100-continue") {
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    if (!SendAll(fd, kContinue, sizeof kContinue - 1)) return;
  }
  if (Lower(request.Header("Transfer-Encoding")).find("chunked") != std::string::npos) {
    for (;;) {
      std::size_t eol;
      while ((eol = rest.find("\r\n")) == std::string::npos)
        if (rest.size() > kMaxRequest || !ReadMore(fd, rest)) return;
      // The size is hexadecimal. For "5\r\nhello\r\n", eol is 1 and 1+2+5+2 = 10 bytes must be
      // present; 5 are appended from offset 3 and all 10 erased. A chunk of size 0 ends the body.
      const std::size_t size = std::stoul(rest.substr(0, eol), nullptr, 16);
      while (rest.size() < eol + 2 + size + 2)
        if (!ReadMore(fd, rest)) return;
      if (size == 0) break;
      request.body.append(rest, eol + 2, size);
      if (request.body.size() > kMaxRequest) return;
      rest.erase(0, eol + 2 + size + 2);
    }
  } else if (const std::string cl = request.Header("Content-Length"); !cl.empty()) {
    const std::size_t size = std::stoul(cl);
    if (size > kMaxRequest) return;
    while (rest.size() < size)
      if (!ReadMore(fd, rest)) return;
    request.body = rest.substr(0, size);
  }

  const FixtureReply reply = Answer(request);
  if (reply.delay.count() > 0 && !Wait(fd, reply.delay)) return;
  std::string head =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  for (const auto& [key, value] : reply.headers) head += key + ": " + value + "\r\n";
  // The full body size is announced even for HEAD or a shortened body, which is how a client
  // notices the missing bytes.
  head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  if (!SendAll(fd, head.data(), head.size())) return;
  // Clamped so the subtraction cannot wrap: a body of 10 with cut_short 3 sends 7, with cut_short
  // 20 sends none.
  const std::size_t sent = reply.body.size() - std::min(reply.cut_short, reply.body.size());
  if (request.method != "HEAD") {
    if (reply.drip.count() > 0) {
      for (std::size_t i = 0; i < sent; ++i) {
        if (!Wait(fd, reply.drip) || !SendAll(fd, reply.body.data() + i, 1)) return;
      }
    } else {
      SendAll(fd, reply.body.data(), sent);
    }
  }
  ::shutdown(fd, SHUT_WR);
}

// The zeroed port makes the kernel pick one. The socket is held for the object's lifetime, which
// keeps the port taken.
ClosedPort::ClosedPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("closed port: cannot bind on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort() { ::close(fd_); }

std::string ClosedPort::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

namespace {
std::string Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}
}  // namespace

// The colour reads as 0xRRGGBB; fromRgb ignores the top byte and makes it opaque.
std::string PictureBytes(int width, int height, const char* format, uint32_t rgb) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(rgb));
  return Encode(image, format);
}

// This format keeps an alpha channel, and the fill sets it opaque even though the top byte of
// `rgb` is zero by default.
std::string IconBytes(int size, uint32_t rgb) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(QColor::fromRgb(rgb));
  return Encode(image, "ICO");
}

}  // namespace testsupport
