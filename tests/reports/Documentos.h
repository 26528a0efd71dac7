#pragma once
// What the tests of the documents of an entry share: a year with a few
// budget lines, third parties and treasury accounts, an entry builder that
// sets the columns the documents read, and the page a document drew.
#include "Vista.h"

#include <QString>
#include <utility>
#include <vector>

class AnioDocumentos : public AnioPrueba {
public:
    AnioDocumentos();

    // An entry of 2024; `fecha` "dd/mm/yyyy". Extra columns as text
    // (TERCERO, TESORERIA, TIPOPAGO, ENDOSATARIO, TEXTOLIBRE, PARTIDA2...).
    int entrada(const QString& op, const QString& a = "0", const QString& b = "0", const QString& iva = "0",
                const QString& ss = "0", const QString& irpf = "0",
                const std::vector<std::pair<QString, QString>>& columnas = {}, const QString& fecha = "15/03/2024");

    QString gastoA, gastoB, ingresoA;   // line keys
};

inline const QString Banco = QStringLiteral("5710000001");
inline const QString NombreBanco = QStringLiteral("BANCO DEL CAMPO C/C");
inline const QString Tercero = QStringLiteral("0000000001");

// Draws one page with `dibujo` between the begin and end of a document and
// returns it.
PreviewPage Dibuja(const std::function<void()>& dibujo);

// A text expected at a point of the page.
struct En {
    double x, y;
    QString texto;
};
// The failures, one line each ("" when every text is where it should be).
QString Comprueba(const PreviewPage& p, const std::vector<En>& esperado);
// The lines of the word-wrapped text whose rectangle starts at (x, y),
// joined by blanks.
QString Ajustado(const PreviewPage& p, double x, double y);
// Whether some text of the page begins with `inicio`.
QString EmpiezaPor(const PreviewPage& p, const QString& inicio);
