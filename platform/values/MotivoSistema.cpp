#include "platform/values/MotivoSistema.h"

#include <cerrno>

QString MotivoSistema(int codigo)
{
    switch (codigo) {
    case ENOENT:
    case ENOTDIR: return QStringLiteral("la carpeta no existe");
    case EACCES:
    case EPERM: return QStringLiteral("no hay permiso de escritura");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("no queda espacio en el disco");
    case EFBIG: return QStringLiteral("el fichero supera el tamaño máximo permitido");
    case EMFILE:
    case ENFILE: return QStringLiteral("hay demasiados ficheros abiertos");
    case EISDIR: return QStringLiteral("es una carpeta");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("está en uso por otro programa");
    case EIO: return QStringLiteral("error de lectura o escritura en el disco");
    case 0: return QStringLiteral("error desconocido");
    default: return QStringLiteral("error del sistema %1").arg(codigo);
    }
}
