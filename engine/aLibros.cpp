#include "engine/aLibros.h"

#include "engine/Esquema.h"
#include "engine/Globales.h"
#include "engine/TblUtils.h"
#include "engine/TotalesDiario.h"
#include "engine/Ui.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/values/Errores.h"
#include "platform/values/Fecha.h"
#include "engine/LiquidacionPpto.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QRegularExpression>
#include <functional>
#include <optional>

// ---------------------------------------------------------------------------
// The record

TextoFijo<7>& RegistroApunte::Partida(int n)
{
    TextoFijo<7>* p[] = {&PARTIDA2, &PARTIDA3, &PARTIDA4, &PARTIDA5,
                         &PARTIDA6, &PARTIDA7, &PARTIDA8, &PARTIDA9};
    Q_ASSERT(n >= 2 && n <= 9);
    return *p[n - 2];
}

const TextoFijo<7>& RegistroApunte::Partida(int n) const
{
    return const_cast<RegistroApunte*>(this)->Partida(n);
}

TextoImporte& RegistroApunte::ImporteN(int n)
{
    TextoImporte* p[] = {&IMPORTE2, &IMPORTE3, &IMPORTE4, &IMPORTE5,
                          &IMPORTE6, &IMPORTE7, &IMPORTE8, &IMPORTE9};
    Q_ASSERT(n >= 2 && n <= 9);
    return *p[n - 2];
}

const TextoImporte& RegistroApunte::ImporteN(int n) const
{
    return const_cast<RegistroApunte*>(this)->ImporteN(n);
}

const QStringList& CamposApunte()
{
    static const QStringList campos = [] {
        QStringList l{QStringLiteral("REGISTRO")};
        RegistroApunte a;
        ParaCadaCampoTexto(a, [&](const char* n, auto&) { l << QString::fromLatin1(n); });
        return l;
    }();
    return campos;
}

bool LeeCampoApunte(const RegistroApunte& a, const QString& campo, QString* valor)
{
    const QString c = campo.trimmed().toUpper();
    if (c == QLatin1String("REGISTRO")) {
        *valor = QString::number(a.REGISTRO);
        return true;
    }
    bool hallado = false;
    ParaCadaCampoTexto(a, [&](const char* n, const auto& f) {
        if (!hallado && c == QLatin1String(n)) {
            *valor = f.texto();
            hallado = true;
        }
    });
    return hallado;
}

bool PonCampoApunte(RegistroApunte& a, const QString& campo, const QString& valor)
{
    const QString c = campo.trimmed().toUpper();
    if (c == QLatin1String("REGISTRO")) {
        bool ok = false;
        const int r = valor.trimmed().isEmpty() ? 0 : valor.trimmed().toInt(&ok);
        if (!ok && !valor.trimmed().isEmpty())
            return false;
        a.REGISTRO = r;
        return true;
    }
    bool hallado = false;
    ParaCadaCampoTexto(a, [&](const char* n, auto& f) {
        if (!hallado && c == QLatin1String(n)) {
            f = valor;
            hallado = true;
        }
    });
    return hallado;
}

void LimpiaApunte(RegistroApunte& Apunte) { Apunte = RegistroApunte(); }

// ---------------------------------------------------------------------------
// Writing

namespace {

// Text columns keep no trailing blanks.
QString SinBlancosFinales(const QString& s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

bool EsApertura(const QString& operacion)
{
    return operacion == QLatin1String("PCDOGAP") || operacion == QLatin1String("PCDOIAP");
}

// Last + 1, and never below 1: rows numbered 0 or less (imported, say) must
// not drag a new entry onto a number that means "append".
int SiguienteRegistro(const QString& carpeta, const QString& tabla)
{
    db::Query q(carpeta, QStringLiteral("SELECT MAX(REGISTRO) FROM ") + tabla);
    q.open();
    return (q.eof() || q.isNull(0)) ? 1 : int(std::max<long long>(q.asInteger(0) + 1, 1));
}

bool ExisteRegistro(const QString& carpeta, const QString& tabla, int registro)
{
    db::Query q(carpeta, QStringLiteral("SELECT 1 FROM ") + tabla +
                               QStringLiteral(" WHERE REGISTRO = ? LIMIT 1"));
    q.addBind(registro);
    q.open();
    return !q.eof();
}

// The stored text of an amount field of `ancho` characters: canonical
// ("1234,5", "0"), or ErrorConversion naming the field and the value.
QString ImporteCanonico(const char* campo, const QString& texto, int ancho)
{
    // Most amounts of a lot are written as the program gives them: "0".
    if (texto.size() == 1 && texto.at(0) == QLatin1Char('0'))
        return texto;
    Importe i;
    if (!Importe::analiza(texto, &i)) {
        static const QRegularExpression decimales(QStringLiteral("^\\s*[+-]?[0-9]*[.,][0-9]{5,}\\s*$"));
        if (decimales.match(texto).hasMatch())
            throw ErrorConversion(QStringLiteral("El importe \"%1\" del campo %2 tiene más de cuatro decimales.")
                                      .arg(texto, QLatin1String(campo)));
        throw ErrorConversion(QStringLiteral("El valor \"%1\" del campo %2 no es un importe.")
                                  .arg(texto, QLatin1String(campo)));
    }
    QString t = i.aTexto();
    if (t.size() > ancho)
        throw ErrorConversion(QStringLiteral("El importe \"%1\" del campo %2 no cabe en sus %3 caracteres.")
                                  .arg(texto, QLatin1String(campo))
                                  .arg(ancho));
    // The text given when it is already the stored one: no second copy.
    return t == texto ? texto : t;
}

int AnchoImporte(const QString& tabla, const char* campo)
{
    const db::FieldDef* f = EsquemaTabla(tabla).field(QLatin1String(campo));
    return f ? f->width : 12;
}

QString ImporteAGrabar(const QString& tabla, const char* campo, const QString& texto)
{
    // The widths are fixed by the schema: looked up once per table and field.
    static QHash<QString, int> anchos;
    const QString clave = tabla + QLatin1Char('.') + QLatin1String(campo);
    auto it = anchos.constFind(clave);
    if (it == anchos.cend())
        it = anchos.insert(clave, AnchoImporte(tabla, campo));
    return ImporteCanonico(campo, texto, *it);
}

// A date field: null when empty, or ErrorConversion naming the field.
db::Value FechaAGrabar(const char* campo, const QString& texto)
{
    if (Fecha::esVacia(texto))
        return db::Value(QDate());
    try {
        return db::Value(Fecha::desdeTexto(texto));
    } catch (const ErrorConversion&) {
        throw ErrorConversion(QStringLiteral("El valor \"%1\" del campo %2 no es una fecha.")
                                  .arg(texto, QLatin1String(campo)));
    }
}

// The columns of one row write, in order, with their values. Amounts and
// dates are checked as they are added, so a bad one raises before anything
// is written.
struct Escritura {
    QString tabla;
    QStringList columnas;
    std::vector<db::Value> valores;
    void texto(const char* c, const QString& v) { columnas << QLatin1String(c); valores.emplace_back(SinBlancosFinales(v)); }
    void importe(const char* c, const QString& v) { columnas << QLatin1String(c); valores.emplace_back(ImporteAGrabar(tabla, c, v)); }
    void fecha(const char* c, const db::Value& v) { columnas << QLatin1String(c); valores.push_back(v); }
    void entero(const char* c, int v) { columnas << QLatin1String(c); valores.emplace_back(v); }
};

// The columns common to a journal row and a predefined one, with the date
// rule: FECHAA when given, else FECHAB's date when that is given, else the
// stored FECHAA stays (none on an append); FECHAB is written or emptied.
void ColumnasComunes(const RegistroApunte& a, Escritura& e, bool alta)
{
    const db::Value fechaA = FechaAGrabar("FECHAA", a.FECHAA);
    const db::Value fechaB = FechaAGrabar("FECHAB", a.FECHAB);
    e.texto("PARTIDA", a.PARTIDA);
    e.texto("OPERACION", a.OPERACION);
    e.texto("DESCRIPCION", a.DESCRIPCION);
    if (!Fecha::esVacia(a.FECHAA))
        e.fecha("FECHAA", fechaA);
    else if (!Fecha::esVacia(a.FECHAB))
        e.fecha("FECHAA", fechaB);
    else if (alta)
        e.fecha("FECHAA", fechaA);
    e.importe("IMPORTEA", a.IMPORTEA);
    e.fecha("FECHAB", fechaB);
    e.importe("IMPORTEB", a.IMPORTEB);
    e.importe("TIPOIVA", a.TIPOIVA);
    e.importe("IMPORTEIVA", a.IMPORTEIVA);
    e.importe("IMPORTESS", a.IMPORTESS);
    e.importe("IMPORTEIRPF", a.IMPORTEIRPF);
    e.texto("TERCERO", a.TERCERO);
    e.texto("TESORERIA", a.TESORERIA);
    e.texto("TIPOPAGO", a.TIPOPAGO);
    e.texto("PROYECTO", a.PROYECTO);
    e.texto("DEUDA", a.DEUDA);
    e.texto("EJERCICIO", a.EJERCICIO);
}

void ColumnasFinales(const RegistroApunte& a, Escritura& e)
{
    e.texto("NOMBREPARTIDA", a.NOMBREPARTIDA);
    e.texto("NUMEROMC", a.NUMEROMC);
    static const char* const partidas[] = {"PARTIDA2", "PARTIDA3", "PARTIDA4", "PARTIDA5",
                                           "PARTIDA6", "PARTIDA7", "PARTIDA8", "PARTIDA9"};
    static const char* const importes[] = {"IMPORTE2", "IMPORTE3", "IMPORTE4", "IMPORTE5",
                                           "IMPORTE6", "IMPORTE7", "IMPORTE8", "IMPORTE9"};
    for (int n = 2; n <= 9; ++n)
        e.texto(partidas[n - 2], a.Partida(n));
    for (int n = 2; n <= 9; ++n)
        e.importe(importes[n - 2], a.ImporteN(n));
}

// INSERT of a new row, or UPDATE of the row `registro`.
QString SentenciaDe(const QString& tabla, const Escritura& e, bool alta)
{
    QString sql;
    if (alta) {
        QStringList marcas;
        for (int i = 0; i < e.columnas.size(); ++i)
            marcas << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO ") + tabla + " (" + e.columnas.join(", ") +
              ") VALUES (" + marcas.join(", ") + ")";
    } else {
        QStringList sets;
        for (const QString& c : e.columnas)
            sets << c + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE ") + tabla + " SET " + sets.join(", ") +
              QStringLiteral(" WHERE REGISTRO = ?");
    }
    return sql;
}

void Liga(db::Query& q, const Escritura& e, bool alta, int registro)
{
    for (const db::Value& v : e.valores)
        q.addBind(v);
    if (!alta)
        q.addBind(registro);
}

void Ejecuta(const QString& carpeta, const QString& tabla, const Escritura& e, bool alta, int registro)
{
    db::Query q(carpeta, SentenciaDe(tabla, e, alta));
    Liga(q, e, alta, registro);
    q.exec();
}

// Edit or append on a table keyed by REGISTRO; returns the number written.
// `columnas` fills the write for the number the row gets and whether it is
// new.
int EditaOAnade(const QString& carpeta, const QString& tabla, int registro,
                const std::function<void(Escritura&, int, bool)>& columnas)
{
    PreparaTablas(carpeta, {tabla});
    db::Transaction tx(carpeta, QStringList{tabla});
    // 0 and -1 mean "a new entry", even where a row of that number exists.
    const bool alta = registro <= 0 || !ExisteRegistro(carpeta, tabla, registro);
    const int numero = alta ? SiguienteRegistro(carpeta, tabla) : registro;
    Escritura e;
    e.tabla = tabla;
    if (alta)
        e.entero("REGISTRO", numero);
    columnas(e, numero, alta);
    Ejecuta(carpeta, tabla, e, alta, numero);
    tx.commit();
    return numero;
}

bool PosteandoAhora = false;

const QString kNoSeGuardaran = QStringLiteral("NO SE GUARDARAN LOS CAMBIOS.");

} // namespace

int GrabaApunte(const RegistroApunte& Apunte)
{
    const RegistroApunte& a = Apunte;
    return EditaOAnade(RutaDatos, QStringLiteral("ASIENTOS"), a.REGISTRO,
                       [&](Escritura& e, int numero, bool alta) {
        ColumnasComunes(a, e, alta);
        // The free text and the endorsee belong to the document-annex form
        // once the row exists.
        if (alta) {
            e.texto("TEXTOLIBRE", a.TEXTOLIBRE);
            e.texto("ENDOSATARIO", a.ENDOSATARIO);
        }
        // An opening entry of a closed budget carries its own number.
        e.texto("CERRADO", EsApertura(a.OPERACION) ? QString::number(numero) : QString(a.CERRADO));
        ColumnasFinales(a, e);
        e.texto("AFECTADO", QString());
    });
}

namespace {

void ColumnasEnCarpeta(const RegistroApunte& a, Escritura& e, int numero, bool alta)
{
    ColumnasComunes(a, e, alta);
    e.texto("TEXTOLIBRE", a.TEXTOLIBRE);
    e.texto("ENDOSATARIO", a.ENDOSATARIO);
    e.texto("CERRADO", EsApertura(a.OPERACION) ? QString::number(numero) : QString(a.CERRADO));
    ColumnasFinales(a, e);
}

} // namespace

int GrabaApunteEnCarpeta(const QString& Carpeta, const RegistroApunte& Apunte)
{
    const RegistroApunte& a = Apunte;
    return EditaOAnade(Carpeta, QStringLiteral("ASIENTOS"), a.REGISTRO,
                       [&](Escritura& e, int numero, bool alta) { ColumnasEnCarpeta(a, e, numero, alta); });
}

namespace {

// The columns of a new row, in the order the lot writer binds them: those
// ColumnasEnCarpeta writes on an append (AFECTADO keeps its default).
enum ColumnaAlta : int {
    cREGISTRO, cPARTIDA, cOPERACION, cDESCRIPCION, cFECHAA, cIMPORTEA, cFECHAB, cIMPORTEB, cTIPOIVA,
    cIMPORTEIVA, cIMPORTESS, cIMPORTEIRPF, cTERCERO, cTESORERIA, cTIPOPAGO, cPROYECTO, cDEUDA, cEJERCICIO,
    cTEXTOLIBRE, cENDOSATARIO, cCERRADO, cNOMBREPARTIDA, cNUMEROMC, cPARTIDA2, cIMPORTE2 = cPARTIDA2 + 8,
    kColumnasAlta = cIMPORTE2 + 8
};

const char* const kNombresAlta[kColumnasAlta] = {
    "REGISTRO", "PARTIDA", "OPERACION", "DESCRIPCION", "FECHAA", "IMPORTEA", "FECHAB", "IMPORTEB", "TIPOIVA",
    "IMPORTEIVA", "IMPORTESS", "IMPORTEIRPF", "TERCERO", "TESORERIA", "TIPOPAGO", "PROYECTO", "DEUDA",
    "EJERCICIO", "TEXTOLIBRE", "ENDOSATARIO", "CERRADO", "NOMBREPARTIDA", "NUMEROMC",
    "PARTIDA2", "PARTIDA3", "PARTIDA4", "PARTIDA5", "PARTIDA6", "PARTIDA7", "PARTIDA8", "PARTIDA9",
    "IMPORTE2", "IMPORTE3", "IMPORTE4", "IMPORTE5", "IMPORTE6", "IMPORTE7", "IMPORTE8", "IMPORTE9"};

// One prepared INSERT for every row of a lot, bound by position straight
// from the record: the amounts' widths are read once, and the row's values
// are all checked before anything of it is bound.
class EscrituraLote {
public:
    EscrituraLote(const QString& carpeta, const QString& tabla) : q_(carpeta, Sentencia(tabla))
    {
        for (int c = 0; c < kColumnasAlta; ++c)
            anchos_[c] = EsImporte(c) ? AnchoImporte(tabla, kNombresAlta[c]) : 0;
    }

    void escribe(const RegistroApunte& a, int numero)
    {
        db::Value v[kColumnasAlta];
        const db::Value& fechaA = fecha(0, "FECHAA", a.FECHAA);
        const db::Value& fechaB = fecha(1, "FECHAB", a.FECHAB);
        v[cREGISTRO] = numero;
        v[cFECHAA] = !Fecha::esVacia(a.FECHAA) || Fecha::esVacia(a.FECHAB) ? fechaA : fechaB;
        v[cFECHAB] = fechaB;
        const auto texto = [&](int c, const QString& t) { v[c] = SinBlancosFinales(t); };
        const auto importe = [&](int c, const QString& t) { v[c] = ImporteCanonico(kNombresAlta[c], t, anchos_[c]); };
        texto(cPARTIDA, a.PARTIDA);
        texto(cOPERACION, a.OPERACION);
        texto(cDESCRIPCION, a.DESCRIPCION);
        importe(cIMPORTEA, a.IMPORTEA);
        importe(cIMPORTEB, a.IMPORTEB);
        importe(cTIPOIVA, a.TIPOIVA);
        importe(cIMPORTEIVA, a.IMPORTEIVA);
        importe(cIMPORTESS, a.IMPORTESS);
        importe(cIMPORTEIRPF, a.IMPORTEIRPF);
        texto(cTERCERO, a.TERCERO);
        texto(cTESORERIA, a.TESORERIA);
        texto(cTIPOPAGO, a.TIPOPAGO);
        texto(cPROYECTO, a.PROYECTO);
        texto(cDEUDA, a.DEUDA);
        texto(cEJERCICIO, a.EJERCICIO);
        texto(cTEXTOLIBRE, a.TEXTOLIBRE);
        texto(cENDOSATARIO, a.ENDOSATARIO);
        // An opening entry of a closed budget carries its own number.
        texto(cCERRADO, EsApertura(a.OPERACION) ? QString::number(numero) : QString(a.CERRADO));
        texto(cNOMBREPARTIDA, a.NOMBREPARTIDA);
        texto(cNUMEROMC, a.NUMEROMC);
        for (int n = 2; n <= 9; ++n) {
            texto(cPARTIDA2 + n - 2, a.Partida(n));
            importe(cIMPORTE2 + n - 2, a.ImporteN(n));
        }
        for (int c = 0; c < kColumnasAlta; ++c)
            q_.bind(c + 1, std::move(v[c]));
        q_.exec();
    }

private:
    // The rows of a lot mostly share their dates: the last text of each
    // date column is read once, and kept as the text the engine stores.
    const db::Value& fecha(int i, const char* campo, const QString& texto)
    {
        Fecha_& f = fechas_[i];
        if (!f.leida || f.texto != texto) {
            db::Value v = FechaAGrabar(campo, texto);
            f.valor = v.isNull() ? v : db::Value(v.date().toString(Qt::ISODate));
            f.texto = texto;
            f.leida = true;
        }
        return f.valor;
    }

    static bool EsImporte(int c)
    {
        return c == cIMPORTEA || c == cIMPORTEB || (c >= cTIPOIVA && c <= cIMPORTEIRPF) || c >= cIMPORTE2;
    }
    static QString Sentencia(const QString& tabla)
    {
        QStringList columnas, marcas;
        for (const char* c : kNombresAlta) {
            columnas << QLatin1String(c);
            marcas << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    struct Fecha_ {
        bool leida = false;
        QString texto;
        db::Value valor;
    };

    db::Query q_;
    int anchos_[kColumnasAlta];
    Fecha_ fechas_[2];
};

// The secondary indexes of the journal, set aside while a lot large beside
// the rows already there goes in, and made again over the whole table at
// the end: sorting each index once is cheaper than a look-up per row and
// index. Only plain indexes go aside (a UNIQUE one keeps refusing duplicates
// as the rows come); all of it runs in the lot's transaction, so a failure
// leaves the indexes as they were.
class IndicesAparte {
public:
    IndicesAparte(const QString& carpeta, const QString& tabla) : carpeta_(carpeta), esquema_(db::tableBaseName(tabla)) {}

    // Sets the indexes aside once `escritas` is at least half of `previas`
    // (re-weighed at each doubling of the lot, from 4,096 rows on).
    void considera(long long escritas, long long previas)
    {
        if (aparte_ || escritas < proxima_)
            return;
        proxima_ *= 2;
        if (escritas * 2 < previas)
            return;
        db::Query q(carpeta_, QStringLiteral("SELECT name, sql FROM ") + esquema_ +
                                  QStringLiteral(".sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"));
        q.addBind(esquema_);
        for (q.open(); !q.eof(); q.next()) {
            const QString sql = q.asString(1);
            static const QString kCrea = QStringLiteral("CREATE INDEX ");
            // Anything but a plain "CREATE INDEX name ON ..." stays as it is.
            if (!sql.startsWith(kCrea, Qt::CaseInsensitive) ||
                sql.mid(kCrea.size()).startsWith(QLatin1String("IF "), Qt::CaseInsensitive))
                continue;
            indices_.push_back({q.asString(0), kCrea + esquema_ + QLatin1Char('.') + sql.mid(kCrea.size())});
        }
        q.close();
        aparte_ = true;
        // The lot and the indexes sorted over it stay in memory: a cache
        // the size the file had before the lot (2 MB for a new journal)
        // spills the new pages to the file mid-way and reads them back for
        // each index. The ceiling a session gives a large file (32 MB);
        // pages are taken as they are used.
        db::Query(carpeta_, QStringLiteral("PRAGMA ") + esquema_ + QStringLiteral(".cache_size=-32768")).exec();
        std::vector<std::pair<QString, QString>> todos;
        todos.swap(indices_);
        for (auto& i : todos) {
            // A cursor of the caller's still on the journal keeps its
            // indexes: the lot then goes on through them.
            try {
                db::Query(carpeta_, QStringLiteral("DROP INDEX ") + esquema_ + QLatin1Char('.') + Cita(i.first)).exec();
            } catch (const db::DbError&) {
                break;
            }
            indices_.push_back(std::move(i));
        }
    }

    void rehace()
    {
        for (const auto& i : indices_)
            db::Query(carpeta_, i.second).exec();
        indices_.clear();
        aparte_ = false;
    }

private:
    static QString Cita(const QString& nombre)
    {
        return QLatin1Char('"') + QString(nombre).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }

    QString carpeta_, esquema_;
    std::vector<std::pair<QString, QString>> indices_;   // name, statement that makes it
    long long proxima_ = 4096;
    bool aparte_ = false;
};

long long FilasDe(const QString& carpeta, const QString& tabla)
{
    db::Query q(carpeta, QStringLiteral("SELECT COUNT(*) FROM ") + tabla);
    q.open();
    return q.asInteger(0);
}

} // namespace

int AnadeApuntesEnCarpeta(const QString& Carpeta, const std::function<bool(RegistroApunte&)>& Siguiente)
{
    const QString tabla = QStringLiteral("ASIENTOS");
    PreparaTablas(Carpeta, {tabla});
    db::Transaction tx(Carpeta, QStringList{tabla});
    // One transaction and one look-up of the last number for the lot: a
    // savepoint per row would journal its pages again each time.
    const int primero = SiguienteRegistro(Carpeta, tabla);
    const long long previas = FilasDe(Carpeta, tabla);
    int numero = primero;
    std::optional<EscrituraLote> lote;
    IndicesAparte indices(Carpeta, tabla);
    for (RegistroApunte a; Siguiente(a); a = RegistroApunte()) {
        if (!lote)
            lote.emplace(Carpeta, tabla);
        lote->escribe(a, numero);
        ++numero;
        indices.considera(numero - primero, previas);
    }
    lote.reset();
    indices.rehace();
    tx.commit();
    return numero - primero;
}

int AnadeApuntesEnCarpeta(const QString& Carpeta, const std::vector<RegistroApunte>& Apuntes)
{
    size_t i = 0;
    return AnadeApuntesEnCarpeta(Carpeta, [&](RegistroApunte& a) {
        if (i == Apuntes.size())
            return false;
        a = Apuntes[i++];
        return true;
    });
}

namespace {

// Runs a change of the journal under the wait window, in one transaction
// with the recomputation of the budget side of its operation code (under a
// binding level other than "0"). The transaction holds what it writes, and
// nothing else: the journal, and the budget table of the entry's side when
// it recomputes. A change that returns false commits nothing.
void EnLibrosUnaVez(const QStringList& tablas, bool gastos, bool ingresos, const std::function<bool()>& cambio)
{
    PreparaTablas(RutaDatos, tablas);
    db::Transaction tx(RutaDatos, tablas);
    // The journal's totals, altered by another program, are made again first.
    if (!TotalesDiario::EstructuraCorrecta(RutaDatos))
        TotalesDiario::Instala(RutaDatos, [] { Ui().procesaEventos(); });
    if (!cambio())
        return;
    if (gastos)
        RecalculaPresupuestoGastos(false);
    else if (ingresos)
        RecalculaPresupuestoIngresos(false);
    tx.commit();
}

void EnLibros(const QString& operacion, const std::function<bool()>& cambio)
{
    const auto espera = Ui().espera(QStringLiteral("Espere por favor"),
                                    QStringLiteral("Guardando datos en Libros Contables."));
    const QString grupo = operacion.left(5);
    const bool gastos = Vinculacion != QLatin1String("0") && grupo == QLatin1String("PCTEG");
    const bool ingresos = Vinculacion != QLatin1String("0") && grupo == QLatin1String("PCTEI");
    QStringList tablas{QStringLiteral("ASIENTOS.DB")};
    if (gastos || ingresos)
        tablas << (gastos ? QStringLiteral("PRESUPUESTOG.DB") : QStringLiteral("PRESUPUESTOI.DB"));
    // A failure the engine calls passing has undone the whole unit: it is
    // run again, a couple of times. A lock that outlasted the engine's own
    // wait belongs to another user and is reported at once.
    for (int intento = 1;; ++intento) {
        QElapsedTimer reloj;
        reloj.start();
        try {
            EnLibrosUnaVez(tablas, gastos, ingresos, cambio);
            return;
        } catch (const db::DbError& e) {
            const bool esperado = e.kind() == db::ErrorKind::Locked && reloj.elapsed() >= 1000;
            if (!e.transient() || esperado || intento == 3)
                throw;
        }
        QThread::msleep(ulong(50 * intento));
    }
}

} // namespace

int PasaALibros(const RegistroApunte& Apunte)
{
    if (EjercicioCerrado) {
        Ui().aviso(QStringLiteral("¡¡¡El Ejercicio ") + Ejercicio +
                   QStringLiteral(" está Cerrado!!! \r\n\r\n") + kNoSeGuardaran);
        return -1;
    }
    // The wait window keeps the windows painted; nothing it lets run may
    // start a second posting in the middle of this one.
    if (PosteandoAhora)
        return -1;
    PosteandoAhora = true;
    struct Libera { ~Libera() { PosteandoAhora = false; } } libera;

    int registro = -1;
    // The entry and the budget figures it moves are one unit: a failure
    // anywhere leaves both as they were.
    EnLibros(Apunte.OPERACION.texto(), [&] {
        registro = GrabaApunte(Apunte);
        return true;
    });
    return registro;
}

int GrabaPredefinido(const RegistroApunte& Apunte)
{
    const RegistroApunte& a = Apunte;
    QString nombre = a.TEXTOLIBRE.trimmed();
    if (!Ui().pideTexto(QStringLiteral("Introduzca Nombre para el Predefinido"), QString(), nombre))
        nombre.clear();
    // A cancelled name is no refusal: the entry is saved under its description.
    if (nombre.isEmpty())
        nombre = a.DESCRIPCION;
    nombre = TextoFijo<105>(nombre);

    return EditaOAnade(RutaDatos, QStringLiteral("PREDEF"), a.REGISTRO,
                       [&](Escritura& e, int, bool alta) {
        ColumnasComunes(a, e, alta);
        e.texto("NOMBRE", nombre);
        e.texto("ENDOSATARIO", a.ENDOSATARIO);
        e.texto("CERRADO", a.CERRADO);
        ColumnasFinales(a, e);
    });
}

// ---------------------------------------------------------------------------
// Usage tests

namespace {

bool HayFila(const QString& sql, const std::vector<db::Value>& valores)
{
    db::Query q(RutaDatos, sql);
    for (const db::Value& v : valores)
        q.addBind(v);
    q.open();
    return !q.eof();
}

bool ColumnaUsada(const char* columna, const QString& codigo)
{
    return HayFila(QStringLiteral("SELECT 1 FROM ASIENTOS WHERE ") + QLatin1String(columna) +
                       QStringLiteral(" = ? LIMIT 1"),
                   {codigo});
}

} // namespace

bool PartidaTieneApuntes(const QString& Clave)
{
    // Closed-budget entries name the line of their year of origin. A line
    // named in PARTIDA2..PARTIDA9 (the destination of a transfer, the interest
    // of a loan payment, a multi-line entry) is in use too: deleting it would
    // take those amounts out of the liquidation.
    return HayFila(QStringLiteral("SELECT 1 FROM ASIENTOS WHERE (PARTIDA = ? AND OPERACION NOT IN "
                                  "('PCDOIAP','PCDOGAP','PCDOIRD','PCDOGPO','PCDOIMS','PCDOGMS',"
                                  "'PCDOIDA','PCDOIDS','PCDOIDE')) OR PARTIDA2 = ? OR PARTIDA3 = ? "
                                  "OR PARTIDA4 = ? OR PARTIDA5 = ? OR PARTIDA6 = ? OR PARTIDA7 = ? "
                                  "OR PARTIDA8 = ? OR PARTIDA9 = ? LIMIT 1"),
                   {Clave, Clave, Clave, Clave, Clave, Clave, Clave, Clave, Clave});
}

bool PartidaTieneAfectados(const QString& Clave)
{
    return HayFila(QStringLiteral("SELECT 1 FROM LAFECTADOS WHERE PARTIDA = ? LIMIT 1"), {Clave});
}

bool TesoreriaTieneApuntes(const QString& Codigo) { return ColumnaUsada("TESORERIA", Codigo); }
bool TerceroTieneApuntes(const QString& Codigo) { return ColumnaUsada("TERCERO", Codigo); }
bool ProyectoTieneApuntes(const QString& Codigo) { return ColumnaUsada("PROYECTO", Codigo); }
bool DeudaTieneApuntes(const QString& Codigo) { return ColumnaUsada("DEUDA", Codigo); }

void AsignaPartidaCerrados(const QString& Cerrado, const QString& Partida,
                           const QString& NombrePartida)
{
    const QString cerrado = QuitaEspacios(Cerrado);
    // An empty link would re-point every entry that is not a closed-budget one.
    if (cerrado.isEmpty())
        return;
    db::Query q(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET PARTIDA = ?, NOMBREPARTIDA = ? "
                                          "WHERE TRIM(CERRADO) = ?"));
    q.addBind(SinBlancosFinales(TextoFijo<7>(Partida)));
    q.addBind(SinBlancosFinales(TextoFijo<105>(NombrePartida)));
    q.addBind(cerrado);
    q.exec();
}

// ---------------------------------------------------------------------------
// Binding level

void CompruebaVinculacion(const QString& Partida)
{
    const QString nivel = Vinculacion.trimmed();
    if (nivel == QLatin1String("0") || nivel.isEmpty())
        return;
    const QString area = Partida.mid(1, 1);
    const QString concepto = Partida.mid(2, 3);
    const QString sub = Partida.mid(5, 2);

    QString condicion;
    QString valor;
    if (nivel == QLatin1String("1")) {
        condicion = QString();
    } else if (nivel == QLatin1String("2")) {
        condicion = QStringLiteral(" AND CAPITULO = ?");
        valor = concepto.left(1);
    } else if (nivel == QLatin1String("3")) {
        condicion = QStringLiteral(" AND ARTICULO = ?");
        valor = concepto.left(2);
    } else if (nivel == QLatin1String("4")) {
        condicion = QStringLiteral(" AND CONCEPTO = ?");
        valor = concepto;
    } else if (nivel == QLatin1String("5")) {
        condicion = QStringLiteral(" AND SUBCONCEPTO = ?");
        valor = concepto + QLatin1Char('.') + sub;
    } else {
        return;
    }

    db::Query q(RutaDatos, QStringLiteral("SELECT GRUPO, CONCEPTO, SUBCONCEPTO, PREVISION, MODIFICADO, "
                                          "RECONOCIDO, EJECUTADO, COMPROMETIDO FROM PRESUPUESTOG "
                                          "WHERE GRUPO = ?") +
                               condicion);
    q.addBind(area);
    if (!condicion.isEmpty())
        q.addBind(valor);
    static const char* const columnas[] = {"PREVISION", "MODIFICADO", "RECONOCIDO", "EJECUTADO",
                                           "COMPROMETIDO"};
    // The entry is already written: a line whose figures cannot be read is
    // named, never raised, and the group's credit is then unknown.
    QStringList malas;
    Importe suma[5];
    for (q.open(); !q.eof(); q.next()) {
        for (int i = 0; i < 5; ++i) {
            Importe v;
            if (!Importe::analiza(q.asString(3 + i), &v)) {
                malas << QStringLiteral("La partida %1 tiene en %2 el valor \"%3\", que no es un importe: "
                                        "no se puede comprobar el nivel de vinculación.")
                             .arg(FormatoPartida(ClavePartidaGastos(q.asString(0), q.asString(1), q.asString(2))),
                                  QLatin1String(columnas[i]), q.asString(3 + i));
                break;
            }
            suma[i] += v;
        }
    }
    if (!malas.isEmpty()) {
        for (const QString& m : malas)
            Ui().aviso(m);
        return;
    }
    const Importe &prevision = suma[0], &modificado = suma[1], &reconocido = suma[2],
                  &ejecutado = suma[3], &comprometido = suma[4];
    const Importe credito = prevision + modificado;
    if (reconocido > credito || ejecutado > credito || comprometido > credito)
        Ui().aviso(QStringLiteral("Ha sobrepasado el nivel de vinculación de la partida ") +
                   FormatoPartida(Partida));
}

bool BorraApunte(int Registro)
{
    // The code tells which budget side the transaction must hold; the row is
    // deleted only if it still carries that code.
    db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION FROM ASIENTOS WHERE REGISTRO = ?"));
    q.addBind(Registro);
    q.open();
    if (q.eof())
        return false;
    const QString operacion = q.asString(0);
    q.close();
    bool hecho = false;
    EnLibros(operacion, [&] {
        db::Query d(RutaDatos, QStringLiteral("DELETE FROM ASIENTOS WHERE REGISTRO = ? AND OPERACION = ?"));
        d.addBind(Registro);
        d.addBind(operacion);
        hecho = d.exec() > 0;
        return hecho;
    });
    return hecho;
}

// ---------------------------------------------------------------------------
// Writes of the journal that are not postings

void BorraApuntesOperacion(const QString& Operacion)
{
    db::Transaction t(RutaDatos, {QStringLiteral("ASIENTOS.DB")});
    db::Query q(RutaDatos, QStringLiteral("DELETE FROM ASIENTOS WHERE OPERACION = ?"));
    q.addBind(Operacion);
    q.exec();
    t.commit();
}

void GrabaDatosDocumento(int Registro, const QString& TextoLibre, const std::optional<QString>& Endosatario,
                         const std::optional<QString>& TipoPago)
{
    QString sql = QStringLiteral("UPDATE ASIENTOS SET TEXTOLIBRE = ?");
    if (Endosatario)
        sql += QStringLiteral(", ENDOSATARIO = ?");
    if (TipoPago)
        sql += QStringLiteral(", TIPOPAGO = ?");
    sql += QStringLiteral(" WHERE REGISTRO = ?");
    db::Transaction t(RutaDatos, {QStringLiteral("ASIENTOS.DB")});
    db::Query u(RutaDatos, sql);
    u.addBind(TextoLibre);
    if (Endosatario)
        u.addBind(*Endosatario);
    if (TipoPago)
        u.addBind(*TipoPago);
    u.addBind(Registro);
    u.exec();
    t.commit();
}

void ConvierteCerrado(int registro, const QString& partida, const QString& nombre)
{
    const QString operacion = partida.startsWith(u'G') ? QStringLiteral("PCDOGAP") : QStringLiteral("PCDOIAP");
    PreparaTablas(RutaDatos, {QStringLiteral("ASIENTOS")});
    db::Transaction tx(RutaDatos, QStringList{QStringLiteral("ASIENTOS")});
    db::Query u(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET PARTIDA = ?, OPERACION = ?, NOMBREPARTIDA = ?, "
                                          "CERRADO = ? WHERE REGISTRO = ?"));
    u.addBind(partida.left(7));
    u.addBind(operacion);
    u.addBind(nombre.left(105).trimmed());
    u.addBind(QString::number(registro));
    u.addBind(registro);
    u.exec();
    AsignaPartidaCerrados(QString::number(registro), partida, nombre);
    tx.commit();
}

void CreaDiarioVacio(const QString& Carpeta)
{
    db::createTable(Carpeta, EsquemaTabla(QStringLiteral("ASIENTOS.DB")));
}
