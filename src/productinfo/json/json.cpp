#include "productinfo/json/json.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/basic/runtime_error.h"
#include "productinfo/json/documento.h"

namespace json {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

bool EsNumero(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

using detalle::Nodo;

// A member failure: the description of the error that stopped a container.
struct Fallo {
  QString descripcion;
};

const QString kClaveRepetida =
    QStringLiteral("This key is already associated with an element of this collection");

// The reader builds the values of one reading (detalle::Documento). The
// members of the containers being read wait on a stack; when a container
// closes, its members move from the stack to the reading's nodes, where they
// stay together. Texts are runs of the text read: one with escapes is
// written over its own source as it is read (what it becomes is never longer
// than what it was written with), and only the characters still ahead of the
// reader are ever quoted in an error line, besides the last 20 of the whole
// text, kept aside at the start.
class Lector {
 public:
  explicit Lector(QString texto) : doc_(std::make_shared<detalle::Documento>()) {
    doc_->fuente = std::move(texto);
    p_ = reinterpret_cast<const char16_t*>(doc_->fuente.constData());
    n_ = doc_->fuente.size();
    ultimos20_ = doc_->fuente.right(20);
  }

  ValorJSON Raiz() {
    SaltarEspacios();
    Nodo raiz = detalle::kVacio;
    if (i_ < n_ && p_[i_] == u'{') {
      raiz = LeerObjeto();
    } else if (i_ < n_ && p_[i_] == u'[') {
      raiz = LeerLista();
    } else {
      errores_ = QStringLiteral("Invalid JSON");
      return {};
    }
    return ValorJSON(std::move(doc_), raiz);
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
  void Linea(const QString& descripcion, QStringView cual) {
    QString linea = descripcion;
    linea += QStringLiteral(": ");
    linea += cual;
    Linea(linea);
  }

  // The text from the current position, cut at the excerpt limit.
  QString Resto() const {
    const qsizetype desde = std::min(i_, n_);
    if (n_ - desde <= kMaxExtracto) return Tramo(desde, n_ - desde);
    return Tramo(desde, kMaxExtracto) + QStringLiteral("...");
  }
  QString Siguientes20() const {
    return i_ < n_ ? Tramo(i_, std::min<qsizetype>(20, n_ - i_)) : QString();
  }
  QString Tramo(qsizetype desde, qsizetype largo) const {
    return QString(reinterpret_cast<const QChar*>(p_ + desde), largo);
  }

  // The text is written over only where it has been read.
  char16_t* Escribible() {
    if (escritura_ == nullptr) {
      escritura_ = reinterpret_cast<char16_t*>(doc_->fuente.data());
      p_ = escritura_;
    }
    return escritura_;
  }
  // Carries the run [desde, desde + largo) down to `a` (a <= desde).
  void Bajar(qsizetype a, qsizetype desde, qsizetype largo) {
    if (a == desde || largo == 0) return;
    char16_t* w = Escribible();
    std::memmove(w + a, w + desde, static_cast<std::size_t>(largo) * sizeof(char16_t));
  }

  QStringView Vista(Nodo texto) const { return doc_->Vista(texto); }

  Nodo Cerrar(bool objeto, std::size_t base) {
    const std::size_t primero = doc_->nodos.size();
    const std::size_t miembros = pila_.size() - base;
    pila_.MoverCola(doc_->nodos, base);
    return doc_->Contenedor(objeto, primero, objeto ? miembros / 2 : miembros);
  }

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
      Linea(QStringLiteral("Missing '") + QChar(cierre) + QStringLiteral("': ") + ultimos20_);
      return false;
    }
    return true;
  }

  // The keys of the object being read, to refuse a key met before in it. A
  // few are scanned; past that they are chained by hash, the chains rebuilt
  // over twice the heads as the object grows: the heads grow in place, and no
  // second table is ever built beside the first. Each link keeps its key's
  // hash, so that a chain is walked without reading the keys.
  class Claves {
   public:
    Claves(const Lector& lector, std::size_t base) : lector_(lector), base_(base) {}

    // FNV-1a over the 16-bit units, folded: keys are short.
    static uint32_t Hash(QStringView clave) {
      uint64_t h = 0xcbf29ce484222325u;
      for (QChar c : clave) h = (h ^ c.unicode()) * 0x100000001b3u;
      return static_cast<uint32_t>(h ^ (h >> 32));
    }

    // Asks for the chain of that hash ahead of its use, while the member's
    // value is read: in a large object it is far in memory.
    void Anticipar(uint32_t hash) const {
      if (!cabezas_.empty()) __builtin_prefetch(&cabezas_[hash & (cabezas_.size() - 1)]);
    }

    bool Contiene(QStringView clave, uint32_t hash) const {
      if (cabezas_.empty()) {
        for (uint32_t m = 0; m < cuenta_; ++m)
          if (Clave(m) == clave) return true;
        return false;
      }
      for (uint32_t m = cabezas_[hash & (cabezas_.size() - 1)]; m != 0;
           m = enlaces_[m - 1].siguiente)
        if (enlaces_[m - 1].hash == hash && Clave(m - 1) == clave) return true;
      return false;
    }

    // The member just put on the stack, of a key of that hash.
    void Agregar(uint32_t hash) {
      ++cuenta_;
      if (cabezas_.empty()) {
        if (cuenta_ <= kEscaneo) return;
        for (uint32_t m = 0; m + 1 < cuenta_; ++m) enlaces_.push_back({Hash(Clave(m)), 0});
        enlaces_.push_back({hash, 0});
        cabezas_.Crecer(4 * kEscaneo, 0);
        Reencadenar();
        return;
      }
      enlaces_.push_back({hash, 0});
      if (cuenta_ > cabezas_.size()) {
        cabezas_.Crecer(cabezas_.size(), 0);
        Reencadenar();
        return;
      }
      Encadenar(cuenta_ - 1);
    }

   private:
    static constexpr uint32_t kEscaneo = 8;

    struct Enlace {
      uint32_t hash;
      uint32_t siguiente;  // the next member's position + 1; 0 ends the chain
    };

    QStringView Clave(uint32_t m) const {
      return lector_.Vista(lector_.pila_[base_ + 2 * static_cast<std::size_t>(m)]);
    }
    void Encadenar(uint32_t m) {
      uint32_t& cabeza = cabezas_[enlaces_[m].hash & (cabezas_.size() - 1)];
      enlaces_[m].siguiente = cabeza;
      cabeza = m + 1;
    }
    void Reencadenar() {
      constexpr uint32_t kAdelanto = 16;
      for (std::size_t c = 0; c < cabezas_.size(); ++c) cabezas_[c] = 0;
      for (uint32_t m = 0; m < cuenta_; ++m) {
        if (m + kAdelanto < cuenta_)
          __builtin_prefetch(&cabezas_[enlaces_[m + kAdelanto].hash & (cabezas_.size() - 1)], 1);
        Encadenar(m);
      }
    }

    const Lector& lector_;
    std::size_t base_;
    uint32_t cuenta_ = 0;
    detalle::Tramos<uint32_t, 12> cabezas_;  // a member's position + 1; 0 is none
    detalle::Tramos<Enlace, 11> enlaces_;    // by member
  };

  Nodo LeerObjeto() {
    SaltarEspacios();
    if (i_ >= n_ || p_[i_] != u'{') {
      Linea(QStringLiteral("Invalid Object at position ") + Posicion() + QStringLiteral(" : ") +
            Resto());
      return doc_->Contenedor(true, 0, 0);
    }
    if (!Entrar()) return detalle::kVacio;
    ++i_;
    const std::size_t base = pila_.size();
    LeerMiembros(base);
    --profundidad_;
    literal_fallido_ = false;
    return Cerrar(true, base);
  }

  // The members of an object onto the stack; the keys read are let go before
  // the members move.
  void LeerMiembros(std::size_t base) {
    Claves claves(*this, base);
    while (OtroMiembro(u'}')) {
      const Nodo clave = LeerClave();
      const uint32_t hash = Claves::Hash(Vista(clave));
      claves.Anticipar(hash);
      const Nodo valor = LeerValor();
      const QStringView texto = Vista(clave);
      if (fallo_) {
        // The failed container's partial contents are kept; a failed scalar is not.
        if (detalle::EsContenedor(valor) && !claves.Contiene(texto, hash)) {
          pila_.push_back(clave);
          pila_.push_back(valor);
        }
        Linea(fallo_->descripcion, texto);
        break;
      }
      if (claves.Contiene(texto, hash)) {
        fallo_ = Fallo{kClaveRepetida};
        Linea(fallo_->descripcion, texto);
        break;
      }
      pila_.push_back(clave);
      pila_.push_back(valor);
      claves.Agregar(hash);
    }
  }

  Nodo LeerLista() {
    SaltarEspacios();
    if (i_ >= n_ || p_[i_] != u'[') {
      Linea(QStringLiteral("Invalid Array at position ") + Posicion() + QStringLiteral(" : ") +
            Siguientes20());
      return doc_->Contenedor(false, 0, 0);
    }
    if (!Entrar()) return detalle::kVacio;
    ++i_;
    const std::size_t base = pila_.size();
    while (OtroMiembro(u']')) {
      const Nodo valor = LeerValor();
      if (fallo_) {
        if (detalle::EsContenedor(valor)) pila_.push_back(valor);
        Linea(fallo_->descripcion, QStringView(Siguientes20()));
        break;
      }
      pila_.push_back(valor);
      if (literal_fallido_) {
        // A bad literal does not move the position: the list stops here, and
        // so do the containers around it.
        literal_fallido_ = false;
        fallo_ = Fallo{valor == detalle::kVacio ? QStringLiteral("Invalid null value")
                                                : QStringLiteral("Invalid Boolean")};
        break;
      }
    }
    --profundidad_;
    return Cerrar(false, base);
  }

  Nodo LeerValor() {
    SaltarEspacios();
    const char16_t c = i_ < n_ ? p_[i_] : u'\0';
    switch (c) {
      case u'{':
        return LeerObjeto();
      case u'[':
        return LeerLista();
      case u'"':
      case u'\'':
        return LeerCadena();
      case u't':
      case u'f':
        return LeerLogico();
      case u'n':
        return LeerNulo();
      default:
        return LeerNumero();
    }
  }

  Nodo LeerCadena() {
    SaltarEspacios();
    const char16_t comilla = p_[i_++];
    const qsizetype inicio = i_;
    qsizetype fin = i_;  // the end of the text collected, over its own source
    auto Poner = [&](char16_t c) {
      Escribible()[fin++] = c;
      ++i_;
    };
    while (i_ < n_) {
      // A run of plain characters is taken in one piece.
      qsizetype j = i_;
      while (j < n_ && p_[j] != comilla && p_[j] != u'\\') ++j;
      Bajar(fin, i_, j - i_);
      fin += j - i_;
      i_ = j;
      if (i_ >= n_) break;
      if (p_[i_] == comilla) {
        ++i_;
        return doc_->Texto(static_cast<std::size_t>(inicio),
                           static_cast<std::size_t>(fin - inicio));
      }
      ++i_;  // the backslash
      if (i_ >= n_) break;
      const char16_t e = p_[i_];
      switch (e) {
        case u'"':
        case u'\\':
        case u'/':
        case u'\'':
          Poner(e);
          break;
        case u'b':
          Poner(8);
          break;
        case u'f':
          Poner(12);
          break;
        case u'n':
          Poner(10);
          break;
        case u'r':
          Poner(13);
          break;
        case u't':
          Poner(9);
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
          Poner(static_cast<char16_t>(code));
          i_ += 4;
          break;
        }
        default:
          break;  // the backslash is dropped; the character is read again
      }
    }
    i_ = std::min(i_, n_);
    return doc_->Texto(static_cast<std::size_t>(inicio), static_cast<std::size_t>(fin - inicio));
  }

  Nodo LeerNumero() {
    SaltarEspacios();
    qsizetype j = i_;
    while (j < n_ && EsNumero(p_[j])) ++j;
    const qsizetype desde = i_;
    i_ = j;
    if (j >= n_) return detalle::kVacio;  // a run that reaches the end is not converted
    try {
      return doc_->Numero(
          Decimal::Parse(std::u16string_view(p_ + desde, static_cast<std::size_t>(j - desde))));
    } catch (const basic::RuntimeError& e) {
      fallo_ = Fallo{QString::fromStdString(e.Description())};
      return detalle::kVacio;
    }
  }

  bool Es(const char16_t* literal, qsizetype len) const {
    if (n_ - i_ < len) return false;
    for (qsizetype k = 0; k < len; ++k)
      if (p_[i_ + k] != literal[k]) return false;
    return true;
  }

  Nodo LeerLogico() {
    SaltarEspacios();
    if (Es(u"true", 4)) {
      i_ += 4;
      return detalle::Hacer(detalle::Clase::Verdadero);
    }
    if (Es(u"false", 5)) {
      i_ += 5;
      return detalle::Hacer(detalle::Clase::Falso);
    }
    Linea(QStringLiteral("Invalid Boolean at position ") + Posicion() + QStringLiteral(" : ") +
          Resto());
    literal_fallido_ = true;
    return detalle::Hacer(detalle::Clase::Falso);
  }

  Nodo LeerNulo() {
    SaltarEspacios();
    if (Es(u"null", 4)) {
      i_ += 4;
      return detalle::Hacer(detalle::Clase::Nulo);
    }
    Linea(QStringLiteral("Invalid null value at position ") + Posicion() + QStringLiteral(" : ") +
          Resto());
    literal_fallido_ = true;
    return detalle::kVacio;
  }

  static bool EsBlanco(char16_t c) { return c == u' ' || c == u'\t' || c == kCr || c == kLf; }

  // A key's pieces are brought together over the text of the key itself.
  Nodo LeerClave() {
    SaltarEspacios();
    literal_fallido_ = false;
    bool dobles = false;
    bool simples = false;
    qsizetype inicio = -1;
    qsizetype fin = -1;
    auto Agregar = [&](qsizetype desde, qsizetype largo) {
      if (inicio < 0) {
        inicio = desde;
        fin = desde;
      }
      Bajar(fin, desde, largo);
      fin += largo;
    };
    auto Final = [&] {
      return inicio < 0 ? doc_->Texto(0, 0)
                        : doc_->Texto(static_cast<std::size_t>(inicio),
                                      static_cast<std::size_t>(fin - inicio));
    };
    while (i_ < n_) {
      const char16_t c = p_[i_];
      if (c == u'"' || c == u'\'') {
        bool& flag = c == u'"' ? dobles : simples;
        flag = !flag;
        ++i_;
        if (!flag) {
          SaltarEspacios();
          if (i_ >= n_ || p_[i_] != u':') {
            const Nodo leida = Final();
            Linea(QStringLiteral("Invalid Key at position ") + Posicion() + QStringLiteral(" : ") +
                  Vista(leida).toString());
            return leida;
          }
        }
      } else if (c == u':') {
        ++i_;
        if (!dobles && !simples) return Final();
        Agregar(i_ - 1, 1);
      } else if (EsBlanco(c)) {
        ++i_;  // blanks are dropped from keys, inside quotes too
      } else {
        qsizetype j = i_ + 1;
        while (j < n_ && p_[j] != u'"' && p_[j] != u'\'' && p_[j] != u':' && !EsBlanco(p_[j])) ++j;
        Agregar(i_, j - i_);
        i_ = j;
      }
    }
    return Final();
  }

  std::shared_ptr<detalle::Documento> doc_;
  const char16_t* p_;
  char16_t* escritura_ = nullptr;
  qsizetype n_;
  qsizetype i_ = 0;
  QString ultimos20_;
  int profundidad_ = 0;
  std::optional<Fallo> fallo_;
  bool literal_fallido_ = false;
  QString errores_;
  detalle::Tramos<Nodo, 11> pila_;  // members of the containers being read
};

thread_local QString g_errores;

// A reading of its own text: texts with escapes are resolved over it in place,
// so a text shared with the caller is copied first (a decoded one is not).
LecturaJSON Leer(QString texto) {
  Lector lector(std::move(texto));
  LecturaJSON r;
  r.raiz = lector.Raiz();
  r.errores = lector.TomarErrores();
  return r;
}

QString Decodificar(std::string_view utf8) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

ValorJSON Guardar(LecturaJSON r) {
  g_errores = std::move(r.errores);
  return std::move(r.raiz);
}

}  // namespace

LecturaJSON LeerJSON(const QString& texto) { return Leer(texto); }

LecturaJSON LeerJSON(std::string_view utf8) { return Leer(Decodificar(utf8)); }

ValorJSON ParsearJSON(const QString& texto) { return Guardar(LeerJSON(texto)); }

ValorJSON ParsearJSON(std::string_view utf8) { return Guardar(LeerJSON(utf8)); }

QString ObtenerErroresJSON() { return g_errores; }

}  // namespace json
