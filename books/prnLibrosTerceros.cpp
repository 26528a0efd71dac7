#include "books/prnLibrosTerceros.h"

#include "core/Globales.h"
#include "core/Ui.h"
#include "journal/Operaciones.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QPair>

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

    TRtercero lista;
    RegistroTercero blanco;
    blanco.Anio = Ejercicio;
    QHash<QPair<QString, QString>, qsizetype> posicion;
    QHash<QString, QString> nombresPartida;
    qsizetype llenas = 0;
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        lista.push_back(blanco);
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
            lista[*hallada].Importe += importe;
        } else {
            RegistroTercero& r = lista[llenas];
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
    Lista = std::move(lista);
}

} // namespace

void CalculaAcreedoresTerceros(TRtercero& Lista) { Construye(kAcreedores, Lista); }
void CalculaDeudoresTerceros(TRtercero& Lista) { Construye(kDeudores, Lista); }
