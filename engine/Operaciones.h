#pragma once
// Unit Operaciones: the vocabulary of the operation codes as the documents of
// an entry print it (two title lines and a sign per code, in seven families),
// the payment forms, and the small name lookups that turn a stored key into
// the text printed beside it.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct TOperacion {
    const char* Codigo;
    const char* Titulo1;
    const char* Titulo2;
    const char* Signo;   // "-" for an operation that reduces, else ""
};

// The 51 codes in their seven contiguous groups.
extern const std::array<TOperacion, 51> TablaOperaciones;

// First record (1-based) and size of each group.
namespace GrupoOperaciones {
struct Grupo { int primero; int tamano; };
constexpr Grupo PCTEI{1, 10}, PCTEG{11, 12}, PCDOI{23, 8}, PCDOG{31, 3}, NPI{34, 5}, NPG{39, 7},
    MC{46, 6};
} // namespace GrupoOperaciones

// Position (from 1) of Codigo inside its group; group size + 1 when absent.
uint8_t IndiceIngresoCorriente(const QString& Codigo);
uint8_t IndiceGastoCorriente(const QString& Codigo);
uint8_t IndiceIngresoCerrados(const QString& Codigo);
uint8_t IndiceGastoCerrados(const QString& Codigo);
uint8_t IndiceIngresoNP(const QString& Codigo);
uint8_t IndicePagoNP(const QString& Codigo);
uint8_t IndiceModificacionCredito(const QString& Codigo);

// The record at position p of group g, or nullptr when p lies outside it
// (a code the group lacks prints empty titles with sign +1).
const TOperacion* OperacionEnGrupo(GrupoOperaciones::Grupo g, int p);
// -1 for a reducing operation, +1 otherwise (nullptr counts as +1).
int FactorSigno(const TOperacion* op);

// The payment forms, indexed by the TIPOPAGO digit.
extern const std::array<QString, 5> TiposPago;
// The text of a stored TIPOPAGO; "" for anything but one digit 0-4.
QString TextoTipoPago(const QString& TipoPago);

// Name lookups on the tables of the year (RutaDatos); "" when nothing matches.
// Clave of BuscaNombrePartida is a display key: "A.CCC.SS" for "G", "CCC.SS" for "I".
QString BuscaNombrePartida(const QString& Tipo, const QString& Clave);
QString BuscaNombrePartidaCerrados(const QString& Partida, const QString& Operacion);
QString BuscaNombreConceptoNP(const QString& Codigo);
QString BuscaNombreTercero(const QString& Codigo);
QString BuscaCCCTercero(const QString& Codigo);   // trimmed
QString BuscaDocumentoTercero(const QString& Codigo);
QString BuscaNombreTesoreria(const QString& Codigo);

// A list of codes as the menus give it ("PCTEGRO","PCTEGPO") into its codes.
QStringList CodigosOperaciones(const QString& Operaciones);
