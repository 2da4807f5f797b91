// Header row, footer row, the amount in words and the header text of every row.
#include "core/FormatosNumero.h"
#include "database/DB_Dll.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"
#include "printing/SeccionesImpresion.h"

namespace impresion {

namespace {

// The first observation of the kind the condition tail picks, and whether there is
// one.
bool PrimeraObservacion(const ContextoComprobante& c, const QString& filtro, QString& texto) {
    // The condition is the voucher's WHERE clause and `filtro` appends the observation kind. No
    // ORDER BY is added, so "first" is whichever row the query returns first. Only the current
    // row's Observacion is read.
    ado::RecordsetPtr rs = Abrir(QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + c.condicion + filtro,
                                 QStringLiteral("GeneraAuxiliarComprobantes - Observaciones"));
    const bool hay = TieneFila(rs);
    if (hay) texto = gLibFunciones().ValorCampoTexto(gLibFunciones().ValorCampo(rs, QStringLiteral("Observacion")));
    // The recordset is closed whether or not a row was found. `texto` is left untouched when there
    // is none, so each caller sets its own fallback from the returned flag.
    if (rs) gBaseDatos->CierraRecordset(rs);
    return hay;
}

const QString kFiltroEncabezado = QStringLiteral(" AND Tipo_Obs = 'EN' ");

QString InicioFila(const ContextoComprobante& c, const QString& columna) {
    // Builds the INSERT up to and including the empty Tipo value and its trailing comma. The
    // caller appends the value for `columna` and the closing parenthesis. For example, with
    // columna "Encabezado" the text ends in "Tipo,Encabezado ) VALUES
    // (<user>,<tc>,<id>,<complement>,'',".
    return QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario,TC,IdComprobante,IdComplemento,Tipo,") + columna +
           QStringLiteral(" ) VALUES (") + c.UsuarioSQL() + QLatin1Char(',') + c.TcSQL() + QLatin1Char(',') +
           c.IdComprobanteSQL() + QLatin1Char(',') + Texto(c.IdComplementoSQL()) + QStringLiteral(",'',");
}

}  // namespace

QString CalcularImporteLetras(const ContextoComprobante& c) {
    LibFunciones& f = gLibFunciones();
    const QString importe = TextoImporte(c.Campo(QStringLiteral("Importe")));
    QString moneda = QStringLiteral("Pesos");
    const ado::Variant codigo = c.Campo(QStringLiteral("Moneda"));
    // A Moneda code that reads as 1 or less keeps "Pesos". A higher code takes the Descripcion of
    // ta_monedas, looked up by the code's text fitted to width 4 by CompletarAncho.
    if (f.TextoAMoneda(codigo) > 1)
        moneda = gBaseDatos->DatosTabla(QStringLiteral("ta_monedas"),
                                        f.CompletarAncho(f.ValorCampoTexto(codigo), 4), QStringLiteral("Descripcion"),
                                        QStringLiteral("Codigo"), 8, QString(), true, false);
    return ImporteEnLetras(importe, QVariant(), moneda, QStringLiteral("Centavos"));
}

void EscribirFilaEncabezado(ContextoComprobante& c) {
    QString texto;
    // Without an "EN" observation the header row still gets the one-character text ".".
    if (!PrimeraObservacion(c, kFiltroEncabezado, texto)) texto = QStringLiteral(".");
    Ejecutar(InicioFila(c, QStringLiteral("Encabezado")) + Texto(texto) + QLatin1Char(')'),
             QStringLiteral("GeneraAuxiliarComprobantes - Encabezado"));
}

void EscribirFilaPie(ContextoComprobante& c) {
    QString texto;
    // Unlike the header, no row at all is written when the voucher has no "PP" observation.
    if (!PrimeraObservacion(c, QStringLiteral(" AND (Tipo_Obs = 'PP')"), texto)) return;
    Ejecutar(InicioFila(c, QStringLiteral("PieDePagina")) + Texto(texto) + QLatin1Char(')'),
             QStringLiteral("GeneraAuxiliarComprobantes - PieDePagina"));
}

void EstamparImporteEnLetras(ContextoComprobante& c) {
    // A blank is put before the words. CondicionFilas supplies the WHERE part that limits the
    // update to this voucher's rows.
    Ejecutar(QStringLiteral("UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = ") + Texto(QLatin1Char(' ') + c.importeLetras) +
                 c.CondicionFilas(),
             QStringLiteral("GeneraAuxiliarComprobantes - ImporteEnLetras"), false);
}

void EstamparEncabezado(ContextoComprobante& c) {
    QString texto;
    // This is the same lookup and "." fallback as EscribirFilaEncabezado, so the header row and
    // every stamped row carry the same text.
    if (!PrimeraObservacion(c, kFiltroEncabezado, texto)) texto = QStringLiteral(".");
    Ejecutar(QStringLiteral("UPDATE Aux_MV_Cpte SET Encabezado=") + Texto(texto) + c.CondicionFilas(),
             QStringLiteral("GeneraAuxiliarComprobantes - TextoEncabezado"), false);
}

}  // namespace impresion
