// The ARCIBA file of the large demo's month (100,000 sales-book rows, three
// queries) against the bare selection read through the data layer plus
// writing the same bytes; and the record builder on 100,000 rows in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/db_dll.h"
#include "data/sql_text.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "platform/ui/prompts.h"
#include "taxfiles/actualizar_arciba.h"
#include "taxfiles/registro_arciba.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Times the monthly file's generation against two read-and-write baselines and, apart from them,
// the record builder. The first three benchmarks share one demo database and output folder through
// B(), which builds them at its first call and drops them when the process ends. Each baseline
// needs the bytes of a real run: whichever finds B().bytes empty runs the generator once before
// its timed loop, reads the file back and keeps it for the other. BM_RegistroArciba touches no
// database, so running it alone by filter generates no demo data.
const basic::Date kBase = *basic::Date::FromParts(2026, 3, 16);

// Every box answered at once, nothing shown.
class Silencio : public ui::Prompts {
 public:
  // The run gets an answer at once instead of waiting for a user, which would stop the benchmark
  // or be counted in its time.
  int MsgBox(const std::string&, int, const std::string&) override { return ui::kAnswerOk; }
  std::string InputBox(const std::string&, const std::string&, const std::string&) override {
    return "";
  }
  std::optional<std::string> OpenFile(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> PickFolder(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<basic::Date> PickDate(const std::string&, std::optional<basic::Date>) override {
    return std::nullopt;
  }
  ui::AccessFormResult AccessForm(const ui::AccessFormRequest&) override { return {}; }
  void TimedMessage(const std::string&, int, const std::string&, int) override {}
};

// The surroundings the generator expects: a data folder, a filled database, an open connection in
// the global data object and prompts that need no user. The order matters: the database is
// generated before it is opened, and the connection is open before SetCnn hands it over.
struct Banco {
  fs::path carpeta;
  fs::path salida;
  std::shared_ptr<adodb::Connection> cn;
  Silencio silencio;
  std::string bytes;  // the file of the month, for the baseline's write

  Banco() {
    carpeta = CarpetaTemporalDeBanco("arciba-bench");
    salida = carpeta / "salida";
    fs::create_directories(salida);
    basic::SetDataFolder(carpeta.string());
    demo::GenerateOptions opciones;
    opciones.folder = carpeta.string();
    opciones.demo_dir = UTB_DEMO_DIR;
    // The large seed gives the row count the benchmark is about; the base date in March leaves
    // February as a complete month before it.
    opciones.seed.large = true;
    opciones.seed.base_date = kBase;
    demo::Generate(opciones);
    cn = std::make_shared<adodb::Connection>();
    cn->Open(demo::SqliteConnectionString(opciones.name));
    data::gDB_Dll().SetCnn(cn);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    // A plain pointer to a member is handed over, so this object has to outlive the runs that may
    // ask something; the static in B() sees to that.
    ui::SetPrompts(&silencio);
    // An empty function takes the place of the log-opening step, so a timed run launches nothing.
    taxfiles::SetAbrirLogArciba([](const std::string&) {});
  }
  ~Banco() { fs::remove_all(carpeta); }

  // The month, the year and both limits must describe the same period, and the baselines repeat
  // that period as dates: change one and the others must follow, or they measure different rows.
  taxfiles::ParametrosArciba Febrero() const {
    return {2, "2026", "01/02/2026", "28/02/2026", salida.string()};
  }
};

// Built at the first call and not at program start, so the QApplication and the regional profile
// set in main already exist when the demo is generated.
Banco& B() {
  static Banco banco;
  return banco;
}

void BM_ActualizarArciba(benchmark::State& state) {
  long lineas = 0;
  for (auto _ : state) {
    const auto r = taxfiles::ActualizarArciba(B().Febrero(), data::gDB_Dll());
    lineas = r.registros;
  }
  state.counters["lineas"] = static_cast<double>(lineas);
  // The library multiplies the value by the iterations and divides by the time: 100 lines per
  // iteration, 10 iterations in 2 seconds, give 500 lines/s.
  state.counters["lineas/s"] = benchmark::Counter(static_cast<double>(lineas),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
// Wall-clock time is used, so waits for the disk count and not just processor time.
BENCHMARK(BM_ActualizarArciba)->Unit(benchmark::kMillisecond)->UseRealTime();

// The period's sales-book rows alone (no joins), every column of every row
// read through the data layer, and the month's bytes written through the
// same writer.
void BM_LecturaYEscrituraBase(benchmark::State& state) {
  const fs::path archivo = B().salida / "ARCIBA_FEB026.TXT";
  // The library may call this function several times while it looks for an iteration count;
  // keeping the bytes in the shared object spares a full generation on each call.
  if (B().bytes.empty()) {
    taxfiles::ActualizarArciba(B().Febrero(), data::gDB_Dll());
    std::ifstream in(archivo, std::ios::binary);
    B().bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string sql =
      "SELECT a.* FROM LibroIvaVentas a WHERE (a.fecha>=" +
      data::SqlDate(*basic::Date::FromParts(2026, 2, 1)) +
      " and a.fecha<=" + data::SqlDate(*basic::Date::FromParts(2026, 2, 28)) +
      ") and abs(a.LIVA_TOTAL)>0.01 and (ABS(a.LIVA_Ret_IBtos)>0 or ABS(a.LIVA_Ret_Perc)>0)"
      " and a.TC<>'NC' ORDER BY a.FECHA";
  long filas = 0;
  for (auto _ : state) {
    adodb::Recordset rs;
    data::gDB_Dll().AbrirRecordset(sql, rs, nullptr, adodb::adOpenForwardOnly,
                                   adodb::adLockReadOnly, -1, true);
    // Reset in each iteration, so the counter shows the rows of one pass and not their sum.
    filas = 0;
    const long columnas = rs.Fields().Count();
    while (!rs.Eof()) {
      // The value is handed to DoNotOptimize so that the compiler cannot drop a read whose result
      // nobody uses.
      for (long i = 0; i < columnas; ++i) benchmark::DoNotOptimize(rs.Fields()[i].Value());
      ++filas;
      rs.MoveNext();
    }
    basic::EscribirArchivo(archivo.string(), B().bytes, basic::ArchivoExistente::Reemplazar,
                           "bench");
  }
  state.counters["filas"] = static_cast<double>(filas);
}
BENCHMARK(BM_LecturaYEscrituraBase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The run's own selection statement (its joins and order included) read
// bare through the data layer, and the same bytes written.
void BM_SeleccionCompletaYEscritura(benchmark::State& state) {
  const fs::path archivo = B().salida / "ARCIBA_FEB026.TXT";
  if (B().bytes.empty()) {
    taxfiles::ActualizarArciba(B().Febrero(), data::gDB_Dll());
    std::ifstream in(archivo, std::ios::binary);
    B().bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The text comes from the generator's own module, so this baseline follows any change to the
  // selection. Set beside the baseline without joins, it shows what the fuller statement costs.
  const std::string sql = taxfiles::SentenciaSeleccionArciba(*basic::Date::FromParts(2026, 2, 1),
                                                             *basic::Date::FromParts(2026, 2, 28));
  long filas = 0;
  for (auto _ : state) {
    adodb::Recordset rs;
    data::gDB_Dll().AbrirRecordset(sql, rs, nullptr, adodb::adOpenForwardOnly,
                                   adodb::adLockReadOnly, -1, true);
    filas = 0;
    const long columnas = rs.Fields().Count();
    while (!rs.Eof()) {
      for (long i = 0; i < columnas; ++i) benchmark::DoNotOptimize(rs.Fields()[i].Value());
      ++filas;
      rs.MoveNext();
    }
    basic::EscribirArchivo(archivo.string(), B().bytes, basic::ArchivoExistente::Reemplazar,
                           "bench");
  }
  state.counters["filas"] = static_cast<double>(filas);
}
BENCHMARK(BM_SeleccionCompletaYEscritura)->Unit(benchmark::kMillisecond)->UseRealTime();

// The record builder on 100,000 rows already in memory.
void BM_RegistroArciba(benchmark::State& state) {
  std::vector<taxfiles::FilaLibroIva> filas(100000);
  for (size_t k = 0; k < filas.size(); ++k) {
    auto& f = filas[k];
    // The remainder keeps the day between 1 and 28, valid in February 2026: k = 27 gives the 28th
    // and k = 28 starts again at the 1st.
    f.Fecha = f.fechasubdiario = basic::Date::FromParts(2026, 2, 1 + static_cast<int>(k % 28));
    f.TC = k % 5 == 0 ? "ND" : "FC";
    f.Sucursal = "0001";
    f.Numero = std::to_string(k + 1);
    f.letra = k % 2 ? "A" : "B";
    // 500 names take turns, with accented letters so that text beyond ASCII goes through the
    // builder too.
    f.CabNombre = "Carnicería El Ñandú " + std::to_string(k % 500);
    f.DOCUMENTO_TIPO = "1";
    f.SituacionIB = "00";
    f.Convenio = "NO";
    f.CodCpteAfip = "001";
    // 7919 shares no factor with 5,000,000, so the 100,000 amounts are all different, from 10,000
    // up to at most 5,009,999.
    const int64_t neto = 10000 + static_cast<int64_t>(k * 7919 % 5000000);
    // Raw integers keep the proportions exact: tax is 21% and the withholding 3% of the net. For k
    // = 1, neto is 17,919, and the raw values 1,791,900, 376,299 and 53,757 add up to 2,221,956.
    f.liva_impnetograv = basic::Currency::FromRaw(neto * 100);
    f.Liva_ImpIva = basic::Currency::FromRaw(neto * 21);
    f.Liva_Ret_IBtos = basic::Currency::FromRaw(neto * 3);
    f.LIVA_TOTAL = f.liva_impnetograv + f.Liva_ImpIva + f.Liva_Ret_IBtos;
  }
  // One builder serves all the rows: Armar loads a row and Linea then gives its text, so the two
  // calls must stay in that order.
  taxfiles::RegistroArciba r;
  for (auto _ : state) {
    size_t total = 0;
    for (const auto& f : filas) {
      r.Armar(f, "30-71234567-1", "1");
      total += r.Linea().size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["registros/s"] = benchmark::Counter(static_cast<double>(filas.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RegistroArciba)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, which is when Qt picks its platform; the final 0
  // leaves a value already in the environment untouched.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication aplicacion(argc, argv);
  basic::SetRegional(basic::RegionalProfile::Plant());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
