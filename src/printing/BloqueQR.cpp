// The voucher's QR row in AUX_MV_CPTEQR: the tax agency's QR code drawn from the
// voucher's data, the agency's picture and the company logo.
#include "core/Archivos.h"
#include "core/Configuracion.h"
#include "core/FormatosNumero.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibImagenCampo.h"
#include "platform/lib/vb.h"
#include "printing/CodigoQR.h"
#include "printing/FormatoNumeroFijo.h"
#include "printing/SeccionesImpresion.h"

#include <QDateTime>

namespace impresion {

namespace {

// Hands the text to QuitarCaracteres with the hyphen, the blank and the slash, the characters the
// tax id and the receiver's document number are written with. The QR items need those two numbers
// as digits only.
QString SoloDocumento(const QString& texto) {
    return gLibFunciones().QuitarCaracteres(texto, QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("/"));
}

// The thirteen data items of the voucher's QR code.
DatosQR ArmarDatosQR(const ContextoComprobante& c) {
    LibFunciones& f = gLibFunciones();
    DatosQR d;
    d.ver = 1;
    d.fecha = c.comprobante->Value(QStringLiteral("Fecha")).toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    d.cuit = SoloDocumento(Cfg(QStringLiteral("CUIT")));
    // Val takes the number the branch text begins with, so "0001" gives 1 and a text that starts
    // with no digit gives 0.
    d.ptoVta = vb::CLng(vb::Val(c.sucursal));
    bool credito = c.esFacturaCredito;
    // `credito` is a local copy, so anything TipoCpteAfip writes into it never reaches
    // `c.esFacturaCredito`.
    d.tipoCmp = TipoCpteAfip(c.tc, c.letra, credito);
    d.nroCmp = vb::CLng(vb::Val(c.numero));
    // The amount becomes 13 integer digits and 2 decimals with no separator, as DatosQR::importe
    // describes.
    d.importe = FormatoNroAS400(TextoImporte(c.Campo(QStringLiteral("Importe"))), 13, 2);
    d.moneda = QStringLiteral("PES");
    d.ctz = 1;
    QString moneda = vb::Trim(c.moneda);
    // A blank or "0" currency code counts as code 1, which keeps "PES" and a rate of 1. Any other
    // code switches the item to "DOL" and looks up that day's rate.
    if (moneda.isEmpty() || moneda == QLatin1String("0")) moneda = QStringLiteral("1");
    if (moneda != QLatin1String("1")) {
        d.moneda = QStringLiteral("DOL");
        // The day's rate of the highest ID; the date goes in the ISO form the server
        // reads the same way whatever its language.
        const QDateTime fecha = c.comprobante->Value(QStringLiteral("Fecha")).toDateTime();
        // The day is quoted as 'yyyy-MM-ddT00:00:00', and the same text goes into both the outer
        // filter and the inner MAX(ID) filter.
        const QString dia = QLatin1Char('\'') + fecha.date().toString(QStringLiteral("yyyy-MM-dd")) +
                            QStringLiteral("T00:00:00'");
        ado::RecordsetPtr rs = Abrir(
            QStringLiteral("SELECT top 1 * FROM TA_COTIZACION WITH(NOLOCK) WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = ") + dia +
                QStringLiteral(" AND ID = (SELECT MAX(ID) AS ELID FROM TA_COTIZACION WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = ") +
                dia + QStringLiteral(" )"),
            QStringLiteral("GeneraAuxiliarComprobantes - QR"));
        if (TieneFila(rs)) {
            // The rate column is "MONEDA" followed by the currency code, so code 2 reads column
            // MONEDA2. When the day has no row, `d.ctz` stays the integer 1.
            const QString columna = QStringLiteral("MONEDA") + moneda;
            Paso(QStringLiteral("GeneraAuxiliarComprobantes - QR"), [&] {
                d.ctz = FormatoNroAS400(f.ValorCampoTexto(f.ValorCampo(rs, columna)), 13, 6);
            });
        }
        // The recordset is closed whether or not a row was found.
        if (rs) gBaseDatos->CierraRecordset(rs);
    }
    d.tipoDocRec = TipoDocAfip(c.CampoTexto(QStringLiteral("documentotipo")));
    d.nroDocRec = SoloDocumento(c.CampoTexto(QStringLiteral("documentonumero")));
    d.tipoCodAut = QStringLiteral("A");
    d.codAut = c.cae;
    return d;
}

}  // namespace

void GenerarBloqueQR(ContextoComprobante& c) {
    const QString rutina = QStringLiteral("GeneraAuxiliarComprobantes - QR");
    LibFunciones& f = gLibFunciones();
    // The QR of this voucher only: when it cannot be drawn the row carries none.
    QByteArray qr;
    Paso(rutina, [&] {
        qr = DibujarQR(TextoQR(ArmarDatosQR(c)));
        if (qr.isEmpty()) RegistrarFallo(rutina, QStringLiteral("No se pudo dibujar el código QR"));
    });
    // The agency's picture is AFIP.PNG in the program folder, whatever the settings say.
    const QString imagenAgencia =
        f.NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()) + QStringLiteral("AFIP.PNG");
    QString logo;
    Paso(rutina, [&] {
        logo = RutaAbsoluta(Cfg(QStringLiteral("RutaImagenes")) + QStringLiteral("logo.jpg"));
        // An unusable logo path is cleared, and the empty path later sets muestra_logo to "NO".
        if (!PuedeAbrirArchivo(logo)) logo.clear();
    });

    // The voucher's earlier QR row is deleted first, so running again replaces that row instead of
    // adding another. When the delete fails, the routine returns and writes nothing.
    if (!Ejecutar(QStringLiteral("DELETE AUX_MV_CPTEQR WHERE TC = ") + c.TcSQL() + QStringLiteral(" AND IDCOMPROBANTE = ") +
                      c.IdComprobanteSQL(),
                  rutina, false))
        return;
    ado::RecordsetPtr rs;
    // TOP 0 opens an empty, updatable recordset whose only use is to add the new row.
    gBaseDatos->AbrirRecordset(QStringLiteral("SELECT TOP 0 * FROM AUX_MV_CPTEQR"), rs, nullptr, ado::adOpenDynamic,
                               ado::adLockOptimistic, -1, true);
    if (!rs || rs->State() != ado::adStateOpen) {
        RegistrarFallo(rutina, QStringLiteral("No se pudo abrir AUX_MV_CPTEQR"));
        return;
    }
    Paso(rutina, [&] {
        rs->AddNew();
        rs->Fields(QStringLiteral("Usuario")).SetValue(gClaveEstacion);
        rs->Fields(QStringLiteral("TC")).SetValue(c.tc);
        rs->Fields(QStringLiteral("IdComprobante")).SetValue(c.IdComprobante());
        rs->Fields(QStringLiteral("muestra_logo")).SetValue(c.posicionLogo);
        // A QR that could not be drawn goes in as an empty Variant rather than zero bytes.
        rs->Fields(QStringLiteral("QR_AFIP")).SetValue(qr.isEmpty() ? ado::Variant() : ado::Variant(qr));
        LibImagenCampo imagenes;
        // A missing agency picture is logged, but the row is still saved without it.
        if (!imagenes.GuardarImagen(rs->Fields(QStringLiteral("IMG_AFIP")), imagenAgencia))
            RegistrarFallo(rutina, QStringLiteral("No se pudo leer la imagen ") + imagenAgencia);
        // The logo is stored only when its file could be opened and posicionLogo is not "NO".
        // Without a usable logo, muestra_logo is overwritten with "NO", whatever posicionLogo
        // said.
        if (!vb::Trim(logo).isEmpty()) {
            if (vb::Trim(c.posicionLogo) != QLatin1String("NO"))
                imagenes.GuardarImagen(rs->Fields(QStringLiteral("LOGO_EMPRESA")), logo);
        } else {
            rs->Fields(QStringLiteral("muestra_logo")).SetValue(QStringLiteral("NO"));
        }
        rs->Update();
    });
    gBaseDatos->CierraRecordset(rs);
}

}  // namespace impresion
