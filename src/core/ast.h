#pragma once
// Accounting routines: the widths of the six levels of the chart of accounts and the
// code length at which each level ends, the accounts receipts and payment orders use
// for retentions and discounts, and the payment kind an account of ma_cuentas stands
// for (cash or retention, bank, debit, cheque, card).
#include <QString>
#include <cstdint>

// Level widths (LeerDigitosPlanCuentas): capítulo, subcapítulo, rubro, subrubro,
// cuenta, subcuenta, and their sum.
extern int16_t gDigitosCapitulo;
extern int16_t gDigitosSubCapitulo;
extern int16_t gDigitosRubro;
extern int16_t gDigitosSubRubro;
extern int16_t gDigitosCuenta;
extern int16_t gDigitosSubCuenta;
extern int16_t gDigitosTotal;

// The code length at which each level ends (LeerPosicionesNiveles), and the longest code.
extern int16_t gFinCapitulo;
extern int16_t gFinSubCapitulo;
extern int16_t gFinRubro;
extern int16_t gFinSubRubro;
extern int16_t gFinCuenta;
extern int16_t gFinSubCuenta;
extern int16_t gLargoCuentaMaximo;

// Reads the six level widths from the settings "Digitos_Capitulo" to
// "Digitos_SubCuenta" (a missing one is 0) and their sum. A width that does not fit a
// 16-bit number, or a sum above 32,767, raises error 6 (plataforma::ErrorVB).
void LeerDigitosPlanCuentas();
// Reads the end positions: the running sums of the settings "DIGITOS_CAPITULO" to
// "DIGITOS_SUBCUENTA" (widths 1, 1, 2, 2, 3, 3 end at 1, 2, 4, 6, 9, 12). Error 6 as above.
void LeerPosicionesNiveles();

// The retention and discount accounts of a collection (`EsCobranza`) or a payment,
// from the first row of TA_CUENTASIVA; a blank retention account falls back to the
// row's CFI_ column, a blank discount account to the setting
// "CuentaDesCuentosObtenidos". With no row the retention accounts are empty and the
// discount account is that setting. Errors go to the database error box.
void ObtenerCuentasRetenciones(QString& CtaRetIVA, QString& CtaRetIIBB, QString& CtaRetGanancias,
                               QString& CtaDescuento, bool EsCobranza);

// The account's payment kind is cash or a retention (MedioDePago EF, RI, RG, RB, RO).
// Looked up by `Codigo` when it is not empty, else by `CodigoOpcional` (then by Codigo)
// when that is not blank. `Descripcion` is emptied, then receives the account's.
bool EsCuentaEfectivoORetencion(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo);
// A bank account: TipoVista BC with MedioDePago CH. Looked up by `CodigoOpcional` when
// it is not empty, else by `Codigo` when that is not blank; a found account writes
// its Descripcion and its Codigo back. The third argument is not used.
bool EsCuentaBancaria(const QString& CodigoOpcional, QString& Codigo, const QString& NoUsado, QString& Descripcion);
// A debit account: MedioDePago DB. Looked up and written back as EsCuentaBancaria.
bool EsCuentaDebito(const QString& CodigoOpcional, QString& Codigo, const QString& NoUsado, QString& Descripcion);
// A cheque account: MedioDePago CH. Looked up by `Codigo` when it is not empty, else by
// `CodigoOpcional` when that is not blank; a found account writes its Descripcion.
bool EsCuentaCheque(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo);
// A card account: MedioDePago TJ. Looked up as EsCuentaCheque.
bool EsCuentaTarjeta(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo);
