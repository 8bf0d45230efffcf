#pragma once
// What a reading keeps: the text read and every value of it as one 64-bit
// node. Shared by all the values of the reading (ValorJSON holds it), so a
// value taken out of a tree keeps what it refers to.
//
// A node is a kind in its low four bits and a payload in the other 60:
// - texts: the position and length of their characters in `fuente` (a text
//   with escapes is written over its own source as it is read, so every text
//   is a run of it);
// - numbers: the decimal itself when its magnitude takes at most 54 bits,
//   else its place in `numeros`;
// - objects and lists: the position of their members in `nodos` and their
//   count (an object's members are key and value nodes in turn).
// A text or container whose figures do not fit keeps them in `anexos`.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <utility>

#include "productinfo/json/decimal.h"
#include "productinfo/json/tramos.h"

namespace json::detalle {

enum class Clase : uint8_t {
  Vacio,
  Nulo,
  Falso,
  Verdadero,
  Numero,
  NumeroAparte,
  Texto,
  TextoAparte,
  Objeto,
  ObjetoAparte,
  Lista,
  ListaAparte,
};

using Nodo = uint64_t;

constexpr Nodo Hacer(Clase c, uint64_t carga = 0) { return static_cast<uint64_t>(c) | carga << 4; }
constexpr Clase ClaseDe(Nodo n) { return static_cast<Clase>(n & 15); }
constexpr uint64_t Carga(Nodo n) { return n >> 4; }

constexpr Nodo kVacio = Hacer(Clase::Vacio);

inline bool EsObjeto(Nodo n) {
  return ClaseDe(n) == Clase::Objeto || ClaseDe(n) == Clase::ObjetoAparte;
}
inline bool EsLista(Nodo n) {
  return ClaseDe(n) == Clase::Lista || ClaseDe(n) == Clase::ListaAparte;
}
inline bool EsContenedor(Nodo n) { return EsObjeto(n) || EsLista(n); }

// A number whose magnitude takes at most 54 bits is kept in its node, with
// its scale and sign.
constexpr int kBitsMagnitud = 54;
inline bool CabeJunto(const Decimal& d) {
  return d.Magnitude() < (static_cast<unsigned __int128>(1) << kBitsMagnitud);
}
inline Nodo NumeroJunto(const Decimal& d) {
  return Hacer(Clase::Numero, static_cast<uint64_t>(d.Magnitude()) |
                                  static_cast<uint64_t>(d.Scale()) << kBitsMagnitud |
                                  static_cast<uint64_t>(d.Negative()) << (kBitsMagnitud + 5));
}
inline Decimal DecimalJunto(Nodo n) {
  const uint64_t c = Carga(n);
  return Decimal::Make((c >> (kBitsMagnitud + 5)) & 1, c & ((uint64_t{1} << kBitsMagnitud) - 1),
                       static_cast<int>((c >> kBitsMagnitud) & 31));
}

struct Par {
  uint64_t a;
  uint64_t b;
};

struct Documento {
  // Two figures in one payload: `a` in the low `bitsA` bits, `b` above them.
  static constexpr int kBitsPosicion = 36;  // of a text in `fuente`
  static constexpr int kBitsLargo = 24;     // of a text
  static constexpr int kBitsPrimero = 32;   // of a container's members in `nodos`
  static constexpr int kBitsCuenta = 28;    // of a container

  Nodo Juntar(Clase junto, Clase aparte, uint64_t a, uint64_t b, int bitsA, int bitsB) {
    if (a < (uint64_t{1} << bitsA) && b < (uint64_t{1} << bitsB))
      return Hacer(junto, a | b << bitsA);
    anexos.push_back({a, b});
    return Hacer(aparte, anexos.size() - 1);
  }
  std::pair<uint64_t, uint64_t> Figuras(Nodo n, Clase junto, int bitsA) const {
    if (ClaseDe(n) == junto) {
      const uint64_t c = Carga(n);
      return {c & ((uint64_t{1} << bitsA) - 1), c >> bitsA};
    }
    const detalle::Par& p = anexos[Carga(n)];
    return {p.a, p.b};
  }

  Nodo Texto(std::size_t posicion, std::size_t largo) {
    if (largo == 0) return Hacer(Clase::Texto);
    return Juntar(Clase::Texto, Clase::TextoAparte, posicion, largo, kBitsPosicion, kBitsLargo);
  }
  Nodo Contenedor(bool objeto, std::size_t primero, std::size_t cuenta) {
    return objeto ? Juntar(Clase::Objeto, Clase::ObjetoAparte, primero, cuenta, kBitsPrimero,
                           kBitsCuenta)
                  : Juntar(Clase::Lista, Clase::ListaAparte, primero, cuenta, kBitsPrimero,
                           kBitsCuenta);
  }
  Nodo Numero(const Decimal& d) {
    if (CabeJunto(d)) return NumeroJunto(d);
    numeros.push_back(d);
    return Hacer(Clase::NumeroAparte, numeros.size() - 1);
  }

  QStringView Vista(Nodo texto) const {
    const auto [posicion, largo] = Figuras(texto, Clase::Texto, kBitsPosicion);
    if (largo == 0) return {};
    return QStringView(fuente.constData() + posicion, static_cast<qsizetype>(largo));
  }
  // The first member's place in `nodos` and the count of members.
  std::pair<uint64_t, uint64_t> Miembros(Nodo contenedor) const {
    return Figuras(contenedor, EsObjeto(contenedor) ? Clase::Objeto : Clase::Lista, kBitsPrimero);
  }
  Decimal NumeroDe(Nodo n) const {
    return ClaseDe(n) == Clase::NumeroAparte ? numeros[Carga(n)] : DecimalJunto(n);
  }

  QString fuente;
  Tramos<Nodo, 11> nodos;
  Tramos<Decimal, 10> numeros;
  Tramos<detalle::Par, 8> anexos;
};

}  // namespace json::detalle
