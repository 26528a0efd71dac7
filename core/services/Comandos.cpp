/*
 * Holds process-wide tables from names to what units register under them: actions with an optional
 * availability test, aliases, ordered browser families, and one function slot per service. Running
 * a command follows its aliases to a registered name, asks whether it is available and then calls
 * a copy of its action inside Protege. The tables have no locking, so registration and lookup
 * belong on one thread.
 */
#include "core/services/Comandos.h"

#include "core/services/Mensajes.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace {

struct Entrada {
    AccionComando accion;
    DisponibleComando disponible;
};

QHash<QString, Entrada>& tabla()
{
    // Built on first use, so a static initialiser in another file can register whatever order the
    // files are initialised in.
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
    // A name that is itself registered stops the walk, so its own command wins over an alias. The
    // limit of 8 steps ends a cycle such as A to B to A.
    for (int i = 0; i < 8 && alias().contains(n) && !tabla().contains(n); ++i)
        n = alias().value(n);
    return n;
}

bool ComandoRegistrado(const QString& manejador) { return tabla().contains(DestinoComando(manejador)); }

bool ComandoDisponible(const QString& manejador)
{
    auto it = tabla().constFind(DestinoComando(manejador));
    // An entry can hold an empty action: it then counts as registered but not as available.
    if (it == tabla().constEnd() || !it->accion)
        return false;
    return !it->disponible || it->disponible();
}

bool EjecutaComando(const QString& manejador, bool* SinError)
{
    // Set before the availability check, so an unavailable command returns false with SinError
    // true: test the return value first.
    if (SinError)
        *SinError = true;
    if (!ComandoDisponible(manejador))
        return false;
    // A copy: the command may register or replace commands while it runs.
    const AccionComando accion = tabla().value(DestinoComando(manejador)).accion;
    const bool bien = Protege(accion);
    if (SinError)
        *SinError = bien;
    return true;
}

QStringList ComandosRegistrados()
{
    QStringList l = tabla().keys();
    l.sort();
    return l;
}

namespace {

struct Familia {
    int orden;
    QStringList codigos;
    AbreFamilia abre;
};

QHash<QString, std::vector<Familia>>& familias()
{
    static QHash<QString, std::vector<Familia>> f;
    return f;
}

} // namespace

bool RegistraFamilia(const QString& navegador, int orden, const QStringList& codigos, AbreFamilia abre)
{
    std::vector<Familia>& v = familias()[navegador];
    // A family registered again at the same place replaces the earlier one.
    std::erase_if(v, [&](const Familia& f) { return f.orden == orden; });
    v.push_back({orden, codigos, std::move(abre)});
    std::stable_sort(v.begin(), v.end(), [](const Familia& a, const Familia& b) { return a.orden < b.orden; });
    return true;
}

QList<AbreFamilia> FamiliasDe(const QString& navegador, const QString& texto)
{
    QList<AbreFamilia> l;
    // value() gives a copy, empty for an unknown browser, and adds no key. Empty codes are skipped
    // because contains() finds them in any text.
    for (const Familia& f : familias().value(navegador))
        if (std::any_of(f.codigos.begin(), f.codigos.end(),
                        [&](const QString& c) { return !c.isEmpty() && texto.contains(c); }))
            l.append(f.abre);
    return l;
}

// Each accessor owns its static slot, empty until something is assigned to it.
#define TM_SERVICIO(nombre, firma)    \
    Servicio<firma>& nombre()         \
    {                                 \
        static Servicio<firma> s;     \
        return s;                     \
    }

TM_SERVICIO(ServicioActualizar, bool(bool))
TM_SERVICIO(ServicioConvierteCerradosPendientes, void())
TM_SERVICIO(ServicioGeneraXBRLPresupuesto, QString())
TM_SERVICIO(ServicioGeneraXBRLLiquidacion, QString())
TM_SERVICIO(ServicioGeneraCuentaGeneralXML, QString())
TM_SERVICIO(ServicioAperturaEjercicio, bool())
TM_SERVICIO(ServicioAperturaInterrumpida, void())
TM_SERVICIO(ServicioEditaDocumento, void(int, const QString&))
TM_SERVICIO(ServicioEligeCodigo, QString(const QString&, const QStringList&))
TM_SERVICIO(ServicioEligePartida, bool(bool, QString&, QString&))
TM_SERVICIO(ServicioEligeEntidad, bool(EntidadElegida&))
TM_SERVICIO(ServicioRecuperaRestauracion, void(const QString&))
