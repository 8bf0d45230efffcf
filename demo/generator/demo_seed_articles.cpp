// The demo rows of articles: the article form, its codes and prices, the pick list's extra columns.
//
// Every road of the article form can be tried on them: numeric ids stored
// right-aligned to 25 characters with holes between them and one of eight
// digits, bar codes of every kind (EAN-13, EAN-8, UPC-A, DUN-14, weighed-item
// codes, internal codes), supplier codes and accounts, weighed and exempt
// articles, a sale list with a price row for most articles, rubros in three
// code spaces (numbers, letters, letters and digits), brands, units, a family
// tree of three levels, clients and suppliers, and shared unit equivalences.
#include <array>
#include <string>
#include <utility>

#include "demo_seed_util.h"
#include "platform/vexo2/funciones.h"

namespace demo {

namespace {

using seed::Inserter;
using seed::Num;
using seed::Random;
using seed::Text;

// Articles of the ordinary demo, and the ones the large option adds.
constexpr long kDemoArticles = 400;
constexpr long kLargeArticles = 200000;
// The id that sends creation down the free-code road.
constexpr long kIdOchoDigitos = 10000000;

std::string Stored25(const std::string& code) {
  return vexo2::gFunciones().PrepararTexto(code, 25);
}
std::string Stored4(const std::string& code) { return vexo2::gFunciones().PrepararTexto(code, 4); }

// An amount of cents written with its two decimals.
std::string Amount(long cents) {
  return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") +
         std::to_string(cents % 100);
}

// The check digit of an EAN / UPC body (weights 3 and 1 from the right).
char CheckDigit(const std::string& body) {
  int sum = 0;
  bool three = true;
  for (auto it = body.rbegin(); it != body.rend(); ++it) {
    sum += (*it - '0') * (three ? 3 : 1);
    three = !three;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string Digits(Random& r, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>('0' + r.Between(0, 9));
  return s;
}

// A bar code of the kind the article's number picks.
std::string BarCode(Random& r, long n, bool pesable, long codigo_balanza) {
  if (pesable) {
    // Weighed item: "2", the five-digit article code, the price digits, a
    // check digit (the scale prints the price into it).
    const std::string code = std::to_string(100000 + codigo_balanza).substr(1);
    const std::string body = "2" + code + "000000";
    return body + CheckDigit(body);
  }
  switch (n % 6) {
    case 0:
    case 1: {
      const std::string body = "779" + Digits(r, 9);
      return body + CheckDigit(body);  // EAN-13
    }
    case 2: {
      const std::string body = "779" + Digits(r, 4);
      return body + CheckDigit(body);  // EAN-8
    }
    case 3: {
      const std::string body = "0" + Digits(r, 10);
      return body + CheckDigit(body);  // UPC-A
    }
    case 4:
      return "INT-" + std::to_string(n);  // internal code with letters
    default:
      return std::to_string(n * 7 + 11);  // short internal number
  }
}

struct Master {
  const char* code;
  const char* description;
};

// Rubros in the three code spaces: numbers (stored right-aligned), letters
// (the slaughter species letters among them) and letters with digits.
constexpr std::array<Master, 9> kRubros = {{
    {"1", "Carnes vacunas"},
    {"2", "Carnes porcinas"},
    {"3", "Almacen"},
    {"12", "Embutidos"},
    {"B", "Bovinos"},
    {"O", "Ovinos"},
    {"P", "Porcinos"},
    {"A1", "Achuras"},
    {"E2", "Envases"},
}};

constexpr std::array<Master, 8> kMarcas = {{
    {"1", "Frigorifico Demo"},
    {"2", "La Pampeana"},
    {"3", "Don Anselmo"},
    {"4", "Estancia Vieja"},
    {"5", "Granja Sur"},
    {"6", "Sin marca"},
    {"LP", "La Pradera"},
    {"EV2", "El Vasco 2"},
}};

constexpr std::array<Master, 6> kUnidades = {{
    {"KG", "Kilogramo"},
    {"UN", "Unidad"},
    {"CJ", "Caja"},
    {"LT", "Litro"},
    {"PQ", "Paquete"},
    {"1", "Media res"},
}};

// Families by prefix: one character, two, four.
constexpr std::array<Master, 10> kFamilias = {{
    {"1", "Carnes"},
    {"11", "Carne vacuna"},
    {"1101", "Cortes vacunos"},
    {"1102", "Achuras vacunas"},
    {"12", "Carne porcina"},
    {"1201", "Cortes porcinos"},
    {"2", "Elaborados"},
    {"21", "Embutidos"},
    {"2101", "Chorizos"},
    {"2102", "Salames"},
}};
constexpr std::array<const char*, 6> kFamiliasHoja = {"1101", "1102", "1201", "2101", "2102", "11"};

constexpr std::array<const char*, 12> kNombres = {"Asado",    "Vacio",   "Matambre", "Nalga",
                                                  "Bondiola", "Chorizo", "Salame",   "Morcilla",
                                                  "Lomo",     "Cuadril", "Pechito",  "Hamburguesa"};
constexpr std::array<const char*, 8> kPresentaciones = {
    "x kg",   "envasado al vacio", "x 500 g", "x 1 kg", "congelado",
    "fresco", "caja x 10",         "feteado"};

// The settings the article form reads.
constexpr std::array<std::pair<const char*, const char*>, 10> kSettings = {{
    {"RutaImagenes", "imagenes"},
    {"Gour_ListaPR", "1"},
    {"ClasePrecioVenta", "1"},
    {"ClasePrecioListaProv", "2"},
    {"TIPOEAN", "2CCCCCTTTTTT0"},
    {"WSArticulos", ""},
    {"RETAIL", "NO"},
    {"MaestroArticuloConIva", "SI"},
    {"Clase2ConIva", "NO"},
    {"CodigoBarraAutomatico", "NO"},
}};

void SeedMasters(adodb::Connection& cn) {
  Inserter settings(cn, "TA_CONFIGURACION", "CLAVE,GRUPO,VALOR,valoraux,PoliticaNegocio");
  for (const auto& [key, value] : kSettings)
    settings.Row({Text(key), Text("DATOS"), Text(value), Text(""), "0"});
  settings.Flush();

  // The meat rubros are weighed.
  Inserter rubros(cn, "V_TA_RUBROS", "idrubro,descripcion,pesable");
  for (const auto& m : kRubros) {
    const bool carne = std::string(m.description).rfind("Carnes", 0) == 0;
    rubros.Row({Text(Stored4(m.code)), Text(m.description), carne ? "1" : "0"});
  }
  rubros.Flush();
  Inserter marcas(cn, "V_TA_TipoArticulo", "idTipo,descripcion");
  for (const auto& m : kMarcas) marcas.Row({Text(Stored4(m.code)), Text(m.description)});
  marcas.Flush();
  Inserter unidades(cn, "V_TA_UNIDAD", "idunidad,descripcion");
  for (const auto& m : kUnidades) unidades.Row({Text(Stored4(m.code)), Text(m.description)});
  unidades.Flush();
  Inserter familias(cn, "V_TA_FAMILIAS", "IdFamilia,Descripcion");
  for (const auto& m : kFamilias) familias.Row({Text(m.code), Text(m.description)});
  familias.Flush();

  cn.Execute(
      "INSERT INTO V_MA_PRECIOSCAB (IdLista,Nombre,TipoLista) VALUES "
      "('   1','LISTA GENERAL','V'),('   2','MAYORISTA','V'),('   3','COMPRA','C')");

  // Shared unit equivalences (for every article of the unit).
  Inserter equiv(cn, "S_TA_EQUIV", "IdArticulo,IdUnidad,IDUNIDAD_EQUIV,Coeficiente,PARATODOS");
  equiv.Row({Text(Stored25("1")), Text("CJ"), Text("UN"), "10", "1"});
  equiv.Row({Text(Stored25("2")), Text("KG"), Text("CJ"), "0.1", "1"});
  equiv.Row({Text(Stored25("3")), Text("PQ"), Text("UN"), "6", "1"});
  equiv.Flush();
}

// Suppliers ('PR') and clients ('CL'), with their optional codes.
void SeedAccounts(adodb::Connection& cn, Random& r) {
  static constexpr std::array<const char*, 8> kRazones = {
      "Distribuidora del Sur SRL", "Envases Plasticos SA",  "Granja La Esperanza",
      "Chacinados Don Pedro",      "Transportes Rio Negro", "Carniceria El Novillo",
      "Supermercado Central",      "Almacen La Esquina"};
  Inserter cuentas(cn, "MA_CUENTAS",
                   "CODIGO,DESCRIPCION,CodigoOpcional,TipoVista,RAZON_SOCIAL,CONTACTO,"
                   "NUMERO_DOCUMENTO,Dada_De_Baja");
  for (size_t i = 0; i < kRazones.size(); ++i) {
    const bool proveedor = i < 5;
    const std::string codigo = (proveedor ? "2.1.1." : "1.1.3.") + std::to_string(i + 1);
    cuentas.Row({Text(codigo), Text(kRazones[i]),
                 Text((proveedor ? "P" : "C") + std::to_string(100 + i)),
                 Text(proveedor ? "PR" : "CL"), Text(kRazones[i]),
                 Text(std::string("Contacto ") + std::to_string(i + 1)),
                 Text("30" + Digits(r, 8) + "9"), i == 4 ? "1" : "0"});
  }
  cuentas.Flush();
}

void SeedArticleRows(adodb::Connection& cn, Random& r, long first, long count) {
  Inserter articulos(cn, "V_MA_ARTICULOS",
                     "IdArticulo,Descripcion,DescripAbrev,idrubro,IdUnidad,IdTipo,IdFamilia,Costo,"
                     "Precio1,Precio2,TasaIVA,CodigoBarra,CodigoArtProveedor,CuentaProveedor,"
                     "Exento,Pesable,SUSPENDIDO,fhalta,RutaImagen");
  Inserter precios(cn, "V_MA_PRECIOS",
                   "IDLISTA,TipoLista,IDARTICULO,NOMBRE,COSTO,PRECIO,PRECIO1,UTILIDAD,IDMONEDA,"
                   "DESCRIPCIONARTICULO,RUBRO,Idunidad");
  long id = first;
  long balanza = 0;
  for (long n = 0; n < count; ++n) {
    // Holes: now and then an id is left free.
    id += r.Percent(8) ? 2 : 1;
    const std::string codigo = Stored25(std::to_string(id));
    const bool pesable = r.Percent(15);
    const std::string descripcion =
        std::string(r.Pick(kNombres)) + " " + r.Pick(kPresentaciones) + " " + std::to_string(id);
    const auto& rubro = r.Pick(kRubros);
    const auto& marca = r.Pick(kMarcas);
    const std::string unidad = pesable ? "KG" : r.Pick(kUnidades).code;
    const long costo = r.Between(100, 900000);
    const long precio = costo + costo * r.Between(5, 60) / 100;
    const bool exento = r.Percent(5);
    const bool proveedor = r.Percent(60);
    articulos.Row(
        {Text(codigo), Text(descripcion), Text(descripcion.substr(0, 20)),
         Text(Stored4(rubro.code)), Text(Stored4(unidad)), Text(Stored4(marca.code)),
         Text(r.Pick(kFamiliasHoja)), Amount(costo), Amount(precio), Amount(precio - precio / 10),
         exento ? "0" : (r.Percent(80) ? "21" : "10.5"),
         Text(Stored25(BarCode(r, id, pesable, ++balanza))),
         proveedor ? Text(Stored25("PRV-" + Digits(r, 5))) : seed::kNull,
         proveedor ? Text("2.1.1." + std::to_string(r.Between(1, 4))) : seed::kNull,
         exento ? "1" : "0", pesable ? "1" : "0", r.Percent(3) ? "1" : "0",
         Text("2026-01-05 08:00:00"),
         // The demo's first article has a stored picture.
         first == 0 && n == 0 ? Text("imagenes/" + std::to_string(id) + ".jpg") : seed::kNull});
    // Most articles have a row in the sale list, at another price than the
    // article row's; the others show the row's own price.
    if (r.Percent(85)) {
      const long lista = precio + precio * r.Between(1, 10) / 100;
      precios.Row({Text("   1"), Text("V"), Text(codigo), Text("LISTA GENERAL"), Amount(costo),
                   Amount(lista), Amount(lista), Num(r.Between(5, 60)), Text("   1"),
                   Text(descripcion), Text(Stored4(rubro.code)), Text(Stored4(unidad))});
    }
  }
  articulos.Flush();
  precios.Flush();
}

}  // namespace

void SeedArticleTables(adodb::Connection& cn, const SeedOptions& options) {
  Random r(options.seed ^ 0x41525449434C45ull);
  SeedMasters(cn);
  SeedAccounts(cn, r);
  SeedArticleRows(cn, r, 0, kDemoArticles);
  // One id of eight digits: a new article's id then comes from the free-code
  // walk, not from the greatest id plus one.
  cn.Execute(
      "INSERT INTO V_MA_ARTICULOS (IdArticulo,Descripcion,idrubro,IdUnidad,Precio1,Costo,"
      "TasaIVA,CodigoBarra) VALUES (" +
      Text(Stored25(std::to_string(kIdOchoDigitos))) + ",'Articulo de codigo largo'," +
      Text(Stored4("3")) + "," + Text(Stored4("UN")) + ",150,100,21," +
      Text(Stored25("7790000000010")) + ")");
  if (options.large) SeedArticleRows(cn, r, 1000, Rows(options, 0, kLargeArticles));
}

}  // namespace demo
