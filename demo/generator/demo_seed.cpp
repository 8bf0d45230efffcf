/*
 * Builds the demo's SQLite databases from the schema scripts and fills them with fixed rows and
 * with rows drawn from a seeded generator. Generate checks names and existing files, builds each
 * database under a temporary name through a seeding function, and moves them into place once all
 * are built. SeedMain runs its steps in one transaction; the lots returned by SeedLots are what
 * SeedDeliveryNotes picks from. Those two share one Random, so adding, removing or reordering a
 * draw in either changes the rows that follow for the same seed.
 */
#include "demo_seed.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "demo_seed_util.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/engine.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/vexo2/funciones.h"

namespace demo {

namespace {

using namespace seed;

// A category's code is also an article code: SeedArticles writes it to V_MA_ARTICULOS, and the
// carcass rows carry it in categoria. Within a species the percentages add up to 100, which
// PickByShare counts on.
struct Category {
  const char* code;
  const char* description;
  long percent;  // share within its species
};

// The letter becomes the idrubro of the species' articles and steers SeedLots: only 'B' gets
// quarters and a conformation, and 'P' gets no teeth. The offal list must not be empty, since
// SeedLots takes an index modulo its size.
struct Species {
  char letter;
  long share;  // percent of the lots
  long min_animals, max_animals;
  long min_half_g, max_half_g;  // weight of one half carcass, grams
  std::vector<Category> categories;
  std::vector<std::pair<const char*, const char*>> offal;  // article, description
  const char* package;
  const char* package_description;
};

// Built on the first call and then shared by reference. The order of species and categories
// decides what a draw selects, so moving an entry changes the generated rows even when the shares
// stay the same.
const std::vector<Species>& AllSpecies() {
  static const std::vector<Species> species = {
      {'B',
       60,
       8,
       20,
       95000,
       145000,
       {{"NO", "Novillo", 25},
        {"VQ", "Vaquillona", 25},
        {"NT", "Novillito", 15},
        {"VA", "Vaca", 10},
        {"TO", "Toro", 5},
        {"MEJ", "Mej", 5},
        {"BY", "Buey", 5},
        {"TH", "Ternero", 5},
        {"TM", "Ternera", 5}},
       {{"MHB", "Higado vacuno"},
        {"MCB", "Corazon vacuno"},
        {"MLB", "Lengua vacuna"},
        {"MRB", "Rinon vacuno"}},
       "EVB",
       "Caja carne vacuna"},
      {'O',
       20,
       15,
       30,
       8000,
       14000,
       {{"CR", "Cordero", 40},
        {"OV", "Oveja", 25},
        {"CP", "Capon", 20},
        {"BR", "Borrego", 10},
        {"CO", "Carnero", 5}},
       {{"MHO", "Higado ovino"}, {"MCO", "Corazon ovino"}},
       "EVO",
       "Caja carne ovina"},
      {'P',
       20,
       10,
       25,
       35000,
       55000,
       {{"CAP", "Capon porcino", 50}, {"CHA", "Chancha", 30}, {"LE", "Lechon", 20}},
       {{"MHP", "Higado porcino"}, {"MCP", "Corazon porcino"}},
       "EVP",
       "Caja carne porcina"},
  };
  return species;
}

// One item of a list by its share of a hundred (`share` of each item).
template <typename T, typename Share>
const T& PickByShare(Random& r, const std::vector<T>& items, Share share) {
  // Walks the shares, taking each one off the draw. With the species' shares 60, 20 and 20, a draw
  // of 75 fails the first test, becomes 15, and 15 is below 20, so the second species ('O') is
  // chosen.
  long x = r.Between(0, 99);
  for (const auto& item : items) {
    if (x < share(item)) return item;
    x -= share(item);
  }
  // Reached only when the shares add up to less than the draw needs; the first item then takes the
  // remainder. The list must not be empty.
  return items.front();
}

void SeedArticles(adodb::Connection& cn) {
  Inserter ins(cn, "V_MA_ARTICULOS", "IdArticulo,Descripcion,idrubro");
  for (const auto& s : AllSpecies()) {
    const std::string letter(1, s.letter);
    for (const auto& c : s.categories) ins.Row({Text(c.code), Text(c.description), Text(letter)});
    for (const auto& [code, description] : s.offal)
      ins.Row({Text(code), Text(description), Text(letter)});
    ins.Row({Text(s.package), Text(s.package_description), Text(letter)});
  }
  // SeedLots writes these two codes in the quarter rows, so they must change together with it.
  // They stand outside the species table because no other species has quarters.
  ins.Row({Text("CDV"), Text("Cuarto delantero vacuno"), Text("B")});
  ins.Row({Text("CTV"), Text("Cuarto trasero vacuno"), Text("B")});
  ins.Flush();
}

// The settings are text as typed on the plant's machines: amounts read with
// the regional conversion carry the decimal comma ("10,5").
void SeedSettings(adodb::Connection& cn) {
  // The array size must follow the list: one entry too many does not compile, and one too few
  // leaves a pair of null pointers at the end that the loop below would still hand to Text.
  static const std::array<std::pair<const char*, const char*>, 31> kDatos = {{
      {"NOMBRE", "FRIGORIFICO DEMO S.A."},
      {"cuit", "30-00000000-0"},
      {"CONDIVAEMPRESA", "1"},
      {"CONDIVA", "1"},
      {"CALLE", "Av. de los Corrales"},
      {"NUMERO", "6436"},
      {"PISO", ""},
      {"Departamento", ""},
      {"INICIOACTIVIDADES", "01/03/1990"},
      {"NROINGRESOSBRUTOS", "901-000000-0"},
      {"INICIO_ACTIVIDADES_UN_1", "01/03/1990"},
      {"INGRESOS_BRUTOS_UN_1", "901-000000-0"},
      {"CONDICIONIVA_UN_1", "1"},
      {"DOMICILIO_UN_1", "Av. de los Corrales 6436"},
      {"CantidadDecimales", "2"},
      {"SS_CONFIDENCIALIDAD", "NO"},
      {"MostrarStockenConsultas", "NO"},
      {"TituloClientes", "Clientes"},
      {"TituloProveedores", "Proveedores"},
      {"UNIDADDEMEDIDA_KG", "KG"},
      {"PERIODO", "2026"},
      {"ModuloOrdenDeTrabajo", "NO"},
      {"V_ModificaCPrecio", "NO"},
      {"C_ModificaCPrecio", "NO"},
      {"MADERERA", "NO"},
      {"UTILIZARFECHADIA", "NO"},
      {"Top_Default", "1000"},
      {"PIVA", "21"},
      {"PIVAREC", "10,5"},
      {"THEME", "1"},
      {"NUMERO_CAMARA_FAENA", "3126"},
  }};
  Inserter ins(cn, "TA_CONFIGURACION", "CLAVE,GRUPO,VALOR,valoraux,PoliticaNegocio");
  for (const auto& [key, value] : kDatos)
    ins.Row({Text(key), Text("DATOS"), Text(value), Text(""), "0"});
  ins.Flush();
}

// Codes such as "   1" are padded on the left to four characters. The users' UNegocio and the
// business unit's Codigo carry the same padding, without which a plain text comparison between
// them would not match.
void SeedUsersAndPlaces(adodb::Connection& cn) {
  const auto& f = vexo2::gFunciones();
  Inserter users(cn, "TA_USUARIOS",
                 "NOMBRE,SISTEMA,Password,Administrador,UNegocio,verproforma,clasepusa");
  // Passwords are stored as CodificarClave returns them, not as typed. The first user has
  // Administrador 1 and the second 0, so the demo has one of each.
  users.Row({Text(kAdminUser), Text("dorvial"), Text(f.CodificarClave(kAdminPassword)), "1",
             Text("   1"), "0", Text("1,2")});
  users.Row({Text(kOperatorUser), Text("VEXO"), Text(f.CodificarClave(kOperatorPassword)), "0",
             Text("   1"), "0", Text("1")});
  users.Flush();

  Inserter menu(cn, "TA_MENU", "Clave,Proceso,Nombre");
  menu.Row({Text("BOVRIX"), Text("UTBOVRIX"), Text("Interfaz Bovrix")});
  menu.Row({Text("FACTURA"), Text("FACTURACION"), Text("Facturacion")});
  menu.Row({Text("STOCK"), Text("STOCKCARNES"), Text("Stock de carnes")});
  menu.Flush();

  // TAREA repeats a Clave of TA_MENU. The administrator gets BOVRIX and FACTURA, the operator
  // BOVRIX alone, and STOCK is in the menu with no task row for either user.
  Inserter tasks(cn, "TA_TAREAS", "USUARIO,TAREA");
  tasks.Row({Text(kAdminUser), Text("BOVRIX")});
  tasks.Row({Text(kAdminUser), Text("FACTURA")});
  tasks.Row({Text(kOperatorUser), Text("BOVRIX")});
  tasks.Flush();

  cn.Execute(
      "INSERT INTO V_TA_UNIDADNEGOCIO (Codigo,Descripcion,razon_social,Cuit,PDV) VALUES "
      "('   1','Casa Central','FRIGORIFICO DEMO S.A.','30-00000000-0','0001')");
  cn.Execute("INSERT INTO V_TA_CAJAS (IdCajas,Descripcion) VALUES ('   1','CAJA 1')");
  cn.Execute(
      "INSERT INTO V_TA_TPV (CODIGO,DESCRIPCION,CONECTADO) VALUES ('   1','Caja principal',0)");
  cn.Execute(
      "INSERT INTO V_TA_DEPOSITO (IdDeposito,Descripcion) VALUES ('   1','Camara 1'),"
      "('   2','Camara 2')");
  cn.Execute(
      "INSERT INTO MA_CUENTAS (CODIGO,DESCRIPCION) VALUES ('1.1.1','Caja'),"
      "('1.1.3','Deudores por ventas'),('4.1.1','Ventas de carne')");
}

// What later steps need to know of a lot already written. SeedLots fills `fin` for unfinished lots
// too, so `finished` has to be tested before it is used.
struct Lot {
  long id = 0;  // row id in V_MV_TROPA
  long tropa = 0;
  long planilla = 0;
  long day = 0;     // 0 = the first of the fourteen days
  basic::Date fin;  // end of weighing (valid when finished)
  bool finished = false;
};

// Two weeks of lots ending on the base date, with their weighing rows.
std::vector<Lot> SeedLots(adodb::Connection& cn, Random& r, const SeedOptions& options) {
  // 56 lots in the ordinary demo; in the large one, large_lots over the divisor, so 10,000 with a
  // divisor of 100 gives 100.
  const long total = Rows(options, kSmallLots, options.large_lots);
  const basic::Date first_day = options.base_date.DateOnly().AddDays(-13);

  Inserter lots(cn, "V_MV_TROPA",
                "Id,IdTropa,IdPlanillaMatanza,Anio,FechaDte,codigodestino,FECHAHORAFINROMANEO,"
                "idEnvio");
  Inserter carcass(cn, "V_MV_TROPA_ROMANEO",
                   "idplanilla,idtropa,Secuencia,kgD,kgI,categoria,dientes,conformacion,"
                   "contusiones,terminacion");
  Inserter quarters(cn, "V_MV_TROPA_CUARTEODESP", "idplanilla,idtropa,Secuencia,kg,IdArticulo");
  Inserter offal(cn, "V_MV_TROPA_MENUDENCIAS", "idplanilla,idtropa,Secuencia,kg,IdArticulo");
  Inserter packages(cn, "V_MV_TROPA_EMPAQUE", "idplanilla,idtropa,Secuencia,kg,IdArticulo");

  static const std::array<const char*, 4> kConformation = {"J", "U", "N", "A"};
  static const std::array<const char*, 5> kFinish = {"0", "1", "2", "3", "4"};
  // Repeated entries act as weights: of eleven equally likely picks four are "0", and the single
  // empty one is written as Null further down.
  static const std::array<const char*, 11> kBruises = {"",  "0", "0",  "0",  "0",  "1",
                                                       "2", "3", "12", "13", "123"};
  static const std::array<long, 5> kTeeth = {0, 2, 4, 6, 8};

  std::vector<Lot> result;
  result.reserve(static_cast<size_t>(total));
  for (long i = 0; i < total; ++i) {
    // Integer division spreads the lots evenly: with 56, lots 0 to 3 fall on day 0 and lot 55
    // gives 770 / 56 = 13. The day never goes down as i grows, and SeedDeliveryNotes relies on
    // that order.
    const long day = i * 14 / total;  // 0 = first day, 13 = the base date
    const basic::Date fecha = first_day.AddDays(day);
    Lot lot;
    lot.id = i + 1;
    lot.tropa = 1001 + i;
    // All the lots of a day share one planilla, so the detail rows name their lot by planilla and
    // tropa together.
    lot.planilla = 101 + day;
    lot.day = day;
    const Species& s = PickByShare(r, AllSpecies(), [](const Species& x) { return x.share; });

    // The last two days still have lots on the scale (one in four); the
    // first week is mostly sent already, one batch per day. One lot in nine
    // has no destination yet (Null or blank, in turn).
    lot.finished = !(day >= 12 && i % 4 == 3);
    lot.fin = fecha.AddSeconds(r.Between(6 * 3600, 20 * 3600));
    // The percentage is drawn only when the first two conditions hold. Changing their order would
    // change how many draws are used, and with that the rows after this one.
    const bool sent = lot.finished && day < 7 && r.Percent(80);
    std::string destination;
    // Drawn even for a lot that ends up with no destination, so that case does not shift the later
    // draws. Lot 4 gets Null (4 % 18 is 4) and lot 13 a blank.
    const long d = r.Between(0, 99);
    if (i % 9 == 4)
      destination = i % 18 == 4 ? kNull : Text("");
    else if (d < 50)
      destination = Text("106");
    else if (d < 80)
      destination = Text("107");
    else
      destination = Text("104");

    lots.Row({Num(lot.id), Num(lot.tropa), Num(lot.planilla), Num(fecha.year()), When(fecha),
              destination, lot.finished ? When(lot.fin) : kNull, sent ? Num(day + 1) : kNull});

    // One lot in fifty brings only offal (its carcasses went to another plant).
    const bool offal_only = i % 50 == 17;
    if (!offal_only) {
      const long animals = r.Between(s.min_animals, s.max_animals);
      for (long seq = 1; seq <= animals; ++seq) {
        const Category& c =
            PickByShare(r, s.categories, [](const Category& x) { return x.percent; });
        // Dividing and multiplying by 100 cuts the weight to whole hundreds of grams: 123,456
        // becomes 123,400.
        const long left = r.Between(s.min_half_g, s.max_half_g) / 100 * 100;
        // The other half differs by at most 3,000 g either way. The lightest half in the table is
        // 8,000 g, so the result stays at 5,000 g or more.
        const long right = left + r.Between(-30, 30) * 100;
        const std::string teeth = s.letter == 'P' ? kNull : Num(r.Pick(kTeeth));
        const std::string bruises = r.Pick(kBruises);
        // kgD takes the right half and kgI the left. Values in braces are evaluated from left to
        // right, so the conformation is drawn before the finish; swapping the columns would change
        // the rows.
        carcass.Row({Num(lot.planilla), Num(lot.tropa), Num(seq), Kg(right), Kg(left), Text(c.code),
                     teeth, s.letter == 'B' ? Text(r.Pick(kConformation)) : kNull,
                     bruises.empty() ? kNull : Text(bruises), Text(r.Pick(kFinish))});
      }
      if (s.letter == 'B') {
        const long n = r.Between(4, 8);
        // Odd numbers are forequarters and even ones hindquarters, so five rows give three CDV and
        // two CTV.
        for (long seq = 1; seq <= n; ++seq)
          quarters.Row({Num(lot.planilla), Num(lot.tropa), Num(seq), Kg(r.Between(450, 750) * 100),
                        Text(seq % 2 ? "CDV" : "CTV")});
      }
      const long n = r.Between(2, 4);
      for (long seq = 1; seq <= n; ++seq)
        packages.Row({Num(lot.planilla), Num(lot.tropa), Num(seq), Kg(r.Between(100, 300) * 100),
                      Text(s.package)});
    }
    const long n = r.Between(4, 8);
    for (long seq = 1; seq <= n; ++seq) {
      // Goes round the species' offal list: with the two ovine articles, five rows give MHO, MCO,
      // MHO, MCO, MHO.
      const auto& article = s.offal[static_cast<size_t>(seq - 1) % s.offal.size()];
      offal.Row({Num(lot.planilla), Num(lot.tropa), Num(seq), Kg(r.Between(5, 80) * 100),
                 Text(article.first)});
    }
    result.push_back(lot);
    if (options.progress && (i + 1) % 500 == 0) options.progress(i + 1, total);
  }
  lots.Flush();
  carcass.Flush();
  quarters.Flush();
  offal.Flush();
  packages.Flush();
  // Reports the full count once the rows are flushed, so a caller hears of the end even when there
  // are fewer than 500 lots.
  if (options.progress) options.progress(total, total);
  return result;
}

// Delivery notes ("RM") of finished lots, with frozen and chilled stock, and a
// few invoices that the request files must leave out.
void SeedDeliveryNotes(adodb::Connection& cn, Random& r, const SeedOptions& options,
                       const std::vector<Lot>& lots) {
  static const std::array<const char*, 6> kCustomers = {
      "CARNICERIA EL TALA",    "SUPERMERCADO LA ESQUINA", "DISTRIBUIDORA SUR S.R.L.",
      "CARNES DEL OESTE S.A.", "AUTOSERVICIO CENTRAL",    "FRIGORIFICO VECINO S.A."};
  // Pointers into `lots`, which stays unchanged during the call. The day order of the lots is
  // kept, as the count of available lots below needs it.
  std::vector<const Lot*> finished;
  for (const auto& lot : lots)
    if (lot.finished) finished.push_back(&lot);
  // Without a finished lot nothing is written, neither notes nor invoices.
  if (finished.empty()) return;

  // One note for every ten lots, with a floor of twelve: 56 lots give 12 notes and 10,000 give
  // 1,000.
  const long notes = std::max<long>(12, static_cast<long>(lots.size()) / 10);
  const basic::Date first_day = options.base_date.DateOnly().AddDays(-13);
  Inserter vouchers(cn, "V_MV_cpte", "TC,IdComprobante,FECHA,NOMBRE");
  Inserter stock(cn, "V_MV_TROPA_STOCK", "NROREMITO,Secuencia,IdTropa,idplanilla,Fecha,congelado");
  for (long k = 0; k < notes; ++k) {
    char number[32];
    std::snprintf(number, sizeof number, "0001-%08ld", 1001 + k);
    // Notes run from day 2 to day 13: with twelve of them, the first has k = 0 and day 2, the last
    // k = 11 and day 13.
    const long day = 2 + k * 12 / notes;
    const basic::Date fecha = first_day.AddDays(day).AddSeconds(10 * 3600);
    vouchers.Row({Text("RM"), Text(number), When(fecha), Text(r.Pick(kCustomers))});
    // Lots finished before the note's day (the list is in day order).
    size_t available = 0;
    while (available < finished.size() && finished[available]->day < day) ++available;
    // Keeps the upper bound of the draw below at zero or more when no lot was finished before the
    // note's day; the first finished lot is then used whatever its day.
    if (available == 0) available = 1;
    const long rows = r.Between(1, 5);
    for (long seq = 1; seq <= rows; ++seq) {
      const Lot& lot =
          *finished[static_cast<size_t>(r.Between(0, static_cast<long>(available) - 1))];
      // Of the ten values, 0 to 3 mean frozen, 4 to 8 not frozen, and 9 leaves the column Null.
      const long frozen = r.Between(0, 9);
      stock.Row({Text(number), Num(seq), Num(lot.tropa), Num(lot.planilla),
                 When(lot.fin.DateOnly()),
                 frozen < 4   ? "1"
                 : frozen < 9 ? "0"
                              : kNull});
    }
    // One row of the first note names a lot this plant does not have: its
    // dates come from the stock row itself.
    if (k == 0)
      stock.Row({Text(number), Num(rows + 1), Num(99999), Num(1), When(fecha.DateOnly()), "0"});
  }
  // Three invoices, on days 3, 7 and 11, numbered from 5001 and without stock rows.
  for (long k = 0; k < 3; ++k) {
    char number[32];
    std::snprintf(number, sizeof number, "0001-%08ld", 5001 + k);
    vouchers.Row(
        {Text("FC"), Text(number), When(first_day.AddDays(3 + k * 4)), Text(r.Pick(kCustomers))});
  }
  vouchers.Flush();
  stock.Flush();
}

// Commits when `work` returns; any exception rolls back and is passed on to the caller.
void InTransaction(adodb::Connection& cn, const std::function<void()>& work) {
  cn.BeginTrans();
  try {
    work();
  } catch (...) {
    // A failure of the rollback itself is swallowed, so that the caller gets the error that caused
    // it.
    try {
      cn.RollbackTrans();
    } catch (...) {
    }
    throw;
  }
  cn.CommitTrans();
}

}  // namespace

void SeedMain(adodb::Connection& cn, const SeedOptions& options) {
  Random r(options.seed);
  InTransaction(cn, [&] {
    SeedSettings(cn);
    SeedUsersAndPlaces(cn);
    SeedArticles(cn);
    // The lots must come first: the notes refer to their numbers and dates, and continue the same
    // sequence of draws.
    const auto lots = SeedLots(cn, r, options);
    SeedDeliveryNotes(cn, r, options, lots);
    // The tables of the forms the start-up never opens. Each part draws from
    // its own generator, so adding rows to one never changes another's.
    SeedArticleTables(cn, options);
    SeedQueryTables(cn, options);
    SeedProductInfoTables(cn, options);
    SeedGroupTables(cn, options);
    SeedTaxTables(cn, options);
  });
}

// The single row is fixed, so the options go unused; the parameter is there because Generate
// passes this function by the same pointer type as SeedMain.
void SeedStatistics(adodb::Connection& cn, const SeedOptions&) {
  // The remote server stays unconfigured on the demo.
  cn.Execute(
      "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR,valoraux,PoliticaNegocio) VALUES "
      "('TimeOut','BaseDeDatos','90','',0)");
}

// With no user given, the database name takes its place: "demo" alone yields Database
// =demo;UId=demo;Pwd=; after the provider and server.
std::string SqliteConnectionString(const std::string& name, const std::string& user,
                                   const std::string& password) {
  return "PROVIDER=SQLOLEDB;Server=SQLITE;Database =" + name +
         ";UId=" + (user.empty() ? name : user) + ";Pwd=" + password + ";";
}

// Opened in binary mode, so line endings reach the caller unchanged. An empty file gives an empty
// string and is not an error.
std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw basic::RuntimeError(basic::err::kFileNotFound, "No se puede leer el archivo " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Generate(const GenerateOptions& options) {
  namespace fs = std::filesystem;
  if (options.name.empty() || options.statistics_name.empty())
    throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                              "Falta el nombre de la base de datos");
  // Equal names would give both databases the same path, and the second would replace the first.
  if (options.name == options.statistics_name)
    throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                              "La base de estad\xC3\xADsticas debe tener otro nombre");
  // Both scripts are read before the folder is touched, so a missing script stops the run with
  // nothing created or removed.
  const std::string schema = ReadTextFile(options.demo_dir + "/schema.sql");
  const std::string stats_schema = ReadTextFile(options.demo_dir + "/stats_schema.sql");

  std::error_code ec;
  fs::create_directories(options.folder, ec);
  const fs::path main_path = fs::path(options.folder) / (options.name + ".db");
  const fs::path stats_path = fs::path(options.folder) / (options.statistics_name + ".db");
  // `paths` and `tmps` keep the same order: main, statistics, then the group databases. The final
  // move pairs them by index, and the group loop starts at 2.
  std::vector<fs::path> paths = {main_path, stats_path};
  for (const std::string& name : GroupDatabases())
    paths.push_back(fs::path(options.folder) / (name + ".db"));
  for (const auto& p : paths) {
    if (!fs::exists(p)) continue;
    if (!options.force)
      throw basic::RuntimeError(basic::err::kUnspecified,
                                "Ya existe " + p.string() + " (use --force para reemplazarla)");
  }

  // Built under temporary names and moved into place once complete, so that
  // a failure never leaves a half-filled database where the program looks.
  const fs::path main_tmp = fs::path(options.folder) / (options.name + ".tmp-demogen");
  const fs::path stats_tmp = fs::path(options.folder) / (options.statistics_name + ".tmp-demogen");
  std::vector<fs::path> tmps = {main_tmp, stats_tmp};
  for (const std::string& name : GroupDatabases())
    tmps.push_back(fs::path(options.folder) / (name + ".tmp-demogen"));
  // Run before building, to clear what an interrupted run left behind, and again after a failure.
  // The calls with `ec` do not throw, so they cannot replace the error being handled.
  auto cleanup = [&] {
    for (const auto& p : tmps) {
      fs::remove(fs::path(p.string() + ".db"), ec);
      fs::remove(fs::path(p.string() + ".db-journal"), ec);
    }
  };
  cleanup();
  const std::string previous_folder = basic::DataFolder();
  try {
    // The connection string carries a bare database name and no path, so the data folder has to
    // point at the target while building. The previous one is put back on success and on failure.
    basic::SetDataFolder(options.folder);
    auto build = [&](const fs::path& tmp, const std::string& script,
                     void (*seed)(adodb::Connection&, const SeedOptions&)) {
      adodb::CreateSqliteDatabase(tmp.string() + ".db", script);
      adodb::Connection cn;
      // The script step takes the full path with its extension, the connection only the name:
      // demo.tmp-demogen.db is opened as demo.tmp-demogen.
      cn.Open(SqliteConnectionString(tmp.filename().string()));
      seed(cn, options.seed);
      // Closed before the file is renamed. If seeding throws, the connection is destroyed on the
      // way out, before cleanup removes its file.
      cn.Close();
    };
    build(main_tmp, schema, &SeedMain);
    build(stats_tmp, stats_schema, &SeedStatistics);
    for (size_t i = 2; i < tmps.size(); ++i) build(tmps[i], schema, &SeedGroupDatabase);
    // Existing databases stay as they were until all the new ones are complete. The rename
    // replaces a file of the same name, which is how `force` takes effect.
    for (size_t i = 0; i < tmps.size(); ++i) fs::rename(tmps[i].string() + ".db", paths[i]);
  } catch (...) {
    basic::SetDataFolder(previous_folder);
    cleanup();
    throw;
  }
  basic::SetDataFolder(previous_folder);
}

}  // namespace demo
