/*
 * Loads the commitments with one query and tests both classifying digits of each row before
 * keeping it, so calling DigitoCompromiso with 1 or 2 on a returned record does not raise.
 */
#include "engine/Compromisos.h"

#include "engine/Globales.h"
#include "platform/db/Query.h"
#include "platform/values/Errores.h"

int DigitoCompromiso(const RegistroCompromiso& c, int posicion)
{
    // A position past the end gives a null QChar, which fails the same test as a letter.
    // QChar::isDigit also accepts digits of other scripts, hence the upper limit.
    const QChar d = c.Partida.size() > posicion ? c.Partida.at(posicion) : QChar();
    if (!d.isDigit() || d.unicode() > '9')
        throw Error(QStringLiteral("El compromiso de gasto \"%1\" tiene una partida no válida: \"%2\".")
                        .arg(c.Nombre, c.Partida));
    return d.unicode() - '0';
}

std::vector<RegistroCompromiso> LeeCompromisos()
{
    db::Query q(RutaDatos, QStringLiteral("SELECT PARTIDA, NOMBRE, MASUNO, MASDOS, MASTRES, MASCUATRO, OTROS "
                                          "FROM COMPROMISOS ORDER BY PARTIDA, CODIGO"));
    std::vector<RegistroCompromiso> compromisos;
    for (q.open(); !q.eof(); q.next()) {
        RegistroCompromiso c{q.asString(0), q.asString(1), {}};
        for (int k = 0; k < 5; ++k)
            c.Importes[size_t(k)] = q.asImporte(2 + k);
        // Checked before any page is drawn.
        DigitoCompromiso(c, 1);
        DigitoCompromiso(c, 2);
        compromisos.push_back(c);
    }
    return compromisos;
}
