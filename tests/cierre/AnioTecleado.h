#pragma once
// The year 2013 typed through the entry forms as a user types it: every
// kind of entry of the current and closed budgets, non-budgetary accounts,
// loans, funds pending application, treasury and VAT, with the dialogs the
// forms open answered in order; and the readers the year-end tests share.
#include "formas/Formas.h"

#include "budget/FichaAfectado.h"
#include "budget/FichaGastoCerrados.h"
#include "budget/FichaGastoPpto.h"
#include "budget/FichaGastosCeApert.h"
#include "budget/FichaIngresoCerrados.h"
#include "budget/FichaIngresoCeApert.h"
#include "budget/FichaIngresoppto.h"
#include "budget/FichaLineaAfectado.h"
#include "budget/FichaModCreditos.h"
#include "budget/FichaMultiGasto.h"
#include "budget/FichatransfCreditos.h"
#include "budget/ShwCerrados.h"
#include "masterdata/ShwSubNP.h"
#include "budget/shwDiarioAfectados.h"
#include "masterdata/FichaBancos.h"
#include "masterdata/FichaValores.h"
#include "core/forms/ModeloConsulta.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwBancos.h"
#include "masterdata/ShwTablas.h"
#include "core/shell/Arranque.h"
#include "core/services/Reloj.h"
#include "core/shell/VentanaPrincipal.h"
#include "engine/CifrasXBRL.h"
#include "platform/db/Query.h"
#include "reports/prnCerrados.h"
#include "reports/prnInformacionTesoreria.h"
#include "reports/prnLiquidacionPpto.h"
#include "reports/prnPresupuesto.h"
#include "reports/prnRemanenteTesoreria.h"
#include "journal/FichaDatosNPtario.h"
#include "journal/FichaGastoDeuda.h"
#include "journal/FichaLiqIVA.h"
#include "journal/FichaMovTesoreria.h"
#include "journal/FichaNPDeuda.h"
#include "journal/FichaNoPptario.h"
#include "journal/FichaPteAplicar.h"
#include "journal/ShwAsientos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <deque>

using F = AnoFormas;

inline Importe I(const char* texto) { return Importe::desdeTexto(QString::fromLatin1(texto)); }

inline const QString Doce = QStringLiteral("0000000012");
inline const QString Veinte = QStringLiteral("0000000020");
inline const QString Obra = QStringLiteral("0000000001");

// The year 2013 of a council with what every form needs, the dialogs it
// opens answered in order.
struct AnioCompleto : AnoFormas {
    AnioCompleto()
    {
        EscribeIniAnio(programa(), QStringLiteral("2013"));
        Vinculacion = QStringLiteral("0");
        gasto("0", "911.00", "Amortizacion prestamos");
        gasto("0", "310.00", "Intereses prestamos");
        ingreso("450.00", "Subvencion piscina");
        ingreso("391.00", "Multas");
        sql("UPDATE PRESUPUESTOG SET PREVISION = '5000'");
        sql("UPDATE PRESUPUESTOI SET PREVISION = '5000'");
        tercero(Veinte, "VECINO VEINTE");
        tesoreria("5710000002", "BANCO DOS");
        sql("UPDATE BANCOS SET DEBE = '10000' WHERE CODIGO = '5710000001'");
        sql("UPDATE BANCOS SET DEBE = '500' WHERE CODIGO = '5700000000'");
        // A loan taken out this year and an older treasury credit.
        fila("DEUDA", {{"CODIGO", "0000000001"}, {"NOMBRE", "PRESTAMO OBRAS"},
                       {"FECHAINICIO", QDate(2013, 2, 1)}, {"CAPITALTOTAL", "20000"}, {"INTERESTOTAL", "3000"},
                       {"SALDOINICIO", "0"}, {"INTERESINICIO", "0"}});
        fila("DEUDA", {{"CODIGO", "0000000002"}, {"NOMBRE", "POLIZA TESORERIA"},
                       {"FECHAINICIO", QDate(2011, 5, 1)}, {"CAPITALTOTAL", "30000"}, {"INTERESTOTAL", "0"},
                       {"SALDOINICIO", "5000"}, {"INTERESINICIO", "0"}});
        // Deposits: one still held in part, one returned whole.
        fila("VALORES", {{"CODIGO", "0000000001"}, {"NOMBRE", "AVAL OBRA"}, {"APERTURA", "100"},
                         {"RECIBIDO", "50"}, {"MODIFICADO", "0"}, {"CANCELADO", "30"}});
        fila("VALORES", {{"CODIGO", "0000000002"}, {"NOMBRE", "FIANZA BAR"}, {"APERTURA", "40"},
                         {"RECIBIDO", "0"}, {"MODIFICADO", "0"}, {"CANCELADO", "40"}});
        guionDeDialogos();
    }

    static void aceptada(TFormaAsiento* f)
    {
        acepta(f);
        ASSERT_FALSE(f->isVisible()) << f->windowTitle().toStdString() << ": "
                                     << (f->FocoRechazo() ? f->FocoRechazo()->metaObject()->className() : "");
    }

    // A current-budget entry; `fases` "R" recognition alone, "P" payment or
    // collection alone, "RP" both.
    struct Presupuesto {
        const char* linea;
        const char* fases;
        const char* importe;
        const char* tercero;
        const char* iva = "";
        const char* tipo = "";
        const char* irpf = "";
    };
    static void presupuesto(TFormaPresupuesto* f, const Presupuesto& p)
    {
        const QString fases = p.fases;
        muestra(f, "A", f == GastoPpto.get() ? "G" : "I");
        teclea(f->edDescripcion, QString("apunte ") + p.linea);
        tecleaLinea(f->Linea, p.linea);
        if (fases == "P")
            pulsa(f->CBReconoc);
        if (fases == "R")
            pulsa(f->CBIngreso);
        teclea(fases == "P" ? f->nLiquido : f->nReconocido, p.importe);
        if (*p.iva) {
            teclea(f->nIva, p.iva);
            f->CbIVA->PonTexto(p.tipo);
        }
        if (*p.irpf)
            teclea(f->nIrpf, p.irpf);
        teclea(f->nGetTercero, p.tercero);
        if (fases != "R")
            teclea(f->nGetTesoreria, "5711");
        aceptada(f);
    }

    // An opening of a closed budget typed in its form; its REGISTRO.
    static int aperturaCerrado(TFormaAperturaCerrados* f, const char* linea, const char* anio, const char* importe,
                               const char* tercero)
    {
        muestra(f, "A");
        const QString l = linea;
        if (f->nGetGrupo) {
            teclea(f->nGetGrupo, l.left(1));
            teclea(f->nGetPartida, l.mid(2));
        } else {
            teclea(f->nGetPartida, l);
        }
        teclea(f->nEjercicio, anio);
        teclea(f->nReconocido, importe);
        teclea(f->nGetTercero, tercero);
        aceptada(f);
        return f->Registro;
    }
    // An operation of the open year on that opening, citing it.
    static void operacionCerrado(TFormaCerrados* f, const char* subtipo, int apertura, const char* importe,
                                 bool tesoreria)
    {
        f->Cerrado = apertura;
        muestra(f, "A", subtipo);
        teclea(f->edDescripcion, "operacion cerrado");
        teclea(f->nLiquido, importe);
        if (tesoreria)
            teclea(f->nGetTesoreria, "5711");
        aceptada(f);
    }

    // The earmarked project's card, and a line dialog of it answered.
    static void muestraProyecto(const QString& modo)
    {
        FAfectado->Modo = modo;
        FAfectado->Afectado = Obra;
        FAfectado->show();
        QApplication::processEvents();
        FAfectado->FormActivate();
    }
    void nuevaLinea(QPushButton* boton, const QString& partida, const char* tercero,
                    const char* p0, const char* p1, const char* r1)
    {
        dialogos.push_back([=](QDialog* d) {
            auto* l = qobject_cast<TLineaAfectado*>(d);
            ASSERT_TRUE(l);
            tecleaLinea(l->Linea, partida);
            if (auto* i = qobject_cast<TIngAfectado*>(l))
                teclea(i->nGetTercero, tercero);
            teclea(l->Prevision[0], p0);
            teclea(l->Prevision[1], p1);
            teclea(l->Realizado[1], r1);
            QTest::mouseClick(l->BtnAceptar, Qt::LeftButton);
            EXPECT_FALSE(l->isVisible());
        });
        QTest::mouseClick(boton, Qt::LeftButton);
    }
    // Assigns to the project the first free entry of a side through its journal.
    void asigna(QPushButton* boton, QStringList& asignados)
    {
        dialogos.push_back([&asignados](QDialog* d) {
            auto* j = qobject_cast<TMuestraDiarioAfectados*>(d);
            ASSERT_TRUE(j);
            QTest::mouseClick(j->BtnAniade, Qt::LeftButton);
            for (int r = 0; r < j->QryAfectado->rowCount(); ++r)
                asignados << j->QryAfectado->Texto(r, 0) + " " + j->QryAfectado->Texto(r, 2);
            QTest::mouseClick(j->BtnSalir, Qt::LeftButton);
        });
        QTest::mouseClick(boton, Qt::LeftButton);
    }
};

// Every row of a list as the grid shows it, its cells joined by "|".
QStringList Rejilla(QAbstractItemModel* m);
// The facts of an XBRL instance: element (local name) + "|" + context -> value.
QHash<QString, Importe> HechosXBRL(const QString& fichero);
// The context suffix of a template row of RutaBases.
QString FilaPlantilla(const QString& tabla, const QString& tipo, const QString& columna, const QString& valor,
                      const QString& que = "CONTEXT_ID");

// Types the whole year into its forms, from the earmarked project to the
// VAT settlement; stops at the first fatal failure.
void TecleaAnio(AnioCompleto& y);
