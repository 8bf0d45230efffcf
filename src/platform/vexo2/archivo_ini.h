#pragma once
// ArchivoIni: settings files of sections and "key=value" lines, read and
// written as the workstation's INI files always were (see archivo_ini.cpp).
#include <string>

namespace vexo2 {

class ArchivoIni {
 public:
  // The value of `clave` in `seccion` of `archivo`, or `predeterminado` when
  // the file, the section or the key is missing or the file cannot be read.
  std::string LeerIni(const std::string& archivo, const std::string& seccion,
                      const std::string& clave, const std::string& predeterminado) const;
  // Sets `clave` in `seccion` to `valor`, creating the file, the section or
  // the key as needed. A failure raises RuntimeError 75 (file access) or 5
  // (a name or value that cannot be written as one line).
  void GrabarIni(const std::string& archivo, const std::string& seccion, const std::string& clave,
                 const std::string& valor) const;
};

ArchivoIni& gArchivoIni();

}  // namespace vexo2
