#pragma once
// Independent pieces of work spread over a few threads:
//
//   basic::EnParalelo(pedidos.size(), [&](std::size_t i) { respuestas[i] = Pedir(pedidos[i]); });
#include <cstddef>
#include <functional>

namespace basic {

// Runs paso(0) .. paso(n - 1), each index once, on at most `hilos` threads at
// a time, this one among them (this one alone when no other can be started),
// and returns when all are done. Should a step throw, the steps not begun yet
// are not run and the first exception is thrown here once every thread is
// done.
void EnParalelo(std::size_t n, const std::function<void(std::size_t)>& paso, std::size_t hilos = 8);

}  // namespace basic
