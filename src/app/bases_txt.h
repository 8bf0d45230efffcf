#pragma once
// BASES.TXT: the database connections registered on this workstation, one
// record a line: key, database, user, stored password, server, separated by
// ",". The file is Windows-1252 text and every line ends with CR LF.
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One record of the connections file.
struct RegistroBase {
  std::string clave;     // "DATABASE / SERVER" as the access form builds it
  std::string base;      // database name
  std::string usuario;   // database login
  std::string password;  // stored (encoded) form
  std::string servidor;  // server; "#" in front for Oracle; may carry ":port"
};

// The connections file in the data folder (an existing file is found
// whatever the letter case of its name).
std::string RutaArchivoBases();

// The five fields of one line: blanks before a field are skipped; a field in
// double quotes may hold commas; missing fields are empty.
RegistroBase LeerRegistroBase(std::string_view linea);

// Every record of the file, blank lines included (their key is empty); an
// empty list when the file does not exist. A file that exists but cannot be
// read raises basic::RuntimeError 75.
std::vector<RegistroBase> LeerArchivoBases(const std::string& ruta);

// Appends one record to the connections file, creating it when missing. The
// password is stored in its encoded form; a non-empty `sufijo` is added to
// the server as "/sufijo:"; `oracle` marks the server with "#". A last line
// left without its line end is completed first, so every line of the file
// ends with CR LF. A failure raises basic::RuntimeError 75.
void GrabarRegistroBase(const std::string& clave, const std::string& base,
                        const std::string& usuario, const std::string& password,
                        const std::string& servidor, const std::string& sufijo, bool oracle);

}  // namespace app
