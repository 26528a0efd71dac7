#pragma once
// Unit CreaXML: the general account of the local entity as the ministry's
// validator reads it, one file per entity and year in the year folder:
// SoloAlfanumericos(CifEntidad.toUpper()) + "_" + Ejercicio + "_BAS_CUENTA-ENTIDADLOCAL.XML".
//
// The document is built in memory, section by section, and saved in one
// piece at the end. The sections recompute stored figures on the way (the
// execution columns of both budget tables, the movements of SUBCONNP.DB and
// the debt columns of DEUDA.DB); in a run, those from the refunds on read
// the journal once, in one pass made at the refunds' step that feeds the
// refunds, the closed budgets, the remainder, the treasury, the
// reconciliation and the non-budgetary balances alike. Called alone, each
// gathers its own. A step that fails writes nothing: the earlier file stays
// as it was.
#include <QString>

// The whole run on the progress window, 16 steps. Returns the path written,
// "" when nothing was (a failed step, a refused start, a bad setting); the
// user has been told why.
QString GeneraCuentaGeneralXML();

// The steps of the run, for the driver. Each appends to the document being
// built; IniciaXMLCuenta starts a new one, GuardaXMLCuenta saves it.
void IniciaXMLCuenta();
void EscribeEntidad();
void AbreLiquidacionPresupuesto();
void EscribeLiquidacionGastos();
void EscribeLiquidacionIngresos();
void EscribeResultadoPresupuestario();
void CierraLiquidacionPresupuesto();
void AbreEjecucionPresupuesto();
void EscribeDevolucionesIngresos();
void EscribeObligacionesCerrados();
void EscribeDerechosCerrados();
void EscribeCompromisosGasto();
void EscribeRecursosAfectados();
void EscribeRemanenteTesoreria();
void CierraEjecucionPresupuesto();
void EscribeTesoreria();
void EscribeConciliacionBancaria();
void EscribeEndeudamiento();
void EscribeNoPresupuestarias();
void EscribeNoPresupuestariasDeudoras();
void EscribeNoPresupuestariasAcreedoras();
// Closes the root and saves the document; returns the path written.
QString GuardaXMLCuenta();

// The namespace of the ministry's schema, from the host of CONFIG.INI
// [Sitios] EsquemaCuentaGeneral ("www.meh.es" when absent). Raises Error
// when the setting is not a host name.
QString EspacioNombresCuenta();
