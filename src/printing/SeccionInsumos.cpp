// Item rows of a voucher ("IN", one per line of V_MV_CPTEINSUMOS in ID order), each
// followed by its dispatch row ("XX", once per text and voucher), and the voucher's
// batch summary ("ZZ") after the last item.
#include "core/Configuracion.h"
#include "core/FormatosNumero.h"
#include "core/Globales.h"
#include "core/Scripts.h"
#include "core/SeriesLotes.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"
#include "printing/SeccionesImpresion.h"

namespace impresion {

namespace {

// Routine name passed to Abrir, Paso and Ejecutar so their error reports name this section.
const QString kRutina = QStringLiteral("GeneraAuxiliarComprobantes - Insumos");
const QString kChr255 = QString(QChar(0xFF));
const QString kBarra = QStringLiteral("|");

// The first dispatch row of the batch text `t` (one batch: a text listing several
// matches none).
ado::RecordsetPtr AbrirDespacho(const QString& t) {
    // Both the column and the text are trimmed, so padding does not stop a match; the result may
    // be null or have no row.
    return Abrir(QStringLiteral(" select * from stk_despachos where ltrim(rtrim(NroLote)) = ") + Texto(vb::Trim(t)), kRutina);
}

// The batch text extended with who controlled the batch and where it came from.
QString AgregarDatosDespacho(const QString& t) {
    LibFunciones& f = gLibFunciones();
    ado::RecordsetPtr rs = AbrirDespacho(t);
    // Without a dispatch row the text comes back unchanged, not even trimmed.
    if (!TieneFila(rs)) {
        if (rs) gBaseDatos->CierraRecordset(rs);
        return t;
    }
    QString r = vb::Trim(t);
    const QString controlador = vb::Trim(f.ValorCampoTexto(f.ValorCampo(rs, QStringLiteral("ControladoPor"))));
    // E.g. "L123" with ControladoPor "ABC" and Descripcion "Norte" gives "L123 /ABC/Orig.Norte"
    // before DepurarTexto. Empty parts are left out.
    if (!controlador.isEmpty()) r = vb::Trim(r) + QStringLiteral(" /") + controlador;
    const QString origen = f.ValorCampoTexto(f.ValorCampo(rs, QStringLiteral("Descripcion")));
    if (!vb::Trim(origen).isEmpty()) r = vb::Trim(r) + QStringLiteral("/Orig.") + vb::Trim(f.LimpiarTexto(origen));
    r = f.DepurarTexto(r);
    gBaseDatos->CierraRecordset(rs);
    return r;
}

struct TextosLote {
    QString columna;  // for Columna8 (with the dispatch details)
    QString lote;     // the bare batch text, for the dispatch row
};

// The item's batch texts; adds the item's piece to the voucher's batch summary.
TextosLote ArmarTextoLote(ContextoComprobante& c, const QString& nroLote, const QString& nroSerie) {
    LibFunciones& f = gLibFunciones();
    QString numeros = nroLote;
    const QString lista = Cuenta_Series_Lotes(numeros, nroSerie);
    QString pieza = lista;
    // Credit notes list every batch of the line, qualified or not.
    if (c.TcRecortado().compare(QStringLiteral("nc"), Qt::CaseInsensitive) == 0)
        pieza = f.QuitarCaracteres(nroLote, kChr255, kBarra);
    // Only the summary piece is cut to 50 characters here; Columna8 is cut by the caller.
    if (vb::Trim(pieza).size() > 50) pieza = f.AjustarLargo(vb::Trim(pieza), 50);
    TextosLote t;
    if (!vb::Trim(lista).isEmpty()) {
        t.lote = vb::Trim(lista);
        t.columna = AgregarDatosDespacho(lista);
    } else {
        // Without a counted list, neither text gets dispatch details and both stay as read.
        t.lote = t.columna = nroLote;
    }
    // Every item appends its piece with a leading blank, even an empty one; CargarFilasInsumos
    // trims the whole before using it.
    c.resumenLotes += QLatin1Char(' ') + vb::Trim(pieza);
    return t;
}

// The dispatch row of the item's batch, unless this station already has that text
// for the voucher.
void AgregarFilaDespacho(ContextoComprobante& c, QString lote) {
    LibFunciones& f = gLibFunciones();
    // A lone "|" means the line has no batch.
    if (vb::Trim(lote) == kBarra) lote.clear();
    if (vb::Trim(lote).isEmpty()) return;
    ado::RecordsetPtr rs = AbrirDespacho(lote);
    if (!TieneFila(rs)) {
        if (rs) gBaseDatos->CierraRecordset(rs);
        return;
    }
    // The row text is "<batch> - <controller> Orig.<origin>", so it differs from Columna8's "/"
    // form.
    QString x = lote + QStringLiteral(" - ") +
                vb::Trim(f.LimpiarTexto(f.ValorCampoTexto(f.ValorCampo(rs, QStringLiteral("ControladoPor"))))) +
                QStringLiteral(" Orig.") + vb::Trim(f.ValorCampoTexto(f.ValorCampo(rs, QStringLiteral("Descripcion"))));
    x = f.DepurarTexto(x);
    gBaseDatos->CierraRecordset(rs);
    const QString clave = c.UsuarioSQL() + QLatin1Char(',') + c.TcSQL() + QLatin1Char(',') + c.IdComprobanteSQL() +
                          QLatin1Char(',') + Texto(c.IdComplementoSQL());
    // Insert-if-absent keyed on user, voucher type, id, complement, type 'XX' and the text, so
    // items sharing a batch, or a second run, add no duplicate.
    Ejecutar(QStringLiteral("if not exists(select Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION from Aux_MV_Cpte "
                            "where Usuario = ") +
                 c.UsuarioSQL() + QStringLiteral(" and TC = ") + c.TcSQL() + QStringLiteral(" and IdComprobante = ") +
                 c.IdComprobanteSQL() + QStringLiteral(" and IdComplemento = ") + Texto(c.IdComplementoSQL()) +
                 QStringLiteral(" and Tipo = 'XX' and SECCION = ") + Texto(x) +
                 QStringLiteral(")  INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION) VALUES (") +
                 clave + QStringLiteral(",'XX',") + Texto(x) + QLatin1Char(')'),
             kRutina, false);
}

// Compared as doubles after CDbl, with exact equality.
bool EsNumeroIgual(const ado::Variant& a, const ado::Variant& b) { return vb::CDbl(a) == vb::CDbl(b); }

}  // namespace

void CargarFilasInsumos(ContextoComprobante& c) {
    // With a task id nothing is written and the batch summary is left as it was.
    if (!c.idTarea.isEmpty()) return;
    LibFunciones& f = gLibFunciones();
    // The summary is cleared so it only holds this voucher's batches.
    c.resumenLotes.clear();
    ado::RecordsetPtr rs =
        Abrir(QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS ") + c.condicion + QStringLiteral(" ORDER BY ID"), kRutina);
    if (TieneFila(rs)) {
        const QString t = c.TcRecortado();
        // The title block is only written when the voucher has at least one item; PR and OT get
        // the "to use" wording.
        c.tituloSeccion = (t.compare(QStringLiteral("PR"), Qt::CaseInsensitive) == 0 ||
                           t.compare(QStringLiteral("OT"), Qt::CaseInsensitive) == 0)
                              ? QStringLiteral("Insumos - Materiales a Utilizar - Productos")
                              : QStringLiteral("Insumos - Materiales Utilizados - Productos");
        Paso(kRutina, [&] { EscribirBloqueTitulo(c); });
    }
    auto texto = [&](const QString& campo) { return f.ValorCampoTexto(f.ValorCampo(rs, campo)); };
    auto monto = [&](const QString& campo) { return TextoImporte(f.ValorCampo(rs, campo)); };
    auto dinero = [&](const QString& valor) { return Texto(FmtMoneda(valor, -1, false)); };
    while (TieneFila(rs)) {
        TextosLote lotes;
        // If this step is passed over, lotes stays empty and AgregarFilaDespacho adds nothing for
        // the item.
        Paso(kRutina, [&] {
            auto& agregar = AgregarColumna;
            const QString descripcion = f.QuitarCaracteres(vb::Trim(texto(QStringLiteral("Descripcion"))),
                                                           QStringLiteral("'"));
            // IniciarFila starts the row that the following AgregarColumna calls fill and
            // InsertarFila writes, so the three must come in this order within one item.
            IniciarFila(c, QStringLiteral("'IN'"));
            agregar("Columna1", Texto(vb::Trim(texto(QStringLiteral("IdArticulo")))));
            agregar("Columna2", Texto(descripcion));
            agregar("Columna3", Texto(texto(QStringLiteral("IdUnidad"))));
            agregar("Columna4", Texto(texto(QStringLiteral("Cantidad"))));

            // A proforma's amount stored without VAT prints with the VAT added.
            const ado::Variant importe = rs->Value(QStringLiteral("Importe"));
            const ado::Variant total = rs->Value(QStringLiteral("Total"));
            const ado::Variant alicuota = rs->Value(QStringLiteral("AlicIVA"));
            // All conditions must hold: RobaIvaProforma "SI", voucher FP or NCFP, CondicionIva 1,
            // Importe equal to Importe_S_IVA, and a positive rate.
            const bool conIva =
                Cfg(QStringLiteral("RobaIvaProforma")).compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0 &&
                (texto(QStringLiteral("TC")).compare(QStringLiteral("FP"), Qt::CaseInsensitive) == 0 ||
                 texto(QStringLiteral("TC")).compare(QStringLiteral("NCFP"), Qt::CaseInsensitive) == 0) &&
                vb::Trim(c.CampoTexto(QStringLiteral("CondicionIva"))) == QLatin1String("1") &&
                EsNumeroIgual(importe, rs->Value(QStringLiteral("Importe_S_IVA"))) && vb::CDbl(alicuota) > 0;
            if (conIva) {
                const double a = vb::CDbl(alicuota);
                const double i = vb::CDbl(importe), t = vb::CDbl(total);
                // E.g. Importe 100 with AlicIVA 21 prints 121.00.
                agregar("Columna5", dinero(ImporteDeReal(i + i * a / 100).Texto()));
                agregar("Columna6", dinero(ImporteDeReal(t + t * a / 100).Texto()));
            } else {
                agregar("Columna5", dinero(monto(QStringLiteral("Importe"))));
                agregar("Columna6", dinero(monto(QStringLiteral("Total"))));
            }
            agregar("Columna7", dinero(monto(QStringLiteral("Importe_S_IVA"))));
            // Also appends this item's piece to the voucher's batch summary.
            lotes = ArmarTextoLote(c, texto(QStringLiteral("Nro_Lote")), texto(QStringLiteral("Nro_Serie")));
            agregar("Columna8", Texto(f.AjustarLargo(vb::Trim(lotes.columna), 50)));
            agregar("Columna9", Texto(f.DepurarTexto(f.QuitarCaracteres(texto(QStringLiteral("Nro_Serie")), kBarra))));
            AgregarColumnasDescuentoYUnidades(rs);
            agregar("CANTIDAD_ORIGEN",
                    gBaseDatos->SQLValue(f.ValorCampo(rs, QStringLiteral("CANTIDAD_ORIGEN")), QStringLiteral("@")));
            // gMaderera rows put unit price data in columns 16 and 17 instead of rate, description
            // and supplier code.
            if (gMaderera) {
                agregar("COLUMNA16", gBaseDatos->SQLValue(f.ValorCampo(rs, QStringLiteral("Ud_Pr")), QStringLiteral("'")));
                agregar("COLUMNA17",
                        gBaseDatos->SQLValue(f.ValorCampo(rs, QStringLiteral("Importe_Ud")), QStringLiteral("@")));
            } else {
                agregar("COLUMNA17", gBaseDatos->SQLValue(f.ValorCampo(rs, QStringLiteral("AlicIVA")), QStringLiteral("@")));
                agregar("Columna16", Texto(f.AjustarLargo(descripcion, 50)));
                QString proveedor;
                // The supplier code comes from the first matching article row; without one,
                // PiedePagina is an empty text.
                ado::RecordsetPtr art =
                    Abrir(QStringLiteral("SELECT TOP 1 CodigoArtProveedor FROM V_MA_ARTICULOS with(nolock) WHERE "
                                         "IDARTICULO = ") +
                              Texto(vb::Trim(texto(QStringLiteral("IdArticulo")))),
                          kRutina);
                if (TieneFila(art)) proveedor = f.ValorCampoTexto(f.ValorCampo(art, QStringLiteral("CodigoArtProveedor")));
                if (art) gBaseDatos->CierraRecordset(art);
                agregar("PiedePagina", Texto(vb::Trim(proveedor)));
            }
            // On a failed insert, the connection's first error is shown, if it has any.
            if (!InsertarFila(kRutina)) {
                const ado::ConnectionPtr& cn = gBaseDatos->gCnn;
                if (cn && cn->errors().Count() > 0)
                    plataforma::MsgBox(cn->errors().Item(0).Description, plataforma::vbOKOnly, QString());
            }
        });
        // A separate step, so a failed dispatch row does not undo the item row.
        Paso(kRutina, [&] { AgregarFilaDespacho(c, lotes.lote); });
        // A false Paso ends the loop instead of reading the same row again.
        if (!Paso(kRutina, [&] { rs->MoveNext(); })) break;
    }
    if (rs) gBaseDatos->CierraRecordset(rs);
    const QString resumen = vb::Trim(c.resumenLotes);
    // The summary row is written only when some item had batch text.
    if (!resumen.isEmpty()) Paso(kRutina, [&] { EscribirFilaResumenLotes(c, resumen); });
}

// Shared by the item and pending-line sections; it appends to the row IniciarFila started.
void AgregarColumnasDescuentoYUnidades(const ado::RecordsetPtr& rs) {
    LibFunciones& f = gLibFunciones();
    auto texto = [&](const QString& campo) { return f.ValorCampoTexto(f.ValorCampo(rs, campo)); };
    AgregarColumna("Columna10", Texto(texto(QStringLiteral("PorcDto"))));
    AgregarColumna("Columna11", Texto(texto(QStringLiteral("Impuestos"))));
    // Columna12 is ControladoPor passed through TextoAMoneda and back to text.
    AgregarColumna("Columna12",
                   Texto(f.ValorCampoTexto(ado::Variant(f.TextoAMoneda(texto(QStringLiteral("ControladoPor")))))));
    AgregarColumna("Columna13", Texto(texto(QStringLiteral("CantidadUd"))));
    AgregarColumna("Columna14", Texto(texto(QStringLiteral("IdUnidadBase"))));
    AgregarColumna("Columna15", Texto(texto(QStringLiteral("Equiv_UDBase"))));
}

}  // namespace impresion
