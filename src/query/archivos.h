#pragma once
// Reading and error reporting shared by the mask and width files.
#include <cstddef>
#include <string>

namespace query {

// The runtime's error for a failed file operation on `ruta`: 76 (path not
// found) when the folder is missing, else 75 (path or file access).
[[noreturn]] void ErrorArchivo(const std::string& ruta, int codigo);

// A file open for reading, closed with the object. Opening raises 53 when the
// file does not exist and ErrorArchivo's errors otherwise.
class ArchivoLectura {
 public:
  explicit ArchivoLectura(const std::string& ruta);
  ~ArchivoLectura();
  ArchivoLectura(const ArchivoLectura&) = delete;
  ArchivoLectura& operator=(const ArchivoLectura&) = delete;

  // Fills `destino` with up to `largo` bytes, fewer only at the end of the
  // file; raises on a read error.
  size_t Leer(char* destino, size_t largo);
  // The file's length now; raises on an error.
  size_t Largo() const;

 private:
  std::string ruta_;
  int fd_;
};

// The whole file.
std::string LeerArchivo(const std::string& ruta);

}  // namespace query
