#include "engine/Terceros.h"

#include "engine/Globales.h"
#include "engine/Operaciones.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QPair>
#include <algorithm>
#include <deque>
#include <iterator>

namespace {

struct LadoTerceros {
    const char* reconocimiento;   // adds IMPORTEA
    const char* realizacion;      // payment or collection
    const char* anulacion;        // subtracts IMPORTEA
    bool pagoConRetenciones;      // payments count SS and IRPF, collections do not
    const char* tipoPartida;      // "G" / "I" for BuscaNombrePartida
};

const LadoTerceros kAcreedores{"PCTEGRO", "PCTEGPO", "PCTEGAO", true, "G"};
const LadoTerceros kDeudores{"PCTEIRD", "PCTEICD", "PCTEIBD", false, "I"};

void Construye(const LadoTerceros& lado, TRtercero& Lista)
{
    db::Query q(RutaDatos,
                QStringLiteral("SELECT A.REGISTRO, A.TERCERO, T.NOMBRE, A.PARTIDA, A.OPERACION, A.IMPORTEA, "
                               "A.IMPORTEB, A.IMPORTEIVA, A.IMPORTESS, A.IMPORTEIRPF "
                               "FROM ASIENTOS A LEFT JOIN TERCEROS T ON A.TERCERO = T.CODIGO "
                               "WHERE A.OPERACION IN (?, ?, ?) "
                               "ORDER BY T.NOMBRE COLLATE ES_CI, A.PARTIDA, A.TERCERO, A.REGISTRO"));
    for (const char* c : {lado.reconocimiento, lado.realizacion, lado.anulacion})
        q.addBind(QString::fromLatin1(c));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));

    // The pairs gather where they never move, and go into a list made once
    // at its final size.
    std::deque<RegistroTercero> pares;
    RegistroTercero blanco;
    blanco.Anio = Ejercicio;
    QHash<QPair<QString, QString>, qsizetype> posicion;
    QHash<QString, QString> nombresPartida;
    qsizetype llenas = 0;
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        const QString op = q.asString(4);
        Importe importe;
        if (op == QLatin1String(lado.reconocimiento))
            importe = q.asImporte(5);
        else if (op == QLatin1String(lado.anulacion))
            importe = -q.asImporte(5);
        else if (lado.pagoConRetenciones)
            importe = -(q.asImporte(6) - q.asImporte(7) + q.asImporte(8) + q.asImporte(9));
        else
            importe = -(q.asImporte(6) - q.asImporte(7));
        importe = importe.redondeado(2);

        const QString tercero = q.asString(1), partida = q.asString(3);
        const auto clave = qMakePair(tercero, partida);
        auto hallada = posicion.constFind(clave);
        if (hallada != posicion.cend()) {
            pares[*hallada].Importe += importe;
        } else {
            RegistroTercero& r = pares.emplace_back(blanco);
            r.Tercero = tercero;
            r.Nombre = q.asString(2);
            r.Partida = partida;
            r.Importe = importe;
            auto nombre = nombresPartida.constFind(partida);
            if (nombre == nombresPartida.cend())
                nombre = nombresPartida.insert(
                    partida, BuscaNombrePartida(QString::fromLatin1(lado.tipoPartida), FormatoPartida(partida)));
            r.NombrePartida = *nombre;
            posicion.insert(clave, llenas++);
        }
        if (++n % 256 == 0)
            Ui().procesaEventos();
    }
    // One entry per row read: the blank ones after the pairs.
    TRtercero lista;
    lista.reserve(size_t(n));
    std::move(pares.begin(), pares.end(), std::back_inserter(lista));
    lista.resize(size_t(n), blanco);
    Lista = std::move(lista);
}

} // namespace

void CalculaAcreedoresTerceros(TRtercero& Lista) { Construye(kAcreedores, Lista); }
void CalculaDeudoresTerceros(TRtercero& Lista) { Construye(kDeudores, Lista); }

// ---------------------------------------------------------------------------
// Closed budgets

namespace {

struct LadoCerradosTerceros {
    const char* apertura;       // adds IMPORTEA and gives the names
    const char* realizacion;    // payment or collection
    const char* rectificacion;  // adds IMPORTEA
    const char* baja;           // subtracts IMPORTEA
    bool pagoConRetenciones;    // payments count A + SS + IRPF - IVA; collections A - IVA
};

const LadoCerradosTerceros kAcreedoresCerrados{"PCDOGAP", "PCDOGPO", "PCDOGRS", "PCDOGBO", true};
const LadoCerradosTerceros kDeudoresCerrados{"PCDOIAP", "PCDOIRD", "PCDOIRS", "PCDOIBD", false};

QString ClaveCerrado(const QString& tercero, const QString& partida, const QString& anio)
{
    return tercero + QChar(0x1f) + partida + QChar(0x1f) + anio;
}

void ConstruyeCerrados(const LadoCerradosTerceros& lado, TRtercero& Lista)
{
    TRtercero lista;
    QHash<QString, qsizetype> posicion;
    {
        db::Query claves(RutaDatos, QStringLiteral("SELECT DISTINCT TERCERO, PARTIDA, EJERCICIO FROM ASIENTOS "
                                                   "WHERE OPERACION = ? ORDER BY TERCERO, PARTIDA, EJERCICIO"));
        claves.addBind(QString::fromLatin1(lado.apertura));
        for (claves.open(); !claves.eof(); claves.next()) {
            RegistroTercero r;
            r.Tercero = claves.asString(0);
            r.Partida = claves.asString(1);
            r.Anio = claves.asString(2);
            // Keyed by the fields as kept, so a movement matches what the entry holds.
            const QString clave = ClaveCerrado(r.Tercero, r.Partida, r.Anio);
            if (posicion.contains(clave))
                continue;
            posicion.insert(clave, lista.size());
            lista.push_back(std::move(r));
        }
    }

    db::Query q(RutaDatos,
                QStringLiteral("SELECT A.REGISTRO, A.TERCERO, T.NOMBRE, A.PARTIDA, A.OPERACION, A.IMPORTEA, "
                               "A.IMPORTEIVA, A.IMPORTESS, A.IMPORTEIRPF, A.EJERCICIO, A.NOMBREPARTIDA "
                               "FROM ASIENTOS A LEFT JOIN TERCEROS T ON A.TERCERO = T.CODIGO "
                               "WHERE A.OPERACION IN (?, ?, ?, ?) "
                               "ORDER BY T.NOMBRE COLLATE ES_CI, A.EJERCICIO, A.PARTIDA, A.REGISTRO"));
    for (const char* c : {lado.apertura, lado.realizacion, lado.rectificacion, lado.baja})
        q.addBind(QString::fromLatin1(c));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        if (++n % 256 == 0)
            Ui().procesaEventos();
        const RegistroTercero fila{q.asString(1), {}, {}, q.asString(3), {}, q.asString(9)};
        auto hallada = posicion.constFind(ClaveCerrado(fila.Tercero, fila.Partida, fila.Anio));
        if (hallada == posicion.cend())
            continue;
        RegistroTercero& r = lista[*hallada];
        const QString op = q.asString(4);
        const Importe a = q.asImporte(5);
        if (op == QLatin1String(lado.apertura)) {
            r.Importe += a;
            r.Nombre = q.asString(2);
            r.NombrePartida = q.asString(10);
        } else if (op == QLatin1String(lado.rectificacion)) {
            r.Importe += a;
        } else if (op == QLatin1String(lado.baja)) {
            r.Importe -= a;
        } else if (lado.pagoConRetenciones) {
            r.Importe -= a + q.asImporte(7) + q.asImporte(8) - q.asImporte(6);
        } else {
            r.Importe -= a - q.asImporte(6);
        }
    }
    Lista = std::move(lista);
}

} // namespace

void CalculaAcreedoresCerradosTerceros(TRtercero& Lista) { ConstruyeCerrados(kAcreedoresCerrados, Lista); }
void CalculaDeudoresCerradosTerceros(TRtercero& Lista) { ConstruyeCerrados(kDeudoresCerrados, Lista); }
