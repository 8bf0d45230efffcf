#include "productinfo/json/json.h"

#include <array>
#include <memory>
#include <optional>

#include "platform/basic/runtime_error.h"

namespace json {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

bool EsNumero(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

// A member failure: the description of the error that stopped a container.
struct Fallo {
  QString descripcion;
};

class Lector {
 public:
  explicit Lector(const QString& texto)
      : texto_(texto), p_(reinterpret_cast<const char16_t*>(texto.utf16())), n_(texto.size()) {}

  ValorJSON Raiz() {
    SaltarEspacios();
    if (i_ < n_ && p_[i_] == u'{') return LeerObjeto();
    if (i_ < n_ && p_[i_] == u'[') return LeerLista();
    errores_ = QStringLiteral("Invalid JSON");
    return {};
  }

  QString TomarErrores() { return std::move(errores_); }

 private:
  // Positions in messages count from 1.
  QString Posicion() const { return QString::number(i_ + 1); }

  void Linea(const QString& linea) {
    if (errores_.size() >= kMaxErrores) return;
    errores_ += linea;
    errores_ += QStringLiteral("\r\n");
    if (errores_.size() > kMaxErrores) errores_.truncate(kMaxErrores);
  }

  // The text from the current position, cut at the excerpt limit.
  QString Resto() const {
    const qsizetype desde = std::min(i_, n_);
    if (n_ - desde <= kMaxExtracto) return texto_.mid(desde);
    return texto_.mid(desde, kMaxExtracto) + QStringLiteral("...");
  }
  QString Siguientes20() const { return i_ < n_ ? texto_.mid(i_, 20) : QString(); }
  QString Ultimos20() const { return texto_.right(20); }

  void SaltarEspacios() {
    while (i_ < n_) {
      const char16_t c = p_[i_];
      if (c == u' ' || c == u'\t' || c == kCr || c == kLf || c == u'(' || c == u')') {
        ++i_;
      } else if (c == u'/' && i_ + 1 < n_ && p_[i_ + 1] == u'/') {
        i_ += 2;
        while (i_ < n_ && p_[i_] != kCr && p_[i_] != kLf) ++i_;
      } else if (c == u'/' && i_ + 1 < n_ && p_[i_ + 1] == u'*') {
        i_ += 2;
        while (i_ < n_ && !(p_[i_] == u'*' && i_ + 1 < n_ && p_[i_ + 1] == u'/')) ++i_;
        i_ = std::min(i_ + 2, n_);
      } else if (c == u'/' || c == u'*') {
        ++i_;  // a lone "/" or "*" between tokens
      } else {
        return;
      }
    }
  }

  // Depth guard: the container refuses to open inside kMaxProfundidad others.
  bool Entrar() {
    if (profundidad_ >= kMaxProfundidad) {
      Linea(QStringLiteral("Nesting too deep at position ") + Posicion());
      fallo_ = Fallo{QStringLiteral("Nesting too deep")};
      return false;
    }
    ++profundidad_;
    return true;
  }

  // The head of each turn of a container's loop: false when the container
  // ends, at its closing character or at the end of the text (with its line).
  // Commas are optional.
  bool OtroMiembro(char16_t cierre) {
    SaltarEspacios();
    if (i_ < n_ && p_[i_] == cierre) {
      ++i_;
      return false;
    }
    if (i_ < n_ && p_[i_] == u',') {
      ++i_;
      SaltarEspacios();
    } else if (i_ >= n_) {
      Linea(QStringLiteral("Missing '") + QChar(cierre) + QStringLiteral("': ") + Ultimos20());
      return false;
    }
    return true;
  }

  ValorJSON LeerObjeto() {
    auto objeto = std::make_shared<ObjetoJSON>();
    objeto->Reservar(8);
    SaltarEspacios();
    if (i_ >= n_ || p_[i_] != u'{') {
      Linea(QStringLiteral("Invalid Object at position ") + Posicion() + QStringLiteral(" : ") +
            Resto());
      return ValorJSON(std::move(objeto));
    }
    if (!Entrar()) return {};
    ++i_;
    while (OtroMiembro(u'}')) {
      QString clave = LeerClave();
      ValorJSON valor = LeerValor();
      if (fallo_) {
        // The failed container's partial contents are kept; a failed scalar is not.
        if (valor.EsContenedor() && !objeto->Exists(clave)) objeto->Add(clave, valor);
        Linea(fallo_->descripcion + QStringLiteral(": ") + clave);
        break;
      }
      try {
        objeto->Add(clave, std::move(valor));
      } catch (const basic::RuntimeError& e) {
        fallo_ = Fallo{QString::fromStdString(e.Description())};
        Linea(fallo_->descripcion + QStringLiteral(": ") + clave);
        break;
      }
    }
    --profundidad_;
    literal_fallido_ = false;
    return ValorJSON(std::move(objeto));
  }

  ValorJSON LeerLista() {
    auto lista = std::make_shared<ListaJSON>();
    SaltarEspacios();
    if (i_ >= n_ || p_[i_] != u'[') {
      Linea(QStringLiteral("Invalid Array at position ") + Posicion() + QStringLiteral(" : ") +
            Siguientes20());
      return ValorJSON(std::move(lista));
    }
    if (!Entrar()) return {};
    ++i_;
    while (OtroMiembro(u']')) {
      ValorJSON valor = LeerValor();
      if (fallo_) {
        if (valor.EsContenedor()) lista->Add(std::move(valor));
        Linea(fallo_->descripcion + QStringLiteral(": ") + Siguientes20());
        break;
      }
      const bool nulo = valor.EsVacio();
      lista->Add(std::move(valor));
      if (literal_fallido_) {
        // A bad literal does not move the position: the list stops here, and
        // so do the containers around it.
        literal_fallido_ = false;
        fallo_ =
            Fallo{nulo ? QStringLiteral("Invalid null value") : QStringLiteral("Invalid Boolean")};
        --profundidad_;
        return ValorJSON(std::move(lista));
      }
    }
    --profundidad_;
    return ValorJSON(std::move(lista));
  }

  ValorJSON LeerValor() {
    SaltarEspacios();
    const char16_t c = i_ < n_ ? p_[i_] : u'\0';
    switch (c) {
      case u'{':
        return LeerObjeto();
      case u'[':
        return LeerLista();
      case u'"':
      case u'\'':
        return ValorJSON(LeerCadena());
      case u't':
      case u'f':
        return LeerLogico();
      case u'n':
        return LeerNulo();
      default:
        return LeerNumero();
    }
  }

  // A long string gets its room at once instead of growing by doubling: a
  // buffer grown past the allocator's reuse limit would be fresh memory on
  // every reading.
  static constexpr qsizetype kLargo = 4096;
  void Reservar(QString& s, char16_t comilla) const {
    qsizetype j = i_;
    while (j < n_ && p_[j] != comilla) j += p_[j] == u'\\' ? 2 : 1;
    s.reserve(s.size() + std::min(j, n_) - i_);
  }

  QString LeerCadena() {
    SaltarEspacios();
    const char16_t comilla = p_[i_++];
    QString s;
    bool reservada = false;
    while (i_ < n_) {
      // A run of plain characters is copied in one piece.
      qsizetype j = i_;
      while (j < n_ && p_[j] != comilla && p_[j] != u'\\') ++j;
      if (j > i_) s.append(reinterpret_cast<const QChar*>(p_ + i_), j - i_);
      i_ = j;
      if (i_ >= n_) break;
      if (!reservada && s.size() >= kLargo) {
        Reservar(s, comilla);
        reservada = true;
      }
      if (p_[i_] == comilla) {
        ++i_;
        return s;
      }
      ++i_;  // the backslash
      if (i_ >= n_) break;
      const char16_t e = p_[i_];
      switch (e) {
        case u'"':
        case u'\\':
        case u'/':
        case u'\'':
          s.append(QChar(e));
          ++i_;
          break;
        case u'b':
          s.append(QChar(8));
          ++i_;
          break;
        case u'f':
          s.append(QChar(12));
          ++i_;
          break;
        case u'n':
          s.append(QChar(10));
          ++i_;
          break;
        case u'r':
          s.append(QChar(13));
          ++i_;
          break;
        case u't':
          s.append(QChar(9));
          ++i_;
          break;
        case u'u': {
          // The next four characters, whatever they are: their leading
          // hexadecimal digits give the code (none gives 0).
          unsigned code = 0;
          for (qsizetype k = i_ + 1; k < i_ + 5 && k < n_; ++k) {
            const char16_t h = p_[k];
            int d = -1;
            if (h >= u'0' && h <= u'9')
              d = h - u'0';
            else if (h >= u'a' && h <= u'f')
              d = h - u'a' + 10;
            else if (h >= u'A' && h <= u'F')
              d = h - u'A' + 10;
            if (d < 0) break;
            code = code * 16 + static_cast<unsigned>(d);
          }
          s.append(QChar(static_cast<char16_t>(code)));
          i_ += 5;
          break;
        }
        default:
          break;  // the backslash is dropped; the character is read again
      }
    }
    i_ = std::min(i_, n_);
    return s;
  }

  ValorJSON LeerNumero() {
    SaltarEspacios();
    qsizetype j = i_;
    while (j < n_ && EsNumero(p_[j])) ++j;
    const qsizetype desde = i_;
    i_ = j;
    if (j >= n_) return {};  // a run that reaches the end is not converted
    try {
      return ValorJSON(
          Decimal::Parse(std::u16string_view(p_ + desde, static_cast<std::size_t>(j - desde))));
    } catch (const basic::RuntimeError& e) {
      fallo_ = Fallo{QString::fromStdString(e.Description())};
      return {};
    }
  }

  bool Es(const char16_t* literal, qsizetype len) const {
    if (n_ - i_ < len) return false;
    for (qsizetype k = 0; k < len; ++k)
      if (p_[i_ + k] != literal[k]) return false;
    return true;
  }

  ValorJSON LeerLogico() {
    SaltarEspacios();
    if (Es(u"true", 4)) {
      i_ += 4;
      return ValorJSON(true);
    }
    if (Es(u"false", 5)) {
      i_ += 5;
      return ValorJSON(false);
    }
    Linea(QStringLiteral("Invalid Boolean at position ") + Posicion() + QStringLiteral(" : ") +
          Resto());
    literal_fallido_ = true;
    return ValorJSON(false);
  }

  ValorJSON LeerNulo() {
    SaltarEspacios();
    if (Es(u"null", 4)) {
      i_ += 4;
      return ValorJSON::Nulo();
    }
    Linea(QStringLiteral("Invalid null value at position ") + Posicion() + QStringLiteral(" : ") +
          Resto());
    literal_fallido_ = true;
    return {};
  }

  // A key as it is read: while it is one run of the text it is only a view;
  // a key met before is then shared instead of allocated again.
  class Clave {
   public:
    void Agregar(const char16_t* p, qsizetype n) {
      if (texto_.isEmpty() && vista_.isNull()) {
        vista_ = QStringView(p, n);
        return;
      }
      Materializar();
      texto_.append(reinterpret_cast<const QChar*>(p), n);
    }
    void Materializar() {
      if (vista_.isNull()) return;
      texto_ = vista_.toString();
      vista_ = QStringView();
    }
    QString Final(std::array<QString, 128>& vistas) {
      if (vista_.isNull()) return std::move(texto_);
      QString& cached = vistas[qHash(vista_) & (vistas.size() - 1)];
      if (cached != vista_) cached = vista_.toString();
      return cached;
    }

   private:
    QString texto_;
    QStringView vista_;
  };

  static bool EsBlanco(char16_t c) { return c == u' ' || c == u'\t' || c == kCr || c == kLf; }

  QString LeerClave() {
    SaltarEspacios();
    literal_fallido_ = false;
    bool dobles = false;
    bool simples = false;
    Clave clave;
    while (i_ < n_) {
      const char16_t c = p_[i_];
      if (c == u'"' || c == u'\'') {
        bool& flag = c == u'"' ? dobles : simples;
        flag = !flag;
        ++i_;
        if (!flag) {
          SaltarEspacios();
          if (i_ >= n_ || p_[i_] != u':') {
            QString leida = clave.Final(claves_);
            Linea(QStringLiteral("Invalid Key at position ") + Posicion() + QStringLiteral(" : ") +
                  leida);
            return leida;
          }
        }
      } else if (c == u':') {
        ++i_;
        if (!dobles && !simples) return clave.Final(claves_);
        clave.Agregar(p_ + i_ - 1, 1);
      } else if (EsBlanco(c)) {
        ++i_;  // blanks are dropped from keys, inside quotes too
      } else {
        qsizetype j = i_ + 1;
        while (j < n_ && p_[j] != u'"' && p_[j] != u'\'' && p_[j] != u':' && !EsBlanco(p_[j])) ++j;
        clave.Agregar(p_ + i_, j - i_);
        i_ = j;
      }
    }
    return clave.Final(claves_);
  }

  const QString& texto_;
  const char16_t* p_;
  qsizetype n_;
  qsizetype i_ = 0;
  int profundidad_ = 0;
  std::optional<Fallo> fallo_;
  bool literal_fallido_ = false;
  QString errores_;
  std::array<QString, 128> claves_;  // keys met, shared by later objects
};

thread_local QString g_errores;

QString Decodificar(std::string_view utf8) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

LecturaJSON LeerJSON(const QString& texto) {
  Lector lector(texto);
  LecturaJSON r;
  r.raiz = lector.Raiz();
  r.errores = lector.TomarErrores();
  return r;
}

LecturaJSON LeerJSON(std::string_view utf8) { return LeerJSON(Decodificar(utf8)); }

ValorJSON ParsearJSON(const QString& texto) {
  LecturaJSON r = LeerJSON(texto);
  g_errores = std::move(r.errores);
  return std::move(r.raiz);
}

ValorJSON ParsearJSON(std::string_view utf8) { return ParsearJSON(Decodificar(utf8)); }

QString ObtenerErroresJSON() { return g_errores; }

}  // namespace json
