#pragma once
// When the article form's launcher ends: once the form has hidden itself, as
// its caller would see it (the save of F2 hides it when opened after a scan,
// Esc hides it, a close that the form accepts hides it). A window minimized,
// or hidden with its desktop, is hidden by the window system: the form is
// still open, with what was typed, and the launcher goes on.
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

namespace demo {

// True when `evento`, sent to `formulario`, is the form's own hide.
inline bool FormularioOcultado(const QWidget& formulario, const QEvent& evento) {
  return evento.type() == QEvent::Hide && !evento.spontaneous() && formulario.isHidden();
}

// Watches `formulario` and runs `alTerminar` once, at the form's own hide.
class FinDelFormulario : public QObject {
 public:
  FinDelFormulario(QWidget* formulario, std::function<void()> alTerminar, QObject* padre = nullptr)
      : QObject(padre), formulario_(formulario), alTerminar_(std::move(alTerminar)) {
    formulario_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (objeto == formulario_ && !hecho_ && FormularioOcultado(*formulario_, *evento)) {
      hecho_ = true;
      alTerminar_();
    }
    return QObject::eventFilter(objeto, evento);
  }

 private:
  QWidget* formulario_;
  std::function<void()> alTerminar_;
  bool hecho_ = false;
};

}  // namespace demo
