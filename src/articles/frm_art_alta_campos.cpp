// The article form's entry fields: the validation of a confirmed field
// (CampoValida), the events every member of txtfields shares, and the field
// query with the descriptions of coded fields (ConsultarCampo, VerRelacion,
// EnfocaProveedor).
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "app/company_settings.h"
#include "app/error_handler.h"
#include "articles/buscar_articulo.h"
#include "articles/colaboradores.h"
#include "articles/frm_art_alta.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/field.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/campos_ui.h"
#include "platform/vexo2/funciones.h"
#include "productinfo/productinfo_client.h"

namespace articles {

namespace {

// A member of a control array that does not exist.
constexpr long kErrControlInexistente = 340;
constexpr int kTeclaAvance = 13;
constexpr int kIndiceDescripcion = 1;
constexpr int kIndiceCodigo = 8;
constexpr int kIndicePrecio = 2;
const char kPropiedadMarca[] = "ValidarAlSalir";
const char kSinDescripcion[] = "...";

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The validation's error block: a control that does not exist is passed over
// silently; anything else is shown and logged under "CAMPO_VALIDA" and the
// operator chooses (4 repeats the statement, 5 goes on, anything else leaves).
int ManejarErrorValidacion(const basic::RuntimeError& error, size_t) {
  if (error.Number() == kErrControlInexistente) return basic::kAnswerIgnore;
  return data::gDB_Dll().TratamientoErrores(error, std::nullopt, std::string("CAMPO_VALIDA"));
}

// The amount fields, each with the message that refuses what it holds (the
// VAT rate's depend on what is wrong with it).
struct CampoImporte {
  const char* columna;
  const char* mensaje;
};
constexpr CampoImporte kImportes[] = {
    {"Precio", "Verifique el campo precio, limite 10 caracteres"},
    {"Costo", "Verifique el campo COSTO, limite 10 caracteres"},
    {"Utl_P1", "Verifique el campo UTILIDAD, debe ser un numero"},
    {"TasaIVA", ""},
};
const char kIvaFueraDeRango[] = "Alicuota de IVA debe ser Mayor o Igual a 0 y menor o igual a 100";
const char kIvaNoHabilitada[] = "Alicuota de IVA no habilitada en configuraci\xC3\xB3n";

const char* MensajeImporte(const char* columna) {
  for (const CampoImporte& c : kImportes) {
    if (basic::EqualsNoCase(c.columna, columna)) return c.mensaje;
  }
  return "";
}

// True when the save reads `texto` as the amount the operator sees: a blank
// (0), an amount in the regional form, or a number the runtime converts
// ("1,5E2"). "abc", "1,2,3" or "inf" would be stored as 0.
bool ImporteLegible(const std::string& texto) {
  if (basic::Trim(texto).empty() || basic::Currency::Parse(texto)) return true;
  const basic::Variant valor(texto);
  if (!valor.IsNumeric()) return false;
  try {
    valor.ToCurrency();
    return true;
  } catch (const basic::RuntimeError&) {
    return false;  // beyond the range of an amount
  }
}

// What the field check of the amount field bound to `columna` refuses in
// `texto`: its message, "" when the amount passes. Price and cost: at most
// 10 characters and readable; utility: readable; VAT rate: readable, blank or
// 0, or from 0 to 100 and one of the configured rates.
std::string RechazoImporte(const std::string& columna, const std::string& texto) {
  const bool legible = ImporteLegible(texto);
  if (basic::EqualsNoCase(columna, "TasaIVA")) {
    if (!legible) return kIvaFueraDeRango;
    const basic::Currency R = vexo2::gFunciones().ConvertirAMoneda(texto);
    if (basic::Trim(texto).empty() || R == basic::Currency()) return "";
    if (R > basic::Currency::FromInteger(100) || R < basic::Currency()) return kIvaFueraDeRango;
    if (!app::EsAlicuotaIvaValida(static_cast<float>(R.ToDouble()))) return kIvaNoHabilitada;
    return "";
  }
  const bool largo = !basic::EqualsNoCase(columna, "Utl_P1") && basic::CharLength(texto) > 10;
  return largo || !legible ? MensajeImporte(columna.c_str()) : "";
}

// A label's caption as a description: "..." is the label's "nothing here".
std::string DescripcionDe(const QLabel* etiqueta) {
  const std::string texto = S(etiqueta->text());
  return texto == kSinDescripcion ? std::string() : texto;
}

void Colorear(QLineEdit* campo, const QColor& fondo) {
  QPalette p = campo->palette();
  p.setColor(QPalette::Base, fondo);
  p.setColor(QPalette::Text, Qt::black);
  campo->setPalette(p);
}

}  // namespace

template <class Arreglo>
auto FrmArtAlta::Miembro(const Arreglo& controles, const std::string& columna) const {
  if constexpr (std::is_same_v<Arreglo, decltype(txtfields)>) {
    // The entry fields' columns are looked up once (Campo).
    if (&controles == &txtfields) {
      if (QLineEdit* campo = Campo(columna)) return campo;
      throw basic::RuntimeError(kErrControlInexistente, "Control array element doesn't exist");
    }
  }
  const int i = vexo2::gCampos().IndiceCampo(columna, controles);
  if (i < 0 || i >= static_cast<int>(controles.size())) {
    throw basic::RuntimeError(kErrControlInexistente, "Control array element doesn't exist");
  }
  return controles[static_cast<size_t>(i)];
}

// -- CampoValida ---------------------------------------------------------------

void FrmArtAlta::CampoValida(QLineEdit* Texto) {
  // A box shown inside, or a web look-up, gives the events back to the form:
  // a validation never starts again while one runs.
  if (validando_ || Texto == nullptr) return;
  validando_ = true;
  struct Fin {
    bool& bandera;
    ~Fin() { bandera = false; }
  } fin{validando_};

  const vexo2::Funciones& f = vexo2::gFunciones();
  FalloValidacion = false;
  std::string mensaje;
  std::string T = S(Texto->text());
  const std::string C = basic::Trim(ui::DataField(Texto));
  auto es = [&](const char* nombre) { return basic::EqualsNoCase(C, nombre); };

  std::vector<std::function<void()>> pasos;
  if (es("Descripcion")) {
    pasos = {[&] { Miembro(txtfields, "Descripcion")->setText(Q(T)); }};
  } else if (es("Codigo")) {
    pasos = {[&] { CampoValidaCodigo(T); }};
  } else if (es("Utl_P1")) {
    // A refused amount changes no other field.
    pasos = {
        [&] {
          mensaje = RechazoImporte(C, T);
          FalloValidacion = !mensaje.empty();
        },
        [&] { T = basic::Variant(f.ConvertirAMoneda(T)).ToString(); },
        [&] {
          if (Grabando || !mensaje.empty()) return;
          std::string campo = C;
          bool desdeCosto = true;
          RecalcularPrecios(campo, T, desdeCosto);
        },
    };
  } else if (es("TasaIVA")) {
    pasos = {[&] {
      mensaje = RechazoImporte(C, T);
      FalloValidacion = !mensaje.empty();
    }};
  } else if (es("Costo") || es("Precio")) {
    const bool costo = es("Costo");
    basic::Currency& anterior = costo ? CostoActual : PrecioActual;
    // An amount refused (too long, or one the save could not read and would
    // store as 0) is told with the field's message and changes no other
    // field: no recalculation, and the amount last seen stays.
    pasos = {
        [&] {
          mensaje = RechazoImporte(C, T);
          FalloValidacion = !mensaje.empty();
        },
        [&] {
          if (Grabando || !mensaje.empty()) return;
          if (f.ConvertirAMoneda(T) != anterior) {
            std::string campo = C;
            bool desdeCosto = false;
            RecalcularPrecios(campo, T, desdeCosto);
          }
        },
        [&] {
          if (!Grabando && mensaje.empty()) anterior = f.ConvertirAMoneda(T);
        },
    };
  } else if (es("IdUnidad") || es("idTipo") || es("idRubro")) {
    pasos = {[&] { CampoValidaRelacion(C, T); }};
  } else if (es("CuentaProveedor")) {
    pasos = {[&] { CampoValidaProveedor(Texto, T, mensaje); }};
  } else if (es("CodigoArtProveedor")) {
    pasos = {[&] { CampoValidaArticuloProveedor(T); }};
  }

  const basic::StepsResult resultado = basic::RunSteps(pasos, ManejarErrorValidacion);
  if (!resultado.completed) return;  // the operator left: no pending message
  if (FalloValidacion) {
    ui::GetPrompts().MsgBox(mensaje, ui::kCritical, "Aviso al operador...");
  }
}

void FrmArtAlta::CampoValidaCodigo(const std::string& T) {
  // The code's look-ups, from the key to the rows, are one road of requests:
  // one deadline, and Esc or a window's close ends them all.
  using productinfo::ProductInfoClient;
  const ProductInfoClient::Recorrido recorrido(Cliente());
  const auto cortada = [&] { return Cliente().Cortado() != ProductInfoClient::Corte::Ninguno; };
  const vexo2::Funciones& f = vexo2::gFunciones();
  std::vector<std::function<void()>> pasos;
  bool encontrado = false;
  if (basic::Trim(T).empty()) {
    ArticuloNuevo = true;
    ArticuloExistente = false;
  } else {
    encontrado = BaseDatos().ExisteEnTabla("V_MA_ARTICULOS", f.PrepararTexto(basic::Trim(T), 25),
                                           "codigobarra", &RsArticulo(), basic::Variant(int16_t{8}),
                                           "", true);
    if (encontrado) {
      pasos = {
          [&] { AsignarDatos(); },
          [&] { VerRelacion(); },
          [&] {
            for (size_t i = 0; i < 3; ++i) TxtDesc[i]->setText(Q(DescripcionDe(lblDesc[i])));
          },
          [&] {
            ArticuloNuevo = false;
            ArticuloExistente = true;
          },
      };
    } else {
      pasos = {
          [&] {
            bool error = false;
            std::string aviso;
            const std::string D = ObtenerDescMaestra(*this, T, error, aviso);
            // A look-up ended before its answer leaves the fields as typed.
            if (D.empty() && cortada()) return;
            const Qt::CheckState V = ChkLimpiar->checkState();
            if (V == Qt::Unchecked || (V == Qt::Checked && !D.empty())) {
              Miembro(txtfields, "Descripcion")->setText(Q(D));
            } else {
              Miembro(txtfields, "IdArticulo")->clear();
              ui::GetPrompts().MsgBox(
                  "El producto no existe, complete la descripcion para darlo de alta!",
                  ui::kInformation, "Atenci\xC3\xB2n");
            }
          },
          [&] {
            ArticuloNuevo = true;
            ArticuloExistente = false;
          },
          // The labels show what the coded fields hold after the look-up
          // (which may have filled some, or emptied the form).
          [&] { VerRelacion(); },
      };
    }
  }
  pasos.push_back([&] {
    if (PicLogo->Picture().isNull() && ChkBuscarImagen->isChecked() && !cortada()) {
      DescargarImagen(*this);
    }
  });
  pasos.push_back([&] { Miembro(txtfields, "Precio")->setFocus(Qt::OtherFocusReason); });
  basic::RunSteps(pasos, ManejarErrorValidacion);
}

void FrmArtAlta::CampoValidaRelacion(const std::string& columna, const std::string& T) {
  struct Relacion {
    const char* columna;
    const char* tabla;
    const char* clave;
    const char* nombre;
  };
  static const Relacion kRelaciones[] = {
      {"IdUnidad", "v_ta_unidad", "idunidad", "idunidad"},
      {"idTipo", "v_ta_tipoarticulo", "idTipo", "idtipo"},
      {"idRubro", "v_ta_rubros", "idRubro", "idRubro"},
  };
  const Relacion* r = &kRelaciones[0];
  for (const Relacion& candidata : kRelaciones) {
    if (basic::EqualsNoCase(columna, candidata.columna)) r = &candidata;
  }
  if (!RsRelacion) RsRelacion = std::make_unique<adodb::Recordset>();
  const bool encontrado = BaseDatos().ExisteEnTabla(r->tabla, T, r->clave, RsRelacion.get(),
                                                    basic::Variant(int16_t{8}), "", true);
  basic::RunSteps(
      {
          [&] {
            if (encontrado) {
              const std::string d =
                  vexo2::gFunciones().ConvertirATexto(RsRelacion->Fields()["Descripcion"].Value());
              Miembro(lblDesc, r->nombre)->setText(Q(d));
              Miembro(TxtDesc, r->nombre)->setText(Q(d));
            } else {
              Miembro(TxtDesc, r->nombre)->setFocus(Qt::OtherFocusReason);
            }
          },
          [&] {
            if (!basic::EqualsNoCase(columna, "idRubro") || basic::Trim(T).empty()) return;
            data::DB_Dll& db = BaseDatos();
            adodb::Recordset rubro;
            db.AbrirRecordset(
                "select * from v_ta_rubros where idrubro = " +
                    data::SqlValue(vexo2::gFunciones().PrepararTexto(basic::Trim(T), 4),
                                   data::kTipoTexto),
                rubro, nullptr, adodb::adOpenForwardOnly, adodb::adLockReadOnly,
                adodb::adOptionUnspecified, true);
            if (rubro.State() != adodb::adStateClosed && !rubro.Eof()) {
              const basic::Variant pesable = rubro.Fields()["pesable"].Value();
              Miembro(ChkFields, "pesable")
                  ->setChecked(!pesable.IsNull() && !pesable.IsEmpty() && pesable.ToBool());
            }
            db.CierraRecordset(rubro);
          },
      },
      ManejarErrorValidacion);
}

void FrmArtAlta::CampoValidaProveedor(QLineEdit* Texto, std::string T, std::string& mensaje) {
  if (basic::Trim(T).empty()) return;
  std::shared_ptr<adodb::Recordset> rs;
  bool porOpcional = false;
  if (!ExisteCuenta(BaseDatos(), T, rs, true, porOpcional) || !rs) {
    FalloValidacion = true;
    mensaje = "El Codigo Ingresado es inexistente!!!";
    return;
  }
  const vexo2::Funciones& f = vexo2::gFunciones();
  adodb::Recordset& cuenta = *rs;
  T = f.ConvertirATexto(cuenta.Fields()["Codigo"].Value());
  Texto->setText(Q(T));
  const std::string vista = f.ConvertirATexto(cuenta.Fields()["TipoVista"].Value());
  if (!basic::EqualsNoCase(vista, "PR") && !basic::EqualsNoCase(vista, "CL")) {
    FalloValidacion = true;
    mensaje = "El Codigo Ingresado no Corresponde a un Proveedor ";
    return;
  }
  basic::RunSteps({
                      [&] { VerRelacion(); },
                      [&] { Texto->setText(Q(T)); },
                      [&] { EnfocaProveedor(); },
                  },
                  ManejarErrorValidacion);
}

void FrmArtAlta::CampoValidaArticuloProveedor(const std::string& T) {
  if (basic::Trim(T).empty()) return;
  data::DB_Dll& db = BaseDatos();
  adodb::Recordset rs;
  db.AbrirRecordset(
      "select idarticulo from v_ma_articulos where cuentaproveedor= " +
          data::SqlValue(S(Miembro(txtfields, "cuentaproveedor")->text()), data::kTipoTexto) +
          " and codigoartproveedor=" +
          data::SqlValue(vexo2::gFunciones().PrepararTexto(basic::Trim(T), 25), data::kTipoTexto),
      rs, nullptr, adodb::adOpenForwardOnly, adodb::adLockReadOnly, adodb::adOptionUnspecified,
      true);
  const bool existe = rs.State() != adodb::adStateClosed && !rs.Eof();
  db.CierraRecordset(rs);
  if (existe && !ArticuloExistente) {
    ui::GetPrompts().MsgBox(
        "El Codigo Ingresado para ese proveedor ya existe!!!\r\nEs solo un aviso, puede continuar",
        ui::kInformation, "Atencion");
  }
}

bool FrmArtAlta::ImportesParaGrabar() {
  // The field being typed in is confirmed as Enter would (its amounts are
  // worked out again) ...
  QWidget* foco = focusWidget();
  for (const CampoImporte& c : kImportes) {
    QLineEdit* campo = Campo(c.columna);
    if (campo == nullptr || campo != foco) continue;
    CampoValida(campo);
    if (FalloValidacion) return false;
    campo->setProperty(kPropiedadMarca, false);
  }
  // ... and every amount field, left with the mouse or never visited, passes
  // its own field check: nothing is saved while one holds what it refuses.
  for (const CampoImporte& c : kImportes) {
    QLineEdit* campo = Campo(c.columna);
    if (campo == nullptr) continue;
    const std::string mensaje = RechazoImporte(c.columna, S(campo->text()));
    if (mensaje.empty()) continue;
    ui::GetPrompts().MsgBox(mensaje, ui::kCritical, "Aviso al operador...");
    campo->setFocus(Qt::OtherFocusReason);
    return false;
  }
  return true;
}

// -- entry-field events -------------------------------------------------------

bool FrmArtAlta::EventoCampo(QLineEdit* campo, QEvent* event) {
  const int indice = ui::ArrayIndex(campo);
  switch (event->type()) {
    case QEvent::FocusIn: {
      const Qt::FocusReason razon = static_cast<QFocusEvent*>(event)->reason();
      txtfields_GotFocus(indice,
                         razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason);
      return false;
    }
    case QEvent::FocusOut: {
      const Qt::FocusReason razon = static_cast<QFocusEvent*>(event)->reason();
      // Leaving the field inside the form validates it; a box or another
      // window taking the focus does not.
      if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason) {
        bool cancelar = false;
        txtfields_Validate(indice, cancelar);
      }
      txtfields_LostFocus(indice);
      return false;
    }
    case QEvent::KeyPress: {
      auto* tecla = static_cast<QKeyEvent*>(event);
      int codigo = (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) ? kTeclaAvance
                                                                                     : tecla->key();
      if (vexo2::gCampos().EsTeclaAvance(codigo)) {
        txtfields_KeyDown(indice, codigo, static_cast<int>(tecla->modifiers()));
        return true;
      }
      const QString texto = tecla->text();
      if (texto.size() != 1) return false;
      int caracter = texto.at(0).unicode();
      const int original = caracter;
      txtfields_KeyPress(indice, caracter);
      if (caracter == original) return false;
      if (caracter != 0) campo->insert(QString(QChar(caracter)));
      return true;
    }
    case QEvent::KeyRelease: {
      const auto* tecla = static_cast<QKeyEvent*>(event);
      txtfields_KeyUp(indice, tecla->key(), static_cast<int>(tecla->modifiers()));
      return false;
    }
    default:
      return false;
  }
}

void FrmArtAlta::txtfields_GotFocus(int Index, bool enFormulario) {
  QLineEdit* campo = txtfields.at(static_cast<size_t>(Index));
  basic::RunSteps({
                      [&] { IndiceCampoActual = static_cast<int16_t>(Index); },
                      [&] { Colorear(campo, QColor(0, 255, 255)); },
                      [&] { campo->selectAll(); },
                      [&] {
                        if (enFormulario) campo->setProperty(kPropiedadMarca, true);
                      },
                      [&] {
                        if (enFormulario && ChkControlPrecios->checkState() != Qt::Unchecked &&
                            Index != kIndiceCodigo) {
                          txtfields[kIndiceCodigo]->setFocus(Qt::OtherFocusReason);
                        }
                      },
                  },
                  basic::IgnoreAll);
}

void FrmArtAlta::txtfields_LostFocus(int Index) {
  QLineEdit* campo = txtfields.at(static_cast<size_t>(Index));
  basic::RunSteps({[&] { Colorear(campo, Qt::white); }}, basic::IgnoreAll);
}

void FrmArtAlta::txtfields_KeyDown(int Index, int& KeyCode, int) {
  vexo2::Campos& campos = vexo2::gCampos();
  if (!campos.EsTeclaAvance(KeyCode)) return;
  QLineEdit* campo = txtfields.at(static_cast<size_t>(Index));
  // The window's focus widget, not the application's: a message box shown by
  // the validation leaves the program without one until a window is active
  // again, while the window still knows which of its fields has the focus.
  QWidget* ventana = campo->window();
  QWidget* antes = ventana->focusWidget();
  CampoValida(campo);
  campo->setProperty(kPropiedadMarca, false);
  if (FalloValidacion) return;
  // The validation sent the focus where the operator goes next (the price
  // after a bar code, a description box): it stays there.
  if (ventana->focusWidget() != antes) return;
  if (Index == kIndiceDescripcion && ChkOrdenDP->checkState() != Qt::Unchecked) {
    txtfields[kIndicePrecio]->setFocus(Qt::TabFocusReason);
  } else {
    campos.AvanzarCampo(KeyCode, campo);
  }
}

void FrmArtAlta::txtfields_KeyPress(int Index, int& KeyAscii) {
  QLineEdit* campo = txtfields.at(static_cast<size_t>(Index));
  basic::RunSteps({[&] { vexo2::gCampos().FiltrarTecla(campo, KeyAscii); }}, basic::IgnoreAll);
}

void FrmArtAlta::txtfields_KeyUp(int, int, int) {}

void FrmArtAlta::txtfields_Validate(int Index, bool&) {
  QLineEdit* campo = txtfields.at(static_cast<size_t>(Index));
  if (campo->property(kPropiedadMarca).toBool() && Index != kIndiceDescripcion) {
    CampoValida(campo);
  }
}

// -- field query and descriptions ---------------------------------------------

void FrmArtAlta::ConsultarCampo() {
  const vexo2::Funciones& f = vexo2::gFunciones();
  QLineEdit* F = nullptr;
  std::string T;
  std::string V;
  bool fin = false;
  basic::RunSteps({
                      [&] { F = txtfields.at(static_cast<size_t>(IndiceCampoActual)); },
                      [&] {
                        T = ui::Tag(F);
                        if (T.empty()) fin = true;
                      },
                      [&] {
                        if (fin || !basic::EqualsNoCase(T, "V_MA_ARTICULOS")) return;
                        V = SubConsultaLike("V_MA_Articulos");
                        if (basic::Trim(V).empty()) {
                          fin = true;
                          return;
                        }
                        if (!BaseDatos().ExisteEnTabla(
                                "V_MA_ARTICULOS", f.PrepararTexto(basic::Trim(V), 25), "IDARTICULO",
                                &RsArticulo(), basic::Variant(int16_t{8}), "", true)) {
                          return;
                        }
                        const std::string barras =
                            f.ConvertirATexto(RsArticulo().Fields()["codigobarra"].Value());
                        txtfields[kIndiceCodigo]->setText(Q(barras));
                        AsignarDatos();
                        VerRelacion();
                        for (size_t i = 0; i < 3; ++i)
                          TxtDesc[i]->setText(Q(DescripcionDe(lblDesc[i])));
                        ArticuloNuevo = false;
                        ArticuloExistente = true;
                        F->setText(Q(basic::Trim(barras)));
                        fin = true;
                      },
                      [&] {
                        if (fin || basic::EqualsNoCase(T, "V_MA_ARTICULOS")) return;
                        if (basic::EqualsNoCase(T, "FECHA")) {
                          V = vexo2::gFunciones().ElegirFecha();
                        } else {
                          // The field's column is the key of a table that
                          // the look-up's definitions do not know.
                          V = EjecutaConsultaTabla(T, ui::DataField(F));
                        }
                      },
                      [&] {
                        // Closed without a choice: nothing written, no Enter.
                        if (fin || basic::Trim(V).empty()) {
                          fin = true;
                          return;
                        }
                        if (basic::EqualsNoCase(T, "Fecha")) {
                          F->setText(Q(V));
                        } else if (!basic::EqualsNoCase(T, "COMPROBANTES")) {
                          F->setText(Q(basic::Trim(V)));
                        }
                      },
                      [&] {
                        if (fin) return;
                        int tecla = kTeclaAvance;
                        txtfields_KeyDown(IndiceCampoActual, tecla, 0);
                      },
                  },
                  app::ReportarErrorEnPasos("Consultar"));
}

void FrmArtAlta::VerRelacion() {
  const vexo2::Funciones& f = vexo2::gFunciones();
  // The coded fields: column and table of each, read once.
  struct Codificado {
    QLineEdit* campo;
    std::string columna;
    std::string tabla;
  };
  std::vector<Codificado> codificados;
  for (QLineEdit* E : txtfields) {
    Codificado c{E, basic::Trim(ui::DataField(E)), ui::Tag(E)};
    if (c.columna.empty() || basic::Trim(c.tabla).empty() ||
        basic::EqualsNoCase(basic::Trim(c.tabla), "FECHA")) {
      continue;
    }
    codificados.push_back(std::move(c));
  }
  for (QLabel* L : lblDesc) {
    const std::string columna = basic::Trim(ui::DataField(L));
    for (const Codificado& c : codificados) {
      QLineEdit* E = c.campo;
      const std::string& tabla = c.tabla;
      if (!basic::EqualsNoCase(c.columna, columna)) continue;
      const std::string texto = basic::Trim(S(E->text()));
      if (texto.empty()) {
        L->setText(kSinDescripcion);
        continue;
      }
      std::string K = columna;
      const std::string K_ = basic::ToUpper(columna);
      if (K_ == "UD_CPRA" || K_ == "UD_STOCK" || K_ == "UD_TTE" || K_ == "UMCB1" || K_ == "UMCB2" ||
          K_ == "UMCB3" || K_ == "UMCB4") {
        K = "IDUNIDAD";
      } else if (K_ == "CUENTAPROVEEDOR" || K_ == "CUENTACONTABLE" || K_ == "CUENTACONTABLEC" ||
                 K_ == "POLITICAPRECIOS") {
        K = "CODIGO";
      }
      const basic::Variant D =
          basic::EqualsNoCase(tabla, "VT_PROVEEDORES")
              ? BaseDatos().DatosTabla("MA_CUENTAS", texto, "DESCRIPCION", K,
                                       basic::Variant(int16_t{8}), "", true, false)
              : BaseDatos().DatosTabla(tabla, texto, ui::Tag(L), K, basic::Variant(int16_t{8}), "",
                                       true, false);
      L->setText(Q(f.ConvertirATexto(D)));
      L->setToolTip(Q(f.ConvertirATexto(D)));
    }
  }
}

basic::Variant FrmArtAlta::EnfocaProveedor() {
  basic::RunSteps({[&] { Miembro(txtfields, "cuentaproveedor")->setFocus(Qt::OtherFocusReason); }},
                  basic::IgnoreAll);
  return basic::Variant();
}

}  // namespace articles
