#pragma once
// What the voucher print needs before it prints: the print settings of a voucher type
// and letter (TA_CONFIG_IMP_CPTE: this workstation's row, else the shared row) and the
// company name and tax id the voucher shows (the business unit's, else the settings').
#include <QString>
#include <cstdint>

// The printer text, copies, lines and default destination of the voucher type `TC`
// and letter `Letra` for the station `Usuario` (blank: this workstation's raw station
// key, written back into `Usuario`); the shared row (USUARIO NULL) when the station has
// none. With no row at all: `Impresora` empty and `CantCopias` 0, `CantLineas` and
// `DestinoDefault` as passed. Errors go to the core's error box under
// "ObtieneImpresoraComprobante": retry, go on, or leave with what was read so far.
void ObtieneImpresoraComprobante(const QString& TC, const QString& Letra, QString& Impresora, int16_t& CantCopias,
                                 int16_t& CantLineas, QString& DestinoDefault, QString& Usuario);

// The company name and CUIT of a voucher of the business unit `UNegocio` (may be
// empty): the unit's razon_social and Cuit when the unit has a Cuit, else the settings
// "NOMBRE" and "cuit" (a unit with a Cuit and no name takes the setting's name).
// Errors reach the caller.
void ObtenerDatosEmpresa(const QString& UNegocio, QString& NombreEmpresa, QString& Cuit);
