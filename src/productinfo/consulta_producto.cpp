#include "productinfo/consulta_producto.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTreeWidget>
#include <QUrl>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/settings.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/parallel.h"
#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/espera.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "platform/vexo2/sistema.h"
#include "productinfo/comandos_imagen.h"
#include "productinfo/image_list.h"
#include "productinfo/rt_img_thumbs.h"

namespace productinfo {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QColor ColorVB(long color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

void FijarColorFondo(QLabel* etiqueta, long color) {
  etiqueta->setAutoFillBackground(true);
  QPalette p = etiqueta->palette();
  p.setColor(QPalette::Window, ColorVB(color));
  etiqueta->setPalette(p);
}

constexpr long kAmarillo = 0xFFFF;
constexpr const char* kTituloAviso = "Aviso al operador";

// The failures of a routine reported with its name: Retry repeats the step,
// Ignore goes on, anything else leaves the routine. The invalid-picture error
// (481) is passed over without a word where the routine says so.
basic::StepHandler Informe(const char* rutina, bool salta481 = false) {
  return [rutina, salta481](const basic::RuntimeError& error, size_t) {
    if (salta481 && error.Number() == 481) return basic::kAnswerIgnore;
    return vexo2::gFunciones().MostrarError(error, 2, rutina);
  };
}

QLineEdit* Campo(FormularioArticulo& formulario, int indice) {
  return qobject_cast<QLineEdit*>(ui::FindArrayMember(formulario.Ventana(), "txtfields", indice));
}

template <class T>
T& Requerido(T* control, const char* nombre) {
  if (control == nullptr) {
    throw basic::RuntimeError(424, std::string("Object required: ") + nombre);
  }
  return *control;
}

std::string ClaveIcono(const std::string& commerce) {
  return vexo2::gFunciones().CodificarClave(commerce) + "D";
}

// The cached pictures and icons a look-up reads again and again, decoded once
// while their file stays the same (same file, size and modification time).
QImage LeerImagen(const std::string& ruta) {
  struct Sello {
    dev_t dev;
    ino_t ino;
    off_t size;
    int64_t mtime;
    bool operator==(const Sello&) const = default;
  };
  struct Entrada {
    Sello sello;
    QImage imagen;
  };
  static std::map<std::string, Entrada> memoria;
  struct stat st {};
  if (::stat(ruta.c_str(), &st) != 0) return QImage();
  const Sello sello{st.st_dev, st.st_ino, st.st_size,
                    static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
  if (const auto it = memoria.find(ruta); it != memoria.end() && it->second.sello == sello) {
    return it->second.imagen;
  }
  // No larger than a form shows it.
  QImage imagen = LeerImagenReducida(ruta, kCajaVista).imagen;
  if (imagen.isNull()) return QImage();
  if (memoria.size() >= 256) memoria.clear();
  memoria[ruta] = Entrada{sello, imagen};
  return imagen;
}

QImage CargarImagen(const std::string& ruta) {
  QImage imagen = LeerImagen(ruta);
  if (imagen.isNull()) throw basic::RuntimeError(481, "Invalid picture");
  return imagen;
}

// The picture file name the look-up keeps: the service's name, one safe
// component; with the form filled, cut at its first "." and ended in ".jpg".
// An empty name, "." or ".." takes the bar code's.
std::string NombreImagen(const std::string& servicio, const std::string& codigo, bool recortar) {
  auto vacio = [](const std::string& n) { return n.empty() || n == "." || n == ".."; };
  std::string nombre =
      vacio(servicio) ? NombreArchivoSeguro(codigo) : NombreArchivoSeguro(servicio);
  if (recortar) {
    const size_t punto = nombre.find('.');
    if (punto != std::string::npos) nombre.erase(punto);
    if (nombre.empty()) {
      nombre = NombreArchivoSeguro(codigo);
      const size_t p = nombre.find('.');
      if (p != std::string::npos) nombre.erase(p);
    }
    nombre += ".jpg";
  } else if (vacio(nombre)) {
    nombre = "_";
  }
  return nombre;
}

bool CarpetaExiste(const std::string& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FechaCorta(const basic::Date& fecha) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d/%02d/%02d", fecha.day(), fecha.month(),
                fecha.year() % 100);
  return texto;
}

}  // namespace

std::string NombreArchivoSeguro(const std::string& nombre) {
  const QString original = QString::fromUtf8(nombre.data(), static_cast<qsizetype>(nombre.size()));
  QString limpio;
  limpio.reserve(original.size());
  bool cambiado = false;
  for (const QChar c : original) {
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F) {
      limpio += u'_';
      cambiado = true;
    } else {
      limpio += c;
    }
  }
  if (limpio.size() > 100) {
    limpio.truncate(100);
    if (limpio.back().isHighSurrogate()) limpio.chop(1);
    cambiado = true;
  }
  std::string resultado = limpio.toStdString();
  if (cambiado) {
    const QByteArray sha = QCryptographicHash::hash(
        QByteArray(nombre.data(), static_cast<qsizetype>(nombre.size())), QCryptographicHash::Sha1);
    resultado += "_" + sha.toHex().left(8).toStdString();
  }
  return resultado;
}

bool EsArchivoCacheado(const std::string& ruta) {
  struct stat st {};
  // An empty file (a download cut by a power failure) is fetched again.
  return ::lstat(ruta.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
         st.st_size > 0;
}

void PaintListviewItem(QTreeWidgetItem* listviewItem, long Color, bool bold) {
  if (listviewItem == nullptr) return;
  const QColor color = ColorVB(Color);
  for (int c = 0; c < listviewItem->columnCount(); ++c) {
    listviewItem->setForeground(c, color);
    QFont letra = listviewItem->font(c);
    letra.setBold(bold);
    listviewItem->setFont(c, letra);
  }
}

QTreeWidgetItem* AddGetPriceListItem(FormularioArticulo& formulario, QTreeWidget& lista,
                                     const PrecioComercio& offer) {
  QTreeWidgetItem* fila = nullptr;
  basic::RunSteps({
                      [&] {
                        const std::string key = ClaveIcono(offer.commerce);
                        fila = new QTreeWidgetItem(&lista);
                        fila->setFlags(fila->flags() & ~Qt::ItemIsEditable);
                        fila->setText(0, Q(offer.commerce));
                        const QIcon icono = formulario.ImageList1().Icon(key);
                        if (!icono.isNull()) fila->setIcon(0, icono);
                      },
                      [&] { fila->setText(1, Q(FechaCorta(offer.priceDate))); },
                      [&] {
                        fila->setText(
                            2, Q("$ " + offer.currentPrice.Format(2, basic::Regional().decimal)));
                      },
                      [&] { fila->setText(3, QString::number(offer.availableQuantity)); },
                      [&] { fila->setText(4, offer.isAvailable ? "SI" : "NO"); },
                      [&] { fila->setText(5, Q(offer.url)); },
                  },
                  Informe("AddGetPriceListItem"));
  return fila;
}

namespace {

// The shops' icons are a cache of the service's: a file that does not read
// back as a picture is fetched again (IconoTienda::Buscar), so they are not
// waited on to reach the disk. A power cut can cost an icon, never show a
// wrong one.
constexpr basic::Durabilidad kDurabilidadIconos{.vaciar_archivo = false, .vaciar_carpeta = false};

// One shop's icon for the list. A cached file serves when it holds a picture;
// anything else (a file cut short, an error page, a file of another kind) is
// fetched again: into memory, decoded there, and kept in its file.
struct IconoTienda {
  std::string commerce;
  std::string key;
  std::string archivo;
  bool cacheado = false;
  bool pedido = false;      // asked for in this look-up (once, whatever came of it)
  bool disponible = false;  // `imagen` is to be shown
  QImage imagen;

  void Buscar() {
    if (EsArchivoCacheado(archivo)) imagen = LeerImagen(archivo);
    cacheado = disponible = !imagen.isNull();
  }
  // The icon fetched and kept in its file; one that cannot be kept is not
  // shown (it would be fetched again by every look-up). Several icons may be
  // fetched at once, each in its own thread.
  void Traer(ProductInfoClient& cliente) {
    pedido = true;
    std::string bytes;
    std::string mensaje;
    if (!cliente.FetchCommerceFavIcon(commerce, bytes, imagen, mensaje, "ICO")) return;
    try {
      basic::EscribirArchivo(archivo, bytes, basic::ArchivoExistente::Reemplazar,
                             "DownloadCommerceFavIcon", kDurabilidadIconos);
      disponible = true;
    } catch (const basic::RuntimeError&) {
    }
  }
};

// The icons not cached of `iconos`, each asked for once, kPedidosIconosALaVez
// at a time.

std::vector<IconoTienda*> Faltan(std::vector<IconoTienda>& iconos) {
  std::vector<IconoTienda*> faltan;
  for (IconoTienda& i : iconos) {
    if (!i.cacheado && !i.pedido) faltan.push_back(&i);
  }
  return faltan;
}

void TraerIconos(ProductInfoClient& cliente, std::vector<IconoTienda>& iconos) {
  const std::vector<IconoTienda*> faltan = Faltan(iconos);
  basic::EnParalelo(
      faltan.size(), [&](std::size_t i) { faltan[i]->Traer(cliente); }, kPedidosIconosALaVez);
}

}  // namespace

bool TryGetFavIconCommerce(FormularioArticulo& formulario, const std::string& commerce,
                           const std::string& iconFile) {
  IconoTienda icono;
  icono.commerce = commerce;
  icono.archivo = iconFile;
  basic::RunSteps({[&] {
                    icono.Buscar();
                    if (!icono.cacheado) icono.Traer(formulario.Cliente());
                  }},
                  Informe("TryGetFavIconCommerce"));
  return icono.disponible;
}

std::string ObtenerDescMaestra2025(FormularioArticulo& formulario, std::string& Codigo,
                                   bool& /*pError*/, std::string& /*Mensaje*/, bool llenarlist) {
  ProductInfoClient& cliente = formulario.Cliente();
  const vexo2::Funciones& f = vexo2::gFunciones();
  QTreeWidget* lista = ListView1(formulario);
  QLabel* proceso = LblProceso(formulario);
  CopiasBusqueda copias;
  bool fallo = false;
  bool cacheUsable = false;
  std::string carpetaCache;
  std::string nombreImagen;
  std::string ruta;
  size_t icono = 0;
  std::set<std::string> pedidos;     // shops whose icon was asked for in this look-up
  std::vector<IconoTienda> iconos;   // their icons, in the order of the offers
  std::vector<IconoTienda*> faltan;  // those not cached
  std::optional<basic::EnSegundoPlano> pedidosIconos;  // their requests under way
  std::atomic<std::size_t> iconosTerminados{0};        // requests that have ended
  // One road of requests for the whole look-up, or the caller's when it has
  // opened one: one deadline, and Esc or a window's close in any of its waits
  // ends what is under way and refuses the rest.
  const ProductInfoClient::Recorrido recorrido(cliente);
  // However the look-up ends, none of its icon requests outlives it.
  struct AlTerminar {
    ProductInfoClient& cliente;
    std::optional<basic::EnSegundoPlano>& pedidos;
    ~AlTerminar() {
      if (!pedidos) return;
      cliente.Cancelar();
      pedidos.reset();
      // The road itself goes on for the caller, unless it was ended.
      if (cliente.Cortado() == ProductInfoClient::Corte::Ninguno) cliente.Reanudar();
    }
  } alTerminar{cliente, pedidosIconos};
  size_t fila = 0;
  basic::Currency mejorPrecio;
  int mejorFila = -1;
  basic::Date hoy;
  auto sigue = [&] { return !fallo; };

  const basic::StepsResult r = basic::RunSteps(
      {
          [&] {
            if (!llenarlist) formulario.Inicializa();
          },
          [&] {
            if (!llenarlist) Requerido(Campo(formulario, 8), "txtfields(8)").setText(Q(Codigo));
          },
          [&] { ui::SetTag(&Requerido(Label9(formulario), "Label9"), Codigo); },
          [&] {
            cliente.URL_SERVICE = basic::Trim(app::Cfg("WS_PRODUCTINFO_URL"));
            if (cliente.URL_SERVICE.empty()) cliente.URL_SERVICE = kUrlProductInfoPorDefecto;
            cliente.API_KEY = basic::Trim(app::Cfg("WS_PRODUCTINFO_API_KEY"));
            if (cliente.API_KEY.empty()) cliente.API_KEY = kApiKeyPorDefecto;
          },
          [&] {
            Requerido(lista, "ListView1").clear();
            Requerido(proceso, "LblProceso").clear();
            copias = CopiasBusqueda();
            formulario.GuardarCopias(copias);
          },
          [&] {
            proceso->setText("Consultando Base Maestra...");
            FijarColorFondo(proceso, kAmarillo);
            proceso->repaint();
          },
          [&] {
            if (cliente.GetProductInfo(Codigo)) return;
            fallo = true;
            proceso->setVisible(true);
            proceso->setText(
                Q("No se ha podido consultar el EAN en el webservice, ha ocurrido el siguiente "
                  "error: \r\n\r\n" +
                  cliente.ErrMessage));
          },
          // The shops' icons not cached asked for now, while the form and the
          // picture are done: one request per shop, several at a time.
          [&] {
            if (!sigue()) return;
            const std::vector<PrecioComercio>& ofertas = cliente.Ofertas();
            const std::string carpeta = f.CompletarRuta(ObtenerCarpetaTemporal());
            while (icono < ofertas.size()) {
              const std::string& commerce = ofertas[icono].commerce;
              std::string key = ClaveIcono(commerce);
              ++icono;
              if (!pedidos.insert(key).second) continue;
              IconoTienda& i = iconos.emplace_back();
              i.commerce = commerce;
              i.key = std::move(key);
              i.archivo = carpeta + NombreArchivoSeguro(commerce) + "fav-icon.ico";
              i.Buscar();
            }
            faltan = Faltan(iconos);
            pedidosIconos.emplace(
                faltan.size(),
                [&](std::size_t i) {
                  try {
                    faltan[i]->Traer(cliente);
                  } catch (...) {
                    ++iconosTerminados;
                    ui::DespertarEspera();
                    throw;
                  }
                  ++iconosTerminados;
                  ui::DespertarEspera();
                },
                kPedidosIconosALaVez);
          },
          // The form filled from the reply.
          [&] {
            if (!sigue() || llenarlist) return;
            Requerido(CampoTexto(formulario, "Descripcion"), "Descripcion")
                .setText(Q(basic::ToUpper(cliente.Description)));
            auto* marca =
                qobject_cast<QLineEdit*>(MiembroPorCampo(formulario, "TxtDesc", "idtipo"));
            Requerido(marca, "TxtDesc(idtipo)")
                .setText(Q(basic::ToUpper(cliente.DescriptionBrand)));
            auto* unidad =
                qobject_cast<QLineEdit*>(MiembroPorCampo(formulario, "TxtDesc", "IdUnidad"));
            Requerido(unidad, "TxtDesc(IdUnidad)")
                .setText(Q(basic::ToUpper(cliente.DescriptionUnitOfMeasurement)));
            copias.pDescription = S(CampoTexto(formulario, "Descripcion")->text());
            copias.pDescriptionBrand = S(marca->text());
            copias.pDescriptionUnitOfMeasurement = S(unidad->text());
            copias.pImageLinkToDownload = cliente.ImageLinkToDownload;
            copias.pImageName = cliente.ImageName;
            formulario.GuardarCopias(copias);
          },
          [&] {
            if (!sigue()) return;
            nombreImagen = NombreImagen(cliente.ImageName, Codigo, !llenarlist);
            if (llenarlist) return;
            // A relative folder stands in the program folder, as every
            // picture path does.
            carpetaCache = RutaDeImagen(basic::Trim(app::Cfg("PRODUCTINFO_CACHE_IMAGE_DIRECTORY")));
            cacheUsable = !carpetaCache.empty() && CarpetaExiste(carpetaCache);
          },
          // The picture.
          [&] {
            if (!sigue()) return;
            QCheckBox* chk = ChkBaseMaestra(formulario);
            if (chk == nullptr || chk->checkState() != Qt::Checked) return;
            ruta = f.CompletarRuta(cacheUsable ? carpetaCache : ObtenerCarpetaTemporal()) +
                   nombreImagen;
            if (!EsArchivoCacheado(ruta) &&
                !cliente.DownloadProductImage(Codigo, ruta, cliente.ErrMessage, "JPG")) {
              ruta.clear();
            }
          },
          [&] {
            if (sigue() && !ruta.empty()) {
              Requerido(imglogo(formulario), "imglogo").SetPicture(CargarImagen(ruta));
            }
          },
          [&] {
            if (sigue() && !ruta.empty()) {
              Requerido(CampoTexto(formulario, "RutaImagen"), "RutaImagen").setText(Q(ruta));
            }
          },
          [&] {
            if (sigue() && !ruta.empty()) {
              Escalar_Imagen(Requerido(imglogo(formulario), "imglogo").Picture(),
                             Requerido(PicLogo(formulario), "PicLogo"));
            }
          },
          // The shops' icons, one request at most per shop.
          [&] {
            if (!sigue()) return;
            ImageList& imagenes = formulario.ImageList1();
            if (imagenes.Count() > 0) {
              imagenes.Clear();
              imagenes.SetImageSize(QSize(16, 16));
            }
          },
          [&] {
            if (!sigue()) return;
            if (pedidosIconos) {
              // The form repaints while the icons come; Esc or the deadline
              // ends the requests still under way, and the rows show without
              // their icons.
              const std::size_t pedidas = faltan.size();
              cliente.Esperar([&] { return iconosTerminados == pedidas; });
              pedidosIconos->Esperar();
            }
            TraerIconos(cliente, iconos);  // those not asked for yet, within the deadline
            ImageList& imagenes = formulario.ImageList1();
            for (const IconoTienda& i : iconos) {
              if (i.disponible) imagenes.Add(i.key, i.imagen);
            }
          },
          // The rows.
          [&] {
            if (!sigue()) return;
            Requerido(lista, "ListView1").setIconSize(formulario.ImageList1().ImageSize());
            mejorPrecio = basic::Currency();
            mejorFila = -1;
            hoy = basic::GetClock().Now().DateOnly();
          },
          [&] {
            if (!sigue()) return;
            const std::vector<PrecioComercio>& ofertas = cliente.Ofertas();
            while (fila < ofertas.size()) {
              const PrecioComercio& oferta = ofertas[fila];
              ++fila;
              QTreeWidgetItem* item =
                  AddGetPriceListItem(formulario, Requerido(lista, "ListView1"), oferta);
              const int64_t dias = oferta.priceDate.DateOnly().days() - hoy.days();
              if (dias <= -5 || oferta.availableQuantity == 0 || !oferta.isAvailable) {
                PaintListviewItem(item, kColorOfertaVencida, false);
              }
              if ((oferta.currentPrice < mejorPrecio || mejorPrecio == basic::Currency()) &&
                  oferta.availableQuantity > 0 && oferta.isAvailable && dias >= 0) {
                mejorPrecio = oferta.currentPrice;
                mejorFila = static_cast<int>(fila);
              }
            }
          },
          [&] {
            if (sigue() && mejorFila != -1 && lista != nullptr) {
              PaintListviewItem(lista->topLevelItem(mejorFila - 1), kColorMejorOferta, true);
            }
          },
      },
      Informe("PerformSearch", true));
  if (!r.completed) return std::string();
  return copias.pDescription;
}

void ListView1_BeforeLabelEdit(bool& Cancel) { Cancel = true; }

void ListView1_Click() {}

void ListView1_DblClick(FormularioArticulo& formulario) {
  QTreeWidget* lista = ListView1(formulario);
  const QList<QTreeWidgetItem*> elegidos =
      lista != nullptr ? lista->selectedItems() : QList<QTreeWidgetItem*>();
  if (elegidos.isEmpty()) {
    ui::GetPrompts().MsgBox(
        "Debe seleccionar un item para abrir. Verifiquelo y vuelva a intentarlo", 16, kTituloAviso);
    return;
  }
  const QString enlace = elegidos.front()->text(5).trimmed();
  const QUrl url(enlace, QUrl::StrictMode);
  const QString esquema = url.scheme().toLower();
  if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
      (esquema != "http" && esquema != "https")) {
    ui::GetPrompts().MsgBox("La oferta no tiene una direccion web valida para abrir.", 16,
                            kTituloAviso);
    return;
  }
  vexo2::gSistema().EjecutarShell(formulario.Ventana(), "open", S(enlace), "", "", 0);
}

void CmdGoogle_Click(FormularioArticulo& formulario) {
  basic::RunSteps(
      {[&] {
        QLineEdit* descripcion = Campo(formulario, 1);
        const std::string texto =
            basic::Trim(descripcion != nullptr ? S(descripcion->text()) : std::string());
        vexo2::gSistema().EjecutarShell(
            formulario.Ventana(), "open",
            kDireccionBusquedaWeb + ProductInfoClient::URLEncode(texto, true), "", "", 0);
      }},
      Informe("CmdGoogle_Click"));
}

}  // namespace productinfo
