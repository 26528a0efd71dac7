// The long waits of the journal's upkeep and search, on a journal of N rows
// (numbered as they were posted, dated at random over the year, one in ten
// a closed-budget row citing another entry):
//   - "Renumerar Asientos": before (the row-by-row moves the program made
//     until now, kept here as they were), after (RenumeraAsientos), and the
//     floor: raw sqlite3 rewriting every number set-based on the same file
//     (one table of the moves, one UPDATE up past the old numbers and one
//     back down, one UPDATE of the links), in one transaction. The three
//     results are compared row by row.
//   - the journal search by description and the filter by amount, from the
//     query to its first page: before (the date index walked fetching every
//     row, the statements the browser ran until now), after (the browser's
//     model, TModeloAsientos::Abre and its first page), and the floor: raw
//     sqlite3 scanning the table for the matches and sorting them.
//   - "Reparar Índices": before (every table's REINDEX, no progress), after
//     (ReconstruyeIndices, with its progress), and the floor: raw REINDEX of
//     every table file.
// Each size runs in a fresh process; its peak resident memory is printed,
// then the growth of every figure and of its floor from one size to the next.
//
//   bench_mantenimiento [sizes...] [--runs N] [--sin-antes]
//   (default 100000 1000000; --sin-antes skips the old renumbering, which
//   takes minutes at a million rows)
#include "bench/Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "engine/TblUtils.h"
#include "engine/Ui.h"
#include "journal/ShwAsientos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void creaDiario(int filas)
{
    const char* ops[] = {"PCTEGRO", "PCTEGPO", "PCTEGRP", "PCTEIRD", "NPGASTO", "NPINGRE", "MCMCRTE", "PCDOGPO"};
    unsigned long long s = 88172645463325252ull;
    db::Transaction t(RutaDatos);
    db::Query q(RutaDatos, QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, OPERACION, DESCRIPCION, FECHAA, "
                                          "IMPORTEA, IMPORTEIVA, IMPORTE2, PARTIDA, CERRADO) VALUES (?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < filas; ++i) {
        s ^= s << 13; s ^= s >> 7; s ^= s << 17;
        q.clearBindings();
        q.addBind(i + 1);
        q.addBind(QString::fromLatin1(ops[i % 8]));
        // One row in 4,000 holds the word searched.
        q.addBind(i % 4000 == 17 ? QStringLiteral("FACTURA ALUMBRADO PÚBLICO %1").arg(i + 1)
                                 : QStringLiteral("OPERACION NUMERO %1 DEL DIARIO DE PRUEBA").arg(i + 1));
        q.addBind(QDate(2026, 1, 1).addDays(int(s % 365)));
        // 123,45 on about one row in 40,000.
        q.addBind(s % 40000 == 7 ? QStringLiteral("123,45") : QStringLiteral("%1,%2").arg(int(s % 5000)).arg(int(s % 100)));
        q.addBind(QStringLiteral("21"));
        q.addBind(QStringLiteral("3,5"));
        q.addBind(QStringLiteral("G922100"));
        q.addBind(i % 10 == 9 ? QString::number(1 + (s >> 20) % filas) : QString());
        q.exec();
    }
    t.commit();
}

// The renumbering as the program made it until now: one UPDATE per moved
// row up past every old number, one back down, one UPDATE per link.
void RenumeraAntes()
{
    PreparaTablas(RutaDatos, {QStringLiteral("ASIENTOS.DB")});
    db::Transaction tx(RutaDatos, db::Transaction::Exclusive);
    std::vector<long long> antiguos;
    long long mayor = 0;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO FROM ASIENTOS ORDER BY FECHAA, REGISTRO"));
        for (q.open(); !q.eof(); q.next()) {
            const long long r = q.asInteger(0);
            antiguos.push_back(r);
            mayor = std::max(mayor, r < 0 ? -r : r);
        }
    }
    const long long n = static_cast<long long>(antiguos.size());
    QHash<long long, long long> nuevo;
    nuevo.reserve(int(n));
    for (long long i = 0; i < n; ++i)
        nuevo.insert(antiguos[size_t(i)], i + 1);
    const long long desplazamiento = mayor + n + 1;
    db::Query mueve(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET REGISTRO = ? WHERE REGISTRO = ?"));
    bool movidas = false;
    for (long long i = 0; i < n; ++i) {
        const long long viejo = antiguos[size_t(i)];
        if (viejo != i + 1) {
            mueve.clearBindings();
            mueve.addBind(i + 1 + desplazamiento);
            mueve.addBind(viejo);
            mueve.exec();
            movidas = true;
        }
        if ((i & 511) == 511)
            Ui().procesaEventos();
    }
    if (movidas) {
        db::Query baja(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET REGISTRO = REGISTRO - ? WHERE REGISTRO > ?"));
        baja.addBind(desplazamiento);
        baja.addBind(mayor);
        baja.exec();
    }
    std::vector<std::pair<long long, QString>> enlaces;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO, CERRADO FROM ASIENTOS WHERE CERRADO <> ''"));
        for (q.open(); !q.eof(); q.next()) {
            const QString cerrado = q.asString(1);
            bool ok = false;
            const long long citado = cerrado.trimmed().toLongLong(&ok);
            if (!ok)
                continue;
            const auto it = nuevo.constFind(citado);
            const QString texto = it == nuevo.constEnd() ? QString() : QString::number(it.value());
            if (texto != cerrado)
                enlaces.emplace_back(q.asInteger(0), texto);
        }
    }
    db::Query enlaza(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET CERRADO = ? WHERE REGISTRO = ?"));
    for (const auto& [registro, texto] : enlaces) {
        enlaza.clearBindings();
        enlaza.addBind(texto);
        enlaza.addBind(registro);
        enlaza.exec();
    }
    tx.commit();
}

sqlite3* AbreCrudo(const QString& fichero)
{
    sqlite3* c = nullptr;
    sqlite3_open_v2(QFile::encodeName(fichero).constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
    db::detail::registerCollation(c);
    db::detail::registerFunctions(c);
    return c;
}

void Crudo(sqlite3* c, const char* sql)
{
    char* e = nullptr;
    if (sqlite3_exec(c, sql, nullptr, nullptr, &e) != SQLITE_OK) {
        std::printf("sqlite3: %s\n  %s\n", e ? e : "?", sql);
        sqlite3_free(e);
    }
}

// The floor of the renumbering: the same rewrite set-based on the file, raw.
// The links are mapped as numbers written plainly (what the rows hold).
double RenumeraCrudo(const QString& fichero)
{
    QElapsedTimer t;
    t.start();
    sqlite3* c = AbreCrudo(fichero);
    Crudo(c, "BEGIN EXCLUSIVE");
    Crudo(c, "CREATE TEMP TABLE M (NUEVO INTEGER PRIMARY KEY, VIEJO INTEGER NOT NULL)");
    Crudo(c, "INSERT INTO temp.M SELECT row_number() OVER (ORDER BY FECHAA, REGISTRO), REGISTRO FROM ASIENTOS");
    Crudo(c, "CREATE TEMP TABLE E (REGISTRO INTEGER PRIMARY KEY, TEXTO TEXT NOT NULL)");
    Crudo(c, "CREATE INDEX temp.M_VIEJO ON M (VIEJO)");
    Crudo(c, "INSERT INTO temp.E SELECT a.NUEVO, coalesce(CAST(b.NUEVO AS TEXT), '') FROM ASIENTOS x "
             "JOIN temp.M a ON a.VIEJO = x.REGISTRO LEFT JOIN temp.M b ON b.VIEJO = CAST(x.CERRADO AS INTEGER) "
             "WHERE x.CERRADO <> '' AND coalesce(CAST(b.NUEVO AS TEXT), '') <> x.CERRADO");
    Crudo(c, "DELETE FROM temp.M WHERE NUEVO = VIEJO");
    Crudo(c, "UPDATE ASIENTOS SET REGISTRO = m.NUEVO + 100000000 FROM temp.M m WHERE ASIENTOS.REGISTRO = m.VIEJO");
    Crudo(c, "UPDATE ASIENTOS SET REGISTRO = REGISTRO - 100000000 WHERE REGISTRO > 100000000");
    Crudo(c, "UPDATE ASIENTOS SET CERRADO = e.TEXTO FROM temp.E e WHERE ASIENTOS.REGISTRO = e.REGISTRO");
    Crudo(c, "COMMIT");
    sqlite3_close(c);
    return ms(t);
}

// Every row of the journal, hashed in number order.
QByteArray Huella(const QString& fichero)
{
    sqlite3* c = AbreCrudo(fichero);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c, "SELECT * FROM ASIENTOS ORDER BY REGISTRO", -1, &s, nullptr);
    QCryptographicHash h(QCryptographicHash::Sha256);
    const int n = s ? sqlite3_column_count(s) : 0;
    while (s && sqlite3_step(s) == SQLITE_ROW)
        for (int k = 0; k < n; ++k) {
            const int tipo = sqlite3_column_type(s, k);
            h.addData(QByteArrayView(reinterpret_cast<const char*>(&tipo), sizeof tipo));
            const char* v = reinterpret_cast<const char*>(sqlite3_column_text(s, k));
            h.addData(QByteArrayView(v ? v : "", sqlite3_column_bytes(s, k)));
            h.addData("|");
        }
    sqlite3_finalize(s);
    sqlite3_close(c);
    return h.result().toHex().left(12);
}

// The first page of a search as the browser read it until now: the rows
// without a date, then the dated, walking the date index with the condition.
double BuscaAntes(const CondicionConsulta& c)
{
    QElapsedTimer t;
    t.start();
    const int pagina = TModeloAsientos::Pagina;
    int leidas = 0;
    for (const char* parte : {" AND FECHAA IS NULL ORDER BY REGISTRO", " AND FECHAA IS NOT NULL ORDER BY FECHAA, REGISTRO"}) {
        db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO FROM ASIENTOS WHERE 1 AND (") + c.fragmento +
                                   QLatin1Char(')') + QLatin1String(parte) + QStringLiteral(" LIMIT ?"));
        for (const db::Value& v : c.valores)
            q.addBind(v);
        q.addBind(pagina + 1 - leidas);
        for (q.open(); !q.eof(); q.next())
            ++leidas;
    }
    return ms(t);
}

// The search in the browser's model, to its first page's columns read.
double BuscaDespues(TModeloAsientos& m, const CondicionConsulta& c, int& filas)
{
    QElapsedTimer t;
    t.start();
    m.Abre(RutaDatos, {c});
    filas = m.rowCount();
    for (int f = 0; f < std::min(filas, int(TModeloAsientos::Pagina)); ++f)
        m.data(m.index(f, TModeloAsientos::Descripcion), Qt::DisplayRole);
    return ms(t);
}

// The floor: raw sqlite3 scanning the table for the matches and sorting them.
double BuscaCrudo(const QString& fichero, const QByteArray& donde)
{
    QElapsedTimer t;
    t.start();
    sqlite3* c = AbreCrudo(fichero);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c, "SELECT REGISTRO, CAST(FECHAA AS TEXT) FROM ASIENTOS WHERE " + donde +
                              " ORDER BY +FECHAA, +REGISTRO", -1, &s, nullptr);
    long n = 0;
    while (s && sqlite3_step(s) == SQLITE_ROW)
        n += sqlite3_column_bytes(s, 1);
    sqlite3_finalize(s);
    sqlite3_close(c);
    (void)n;
    return ms(t);
}

double ReindexaCrudo(const QString& carpeta)
{
    QElapsedTimer t;
    t.start();
    for (const QString& tabla : db::tableFiles(carpeta)) {
        sqlite3* c = AbreCrudo(carpeta + tabla + QStringLiteral(".DB"));
        Crudo(c, "BEGIN EXCLUSIVE");
        Crudo(c, ("REINDEX \"" + tabla + "\"").toUtf8().constData());
        Crudo(c, "COMMIT");
        sqlite3_close(c);
    }
    return ms(t);
}

// One size: the figures on stdout, and a "= " line name|time|floor|peak for the parent.
int UnTamano(int filas, int vueltas, bool conAntes)
{
    AnioPrueba anio(QStringLiteral("2026"));
    creaDiario(filas);
    db::closeAll();
    const QString diario = RutaDatos + QStringLiteral("ASIENTOS.DB");
    QTemporaryDir copias;
    const QString original = copias.filePath(QStringLiteral("ASIENTOS.DB"));
    QFile::copy(diario, original);
    const auto repone = [&] {
        db::closeAll();
        QFile::remove(diario);
        QFile::copy(original, diario);
    };
    QList<QByteArray> campos;
    const auto pon = [&](const char* nombre, double t, double suelo, double pico) {
        campos << QByteArray(nombre) + '|' + QByteArray::number(qRound64(t)) + '|' +
                      QByteArray::number(qRound64(suelo)) + '|' + QByteArray::number(qRound64(pico));
    };
    std::printf("journal rows: %d\n", filas);

    // Renumbering.
    std::vector<double> antes, despues, suelo;
    QByteArray hAntes, hDespues, hSuelo;
    double picoDespues = 0;
    for (int v = 0; v < vueltas; ++v) {
        if (conAntes) {
            repone();
            QElapsedTimer t;
            t.start();
            RenumeraAntes();
            antes.push_back(ms(t));
            db::closeAll();
            hAntes = Huella(diario);
        }
        repone();
        const long base = MemoriaKb("VmRSS:");
        ReiniciaPico();
        QElapsedTimer t;
        t.start();
        RenumeraAsientos();
        despues.push_back(ms(t));
        picoDespues = std::max(picoDespues, (MemoriaKb("VmHWM:") - base) / 1024.0);
        db::closeAll();
        hDespues = Huella(diario);
        repone();
        suelo.push_back(RenumeraCrudo(diario));
        hSuelo = Huella(diario);
    }
    const double ra = conAntes ? mediana(antes) : 0, rd = mediana(despues), rs = mediana(suelo);
    if (conAntes)
        std::printf("renumbering, before (row by row):   %9.0f ms (/ floor = %.2f)\n", ra, ra / rs);
    std::printf("renumbering, after (set-based):     %9.0f ms (/ floor = %.2f), peak +%.1f MB\n", rd, rd / rs, picoDespues);
    std::printf("renumbering, raw sqlite3 set-based: %9.0f ms\n", rs);
    std::printf("renumbered rows the same: before %s, after %s, raw %s\n", conAntes ? hAntes.constData() : "-",
                hDespues.constData(), hSuelo.constData());
    if (conAntes)
        pon("renumerar_antes", ra, rs, 0);
    pon("renumerar", rd, rs, picoDespues);
    repone();

    // Search and filter.
    TModeloAsientos modelo;
    struct Caso {
        const char* nombre;
        CondicionConsulta c;
        QByteArray crudo;
    };
    const Caso casos[] = {
        {"descripcion", {QStringLiteral("PLIEGA_ES_CI(DESCRIPCION) LIKE PLIEGA_ES_CI(?)"), {QStringLiteral("%alumbrado%")}},
         "PLIEGA_ES_CI(DESCRIPCION) LIKE PLIEGA_ES_CI('%alumbrado%')"},
        {"importe", {QStringLiteral("(IMPORTEA = ? OR IMPORTEB = ?)"), {QStringLiteral("123,45"), QStringLiteral("123,45")}},
         "(IMPORTEA = '123,45' OR IMPORTEB = '123,45')"},
    };
    for (const Caso& c : casos) {
        std::vector<double> a, d, s;
        int filasHalladas = 0;
        double pico = 0;
        for (int v = 0; v < vueltas; ++v) {
            db::closeAll();
            a.push_back(BuscaAntes(c.c));
            db::closeAll();
            modelo.Cierra();
            const long base = MemoriaKb("VmRSS:");
            ReiniciaPico();
            d.push_back(BuscaDespues(modelo, c.c, filasHalladas));
            pico = std::max(pico, (MemoriaKb("VmHWM:") - base) / 1024.0);
            s.push_back(BuscaCrudo(diario, c.crudo));
        }
        const double ma = mediana(a), md = mediana(d), msu = mediana(s);
        std::printf("search by %-11s (%d rows), first page: before %7.0f ms (/ floor = %.2f), after %7.0f ms "
                    "(/ floor = %.2f), raw scan and sort %7.0f ms, peak +%.1f MB\n",
                    c.nombre, filasHalladas, ma, ma / msu, md, md / msu, msu, pico);
        pon(QByteArray("buscar_").append(c.nombre).append("_antes").constData(), ma, msu, 0);
        pon(QByteArray("buscar_").append(c.nombre).constData(), md, msu, pico);
    }
    modelo.Cierra();

    // Index repair.
    std::vector<double> ia, id, is;
    for (int v = 0; v < vueltas; ++v) {
        db::closeAll();
        QElapsedTimer t;
        t.start();
        for (const QString& tabla : db::tableFiles(RutaDatos))
            db::reindex(RutaDatos, tabla);
        ia.push_back(ms(t));
        db::closeAll();
        t.restart();
        ReconstruyeIndices(RutaDatos);
        id.push_back(ms(t));
        db::closeAll();
        is.push_back(ReindexaCrudo(RutaDatos));
    }
    const double xa = mediana(ia), xd = mediana(id), xs = mediana(is);
    std::printf("index repair: before %7.0f ms (/ floor = %.2f), after %7.0f ms (/ floor = %.2f), raw REINDEX %7.0f ms\n",
                xa, xa / xs, xd, xd / xs, xs);
    pon("reindexar_antes", xa, xs, 0);
    pon("reindexar", xd, xs, 0);
    std::printf("peak resident memory of the process: %.1f MB\n", MemoriaMB("VmHWM:"));
    std::printf("= %s\n", campos.join(' ').constData());
    db::closeAll();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ArgumentosTamanos a = LeeArgumentosTamanos(1);
    const bool conAntes = !QCoreApplication::arguments().contains(QStringLiteral("--sin-antes"));
    if (a.una > 0)
        return UnTamano(a.una, a.vueltas, conAntes);
    std::vector<QList<QByteArray>> porTamano;
    for (const int n : a.tamanos) {
        QStringList args{QStringLiteral("--una"), QString::number(n), QStringLiteral("--runs"), QString::number(a.vueltas)};
        if (!conAntes)
            args << QStringLiteral("--sin-antes");
        porTamano.push_back(EnProcesoNuevo(args));
        if (porTamano.back().isEmpty()) {
            std::printf("size %d gave no figures\n", n);
            return 1;
        }
    }
    for (size_t k = 1; k < porTamano.size(); ++k) {
        std::printf("growth from %d to %d rows (x %.1f): time (floor)\n", a.tamanos[k - 1], a.tamanos[k],
                    double(a.tamanos[k]) / a.tamanos[k - 1]);
        for (const QByteArray& campo : porTamano[k]) {
            const QList<QByteArray> v = campo.split('|');
            for (const QByteArray& antes : porTamano[k - 1]) {
                const QList<QByteArray> u = antes.split('|');
                if (v.size() != 4 || u.size() != 4 || u[0] != v[0] || u[1].toDouble() <= 0 || u[2].toDouble() <= 0)
                    continue;
                std::printf("  %-26s x %5.1f (floor x %5.1f)\n", v[0].constData(), v[1].toDouble() / u[1].toDouble(),
                            v[2].toDouble() / u[2].toDouble());
            }
        }
    }
    return 0;
}
