// The transport-code file of one voucher with 1,000 product lines, against
// its two bare queries read through the data layer plus writing the same
// bytes once.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "data/db_dll.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "taxfiles/cls_cot_gestion.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Times the generation of one voucher's file against a baseline that reads the same header and
// detail rows and writes the same bytes. B() builds the shared database at its first call: the
// demo data, then one header row and kLineas detail rows under a single key. That key is repeated
// in the inserts, in the generator's arguments and in the baseline's queries, so it has to change
// in all of them together. Both benchmarks write to the same path, and the baseline first runs the
// generator, untimed, to obtain its bytes.
constexpr int kLineas = 1000;

struct Banco {
  fs::path carpeta;
  std::string archivo;
  std::shared_ptr<adodb::Connection> cn;

  Banco() {
    carpeta = CarpetaTemporalDeBanco("cot-bench");
    archivo = (carpeta / "COT.TXT").string();
    basic::SetDataFolder(carpeta.string());
    demo::GenerateOptions opciones;
    opciones.folder = carpeta.string();
    opciones.demo_dir = UTB_DEMO_DIR;
    opciones.seed.base_date = *basic::Date::FromParts(2026, 3, 16);
    demo::Generate(opciones);
    // The connection is opened on the database just generated and shared with the global data
    // object, through which the baseline reads.
    cn = std::make_shared<adodb::Connection>();
    cn->Open(demo::SqliteConnectionString(opciones.name));
    data::gDB_Dll().SetCnn(cn);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    cn->Execute(
        "INSERT INTO MV_COT_CAB (TC,IdComprobante,IDCOMPLEMENTO,Secuencia,Fecha_Emision,"
        "Destinatario_RazonSocial,IVA,Importe,CUIT_Empresa,Destinatario_Calle,"
        "Destinatario_Domicilio_Numero,Destinatario_CP,Destinatario_Localidad,"
        "Destinatario_Provincia,Patente_Vehiculo) VALUES ('FC','000100001234A',0,1,"
        "'2026-03-16 00:00:00','Carnes del Sur SA','1',123456.78,'30-71234567-1','Mitre','120',"
        "'1900','La Plata','1','AB 123 CD')");
    // One transaction around all the inserts: outside it SQLite would commit each row by itself,
    // which is far slower.
    cn->Execute("BEGIN TRANSACTION");
    // Each line gets its own sequence, codes and description. Quantities run from 1.5 to 50.5: i =
    // 1 gives 2.5, i = 49 gives 50.5 and i = 50 goes back to 1.5. The decimals are appended as
    // text, so the point does not depend on the locale.
    for (int i = 1; i <= kLineas; ++i) {
      cn->Execute(
          "INSERT INTO MV_COT_DET (TC,IdComprobante,IDCOMPLEMENTO,Secuencia,CodArt_ARBA,"
          "Codigo_Interno,UDMEDIDA,Propio_UnidadMedida,CANTIDAD,Descripcion) VALUES "
          "('FC','000100001234A',0," +
          std::to_string(i) + ",'" + std::to_string(100000 + i) + "','A" + std::to_string(i) +
          "','KG','KILOS'," + std::to_string(i % 50 + 1) + ".5,'Media res de novillo " +
          std::to_string(i) + "')");
    }
    cn->Execute("COMMIT TRANSACTION");
  }
  ~Banco() { fs::remove_all(carpeta); }
};

// The first caller pays for the construction; by then main has set the regional profile and
// created the QApplication.
Banco& B() {
  static Banco banco;
  return banco;
}

void BM_GenerarArchivo(benchmark::State& state) {
  taxfiles::clsCotGestion c;
  for (auto _ : state) {
    // The arguments are made anew for each call, so nothing one call leaves in them reaches the
    // next.
    std::string archivo = B().archivo, tc = "FC", id = "000100001234A", mensaje;
    double complemento = 0;
    bool error = false;
    c.generarArchivo(archivo, tc, id, complemento, mensaje, error);
    // A failed generation marks the benchmark as an error with the generator's own message,
    // instead of reporting the time of an incomplete run.
    if (error) state.SkipWithError(mensaje.c_str());
  }
}
BENCHMARK(BM_GenerarArchivo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LecturaYEscrituraBase(benchmark::State& state) {
  std::string bytes;
  {
    // This block ends before the timed loop, so the input stream is closed by the time the loop
    // starts replacing the file it read.
    taxfiles::clsCotGestion c;
    std::string archivo = B().archivo, tc = "FC", id = "000100001234A", mensaje;
    double complemento = 0;
    bool error = false;
    c.generarArchivo(archivo, tc, id, complemento, mensaje, error);
    std::ifstream in(B().archivo, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (auto _ : state) {
    // The header query gives one row and the detail query 1,000. Each gets its own recordset,
    // released before the next one is opened.
    for (const char* sql :
         {"SELECT * FROM MV_COT_CAB WHERE TC='FC' AND IDCOMPROBANTE='000100001234A' AND "
          "IDCOMPLEMENTO=0",
          "SELECT * FROM MV_COT_DET WHERE TC='FC' AND IDCOMPROBANTE='000100001234A' AND "
          "IDCOMPLEMENTO=0"}) {
      adodb::Recordset rs;
      data::gDB_Dll().AbrirRecordset(sql, rs);
      const long columnas = rs.Fields().Count();
      for (; !rs.Eof(); rs.MoveNext()) {
        for (long i = 0; i < columnas; ++i) benchmark::DoNotOptimize(rs.Fields()[i].Value());
      }
    }
    // Written once per iteration, after both queries, over the file the previous pass left.
    basic::EscribirArchivo(B().archivo, bytes, basic::ArchivoExistente::Reemplazar, "bench");
  }
}
BENCHMARK(BM_LecturaYEscrituraBase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is only the default, so the benchmark runs without a display; a platform already
  // chosen in the environment wins.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication aplicacion(argc, argv);
  basic::SetRegional(basic::RegionalProfile::Plant());
  benchmark::Initialize(&argc, argv);
  // An unknown argument ends the program here, before B() has been called and any demo data
  // generated.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
