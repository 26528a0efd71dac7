#pragma once
// Unit ShwClasificacion: the five pickers of the economic classification of
// RutaBases (area, chapter, article, concept, subconcept), one window class
// set to its level. Each level lists the children of the level above and,
// on a choice, opens the next one; a chosen subconcept closes the whole
// chain, each level keeping its code and name for the caller.
//
// Expense walks start at MuestraGrupos; income walks (no area) at
// MuestraCapitulos with Tipo "I".
#include "core/services/Precreado.h"
#include <QDialog>
#include <QString>

class QPushButton;
class QTableView;
class TModeloTabla;

class TMuestraClasificacion : public QDialog {
    Q_OBJECT
public:
    enum Nivel { Area, Capitulo_, Articulo_, Concepto_, Subconcepto_ };
    explicit TMuestraClasificacion(Nivel nivel, QWidget* parent = nullptr);

    QString Tipo = QStringLiteral("G");   // "G" expense, "I" income
    QString Grupo, Capitulo, Articulo, Concepto, Sufijo, Subconcepto, Nombre;

    QTableView* Browse = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    TModeloTabla* Modelo() const { return modelo_; }
    Nivel nivel() const { return nivel_; }
    // The code of the current row ("" when the level lists nothing).
    QString CodigoActual() const;

    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void prepara();
    QString& propio();
    Nivel nivel_;
    TModeloTabla* modelo_ = nullptr;
};

// The five levels, each a window living for the whole run.
class TMuestraGrupos : public TMuestraClasificacion {
    Q_OBJECT
public:
    TMuestraGrupos() : TMuestraClasificacion(Area) {}
};
class TMuestraCapitulos : public TMuestraClasificacion {
    Q_OBJECT
public:
    TMuestraCapitulos() : TMuestraClasificacion(Capitulo_) {}
};
class TMuestraArticulos : public TMuestraClasificacion {
    Q_OBJECT
public:
    TMuestraArticulos() : TMuestraClasificacion(Articulo_) {}
};
class TMuestraConceptos : public TMuestraClasificacion {
    Q_OBJECT
public:
    TMuestraConceptos() : TMuestraClasificacion(Concepto_) {}
};
class TMuestraSubconceptos : public TMuestraClasificacion {
    Q_OBJECT
public:
    TMuestraSubconceptos() : TMuestraClasificacion(Subconcepto_) {}
};

extern Precreado<TMuestraGrupos> MuestraGrupos;
extern Precreado<TMuestraCapitulos> MuestraCapitulos;
extern Precreado<TMuestraArticulos> MuestraArticulos;
extern Precreado<TMuestraConceptos> MuestraConceptos;
extern Precreado<TMuestraSubconceptos> MuestraSubconceptos;
TMuestraClasificacion* MuestraNivel(TMuestraClasificacion::Nivel n);
