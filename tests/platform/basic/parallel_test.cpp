#include "platform/basic/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
// and its exception reaches the caller once every thread is done.
TEST(EnParaleloTest, TheFirstFailureStopsWhatIsNotBegunAndReachesTheCaller) {
  std::atomic<int> hechos{0};
  std::atomic<int> corriendo{0};
  try {
    EnParalelo(
        1000,
        [&](std::size_t i) {
          ++corriendo;
          if (i == 5) {
            --corriendo;
            throw std::runtime_error("paso 5");
          }
          std::this_thread::sleep_for(std::chrono::microseconds(100));
          ++hechos;
          --corriendo;
        },
        3);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "paso 5");
  }
  EXPECT_EQ(corriendo, 0);
  EXPECT_LT(hechos, 20);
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
