#pragma once
// Printing of one accounting entry of MV_ASIENTOS through the report class gReporte:
// the record selection that picks the entry's lines, the destination, the layout
// ("Asientos", "Asientos_80mm", or "AsientoCCosto" with its sub-report
// "AsientoSueldosCC") and the company-name and currency formulas.
//
// Nothing is caught here: a failure of the report class (an unknown layout, no
// connection, a printer that is not there) reaches the caller as plataforma::ErrorVB,
// with ModoAsiento left on and ParametroCierre not set.
#include <QString>
#include <QVariant>

// The selection texts, built exactly as the report class receives them. Values are
// trimmed (Periodo, Mes_Operativo excepted) and quoted with SQLValue of gBaseDatos;
// Mes_Operativo and the entry number go unquoted.
// Periodo 0: the voucher's entries; otherwise the one entry of that period, month
// and number.
QString SeleccionAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                         const QString& Mes_Operativo, const QString& NumeroAsiento, const QVariant& Periodo);
// The entry given with its period (the main window's form: always with the period).
QString SeleccionAsientoConPeriodo(const QString& TC, const QString& Sucursal, const QString& Numero,
                                   const QString& Letra, const QString& Mes_Operativo, const QString& AsientoActual,
                                   const QVariant& Periodo);

// Module ast: prints the entry on screen (EnPantalla) or on the printer.
void ImprimirAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                     const QString& Mes_Operativo, const QString& NumeroAsiento, const QVariant& Periodo,
                     bool ConCentroCosto, bool EnPantalla, bool Formato80mm);

// The main window's public ImprimirAsientos: the entry of that period on screen, on
// the normal layout, without cost centres. FrmKaldorine::ImprimirAsientos calls this.
void ImprimirAsientos(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                      const QString& Mes_Operativo, const QString& AsientoActual, const QVariant& Periodo);
