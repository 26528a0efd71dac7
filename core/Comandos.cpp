#include "core/Comandos.h"

#include "core/Mensajes.h"

#include <QHash>

namespace {

struct Entrada {
    AccionComando accion;
    DisponibleComando disponible;
};

QHash<QString, Entrada>& tabla()
{
    static QHash<QString, Entrada> t;
    return t;
}

QHash<QString, QString>& alias()
{
    static QHash<QString, QString> a;
    return a;
}

} // namespace

bool RegistraComando(const QString& manejador, AccionComando accion, DisponibleComando disponible)
{
    tabla().insert(manejador, {std::move(accion), std::move(disponible)});
    return true;
}

void RetiraComando(const QString& manejador) { tabla().remove(manejador); }

ComandoGuardado ComandoDe(const QString& manejador)
{
    const auto i = tabla().constFind(manejador);
    if (i == tabla().constEnd())
        return {};
    return {i->accion, i->disponible};
}

bool AliasComando(const QString& manejador, const QString& destino)
{
    alias().insert(manejador, destino);
    return true;
}

QString DestinoComando(const QString& manejador)
{
    QString n = manejador;
    for (int i = 0; i < 8 && alias().contains(n) && !tabla().contains(n); ++i)
        n = alias().value(n);
    return n;
}

bool ComandoRegistrado(const QString& manejador) { return tabla().contains(DestinoComando(manejador)); }

bool ComandoDisponible(const QString& manejador)
{
    auto it = tabla().constFind(DestinoComando(manejador));
    if (it == tabla().constEnd() || !it->accion)
        return false;
    return !it->disponible || it->disponible();
}

bool EjecutaComando(const QString& manejador)
{
    if (!ComandoDisponible(manejador))
        return false;
    // A copy: the command may register or replace commands while it runs.
    const AccionComando accion = tabla().value(DestinoComando(manejador)).accion;
    Protege(accion);
    return true;
}

QStringList ComandosRegistrados()
{
    QStringList l = tabla().keys();
    l.sort();
    return l;
}
