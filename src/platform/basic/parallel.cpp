#include "platform/basic/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace basic {

void EnParalelo(std::size_t n, const std::function<void(std::size_t)>& paso, std::size_t hilos) {
  std::atomic<std::size_t> siguiente{0};
  std::atomic<bool> parar{false};
  std::mutex mutex;
  std::exception_ptr primera;
  auto trabajar = [&] {
    while (!parar.load(std::memory_order_relaxed)) {
      const std::size_t i = siguiente.fetch_add(1, std::memory_order_relaxed);
      if (i >= n) return;
      try {
        paso(i);
      } catch (...) {
        const std::lock_guard lock(mutex);
        if (!primera) primera = std::current_exception();
        parar = true;
      }
    }
  };
  std::vector<std::thread> otros;
  const std::size_t extra = std::min(n, std::max<std::size_t>(hilos, 1)) - (n > 0 ? 1 : 0);
  otros.reserve(extra);
  for (std::size_t i = 0; i < extra; ++i) {
    try {
      otros.emplace_back(trabajar);
    } catch (const std::system_error&) {
      break;  // the threads started so far, and this one, do the rest
    }
  }
  trabajar();
  for (std::thread& hilo : otros) hilo.join();
  if (primera) std::rethrow_exception(primera);
}

}  // namespace basic
