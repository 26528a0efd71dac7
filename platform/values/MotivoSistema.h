#pragma once
// The cause of a failed file operation in Spanish, from the system's error
// number, for messages that name the file: "No se puede escribir el fichero
// X: no queda espacio en el disco". The system's own texts follow the
// process locale, which is seldom Spanish.
#include <QString>

QString MotivoSistema(int codigo);
