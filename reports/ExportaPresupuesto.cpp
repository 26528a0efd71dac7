#include "reports/ExportaPresupuesto.h"

#include "core/Comandos.h"
#include "engine/Globales.h"
#include "core/Mensajes.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"
#include "reports/prnLiquidacionPpto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QStringList Ejecucion = {"MODIFICADO", "RECONOCIDO", "EJECUTADO", "COMPROMETIDO", "RECODEV", "DEVUELTO"};

// `textos` columns as text, then `numeros` as numbers, in key order.
HojaPresupuesto LeeHoja(const QString& nombre, const QString& tabla, const QStringList& textos,
                        const QStringList& numeros, const QString& orden)
{
    HojaPresupuesto h;
    h.nombre = nombre;
    h.cabecera = textos + numeros;
    db::Query q(RutaDatos, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(h.cabecera.join(", "), tabla, orden));
    q.nameRowsBy("SUBCONCEPTO", QStringLiteral("línea %1"));
    const int nt = int(textos.size());
    for (q.open(); !q.eof(); q.next()) {
        std::vector<QVariant> fila;
        fila.reserve(size_t(h.cabecera.size()));
        for (int i = 0; i < nt; ++i)
            fila.emplace_back(q.asString(i));
        for (int i = 0; i < int(numeros.size()); ++i)
            fila.emplace_back(double(q.asImporte(nt + i).aReal()));
        h.filas.push_back(std::move(fila));
    }
    return h;
}

} // namespace

std::vector<HojaPresupuesto> LeeHojasPresupuesto()
{
    std::vector<HojaPresupuesto> hojas;
    hojas.push_back(LeeHoja(QStringLiteral("GASTOS"), QStringLiteral("PRESUPUESTOG"),
                            {"GRUPO", "CAPITULO", "ARTICULO", "CONCEPTO", "SUBCONCEPTO", "NOMBRE"},
                            QStringList{"PREVISION"} + Ejecucion,
                            QStringLiteral("GRUPO, CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO")));
    // The income estimate goes as its text, as the income sheet always had it.
    hojas.push_back(LeeHoja(QStringLiteral("INGRESOS"), QStringLiteral("PRESUPUESTOI"),
                            {"CAPITULO", "ARTICULO", "CONCEPTO", "SUBCONCEPTO", "NOMBRE", "PREVISION"}, Ejecucion,
                            QStringLiteral("CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO")));
    return hojas;
}

bool EscribeLibroExcel(const std::vector<HojaPresupuesto>& hojas, const QString& ruta, QString* error)
{
    auto falla = [&](const QString& causa) {
        *error = QStringLiteral("No se pudo crear la hoja de cálculo.\n%1: %2.").arg(ruta, causa);
        return false;
    };
    const QFileInfo info(ruta);
    // The rename below would replace a file the user marked read-only.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        return falla(QStringLiteral("el fichero es de sólo lectura"));
    if (info.exists() && !info.isFile())
        return falla(QStringLiteral("no es un fichero"));
    QTemporaryFile temporal(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporal.open())
        return falla(temporal.errorString());
    const QString nombreTemporal = temporal.fileName();
    temporal.close();
    const QByteArray destino = QFile::encodeName(nombreTemporal);
    const QByteArray carpetaTemporal = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_FALSE;
    opciones.tmpdir = const_cast<char*>(carpetaTemporal.constData());
    lxw_workbook* libro = workbook_new_opt(destino.constData(), &opciones);
    if (!libro)
        return falla(QStringLiteral("no se pudo preparar el libro"));
    lxw_error e = LXW_NO_ERROR;
    for (const HojaPresupuesto& h : hojas) {
        lxw_worksheet* hoja = workbook_add_worksheet(libro, h.nombre.toUtf8().constData());
        if (!hoja) {
            e = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        for (int c = 0; c < int(h.cabecera.size()) && e == LXW_NO_ERROR; ++c)
            e = worksheet_write_string(hoja, 0, lxw_col_t(c), h.cabecera[c].toUtf8().constData(), nullptr);
        lxw_row_t fila = 1;
        for (const auto& valores : h.filas) {
            for (size_t c = 0; c < valores.size() && e == LXW_NO_ERROR; ++c) {
                const QVariant& v = valores[c];
                if (v.typeId() == QMetaType::Double)
                    e = worksheet_write_number(hoja, fila, lxw_col_t(c), v.toDouble(), nullptr);
                else
                    e = worksheet_write_string(hoja, fila, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
            ++fila;
        }
        if (e != LXW_NO_ERROR)
            break;
    }
    const lxw_error cierre = workbook_close(libro);
    if (e == LXW_NO_ERROR)
        e = cierre;
    if (e != LXW_NO_ERROR) {
        QFile::remove(nombreTemporal);
        return falla(QString::fromUtf8(lxw_strerror(e)));
    }
    // rename() replaces the target in one step: the old workbook or the new one.
    if (std::rename(destino.constData(), QFile::encodeName(ruta).constData()) != 0) {
        const QString causa = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(nombreTemporal);
        return falla(causa);
    }
    return true;
}

void ExportaPresupuestoExcel()
{
    PeticionFichero p;
    p.guardar = true;
    p.titulo = QStringLiteral("Exportar a Excel");
    p.filtro = QStringLiteral("Libro de Excel (*.xlsx)");
    p.nombre = QStringLiteral("Presupuesto") + Ejercicio + QStringLiteral(".xlsx");
    p.carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString ruta = Ui().pideFichero(p);
    if (ruta.isEmpty())
        return;
    if (QFileInfo(ruta).suffix().isEmpty())
        ruta += QStringLiteral(".xlsx");
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    const std::vector<HojaPresupuesto> hojas = LeeHojasPresupuesto();
    QString error;
    if (!EscribeLibroExcel(hojas, ruta, &error)) {
        MuestraAvisoError(error);
        return;
    }
    if (!Ui().abreDocumento(ruta))
        MuestraAviso(QStringLiteral("La hoja de cálculo está en %1.").arg(ruta));
}

namespace {

const bool comando = RegistraComando(QStringLiteral("LiquidacindelPptoCorriente1Click"), [] { ExportaPresupuestoExcel(); });

} // namespace
