/*
 * Database lookups done at print time: the cash and card amounts applied by the receipt of a
 * voucher, the mail recipients of an account, and the printing of a voucher's ledger entries. Each
 * routine opens a forward-only, read-only recordset, walks it, and closes it. Voucher ids are
 * split by fixed position into branch, number and letter. The entry printer is a function-local
 * static that FijarImpresorAsiento replaces; while it is empty, ImprimirAsiento prints instead.
 */
#include "printing/ConsultasImpresion.h"

#include "core/FormatosNumero.h"
#include "core/ImprimirAsiento.h"
#include "database/DB_Dll.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"
#include "printing/ContextoImpresion.h"

namespace {

using impresion::Texto;

// The printer is built empty on first use and shared by every call until FijarImpresorAsiento
// assigns another.
consultas_impresion::ImpresorAsiento& Impresor() {
    static consultas_impresion::ImpresorAsiento impresor;
    return impresor;
}

bool Iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A column that must hold a value: Null is the run-time's invalid use of Null (94).
QVariant NoNulo(const QVariant& v) {
    // This is used where a missing value must stop the routine instead of reading as 0 or an empty
    // text.
    if (!v.isValid() || v.isNull())
        throw plataforma::ErrorVB(vb::ErrUsoNull, QStringLiteral("Uso no válido de Null"));
    return v;
}

// A flag column: Null counts as false.
bool Marca(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    // Any nonzero number is true, so 1 and -1 both count.
    return vb::CDbl(v) != 0;
}

// Sucursal, Numero and Letra of a voucher id, as they stand.
struct Partes {
    QString sucursal, numero, letra;
};
// The id is cut at fixed positions of 4, 8 and 1 characters: "000100001234A" gives "0001",
// "00001234" and "A". A short id leaves the later parts short or empty.
Partes Cortar(const QString& id) { return {id.mid(0, 4), id.mid(4, 8), id.mid(12, 1)}; }

// One kind of payment line (cash or card): its amount, its description and the
// description of its first line.
struct Medio {
    ImporteExacto importe;
    QString descripcion;
    QString primera;
};

// The description stays the line's own while it equals the first line's, and becomes `palabra`
// otherwise. For example, CAJA then BANCO gives EFECTIVO. Debits add and credits subtract: D 100
// then H 30 gives 70.
void Acumular(Medio& m, const QString& descripcion, const ImporteExacto& importe, bool debe, const QString& palabra) {
    if (m.primera.isEmpty()) m.primera = descripcion;
    m.descripcion = descripcion;
    if (!Iguales(m.descripcion, m.primera)) m.descripcion = palabra;
    m.importe = debe ? m.importe + importe : m.importe - importe;
}

}  // namespace

void consultas_impresion::FijarImpresorAsiento(ImpresorAsiento impresor) { Impresor() = std::move(impresor); }

void ObtenerPagoAplicado(const QString& TC, const QString& IdComprobante, ImporteExacto& Efectivo,
                         ImporteExacto& Tarjeta, QString& DescripcionEfectivo, QString& DescripcionTarjeta) {
    // The outputs are reset first, so every early return or raised error leaves zeros and empty
    // descriptions.
    Efectivo = ImporteExacto();
    Tarjeta = ImporteExacto();
    DescripcionEfectivo.clear();
    DescripcionTarjeta.clear();
    // "FP" (in either case) looks for CBFP receipts, and every other TC looks for CBCT receipts.
    const QString tipoRecibo = Iguales(TC, QStringLiteral("FP")) ? QStringLiteral("CBFP") : QStringLiteral("CBCT");
    const Partes p = Cortar(IdComprobante);

    ado::RecordsetPtr rs;
    gBaseDatos->AbrirRecordset(QStringLiteral("select * from mv_aplicacion where (tc = '") + tipoRecibo +
                                   QStringLiteral("' ) and sucursal_origen = ") + Texto(p.sucursal) +
                                   QStringLiteral(" and numero_origen = ") + Texto(p.numero) +
                                   QStringLiteral(" and letra_origen = ") + Texto(p.letra),
                               rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    if (!rs || rs->Eof()) {
        gBaseDatos->CierraRecordset(rs);
        return;
    }
    // Only the first application row is used: its receipt's branch, number and letter select the
    // entries below.
    const QString sucursal = rs->Value(QStringLiteral("Sucursal")).toString();
    const QString numero = rs->Value(QStringLiteral("Numero")).toString();
    const QString letra = rs->Value(QStringLiteral("letra")).toString();

    // The same `rs` is reused for the receipt's entries, keeping only lines that have a payment
    // means.
    gBaseDatos->AbrirRecordset(
        QStringLiteral("Select cuenta,importe, mediodepago, [DEBE-HABER], DESCRIPCION  from mv_asientos INNER JOIN "
                       "ma_cuentas on cuenta = codigo where tc = '") +
            tipoRecibo + QStringLiteral("' and sucursal = ") + Texto(sucursal) + QStringLiteral(" and numero = ") +
            Texto(numero) + QStringLiteral(" and letra = ") + Texto(letra) +
            QStringLiteral("  and not MedioDePago is null"),
        rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    Medio efectivo, tarjeta;
    while (rs && !rs->Eof()) {
        const QString medio = rs->Value(QStringLiteral("mediodepago")).toString();
        const bool esEfectivo = Iguales(medio, QStringLiteral("EF"));
        const bool esTarjeta = Iguales(medio, QStringLiteral("TJ"));
        if (esEfectivo || esTarjeta) {
            // A Null description or amount raises an error here and ends the routine before the
            // outputs are assigned.
            const QString descripcion = NoNulo(rs->Value(QStringLiteral("DESCRIPCION"))).toString();
            const ImporteExacto importe = ImporteDeReal(vb::CDbl(NoNulo(rs->Value(QStringLiteral("importe")))));
            // Any value other than "D" counts as a credit and is subtracted.
            const bool debe = Iguales(rs->Value(QStringLiteral("DEBE-HABER")).toString(), QStringLiteral("D"));
            if (esEfectivo) Acumular(efectivo, descripcion, importe, debe, QStringLiteral("EFECTIVO"));
            else Acumular(tarjeta, descripcion, importe, debe, QStringLiteral("TARJETA"));
        }
        rs->MoveNext();
    }
    gBaseDatos->CierraRecordset(rs);
    Efectivo = efectivo.importe;
    Tarjeta = tarjeta.importe;
    DescripcionEfectivo = efectivo.descripcion;
    DescripcionTarjeta = tarjeta.descripcion;
}

QString ObtenerDestinatariosMail(const QString& TC, const QString& Cuenta) {
    QString resultado;
    LibFunciones f;
    ado::RecordsetPtr rs;
    // The query already keeps only contacts with mailPGCB = 1 and a non-empty email. So, for OT
    // and OC, a contact must also carry MAILOT or MAILOC respectively.
    gBaseDatos->AbrirRecordset(QStringLiteral("Select * from ma_contactos where mailPGCB = 1 and CuentaRel = ") +
                                   Texto(Cuenta) + QStringLiteral(" and email <> ''"),
                               rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    // TC is uppercased, so the codes match in either letter case.
    const QString tc = TC.toUpper();
    while (rs && !rs->Eof()) {
        bool tomar;
        if (tc == QLatin1String("PG") || tc == QLatin1String("OPG") || tc == QLatin1String("PGFP") ||
            tc == QLatin1String("CB") || tc == QLatin1String("CBFP") || tc == QLatin1String("CBCT"))
            tomar = Marca(rs->Value(QStringLiteral("MAILPGCB")));
        else if (tc == QLatin1String("OT"))
            tomar = Marca(rs->Value(QStringLiteral("MAILOT")));
        else if (tc == QLatin1String("OC"))
            tomar = Marca(rs->Value(QStringLiteral("MAILOC")));
        else
            tomar = !f.ValorCampo(*rs, QStringLiteral("EMail")).toString().isEmpty();
        // Every address taken is followed by ";", giving for example "a@x;b@y;".
        if (tomar) resultado += f.ValorCampo(*rs, QStringLiteral("EMail")).toString() + QStringLiteral(";");
        rs->MoveNext();
    }
    gBaseDatos->CierraRecordset(rs);
    // With no contact address, the account's mail column in ma_cuentasadic is used instead.
    if (vb::Trim(resultado).isEmpty())
        resultado = gBaseDatos->DatosTabla(QStringLiteral("ma_cuentasadic"), Cuenta, QStringLiteral("mail"),
                                           QStringLiteral("Codigo"), 8, QString(), true, false);
    const QString recortado = vb::Trim(resultado);
    // One trailing ";" is dropped from the trimmed text, so "a@x;b@y;" becomes "a@x;b@y". A text
    // that does not end in ";" is returned untrimmed.
    if (!recortado.isEmpty() && recortado.endsWith(QLatin1Char(';'))) resultado = recortado.chopped(1);
    return resultado;
}

void ImprimirAsientosComprobante(const QString& TC, const QString& IdComprobante, const QString& Fecha,
                                 bool ConCentroCosto) {
    const Partes p = Cortar(IdComprobante);
    LibFunciones f;
    ado::RecordsetPtr rs;
    // GROUP BY yields one row per distinct entry number, month and period, so each entry prints
    // once however many lines it has.
    gBaseDatos->AbrirRecordset(
        QStringLiteral("SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO FROM "
                       "@ADMIN_MV_ASIENTOS with(nolock) WHERE TC=") +
            Texto(TC) + QStringLiteral(" AND SUCURSAL=") + Texto(p.sucursal) + QStringLiteral(" AND NUMERO=") +
            Texto(p.numero) + QStringLiteral(" AND LETRA=") + Texto(p.letra) + QStringLiteral(" AND FECHA=") +
            Texto(Fecha) + QStringLiteral(" GROUP BY TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO"),
        rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    while (rs && !rs->Eof()) {
        const QString mes = f.ValorCampo(*rs, QStringLiteral("Mes_Operativo")).toString();
        const QString asiento = f.ValorCampo(*rs, QStringLiteral("numero asiento")).toString();
        const QVariant periodo = f.ValorCampo(*rs, QStringLiteral("Periodo"));
        // An installed printer takes precedence. Both paths receive the same arguments, with the
        // last two flags always true and false.
        if (Impresor())
            Impresor()(TC, p.sucursal, p.numero, p.letra, mes, asiento, periodo, ConCentroCosto, true, false);
        else
            ImprimirAsiento(TC, p.sucursal, p.numero, p.letra, mes, asiento, periodo, ConCentroCosto, true, false);
        rs->MoveNext();
    }
    gBaseDatos->CierraRecordset(rs);
}
