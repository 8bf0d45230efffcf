#pragma once
// ValorJSON, a value read by the JSON reader: empty, null, Boolean, a decimal
// number, a text, an object (members in the order read, keys compared
// exactly) or a list (members addressed from 1). Objects and lists are shared
// by reference, as the original's dictionaries and collections were.
//
// Texts are QString because the reader counts positions and escapes in
// 16-bit units; callers take UTF-8 through Utf8().
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "productinfo/json/decimal.h"

namespace json {

class ObjetoJSON;
class ListaJSON;

enum class TipoJSON { Vacio, Nulo, Logico, Numero, Texto, Objeto, Lista };

class ValorJSON {
 public:
  ValorJSON() = default;  // empty
  static ValorJSON Nulo();
  explicit ValorJSON(bool b) : v_(b) {}
  explicit ValorJSON(Decimal d) : v_(d) {}
  explicit ValorJSON(QString s) : v_(std::move(s)) {}
  explicit ValorJSON(std::shared_ptr<ObjetoJSON> o) : v_(std::move(o)) {}
  explicit ValorJSON(std::shared_ptr<ListaJSON> l) : v_(std::move(l)) {}

  TipoJSON Tipo() const { return static_cast<TipoJSON>(v_.index()); }
  bool EsVacio() const { return Tipo() == TipoJSON::Vacio; }
  bool EsNulo() const { return Tipo() == TipoJSON::Nulo; }
  bool EsTexto() const { return Tipo() == TipoJSON::Texto; }
  bool EsObjeto() const { return Tipo() == TipoJSON::Objeto; }
  bool EsLista() const { return Tipo() == TipoJSON::Lista; }
  // A root came back from the reader (an object or a list).
  bool EsContenedor() const { return EsObjeto() || EsLista(); }

  // Direct access; the wrong kind raises 13 "Type mismatch" (424 "Object
  // required" for the containers).
  bool Logico() const;
  const Decimal& Numero() const;
  const QString& Texto() const;
  ObjetoJSON& Objeto() const;
  ListaJSON& Lista() const;

  // The runtime's conversions of the value: to text (empty gives "", null
  // raises 94 "Invalid use of Null", Booleans "True"/"False", numbers with
  // "." whatever the regional profile, containers 13), to Boolean, to a
  // 32-bit integer, to Currency (texts read with "." as the decimal point).
  QString ComoTexto() const;
  std::string Utf8() const;  // ComoTexto as UTF-8
  bool ComoLogico() const;
  int32_t ComoLong() const;
  basic::Currency ComoMoneda() const;

  // Member of an object by key: an absent key, or a value that is no object,
  // gives the empty value (as the dictionary's look-up of an absent key).
  const ValorJSON& operator[](QStringView key) const;
  const ValorJSON& operator[](const QString& key) const { return (*this)[QStringView(key)]; }
  // An ASCII key, looked up without building a QString.
  const ValorJSON& operator[](const char* key) const;

 private:
  struct NuloT {};
  std::variant<std::monostate, NuloT, bool, Decimal, QString, std::shared_ptr<ObjetoJSON>,
               std::shared_ptr<ListaJSON>>
      v_;
};

class ObjetoJSON {
 public:
  using Miembro = std::pair<QString, ValorJSON>;

  int Count() const { return static_cast<int>(miembros_.size()); }
  bool Exists(QStringView key) const;
  // The member of that key; the empty value when absent.
  const ValorJSON& Item(QStringView key) const;
  // Adds a member at the end; a key already present raises 457 "This key is
  // already associated with an element of this collection".
  void Add(QString key, ValorJSON valor);
  std::vector<QString> Keys() const;
  void Reservar(std::size_t miembros) { miembros_.reserve(miembros); }
  const std::vector<Miembro>& Miembros() const { return miembros_; }

 private:
  int Buscar(QStringView key, uint32_t hash) const;
  void Indexar(uint32_t hash, std::size_t posicion);

  std::vector<Miembro> miembros_;
  // Built once the object outgrows a scan: open addressing over the members,
  // each slot the key's hash (high half) and the member's position + 1 (low
  // half); 0 is a free slot. At most half full.
  std::vector<uint64_t> indice_;
};

class ListaJSON {
 public:
  int Count() const { return static_cast<int>(miembros_.size()); }
  // Position from 1; outside raises 9 "Subscript out of range".
  const ValorJSON& Item(int posicion) const;
  void Add(ValorJSON&& valor) { miembros_.push_back(std::move(valor)); }
  void Add(const ValorJSON& valor) { miembros_.push_back(valor); }
  const std::vector<ValorJSON>& Miembros() const { return miembros_; }

 private:
  std::vector<ValorJSON> miembros_;
};

}  // namespace json
