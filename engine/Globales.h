#pragma once
// Unit Globales: the program's process-wide state (folders, year, entity,
// settings of the year, flags, merge values of the budget documents) and the
// small text, code, amount and file routines every unit uses.
//
// The state lives in plain globals: the core sets them (start-up, change of
// year, settings, restore) and every other unit reads them without keeping a
// copy. Bounded texts are cut to their width when stored (AjustaAnchos, the
// Pon... setters); folders always end with "/".
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "platform/values/Importe.h"

// ---------------------------------------------------------------------------
// State

// Widths, in characters, of the bounded texts.
namespace Ancho {
constexpr int Entidad = 60, CifEntidad = 12, Provincia = 25, Comunidad = 25, Ejercicio = 4;
constexpr int Claveros = 60;  // Alcalde, Secretario, Tesorero
constexpr int IVA = 2, Vinculacion = 1, Pagos = 1, DudosoCobro = 2, FechaBloqueo = 10, Habitantes = 4;
} // namespace Ancho

// Merge values of the budget documents; amounts already formatted "#,###,##0.00".
struct TCamposTexto {
    static constexpr int AnchoNombre = 80, AnchoCif = 14, AnchoEjercicio = 4, AnchoImporte = 20,
                         AnchoEstabilidad = 1, AnchoCumple = 2;

    QString Entidad, Provincia, Comunidad;       // [80]
    QString Cif;                                 // [14]
    QString Ejercicio;                           // [4]
    QString Alcalde, Secretario, Tesorero;       // [80]
    std::array<QString, 9> Ingresos;             // [20] income chapters 1..9
    QString TotalIngresos;                       // [20]
    std::array<QString, 8> Gastos;               // [20] expense chapters 1,2,3,4,6,7,8,9
    QString TotalGastos;                         // [20] all nine chapters, 5 included
    QString IngresosNoFinancieros;               // [20] income chapters 1..7
    QString GastosNoFinancieros;                 // [20] expense chapters 1..7
    QString Diferencia;                          // [20]
    QString Estabilidad;                         // [1] "S", "E", "D" or empty
    QString Cumple;                              // [2] "SÍ", "NO" or empty

    void Limpia() { *this = TCamposTexto(); }
    // Cuts every field to its width.
    void AjustaAnchos();
};

// The program's name: the caption of its plain notices and error boxes (the
// host's file name means nothing to a user).
inline const QString NombrePrograma = QStringLiteral("Valdoria Brisel");

// Folders, each ending with "/".
extern QString RutaPrograma;   // the host program's folder
extern QString RutaBases;      // RutaPrograma + "BASES/"
extern QString RutaDatos;      // the year folder; RutaPrograma until a year is in use
extern QString RutaImagenes;
// Page images of a PDF being made; absent at every other time.
extern std::optional<QStringList> ListaImagenes;

// Entity and year.
extern QString Entidad, CifEntidad, Provincia, Comunidad, Ejercicio;
extern QDate FechaContable;

// Settings of the year ("DATOS.INI").
extern QString Alcalde, Secretario, Tesorero;
extern QString IVA0, IVA1, IVA2, IVA3;
extern QString Vinculacion, Pagos, DudosoCobro, FechaBloqueo, Habitantes;

extern bool EjercicioCerrado, AperturasPendientes, ActualizarAlIniciar;
extern QString TituloListado;
extern TCamposTexto CamposTexto;

// The first `ancho` characters of `texto`.
QString Corta(const QString& texto, int ancho);
// `carpeta` with a final "/"; "" stays "".
QString ConBarra(const QString& carpeta);

// Sets RutaPrograma, and with it RutaBases and RutaDatos (= RutaPrograma).
void PonRutaPrograma(const QString& carpeta);
// Sets Ejercicio (cut to 4) and RutaDatos: RutaPrograma + year + "/", or
// RutaPrograma when the year is empty.
void PonEjercicio(const QString& ejercicio);
// Sets the entity's identity, each value cut to its width.
void PonEntidad(const QString& entidad, const QString& cif, const QString& provincia,
                const QString& comunidad);
// Cuts every bounded global (and CamposTexto) to its width.
void AjustaAnchos();
// Every global back to empty, zero or false, as at library load.
void ReiniciaGlobales();

// ---------------------------------------------------------------------------
// Texts

// Cuenta characters of Texto from the 1-based position Inicio; fewer when the
// text ends first; "" when Inicio lies beyond the end (positions below 1 count as 1).
QString SubCadena(const QString& Texto, int Inicio, int Cuenta);
// Texto without leading and trailing blanks (code 32 only; tabs stay).
QString QuitaEspacios(const QString& Texto);
// Texto with Relleno characters in front up to Ancho characters; unchanged
// when it already has Ancho or more.
QString RellenaIzquierda(const QString& Texto, int Ancho, QChar Relleno);
// The characters of Texto found in "0123456789ABCDEFGHIJKLMNÑOPQRSTUVWXYZ".
QString SoloAlfanumericos(const QString& Texto);
// The trimmed text of a date edit; "" for a blank one or the blank mask "/  /".
QString TextoFecha(const QString& Texto);

// ---------------------------------------------------------------------------
// Codes, keys, amounts

// "%.10d": 10 digits with leading zeros.
QString FormatoCodigo10(int Numero);
// Prefijo + "%.7d".
QString CodigoConPrefijo(const QString& Prefijo, int Numero);
// Display form of a budget-line key: "G122100" -> "1.221.00", "I 10000" -> "100.00".
QString FormatoPartida(const QString& Clave);
// One check digit of a bank account number: Numero is entity + branch (8
// digits) for the first, the 10-digit account for the second. Raises
// ErrorConversion when Numero is not a whole number of at most 10 digits.
QChar DigitoControlCCC(const QString& Numero);
// Whether a 20-digit account number (blanks, "-" and "/" between groups
// allowed) carries the two check digits its other digits give.
bool CompruebaCCC(const QString& Cuenta);
// The amount in Spanish words, as printed on payment and income orders;
// "ERROR EN ARGUMENTOS" above 999.999.999.999,99 in absolute value.
QString ImporteEnLetras(Importe Valor);
// Valor rounded to Decimales decimals, halves away from zero.
long double Redondea(long double Valor, int Decimales);

// ---------------------------------------------------------------------------
// Files (masks are Windows wildcards, case-insensitive; hidden files count)

// Copies every entry of Origen matching Mascara into Destino under the same
// name, overwriting; a copy that fails (a folder, say) is passed over. Always true.
bool CopiaFicheros(const QString& Origen, const QString& Destino, const QString& Mascara);
// Appends the full path of every entry of Carpeta matching Mascara; with
// Recursivo the sub-folders come first, depth first, each before the
// folder's own entries.
void BuscaFicheros(const QString& Carpeta, const QString& Mascara, QStringList& Lista, bool Recursivo);
// Deletes the entries of Carpeta (not of its sub-folders) matching Mascara;
// one that cannot be deleted is passed over.
void BorraFicheros(const QString& Carpeta, const QString& Mascara);
// Deletes every file of Carpeta and of its sub-folders, then the sub-folders,
// deepest first; failures are passed over. Carpeta itself stays.
void VaciaCarpeta(const QString& Carpeta);

// ---------------------------------------------------------------------------
// Codes and look-ups on the tables of the year (RutaDatos)

// The first free 10-digit code ("%.10d", counting from 1) that is not a
// CODIGO of the table: TERCEROS.DB, PROYECTO.DB, DEUDA.DB, COMPROMISOS.DB,
// CONCILIACION.DB, AFECTADOS.DB, PERSONAL.DB (any table keyed by CODIGO).
QString SiguienteCodigo(const QString& Tabla);
// The same rule on VALORES.DB.
QString SiguienteCodigoValor();
// The first free Prefijo + 7 digits (counting from 0) that is not a CODIGO of
// table Tabla of folder Base; "571" on BANCOS.DB gives "5710000000" first.
QString SiguienteCodigoPrefijo(const QString& Tabla, const QString& Base, const QString& Prefijo);
// Column Campo of the row of Base/Tabla whose Indice fields ("" = the
// primary key, "_NAME", or "F1;F2") equal Claves; "" when there is none.
QString BuscaCampo(const QString& Base, const QString& Tabla, const QString& Indice,
                   const QStringList& Claves, const QString& Campo);
// Whether the journal holds the closing entry "CIERRE".
bool HayCierre();
// Whether the journal holds opening entries still in the old structure
// ("cdogsc", "cdoisc").
bool HayAperturasPendientes();
// Empties AFECTADO on every journal row of project Afectado and line Partida.
void QuitaAfectado(const QString& Afectado, const QString& Partida);
