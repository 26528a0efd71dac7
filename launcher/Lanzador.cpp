#include "launcher/Lanzador.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

OperacionesFichero OperacionesFichero::Reales()
{
    OperacionesFichero o;
    // QFile::rename never replaces an existing target, as the swap needs.
    o.renombra = [](const QString& a, const QString& b) { return QFile::rename(a, b); };
    o.borra = [](const QString& r) {
        const QFileInfo i(r);
        if (i.isDir() && !i.isSymLink())
            return false;
        return QFile::remove(r);
    };
    o.existe = [](const QString& r) { return QFileInfo::exists(r) || QFileInfo(r).isSymLink(); };
    return o;
}

ResultadoIntercambio IntercambiaBiblioteca(const QString& carpeta, const QString& base, const OperacionesFichero& ops)
{
    const QString biblioteca = carpeta + base + QStringLiteral(".so");
    const QString nueva = carpeta + base + QStringLiteral(".upd");
    const QString vieja = carpeta + base + QStringLiteral(".old");
    if (!ops.existe(biblioteca) || !ops.existe(nueva))
        return ResultadoIntercambio::SinActualizacion;
    // A ".old" left by an earlier run would make the first rename fail.
    if (ops.existe(vieja))
        ops.borra(vieja);
    if (!ops.renombra(biblioteca, vieja))
        return ResultadoIntercambio::FalloPrimero;
    if (!ops.renombra(nueva, biblioteca)) {
        ops.renombra(vieja, biblioteca);
        return ResultadoIntercambio::FalloSegundo;
    }
    return ResultadoIntercambio::Hecho;
}

int Lanzador::ejecuta()
{
    if (parametros.size() != 4)
        return 0;
    const QString &clase = parametros[0], &base = parametros[1], &host = parametros[2], &nombre = parametros[3];
    if (esperaInicialMs > 0)
        QThread::msleep(ulong(esperaInicialMs));
    while (enEjecucion(clase))
        avisa(QStringLiteral("Cierre primero el programa ") + nombre + QStringLiteral(" y pulse luego Aceptar"),
              QStringLiteral("La aplicación ") + nombre + QStringLiteral(" está en ejecución."));

    resultado = IntercambiaBiblioteca(carpeta, base, ops);

    const QString programa = carpeta + host;
    if (!inicia(programa, carpeta)) {
        error(QStringLiteral("No se pudo ejecutar la aplicación ") + programa);
        QString texto = QStringLiteral("Parametros: ");
        for (const QString& p : parametros)
            texto += QStringLiteral("\n\r") + p;
        error(texto);
    }
    // The old copy goes only when the new library stands in its place; the
    // downloaded file stays until a swap has succeeded (it is gone then).
    if (resultado == ResultadoIntercambio::Hecho) {
        const QString vieja = carpeta + base + QStringLiteral(".old");
        if (ops.existe(vieja) && ops.existe(carpeta + base + QStringLiteral(".so")))
            ops.borra(vieja);
    }
    return 0;
}
