// The journal's per-line totals: after every posting the budget columns are
// those of a full recomputation, whatever changed the journal (postings,
// edits, deletions, renumbering, credit modifications, another program),
// and totals that cannot be trusted are made again from the journal.
#include "common/AnioPrueba.h"
#include "common/UiGuionada.h"
#include "engine/TotalesDiario.h"
#include "engine/aLibros.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/values/Errores.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <map>
#include <random>

namespace {

const QStringList kGastos{"1|221.00", "1|221.01", "2|221.00", "9|912.00", "3|130.05"};
const QStringList kIngresos{"100.00", "100.01", "450.80", "910.00"};

struct Ano : AnoPrueba {
    UiGuionada ui;
    QStringList claves{"G199999", "I 99999"};
    Ano()
    {
        Vinculacion = "4";
        for (const QString& g : kGastos) {
            const QStringList s = g.split('|');
            gasto(s[0], s[1]);
            claves << ClavePartidaGastos(s[0], s[1].left(3), s[1]);
        }
        for (const QString& i : kIngresos) {
            ingreso(i);
            claves << ClavePartidaIngresos(i.left(3), i);
        }
    }
};

QStringList Textos(const CifrasPartida& c)
{
    return {TextoCifra(c.Modificado), TextoCifra(c.Reconocido), TextoCifra(c.Ejecutado),
            TextoCifra(c.Comprometido), TextoCifra(c.Recodev), TextoCifra(c.Devuelto)};
}

// The stored columns of one side against the per-line computation.
void CompruebaLado(bool gastos, bool hastaFecha = false)
{
    if (gastos) {
        for (const QString& g : kGastos) {
            const QStringList s = g.split('|');
            const QString k = ClavePartidaGastos(s[0], s[1].left(3), s[1]);
            EXPECT_EQ(AnoPrueba::cifrasGastos(s[0], s[1]), Textos(TotalesPartidaGastos(k, hastaFecha)))
                << k.toStdString();
        }
    } else {
        for (const QString& i : kIngresos) {
            const QString k = ClavePartidaIngresos(i.left(3), i);
            EXPECT_EQ(AnoPrueba::cifrasIngresos(i), Textos(TotalesPartidaIngresos(k, hastaFecha)))
                << k.toStdString();
        }
    }
}

void CompruebaTodo()
{
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    CompruebaLado(true);
    CompruebaLado(false);
}

// A connection of the engine alone on the journal file, as another program
// would open it; with our SQL functions when the extension is loaded.
struct OtroPrograma {
    sqlite3* c = nullptr;
    explicit OtroPrograma(bool conFunciones)
    {
        db::closeAll();
        sqlite3_open_v2(db::resolveTableFile(RutaDatos, "ASIENTOS.DB").toUtf8().constData(), &c,
                        SQLITE_OPEN_READWRITE, nullptr);
        if (conFunciones)
            db::detail::registerFunctions(c);
    }
    ~OtroPrograma() { sqlite3_close(c); }
    bool sql(const char* s) { return sqlite3_exec(c, s, nullptr, nullptr, nullptr) == SQLITE_OK; }
    QString texto(const char* s)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c, s, -1, &st, nullptr);
        QString r;
        if (st && sqlite3_step(st) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return r;
    }
};

} // namespace

// Random journals mixing every operation code, posted, edited, deleted,
// renumbered and re-pointed: after each posting that recomputes a side,
// that side holds what the per-line computation gives (lines left stale by
// credit modifications included); at the end both sides, and the figures up
// to 30 June, do.
TEST(TotalesDiario, IgualQuePorLineaTrasCadaCambio)
{
    const QStringList codigos{
        "PCTEGRO", "PCTEGPO", "PCTEGAO", "PCTEGRE", "PCTEGRD", "PCTEGAD", "PCTEGPD", "PCTEGRP",
        "PCTEGCO", "PCTEGAC", "MCBAJAS", "MCTRFCR", "MCMCRTE", "MCMCNMI", "MCMCAMC", "MCMCGCI",
        "PCTEGAM", "PCTEIDA", "PCTEIDP", "PCTEIDR", "PCTEIDV", "PCTEIRD", "PCTEICD", "PCTEIBD",
        "PCTEIAD", "PCTEIRC", "PCTEIAM", "PCTEGCF", "NPINGRE", "PCDOGAP"};
    for (unsigned semilla : {3u, 11u}) {
        SCOPED_TRACE(semilla);
        Ano ano;
        std::mt19937 azar(semilla);
        auto uno = [&](int n) { return int(azar() % unsigned(n)); };
        auto importe = [&]() -> QString {
            return uno(6) == 0 ? QStringLiteral("0")
                               : Importe::desdeBruto((long long)(uno(2000000)) * (uno(3) ? 100 : 1) - 500000).aTexto();
        };
        auto apunte = [&](int registro) {
            RegistroApunte a;
            a.REGISTRO = registro;
            a.OPERACION = codigos[uno(codigos.size())];
            a.PARTIDA = ano.claves[uno(ano.claves.size())];
            for (int n = 2; n <= 9; ++n) {
                if (uno(3) == 0)
                    a.Partida(n) = ano.claves[uno(ano.claves.size())];
                a.ImporteN(n) = importe();
            }
            a.IMPORTEA = importe();
            a.IMPORTEB = importe();
            a.IMPORTEIVA = importe();
            a.IMPORTESS = importe();
            a.IMPORTEIRPF = importe();
            a.FECHAA = QStringLiteral("%1/%2/2013").arg(1 + uno(28), 2, 10, QChar('0')).arg(1 + uno(12), 2, 10, QChar('0'));
            return a;
        };
        for (int paso = 0; paso < 160; ++paso) {
            const int filas = AnoPrueba::cuenta("ASIENTOS");
            const int que = uno(20);
            if (que < 12 || filas == 0) {
                // A new entry, or an edit of an existing one.
                const RegistroApunte a = apunte(que < 9 || filas == 0 ? 0 : 1 + uno(filas));
                ASSERT_GT(PasaALibros(a), 0);
                const QString grupo = a.OPERACION.left(5);
                if (grupo == "PCTEG" || grupo == "PCTEI")
                    CompruebaLado(grupo == "PCTEG");
            } else if (que < 14) {
                AnoPrueba::sql("DELETE FROM ASIENTOS WHERE REGISTRO = ?", {1 + uno(filas)});
            } else if (que < 16) {
                AnoPrueba::sql("UPDATE ASIENTOS SET IMPORTEA = ?, PARTIDA2 = ? WHERE REGISTRO = ?",
                               {importe(), ano.claves[uno(ano.claves.size())], 1 + uno(filas)});
            } else if (que < 17) {
                RenumeraAsientos();
            } else if (que < 18) {
                AnoPrueba::sql("UPDATE ASIENTOS SET CERRADO = '7' WHERE REGISTRO = ?", {1 + uno(filas)});
                AsignaPartidaCerrados("7", ano.claves[uno(ano.claves.size())], "Linea");
            } else {
                AnoPrueba::sql("UPDATE ASIENTOS SET OPERACION = ? WHERE REGISTRO = ?",
                               {codigos[uno(codigos.size())], 1 + uno(filas)});
            }
        }
        CompruebaTodo();
        RecalculaPresupuestoGastos(true);
        RecalculaPresupuestoIngresos(true);
        CompruebaLado(true, true);
        CompruebaLado(false, true);
        // No recomputation above ever had to read the journal again.
        EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(RutaDatos));
        EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
    }
}

// A change of many rows made with the triggers off (the opening of a year)
// leaves the totals as the triggers would have; one that fails leaves the
// journal, its totals and its triggers as they were. The rows of a lot are
// numbered on from the last, all of them or none.
TEST(TotalesDiario, CambioEnBloque)
{
    Ano ano;
    const auto apunte = [](const char* op, const QString& partida, const char* importe) {
        RegistroApunte a;
        a.OPERACION = op;
        a.PARTIDA = partida;
        a.IMPORTEA = importe;
        a.IMPORTEB = importe;
        a.FECHAA = "15/03/2013";
        return a;
    };
    for (const char* op : {"PCTEGRO", "PCTEGPO", "PCTEIRD", "PCTEICD"})
        ASSERT_GT(PasaALibros(apunte(op, QString(op).startsWith("PCTEG") ? ano.claves[2] : ano.claves[7], "100,5")), 0);

    TotalesDiario::EnBloque(RutaDatos, [&] {
        AnoPrueba::sql("DELETE FROM ASIENTOS WHERE REGISTRO = 2");
        EXPECT_EQ(AnadeApuntesEnCarpeta(RutaDatos, {apunte("PCTEGRO", ano.claves[3], "40,25"),
                                                    apunte("PCDOGAP", ano.claves[3], "7"),
                                                    apunte("PCTEIRD", ano.claves[8], "0,01")}),
                  3);
    });
    EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(REGISTRO || ':' || CERRADO, ' ') FROM ASIENTOS"),
              "1: 3: 4: 5: 6:6 7:");
    EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(RutaDatos));
    EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
    CompruebaTodo();
    ASSERT_GT(PasaALibros(apunte("PCTEGRO", ano.claves[3], "1")), 0);
    CompruebaTodo();

    const QString antes = AnoPrueba::valor("SELECT group_concat(REGISTRO || IMPORTEA, ' ') FROM ASIENTOS");
    EXPECT_THROW(AnadeApuntesEnCarpeta(RutaDatos, {apunte("PCTEGRO", ano.claves[3], "1"),
                                                   apunte("PCTEGRO", ano.claves[3], "12,34567")}),
                 ErrorConversion);
    EXPECT_THROW(TotalesDiario::EnBloque(RutaDatos, [] {
                     AnoPrueba::sql("DELETE FROM ASIENTOS");
                     throw ErrorConversion("fallo a medias");
                 }),
                 ErrorConversion);
    EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(REGISTRO || IMPORTEA, ' ') FROM ASIENTOS"), antes);
    EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(RutaDatos));
    EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
    CompruebaTodo();
}

// A lot large beside the journal goes in with the secondary indexes set
// aside and made again at the end: the same rows as one at a time, the same
// indexes after it, and a lot that fails half-way leaves journal, totals,
// triggers and indexes as they were.
TEST(TotalesDiario, LoteGrandeConLosIndicesAparte)
{
    Ano ano;
    const QString indices = "SELECT group_concat(name || ':' || sql, '|') FROM "
                            "(SELECT name, sql FROM ASIENTOS.sqlite_master WHERE type = 'index' ORDER BY name)";
    const QString antesIndices = AnoPrueba::valor(indices);
    ASSERT_TRUE(antesIndices.contains("_PARTIDA"));

    // Every column the writer fills, with texts it must clean.
    RegistroApunte lleno;
    lleno.OPERACION = "PCTEGAM";
    lleno.PARTIDA = ano.claves[2];
    lleno.DESCRIPCION = "CON BLANCOS AL FINAL   ";
    lleno.FECHAB = "02/03/2013";
    lleno.IMPORTEA = "0012,50";
    lleno.IMPORTEB = "7.5";
    lleno.TIPOIVA = "21";
    lleno.IMPORTEIVA = "-3,0000";
    lleno.TERCERO = "0000000007";
    lleno.TESORERIA = "5700001";
    lleno.TIPOPAGO = "T";
    lleno.PROYECTO = "P1";
    lleno.DEUDA = "D1";
    lleno.EJERCICIO = "2012";
    lleno.TEXTOLIBRE = "LIBRE";
    lleno.ENDOSATARIO = "ENDOSO";
    lleno.CERRADO = "44";
    lleno.NOMBREPARTIDA = "NOMBRE";
    lleno.NUMEROMC = "MC1";
    for (int n = 2; n <= 9; ++n) {
        lleno.Partida(n) = ano.claves[n % 5 + 2];
        lleno.ImporteN(n) = QString::number(n) + ",25";
    }
    const int uno = GrabaApunteEnCarpeta(RutaDatos, lleno);

    std::vector<RegistroApunte> lote(5000, lleno);
    lote.back().IMPORTE9 = "12,34567";
    const QString antes = AnoPrueba::valor("SELECT group_concat(REGISTRO || IMPORTEA, ' ') FROM ASIENTOS");
    EXPECT_THROW(AnadeApuntesEnCarpeta(RutaDatos, lote), ErrorConversion);
    EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(REGISTRO || IMPORTEA, ' ') FROM ASIENTOS"), antes);
    EXPECT_EQ(AnoPrueba::valor(indices), antesIndices);
    EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(RutaDatos));
    EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));

    lote.back() = lleno;
    lote.back().OPERACION = "PCDOGAP";
    EXPECT_EQ(AnadeApuntesEnCarpeta(RutaDatos, lote), 5000);
    EXPECT_EQ(AnoPrueba::valor(indices), antesIndices);
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(*) FROM ASIENTOS INDEXED BY _PARTIDA WHERE PARTIDA = ?", {ano.claves[2]}),
              "5001");
    // Each row of the lot is the row written alone, but for its number (and
    // the opening entry's own number).
    QString columnas;
    for (const QString& c : CamposApunte())
        if (c != "REGISTRO" && c != "CERRADO")
            columnas += (columnas.isEmpty() ? "" : " || '|' || ") + QString("quote(%1)").arg(c);
    const QString solo = AnoPrueba::valor("SELECT " + columnas + " FROM ASIENTOS WHERE REGISTRO = ?", {uno});
    EXPECT_TRUE(solo.contains("'CON BLANCOS AL FINAL'|'2013-03-02'|'12,5'|'2013-03-02'|'7,5'")) << solo.toStdString();
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(DISTINCT " + columnas + ") FROM ASIENTOS WHERE OPERACION = 'PCTEGAM'"), "1");
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(*) FROM ASIENTOS WHERE OPERACION = 'PCTEGAM'"), "5000");
    EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(CERRADO) FROM ASIENTOS WHERE OPERACION = 'PCDOGAP'"),
              QString::number(uno + 5000));
    EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
    CompruebaTodo();
}

// Another program, with the SQL functions loaded, keeps the totals by the
// same triggers; without them it cannot write the journal at all. Totals
// whose structure is gone or altered, or whose row count disagrees with the
// journal, are made again (by the recomputation for the structure, by the
// table check for the count).
TEST(TotalesDiario, OtroProgramaYTotalesNoFiables)
{
    struct Caso {
        const char* nombre;
        std::function<void(OtroPrograma&)> cambia;
        bool conFunciones;
        bool compruebaTablas;
    };
    const char* inserta = "INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, IMPORTEA) "
                          "VALUES (90, 'PCTEGRO', 'G122100', '7,5')";
    const std::vector<Caso> casos{
        {"escribe con las funciones", [&](OtroPrograma& o) {
             EXPECT_TRUE(o.sql(inserta));
             EXPECT_TRUE(o.sql("UPDATE ASIENTOS SET IMPORTEA = '12' WHERE REGISTRO = 1"));
             EXPECT_TRUE(o.sql("DELETE FROM ASIENTOS WHERE REGISTRO = 2"));
         }, true, false},
        {"sin las funciones no escribe", [&](OtroPrograma& o) {
             EXPECT_FALSE(o.sql(inserta));
             EXPECT_FALSE(o.sql("DELETE FROM ASIENTOS WHERE REGISTRO = 2"));
         }, false, false},
        {"borra los disparadores", [&](OtroPrograma& o) {
             EXPECT_TRUE(o.sql("DROP TRIGGER TOTALESPARTIDA_ALTA"));
             EXPECT_TRUE(o.sql(inserta));
         }, true, false},
        {"borra la tabla de totales", [&](OtroPrograma& o) {
             EXPECT_TRUE(o.sql("DROP TABLE TOTALESPARTIDA"));
         }, true, false},
        {"cambia un disparador", [&](OtroPrograma& o) {
             EXPECT_TRUE(o.sql("DROP TRIGGER TOTALESPARTIDA_BAJA"));
             EXPECT_TRUE(o.sql("CREATE TRIGGER TOTALESPARTIDA_BAJA AFTER DELETE ON ASIENTOS BEGIN SELECT 1; END"));
             EXPECT_TRUE(o.sql("DELETE FROM ASIENTOS WHERE REGISTRO = 2"));
         }, true, false},
        {"sustituye una fila por su REGISTRO", [&](OtroPrograma& o) {
             EXPECT_TRUE(o.sql("INSERT OR REPLACE INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, IMPORTEA) "
                               "VALUES (1, 'PCTEGRO', 'G122100', '7,5')"));
         }, true, true},
        {"mueve una fila sobre otra por su REGISTRO", [&](OtroPrograma& o) {
             EXPECT_TRUE(o.sql("UPDATE OR REPLACE ASIENTOS SET REGISTRO = 1 WHERE REGISTRO = 2"));
         }, true, true},
        {"escribe sin disparadores y los repone", [&](OtroPrograma& o) {
             const QByteArray alta = o.texto("SELECT sql FROM sqlite_master WHERE name = 'TOTALESPARTIDA_ALTA'").toUtf8();
             EXPECT_TRUE(o.sql("DROP TRIGGER TOTALESPARTIDA_ALTA"));
             EXPECT_TRUE(o.sql(inserta));
             EXPECT_TRUE(o.sql(alta.constData()));
         }, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Ano ano;
        for (int i = 0; i < 6; ++i) {
            RegistroApunte a;
            a.OPERACION = i % 2 ? "PCTEGPD" : "PCTEIRC";
            a.PARTIDA = i % 2 ? "G122100" : "I 10000";
            a.PARTIDA2 = "G122101";
            a.IMPORTEA = QString::number(10 * (i + 1));
            a.IMPORTEB = "3";
            ASSERT_EQ(PasaALibros(a), i + 1);
        }
        {
            OtroPrograma otro(c.conFunciones);
            c.cambia(otro);
        }
        if (c.compruebaTablas)
            CompruebaTablas();
        CompruebaTodo();
        EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(RutaDatos));
    }
}

// The check counts the journal only when the file's schema changed since
// its totals were last found right (or never were, in an older file): then
// it marks the file at that version, and later checks read nothing of the
// journal but its header.
TEST(TotalesDiario, ComprobacionSinLeerElDiario)
{
    Ano ano;
    const QString cuenta = "SELECT MODIFICADO FROM ASIENTOS.TOTALESPARTIDA WHERE LADO = '' AND CLAVE = ''";
    auto marcada = [] {
        const QString marca = AnoPrueba::valor("PRAGMA ASIENTOS.user_version");
        return marca != "0" && marca == AnoPrueba::valor("PRAGMA ASIENTOS.schema_version");
    };
    EXPECT_TRUE(marcada());
    // An older file: counted, found right, marked.
    AnoPrueba::sql("PRAGMA ASIENTOS.user_version = 0");
    AnoPrueba::sql("INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, IMPORTEA) VALUES (1, 'PCTEGRO', 'G122100', '4')");
    EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
    EXPECT_TRUE(marcada());
    // Marked, the count is what the triggers kept: the journal is not read
    // (a count set by hand goes unnoticed)...
    AnoPrueba::sql("UPDATE ASIENTOS.TOTALESPARTIDA SET MODIFICADO = 7 WHERE LADO = ''");
    EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
    // ...until the schema changes: then it is counted and made again.
    {
        OtroPrograma otro(true);
        EXPECT_TRUE(otro.sql("CREATE INDEX OTRO ON ASIENTOS (DESCRIPCION)"));
    }
    EXPECT_TRUE(TotalesDiario::Comprueba(RutaDatos));
    EXPECT_EQ(AnoPrueba::valor(cuenta), "1");
    EXPECT_TRUE(marcada());
    EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
}

// A journal made from the shipped template and the table check carries the
// totals already; an amount that is no amount leaves its line's totals
// unknown, the line is computed from the journal (which names the amount),
// and once the amount is mended the totals are made again.
TEST(TotalesDiario, PlantillaEImporteErroneo)
{
    Ano ano;
    EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(RutaDatos));
    EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
    AnoPrueba::sql("INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, IMPORTEA) VALUES (1, 'PCTEGRO', 'G122100', '1x')");
    AnoPrueba::sql("INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, IMPORTEA) VALUES (2, 'PCTEGRO', 'G122101', '4')");
    EXPECT_THROW(RecalculaPresupuestoGastos(false), ErrorConversion);
    AnoPrueba::sql("UPDATE ASIENTOS SET IMPORTEA = '2,5' WHERE REGISTRO = 1");
    RecalculaPresupuestoGastos(false);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "2,5");
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.01").value(1), "4");
    EXPECT_EQ(AnoPrueba::valor("SELECT RECONOCIDO FROM ASIENTOS.TOTALESPARTIDA WHERE LADO = 'G' AND CLAVE = 'G122100'"),
              "25000");
}

// The rebuild gives, from any journal, the totals the triggers kept while it
// was written, edited and emptied by rows: amounts in every form the reader
// takes, amounts it cannot read (their line unknown on both sides), keys in
// several slots of one row, empty keys and codes no rule reads.
TEST(TotalesDiario, ReconstruidosComoLosDisparadores)
{
    const QStringList codigos{
        "PCTEGRO", "PCTEGPO", "PCTEGAO", "PCTEGRE", "PCTEGRD", "PCTEGAD", "PCTEGPD", "PCTEGRP",
        "PCTEGCO", "PCTEGAC", "MCBAJAS", "MCTRFCR", "MCMCRTE", "MCMCNMI", "MCMCAMC", "MCMCGCI",
        "PCTEGAM", "PCTEIDA", "PCTEIDP", "PCTEIDR", "PCTEIDV", "PCTEIRD", "PCTEICD", "PCTEIBD",
        "PCTEIAD", "PCTEIRC", "PCTEIAM", "PCDOGAP", "NPINGRE", "pctegro", ""};
    const QStringList claves{"G122100", "G122101", "I 10000", "I 10001", "", "G\u00d1 2", "G122100 "};
    const QStringList importes{"0", "12,5", "7.25", " 3 ", "-0,0001", "", "+40,10", "1000000,9999",
                               "-250,5000", "1x", "12,34567", "1.2.3", "\u00bd"};
    // Six figures of each row, or "?" where one is unknown; rows of zeros
    // left out (the triggers keep lines no row names any more).
    const QString totales =
        "SELECT group_concat(f, ' ') FROM (SELECT LADO || ':' || CLAVE || '=' || CASE WHEN "
        "MODIFICADO IS NULL OR RECONOCIDO IS NULL OR EJECUTADO IS NULL OR COMPROMETIDO IS NULL OR "
        "RECODEV IS NULL OR DEVUELTO IS NULL THEN '?' ELSE MODIFICADO || ',' || RECONOCIDO || ',' || "
        "EJECUTADO || ',' || COMPROMETIDO || ',' || RECODEV || ',' || DEVUELTO END AS f "
        "FROM ASIENTOS.TOTALESPARTIDA WHERE NOT (MODIFICADO IS 0 AND RECONOCIDO IS 0 AND "
        "EJECUTADO IS 0 AND COMPROMETIDO IS 0 AND RECODEV IS 0 AND DEVUELTO IS 0) ORDER BY LADO, CLAVE)";
    for (unsigned semilla : {5u, 17u, 29u}) {
        SCOPED_TRACE(semilla);
        Ano ano;
        std::mt19937 azar(semilla);
        auto uno = [&](const QStringList& l) { return l[int(azar() % unsigned(l.size()))]; };
        QString columnas = "REGISTRO, OPERACION, PARTIDA, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF";
        for (int n = 2; n <= 9; ++n)
            columnas += QString(", PARTIDA%1, IMPORTE%1").arg(n);
        const QString inserta = "INSERT INTO ASIENTOS (" + columnas + ") VALUES (?" + QString(", ?").repeated(23) + ")";
        // Mostly good amounts, so that most lines stay known.
        auto importe = [&] { return azar() % 8 ? importes[int(azar() % 9)] : uno(importes); };
        std::map<int, std::vector<db::Value>> filas;   // the journal as it ends
        for (int r = 1; r <= 400; ++r) {
            std::vector<db::Value> v{r, uno(codigos), uno(claves), importe(), importe(), importe(), importe(), importe()};
            for (int n = 2; n <= 9; ++n) {
                v.emplace_back(uno(claves));
                v.emplace_back(importe());
            }
            AnoPrueba::sql(inserta, v);
            filas[r] = v;
            const int otra = int(1 + azar() % unsigned(r));
            if (r % 7 == 0) {
                AnoPrueba::sql("DELETE FROM ASIENTOS WHERE REGISTRO = ?", {otra});
                filas.erase(otra);
            } else if (r % 5 == 0 && filas.count(otra)) {
                std::vector<db::Value>& f = filas[otra];
                f[1] = uno(codigos);
                f[8] = uno(claves);
                f[4] = importe();
                AnoPrueba::sql("UPDATE ASIENTOS SET OPERACION = ?, PARTIDA2 = ?, IMPORTEB = ? WHERE REGISTRO = ?",
                               {f[1], f[8], f[4], otra});
            }
        }
        // A line the triggers know is the rebuild's (a bad amount edited or
        // deleted since leaves it unknown there until a rebuild).
        const QStringList porDisparadores = AnoPrueba::valor(totales).split(' ');
        TotalesDiario::Reconstruye(RutaDatos);
        const QString reconstruidos = AnoPrueba::valor(totales);
        int conocidas = 0;
        for (const QString& f : porDisparadores)
            if (!f.endsWith("=?")) {
                ++conocidas;
                EXPECT_TRUE(reconstruidos.split(' ').contains(f)) << f.toStdString();
            }
        ASSERT_GT(conocidas, 3) << reconstruidos.toStdString();
        ASSERT_TRUE(reconstruidos.contains("=?")) << reconstruidos.toStdString();
        // The same rows written afresh: the triggers give exactly the rebuild.
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        TotalesDiario::Reconstruye(RutaDatos);
        EXPECT_EQ(AnoPrueba::valor(totales), "");
        for (const auto& [r, v] : filas)
            AnoPrueba::sql(inserta, v);
        EXPECT_EQ(AnoPrueba::valor(totales), reconstruidos);
        TotalesDiario::Reconstruye(RutaDatos);
        EXPECT_EQ(AnoPrueba::valor(totales), reconstruidos);
        EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(RutaDatos));
        EXPECT_FALSE(TotalesDiario::Comprueba(RutaDatos));
    }
    // Sums beyond 64 bits are unknown, never wrapped (the triggers leave a
    // real there, which the recomputation takes as unknown too).
    Ano ano;
    for (int r : {1, 2})
        AnoPrueba::sql("INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, IMPORTEA) VALUES (?, 'PCTEGRO', 'G122100', ?)",
                       {r, "922337203685477,5807"});
    const QString figura = "SELECT typeof(RECONOCIDO) FROM ASIENTOS.TOTALESPARTIDA WHERE LADO = 'G' AND CLAVE = 'G122100'";
    EXPECT_EQ(AnoPrueba::valor(figura), "real");
    TotalesDiario::Reconstruye(RutaDatos);
    EXPECT_EQ(AnoPrueba::valor(figura), "null");
}

// The scans over the journal read it once, in its own order; the look-ups
// by code use their indexes.
TEST(TotalesDiario, PlanesDeConsulta)
{
    Ano ano;
    auto plan = [](const QString& sql, const std::vector<db::Value>& valores) {
        db::Query q(RutaDatos, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        for (const db::Value& v : valores)
            q.addBind(v);
        QStringList l;
        for (q.open(); !q.eof(); q.next())
            l << q.asString(3);
        return l;
    };
    EXPECT_EQ(plan(TotalesDiario::SqlLectura(), {}), QStringList{"SCAN ASIENTOS"});
    const std::pair<const char*, const char*> busquedas[] = {
        {"SELECT 1 FROM ASIENTOS WHERE OPERACION = 'CIERRE'", "_OPERACION"},
        {"SELECT 1 FROM ASIENTOS WHERE OPERACION IN ('cdogsc', 'cdoisc')", "_OPERACION"},
        {"SELECT 1 FROM ASIENTOS WHERE PARTIDA = 'G122100'", "_PARTIDA"},
        {"SELECT 1 FROM ASIENTOS WHERE PARTIDA2 = 'G122100'", "_PARTIDA2"},
        {"SELECT 1 FROM ASIENTOS WHERE TESORERIA = '5700000000'", "_TESORERIA"},
        {"SELECT 1 FROM ASIENTOS WHERE TERCERO = '0000000001'", "_TERCERO"},
        {"SELECT 1 FROM ASIENTOS WHERE DEUDA = '0000000001'", "_DEUDA"},
        {"SELECT 1 FROM ASIENTOS WHERE AFECTADO = 'P1' AND PARTIDA = 'G122100'", "_AFECTADO_PARTIDA"},
    };
    for (const auto& [sql, indice] : busquedas)
        EXPECT_TRUE(plan(QString::fromLatin1(sql), {}).join(" ").contains(QStringLiteral("INDEX %1 ").arg(indice)))
            << sql << ": " << plan(QString::fromLatin1(sql), {}).join(" | ").toStdString();
}

// The rebuild's scan reads the journal through a cache of SQLite's default
// size and gives the file back the cache it had, when the scan fails
// half-way too. Right after a large lot of the same transaction (the
// opening of a year) the scan reads the rest of the journal from the file
// without spilling any page of the lot to make room, and the totals are
// those the triggers keep.
TEST(TotalesDiario, ReconstruyeConLaCacheAcotada)
{
    Ano ano;
    const auto derramadas = [] {
        int ahora = 0, pico = 0;
        sqlite3_db_status(db::detail::Session::get(RutaDatos)->db(), SQLITE_DBSTATUS_CACHE_SPILL, &ahora, &pico, 0);
        return ahora;
    };
    const auto cache = [] {
        return AnoPrueba::valor("PRAGMA ASIENTOS.cache_size") + " " + AnoPrueba::valor("PRAGMA ASIENTOS.cache_spill");
    };
    const QString totales = "SELECT group_concat(LADO || CLAVE || ':' || MODIFICADO || ',' || RECONOCIDO || ',' || "
                            "EJECUTADO || ',' || COMPROMETIDO, ' ') FROM ASIENTOS.TOTALESPARTIDA";
    // Some 4 MB with its indexes: twice the bounded cache.
    std::vector<RegistroApunte> lote;
    for (int i = 0; i < 15000; ++i) {
        RegistroApunte a;
        a.OPERACION = i % 3 ? "PCTEGRO" : "PCTEIRC";
        a.PARTIDA = ano.claves[2 + i % (ano.claves.size() - 2)];
        a.DESCRIPCION = QString("APUNTE %1 DE UN LOTE QUE NO CABE EN LA CACHE POR DEFECTO").arg(i);
        a.IMPORTEA = QString::number(i % 997) + ",25";
        a.IMPORTEB = QString::number(i % 89);
        a.FECHAA = "15/03/2013";
        lote.push_back(a);
    }
    for (int vez = 0; vez < 2; ++vez)
        ASSERT_EQ(AnadeApuntesEnCarpeta(RutaDatos, lote), int(lote.size()));
    const QString porDisparadores = AnoPrueba::valor(totales);

    db::closeAll();   // the first lot is read from the file, not from memory
    int antes = -1;
    TotalesDiario::EnBloque(RutaDatos, [&] {
        AnoPrueba::sql("DELETE FROM ASIENTOS WHERE REGISTRO > ?", {int(lote.size())});
        ASSERT_EQ(AnadeApuntesEnCarpeta(RutaDatos, lote), int(lote.size()));
        antes = derramadas();
    });
    EXPECT_EQ(derramadas(), antes);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 2 * int(lote.size()));
    EXPECT_EQ(AnoPrueba::valor(totales), porDisparadores);

    // The cache a session gives the file, and the one a large lot leaves.
    db::closeAll();
    AnoPrueba::cuenta("ASIENTOS");   // attached
    for (const QString& tamano : {QString(), QString("-32768")}) {
        SCOPED_TRACE(tamano.toStdString());
        if (!tamano.isEmpty())
            AnoPrueba::sql("PRAGMA ASIENTOS.cache_size=" + tamano);
        const QString previa = cache();
        ASSERT_NE(previa.section(' ', 0, 0), "-2000");
        QString durante;
        TotalesDiario::Reconstruye(RutaDatos, [&] { durante = cache(); });
        EXPECT_EQ(durante, "-2000 2147483647");
        EXPECT_EQ(cache(), previa);
        EXPECT_THROW(TotalesDiario::Reconstruye(RutaDatos, [] { throw ErrorConversion("a medias"); }),
                     ErrorConversion);
        EXPECT_EQ(cache(), previa);
        EXPECT_EQ(AnoPrueba::valor(totales), porDisparadores);
    }
}
