#include "productinfo/json/valor_json.h"

#include <algorithm>
#include <iterator>

#include "platform/basic/runtime_error.h"

namespace json {

namespace {

constexpr std::size_t kScanLimit = 8;

[[noreturn]] void TypeMismatch() {
  throw basic::RuntimeError(basic::err::kTypeMismatch, "Type mismatch");
}
[[noreturn]] void ObjectRequired() { throw basic::RuntimeError(424, "Object required"); }

const ValorJSON& Vacio() {
  static const ValorJSON vacio;
  return vacio;
}

}  // namespace

ValorJSON ValorJSON::Nulo() {
  ValorJSON v;
  v.v_ = NuloT{};
  return v;
}

bool ValorJSON::Logico() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  TypeMismatch();
}

const Decimal& ValorJSON::Numero() const {
  if (auto* d = std::get_if<Decimal>(&v_)) return *d;
  TypeMismatch();
}

const QString& ValorJSON::Texto() const {
  if (auto* s = std::get_if<QString>(&v_)) return *s;
  TypeMismatch();
}

ObjetoJSON& ValorJSON::Objeto() const {
  if (auto* o = std::get_if<std::shared_ptr<ObjetoJSON>>(&v_)) return **o;
  ObjectRequired();
}

ListaJSON& ValorJSON::Lista() const {
  if (auto* l = std::get_if<std::shared_ptr<ListaJSON>>(&v_)) return **l;
  ObjectRequired();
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

const ValorJSON& ValorJSON::operator[](const char* key) const {
  char16_t wide[64];
  std::size_t n = 0;
  for (; key[n] != '\0'; ++n) {
    if (n == std::size(wide)) return (*this)[QString::fromUtf8(key)];
    wide[n] = static_cast<unsigned char>(key[n]);
  }
  return (*this)[QStringView(wide, static_cast<qsizetype>(n))];
}

const ValorJSON& ValorJSON::operator[](QStringView key) const {
  if (auto* o = std::get_if<std::shared_ptr<ObjetoJSON>>(&v_)) return (*o)->Item(key);
  return Vacio();
}

namespace {
uint32_t Hash(QStringView key) { return static_cast<uint32_t>(qHash(key)); }
}  // namespace

int ObjetoJSON::Buscar(QStringView key, uint32_t hash) const {
  if (indice_.empty()) {
    for (std::size_t i = 0; i < miembros_.size(); ++i)
      if (miembros_[i].first == key) return static_cast<int>(i);
    return -1;
  }
  const std::size_t mask = indice_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = indice_[i];
    if (slot == 0) return -1;
    const auto posicion = static_cast<uint32_t>(slot) - 1;
    if (static_cast<uint32_t>(slot >> 32) == hash && miembros_[posicion].first == key)
      return static_cast<int>(posicion);
  }
}

void ObjetoJSON::Indexar(uint32_t hash, std::size_t posicion) {
  const std::size_t mask = indice_.size() - 1;
  std::size_t i = hash & mask;
  while (indice_[i] != 0) i = (i + 1) & mask;
  indice_[i] = (uint64_t{hash} << 32) | (posicion + 1);
}

const ValorJSON& ObjetoJSON::Item(QStringView key) const {
  const int i = Buscar(key, indice_.empty() ? 0 : Hash(key));
  return i < 0 ? Vacio() : miembros_[static_cast<std::size_t>(i)].second;
}

bool ObjetoJSON::Exists(QStringView key) const {
  return Buscar(key, indice_.empty() ? 0 : Hash(key)) >= 0;
}

void ObjetoJSON::Add(QString key, ValorJSON valor) {
  const bool indexed = !indice_.empty() || miembros_.size() >= kScanLimit;
  const uint32_t hash = indexed ? Hash(key) : 0;
  if (Buscar(key, hash) >= 0)
    throw basic::RuntimeError(457,
                              "This key is already associated with an element of this collection");
  miembros_.emplace_back(std::move(key), std::move(valor));
  if (!indexed) return;
  if (miembros_.size() * 2 > indice_.size()) {
    // Grow (or build) the index from the members' keys.
    std::vector<uint64_t> old = std::move(indice_);
    indice_.assign(std::max<std::size_t>(32, old.size() * 2), 0);
    if (old.empty()) {
      for (std::size_t i = 0; i + 1 < miembros_.size(); ++i) Indexar(Hash(miembros_[i].first), i);
    } else {
      for (uint64_t slot : old)
        if (slot) Indexar(static_cast<uint32_t>(slot >> 32), static_cast<uint32_t>(slot) - 1);
    }
  }
  Indexar(hash, miembros_.size() - 1);
}

std::vector<QString> ObjetoJSON::Keys() const {
  std::vector<QString> keys;
  keys.reserve(miembros_.size());
  for (const auto& m : miembros_) keys.push_back(m.first);
  return keys;
}

const ValorJSON& ListaJSON::Item(int posicion) const {
  if (posicion < 1 || posicion > Count()) throw basic::RuntimeError(9, "Subscript out of range");
  return miembros_[static_cast<std::size_t>(posicion - 1)];
}

}  // namespace json
