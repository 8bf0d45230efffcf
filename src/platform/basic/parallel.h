#pragma once
// Independent pieces of work spread over a few threads:
//
//   basic::EnParalelo(pedidos.size(), [&](std::size_t i) { respuestas[i] = Pedir(pedidos[i]); });
//
// or begun now and waited for later, while this thread does something else:
//
//   basic::EnSegundoPlano pedidos(n, [&](std::size_t i) { ... });
//   ...
//   pedidos.Esperar();
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace basic {

// Runs paso(0) .. paso(n - 1), each index once, on at most `hilos` threads at
// a time, this one among them (this one alone when no other can be started),
// and returns when all are done. Should a step throw, the steps not begun yet
// are not run and the first exception is thrown here once every thread is
// done.
void EnParalelo(std::size_t n, const std::function<void(std::size_t)>& paso, std::size_t hilos = 8);

// The same steps begun on up to `hilos` threads of their own, this one going
// on meanwhile. Esperar takes part in the steps not begun yet (all of them
// with `hilos` 0), waits for the others and throws the first failure.
// Dropped without Esperar, the steps not begun are left out and those under
// way waited for. What `paso` uses must outlive the wait.
class EnSegundoPlano {
 public:
  EnSegundoPlano(std::size_t n, std::function<void(std::size_t)> paso, std::size_t hilos = 8);
  ~EnSegundoPlano();
  EnSegundoPlano(const EnSegundoPlano&) = delete;
  EnSegundoPlano& operator=(const EnSegundoPlano&) = delete;

  void Esperar();

 private:
  void Trabajar();

  std::size_t n_;
  std::function<void(std::size_t)> paso_;
  std::atomic<std::size_t> siguiente_{0};
  std::atomic<bool> parar_{false};
  std::mutex mutex_;
  std::exception_ptr primera_;
  std::vector<std::thread> hilos_;
};

}  // namespace basic
