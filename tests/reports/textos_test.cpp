// The Spanish every printout and every window a menu opens reads: each
// command of the menus and side bars run on a small year with entries on
// both sides, every page it shows read back from the preview, every dialog
// it opens read widget by widget (and closed unanswered). A word without its
// accent, a doubled blank, "::" or "0,00Euros" fails, naming the command.
#include "Vista.h"

#include "common/Ortografia.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "core/shell/MenuPrincipal.h"
#include "core/print/ShwPreview.h"
#include "engine/Globales.h"
#include "platform/print/PrintPreview.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>

namespace {

using Apunte = AnioPrueba::Apunte;

// Commands that change the year, its files or the program itself, leave it,
// or open something outside (a browser): nothing to read that the menus'
// own tables do not already give.
const std::set<QString> kNoSeEjecutan = {
    "SalirClick", "MnSalir1Click", "MnSalir2Click", "MnSeleccionarEjercicioClick", "MnSeleccionarEjercicio1Click",
    "MnSeleccionarEjercicio2Click", "FechaContable1Click", "MnReindexar1Click", "MnReindexar2Click",
    "MnRenumerarClick", "MnCrearCopiaClick", "MnRestaurarCopiaClick", "BuscarActualizacionesClick",
    "MnBorrarelPresupuestoClick", "BorrarMovimientos1Click", "mnHazCierreClick", "MnQuitacierreClick",
    "MnSistema1Click", "MnPresupuestoClick", "MnContabilidadClick", "PptpXBRLPenlocClick",
    "mnMinisteriohaciendaClick", "ValidacinExterna1Click", "SitioWebTCUClick", "SitioWebMEHClick",
};

// Every question answered "no" (nothing is deleted, closed or replaced).
struct UiNo : UiGuionada {
    int mensaje(const QString& texto, int tipo, Botones botones) override
    {
        if (respuestas.empty())
            respuestas.push_back(mrCancel);
        return UiGuionada::mensaje(texto, tipo, botones);
    }
};

void AnioConApuntes(AnioPrueba& anio)
{
    EjercicioDeGastos(anio);
    anio.tercero("0000000001", "SUMINISTROS DEL CAMPO SL", "B47000001");
    anio.tesoreria("5710000001", "CAJA RURAL DEL CAMPO");
    const QString i = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "5000");
    const QString g = anio.gasto("1", "221.01", "Agua", "2000");
    const QList<Apunte> apuntes = {
        {"PCTEIRD", i, "4000", "0", "0", "0", "0", {}, {}, {}, "RECIBOS DEL PADRÓN", {{"TERCERO", "0000000001"}}},
        {"PCTEICD", i, "0", "3000", "0", "0", "0", {}, {}, {}, "COBRO DEL PADRÓN",
         {{"TERCERO", "0000000001"}, {"TESORERIA", "5710000001"}}},
        {"PCTEGRO", g, "1500", "0", "0", "0", "0", {}, {}, {}, "FACTURA DEL AGUA", {{"TERCERO", "0000000001"}}},
        {"PCTEGPO", g, "0", "1200", "100", "50", "30", {}, {}, {}, "PAGO DEL AGUA",
         {{"TERCERO", "0000000001"}, {"TESORERIA", "5710000001"}, {"TIPOPAGO", "1"}}},
    };
    for (const Apunte& a : apuntes)
        if (anio.asienta(a) <= 0)
            throw std::runtime_error("asiento no grabado: " + a.operacion.toStdString());
}

} // namespace

TEST(Textos, CadaListadoYCadaVentanaDeLosMenusSeLeenEnBuenEspanol)
{
    AnioPrueba anio;
    AnioConApuntes(anio);
    UiNo ui;

    QString faltas;
    QString mandato;
    int paginas = 0, ventanas = 0;
    auto revisa = [&](const QString& donde, const QStringList& textos) {
        const QString f = ortografia::Faltas(textos);
        if (!f.isEmpty())
            faltas += mandato + QStringLiteral(" / ") + donde + QStringLiteral(":\n") + f;
    };
    const ManejadorModal previo = EstableceManejadorModal([&](QDialog* d) {
        d->show();
        QApplication::processEvents();
        ++ventanas;
        revisa(d->metaObject()->className(), ortografia::TextosDe(d));
        d->hide();
        return int(QDialog::Rejected);
    });
    VistaPreliminar->muestraModal = [&] {
        const PrintPreview& v = *VistaPreliminar->Visor;
        for (int p = 0; p < v.pageCount(); ++p) {
            ++paginas;
            revisa(QStringLiteral("«%1» página %2").arg(VistaPreliminar->windowTitle()).arg(p + 1),
                   v.page(p).textStrings());
        }
        revisa(QStringLiteral("la vista preliminar"), ortografia::TextosDe(&VistaPreliminar.get()));
        return 0;
    };
    // A dialog that runs its own loop past the seam (the general account's
    // data form) is read the same way, then closed, so the run goes on.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            ++ventanas;
            revisa(m->metaObject()->className(), ortografia::TextosDe(m));
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        }
    });
    vigia.start(500);

    for (const QString& m : ManejadoresDeMenus()) {
        if (kNoSeEjecutan.count(m) || m.startsWith(u'#') || !ComandoDisponible(m))
            continue;
        mandato = m;
        // Each printout its own dates of the year, every area and chapter,
        // no minimum amount.
        ui.fechas.clear();
        ui.clasificaciones.clear();
        ui.numeros.clear();
        for (int i = 0; i < 20; ++i) {
            ui.fechas.push_back(QPair<QString, QString>(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024")));
            ui.clasificaciones.push_back(QStringLiteral("A"));
            ui.numeros.push_back(QStringLiteral("0"));
        }
        EjecutaComando(m);
        QApplication::processEvents();
    }
    vigia.stop();
    VistaPreliminar->muestraModal = nullptr;
    EstableceManejadorModal(previo);

    // Every message the run showed reads as well.
    QStringList mensajes;
    for (const MensajeVisto& v : ui.vistos)
        mensajes << v.texto << v.titulo;
    mandato = QStringLiteral("mensajes");
    revisa(QStringLiteral("cajas de mensaje"), mensajes);

    EXPECT_EQ(faltas.toStdString(), "");
    EXPECT_GE(paginas, 60);
    EXPECT_GE(ventanas, 40);
}
