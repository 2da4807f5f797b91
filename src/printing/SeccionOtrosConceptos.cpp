// Other-concept rows: the voucher's observation lines of kind "OC" (free texts with
// amounts, a date and a trip number), one row "OC" each.
#include "core/Configuracion.h"
#include "core/FormatosNumero.h"
#include "core/Scripts.h"
#include "database/DB_Dll.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"
#include "printing/SeccionesImpresion.h"

namespace impresion {

namespace {

// Whether an amount text reads as zero the way TextoAMoneda reads it; one past money's
// ends, where CCur overflows, is no zero.
bool LeeComoCero(const QString& texto) {
    try {
        return gLibFunciones().TextoAMoneda(texto) == 0;
    } catch (const plataforma::ErrorVB& e) {
        if (e.Number != vb::ErrDesbordamiento) throw;
        return false;
    }
}

}  // namespace

void CargarFilasOtrosConceptos(ContextoComprobante& c) {
    if (!c.idTarea.isEmpty()) return;
    const QString rutina = QStringLiteral("GeneraAuxiliarComprobantes - OtrosConceptos");
    LibFunciones& f = gLibFunciones();
    const bool sinCeros = Cfg(QStringLiteral("IgnoraImportesCeroEnOC")).compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
    ado::RecordsetPtr rs = Abrir(QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + c.condicion +
                                     QStringLiteral(" AND Tipo_Obs = 'OC' ") + QStringLiteral(" ORDER BY ID"),
                                 rutina);
    if (!TieneFila(rs)) {
        if (rs) gBaseDatos->CierraRecordset(rs);
        return;
    }
    c.tituloSeccion = QStringLiteral("Otros Conceptos - Observaciones - Comentarios");
    Paso(rutina, [&] { EscribirBloqueTitulo(c); });

    // An amount column: empty when the setting asks so and it reads as zero, else the
    // money text with the configured decimals and no grouping. An amount past money's
    // ends (CCur overflows) is not zero.
    auto importe = [&](const QString& campo) {
        const QString texto = TextoImporte(f.ValorCampo(rs, campo));
        if (sinCeros && LeeComoCero(texto)) return QStringLiteral("''");
        return Texto(FmtMoneda(texto, -1, false));
    };
    // A date or text column: its text as a literal, NULL when the field is Null.
    auto textoONulo = [&](const QString& campo) {
        const ado::Variant v = rs->Value(campo);
        if (v.isNull() || !v.isValid()) return QStringLiteral("NULL");
        return Texto(f.ValorCampoTexto(v));
    };
    while (TieneFila(rs)) {
        Paso(rutina, [&] {
            const QString idLinea = f.ValorCampoTexto(f.ValorCampo(rs, QStringLiteral("IdComprobante")));
            const bool letraA = vb::Trim(idLinea).right(1).compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0;
            const QString cero = Texto(gBaseDatos->SQLValue(QString(), QStringLiteral("@")));
            auto& agregar = AgregarColumna;
            IniciarFila(c, QStringLiteral("'OC'"));
            agregar("Columna1", QStringLiteral("''"));
            agregar("Columna2", Texto(f.QuitarCaracteres(
                                    vb::Trim(f.ValorCampoTexto(f.ValorCampo(rs, QStringLiteral("Observacion")))),
                                    QStringLiteral("'"))));
            agregar("Columna3", cero);
            agregar("Columna4", cero);
            agregar("Columna5", cero);
            agregar("Columna6", importe(letraA ? QStringLiteral("Importe_S_IVA") : QStringLiteral("Importe")));
            agregar("Columna7", importe(QStringLiteral("Importe_S_IVA")));
            agregar("Columna8", cero);
            agregar("Columna12", textoONulo(QStringLiteral("fechavj")));
            agregar("Columna13", textoONulo(QStringLiteral("NroViaje")));
            InsertarFila(rutina);
        });
        if (!Paso(rutina, [&] { rs->MoveNext(); })) break;
    }
    gBaseDatos->CierraRecordset(rs);
}

}  // namespace impresion
