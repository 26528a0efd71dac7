#pragma once
// Units FichaSubconcepto and FichaSubconceptoI: the cards of an expense line
// (area + subconcept, PRESUPUESTOG.DB) and of an income line (subconcept,
// PRESUPUESTOI.DB). The key typed is resolved through the classification of
// RutaBases; the name is typed only under a concept marked EDITABLE. One
// class serves both sides; the income card has no area.
#include "core/services/Precreado.h"
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class LineEdit;
class NumericEdit;
class TGetMasked;

class TFichaSubcon : public QDialog {
    Q_OBJECT
public:
    QString Modo;          // "A" add, anything else modify
    QString Grupo;         // expense: the area (in for modify; out: saved, "" after Cancel)
    QString Subconcepto;   // "CCC.SS" (in for modify; out: saved, "" after Cancel)
    QString Prevision;     // in for modify: the line's PREVISION text, whole

    TGetMasked* nGetGrupo = nullptr;   // expense only
    TGetMasked* nGetPartida = nullptr;
    QPushButton* BtnBuscar = nullptr;
    LineEdit* EdNombreSubconcepto = nullptr;
    NumericEdit* nGetConsignacion = nullptr;
    QLineEdit *edGrupo = nullptr, *edNombreGrupo = nullptr, *edCapitulo = nullptr, *edNombreCapitulo = nullptr,
              *edArticulo = nullptr, *edNombreArticulo = nullptr, *edConcepto = nullptr, *edNombreConcepto = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    bool gastos() const { return gastos_; }
    // Resolves the key typed into the level texts and the line name.
    void nGetPartidaExit();
    void BtnBuscarClick();
    void Button1Click();
    void Button2Click();

protected:
    TFichaSubcon(bool gastos, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void muestra();
    // The line's name can be typed, or only read (a concept not EDITABLE).
    void ponEditable(bool editable);
    QString tabla() const;
    bool gastos_;
};

class TFichaSubconG : public TFichaSubcon {
    Q_OBJECT
public:
    TFichaSubconG() : TFichaSubcon(true, nullptr) {}
};
class TFichaSubconI : public TFichaSubcon {
    Q_OBJECT
public:
    TFichaSubconI() : TFichaSubcon(false, nullptr) {}
};

extern Precreado<TFichaSubconG> FichaSubconG;
extern Precreado<TFichaSubconI> FichaSubconI;
