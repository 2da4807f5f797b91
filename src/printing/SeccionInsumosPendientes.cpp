// Pending lines of the order note (NP) a delivery note was made from: every line of
// the note that is still pending, one row "IN" each, with the quantity 0 and the
// line's quantity in CANTIDAD_ORIGEN.
#include "core/FormatosNumero.h"
#include "core/Scripts.h"
#include "database/DB_Dll.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"
#include "printing/SeccionesImpresion.h"

namespace impresion {

void CargarFilasInsumosPendientes(ContextoComprobante& c) {
    // Routine name for this section's error reports.
    const QString rutina = QStringLiteral("GeneraAuxiliarComprobantes - InsumosPendientes");
    LibFunciones& f = gLibFunciones();
    const ado::Variant origen = c.comprobante->Value(QStringLiteral("ComprobanteOrigen"));
    // A null or missing origin means the delivery note was not made from another voucher.
    if (origen.isNull() || !origen.isValid()) return;
    // Only an order note (NP) origin is listed; the letter case of TcOrigen is ignored.
    if (c.CampoTexto(QStringLiteral("TcOrigen")).compare(QStringLiteral("NP"), Qt::CaseInsensitive) != 0) return;

    ado::RecordsetPtr rs = Abrir(QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'NP' AND IDCOMPROBANTE =") +
                                     Texto(f.ValorCampoTexto(origen)) + QStringLiteral("  ORDER BY ID"),
                                 rutina);
    // No lines in the note: no title block and no rows.
    if (!TieneFila(rs)) {
        if (rs) gBaseDatos->CierraRecordset(rs);
        return;
    }
    c.tituloSeccion = QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparación)");
    Paso(rutina, [&] { EscribirBloqueTitulo(c); });

    auto texto = [&](const QString& campo) { return f.ValorCampoTexto(f.ValorCampo(rs, campo)); };
    auto dinero = [&](const QString& campo) { return Texto(FmtMoneda(TextoImporte(f.ValorCampo(rs, campo)), -1, false)); };
    while (TieneFila(rs)) {
        Paso(rutina, [&] {
            // The pending check goes by article, so two lines of the same article are both listed
            // or both skipped.
            const QString condicion = QStringLiteral(" TC = 'NP' AND IDCOMPROBANTE = ") +
                                      Texto(texto(QStringLiteral("IdComprobante"))) +
                                      QStringLiteral(" AND IDARTICULO = ") + Texto(texto(QStringLiteral("IdArticulo")));
            // A line is skipped when the pending view has no NP row for its voucher and article.
            if (!gBaseDatos->ExisteEnTabla(QStringLiteral("VT_V_MV_Insumos_NPPendiente"), QStringLiteral("NP"),
                                           QStringLiteral("TC"), nullptr, 8, condicion, true))
                return;
            const QString sinBarras = QStringLiteral("|");
            auto& agregar = AgregarColumna;
            IniciarFila(c, QStringLiteral("'IN'"));
            agregar("Columna1", Texto(vb::Trim(texto(QStringLiteral("IdArticulo")))));
            agregar("Columna2",
                    Texto(f.QuitarCaracteres(vb::Trim(texto(QStringLiteral("Descripcion"))), QStringLiteral("'"))));
            agregar("Columna3", Texto(texto(QStringLiteral("IdUnidad"))));
            // The quantity prints as 0; the note's quantity goes to CANTIDAD_ORIGEN below.
            agregar("Columna4", QStringLiteral("'0'"));
            agregar("Columna5", dinero(QStringLiteral("Importe")));
            agregar("Columna6", dinero(QStringLiteral("Total")));
            agregar("Columna7", dinero(QStringLiteral("Importe_S_IVA")));
            // Lines and series have "|" handed to QuitarCaracteres and are cleaned with
            // DepurarTexto, with no dispatch details.
            agregar("Columna8", Texto(vb::Trim(f.DepurarTexto(
                                    f.QuitarCaracteres(texto(QStringLiteral("Nro_Lote")), sinBarras)))));
            agregar("Columna9",
                    Texto(f.DepurarTexto(f.QuitarCaracteres(texto(QStringLiteral("Nro_Serie")), sinBarras))));
            AgregarColumnasDescuentoYUnidades(rs);
            agregar("CANTIDAD_ORIGEN", gBaseDatos->SQLValue(texto(QStringLiteral("Cantidad")), QStringLiteral("@")));
            // The insert result is not checked here, unlike the item section, so a failed insert
            // shows no connection error.
            InsertarFila(rutina);
        });
        // A false Paso on MoveNext ends the loop rather than reading the same line again.
        if (!Paso(rutina, [&] { rs->MoveNext(); })) break;
    }
    gBaseDatos->CierraRecordset(rs);
}

}  // namespace impresion
