// The documents the dossier editor still opens, each at one of the cleaner's
// bounds (the most of every structure it accepts), and one just past each
// bound. For each: the time to check it, set it into a document, lay it out
// on A4 pages and count them (what opening it in the editor costs), beside
// the same work on a plain text of as many characters in ordinary words, in
// the same run. The figure: the slowest accepted document, in ms and as a
// ratio to that floor; the refused ones must go in well under it.
// Usage: bench_limites_documento [runs]
#include "reports/Editor.h"
#include "reports/HtmlDocumento.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Documento {
    const char* nombre;
    QString html;
};

QString Repite(const QString& t, int n) { return t.repeated(n); }

std::vector<Documento> Aceptados()
{
    const int L = LimitesDocumento::Palabra, M = LimitesDocumento::Marcas;
    const int caracteres = LimitesDocumento::Caracteres - 1000;
    return {
        {"filas y celdas sin tabla, 1.000 veces", Repite("<tr><td>a</td><td>b</td></tr>X<td>c</td>", 1000)},
        {"8 tablas anidadas", Repite("<table><tr><td>", 8) + "x" + Repite("</td></tr></table>", 8)},
        {"10.000 celdas", "<table>" + Repite("<tr>" + Repite("<td>1.234,56</td>", 10) + "</tr>", 1000) + "</table>"},
        {"celdas de 64 x 64", "<table><tr>" + Repite("<td colspan=\"64\" rowspan=\"64\">x</td>", 2) + "</tr></table>"},
        {"100 niveles", Repite("<span>", 100) + "x"},
        {"palabras de 1.000 {", "<p>" + Repite(QString(L, u'{') + u' ', caracteres / (L + 1)) + "</p>"},
        {"palabras de 1.000 letras", "<p>" + Repite(QString(L, u'a') + u' ', caracteres / (L + 1)) + "</p>"},
        {"letras con 30 acentos", "<p>" + Repite(u'a' + QString(M, QChar(0x301)) + u' ', caracteres / (M + 2)) + "</p>"},
        {"100.000 elementos", "<p>" + Repite("<b>x</b> ", LimitesDocumento::Elementos - 1) + "</p>"},
    };
}

std::vector<Documento> Rechazados()
{
    return {
        {"9 tablas anidadas", Repite("<table><tr><td>", 9) + "x"},
        {"200 KB de {", QString(200 * 1024, u'{')},
        {"100.000 acentos", u'a' + QString(100000, QChar(0x301))},
    };
}

// Check, set, lay out on pages, count them: what opening costs. -1 when refused.
double Abre(const QString& html, int* paginas)
{
    QElapsedTimer t;
    t.start();
    QString limpio, causa;
    if (!DepuraHtml(html, &limpio, &causa))
        return -double(t.nsecsElapsed()) / 1e6;
    DocumentoSeguro doc;
    doc.setHtml(limpio);
    *paginas = CuentaPaginas(doc, MargenesMm());
    return double(t.nsecsElapsed()) / 1e6;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int vueltas = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    int paginas = 0;
    std::vector<double> suelo;
    const QString llano = "<p>" + QString("palabra ").repeated(LimitesDocumento::Caracteres / 8 - 125) + "</p>";
    for (int i = 0; i < vueltas; ++i)
        suelo.push_back(Abre(llano, &paginas));
    const double base = Mediana(suelo);
    std::printf("suelo: 1.000.000 caracteres en palabras: %.0f ms (%d páginas)\n", base, paginas);
    double peor = 0;
    const char* cual = "";
    for (const Documento& d : Aceptados()) {
        std::vector<double> v;
        for (int i = 0; i < vueltas; ++i)
            v.push_back(Abre(d.html, &paginas));
        const double ms = Mediana(v);
        std::printf("aceptado  %-40s %8.0f ms  %5.2f x suelo  (%d páginas)%s\n", d.nombre, ms, ms / base, paginas,
                    ms < 0 ? "  ¡RECHAZADO!" : "");
        if (ms > peor) {
            peor = ms;
            cual = d.nombre;
        }
    }
    for (const Documento& d : Rechazados()) {
        const double ms = Abre(d.html, &paginas);
        std::printf("rechazado %-40s %8.1f ms%s\n", d.nombre, -ms, ms > 0 ? "  ¡ACEPTADO!" : "");
    }
    std::printf("el más lento aceptado: %s, %.0f ms, %.2f x suelo\n", cual, peor, peor / base);
    return 0;
}
