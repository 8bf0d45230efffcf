/*
 * Turns an errno value into a fixed Spanish message through one switch. It keeps no state and
 * reads neither errno nor the locale, so the result depends on the argument alone. The texts are
 * UTF-8, with accented letters spelled as byte escapes.
 */
#include "platform/basic/system_error_text.h"

#include <cerrno>

namespace basic {

std::string TextoErrorSistema(int numero) {
  switch (numero) {
    case EPERM:
      // A \x escape takes in every hexadecimal digit after it. Here "n" ends it, but a letter from
      // a to f straight after an accent would need the literal split in two.
      return "Operaci\xC3\xB3n no permitida";
    case ENOENT:
      return "No existe el archivo o el directorio";
    case EINTR:
      return "Llamada al sistema interrumpida";
    case EIO:
      return "Error de entrada/salida";
    case EBADF:
      return "Descriptor de archivo no v\xC3\xA1lido";
    // On Linux EWOULDBLOCK has this same value, so a separate case for it would not compile.
    case EAGAIN:
      return "Recurso no disponible temporalmente";
    case ENOMEM:
      return "No hay memoria suficiente";
    case EACCES:
      return "Permiso denegado";
    case EBUSY:
      return "Dispositivo o recurso ocupado";
    case EEXIST:
      return "El archivo ya existe";
    case EXDEV:
      return "Enlace entre dispositivos no v\xC3\xA1lido";
    case ENOTDIR:
      return "No es un directorio";
    case EISDIR:
      return "Es un directorio";
    case EINVAL:
      return "Argumento no v\xC3\xA1lido";
    // The system-wide and the per-process limit on open files share one text.
    case ENFILE:
    case EMFILE:
      return "Demasiados archivos abiertos";
    case ETXTBSY:
      return "Archivo de texto ocupado";
    case EFBIG:
      return "Archivo demasiado grande";
    case ENOSPC:
      return "No queda espacio en el dispositivo";
    case EROFS:
      return "Sistema de archivos de s\xC3\xB3lo lectura";
    case EMLINK:
      return "Demasiados enlaces";
    case ENAMETOOLONG:
      return "Nombre de archivo demasiado largo";
    case ENOTEMPTY:
      return "El directorio no est\xC3\xA1 vac\xC3\xADo";
    case ELOOP:
      return "Demasiados niveles de enlaces simb\xC3\xB3licos";
    case ENOLCK:
      return "No hay bloqueos disponibles";
    case EOPNOTSUPP:
      return "Operaci\xC3\xB3n no admitida";
    case EDQUOT:
      return "Se ha excedido la cuota de disco";
    case ESTALE:
      return "Manejador de archivo NFS obsoleto";
    case ENOTCONN:
      return "El otro extremo de la conexi\xC3\xB3n no est\xC3\xA1 conectado";
    case ETIMEDOUT:
      return "Se agot\xC3\xB3 el tiempo de espera de la conexi\xC3\xB3n";
    case ECONNREFUSED:
      return "Conexi\xC3\xB3n rehusada";
    case EHOSTUNREACH:
      return "No hay ninguna ruta hasta el equipo";
    default:
      // Zero and negative numbers also end here: 0 gives "Error del sistema 0".
      return "Error del sistema " + std::to_string(numero);
  }
}

}  // namespace basic
