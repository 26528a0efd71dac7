#pragma once
// Unit aLibros: the posting engine. The one place where a journal entry is
// written into ASIENTOS.DB and a predefined entry into PREDEF.DB, the tests
// that tell whether a master record or a budget line is used by the journal,
// and the binding-level credit check of an expense line.
//
// An entry form clears its own RegistroApunte with LimpiaApunte, fills it,
// and hands it to PasaALibros (or GrabaPredefinido in the predefined modes).
#include <QString>
#include <optional>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// A text of at most N characters: whatever is assigned is cut to N. With
// Corta false the text stays as given and N is only the width it must fit
// when written (amounts: a longer one is refused, never cut).
template <int N, bool Corta = true>
class TextoFijo {
public:
    static constexpr int Ancho = N;

    TextoFijo() = default;
    TextoFijo(const QString& s) : s_(corta(s)) {}
    TextoFijo(const char* s) : s_(corta(QString::fromUtf8(s))) {}
    TextoFijo& operator=(const QString& s) { s_ = corta(s); return *this; }
    TextoFijo& operator=(const char* s) { s_ = corta(QString::fromUtf8(s)); return *this; }

    operator const QString&() const { return s_; }
    const QString& texto() const { return s_; }
    bool isEmpty() const { return s_.isEmpty(); }
    QString trimmed() const { return s_.trimmed(); }
    QString left(int n) const { return s_.left(n); }

    friend bool operator==(const TextoFijo& a, const TextoFijo& b) { return a.s_ == b.s_; }
    friend bool operator==(const TextoFijo& a, const QString& b) { return a.s_ == b; }
    friend bool operator==(const TextoFijo& a, const char* b) { return a.s_ == QString::fromUtf8(b); }

private:
    static QString corta(const QString& s)
    {
        if (!Corta || s.size() <= N)
            return s;
        // Never leave half of a surrogate pair at the end.
        int n = N;
        if (n > 0 && s.at(n - 1).isHighSurrogate())
            --n;
        return s.left(n);
    }
    QString s_;
};

// An amount field ("1234,5"): kept as given, checked when written.
using TextoImporte = TextoFijo<12, false>;

// The in-memory journal entry. A default-constructed record holds the values
// LimpiaApunte gives it.
struct RegistroApunte {
    int32_t REGISTRO = 0;
    TextoFijo<7> PARTIDA;
    TextoFijo<8> OPERACION;
    TextoFijo<105> DESCRIPCION;
    TextoFijo<10> FECHAA = QStringLiteral("/  /");
    TextoImporte IMPORTEA = QStringLiteral("0");
    TextoFijo<10> FECHAB = QStringLiteral("/  /");
    TextoImporte IMPORTEB = QStringLiteral("0");
    TextoImporte TIPOIVA = QStringLiteral("0");
    TextoImporte IMPORTEIVA = QStringLiteral("0");
    TextoImporte IMPORTESS = QStringLiteral("0");
    TextoImporte IMPORTEIRPF = QStringLiteral("0");
    TextoFijo<10> TERCERO;
    TextoFijo<10> TESORERIA;
    TextoFijo<1> TIPOPAGO;
    TextoFijo<10> PROYECTO;
    TextoFijo<10> DEUDA;
    TextoFijo<4> EJERCICIO;
    TextoFijo<105> TEXTOLIBRE;
    TextoFijo<105> ENDOSATARIO;
    TextoFijo<10> CERRADO;
    TextoFijo<105> NOMBREPARTIDA;
    TextoFijo<10> NUMEROMC;
    TextoFijo<7> PARTIDA2, PARTIDA3, PARTIDA4, PARTIDA5, PARTIDA6, PARTIDA7, PARTIDA8, PARTIDA9;
    // The cleared values are literals: a record made per row of a long lot
    // allocates none of them.
    TextoImporte IMPORTE2 = QStringLiteral("0"), IMPORTE3 = QStringLiteral("0"),
                 IMPORTE4 = QStringLiteral("0"), IMPORTE5 = QStringLiteral("0"),
                 IMPORTE6 = QStringLiteral("0"), IMPORTE7 = QStringLiteral("0"),
                 IMPORTE8 = QStringLiteral("0"), IMPORTE9 = QStringLiteral("0");

    // PARTIDAn / IMPORTEn for n = 2..9.
    TextoFijo<7>& Partida(int n);
    const TextoFijo<7>& Partida(int n) const;
    TextoImporte& ImporteN(int n);
    const TextoImporte& ImporteN(int n) const;
};

// Calls f(name, field) for every text field, in the order of the record
// (REGISTRO, the integer, is not visited).
template <class R, class F>
void ParaCadaCampoTexto(R& a, F&& f)
{
    f("PARTIDA", a.PARTIDA); f("OPERACION", a.OPERACION); f("DESCRIPCION", a.DESCRIPCION);
    f("FECHAA", a.FECHAA); f("IMPORTEA", a.IMPORTEA); f("FECHAB", a.FECHAB);
    f("IMPORTEB", a.IMPORTEB); f("TIPOIVA", a.TIPOIVA); f("IMPORTEIVA", a.IMPORTEIVA);
    f("IMPORTESS", a.IMPORTESS); f("IMPORTEIRPF", a.IMPORTEIRPF); f("TERCERO", a.TERCERO);
    f("TESORERIA", a.TESORERIA); f("TIPOPAGO", a.TIPOPAGO); f("PROYECTO", a.PROYECTO);
    f("DEUDA", a.DEUDA); f("EJERCICIO", a.EJERCICIO); f("TEXTOLIBRE", a.TEXTOLIBRE);
    f("ENDOSATARIO", a.ENDOSATARIO); f("CERRADO", a.CERRADO);
    f("NOMBREPARTIDA", a.NOMBREPARTIDA); f("NUMEROMC", a.NUMEROMC);
    f("PARTIDA2", a.PARTIDA2); f("PARTIDA3", a.PARTIDA3); f("PARTIDA4", a.PARTIDA4);
    f("PARTIDA5", a.PARTIDA5); f("PARTIDA6", a.PARTIDA6); f("PARTIDA7", a.PARTIDA7);
    f("PARTIDA8", a.PARTIDA8); f("PARTIDA9", a.PARTIDA9);
    f("IMPORTE2", a.IMPORTE2); f("IMPORTE3", a.IMPORTE3); f("IMPORTE4", a.IMPORTE4);
    f("IMPORTE5", a.IMPORTE5); f("IMPORTE6", a.IMPORTE6); f("IMPORTE7", a.IMPORTE7);
    f("IMPORTE8", a.IMPORTE8); f("IMPORTE9", a.IMPORTE9);
}

// Names of every field of the record, REGISTRO first.
const QStringList& CamposApunte();
// A field by name (case-insensitive) as text; false when there is no such field.
bool LeeCampoApunte(const RegistroApunte& a, const QString& campo, QString* valor);
// Sets a field by name (cut to its width); REGISTRO takes a whole number.
// False when there is no such field or REGISTRO is not a number.
bool PonCampoApunte(RegistroApunte& a, const QString& campo, const QString& valor);

// Every field back to its cleared value.
void LimpiaApunte(RegistroApunte& Apunte);

// Writes the record into ASIENTOS.DB of RutaDatos: edits the row with its
// REGISTRO, or appends one with the next number (MAX + 1, at least 1; always
// for a REGISTRO of 0 or less), and returns the REGISTRO written. Amounts are
// stored in their canonical text ("1234,5", "0"). Raises ErrorConversion,
// naming the field and its value, for a date that is not a date and an
// amount that is not one, has more than four decimals or does not fit its
// column, and the database errors; nothing is written then.
int GrabaApunte(const RegistroApunte& Apunte);
// The same writer on the journal of the year folder Carpeta, for a year
// that is not the open one: TEXTOLIBRE and ENDOSATARIO are written on an
// edit too, and AFECTADO is left as the row has it.
int GrabaApunteEnCarpeta(const QString& Carpeta, const RegistroApunte& Apunte);
// Appends every entry of Apuntes to the journal of Carpeta as new rows
// (their REGISTRO is not read), numbered on from the last, with the checks
// and columns of GrabaApunteEnCarpeta: all of them or none. Returns how
// many were written.
int AnadeApuntesEnCarpeta(const QString& Carpeta, const std::vector<RegistroApunte>& Apuntes);
// The same, taking the entries one at a time from Siguiente until it
// returns false, so a long lot is never held in memory whole.
int AnadeApuntesEnCarpeta(const QString& Carpeta, const std::function<bool(RegistroApunte&)>& Siguiente);

// Posts an entry to the books: refuses in a closed year (message, -1),
// else writes it and, under a binding level other than "0", recomputes the
// budget of the entry's side ("PCTEG" expenses, "PCTEI" incomes) in the same
// transaction. Returns the REGISTRO written, or -1 when nothing was written
// (closed year, or a posting already running).
int PasaALibros(const RegistroApunte& Apunte);

// Asks a name and writes the record into PREDEF.DB (numbering, amounts and
// dates as GrabaApunte); returns its REGISTRO.
int GrabaPredefinido(const RegistroApunte& Apunte);

// Usage tests on the year's journal (and the earmarked-project lines).
bool PartidaTieneApuntes(const QString& Clave);
bool PartidaTieneAfectados(const QString& Clave);
bool TesoreriaTieneApuntes(const QString& Codigo);
bool TerceroTieneApuntes(const QString& Codigo);
bool ProyectoTieneApuntes(const QString& Codigo);
bool DeudaTieneApuntes(const QString& Codigo);

// Sets PARTIDA and NOMBREPARTIDA on every journal row whose CERRADO, trimmed,
// equals Cerrado, trimmed. An empty Cerrado changes nothing.
void AsignaPartidaCerrados(const QString& Cerrado, const QString& Partida,
                           const QString& NombrePartida);

// Binding-level credit check of an expense line (levels "1" area .. "5"
// subconcept); shows one warning when the group's recognised, executed or
// committed sum exceeds its credit. A line of the group whose figures are
// not amounts is named in a warning instead (the group cannot be checked).
// Never refuses, never raises for the figures it reads.
void CompruebaVinculacion(const QString& Partida);

// Deletes the entry REGISTRO = Registro from ASIENTOS.DB of RutaDatos and,
// under a binding level other than "0", recomputes the budget of its side
// ("PCTEG" expenses, "PCTEI" incomes) in the same transaction, under the
// wait window. Returns false when there was no such entry.
bool BorraApunte(int Registro);

// ---------------------------------------------------------------------------
// Writes of the journal that are not postings: each one transaction.

// Deletes every entry of the code Operacion ("CIERRE": undoing the close).
void BorraApuntesOperacion(const QString& Operacion);
// The annex data of a document kept on its entry: the free text always, the
// endorsee and the form of payment when given.
void GrabaDatosDocumento(int Registro, const QString& TextoLibre, const std::optional<QString>& Endosatario,
                         const std::optional<QString>& TipoPago);
// Converts an opening entry imported with the old budget structure: the new
// line and name, the code of its side, the entry citing itself, and every
// entry citing it moved to the same line.
void ConvierteCerrado(int registro, const QString& partida, const QString& nombre);
// Makes the folder's journal anew and empty, as this build lays it out: its
// indexes, and its totals table holding those of no entry with the triggers
// that keep it. A journal already there is replaced whole.
void CreaDiarioVacio(const QString& Carpeta);
