#pragma once
// ValorJSON, a value read by the JSON reader: empty, null, Boolean, a decimal
// number, a text, an object (members in the order read, keys compared
// exactly) or a list (members addressed from 1). A value is a handle on the
// reading it came from: objects and lists are shared by reference, as the
// original's dictionaries and collections were, and a value taken out of a
// tree keeps the reading alive.
//
// Texts are QString because the reader counts positions and escapes in
// 16-bit units; callers take UTF-8 through Utf8().
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "productinfo/json/decimal.h"

namespace json {

namespace detalle {
struct Documento;
}

class ObjetoJSON;
class ListaJSON;

enum class TipoJSON { Vacio, Nulo, Logico, Numero, Texto, Objeto, Lista };

class ValorJSON {
 public:
  ValorJSON() = default;  // empty
  static ValorJSON Nulo();
  explicit ValorJSON(bool b);
  explicit ValorJSON(Decimal d);
  explicit ValorJSON(QString s);
  // A node of a reading (for the reader).
  ValorJSON(std::shared_ptr<const detalle::Documento> documento, uint64_t nodo)
      : doc_(std::move(documento)), nodo_(nodo) {}

  TipoJSON Tipo() const;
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
  Decimal Numero() const;
  QString Texto() const;
  ObjetoJSON Objeto() const;
  ListaJSON Lista() const;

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
  ValorJSON operator[](QStringView key) const;
  ValorJSON operator[](const QString& key) const { return (*this)[QStringView(key)]; }
  // An ASCII key, looked up without building a QString.
  ValorJSON operator[](const char* key) const;

 private:
  std::shared_ptr<const detalle::Documento> doc_;
  uint64_t nodo_ = 0;
};

// The members of a container, walked in order; each step gives a value (for
// an object, its key and value). Holds the reading, so it may outlive the
// container it came from.
template <typename Contenedor, typename Elemento>
class Recorrido {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Elemento;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Elemento;

    iterator(const Contenedor* c, int i) : c_(c), i_(i) {}
    Elemento operator*() const { return c_->En(i_); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const Contenedor* c_;
    int i_;
  };

  explicit Recorrido(Contenedor c) : c_(std::move(c)) {}
  iterator begin() const { return iterator(&c_, 0); }
  iterator end() const { return iterator(&c_, c_.Count()); }

 private:
  Contenedor c_;
};

class ObjetoJSON {
 public:
  using Miembro = std::pair<QString, ValorJSON>;

  ObjetoJSON() = default;  // no members
  ObjetoJSON(std::shared_ptr<const detalle::Documento> documento, uint64_t nodo);

  int Count() const { return cuenta_; }
  bool Exists(QStringView key) const { return Buscar(key) >= 0; }
  // The member of that key; the empty value when absent.
  ValorJSON Item(QStringView key) const;
  std::vector<QString> Keys() const;
  Recorrido<ObjetoJSON, Miembro> Miembros() const { return Recorrido<ObjetoJSON, Miembro>(*this); }

  // The member at a zero-based position.
  Miembro En(int i) const;

 private:
  int Buscar(QStringView key) const;
  QStringView Clave(int i) const;

  std::shared_ptr<const detalle::Documento> doc_;
  uint64_t primero_ = 0;
  int cuenta_ = 0;
};

class ListaJSON {
 public:
  ListaJSON() = default;  // no members
  ListaJSON(std::shared_ptr<const detalle::Documento> documento, uint64_t nodo);

  int Count() const { return cuenta_; }
  // Position from 1; outside raises 9 "Subscript out of range".
  ValorJSON Item(int posicion) const;
  Recorrido<ListaJSON, ValorJSON> Miembros() const {
    return Recorrido<ListaJSON, ValorJSON>(*this);
  }

  // The member at a zero-based position.
  ValorJSON En(int i) const;

 private:
  std::shared_ptr<const detalle::Documento> doc_;
  uint64_t primero_ = 0;
  int cuenta_ = 0;
};

}  // namespace json
