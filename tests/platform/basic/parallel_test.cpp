#include "platform/basic/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace basic {
namespace {

// Every index runs exactly once, and never more steps at a time than allowed.
TEST(EnParaleloTest, RunsEachIndexOnceWithinTheThreadLimit) {
  struct Caso {
    std::size_t n;
    std::size_t hilos;
  };
  for (const Caso caso :
       {Caso{0, 4}, Caso{1, 4}, Caso{3, 8}, Caso{50, 4}, Caso{20, 1}, Caso{7, 0}}) {
    SCOPED_TRACE(std::to_string(caso.n) + "/" + std::to_string(caso.hilos));
    std::vector<std::atomic<int>> veces(caso.n);
    std::atomic<int> a_la_vez{0};
    std::atomic<int> maximo{0};
    EnParalelo(
        caso.n,
        [&](std::size_t i) {
          const int ahora = ++a_la_vez;
          for (int m = maximo; ahora > m && !maximo.compare_exchange_weak(m, ahora);) {
          }
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          ++veces[i];
          --a_la_vez;
        },
        caso.hilos);
    for (std::size_t i = 0; i < caso.n; ++i) EXPECT_EQ(veces[i], 1) << i;
    EXPECT_LE(maximo, static_cast<int>(std::max<std::size_t>(caso.hilos, 1)));
  }
}

// A step that throws: the steps under way finish, none is begun after it,
// and its exception reaches the caller once every thread is done. The first
// step of another thread than this one throws; every other step is held
// until that thread has gone (it goes once its failure is recorded), so what
// began does not depend on how the threads were scheduled: at most one step
// on each thread, all finished before the caller hears of the failure.
TEST(EnParaleloTest, TheFirstFailureStopsWhatIsNotBegunAndReachesTheCaller) {
  const std::thread::id este = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable aviso;
  bool sueltos = false;
  // Lets the held steps go when the thread that failed ends.
  struct AlTerminarElHilo {
    std::function<void()> accion;
    ~AlTerminarElHilo() { accion(); }
  };
  std::atomic<bool> fallo{false};
  std::atomic<int> empezados{0};
  std::atomic<int> hechos{0};
  std::atomic<int> corriendo{0};
  try {
    EnParalelo(
        1000,
        [&](std::size_t) {
          ++empezados;
          ++corriendo;
          if (std::this_thread::get_id() != este && !fallo.exchange(true)) {
            thread_local AlTerminarElHilo suelta{[&] {
              {
                const std::lock_guard lock(mutex);
                sueltos = true;
              }
              aviso.notify_all();
            }};
            static_cast<void>(suelta);
            --corriendo;
            throw std::runtime_error("el paso que falla");
          }
          {
            std::unique_lock lock(mutex);
            aviso.wait(lock, [&] { return sueltos; });
          }
          ++hechos;
          --corriendo;
        },
        3);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "el paso que falla");
  }
  EXPECT_EQ(corriendo, 0);
  EXPECT_GE(empezados, 1);
  EXPECT_LE(empezados, 3);
  EXPECT_EQ(hechos, empezados - 1);
}

// Steps begun in the background run while this thread goes on; with no
// thread of their own they wait for Esperar, which runs them here. A failure
// reaches Esperar.
TEST(EnParaleloTest, StepsBegunInTheBackgroundAreWaitedForLater) {
  for (const std::size_t hilos : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(hilos);
    const std::thread::id este = std::this_thread::get_id();
    std::vector<std::thread::id> donde(6);
    std::atomic<int> hechos{0};
    EnSegundoPlano pasos(
        donde.size(),
        [&](std::size_t i) {
          donde[i] = std::this_thread::get_id();
          ++hechos;
        },
        hilos);
    if (hilos > 0) {
      // They finish without this thread's help.
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (hechos < 6 && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(hechos, 6);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_EQ(hechos, 0);
    }
    pasos.Esperar();
    EXPECT_EQ(hechos, 6);
    for (const std::thread::id id : donde) EXPECT_EQ(id == este, hilos == 0);
  }
  EnSegundoPlano falla(
      3,
      [](std::size_t i) {
        if (i == 1) throw std::runtime_error("paso 1");
      },
      2);
  EXPECT_THROW(falla.Esperar(), std::runtime_error);
}

}  // namespace
}  // namespace basic
