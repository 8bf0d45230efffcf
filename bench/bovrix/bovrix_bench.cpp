// The slaughter-result save of 1,000 ticked lots (about 45,000 lines) of the
// large demo database, and of 20,000 (about 900,000 lines) of a demo four
// times as large, against the bare query read raw with its rows turned into
// lines and written, and against its floor (in CPU and in wall time): what
// the save must do and nothing more, raw: under the lock the save takes the
// batch number and the lots' state read, one look at the folder, the rows
// read and each turned into its lines, the file written beside its name and
// flushed with its folder, the lots stamped and the save's mark recorded,
// committed, the file renamed and the folder flushed again. The save also
// runs on 250 and 500 lots, with the peak of the memory it takes from the
// heap and in large pages per line written, which stays the same when the
// lines grow.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bovrix/slaughter_file.h"
#include "bovrix/slaughter_save.h"
#include "data/db_dll.h"
#include "demo_grande.h"
#include "lineas_crudas.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/sqlite_engine.h"
#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/paginas_grandes.h"
#include "platform/basic/regional.h"
#include "platform/basic/text.h"
#include "raw_sqlite_step.h"

// Heap in use and its peak, counted by the program's operator new.
std::atomic<int64_t> gEnUso{0};
std::atomic<int64_t> gPico{0};

void Contar(int64_t bytes) {
  const int64_t ahora = gEnUso.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t pico = gPico.load(std::memory_order_relaxed);
  while (ahora > pico && !gPico.compare_exchange_weak(pico, ahora, std::memory_order_relaxed)) {
  }
}

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  Contar(static_cast<int64_t>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  Contar(-static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;

constexpr int kTropas = 1000;
// The large save: 20,000 lots of a demo of 40,000 (about half of them are
// pending with a destination).
constexpr int kTropasGrande = 20000;
constexpr long kLotesDemoGrande = 40000;
const basic::Date kAhora = *basic::Date::FromParts(2026, 3, 16, 18, 0, 0);

struct Banco {
  bench_bovrix::DemoGrande demo;
  fs::path carpeta = demo.carpeta;
  std::vector<int64_t> tropas;
  std::string lista;  // the ids joined by ","

  Banco(long lotesDemo, int cantidad) : demo(kAhora, lotesDemo) {
    adodb::Connection* cn = demo.cn.get();
    // Pending lots with a destination, so that none stops the save.
    auto rs = cn->Execute("SELECT TOP " + std::to_string(cantidad) +
                          " id FROM V_MV_TROPA WHERE idEnvio IS NULL AND codigodestino IS NOT NULL"
                          " AND codigodestino<>'' ORDER BY id");
    for (; !rs->Eof(); rs->MoveNext()) {
      tropas.push_back(rs->Fields()[0].Value().ToInt64());
      if (!lista.empty()) lista += ',';
      lista += std::to_string(tropas.back());
    }
  }

  // Back to pending, no file in the folder.
  void Reponer() {
    data::gDB_Dll().gCnn().Execute("UPDATE V_MV_TROPA SET idEnvio=NULL WHERE id IN (" + lista +
                                   ")");
    for (const auto& e : fs::directory_iterator(carpeta)) {
      if (e.path().extension() == ".csv") fs::remove(e.path());
    }
  }

  // The first `cantidad` lots.
  bovrix::PedidoGuardado Pedido(std::size_t cantidad) const {
    bovrix::PedidoGuardado p;
    p.carpeta = carpeta.string();
    p.tropas.assign(tropas.begin(), tropas.begin() + std::min(cantidad, tropas.size()));
    p.opciones = {"45", true, "106"};
    return p;
  }
};

// The bank that holds `cantidad` lots, made the program-wide connection: the
// 10,000-lot demo up to kTropas, the 40,000-lot one above (built only when a
// benchmark asks for it).
Banco& BancoPara(std::size_t cantidad) {
  static basic::ScopedRegional regional{basic::RegionalProfile::Plant()};
  if (cantidad <= static_cast<std::size_t>(kTropas)) {
    static Banco banco(demo::kLargeLots, kTropas);
    banco.demo.Activar();
    return banco;
  }
  static Banco grande(kLotesDemoGrande, kTropasGrande);
  grande.demo.Activar();
  return grande;
}

void BM_GuardadoFaena(benchmark::State& state) {
  Banco& banco = BancoPara(static_cast<std::size_t>(state.range(0)));
  const auto pedido = banco.Pedido(static_cast<std::size_t>(state.range(0)));
  int64_t lineas = 0;
  int64_t pico = 0;
  for (auto _ : state) {
    state.PauseTiming();
    banco.Reponer();
    const int64_t base = gEnUso.load();
    gPico.store(base);
    const auto basePaginas = static_cast<int64_t>(basic::PaginasGrandesEnUso());
    basic::ReiniciarPicoPaginasGrandes();
    state.ResumeTiming();
    bovrix::GuardadoFaena guardado(data::gDB_Dll(), [] { return kAhora; });
    const auto r = guardado.Ejecutar(pedido);
    lineas = static_cast<int64_t>(r.lineas);
    // The heap's peak and the large pages' peak: at most their sum at once.
    pico = std::max(pico, gPico.load() - base + static_cast<int64_t>(basic::PicoPaginasGrandes()) -
                              basePaginas);
    benchmark::DoNotOptimize(r);
  }
  state.counters["lineas"] = static_cast<double>(lineas);
  state.counters["tropas"] = static_cast<double>(pedido.tropas.size());
  state.counters["pico_MB"] = static_cast<double>(pico) / (1024.0 * 1024.0);
  state.counters["bytes_por_linea"] = lineas > 0 ? static_cast<double>(pico) / lineas : 0.0;
}
BENCHMARK(BM_GuardadoFaena)
    ->Arg(10)
    ->Arg(250)
    ->Arg(500)
    ->Arg(kTropas)
    ->Arg(kTropasGrande)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The file's lines of every row of the save's query.
void Llenar(bovrix::ArchivoFaena& archivo, adodb::Recordset& rs) {
  adodb::Fields& f = rs.Fields();
  for (; !rs.Eof(); rs.MoveNext()) {
    archivo.AgregarFila(
        {f["id"].Value(), f["idtropa"].Value(), f["Secuencia"].Value(), f["kgD"].Value(),
         f["kgI"].Value(), f["categoria"].Value(), f["dientes"].Value(), f["especie"].Value(),
         f["codigodestino"].Value(), f["fechahorafinromaneo"].Value(), f["periodo"].Value(),
         f["conformacion"].Value(), f["contusiones"].Value(), f["terminacion"].Value()});
  }
}

// What the floors read and write for `cantidad` lots of `banco`: the save's
// statement over all of them as the embedded engine runs it, and the file's
// bytes and the lots to stamp as the save makes them through the data
// layer, against which each floor's own lines are checked once.
struct Trabajo {
  std::string sql;
  std::string bytes;
  std::vector<int64_t> estampar;
  std::size_t lineas = 0;
};

Trabajo TrabajoDe(Banco& banco, std::size_t cantidad) {
  const auto pedido = banco.Pedido(cantidad);
  bovrix::ArchivoFaena archivo(pedido.opciones);
  std::shared_ptr<adodb::Recordset> rs;
  const std::string consulta = bovrix::GuardadoFaena::ConsultaFilas(pedido.tropas, false);
  data::gDB_Dll().EjecutaConsultaSQL(consulta, nullptr, &rs);
  Llenar(archivo, *rs);
  return {adodb::TranslateTsql(consulta, "demo", {}).units.front().sql,
          std::string(archivo.Contenido()), archivo.TropasAEstampar(), archivo.CantidadLineas()};
}

constexpr std::size_t kBufferSalida = 64 * 1024;

// Every row of `sql` stepped raw on `db` and turned into its lines, handed
// to `escribir` a buffer at a time; the rows, or -1 after telling `state`.
template <class Escribir>
long LeerYFormatear(benchmark::State& state, sqlite3* db, const std::string& sql,
                    bench_bovrix::LineasCrudas& lineas, Escribir escribir) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || !lineas.Columnas(st)) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return -1;
  }
  std::string salida;
  salida.reserve(kBufferSalida + 4096);
  long filas = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++filas;
    if (!lineas.Fila(st, salida)) {
      state.SkipWithError("a row stops the save");
      break;
    }
    if (salida.size() >= kBufferSalida) {
      escribir(std::string_view(salida));
      salida.clear();
    }
  }
  if (!salida.empty()) escribir(std::string_view(salida));
  sqlite3_finalize(st);
  return filas;
}

// The floor's lines once, before it is timed: the same bytes and the same
// lots as the save's, or the benchmark says it is wrong.
bool MismasLineas(benchmark::State& state, sqlite3* db, const Trabajo& trabajo) {
  bench_bovrix::LineasCrudas lineas("45", "106");
  std::string todo;
  LeerYFormatear(state, db, trabajo.sql, lineas,
                 [&](std::string_view parte) { todo.append(parte); });
  if (todo != trabajo.bytes || lineas.Estampar() != trabajo.estampar) {
    state.SkipWithError("the floor's lines are not the save's");
    return false;
  }
  return true;
}

// The lines of `cantidad` lots read raw on `db` (checked once against the
// save's) and written with stdio into `nombre` in the bank's folder, each
// iteration; the floors below differ in how `db` is opened.
void LeerYEscribir(benchmark::State& state, std::size_t cantidad, sqlite3* db, const char* nombre) {
  Banco& banco = BancoPara(cantidad);
  banco.Reponer();
  const Trabajo trabajo = TrabajoDe(banco, cantidad);
  const fs::path destino = banco.carpeta / nombre;
  long filas = 0;
  if (db != nullptr && MismasLineas(state, db, trabajo)) {
    for (auto _ : state) {
      bench_bovrix::LineasCrudas lineas("45", "106");
      FILE* out = std::fopen(destino.c_str(), "wb");
      filas = LeerYFormatear(state, db, trabajo.sql, lineas, [&](std::string_view parte) {
        std::fwrite(parte.data(), 1, parte.size(), out);
      });
      std::fflush(out);
      std::fclose(out);
    }
  }
  sqlite3_close(db);
  state.counters["filas"] = static_cast<double>(filas);
  state.counters["lineas"] = static_cast<double>(trabajo.lineas);
}

// The baseline: the same query read raw (every row turned into its lines)
// and the lines written to a file, on the database opened as our engine
// opens it.
void BM_LecturaYEscrituraBase(benchmark::State& state) {
  const auto cantidad = static_cast<std::size_t>(state.range(0));
  LeerYEscribir(state, cantidad,
                OpenAsOurEngine((BancoPara(cantidad).carpeta / "demo.db").string()), "base.csv");
}
BENCHMARK(BM_LecturaYEscrituraBase)
    ->Arg(kTropas)
    ->Arg(kTropasGrande)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: the same rows read with the raw sqlite3 C API (the save's
// statement as the engine runs it, each column read as the lines need it),
// each turned into its lines, written with a plain loop.
void Suelo(benchmark::State& state, int flags) {
  const auto cantidad = static_cast<std::size_t>(state.range(0));
  sqlite3* db = nullptr;
  sqlite3_open_v2((BancoPara(cantidad).carpeta / "demo.db").c_str(), &db,
                  SQLITE_OPEN_READONLY | flags, nullptr);
  adodb::RegisterSqliteFunctions(db);
  LeerYEscribir(state, cantidad, db, "suelo.csv");
}

// The connection as the library opens it by default (serialized: a mutex
// taken on every call).
void BM_SueloSqliteCrudo(benchmark::State& state) { Suelo(state, 0); }
BENCHMARK(BM_SueloSqliteCrudo)->Arg(kTropas)->Unit(benchmark::kMillisecond)->UseRealTime();

// Without the mutex, as our own connections are opened (each used by one
// thread): the stricter floor.
void BM_SueloSqliteCrudoSinMutex(benchmark::State& state) { Suelo(state, SQLITE_OPEN_NOMUTEX); }
BENCHMARK(BM_SueloSqliteCrudoSinMutex)->Arg(kTropas)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the save, in CPU and wall time: what the save must do and
// nothing more. Under the lock the save's commit needs, the next batch
// number is read, and that none of the lots was sent meanwhile; the folder
// is looked at once (what a stopped save left there, the names taken); the
// rows are read raw and turned into their lines, which go to a new file
// beside the target as they are made, flushed to the disk with their folder;
// the lots that gave a left half are stamped and the save's mark recorded
// beside the stamps, all committed; the file takes its name without
// replacing another, and the folder is flushed again.
void BM_SueloConEstampasYDisco(benchmark::State& state) {
  const auto cantidad = static_cast<std::size_t>(state.range(0));
  Banco& banco = BancoPara(cantidad);
  banco.Reponer();
  const Trabajo trabajo = TrabajoDe(banco, cantidad);
  const auto pedido = banco.Pedido(cantidad);
  std::string pedidas;
  for (int64_t id : pedido.tropas) pedidas += (pedidas.empty() ? "" : ",") + std::to_string(id);
  const std::string carpeta = banco.carpeta.string();
  const std::string temporal = carpeta + "/.suelo.csv.tmp";
  const std::string destino = carpeta + "/suelo.csv";
  sqlite3* db = OpenAsOurEngine((banco.carpeta / "demo.db").string());
  const auto exec = [&](const std::string& sentencia) {
    if (sqlite3_exec(db, sentencia.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      return false;
    }
    return true;
  };
  const auto vaciarCarpeta = [&] {
    const int dfd = open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dfd);
    close(dfd);
  };
  const std::string enviadas =
      "SELECT IdTropa FROM V_MV_TROPA WHERE id IN (" + pedidas + ") AND idEnvio IS NOT NULL";
  long filas = 0;
  if (!MismasLineas(state, db, trabajo)) {
    sqlite3_close(db);
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    banco.Reponer();
    std::remove(destino.c_str());
    state.ResumeTiming();
    if (!exec("BEGIN EXCLUSIVE")) break;
    benchmark::DoNotOptimize(
        StepSql(state, db, "SELECT MAX(idEnvio) FROM V_MV_TROPA WHERE idEnvio IS NOT NULL"));
    benchmark::DoNotOptimize(StepSql(state, db, enviadas));
    if (DIR* dir = opendir(carpeta.c_str())) {
      while (const dirent* e = readdir(dir)) benchmark::DoNotOptimize(e->d_name[0]);
      closedir(dir);
    }
    uint64_t marca = 0;
    benchmark::DoNotOptimize(getrandom(&marca, sizeof marca, 0));
    const int fd = open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bench_bovrix::LineasCrudas lineas("45", "106");
    filas = LeerYFormatear(state, db, trabajo.sql, lineas, [&](std::string_view parte) {
      for (size_t i = 0; i < parte.size();) {
        const ssize_t n = write(fd, parte.data() + i, parte.size() - i);
        if (n <= 0) break;
        i += static_cast<size_t>(n);
      }
    });
    fsync(fd);
    vaciarCarpeta();
    close(fd);
    std::string estampadas;
    for (int64_t id : lineas.Estampar()) {
      if (!estampadas.empty()) estampadas += ',';
      estampadas += std::to_string(id);
    }
    char valor[17];
    std::snprintf(valor, sizeof valor, "%016llx", static_cast<unsigned long long>(marca));
    if (!exec("UPDATE V_MV_TROPA SET idEnvio=1000000 WHERE id IN (" + estampadas +
              ") AND idEnvio IS NULL") ||
        !exec("UPDATE TA_CONFIGURACION SET VALOR='" + std::string(valor) +
              "' WHERE CLAVE='ENVIO_1000000' AND GRUPO='ENVIOS_BOVRIX'")) {
      break;
    }
    if (sqlite3_changes(db) == 0 &&
        !exec("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, PoliticaNegocio) VALUES "
              "('ENVIO_1000000', 'ENVIOS_BOVRIX', '" +
              std::string(valor) + "', 0)")) {
      break;
    }
    if (!exec("COMMIT")) break;
    renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE);
    vaciarCarpeta();
  }
  sqlite3_close(db);
  state.counters["filas"] = static_cast<double>(filas);
  state.counters["lineas"] = static_cast<double>(trabajo.lineas);
}
BENCHMARK(BM_SueloConEstampasYDisco)
    ->Arg(kTropas)
    ->Arg(kTropasGrande)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
