#pragma once
// Sistema: the machine's names, the work folder, and opening documents.
#include <string>
#include <utility>

class QWidget;

namespace vexo2 {

// A folder of this user's own, held open: `fd` is the folder that was
// checked, `ruta` its path when it was opened (no separator at the end).
class CarpetaPropia {
 public:
  CarpetaPropia(int fd, std::string ruta) : fd_(fd), ruta_(std::move(ruta)) {}
  ~CarpetaPropia();
  CarpetaPropia(CarpetaPropia&& otra) noexcept;
  CarpetaPropia& operator=(CarpetaPropia&&) = delete;
  CarpetaPropia(const CarpetaPropia&) = delete;
  CarpetaPropia& operator=(const CarpetaPropia&) = delete;

  int fd() const { return fd_; }
  const std::string& ruta() const { return ruta_; }
  // Raises RuntimeError 75 (source `rutina`) when the path no longer names
  // the folder held open (someone renamed it away and put another in its
  // place): what the path leads to is not ours to hand on. The error says
  // where the held folder stands now, when that can be told.
  void ComprobarRuta(const std::string& rutina) const;

 private:
  int fd_;
  std::string ruta_;
};

class Sistema {
 public:
  std::string ObtenerNombrePC() const;
  std::string ObtenerUsuarioWindows() const;
  // $XDG_STATE_HOME/utbovrix (~/.local/state/utbovrix by default), created
  // when missing; no separator at the end.
  std::string ObtenerCarpetaTrabajo() const;
  // This user's own folder inside the temporary folder, "utbovrix-<user
  // number>", made with mode 0700 when missing, opened without following a
  // link and checked on what was opened. What another user could read or put
  // in place never serves: a link, a file, a folder of someone else's or one
  // that others may enter is refused with RuntimeError 75 (source `rutina`),
  // which names it and says why. Files go into it through its descriptor
  // (basic::EscribirArchivoEnCarpeta), so they reach the folder that was
  // checked whatever its path names meanwhile.
  CarpetaPropia AbrirCarpetaTemporalPropia(const std::string& rutina) const;

  // Members with a user interface (sistema_ui.cpp).
  void AjustarFormularioMDI(QWidget* form);
  // Opens a document or a web address for the operator (or starts a program);
  // above 32 when it was handed over. The desktop's opener is waited for a
  // few seconds (the windows paint meanwhile, Esc stops waiting) for its
  // status; one still running then is watched from the message loop while
  // the program runs. What cannot be opened (an address that is not http or
  // https, a missing file, no program on this machine that opens it, an
  // opener that ends with an error, within the wait or after it) is told to
  // the operator, naming it and why; an empty name or a verb other than
  // "open" gives its code without a word.
  long EjecutarShell(QWidget* window, const std::string& verbo, const std::string& archivo,
                     const std::string& parametros, const std::string& carpeta, int modo);
};

Sistema& gSistema();

}  // namespace vexo2
