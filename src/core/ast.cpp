/*
 * Reads the chart-of-accounts level widths from the settings into globals, reads the retention and
 * discount accounts from TA_CUENTASIVA, and sorts rows of ma_cuentas by their MedioDePago column.
 * The widths are kept in two forms: LeerDigitosPlanCuentas stores each level's width and their
 * sum, and LeerPosicionesNiveles stores each level's end position as running sums. The account
 * tests share two lookups that differ in which key they try first, and each test closes its
 * recordset before returning. ObtenerCuentasRetenciones runs its reads as ordered steps, and each
 * step falls back when its column is empty.
 */
#include "core/ast.h"

#include "core/Fechas.h"
#include "core/FormatosNumero.h"
#include "database/DB_Dll.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QStringList>

// Width of each chart-of-accounts level, filled by LeerDigitosPlanCuentas; gDigitosTotal is the
// sum of the six widths.
int16_t gDigitosCapitulo = 0;
int16_t gDigitosSubCapitulo = 0;
int16_t gDigitosRubro = 0;
int16_t gDigitosSubRubro = 0;
int16_t gDigitosCuenta = 0;
int16_t gDigitosSubCuenta = 0;
int16_t gDigitosTotal = 0;

// End position of each level within an account code, filled by LeerPosicionesNiveles; for example,
// widths 1,1,2,2,3,3 give 1, 2, 4, 6, 9 and 12, so gLargoCuentaMaximo is 12.
int16_t gFinCapitulo = 0;
int16_t gFinSubCapitulo = 0;
int16_t gFinRubro = 0;
int16_t gFinSubRubro = 0;
int16_t gFinCuenta = 0;
int16_t gFinSubCuenta = 0;
int16_t gLargoCuentaMaximo = 0;

namespace {

// The numeric value of a setting (a missing key reads as 0).
double ValorAjuste(const char* clave) { return vb::Val(formatos::LeerAjuste(QString::fromLatin1(clave))); }

int16_t Entero16(double valor) { return static_cast<int16_t>(vb::CInt(valor)); }

// A column of the current row, never Null, trimmed.
QString Columna(const ado::RecordsetPtr& rs, const char* campo) {
    return vb::Trim(gLibFunciones().ValorCampoTexto(rs->Fields(QString::fromLatin1(campo))));
}

enum class Clave { Codigo, CodigoOpcional };

// Finds the account row of ma_cuentas whose column equals the trimmed key.
bool BuscarEnCuentas(const QString& valor, Clave clave, ado::RecordsetPtr& rs) {
    // The key is trimmed before the lookup, and rs is handed over so the found row can be read and
    // then closed by the caller.
    return gBaseDatos->ExisteEnTabla(QStringLiteral("ma_cuentas"), vb::Trim(valor),
                                     clave == Clave::Codigo ? QStringLiteral("Codigo") : QStringLiteral("CodigoOpcional"),
                                     &rs, 8, QString(), true);
}

bool EsMedioDePago(const ado::RecordsetPtr& rs, const QStringList& medios) {
    const QString medio = Columna(rs, "MedioDePago");
    // Each listed code is compared with the trimmed column, with letter case ignored.
    for (const QString& m : medios)
        if (medio.compare(m, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void Cerrar(ado::RecordsetPtr& rs) {
    if (rs) gBaseDatos->CierraRecordset(rs);
}

// The lookup shared by the bank and debit tests: by CodigoOpcional when it is not
// empty, else by Codigo when that is not blank. A found row writes the account's
// Descripcion and Codigo back.
bool CuentaPorOpcionalOCodigo(const QString& CodigoOpcional, QString& Codigo, QString& Descripcion,
                              const std::function<bool(const ado::RecordsetPtr&)>& prueba) {
    ado::RecordsetPtr rs;
    bool hallada = false;
    // CodigoOpcional is used whenever it is not empty, even when it holds only blanks. Codigo is
    // used only when it is not blank. With neither key the test returns false and leaves the
    // outputs untouched.
    if (!CodigoOpcional.isEmpty()) hallada = BuscarEnCuentas(CodigoOpcional, Clave::CodigoOpcional, rs);
    else if (!vb::Trim(Codigo).isEmpty()) hallada = BuscarEnCuentas(Codigo, Clave::Codigo, rs);
    else return false;
    bool resultado = false;
    if (hallada) {
        // The test runs on the found row before Codigo is overwritten with the row's own Codigo,
        // so a lookup by optional code hands back the main code.
        resultado = prueba(rs);
        Descripcion = Columna(rs, "Descripcion");
        Codigo = Columna(rs, "Codigo");
    }
    // Closed on every path that reaches the lookup, whether a row was found or not.
    Cerrar(rs);
    return resultado;
}

// The lookup shared by the cheque and card tests: by Codigo when it is not empty,
// else by CodigoOpcional when that is not blank. A found row writes its Descripcion.
bool CuentaPorCodigoUOpcional(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo,
                              const QStringList& medios) {
    ado::RecordsetPtr rs;
    bool hallada = false;
    // Here Codigo is tried first and is never written back; only Descripcion changes.
    if (!Codigo.isEmpty()) hallada = BuscarEnCuentas(Codigo, Clave::Codigo, rs);
    else if (!vb::Trim(CodigoOpcional).isEmpty()) hallada = BuscarEnCuentas(CodigoOpcional, Clave::CodigoOpcional, rs);
    else return false;
    bool resultado = false;
    if (hallada) {
        resultado = EsMedioDePago(rs, medios);
        Descripcion = Columna(rs, "Descripcion");
    }
    Cerrar(rs);
    return resultado;
}

}  // namespace

void LeerDigitosPlanCuentas() {
    gDigitosCapitulo = Entero16(ValorAjuste("Digitos_Capitulo"));
    gDigitosSubCapitulo = Entero16(ValorAjuste("Digitos_SubCapitulo"));
    gDigitosRubro = Entero16(ValorAjuste("Digitos_Rubro"));
    gDigitosSubRubro = Entero16(ValorAjuste("Digitos_SubRubro"));
    gDigitosCuenta = Entero16(ValorAjuste("Digitos_Cuenta"));
    gDigitosSubCuenta = Entero16(ValorAjuste("Digitos_SubCuenta"));
    const int suma = gDigitosCapitulo + gDigitosSubCapitulo + gDigitosRubro + gDigitosSubRubro + gDigitosCuenta +
                     gDigitosSubCuenta;
    // The sum is taken in int and only then narrowed to 16 bits.
    gDigitosTotal = Entero16(suma);
}

void LeerPosicionesNiveles() {
    // Each end is the previous end plus this level's width, read from the upper-case keys.
    gFinCapitulo = Entero16(ValorAjuste("DIGITOS_CAPITULO"));
    gFinSubCapitulo = Entero16(ValorAjuste("DIGITOS_SUBCAPITULO") + gFinCapitulo);
    gFinRubro = Entero16(ValorAjuste("DIGITOS_RUBRO") + gFinSubCapitulo);
    gFinSubRubro = Entero16(ValorAjuste("DIGITOS_SUBRUBRO") + gFinRubro);
    gFinCuenta = Entero16(ValorAjuste("DIGITOS_CUENTA") + gFinSubRubro);
    gFinSubCuenta = Entero16(ValorAjuste("DIGITOS_SUBCUENTA") + gFinCuenta);
    gLargoCuentaMaximo = gFinSubCuenta;
}

void ObtenerCuentasRetenciones(QString& CtaRetIVA, QString& CtaRetIIBB, QString& CtaRetGanancias,
                               QString& CtaDescuento, bool EsCobranza) {
    ado::RecordsetPtr rs;
    bool sinFilas = false;
    const auto descuentoConfigurado = [] { return formatos::LeerAjuste(QStringLiteral("CuentaDesCuentosObtenidos")); };
    // Each output from its column, or from the fallback when that comes out empty.
    const auto desde = [&](QString& salida, const char* cobranza, const char* pago, const std::function<QString()>& otra) {
        // The step reads from rs as it stands when the step runs, so it must come after the step
        // that opens rs. With no rows it does nothing, and the outputs keep the values the
        // empty-table step gave them.
        return [&salida, &rs, &sinFilas, cobranza, pago, otra, EsCobranza] {
            if (sinFilas) return;
            // Example: in a collection with CB_RETIVA blank, CtaRetIVA takes CFI_RETPERC; in a
            // payment, PG_RETIVA is read instead.
            salida = Columna(rs, EsCobranza ? cobranza : pago);
            if (salida.isEmpty()) salida = otra();
        };
    };
    const auto columna = [&rs](const char* campo) { return [&rs, campo] { return Columna(rs, campo); }; };
    const std::vector<std::function<void()>> pasos = {
        [&] {
            gBaseDatos->AbrirRecordset(QStringLiteral("SELECT * FROM TA_CUENTASIVA with(nolock)  "), rs, nullptr,
                                       ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified, true);
        },
        [&] {
            if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
            // Bof on a freshly opened forward-only recordset marks a table with no rows. In that
            // case the three retention accounts become empty and the discount account comes from
            // the setting.
            sinFilas = rs->Bof();
            if (sinFilas) {
                CtaRetIVA.clear();
                CtaRetGanancias.clear();
                CtaRetIIBB.clear();
                CtaDescuento = descuentoConfigurado();
            }
        },
        desde(CtaRetIVA, "CB_RETIVA", "PG_RETIVA", columna("CFI_RETPERC")),
        desde(CtaRetGanancias, "CB_RETGAN", "PG_RETGAN", columna("CFI_RETIGAN")),
        desde(CtaRetIIBB, "CB_RETIB", "PG_RETIB", columna("CFI_RETIBTOS")),
        desde(CtaDescuento, "CB_DESCUENTO", "PG_DESCUENTO", descuentoConfigurado),
    };
    // An error in any step goes to TratamientoErrores under the name CuentaIVADF.
    plataforma::EjecutarPasos(pasos, [](const plataforma::ErrorVB& e) {
        return static_cast<int>(gBaseDatos->TratamientoErrores(e, QVariant(), QStringLiteral("CuentaIVADF")));
    });
    // Closed only when a recordset exists and is still open.
    if (rs && rs->State() != ado::adStateClosed) rs->Close();
}

bool EsCuentaEfectivoORetencion(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo) {
    // Cleared first, so a miss or an empty key leaves Descripcion empty; the other tests leave it
    // as it was.
    Descripcion.clear();
    ado::RecordsetPtr rs;
    bool hallada = false;
    if (!Codigo.isEmpty()) {
        hallada = BuscarEnCuentas(Codigo, Clave::Codigo, rs);
    } else if (!vb::Trim(CodigoOpcional).isEmpty()) {
        QString codigo = vb::Trim(CodigoOpcional);
        bool porCodigoOpcional = true;
        // The trimmed optional code goes through BuscarCuenta instead of a direct ma_cuentas
        // lookup.
        hallada = BuscarCuenta(codigo, rs, true, porCodigoOpcional);
    } else {
        return false;
    }
    bool resultado = false;
    if (hallada) {
        // The account passes when MedioDePago is one of EF, RI, RG, RB or RO.
        resultado = EsMedioDePago(rs, {QStringLiteral("EF"), QStringLiteral("RI"), QStringLiteral("RG"),
                                       QStringLiteral("RB"), QStringLiteral("RO")});
        Descripcion = Columna(rs, "Descripcion");
    }
    Cerrar(rs);
    return resultado;
}

bool EsCuentaBancaria(const QString& CodigoOpcional, QString& Codigo, const QString& NoUsado, QString& Descripcion) {
    Q_UNUSED(NoUsado);
    return CuentaPorOpcionalOCodigo(CodigoOpcional, Codigo, Descripcion, [](const ado::RecordsetPtr& rs) {
        // Passes only with TipoVista BC and MedioDePago CH; NoUsado plays no part.
        return Columna(rs, "TipoVista").compare(QLatin1String("BC"), Qt::CaseInsensitive) == 0 &&
               EsMedioDePago(rs, {QStringLiteral("CH")});
    });
}

bool EsCuentaDebito(const QString& CodigoOpcional, QString& Codigo, const QString& NoUsado, QString& Descripcion) {
    Q_UNUSED(NoUsado);
    return CuentaPorOpcionalOCodigo(CodigoOpcional, Codigo, Descripcion,
                                    [](const ado::RecordsetPtr& rs) { return EsMedioDePago(rs, {QStringLiteral("DB")}); });
}

bool EsCuentaCheque(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo) {
    // The cheque and card tests check MedioDePago alone (CH or TJ), with no TipoVista condition.
    return CuentaPorCodigoUOpcional(CodigoOpcional, Descripcion, Codigo, {QStringLiteral("CH")});
}

bool EsCuentaTarjeta(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo) {
    return CuentaPorCodigoUOpcional(CodigoOpcional, Descripcion, Codigo, {QStringLiteral("TJ")});
}
