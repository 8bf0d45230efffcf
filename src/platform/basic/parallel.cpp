/*
 * Steps are handed out through one shared atomic counter: the started threads and the thread
 * inside Esperar each draw the next index until it reaches n_. A throwing step raises parar_,
 * which stops further draws, and its exception waits in primera_ until Esperar has joined the
 * threads and rethrows it.
 */
#include "platform/basic/parallel.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace basic {

EnSegundoPlano::EnSegundoPlano(std::size_t n, std::function<void(std::size_t)> paso,
                               std::size_t hilos)
    : n_(n), paso_(std::move(paso)) {
  const std::size_t cuantos = std::min(n, hilos);
  hilos_.reserve(cuantos);
  for (std::size_t i = 0; i < cuantos; ++i) {
    try {
      hilos_.emplace_back([this] { Trabajar(); });
    } catch (const std::system_error&) {
      break;  // the threads started so far, and Esperar, do the rest
    }
  }
}

EnSegundoPlano::~EnSegundoPlano() {
  parar_ = true;
  for (std::thread& hilo : hilos_) {
    if (hilo.joinable()) hilo.join();
  }
}

void EnSegundoPlano::Trabajar() {
  while (!parar_.load(std::memory_order_relaxed)) {
    // The atomic add alone makes each index unique, so relaxed order is enough; what the steps
    // wrote reaches the waiting thread through join.
    const std::size_t i = siguiente_.fetch_add(1, std::memory_order_relaxed);
    if (i >= n_) return;
    try {
      paso_(i);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!primera_) primera_ = std::current_exception();
      parar_ = true;
    }
  }
}

void EnSegundoPlano::Esperar() {
  Trabajar();  // what no thread was started for, or has reached yet
  for (std::thread& hilo : hilos_) {
    if (hilo.joinable()) hilo.join();
  }
  const std::lock_guard lock(mutex_);
  if (primera_) std::rethrow_exception(std::exchange(primera_, nullptr));
}

// With n = 3 and hilos = 8, two threads start and the caller is the third; n = 0 subtracts
// nothing, so the unsigned count cannot wrap.
void EnParalelo(std::size_t n, const std::function<void(std::size_t)>& paso, std::size_t hilos) {
  // This thread is one of the `hilos`.
  const std::size_t otros = std::min(n, std::max<std::size_t>(hilos, 1)) - (n > 0 ? 1 : 0);
  EnSegundoPlano(n, paso, otros).Esperar();
}

}  // namespace basic
