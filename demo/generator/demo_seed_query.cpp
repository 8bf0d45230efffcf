// The demo rows of look-ups: the query driver's, the tree's and the LIKE search's tables.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_seed_util.h"
#include "platform/adodb/recordset.h"

namespace demo {

namespace {

using seed::Inserter;
using seed::Num;
using seed::Text;

std::string Padded(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// What the LIKE search and the tree read: contacts, streets, localities,
// consignees, e-mail events, technicians, sellers, tasks, positions, cost
// centres and a few more clients (one withdrawn); the large option adds
// 5,000 families in three levels.
void SeedLookUps(adodb::Connection& cn, const SeedOptions& options, seed::Random& r) {
  static constexpr std::array<const char*, 10> kNombres = {
      "Ana Lopez",  "Juan Perez",   "Maria Gomez", "Carlos Diaz",  "Lucia Fernandez",
      "Pedro Ruiz", "Sofia Romero", "Diego Sosa",  "Laura Torres", "Martin Acosta"};
  static constexpr std::array<const char*, 6> kLocalidades = {
      "Salta", "San Lorenzo", "Cerrillos", "Rosario de Lerma", "Campo Quijano", "Vaqueros"};
  static constexpr std::array<const char*, 10> kCalles = {
      "San Martin", "Belgrano", "Mitre",   "Caseros",  "Alvarado",
      "Espana",     "Urquiza",  "Zuviria", "Balcarce", "Florida"};

  Inserter contactos(cn, "MA_CONTACTOS",
                     "idContacto,Nombre_y_Apellido,Domicilio,Localidad,Telefono");
  for (long i = 0; i < 12; ++i) {
    contactos.Row({Num(i + 1), Text(kNombres[static_cast<size_t>(i) % kNombres.size()]),
                   Text(std::string(r.Pick(kCalles)) + " " + Num(r.Between(10, 2500))),
                   Text(r.Pick(kLocalidades)), Text("387-4" + Num(r.Between(100000, 999999)))});
  }
  contactos.Flush();

  Inserter calles(cn, "VT_MAPINFO_CALLES", "STREET,LOCALIDAD");
  for (const char* calle : kCalles) calles.Row({Text(calle), Text(r.Pick(kLocalidades))});
  calles.Flush();
  Inserter localidades(cn, "MAPINFO_LOCALIDADES", "LOCALIDAD,PARTIDO,Cod_postal");
  for (size_t i = 0; i < kLocalidades.size(); ++i) {
    localidades.Row({Text(kLocalidades[i]), Text(i < 2 ? "Capital" : "Interior"),
                     Text(Num(4400 + static_cast<long>(i) * 5))});
  }
  localidades.Flush();

  // Consignees: client, code and branch stored padded to 4, 16 and 6.
  Inserter destinatarios(cn, "MA_DESTINATARIOS", "Cliente,Codigo,Sucursal,Nombre,Domicilio");
  for (long i = 0; i < 8; ++i) {
    char cliente[8];
    std::snprintf(cliente, sizeof cliente, "C%03ld", i / 3 + 1);
    destinatarios.Row({Text(Padded(cliente, 4)), Text(Padded("D" + Num(i + 1), 16)),
                       Text(Padded("S" + Num(i % 3 + 1), 6)),
                       Text(std::string("Planta ") + r.Pick(kLocalidades)),
                       Text(std::string(r.Pick(kCalles)) + " " + Num(r.Between(10, 900)))});
  }
  destinatarios.Flush();

  Inserter email(cn, "V_MA_EMAIL", "EVENTO,Descripcion,Email");
  for (const char* e : {"Alta de cliente", "Baja de cliente", "Factura emitida", "Pedido recibido",
                        "Stock minimo"}) {
    email.Row({Text(e), Text(std::string("Aviso: ") + e), Text("avisos@frigorifico.test")});
  }
  email.Flush();

  Inserter tecnicos(cn, "V_TA_TECNICOS", "IDTECNICO,NOMBRE");
  Inserter vendedores(cn, "V_TA_VENDEDORES", "IDVENDEDOR,NOMBRE");
  for (long i = 0; i < 4; ++i) {
    tecnicos.Row({Text("T" + Num(i + 1)), Text(kNombres[static_cast<size_t>(i) + 5])});
    vendedores.Row({Text("V" + Num(i + 1)), Text(kNombres[static_cast<size_t>(i) + 1])});
  }
  tecnicos.Flush();
  vendedores.Flush();
  Inserter tareas(cn, "V_TA_TAREAS", "IdTarea,Descripcion");
  long n = 0;
  for (const char* t : {"Limpieza", "Desposte", "Faena", "Empaque", "Mantenimiento"}) {
    tareas.Row({Text(Num(++n)), Text(t)});
  }
  tareas.Flush();

  // Positions and cost centres are coded by prefix: they list as trees.
  Inserter posiciones(cn, "MA_POSICIONES", "IDPOSICION,DESCRIPCION");
  for (const auto& [codigo, descripcion] :
       std::array<std::pair<const char*, const char*>, 6>{{{"1", "Playa de faena"},
                                                           {"11", "Noqueo"},
                                                           {"12", "Sangrado"},
                                                           {"2", "Camaras"},
                                                           {"21", "Camara 1"},
                                                           {"22", "Camara 2"}}}) {
    posiciones.Row({Text(codigo), Text(descripcion)});
  }
  posiciones.Flush();
  Inserter ccosto(cn, "TA_CCOSTO", "CODIGO,DESCRIPCION");
  for (const auto& [codigo, descripcion] :
       std::array<std::pair<const char*, const char*>, 8>{{{"1", "Produccion"},
                                                           {"101", "Faena"},
                                                           {"102", "Desposte"},
                                                           {"10201", "Desposte vacuno"},
                                                           {"2", "Administracion"},
                                                           {"201", "Ventas"},
                                                           {"202", "Compras"},
                                                           {"3", "Mantenimiento"}}}) {
    ccosto.Row({Text(codigo), Text(descripcion)});
  }
  ccosto.Flush();

  Inserter clientes(cn, "MA_CUENTAS",
                    "CODIGO,DESCRIPCION,TipoVista,RAZON_SOCIAL,CONTACTO,NUMERO_DOCUMENTO,"
                    "Dada_De_Baja");
  for (long i = 0; i < 4; ++i) {
    const std::string razon = std::string("Carniceria ") + kCalles[static_cast<size_t>(i)];
    clientes.Row({Text("1.1.4." + Num(i + 1)), Text(razon), Text("CL"), Text(razon),
                  Text(kNombres[static_cast<size_t>(i) + 6]),
                  Text("20" + Num(r.Between(10000000, 99999999)) + "3"), i == 3 ? "1" : "0"});
  }
  clientes.Flush();

  if (options.large) {
    // Families "9", "9xx" and "9xxyy": 5,000 in three levels.
    const long families = Rows(options, 0, 5000);
    Inserter familias(cn, "V_TA_FAMILIAS", "IdFamilia,Descripcion");
    familias.Row({Text("9"), Text("Varios")});
    long total = 1;
    for (long g = 0; g < 50 && total < families; ++g) {
      char grupo[24];
      std::snprintf(grupo, sizeof grupo, "9%02ld", g);
      familias.Row({Text(grupo), Text("Grupo " + Num(g))});
      ++total;
      for (long h = 1; h <= 99 && total < families; ++h) {
        char hoja[48];
        std::snprintf(hoja, sizeof hoja, "%s%02ld", grupo, h);
        familias.Row({Text(hoja), Text("Familia " + Num(g) + "." + Num(h))});
        ++total;
      }
    }
    familias.Flush();
  }
}

// The lot look-up's columns of the lots the main road wrote: transit
// document, truck plate, driver, waybill and the seller's tax number. Each
// lot draws from a generator seeded by its own row id, so these values
// depend only on the lot and no other row of the demo changes.
void SeedLotDetails(adodb::Connection& cn, const SeedOptions& options) {
  static constexpr std::array<const char*, 6> kChoferes = {
      "Ramon Quiroga", "Hugo Medina", "Oscar Vera", "Raul Funes", "Walter Ibarra", "Jorge Lamas"};
  std::vector<long> ids;
  {
    auto rs = cn.Execute("SELECT Id FROM V_MV_TROPA ORDER BY Id");
    for (; !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Fields()[0L].Value().ToLong());
  }
  for (long id : ids) {
    seed::Random r(options.seed ^ 0x54524F504153ull ^ (static_cast<uint64_t>(id) << 20));
    // Plates in the old (ABC123) and the new (AB123CD) form.
    const auto letra = [&r] { return static_cast<char>('A' + r.Between(0, 25)); };
    std::string patente;
    if (r.Percent(60)) {
      patente = {letra(), letra(), letra()};
      patente += Num(r.Between(100, 999));
    } else {
      patente = {letra(), letra()};
      patente += Num(r.Between(100, 999));
      patente += {letra(), letra()};
    }
    // A seller's CUIT with its check digit.
    const std::string cuerpo = (r.Percent(70) ? "20" : "30") + Num(r.Between(10000000, 39999999));
    static constexpr std::array<int, 10> kPesos = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int suma = 0;
    for (size_t i = 0; i < kPesos.size(); ++i) suma += (cuerpo[i] - '0') * kPesos[i];
    const int digito = (11 - suma % 11) % 11;
    const std::string cuit =
        cuerpo.substr(0, 2) + "-" + cuerpo.substr(2) + "-" + Num(digito == 10 ? 9 : digito);
    char guia[24];
    std::snprintf(guia, sizeof guia, "%04ld-%08ld", r.Between(1, 12), r.Between(1, 99999));
    cn.Execute("UPDATE V_MV_TROPA SET Dte = " + Text(Num(r.Between(10000000, 99999999))) +
               ", Patente = " + Text(patente) + ", Chofer = " + Text(r.Pick(kChoferes)) +
               ", NroGuia = " + Text(guia) + ", CuitVendedor = " + Text(cuit) +
               " WHERE Id = " + Num(id));
  }
}

// The pick list's similar articles and stock: every article gets a stock row
// (some at zero), and one article in twelve is paired with the next two
// articles and the one before (the pairs stored as the list meets them, a
// few in both directions). All derived from the article ids, so the large
// option's articles get theirs the same way, in a few statements.
void SeedSimilarArticles(adodb::Connection& cn, const SeedOptions& options) {
  cn.Execute(
      "INSERT INTO Stk_Stock_UDKG (IDArticulo, CantidadUD, CantidadKG) "
      "SELECT IdArticulo, CASE WHEN ID % 7 = 0 THEN 0 ELSE (ID * 37) % 250 END, "
      "((ID * 53) % 900) / 4.0 FROM V_MA_ARTICULOS");
  cn.Execute(
      "INSERT INTO b_articulos_equivalencias (IdArticulo1, IdArticulo2) "
      "SELECT a.IdArticulo, b.IdArticulo FROM V_MA_ARTICULOS a JOIN V_MA_ARTICULOS b "
      "ON b.ID IN (a.ID + 1, a.ID + 2) WHERE a.ID % 12 = 0 ORDER BY a.ID, b.ID");
  cn.Execute(
      "INSERT INTO b_articulos_equivalencias (IdArticulo1, IdArticulo2) "
      "SELECT b.IdArticulo, a.IdArticulo FROM V_MA_ARTICULOS a JOIN V_MA_ARTICULOS b "
      "ON b.ID = a.ID - 1 WHERE a.ID % 24 = 0 ORDER BY a.ID");
  if (!options.large) return;
  // A large plant pairs two more articles in twelve with their next two, for
  // over 100,000 pairs in all.
  cn.Execute(
      "INSERT INTO b_articulos_equivalencias (IdArticulo1, IdArticulo2) "
      "SELECT a.IdArticulo, b.IdArticulo FROM V_MA_ARTICULOS a JOIN V_MA_ARTICULOS b "
      "ON b.ID IN (a.ID + 1, a.ID + 2) WHERE a.ID % 12 IN (4, 8) ORDER BY a.ID, b.ID");
}

// Stock of every article in one of the two deposits (one in eight at zero,
// some below their reorder point), from a generator of its own so no other
// row of the demo changes.
void SeedStock(adodb::Connection& cn, const SeedOptions& options) {
  std::vector<std::string> ids;
  {
    auto rs = cn.Execute("SELECT IdArticulo FROM V_MA_ARTICULOS ORDER BY ID");
    for (; !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Fields()[0L].Value().ToString());
  }
  seed::Random r(options.seed ^ 0x53544F434Bull);
  Inserter stock(cn, "stock", "IdArticulo,Deposito,Stock,PuntoPedido");
  for (const std::string& id : ids) {
    const long cantidad = r.Percent(12) ? 0 : r.Between(1, 600);
    stock.Row(
        {Text(id), Text(r.Percent(70) ? "   1" : "   2"), Num(cantidad), Num(r.Between(0, 60))});
  }
  stock.Flush();
}

}  // namespace

void SeedQueryTables(adodb::Connection& cn, const SeedOptions& options) {
  seed::Random r(options.seed ^ 0x5155455259ull);
  (void)cn;
  (void)r;
  seed::Random lookups(options.seed ^ 0x4C4F4F4B5550ull);
  SeedLookUps(cn, options, lookups);
  SeedLotDetails(cn, options);
  SeedSimilarArticles(cn, options);
  SeedStock(cn, options);
}

}  // namespace demo
