#pragma once
// The one way the program writes a whole file.
//
//   basic::EscribirArchivo(ruta, bytes, basic::ArchivoExistente::Reemplazar, "MiRutina");
//
// The bytes (already encoded by the caller: Windows-1252 for the plant's text
// files, as they are for the rest) go first to a temporary file of ours beside
// the target, in the same folder. Every write, the flush to disk and the close
// are checked; only when all of them succeeded is the temporary file renamed
// into place, in one step. So the target is either the old file, byte for
// byte, or the complete new one: never empty, never cut, whatever fails (a
// full disk, a file-size limit, a lost share, a kill at any moment).
//
// A kill leaves at most a temporary file of ours behind; BorrarTemporales
// removes those (a writer still at work keeps its file locked, and such a
// file is left alone).
#include <functional>
#include <string>
#include <string_view>

namespace basic {

// What to do when a file of the target's name already exists.
enum class ArchivoExistente {
  Reemplazar,  // the new file takes its place
  Rehusar,     // nothing is written; error 58 "El archivo ... ya existe"
};

// Error numbers raised by EscribirArchivo.
inline constexpr long kErrArchivoExiste = 58;
inline constexpr long kErrAccesoArchivo = 75;

// Writes `bytes` as the whole content of the file `ruta`. Throws
// basic::RuntimeError with source `rutina`: kErrArchivoExiste when the file
// exists and `existente` is Rehusar; kErrAccesoArchivo, "Error de acceso a la
// ruta o el archivo: <ruta> (<reason>)", on any other failure. On a throw the
// target is as it was before and no temporary file is left.
void EscribirArchivo(const std::string& ruta, std::string_view bytes, ArchivoExistente existente,
                     const std::string& rutina);

// True for the name of one of our temporary files.
bool EsTemporalPropio(std::string_view nombre);

// Removes from `carpeta` the temporary files that an interrupted write left:
// ours, and those for which `tambien` (when given) answers true (names an
// earlier version of a caller used). A file that some writer still holds is
// kept. Returns how many were removed; a folder that cannot be read gives 0.
int BorrarTemporales(const std::string& carpeta,
                     const std::function<bool(std::string_view)>& tambien = {});

}  // namespace basic
