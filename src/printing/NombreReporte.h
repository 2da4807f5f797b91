#pragma once
// Which report layout prints a report: the main layout and the four per-copy layouts
// of a report name, as TA_REPORTES configures them for this workstation or for every
// workstation, with the delivery-note layout a business unit keeps in its own folder
// and the electronic-invoice layouts (with or without the tax agency's QR block).
//
// Layout paths keep the suite's ".rpt" form; the report class prints our layout file
// of that name (informes::BuscarDisenio). Letter case is ignored when files are sought.
#include <QString>
#include <array>

// The main layout of the report `Nombre`. `Archivos` (positions 1..4 at indexes 0..3)
// receives the layout of each copy; nullptr = only the main layout. A non-blank
// `EstacionDada` skips this workstation's own row of TA_REPORTES. `IdComprobante` is
// the voucher's 13-character id, or empty for reports that are not about one voucher.
// Errors go to the core's error box under "NombreReporte$": retry, go on, or leave with
// what was chosen so far.
QString NombreReporte(const QString& Nombre, const QString& EstacionDada, std::array<QString, 4>* Archivos,
                      const QString& IdComprobante);

// The path of one configured layout value `Archivo` (possibly empty) of the report
// `Nombre` (without any workstation prefix): empty = the layout named after the report
// in the program folder, else the voucher type's layout or the purchase vouchers' one;
// a value without ".rpt" = that name in the program folder; a value ending in ".rpt" as
// it stands. A layout that does not exist is reported to the operator ("Aviso al
// Operador") and replaced by the program folder + `Nombre` + ".rpt".
QString ResolverArchivoReporte(const QString& Archivo, const QString& Nombre);

// True when the report class can print the layout at this path: the same search the
// report engine makes (the folder given first, then the report folder, then the layouts
// built into the program; letter case ignored; ".rpt" names mean our layout files).
bool ExisteFormulario(const QString& Ruta);
