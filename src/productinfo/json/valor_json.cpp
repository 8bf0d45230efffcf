/*
 * Gives typed access to a value made of a 64-bit node and, where the node alone is not enough, a
 * shared document. Tipo folds the node's storage classes into the public kinds, and the accessors
 * and conversions decide by it. Containers ask the document for their first node index and member
 * count, then build each child on the same document, which keeps it alive for as long as a child
 * is held.
 */
#include "productinfo/json/valor_json.h"

#include <algorithm>
#include <iterator>

#include "platform/basic/runtime_error.h"
#include "productinfo/json/documento.h"

namespace json {

using detalle::Clase;

namespace {

[[noreturn]] void TypeMismatch() {
  throw basic::RuntimeError(basic::err::kTypeMismatch, "Type mismatch");
}
[[noreturn]] void ObjectRequired() { throw basic::RuntimeError(424, "Object required"); }

}  // namespace

// No document is needed: the class in the node says everything, as it does for Booleans.
ValorJSON ValorJSON::Nulo() { return ValorJSON(nullptr, detalle::Hacer(Clase::Nulo)); }

ValorJSON::ValorJSON(bool b) : nodo_(detalle::Hacer(b ? Clase::Verdadero : Clase::Falso)) {}

// A decimal that fits is packed into the node; a larger one gets a document of its own, filled
// while still mutable and then held as const.
ValorJSON::ValorJSON(Decimal d) {
  if (detalle::CabeJunto(d)) {
    nodo_ = detalle::NumeroJunto(d);
    return;
  }
  auto doc = std::make_shared<detalle::Documento>();
  nodo_ = doc->Numero(d);
  doc_ = std::move(doc);
}

ValorJSON::ValorJSON(QString s) {
  auto doc = std::make_shared<detalle::Documento>();
  // The length must be taken before the string is moved into the document. The node then spans the
  // whole of fuente, from 0 to that length.
  nodo_ = doc->Texto(0, static_cast<std::size_t>(s.size()));
  doc->fuente = std::move(s);
  doc_ = std::move(doc);
}

TipoJSON ValorJSON::Tipo() const {
  switch (detalle::ClaseDe(nodo_)) {
    case Clase::Vacio:
      return TipoJSON::Vacio;
    case Clase::Nulo:
      return TipoJSON::Nulo;
    case Clase::Falso:
    case Clase::Verdadero:
      return TipoJSON::Logico;
    case Clase::Numero:
    case Clase::NumeroAparte:
      return TipoJSON::Numero;
    case Clase::Texto:
    case Clase::TextoAparte:
      return TipoJSON::Texto;
    case Clase::Objeto:
    case Clase::ObjetoAparte:
      return TipoJSON::Objeto;
    case Clase::Lista:
    case Clase::ListaAparte:
      return TipoJSON::Lista;
  }
  return TipoJSON::Vacio;
}

bool ValorJSON::Logico() const {
  if (Tipo() != TipoJSON::Logico) TypeMismatch();
  return detalle::ClaseDe(nodo_) == Clase::Verdadero;
}

Decimal ValorJSON::Numero() const {
  if (Tipo() != TipoJSON::Numero) TypeMismatch();
  // A packed number has no document behind it when it was built from a Decimal, so doc_ may be
  // used only for the other class.
  if (detalle::ClaseDe(nodo_) == Clase::Numero) return detalle::DecimalJunto(nodo_);
  return doc_->NumeroDe(nodo_);
}

QString ValorJSON::Texto() const {
  if (Tipo() != TipoJSON::Texto) TypeMismatch();
  // A text node without a document reads as empty instead of dereferencing null.
  if (!doc_) return {};
  return doc_->Vista(nodo_).toString();
}

ObjetoJSON ValorJSON::Objeto() const {
  if (!EsObjeto()) ObjectRequired();
  return ObjetoJSON(doc_, nodo_);
}

ListaJSON ValorJSON::Lista() const {
  if (!EsLista()) ObjectRequired();
  return ListaJSON(doc_, nodo_);
}

QString ValorJSON::ComoTexto() const {
  switch (Tipo()) {
    case TipoJSON::Vacio:
      return {};
    case TipoJSON::Nulo:
      throw basic::RuntimeError(94, "Invalid use of Null");
    case TipoJSON::Logico:
      return Logico() ? QStringLiteral("True") : QStringLiteral("False");
    case TipoJSON::Numero:
      return QString::fromStdString(Numero().ToString());
    case TipoJSON::Texto:
      return Texto();
    default:
      // TypeMismatch does not return, so this branch needs no value.
      TypeMismatch();
  }
}

std::string ValorJSON::Utf8() const { return ComoTexto().toStdString(); }

bool ValorJSON::ComoLogico() const {
  switch (Tipo()) {
    case TipoJSON::Vacio:
      return false;
    case TipoJSON::Logico:
      return Logico();
    case TipoJSON::Numero:
      return Numero().ToBool();
    case TipoJSON::Nulo:
      throw basic::RuntimeError(94, "Invalid use of Null");
    case TipoJSON::Texto: {
      // The two words are tried first, in any case and with outer blanks dropped, so " TRUE " is
      // true; other text has to go through the decimal parser.
      const QString t = Texto().trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
      if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
      return Decimal::Parse(std::u16string_view(reinterpret_cast<const char16_t*>(t.utf16()),
                                                static_cast<std::size_t>(t.size())))
          .ToBool();
    }
    default:
      TypeMismatch();
  }
}

namespace {
// Common step of ComoLong and ComoMoneda. True counts as -1, and the empty value as a default
// Decimal. Unlike in ComoLogico, the words "true" and "false" get no special treatment here: text
// goes straight to the parser.
Decimal ComoDecimal(const ValorJSON& v) {
  switch (v.Tipo()) {
    case TipoJSON::Vacio:
      return Decimal();
    case TipoJSON::Logico:
      return Decimal::FromInt(v.Logico() ? -1 : 0);
    case TipoJSON::Numero:
      return v.Numero();
    case TipoJSON::Nulo:
      throw basic::RuntimeError(94, "Invalid use of Null");
    case TipoJSON::Texto: {
      const QString t = v.Texto().trimmed();
      return Decimal::Parse(std::u16string_view(reinterpret_cast<const char16_t*>(t.utf16()),
                                                static_cast<std::size_t>(t.size())));
    }
    default:
      TypeMismatch();
  }
}
}  // namespace

int32_t ValorJSON::ComoLong() const { return ComoDecimal(*this).ToLong(); }

basic::Currency ValorJSON::ComoMoneda() const { return ComoDecimal(*this).ToCurrency(); }

ValorJSON ValorJSON::operator[](const char* key) const {
  char16_t wide[64];
  std::size_t n = 0;
  for (; key[n] != '\0'; ++n) {
    // Reached only by a key of more than 64 bytes; one of exactly 64 fills the buffer and ends the
    // loop, as no terminator is stored.
    if (n == std::size(wide)) return (*this)[QString::fromUtf8(key)];
    wide[n] = static_cast<unsigned char>(key[n]);
  }
  return (*this)[QStringView(wide, static_cast<qsizetype>(n))];
}

ValorJSON ValorJSON::operator[](QStringView key) const {
  // Returning the empty value lets look-ups be chained: in v["a"]["b"], a missing "a" makes the
  // second step empty too. It also keeps the constructor below from being given a null document.
  if (!EsObjeto()) return {};
  return ObjetoJSON(doc_, nodo_).Item(key);
}

// Members lie as alternating key and value nodes, so member i has its key at primero_ + 2i and its
// value one further: with primero_ 10, member 3 is at 16 and 17. The body must use doc_, as
// documento has already been moved from.
ObjetoJSON::ObjetoJSON(std::shared_ptr<const detalle::Documento> documento, uint64_t nodo)
    : doc_(std::move(documento)) {
  const auto [primero, cuenta] = doc_->Miembros(nodo);
  primero_ = primero;
  cuenta_ = static_cast<int>(cuenta);
}

QStringView ObjetoJSON::Clave(int i) const {
  return doc_->Vista(doc_->nodos[primero_ + 2 * static_cast<uint64_t>(i)]);
}

// Objects are small, and are looked up a few times each: a scan does.
int ObjetoJSON::Buscar(QStringView key) const {
  // Goes in reading order and stops at the first equal key. With no members doc_ is not touched,
  // so a default-built object can be searched.
  for (int i = 0; i < cuenta_; ++i)
    if (Clave(i) == key) return i;
  return -1;
}

ValorJSON ObjetoJSON::Item(QStringView key) const {
  const int i = Buscar(key);
  // An absent key gives Vacio, while a member whose value is null gives Nulo, so callers can tell
  // them apart.
  if (i < 0) return {};
  return ValorJSON(doc_, doc_->nodos[primero_ + 2 * static_cast<uint64_t>(i) + 1]);
}

// Does not check i, which must lie from 0 to Count() - 1; Recorrido keeps to that range. The key
// is copied, so the pair's text does not depend on the document.
ObjetoJSON::Miembro ObjetoJSON::En(int i) const {
  return {Clave(i).toString(),
          ValorJSON(doc_, doc_->nodos[primero_ + 2 * static_cast<uint64_t>(i) + 1])};
}

std::vector<QString> ObjetoJSON::Keys() const {
  std::vector<QString> keys;
  keys.reserve(static_cast<std::size_t>(cuenta_));
  for (int i = 0; i < cuenta_; ++i) keys.push_back(Clave(i).toString());
  return keys;
}

// A list has one node per member, so position i is simply primero_ + i, without the doubling used
// for objects.
ListaJSON::ListaJSON(std::shared_ptr<const detalle::Documento> documento, uint64_t nodo)
    : doc_(std::move(documento)) {
  const auto [primero, cuenta] = doc_->Miembros(nodo);
  primero_ = primero;
  cuenta_ = static_cast<int>(cuenta);
}

ValorJSON ListaJSON::En(int i) const {
  return ValorJSON(doc_, doc_->nodos[primero_ + static_cast<uint64_t>(i)]);
}

ValorJSON ListaJSON::Item(int posicion) const {
  // Checked here because En trusts its index; position 1 becomes index 0.
  if (posicion < 1 || posicion > Count()) throw basic::RuntimeError(9, "Subscript out of range");
  return En(posicion - 1);
}

}  // namespace json
