#include "budget/shwDiarioAfectados.h"

#include "engine/RealizadoAfectado.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloConsulta.h"
#include "core/forms/ModeloTabla.h"
#include "platform/db/Query.h"
#include "platform/values/Fecha.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString Marcas(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

// The entries of the side's codes on the project's lines: unassigned, or
// assigned to the project.
void Lee(TModeloConsulta* m, bool ingresos, const QString& afectado, bool asignados)
{
    const QStringList& codigos = ingresos ? CodigosAfectadoIngresos() : CodigosAfectadoGastos();
    QStringList partidas;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT PARTIDA FROM LAFECTADOS WHERE CODIGO = ? AND PARTIDA LIKE ?"));
        q.addBind(afectado);
        q.addBind(ingresos ? QStringLiteral("I%") : QStringLiteral("G%"));
        for (q.open(); !q.eof(); q.next())
            partidas << q.asString(0);
    }
    std::vector<QStringList> filas;
    if (!partidas.isEmpty() && !afectado.trimmed().isEmpty()) {
        const QString donde = asignados ? QStringLiteral("AFECTADO = ?")
                                        : QStringLiteral("(AFECTADO = '' OR AFECTADO IS NULL)");
        db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO, FECHAA, DESCRIPCION, IMPORTEA FROM ASIENTOS "
                                              "WHERE OPERACION IN (%1) AND %2 AND PARTIDA IN (%3) "
                                              "ORDER BY FECHAA, REGISTRO")
                                   .arg(Marcas(codigos.size()), donde, Marcas(partidas.size())));
        for (const QString& c : codigos)
            q.addBind(c);
        if (asignados)
            q.addBind(afectado);
        for (const QString& p : partidas)
            q.addBind(p);
        for (q.open(); !q.eof(); q.next()) {
            const QDate d = q.asDate(1);
            filas.push_back({QString::number(q.asInteger(0)), d.isValid() ? Fecha::aTexto(d) : QString(),
                             q.asString(2), q.asImporte(3).formato()});
        }
    }
    m->Pon({QStringLiteral("REGISTRO"), QStringLiteral("FECHAA"), QStringLiteral("DESCRIPCION"),
            QStringLiteral("IMPORTEA")},
           std::move(filas));
}

QTableView* Rejilla(QWidget* padre, TModeloConsulta* m)
{
    auto* v = new QTableView(padre);
    PreparaRejilla(v, m);
    v->setColumnWidth(0, 80);
    v->setColumnWidth(1, 420);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

} // namespace

TMuestraDiarioAfectados::TMuestraDiarioAfectados(QWidget* parent) : QDialog(parent)
{
    for (TModeloConsulta** m : {&QryDiario, &QryAfectado}) {
        *m = new TModeloConsulta({{"FECHAA", "Fecha"}, {"DESCRIPCION", "Descripción"}, {"IMPORTEA", "Importe"}}, this);
        (*m)->Derecha = {QStringLiteral("IMPORTEA")};
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Diario General:"), this));
    BrowseDiario = Rejilla(this, QryDiario);
    raiz->addWidget(BrowseDiario, 1);
    auto* medio = new QHBoxLayout;
    BtnAniade = new QPushButton(QStringLiteral("Añadir Asiento al Gasto"), this);
    BtnQuita = new QPushButton(QStringLiteral("Quitar Asiento del Gasto"), this);
    medio->addStretch(1);
    medio->addWidget(BtnAniade);
    medio->addWidget(BtnQuita);
    medio->addStretch(1);
    raiz->addLayout(medio);
    raiz->addWidget(new QLabel(QStringLiteral("Diario del Gasto Financiado"), this));
    BrowseGasto = Rejilla(this, QryAfectado);
    raiz->addWidget(BrowseGasto, 1);
    raiz->addLayout(FilaBotones(this, {}, {{&BtnSalir, QStringLiteral("Salir")}}));
    for (QPushButton* b : {BtnAniade, BtnQuita})
        b->setAutoDefault(false);
    connect(BtnAniade, &QPushButton::clicked, this, Protegido([this] { BtnAniadeClick(); }));
    connect(BtnQuita, &QPushButton::clicked, this, Protegido([this] { BtnQuitaClick(); }));
    connect(BrowseDiario, &QTableView::doubleClicked, this, Protegido([this] { BtnAniadeClick(); }));
    connect(BrowseGasto, &QTableView::doubleClicked, this, Protegido([this] { BtnQuitaClick(); }));
    connect(BtnSalir, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 520);
}

void TMuestraDiarioAfectados::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Protege([this] {
            Lee(QryDiario, Ingresos, Afectado, false);
            Lee(QryAfectado, Ingresos, Afectado, true);
            SituaFila(BrowseDiario, 0);
            SituaFila(BrowseGasto, 0);
        });
}

void TMuestraDiarioAfectados::Reabre()
{
    const int d = FilaElegida(BrowseDiario), g = FilaElegida(BrowseGasto);
    Lee(QryDiario, Ingresos, Afectado, false);
    Lee(QryAfectado, Ingresos, Afectado, true);
    SituaFila(BrowseDiario, d);
    SituaFila(BrowseGasto, g);
}

void TMuestraDiarioAfectados::BtnAniadeClick()
{
    const QString r = QryDiario->Valor(FilaElegida(BrowseDiario), QStringLiteral("REGISTRO"));
    if (r.isEmpty())
        return;
    AsignaAfectado(r.toInt(), Afectado);
    Reabre();
}

void TMuestraDiarioAfectados::BtnQuitaClick()
{
    const QString r = QryAfectado->Valor(FilaElegida(BrowseGasto), QStringLiteral("REGISTRO"));
    if (r.isEmpty())
        return;
    AsignaAfectado(r.toInt(), QString());
    Reabre();
}
