// The demo rows of tax-agency files: the sales book of the calendar month
// before the base date, with perceptions and retentions of every kind the
// ARCIBA file treats, the accounts' tax data and the first journal lines.
#include <algorithm>

#include "demo_seed_util.h"

namespace demo {

namespace {

using seed::Inserter;
using seed::Num;
using seed::Random;
using seed::Text;
using seed::When;

// An amount given in hundredths, written with its two decimals.
std::string Cents(long cents) {
  // The sign is written apart from the digits because integer division drops it below one unit:
  // -50 / 100 is 0, yet the text must read "-0.50". 1234 gives "12.34".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100,
                std::labs(cents) % 100);
  return buf;
}

// Each customer is drawn once and reused, so the voucher and journal rows repeat the code, tax
// number and VAT condition stored in the account tables.
struct Customer {
  std::string code;
  std::string name;
  std::string document_type;  // MA_CUENTASADIC.DOCUMENTO_TIPO
  std::string cuit;
  std::string vat;  // VAT condition code
  std::string situation;
  std::string agreement;
};

std::vector<Customer> Customers(Random& r, long count) {
  static const std::array<const char*, 10> kNames = {
      "Carnicería El Ñandú",   "Supermercado La Esquina", "Distribuidora Sur S.R.L.",
      "Carnes del Oeste S.A.", "Autoservicio Central",    "Frigorífico Vecino S.A.",
      "Almacén Doña Peña",     "Parrilla Los Álamos",     "Mayorista Río Cuarto",
      "Cooperativa Unión"};
  // A repeated entry takes more slots in the pick: "1" holds two of the four here and in kVat.
  static const std::array<const char*, 4> kDocumentTypes = {"1", "1", "2", "3"};
  static const std::array<const char*, 4> kVat = {"1", "1", "4", "5"};
  static const std::array<const char*, 4> kSituations = {"00", "01", "02", "07"};
  std::vector<Customer> out;
  for (long k = 0; k < count; ++k) {
    Customer c;
    char code[32];
    std::snprintf(code, sizeof code, "C%05ld", 100 + k);
    c.code = code;
    // Names run out after ten customers, so later ones get their index added to stay distinct: k =
    // 12 gives "Distribuidora Sur S.R.L. 12".
    c.name = std::string(kNames[static_cast<size_t>(k) % kNames.size()]) +
             (k >= static_cast<long>(kNames.size()) ? " " + Num(k) : "");
    c.document_type = r.Pick(kDocumentTypes);
    char cuit[64];
    std::snprintf(cuit, sizeof cuit, "30-%08ld-%ld", r.Between(10000000, 79999999),
                  r.Between(0, 9));
    c.cuit = cuit;
    c.vat = r.Pick(kVat);
    c.situation = r.Pick(kSituations);
    c.agreement = r.Percent(20) ? "SI" : "NO";
    out.push_back(c);
  }
  return out;
}

}  // namespace

// Account rows come first, then the loop writes each voucher to the book, V_MV_cpte and the
// journal, tied by kind, branch, number and letter. Fixed values of k carry the edge cases; at
// least eight vouchers are needed to reach them all. Every random value comes from the one
// generator, so adding or moving a draw changes the values after it.
void SeedTaxTables(adodb::Connection& cn, const SeedOptions& options) {
  seed::Random r(options.seed ^ 0x544158ull);
  const basic::Date base = options.base_date.DateOnly();
  // January steps back into the previous year: a base date in January 2026 gives December 2025.
  const int year = base.month() == 1 ? base.year() - 1 : base.year();
  const int month = base.month() == 1 ? 12 : base.month() - 1;
  const int days = basic::Date::DaysInMonth(year, month);

  const long vouchers = Rows(options, 60, 100000);
  const std::vector<Customer> customers = Customers(r, Rows(options, 12, 500));

  Inserter adic(cn, "MA_CUENTASADIC", "CODIGO,DOCUMENTO_TIPO,NUMERO_DOCUMENTO,IVA,RETGAN_NROINS");
  Inserter obs(cn, "MA_CUENTASOBS", "Codigo,SituacionIB,NroConstancia,Convenio");
  for (const Customer& c : customers) {
    adic.Row({Text(c.code), Text(c.document_type), Text(c.cuit), Text(c.vat), seed::kNull});
    obs.Row({Text(c.code), Text(c.situation), seed::kNull, Text(c.agreement)});
  }
  adic.Flush();
  obs.Flush();

  // FC fills four of the eight slots; OPG and CB always take the retention branch below.
  static const std::array<const char*, 8> kKinds = {"FC",  "FC", "FC", "ND",
                                                    "OPG", "CB", "NC", "FC"};
  static const std::array<const char*, 4> kLetters = {"A", "B", "B", "M"};
  Inserter book(cn, "LibroIvaVentas",
                "Fecha,TC,Sucursal,Numero,letra,CUENTA,CabNombre,UNegocio,fechasubdiario,"
                "LIVA_TOTAL,liva_impnetograv,LIVA_ImpNetoNGrav,Liva_ImpIva,Liva_ImpIva2,"
                "Liva_ImpIva3,Liva_ImpIva4,Liva_Ret_IBtos,Liva_Ret_Perc");
  Inserter cpte(cn, "V_MV_cpte", "TC,IdComprobante,FECHA,NOMBRE,IDCOMPLEMENTO,CUENTA,CodCpteAfip");
  Inserter journal(cn, "MV_ASIENTOS",
                   "Fecha,CUENTA,DEBE,HABER,TC,SUCURSAL,NUMERO,LETRA,SECUENCIA,CabCuenta,cabCuit,"
                   "cabcondiva");
  for (long k = 0; k < vouchers; ++k) {
    // The upper bound is size - 1, so the list must not be empty.
    const Customer& c =
        customers[static_cast<size_t>(r.Between(0, static_cast<long>(customers.size()) - 1))];
    const std::string tc = r.Pick(kKinds);
    const std::string letter = r.Pick(kLetters);
    char number[32];
    std::snprintf(number, sizeof number, "%08ld", 1 + k);
    const std::string branch = k % 7 == 0 ? "0002" : "0001";
    // The remainder keeps the day between 1 and the month's length, so the date can be
    // dereferenced; in a 31-day month, k = 31 returns to day 1.
    const basic::Date day = *basic::Date::FromParts(year, month, 1 + static_cast<int>(k % days));
    const long net = r.Between(10000, 5000000);  // hundredths
    const long vat = net * 21 / 100;
    const long untaxed = r.Percent(15) ? r.Between(100, 50000) : 0;
    // A retention row carries a negative Liva_Ret_IBtos and its amount in
    // Liva_Ret_Perc; a perception row its amount in Liva_Ret_IBtos.
    long ibtos = 0;
    long perc = 0;
    if (tc == "OPG" || tc == "CB" || r.Percent(15)) {
      ibtos = -(net * r.Between(1, 5) / 100);
      perc = net * r.Between(1, 3) / 100;
    } else {
      ibtos = net * r.Between(1, 5) / 100;
      if (r.Percent(10)) perc = net / 100;
    }
    // A negative ibtos lowers the total: net 100000, VAT 21000, ibtos -3000 and perc 2000 make
    // 120000, written "1200.00".
    long total = net + vat + untaxed + ibtos + perc;
    // Only the total is replaced; the net, VAT and other amounts keep their drawn values.
    if (k == 3) total = 1;  // 0.01: left out of the file
    const std::string afip = tc == "FC" && r.Percent(10) ? "201" : tc == "ND" ? "002" : "001";
    // One voucher a month has no journal entry, one more no customer tax number.
    const bool no_journal = k == 5;
    const bool blank_header = k % 11 == 4;
    book.Row({When(day), Text(tc), Text(branch), Text(number), Text(letter), Text(c.code),
              Text(c.name), Text(k % 3 == 0 ? "0002" : "0001"), When(day), Cents(total), Cents(net),
              Cents(untaxed), Cents(vat), "0", "0", "0", Cents(ibtos), Cents(perc)});
    const std::string id = branch + number + letter;
    cpte.Row({Text(tc), Text(id), When(day), Text(c.name), "0", Text(c.code), Text(afip)});
    // Both rows share TC and IdComprobante, so only IDCOMPLEMENTO tells them apart; a join without
    // it would double the voucher.
    if (k % 13 == 0) {
      // A second complement of the same voucher.
      cpte.Row({Text(tc), Text(id), When(day), Text(c.name), "1", Text(c.code), Text("999")});
    }
    if (!no_journal) {
      // Voucher 7 keeps its account and VAT condition in the header and loses just the tax number,
      // unlike the blank_header ones, which lose all three.
      const std::string cuit = k == 7 ? "" : c.cuit;
      journal.Row({When(day), Text(c.code), Cents(total), "0", Text(tc), Text(branch), Text(number),
                   Text(letter), "1", Text(blank_header ? "" : c.code),
                   Text(blank_header ? "" : cuit), Text(blank_header ? "" : c.vat)});
      journal.Row({When(day), Text("4110"), "0", Cents(total), Text(tc), Text(branch), Text(number),
                   Text(letter), "2", seed::kNull, seed::kNull, seed::kNull});
    }
  }
  book.Flush();
  cpte.Flush();
  journal.Flush();
}

}  // namespace demo
