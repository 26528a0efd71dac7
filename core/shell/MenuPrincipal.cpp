/*
 * Holds the menus of the three modules, two short popup lists and the sidebars as constant tables,
 * and answers questions about the handler names in them. Each menu is a flat list in display
 * order, where a depth number, not nesting in the code, says which entry belongs under which.
 * Handlers appear only as text, so one name may stand in several tables and ties a sidebar row to
 * the menu entry with the same name. The lookups for hints and marks go through the five entry
 * tables in a fixed order and take the first match that serves. At start-up the file also
 * registers four pairs of handler names as aliases.
 */
#include "core/shell/MenuPrincipal.h"

#include "core/services/Comandos.h"

#include <QSet>
#include <algorithm>

namespace {

using E = EntradaMenu;

// An entry gives depth, text, handler name, hint and marks, and the later fields may be left out.
// A deeper entry belongs to the nearest shallower one above it: "&Crear Copia" at 2 falls under
// "&Copias de Seguridad" at 1, which falls under "&Utilidades" at 0. Moving a line can therefore
// change its parent. Entries without a handler are submenu headings, "-" separators or, as
// "&Sistema" here, the module already on screen, which carries MarcaModuloActual instead of a
// handler.
const std::vector<E> menuSistema = {
    {0, "&Utilidades"},
    {1, "Con&figuración", "MnPreferenciasClick"},
    {1, "Buscar Actualizaciones", "BuscarActualizacionesClick"},
    {1, "&Seleccionar Ejercicio", "MnSeleccionarEjercicioClick"},
    {1, "&Copias de Seguridad"},
    {2, "&Crear Copia", "MnCrearCopiaClick"},
    {2, "&Restaurar Copia", "MnRestaurarCopiaClick"},
    {1, "-"},
    {1, "&Modulos"},
    {2, "&Sistema", nullptr, nullptr, MarcaModuloActual},
    {2, "&Presupuesto", "MnPresupuestoClick"},
    {2, "&Contabilidad", "MnContabilidadClick"},
    {1, "-"},
    {1, "Sa&lir", "SalirClick"},
    {0, "&Ayuda"},
    {1, "&Acerca de", "MnAcercadeClick"},
};

// Several commands have a handler name of their own in each module, such as MnPreferencias1Click
// here beside MnPreferenciasClick and MnPreferencias2Click in the other menus, so a name must be
// copied exactly and not carried over from a neighbouring table. The hints written here also serve
// the sidebar and textosPpto, which repeat some of these handlers without a hint. Each entry
// marked MarcaTituloListado has a hint too. "Presentación Telemát&ica" is a depth 0 entry with a
// handler and no children.
const std::vector<E> menuPresupuestos = {
    {0, "&Utilidades"},
    {1, "Con&figuración", "MnPreferencias1Click"},
    {1, "&Seleccionar Ejercicio", "MnSeleccionarEjercicio1Click"},
    {1, "&Reparar índices", "MnReindexar1Click"},
    {1, "-"},
    {1, "&Modulos"},
    {2, "&Sistema", "MnSistema1Click"},
    {2, "&Presupuesto", nullptr, nullptr, MarcaModuloActual},
    {2, "&Contabilidad", "MnContabilidadClick"},
    {1, "-"},
    {1, "Sa&lir", "MnSalir1Click"},
    {0, "&Presupuestos"},
    {1, "Datos de &Ingresos", "MnDatosIngresosClick"},
    {1, "Datos de &Gastos", "MnDatosGastosClick"},
    {1, "Plantilla de Personal"},
    {2, "Personal &Funcionario", "PersonalFuncionario1Click"},
    {2, "Personal Laboral Fi&jo", "PersonalLaboralFijo1Click"},
    {2, "Personal Laboral &Eventual", "PersonalLaboralEventual1Click"},
    {1, "-"},
    {1, "Borrar el Presupuesto", "MnBorrarelPresupuestoClick"},
    {0, "&Listados"},
    {1, "Portada", "MnPortadaClick", "Portada del Presupuesto"},
    {1, "Copia Certificada", "MnCopiaCertificadaClick", "Copia Certificada"},
    {1, "Memoria Explicativa", "MnMemoriaExplicativaClick", "Memoria Explicativa"},
    {1, "Situación de la Deuda", "MnSituaciondelaDeudaClick", "Situación de la Deuda"},
    {1, "Inversiones Cuatrienales", "MnInversionesCuatrienalesClick", "Plan de Inversiones Cuatrienales"},
    {1, "Informe Económico", "MnInformeEconomicoClick", "Informe económico"},
    {1, "Informe de Estabilidad", "MnInformeEstabilidadPptoClick"},
    {1, "Bases de Ejecución", "MnBasesdeEjecucionClick", "Bases de Ejecución del Presupuesto"},
    {1, "Expediente de Tramitación", "MnExpedientedeTramitacionClick", "Expediente de Tramitación"},
    {1, "Remisión y Anuncios", "MnRemisinyAnunciosClick", "Edicto, Remisión y Anuncios"},
    {1, "-"},
    {1, "Anexo de Inversiones", "MnAnexodeInversionesClick", "Anexo de las Inversiones a Realizar"},
    {1, "Plantilla de Personal", "MnPlantilladePersonalClick"},
    {1, "-"},
    {1, "Presupuesto de Ingresos"},
    {2, "Capítulos de Ingresos", "CapitulosngresoClick", "Estado de Ingresos por Capítulos", MarcaTituloListado},
    {2, "Artículos de Ingresos", "ArticulosdeIngreso1Click", "Estado de Ingresos por Artículos", MarcaTituloListado},
    {2, "Conceptos de Ingresos", "ConceptosdeIngreso1Click", "Conceptos de Ingresos", MarcaTituloListado},
    {2, "Subconceptos de Ingresos", "SubconceptosdeIngreso1Click", "Subconceptos de Ingresos", MarcaTituloListado},
    {1, "Presupuesto de Gastos"},
    {2, "Áreas de Gastos", "MnGruposdeFuncionClick", "Estado de Gastos. Resumen por Áreas ", MarcaTituloListado},
    {2, "Capítulos de Gastos", "MnCapitulosdeGastosClick", "Estado de Gastos. Resumen Económico por Capítulos",
     MarcaTituloListado},
    {2, "Artículos de Gastos", "MnArtculosdeGastosClick", "Artículos de Gastos", MarcaTituloListado},
    {2, "Conceptos de Gastos", "MnConceptosdeGastosClick", "Conceptos de Gastos", MarcaTituloListado},
    {2, "Subconceptos de Gastos", "MnSubconceptosdeGastoClick", "Subconceptos de Gastos", MarcaTituloListado},
    {1, "Cuadro de Gastos Nº. 1", "MnCuadrodeGastosFuncinArtculoClick", "Resumen por Áreas yEconómico . Parte I",
     MarcaTituloListado},
    {1, "Cuadro de Gastos Nº. 2", "MnResumenGeneralFuncionalyEconmicoClick", "Resumen por Áreas y Económico II",
     MarcaTituloListado},
    {1, "-"},
    {1, "Imprimir Todos", "MnImprimirTodoClick"},
    {0, "Presentación Telemát&ica", "PptpXBRLPenlocClick"},
    {0, "&Ayuda"},
    {1, "&Acerca de", "MnAcercadeClick"},
};

// The deepest table, down to depth 4. Depth grows one step at a time but may fall several at once:
// "&Anulación de Devoluciones" at 4 is followed by "Área de Operaciones &No Presupuestarias" at 1,
// which closes three levels. A heading and its first child can share a text, as "&Recaudación de
// Derechos" does at 3 without a handler and at 4 with one. Marks on a heading, such as
// MarcaSoloCerrado on "Presentación Telemát&ica", are not repeated on the entries below it. The
// two closing commands carry opposite marks, MarcaSoloAbierto and MarcaSoloCerrado.
const std::vector<E> menuContabilidad = {
    {0, "&Utilidades"},
    {1, "Con&figuración", "MnPreferencias2Click"},
    {1, "&Seleccionar Ejercicio", "MnSeleccionarEjercicio2Click"},
    {1, "Fecha &Contable", "FechaContable1Click"},
    {1, "-"},
    {1, "&Reparar índices", "MnReindexar2Click"},
    {1, "Re&numerar Asientos", "MnRenumerarClick"},
    {1, "Exportar a E&xcel"},
    {2, "Liquidación del Ppto. Corriente", "LiquidacindelPptoCorriente1Click"},
    {1, "-"},
    {1, "&Modulos"},
    {2, "&Sistema", "MnSistema1Click"},
    {2, "&Presupuesto", "MnPresupuestoClick"},
    {2, "&Contabilidad", nullptr, nullptr, MarcaModuloActual},
    {1, "-"},
    {1, "Sa&lir", "MnSalir2Click"},

    {0, "&Archivos"},
    {1, "&Terceros", "TercerosClick"},
    {1, "&Bancos e Instituc. de crédito", "BancosClick"},
    {1, "Conceptos &No Presupuestarios", "NoPresupuestariosClick"},
    {1, "&Proyectos", "ProyectosClick"},
    {1, "&Estado de la Deuda", "MnEstadoDeudaClick"},
    {1, "&Gastos con financiación afectada", "mnGastosAfectadosClick"},
    {1, "&Valores Recibidos en Depósito", "mnValoresRecibidosenDepsito1Click"},
    {1, "&Compromisos de Gasto Futuros", "mnCompromisosdeGastoFuturosClick"},

    {0, "&Movimientos", nullptr, nullptr, MarcaBloqueoAperturas},
    {1, "Área del Presupuesto de &Gastos"},
    {2, "Presupuesto &Corriente"},
    {3, "Apuntes de &Gastos", "MnApuntesdeGastoClick"},
    {3, "Anexo &Multiaplicación", "AnexoMultiaplicacionGastoClick"},
    {3, "&Reintegro de Gastos", "ReintegrosdeGastoClick"},
    {3, "&Anulación de Obligaciones", "AnulacindeObligaciones1Click"},
    {3, "-"},
    {3, "&Compromisos de Gastos", "MnCompromisosdeGastosClick"},
    {3, "A&nulación de Compromisos", "MnAnulaciondeCompromisosClick"},
    {2, "Pagos &Pendientes de Aplicación"},
    {3, "&Anticipo de Fondos", "AnticipodeFondos2Click"},
    {3, "Aplicación &Definitiva", "AplicacionDefinitiva1Click"},
    {3, "&Reintegro de fondos", "Reintegrodefondos1Click"},
    {3, "&Modificación de Saldos", "ModificacindeSaldos1Click"},
    {2, "Presupuestos Ce&rrados"},
    {3, "Pago de &Obligaciones", "MnPagodeObligacionesClick"},
    {3, "&Rectificación de Saldos", "MnRectificaciondeSaldosClick"},
    {3, "&Bajas de Obligaciones", "MnBajasdeObligacionesClick"},
    {2, "&Modificaciones de Crédito"},
    {3, "&Modificaciones de Crédito", "ModificaciondecreditoClick"},
    {3, "&Transferencias de Crédito", "TransferenciasdeCreditoClick"},
    {3, "&Bajas por Anulación", "BajasporAnulacionClick"},
    {1, "Área de Presupuesto de &Ingresos"},
    {2, "Presupuesto &Corriente"},
    {3, "Apuntes de &Ingresos", "MnApuntesdeingresosClick"},
    {3, "Anexo &Multiaplicación", "AnexoMultiaplicacionIngresosClick"},
    {3, "&Bajas de Derechos", "BajasdeDerechos2Click"},
    {3, "-"},
    {3, "&Devolución de Ingresos", "DevolucindeIngresos2Click"},
    {3, "&Anulación de Devoluciones Reconocidas", "AnulacindeDevoluciones3Click"},
    {2, "Ingresos Pendientes de Aplicación"},
    {3, "&Ingreso de Fondos", "IngresodeFondos1Click"},
    {3, "&Aplicación Definitiva", "AplicacinDefinitiva1Click"},
    {3, "&Modificación de Saldos ", "ModificacindeSaldosPtesdeAplicacion1Click"},
    {2, "Presupuestos Cer&rados"},
    {3, "&Recaudación de Derechos"},
    {4, "&Recaudación de Derechos", "RecaudaciondeDerechos3Click"},
    {4, "Rectificación de &Saldos", "Rectificaciones2Click"},
    {4, "&Bajas de Derechos Pendientes", "BajasdeDerechosPendientes2Click"},
    {3, "&Devoluciones de Ingresos"},
    {4, "&Devolución Efectiva de Ingresos", "DevolucionEfectivadeingresos1Click"},
    {4, "&Rectificación de Saldos de Devoluciones Pendientes", "RectificacindeSaldosdeDevolucionesPendientes2Click"},
    {4, "&Anulación de Devoluciones", "AnulacindeDevoluciones4Click"},
    {1, "Área de Operaciones &No Presupuestarias"},
    {2, "&Pago No Presupuestario", "PagoNoPresupuestario2Click"},
    {2, "&Ingreso No Presupuestario", "IngresoNoPresupuestario2Click"},
    {2, "&Rectificación de Saldos Iniciales N.P.", "RectificacionSaldosNP1Click"},
    {2, "-"},
    {2, "I.V.A."},
    {3, "&Liquidación I.V.A.", "LiquidacinIVA2Click"},
    {3, "&Cobro del I.V.A.", "CobrodelIVA2Click"},
    {3, "&Pago del I.V.A.", "PagodelI2Click"},
    {1, "Área de &Tesorería"},
    {2, "Movimiento Interno de &Tesorería", "MovimientoInternodeTesorera2Click"},
    {2, "Apuntes para Conciliación &Bancaria", "ConciliacinBancaria1Click"},
    {1, "Área de &Endeudamiento"},
    {2, "&Gastos del Presupuesto Corriente"},
    {3, "&Apuntes de Gasto", "mnApuntesGastoDeudaClick"},
    {3, "&Reintegro de Gasto", "mnReintegroGastoDeudaClick"},
    {2, "No Presupuestarios"},
    {3, "&Ingreso No Presupuestario", "mnIngresoNPDeudaClick"},
    {3, "&Pago No Presupuestario", "mnPagoNPDeudaClick"},
    {1, "Área de &Recursos Afectados", "AreadeRecursosAfectados2Click"},
    {1, "-"},
    {1, "Asiento de Apertura"},
    {2, "Partidas No Presupuestarias"},
    {3, "Bancos y Entidades de Crédito", "BancosyEntidadesdeCrdito1Click"},
    {3, "Conceptos No Presupuestarios", "ConceptosNoPresupuestarios1Click"},
    {2, "Presupuestos Cerrados"},
    {3, "Presupuestos Cerrados de &Gastos", "PresupuestosCerradosdeGastos1Click"},
    {3, "Presupuestos Cerrados de &Ingresos", "PresupuestosCerradosdeIngresos1Click"},
    {3, "&Devoluciones de Ingresos", "DevolucionesdeIngresos1Click"},
    {1, "Cierre del Ejercicio"},
    {2, "Cierre del Ejercicio", "mnHazCierreClick", nullptr, MarcaSoloAbierto},
    {2, "Deshacer el Cierre", "MnQuitacierreClick", nullptr, MarcaSoloCerrado},
    {1, "-"},
    {1, "&Diario General", "MnDiarioGeneralClick"},
    {1, "Apuntes Prede&finidos", "ApuntesPredefinidos1Click"},
    {1, "-"},
    {1, "Borrar Movimientos", "BorrarMovimientos1Click"},

    {0, "&Liquidación"},
    {1, "Presupuesto &Corriente"},
    {2, "Presupuesto de &Gastos", "PresupuestodeGastos1Click"},
    {2, "Presupuesto de &Ingresos", "PresupuestodeIngresos1Click"},
    {2, "&Devoluciones de Ingresos", "DevolucionesdeIngresos3Click",
     "Resumen de las Devoluciones sobre el Presupuesto de Ingresos"},
    {1, "Presupuestos Cerra&dos"},
    {2, "&Obligaciones pendientes de pago", "mnObligacionespendientes1Click"},
    {2, "Obligaciones pendientes de pago por partidas", "mnObligacionesCerradosHaciendaClick"},
    {2, "&Derechos pendientes de ingreso", "mnDerechospendientes1Click"},
    {2, "Derechos pendientes de ingreso por partidas", "mnDerechosCerradosHaciendaClick"},
    {1, "&Resultado Presupuestario", "ResultadoPresupuestario1Click"},
    {1, "Informe de Estabilidad", "MnInformeEstabilidadLiqClick",
     "Informe sobre estabilidad presupuestaria en la ejecución del Presupuesto"},
    {1, "Remanente de &Tesorería", "RemanentedeTesorera1Click"},
    {1, "E&stado de Tesorería"},
    {2, "Informa&ción de Tesorería", "InformacindeTesorera1Click"},
    {2, "Acta de &Arqueo", "ActadeArqueo1Click"},
    {1, "Información sobre &Endeudamiento", "InformacinsobreEndeudamiento1Click"},
    {1, "Operaciones &No Presupuestarias", "OperacionesNoPresupuestarias1Click"},
    {1, "-"},
    {1, "I&mprimir todo", "ImprimirtodaLiquidacionClick"},

    {0, "&Cuenta"},
    {1, "&Liquidación del Presupuesto"},
    {2, "Liquidación del Presupuesto de &Gastos", "mnLiquidacionGastosClick"},
    {2, "Liquidación del Presupuesto de &Ingresos", "mnLiquidacionIngresosClick"},
    {2, "&Resultado Presupuestario", "mnResultadoPresupuestarioClick"},
    {1, "&Ejecución Presupuestaria"},
    {2, "De&voluciones de Ingresos", "mnDevolucionesIngClick", "Resumen de las Devoluciones sobre el Presupuesto de Ingresos"},
    {2, "&Obligaciones de Presupuestos Cerrados", "MnObligacionesCerradosClick"},
    {2, "&Derechos a Cobrar de Presupuestos Cerrados", "mnDerechosCerradosClick"},
    {2, "&Compromisos de Gasto", "mnsCompromisosGFClick"},
    {2, "&Recursos Afectados", "mnRecursosAfectadosClick"},
    {2, "Remanente de &Tesorería", "RemanenteTesoreriaClick"},
    {1, "Información sobre &Tesorería", "MnTesoreriaClick"},
    {1, "Acta de Ar&queo", "ActadeArqueo2Click"},
    {1, "Información sobre En&deudamiento", "MnEndeudamientoClick"},
    {1, "Operaciones &No Presupuestarias", "MnNoPresupuestariasClick"},
    {1, "-"},
    {1, "Imprimir todo", "ImprimirtodaCuentaClick"},

    {0, "Lis&tados"},
    {1, "&Actas de Arqueo", "ActasdeArqueo1Click"},
    {1, "Conciliación Bancaria", "ConcilicacinBancaria1Click"},
    {1, "-"},
    {1, "Relación de Ingresos", "RelaciondeIngresosClick"},
    {1, "Relación de Pagos", "RelaciondePagosClick"},
    {1, "Deudores del ejercicio", "Deudoresdelejercicio1Click"},
    {1, "Acreedores del ejercicio", "Acreedoresdelejercicio1Click"},
    {1, "-"},
    {1, "&Documentos"},
    {2, "Mandamientos de Pago", "MandamientosdePago1Click"},
    {2, "Mandamientos de Ingreso", "MandamientosdeIngreso1Click"},
    {2, "Cartas de Pago", "CartasdePago1Click"},
    {2, "Modificaciones de Crédito", "ModificacionesdeCrdito1Click"},
    {2, "Resúmenes de Operaciones", "ResumendeOperacionesClick"},
    {2, "-"},
    {2, "Imprimir &Todos", "ImprimirTodos1Click"},
    {1, "Libros &Contables"},
    {2, "&Libro de Bancos", "LibrodeBancos1Click"},
    {2, "-"},
    {2, "Mayor de Conceptos de Gastos. Presupuesto Corriente", "MayordeConceptosdePresupuestoCorriente1Click"},
    {2, "Auxiliar Mayor de Conceptos de Gastos", "AuxiliarMayordeGastosClick"},
    {2, "Mayor de Conceptos de Gastos. Presupuestos Cerrados", "MayordeConceptosdeGastosPresupeustosCerrados1Click"},
    {2, "Mayor de Conceptos de Ingresos. Presupuesto Corriente", "MayordeConceptosdeIngresosPresupuestoCorriente1Click"},
    {2, "Auxiliar Mayor de Conceptos de Ingresos", "AuxiliarMayordeConceptosdeIngreso1Click"},
    {2, "Mayor de Conceptos de Ingresos. Presupuestos Cerrados", "MayordeConceptosdeIngresosPresupuestosCerrados1Click"},
    {2, "Mayor de Conceptos No Presupuestarios", "MayordeConceptosNoPresupuestarios1Click"},
    {2, "-"},
    {2, "Formalización", "Formalizacin1Click"},
    {2, "-"},
    {2, "Imprimir todos", "ImprimirtodoslibrosClick"},
    {1, "&Modificaciones de Crédito", "ModificacionesdeCrdito2Click"},
    {1, "Modificaciones de Saldo de Cerrados"},
    {2, "Relación de Modficiaciones y Bajas de Derechos", "RelacindeModficiacionesyBajasdeDerechos1Click"},
    {2, "Relación de Modificaciones y Bajas de Obligaciones", "RelacindeModificacionesyBajasdeObligaciones1Click"},
    {1, "-"},
    {1, "&Proyectos", "Proyectos2Click"},
    {1, "Valores Recibidos en Depósito", "mnListadoValoresRecibidosenDepositoClick"},
    {1, "-"},
    {1, "Avance Liquidación de Presupuesto"},
    {2, "Presupuesto de Gastos", "AvanceLiquidacinPresupuestodeGastos1Click"},
    {2, "Presupuesto de Ingresos", "AvanceLiquidacinPresupuestodeIngresos1Click"},
    {1, "Ejecución del Presupuesto Corriente"},
    {2, "Resumen de los Remanentes de Crédito", "ResumenLiquidacionGastosClick"},
    {2, "Resumen de las Previsiones de ingresos", "ResumenLiquidacionIngresosClick"},
    {1, "Libros de I.V.A."},
    {2, "Libro de Facturas Emitidas", "LibrofacturasemitidasClick"},
    {2, "Libro de Facturas Recibidas", "LibrofacturasrecibidasClick"},
    {1, "Listados de &Terceros"},
    {2, "Operaciones Con Terceros", "OperacionesConTerceros1Click"},
    {2, "Ingresos de más de...", "Ingresosdemsde1Click"},
    {2, "Gastos de más de...", "Gastosdemsde1Click"},
    {2, "Retenciones de I.R.P.F.", "RetencionesdeirpfClick"},
    {2, "Retenciones de Seguridad Social", "RetencionesdeSeguridadSocialClick"},
    {2, "-"},
    {2, "Presupuesto Corriente", nullptr, "Listados de Terceros en Presupuesto Corriente"},
    {3, "Acreedores", "Acreedores1Click", "Listado de Acreedores de Presupuesto Corriente"},
    {3, "Deudores", "Deudores1Click", "Deudores de Presupuesto Corriente."},
    {2, "Presupuestos Cerrados", nullptr, "Listados de Terceros en Presupuestos Cerrados"},
    {3, "Acreedores", "Acreedores2Click", "Listado de Acreedores de Presupuestos Cerrados"},
    {3, "Deudores", "Deudores2Click", "Listado de Deudores de Presupuestos Cerrados"},

    {0, "Presentación Telemát&ica", nullptr, nullptr, MarcaSoloCerrado},
    {1, "Cuenta General"},
    {2, "Datos de la Cuenta &Electrónica", "MnFichaCtaElectronicaClick"},
    {2, "Validación Externa", "ValidacinExterna1Click"},
    {2, "Presentación Telemát&ica", "GeneracionelectronicaClick", nullptr, MarcaOculta},
    {2, "Sitio Web", "SitioWebTCUClick"},
    {1, "Liquidación"},
    {2, "Presentación Telemát&ica", "mnMinisteriohaciendaClick"},
    {2, "Sitio Web", "SitioWebMEHClick"},

    {0, "A&yuda"},
    {1, "Acerca de", "MnAcercadeClick"},
};

// Repeats ten handlers of menuPresupuestos as a flat list, all at depth 0, with its own order and
// some other texts: MnInversionesCuatrienalesClick reads "Plan de Inversiones Cuatrienales" here
// and "Inversiones Cuatrienales" there. No hints are needed, since PistaDeManejador finds those of
// the main menu. A handler renamed in one table has to be renamed in the other, or the two entries
// stop meaning the same command.
const std::vector<E> textosPpto = {
    {0, "Portada", "MnPortadaClick"},
    {0, "Memoria Explicativa", "MnMemoriaExplicativaClick"},
    {0, "Situación de la Deuda", "MnSituaciondelaDeudaClick"},
    {0, "Plan de Inversiones Cuatrienales", "MnInversionesCuatrienalesClick"},
    {0, "Informe Económico", "MnInformeEconomicoClick"},
    {0, "Informe sobre Estabilidad Presup.", "MnInformeEstabilidadPptoClick"},
    {0, "Bases de Ejecución", "MnBasesdeEjecucionClick"},
    {0, "Expediente de Tramitación", "MnExpedientedeTramitacionClick"},
    {0, "Remisión y Anuncio", "MnRemisinyAnunciosClick"},
    {0, "Copia Certificada", "MnCopiaCertificadaClick"},
};

// The same three entries stand at depth 2 under "Plantilla de Personal" in menuPresupuestos. Here
// they have no heading above them, so they start at depth 0. Texts and handlers must be kept equal
// in both places by hand.
const std::vector<E> plantillaPersonal = {
    {0, "Personal &Funcionario", "PersonalFuncionario1Click"},
    {0, "Personal Laboral Fi&jo", "PersonalLaboralFijo1Click"},
    {0, "Personal Laboral &Eventual", "PersonalLaboralEventual1Click"},
};

// Each bar has a name, a title, a hint that may be blank, and its rows of text and handler. A row
// with an empty text and no handler divides groups. A handler beginning with "#", as in
// "#MnTextosPpto", is not a command name, and ManejadoresDeMenus leaves it out. Rows have no hint
// or marks of their own; those come from looking the handler up in the menus. One bar can mix
// handlers of several modules: "Utilidades" takes MnPreferenciasClick from the Sistema menu,
// MnSeleccionarEjercicio1Click from Presupuesto and FechaContable1Click from Contabilidad.
const std::vector<BarraLateral> barras = {
    {"XpUtilidades", "Utilidades", "Menú de Utilidades",
     {{"Configuración", "MnPreferenciasClick"},
      {"Seleccionar Ejercicio", "MnSeleccionarEjercicio1Click"},
      {"Crear Copia de Seguridad", "MnCrearCopiaClick"},
      {"Restaurar Copia de Seguridad", "MnRestaurarCopiaClick"},
      {"Buscar Actualizaciones", "BuscarActualizacionesClick"},
      {""},
      {"Fecha Contable", "FechaContable1Click"},
      {"Renumerar Movimientos", "MnRenumerarClick"},
      {""},
      {"Acerca de", "MnAcercadeClick"},
      {"Salir", "MnSalir1Click"}}},
    {"XPPresupuesto", "Presupuesto", "Menú del Presupuesto",
     {{"Introducir Previsiones de Ingresos", "MnDatosIngresosClick"},
      {"Introducir Previsiones de Gastos", "MnDatosGastosClick"},
      {"Plantilla de Personal", "#MnPlantillaPersonal"},
      {""},
      {"Resumen Previsiones de Ingresos", "SubconceptosdeIngreso1Click"},
      {"Resumen Previsiones de Gastos", "MnSubconceptosdeGastoClick"},
      {"Textos del Presupuesto", "#MnTextosPpto"},
      {""},
      {"Imprimir todo el Presupuesto", "MnImprimirTodoClick"}}},
    {"XPArchivos", "Archivos", "",
     {{"Terceros", "TercerosClick"},
      {"Bancos", "BancosClick"},
      {"Conceptos No Presupuestarios", "NoPresupuestariosClick"},
      {"Nuestros Proyectos de Gastos", "ProyectosClick"},
      {"Préstamos y Otras Deudas", "MnEstadoDeudaClick"},
      {"Financiación Afectada", "mnGastosAfectadosClick"},
      {"Avales y Garantías Recibidas", "mnValoresRecibidosenDepsito1Click"}}},
    {"XPMovimientos", "Movimientos", "",
     {{"APUNTES PREDEFINIDOS", "ApuntesPredefinidos1Click"},
      {"TODOS LOS MOVIMIENTOS", "MnDiarioGeneralClick"},
      {""},
      {"Gastos de Presupuesto Corriente", "MnApuntesdeGastoClick"},
      {"Multiaplicación de Gastos", "AnexoMultiaplicacionGastoClick"},
      {"Reintegros de Gasto", "ReintegrosdeGastoClick"},
      {"Ingresos de Presupuesto Corriente", "MnApuntesdeingresosClick"},
      {"Multiaplicación de Ingresos", "AnexoMultiaplicacionIngresosClick"},
      {"Devoluciones de Ingresos", "DevolucindeIngresos2Click"},
      {""},
      {"Amortización e Intereses Préstamos", "mnApuntesGastoDeudaClick"},
      {"Ingreso Operaciones de Tesorería", "mnIngresoNPDeudaClick"},
      {"Cancelación Oper. Tesorería", "mnPagoNPDeudaClick"},
      {""},
      {"Pagos No Presupuestarios", "PagoNoPresupuestario2Click"},
      {"Movimientos de Tesorería", "MovimientoInternodeTesorera2Click"}}},
    {"XPListados", "Listados", "",
     {{"Acta de Arqueo", "ActasdeArqueo1Click"},
      {"Relación de Deudores", "Deudoresdelejercicio1Click"},
      {"Relación de Acreedores", "Acreedoresdelejercicio1Click"},
      {""},
      {"Imprimir Documentos por fechas", "ImprimirTodos1Click"},
      {"Imprimir todos los Libros Contables", "ImprimirtodoslibrosClick"},
      {"Impresión Liquidación Completa", "ImprimirtodaLiquidacionClick"},
      {"Impresión Cuenta General", "ImprimirtodaCuentaClick"},
      {""},
      {"Resumen Ejecución de Gastos", "ResumenLiquidacionGastosClick"},
      {"Resumen Ejecución de Ingresos", "ResumenLiquidacionIngresosClick"}}},
};

// Calls f on each entry of the five entry tables and cannot be stopped early, so a caller that
// wants the first match must ignore the later ones itself. The callers pass lambdas that capture
// by reference, which is how their results get out. The sidebars are not visited, because their
// rows are of another type.
template <class F>
void recorreMenus(F f)
{
    // The order of this list decides which entry wins when a handler is repeated. The module menus
    // come before the two short lists, so the fuller entry, with its hint and marks, is met first.
    // The list holds pointers so that the tables are not copied on each walk. A new entry table
    // has to be added here, or its handlers will be missing from the lookups and from
    // ManejadoresDeMenus.
    for (const auto* tabla : {&menuSistema, &menuPresupuestos, &menuContabilidad, &textosPpto, &plantillaPersonal})
        for (const E& e : *tabla)
            f(e);
}

} // namespace

// Gives a reference to the constant table itself, not a copy, so it stays valid while the program
// runs. The tables are filled during start-up; code that runs in the static initialisers of
// another source file must not count on them being ready.
const std::vector<EntradaMenu>& MenuDeModulo(Modulo m)
{
    // With no default case, a compiler that checks switches over enumerations can warn when a new
    // Modulo has no case here.
    switch (m) {
    case Modulo::Sistema: return menuSistema;
    case Modulo::Presupuesto: return menuPresupuestos;
    case Modulo::Contabilidad: break;
    }
    // Contabilidad arrives here through its break, and so would a value outside the three
    // enumerators. The return stands after the switch so that no path leaves the function without
    // a result.
    return menuContabilidad;
}

// The list can be shown by itself: its entries are all at depth 0 and need no parent.
const std::vector<EntradaMenu>& MenuTextosPpto() { return textosPpto; }
const std::vector<EntradaMenu>& MenuPlantillaPersonal() { return plantillaPersonal; }
// The rows hold handler names only. A caller that wants the hint or marks of a row has to ask
// PistaDeManejador or MarcasDeManejador, and must first deal with rows that have no handler or one
// starting with "#".
const std::vector<BarraLateral>& BarrasLaterales() { return barras; }

// Finds the hint for a handler wherever it is written, so that an entry or sidebar row without one
// can borrow it. "SubconceptosdeIngreso1Click" gives "Subconceptos de Ingresos" although its
// sidebar row reads "Resumen Previsiones de Ingresos". The match is exact, upper and lower case
// included. An unknown handler, or one without a hint in any table, gives an empty string.
QString PistaDeManejador(const QString& manejador)
{
    QString pista;
    recorreMenus([&](const E& e) {
        // The result doubles as the "found" flag: while it is empty the search goes on, so entries
        // that match but have no hint are passed over. Both pointers are tested because headings
        // have no handler and many entries no hint; a hint on a heading, such as that of
        // "Presupuestos Cerrados", cannot be reached this way. The names are plain ASCII and
        // compare as Latin-1, while the hints hold accented letters and must be read as UTF-8 to
        // come out right.
        if (pista.isEmpty() && e.manejador && e.pista && manejador == QLatin1String(e.manejador))
            pista = QString::fromUtf8(e.pista);
    });
    return pista;
}

// Gives the marks written on the handler's own entry. Those of its headings are not added:
// "SitioWebTCUClick" stands under a heading marked MarcaSoloCerrado, but that mark is not in its
// result. A caller that needs inherited marks has to work them out from the depths. An unknown
// handler gives 0.
unsigned MarcasDeManejador(const QString& manejador)
{
    // A separate flag is needed because 0 is a valid answer and cannot mean "not found yet".
    bool hallado = false;
    unsigned marcas = 0;
    recorreMenus([&](const E& e) {
        // Unlike the hint search, this one settles on the first entry with the name, even if it
        // has no marks. A mark added only to a later copy of a handler, say in textosPpto, would
        // have no effect here; it belongs on the first copy in the walking order.
        if (!hallado && e.manejador && manejador == QLatin1String(e.manejador)) {
            hallado = true;
            marcas = e.marcas;
        }
    });
    return marcas;
}

// Gives each handler name once, in sorted order, including those of entries marked MarcaOculta.
// Aliased names are listed as well as the names they are paired with, since the list is built from
// the table texts alone.
std::vector<QString> ManejadoresDeMenus()
{
    // The set removes repeats: "MnAcercadeClick" stands in all three module menus and in a sidebar
    // but is listed once.
    QSet<QString> todos;
    recorreMenus([&](const E& e) {
        // Skips headings, separators and the entry of the current module, which have no name to
        // collect.
        if (e.manejador)
            todos.insert(QString::fromLatin1(e.manejador));
    });
    // As the tables stand, each command in the sidebars is also in a menu, so this pass adds no
    // new name; it is what would catch a command offered only in a sidebar. The null test has to
    // come first, because divider rows have no handler and reading its first character would be
    // invalid.
    for (const auto& b : barras)
        for (const auto& f : b.filas)
            if (f.manejador && f.manejador[0] != '#')
                todos.insert(QString::fromLatin1(f.manejador));
    std::vector<QString> v(todos.begin(), todos.end());
    // A QSet has no defined order and may differ from run to run, so sorting is what makes the
    // result repeatable. The comparison is by character code, with capitals before small letters:
    // "MnPortadaClick" comes before "mnHazCierreClick".
    std::sort(v.begin(), v.end());
    return v;
}

// Items of the tables that run what another item runs: they stand in two
// places of the menus under two handler names.
namespace {

// The constant exists so that its initialiser runs the calls during start-up, with no one having
// to call a set-up function. Whatever AliasComando writes to must therefore be usable that early,
// before main begins. The alias does not reach the lookups of this file, which compare names as
// written: a hint or mark given to one name of a pair is not found under the other.
const bool alias = [] {
    // In these four calls the first name is the handler in the "&Cuenta" menu and the second the
    // one in "&Liquidación". "ActasdeArqueo1Click", in the "Lis&tados" menu, differs by one letter
    // and is a separate handler that takes no part in the pair.
    AliasComando(QStringLiteral("ActadeArqueo2Click"), QStringLiteral("ActadeArqueo1Click"));
    AliasComando(QStringLiteral("MnTesoreriaClick"), QStringLiteral("InformacindeTesorera1Click"));
    AliasComando(QStringLiteral("MnEndeudamientoClick"), QStringLiteral("InformacinsobreEndeudamiento1Click"));
    AliasComando(QStringLiteral("MnNoPresupuestariasClick"), QStringLiteral("OperacionesNoPresupuestarias1Click"));
    return true;
}();

} // namespace
