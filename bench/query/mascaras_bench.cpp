// The mask of the last table of a 10,000- and a 20,000-record mask file
// against reading the same file's bytes in order; storing one table's widths
// in a 1,000-line width file against writing the same bytes to a new file,
// flushing it and renaming it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/basic/paths.h"
#include "query/anchos_consulta.h"
#include "query/lib_cls_cons3.h"
#include "query/mascaras.h"

namespace {

namespace fs = std::filesystem;

fs::path Carpeta() {
  static const fs::path carpeta = [] {
    fs::path c = fs::temp_directory_path() / ("utb_mascaras_bench_" + std::to_string(getpid()));
    fs::create_directories(c);
    return c;
  }();
  return carpeta;
}

// A mask file of `registros` records, each of its own table.
std::string ArchivoMascaras(int registros) {
  const fs::path ruta = Carpeta() / ("consultas_" + std::to_string(registros) + ".kdw");
  if (!fs::exists(ruta)) {
    std::vector<query::RegistroMascara> todos;
    for (int i = 0; i < registros; ++i) {
      query::RegistroMascara r;
      r.Titulo = "TABLA " + std::to_string(i);
      r.Tabla = "V_TA_TABLA_" + std::to_string(i);
      r.Campos = "|DESCRIPCION|CODIGO|FECHA|IMPORTE|";
      todos.push_back(r);
    }
    query::AgregarRegistrosMascara(ruta.string(), todos);
  }
  return ruta.string();
}

void BM_LeerBytes(benchmark::State& state) {
  const std::string ruta = ArchivoMascaras(static_cast<int>(state.range(0)));
  std::vector<char> bloque(64 * query::kLargoRegistroMascara);
  for (auto _ : state) {
    const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    size_t total = 0;
    for (ssize_t n; (n = read(fd, bloque.data(), bloque.size())) > 0;) {
      total += static_cast<size_t>(n);
      benchmark::DoNotOptimize(bloque.data());
    }
    close(fd);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_LeerBytes)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ObtenerCamposMascara(benchmark::State& state) {
  const int registros = static_cast<int>(state.range(0));
  query::gConsulta().gRutaMascaraConsultas = ArchivoMascaras(registros);
  const std::string ultima = "v_ta_tabla_" + std::to_string(registros - 1);
  for (auto _ : state) {
    std::string campos;
    std::string primero;
    query::ObtenerCamposMascara(ultima, campos, primero);
    if (primero != "DESCRIPCION") state.SkipWithError("mask not found");
    benchmark::DoNotOptimize(campos);
  }
}
BENCHMARK(BM_ObtenerCamposMascara)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A width file of 1,000 lines, and the content a store of its 500th table
// leaves.
struct Anchos {
  std::string original;
  std::string nuevo;
};
const Anchos& ArchivoAnchos() {
  static const Anchos anchos = [] {
    Anchos a;
    for (int i = 0; i < 1000; ++i) {
      a.original += "\"V_TA_TABLA_" + std::to_string(i) + "\",\"1440|2880|720|1500|900|\"\r\n";
    }
    a.nuevo = query::ReemplazarAnchos(a.original, "V_TA_TABLA_500", "1000|2000|3000|1500|900|");
    return a;
  }();
  return anchos;
}

// Argument 1: the folder is flushed after the rename as well, as the
// program's file writer does by default so that the new name survives a
// power cut (the width file does without).
void BM_EscribirYRenombrar(benchmark::State& state) {
  const std::string& bytes = ArchivoAnchos().nuevo;
  const std::string destino = (Carpeta() / "directo.kdw").string();
  const std::string temporal = (Carpeta() / "directo.tmp").string();
  for (auto _ : state) {
    const int fd = open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("write");
    }
    fsync(fd);
    close(fd);
    std::rename(temporal.c_str(), destino.c_str());
    if (state.range(0) == 1) {
      const int carpeta = open(Carpeta().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      fsync(carpeta);
      close(carpeta);
    }
  }
}
BENCHMARK(BM_EscribirYRenombrar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GrabarAnchosConsulta(benchmark::State& state) {
  basic::SetDataFolder(Carpeta().string());
  const fs::path archivo = Carpeta() / query::kArchivoAnchos;
  std::ofstream(archivo, std::ios::binary) << ArchivoAnchos().original;
  for (auto _ : state) {
    query::GuardarAnchosConsulta("V_TA_TABLA_500", "1000|2000|3000|1500|900|");
  }
  if (fs::file_size(archivo) != ArchivoAnchos().nuevo.size()) state.SkipWithError("bad file");
}
BENCHMARK(BM_GrabarAnchosConsulta)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Carpeta(), ec);
  return 0;
}
