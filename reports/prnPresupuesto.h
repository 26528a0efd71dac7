#pragma once
// Unit prnPresupuesto: the printed budget of the year, from the initial
// estimates (PREVISION) of PRESUPUESTOG.DB and PRESUPUESTOI.DB: summaries by
// area and chapter, listings by article, concept and subconcept, and the two
// cross tables of the expenses. Every printout is portrait, runs the loader
// first and the closer at its end, and shows the preview with TituloListado
// as its caption.
#include "engine/aLibros.h"
#include "platform/values/Importe.h"

#include <array>

// An area or a chapter with the sum of the estimates of its lines.
struct RegistroResumen {
    TextoFijo<1> Codigo;
    TextoFijo<56> Nombre;
    Importe Prevision;
};

// Indexed by the area digit 0 to 9.
extern std::array<RegistroResumen, 10> AreasGastos;
// Indexed by the chapter digit 1 to 9 (element 0 stays empty).
extern std::array<RegistroResumen, 10> CapitulosGastos;
extern std::array<RegistroResumen, 10> CapitulosIngresos;

// Reads the classification and the budget lines and fills the arrays; the
// arrays are cleared first, so two loads never add up. A missing table
// raises its database error. The closer frees what the printouts read; the
// arrays keep their values.
void CargaPresupuestoGastos();
void CierraPresupuestoGastos();
void CargaPresupuestoIngresos();
void CierraPresupuestoIngresos();

// "Listados" > "Presupuesto de Gastos" and the two "Cuadro de Gastos".
void ListadoAreasGastos(bool Interactivo = true);
void ListadoCapitulosGastos(bool Interactivo = true);
void ListadoArticulosGastos(bool Interactivo = true);
void ListadoConceptosGastos(bool Interactivo = true);
void ListadoSubconceptosGastos(bool Interactivo = true);
void ListadoCuadroGastos1(bool Interactivo = true);
void ListadoCuadroGastos2(bool Interactivo = true);

// "Listados" > "Presupuesto de Ingresos".
void ListadoCapitulosIngresos(bool Interactivo = true);
void ListadoArticulosIngresos(bool Interactivo = true);
void ListadoConceptosIngresos(bool Interactivo = true);
void ListadoSubconceptosIngresos(bool Interactivo = true);
