#include "productinfo/json/valor_json.h"

#include "platform/basic/runtime_error.h"

namespace json {

namespace {

constexpr int kScanLimit = 8;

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

const ValorJSON& ValorJSON::operator[](const QString& key) const {
  if (auto* o = std::get_if<std::shared_ptr<ObjetoJSON>>(&v_)) return (*o)->Item(key);
  return Vacio();
}

int ObjetoJSON::Buscar(const QString& key) const {
  if (miembros_.size() <= kScanLimit) {
    for (std::size_t i = 0; i < miembros_.size(); ++i)
      if (miembros_[i].first == key) return static_cast<int>(i);
    return -1;
  }
  return indice_.value(key, -1);
}

const ValorJSON& ObjetoJSON::Item(const QString& key) const {
  const int i = Buscar(key);
  return i < 0 ? Vacio() : miembros_[static_cast<std::size_t>(i)].second;
}

void ObjetoJSON::Add(QString key, ValorJSON valor) {
  if (Buscar(key) >= 0)
    throw basic::RuntimeError(457,
                              "This key is already associated with an element of this collection");
  miembros_.emplace_back(std::move(key), std::move(valor));
  if (miembros_.size() == kScanLimit + 1) {
    indice_.reserve(32);
    for (std::size_t i = 0; i < miembros_.size(); ++i)
      indice_.insert(miembros_[i].first, static_cast<int>(i));
  } else if (miembros_.size() > kScanLimit + 1) {
    indice_.insert(miembros_.back().first, static_cast<int>(miembros_.size() - 1));
  }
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
