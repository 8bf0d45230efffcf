#pragma once
// A full disk, for the length of a scope: files this process writes cannot
// grow past `bytes` (writes beyond fail with EFBIG, as they fail with ENOSPC
// on a full file system). Header only, so any test program can use it.
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace testsupport {

class LimiteTamanoArchivo {
 public:
  explicit LimiteTamanoArchivo(std::size_t bytes) {
    // Without this the process would be killed at the limit.
    struct sigaction ignorar {};
    ignorar.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignorar, &anterior_senal_);
    getrlimit(RLIMIT_FSIZE, &anterior_);
    rlimit limite = anterior_;
    limite.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  ~LimiteTamanoArchivo() {
    setrlimit(RLIMIT_FSIZE, &anterior_);
    sigaction(SIGXFSZ, &anterior_senal_, nullptr);
  }
  LimiteTamanoArchivo(const LimiteTamanoArchivo&) = delete;
  LimiteTamanoArchivo& operator=(const LimiteTamanoArchivo&) = delete;

 private:
  rlimit anterior_{};
  struct sigaction anterior_senal_ {};
};

}  // namespace testsupport
