// Finding the TCP port of a named SQL Server instance ("HOST\INSTANCE")
// through the server's browser service (UDP 1434), within a time limit of our
// own: the driver's lookup ignores the login time-out and can keep a start-up
// waiting long after the user's limit.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "platform/basic/text.h"

namespace adodb {

// The port the browser service of `host` gives for `instance`; nullopt when
// it does not answer within `timeout_seconds` or knows no such instance.
std::optional<int> ResolveInstancePort(const std::string& host, const std::string& instance,
                                       long timeout_seconds, int browser_port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(browser_port).c_str(), &hints, &found) != 0 ||
      !found)
    return std::nullopt;

  // CLNT_UCAST_INST: 0x04 followed by the instance name and a NUL.
  std::string request(1, '\x04');
  request += instance;
  request += '\0';

  std::optional<int> port;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(timeout_seconds > 0 ? timeout_seconds : 15);
  for (addrinfo* a = found; a && !port; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) continue;
    // Connected, so that a refusal (nothing listening) ends the wait at once.
    if (connect(fd, a->ai_addr, a->ai_addrlen) < 0 ||
        send(fd, request.data(), request.size(), 0) < 0) {
      close(fd);
      continue;
    }
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buffer[4096];
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got < 0) break;
      // SVR_RESP: 0x05, a 16-bit length, then "ServerName;H;InstanceName;I;...;tcp;1433;;".
      if (got <= 3 || buffer[0] != '\x05') continue;
      const std::string text(buffer + 3, static_cast<size_t>(got - 3));
      const std::string lower = basic::ToLower(text);
      const std::string wanted = "instancename;" + basic::ToLower(instance) + ";";
      const size_t at = lower.find(wanted);
      const size_t tcp = lower.find(";tcp;", at == std::string::npos ? 0 : at);
      if (at == std::string::npos || tcp == std::string::npos) break;
      const int n = std::atoi(text.c_str() + tcp + 5);
      if (n > 0 && n < 65536) port = n;
      break;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return port;
}

}  // namespace adodb
