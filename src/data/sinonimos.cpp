#include "data/sinonimos.h"

#include <algorithm>
#include <array>

#include "data/sql_text.h"
#include "platform/basic/text.h"

namespace data {

namespace {

constexpr std::string_view kMarca = "@Admin_";

struct Sinonimo {
  std::string_view tabla;
  std::string_view vista;
};

constexpr Sinonimo kCuentas{"MA_CUENTAS", "SS_MA_CUENTAS"};
constexpr Sinonimo kDeposito{"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO"};
constexpr Sinonimo kAsientos{"MV_ASIENTOS", "SS_MV_ASIENTOS"};
constexpr Sinonimo kFamilias{"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS"};
// The view of the cost-centre entries is spelled CUENTAS_DIARIO in the
// database, unlike its table.
constexpr std::array<Sinonimo, 3> kSiempre{{
    {"V_TA_CAJAS", "SS_V_TA_CAJAS"},
    {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO"},
    {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO"},
}};

// Every name a rewrite may touch: the tables (the cost-centre entries' name
// starts with the entries'), the accounts view (read back to its table under
// the marker, and holding the table's name) and the marker itself. A
// statement holding none of them, in any case, leaves both rewrites unchanged.
constexpr std::array<std::string_view, 7> kNombresAfectados{
    "@ADMIN_",       "MA_CUENTAS", "V_TA_DEPOSITO",    "MV_ASIENTOS",
    "V_TA_FAMILIAS", "V_TA_CAJAS", "AC_CUENTASDIARIO",
};

char MayusculaAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// `nombre` (ASCII capitals) at `pos` of `texto`, ASCII case ignored.
bool EstaEn(std::string_view texto, size_t pos, std::string_view nombre) {
  if (nombre.size() > texto.size() - pos) return false;
  for (size_t k = 0; k < nombre.size(); ++k) {
    if (MayusculaAscii(texto[pos + k]) != nombre[k]) return false;
  }
  return true;
}

// `nombre` (ASCII capitals) somewhere in `texto`, ASCII case ignored. The
// rewrites compare whole words with basic::EqualsNoCase, which folds ASCII
// letters only onto ASCII letters: no match here means no word to rewrite.
bool ContieneAscii(std::string_view texto, std::string_view nombre) {
  for (size_t i = 0; i < texto.size(); ++i) {
    if (EstaEn(texto, i, nombre)) return true;
  }
  return false;
}

bool TieneMarca(std::string_view word) {
  return word.size() >= kMarca.size() && basic::EqualsNoCase(word.substr(0, kMarca.size()), kMarca);
}

bool Contiene(const std::vector<std::string>& lista, std::string_view programa) {
  return std::any_of(lista.begin(), lista.end(),
                     [&](const std::string& p) { return basic::EqualsNoCase(p, programa); });
}

// True when some word outside quoted text satisfies `pred`.
template <typename Pred>
bool AlgunaPalabra(std::string_view sql, Pred pred) {
  for (const SqlToken& t : TokenizarSql(sql)) {
    if (t.kind == SqlToken::Kind::Word && pred(t.text)) return true;
  }
  return false;
}

}  // namespace

const std::vector<std::string>& ProgramasConDepositoReal() {
  static const std::vector<std::string> programas{"FichaStock", "InformeStock"};
  return programas;
}

const std::vector<std::string>& ProgramasConFamiliasReales() {
  static const std::vector<std::string> programas{"ListaPrecios", "Etiquetas"};
  return programas;
}

bool PuedeCambiarConSinonimos(std::string_view sql) {
  // Every name holds a "_" one or two characters after its start (the marker
  // starts with "@"): only the few places next to those characters are
  // compared.
  for (size_t p = sql.find_first_of("_@"); p != std::string_view::npos;
       p = sql.find_first_of("_@", p + 1)) {
    for (std::string_view nombre : kNombresAfectados) {
      const size_t k = nombre[0] == '@' ? 0 : nombre.find('_');
      if ((nombre[0] == '@') != (sql[p] == '@') || p < k) continue;
      if (EstaEn(sql, p - k, nombre)) return true;
    }
  }
  return false;
}

std::string QuitarMarcaAdmin(std::string_view sql) {
  if (!ContieneAscii(sql, kNombresAfectados[0])) return std::string(sql);
  std::string out;
  out.reserve(sql.size());
  for (const SqlToken& t : TokenizarSql(sql)) {
    if (t.kind == SqlToken::Kind::Word && TieneMarca(t.text)) {
      out += t.text.substr(kMarca.size());
    } else {
      out += t.text;
    }
  }
  return out;
}

std::string AplicarSinonimos(std::string_view sql, const ContextoSinonimos& contexto) {
  if (!PuedeCambiarConSinonimos(sql)) return std::string(sql);
  if (contexto.es_admin) return QuitarMarcaAdmin(sql);

  const bool nombra_asientos = AlgunaPalabra(sql, [](std::string_view w) {
    if (TieneMarca(w)) w.remove_prefix(kMarca.size());
    return basic::EqualsNoCase(w, kAsientos.tabla);
  });
  if (nombra_asientos && !contexto.confidencialidad) return QuitarMarcaAdmin(sql);

  std::string out = ReemplazarPalabra(sql, kCuentas.tabla, kCuentas.vista);
  // A statement that asks for any real table with the marker reads the real
  // accounts table everywhere.
  if (AlgunaPalabra(out, TieneMarca)) {
    out = ReemplazarPalabra(out, std::string(kMarca) + std::string(kCuentas.tabla), kCuentas.tabla);
    out = ReemplazarPalabra(out, kCuentas.vista, kCuentas.tabla);
  }

  std::vector<Sinonimo> resto;
  if (!Contiene(contexto.programas_deposito, contexto.programa)) resto.push_back(kDeposito);
  resto.push_back(kAsientos);
  if (!Contiene(contexto.programas_familias, contexto.programa)) resto.push_back(kFamilias);
  resto.insert(resto.end(), kSiempre.begin(), kSiempre.end());
  for (const Sinonimo& s : resto) out = ReemplazarPalabra(out, s.tabla, s.vista);

  return QuitarMarcaAdmin(out);
}

}  // namespace data
