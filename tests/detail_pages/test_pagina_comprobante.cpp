// The voucher page of the order's detail window and of the voucher window: whole
// pages of demo vouchers against reviewed golden files, the statements of both
// windows, the sections that appear only with rows, the page of a voucher that does
// not exist, escaping of page values and statement literals, and the links.
#include "core/Globales.h"
#include "detail_pages/FrmControlDiferenciasCBTEDetalle.h"
#include "detail_pages/FrmKaldoDetalle.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "detail_pages/PaginaComprobante.h"
#include "detail_pages/SeccionesDetalle.h"
#include "pages/EstiloListado.h"
#include "pages/ProtocoloEnlaces.h"
#include "platform/dialogos.h"
#include "platform/lib/Texto1252.h"
#include "support/soporte.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <optional>

namespace {

// Every test in this fixture gets a new demo database named DEMO and a default locale of Spanish
// (Argentina). The locale is why the hour cells the tests expect use a decimal comma, as in
// ">1,50</TD>". Dialog boxes go through guion_, so a test can check that a page was written
// without showing any box.
class PaginaComprobanteTest : public soporte::PruebaConCarpeta {
protected:
    // The order of steps matters. The previous default locale is saved before it is changed, so
    // TearDown can put it back. Database instances and globals are cleared before the program name
    // is set and the demo is created, so no state from an earlier test reaches
    // InicializarAplicacion.
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        base_ = soporte::CrearDemo(QStringLiteral("DEMO"));
        QString conexion;
        // The connection string names @dbname=DEMO, the same name the demo was created under just
        // above. The text returned in conexion is not used by these tests.
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=admin; @Password=; "
                                             "@ParametroAdicional=; velb@ ; @UsuarioLogeado = admin; @Caja=1;"),
                              conexion, 3);
        // This ASSERT in SetUp ends the test before its body runs if the demo database did not
        // open. Without it every later expectation would fail with a misleading message.
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
    }
    // TearDown undoes SetUp in reverse order: the instances and globals first, then the program
    // name (set back to an empty string), then the saved locale. Only after that does the folder
    // fixture tear down.
    void TearDown() override {
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QString());
        QLocale::setDefault(localeAnterior_);
        soporte::PruebaConCarpeta::TearDown();
    }

    // Writes the page and returns its text.
    QString Pagina(PaginaComprobante::Ventana v, const QString& tc, const QString& suc, const QString& num,
                   const QString& letra, bool venta, const QString& cuenta) {
        // Every call writes the same file, pagina.htm, so each page overwrites the last one.
        // bytes_ and usada_ therefore describe only the most recent call, which is why tests copy
        // bytes_ into a local before asking for another page.
        const QString ruta = Ruta(QStringLiteral("pagina.htm"));
        PaginaComprobante p(v, tc, suc, num, letra, venta, cuenta);
        // The box record is cleared before Generar, so the empty check below counts only boxes
        // shown while this page was generated.
        guion_->Limpiar();
        // This is EXPECT rather than ASSERT, so the file is still read and returned when Generar
        // reports failure. The caller's later checks then show what was written.
        EXPECT_TRUE(p.Generar(ruta, paginas::CabeceraListado(PaginaComprobante::IdPagina(), false)));
        // CuentaUsada is the account the page was actually read under. With an empty account
        // argument it becomes the voucher's own account, for example PROV001 for FCC 0003-00004512
        // A.
        usada_ = p.CuentaUsada();
        EXPECT_TRUE(guion_->mostrados.empty()) << "a box was shown: " << guion_->mostrados.size();
        bytes_ = soporte::LeerArchivo(ruta);
        // The raw bytes stay in bytes_ for the byte-for-byte golden comparison. The decoded text
        // is returned for the tests' searches.
        return texto1252::Decodificar(bytes_);
    }

    // Compares the bytes last written with a golden file; KAL_REGENERAR_GOLDEN=1
    // writes the golden file instead (to be reviewed before it is committed).
    void CompararGolden(const QString& nombre) {
        // KAL_SOURCE_DIR takes priority when it is set and not empty. Otherwise the golden folder
        // is the "golden" folder beside this source file, found from __FILE__. A relative __FILE__
        // is resolved against the current directory.
        const QString fuente = qEnvironmentVariable("KAL_SOURCE_DIR");
        const QString carpeta = fuente.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/")
                                                 : fuente + QStringLiteral("/tests/detail_pages/golden/");
        const QString ruta = carpeta + nombre;
        // In regenerate mode the method writes bytes_ and returns without comparing, so the
        // calling test passes whatever the page holds. The new file has to be reviewed by hand.
        if (qEnvironmentVariableIntValue("KAL_REGENERAR_GOLDEN") == 1) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes_);
            return;
        }
        const QByteArray esperado = soporte::LeerArchivo(ruta);
        // An absent or unreadable golden file fails here instead of being compared with empty
        // bytes. A golden file can therefore never be empty.
        ASSERT_FALSE(esperado.isEmpty()) << "missing golden file " << ruta.toStdString();
        EXPECT_EQ(bytes_, esperado) << "page differs from " << ruta.toStdString();
    }

    // Each statement runs on its own embedded connection to base_, which is closed straight
    // afterwards. Rows inserted this way are in the database when the next Pagina call reads it.
    void Ejecutar(const QString& sql) {
        auto cn = soporte::AbrirEmbebida(base_);
        cn->Execute(sql);
        cn->Close();
    }

    // Records every message box shown during the test. Tests that expect a quiet page check that
    // mostrados is empty.
    plataforma::GuionDialogos guion_;
    QString base_;
    // The undecoded bytes of the last page written by Pagina, or the bytes a test read itself.
    // CompararGolden compares this buffer.
    QByteArray bytes_;
    // The account reported by CuentaUsada after the last Pagina call.
    QString usada_;
    QLocale localeAnterior_;
};

// The position of each text in the page (-1 when missing).
std::vector<qsizetype> Posiciones(const QString& pagina, const QStringList& textos) {
    std::vector<qsizetype> r;
    for (const QString& t : textos) r.push_back(pagina.indexOf(t));
    return r;
}

// Decodes a voucher link the way the windows read it: the key after the markers.
struct EnlaceLeido {
    // Filled in capture order. cuenta is empty when the link has no _CUENTA_ part.
    QString tc, sucursal, numero, letra, cuenta;
};
// The pattern is anchored only at the end, so a prefix such as a folder path from a resolved URL
// may come before _TC_. The letter is exactly one character and the account part is optional. For
// example, "_TC_OC_SUCURSAL_0001_NUMERO_00000103_LETRA_A_CUENTA_PROV001" reads as OC, 0001,
// 00000103, A and PROV001.
std::optional<EnlaceLeido> LeerEnlace(const QString& direccion) {
    static const QRegularExpression re(
        QStringLiteral("_TC_(.*)_SUCURSAL_(.*)_NUMERO_(.*)_LETRA_(.)(?:_CUENTA_(.*))?$"));
    const auto m = re.match(direccion);
    if (!m.hasMatch()) return std::nullopt;
    // Each capture is passed through enlaces::Decodificar, so escapes come back as the original
    // characters: "F~20C" reads as "F C". An optional account group that did not match captures a
    // null string, which gives an empty cuenta.
    const auto d = [&](int i) { return enlaces::Decodificar(m.captured(i)); };
    return EnlaceLeido{d(1), d(2), d(3), d(4), d(5)};
}

// Only unquoted HREF values that start with _TC_ right after "HREF=" are collected, up to the
// first blank or '>'. Links are returned in page order. The "_VER_ASIENTOTC_..." link does not
// match, so voucher links can be counted without it.
QStringList Enlaces(const QString& pagina) {
    static const QRegularExpression re(QStringLiteral("<A HREF=(_TC_[^ >]*)>"));
    QStringList r;
    for (auto it = re.globalMatch(pagina); it.hasNext();) r << it.next().captured(1);
    return r;
}

}  // namespace

// ---- Whole pages ----------------------------------------------------------------------

TEST_F(PaginaComprobanteTest, OrdenDeCompraEnLaVentanaDeLaOrden) {
    // An order (OC) opened in the order window under the supplier account PROV001. venta is false,
    // so purchase data is read.
    const QString p = Pagina(PaginaComprobante::Orden, QStringLiteral("OC"), QStringLiteral("0001"),
                             QStringLiteral("00000103"), QStringLiteral("A"), false, QStringLiteral("PROV001"));
    // The golden file is checked first. The window test at the end of this file compares its page
    // with the same golden file.
    CompararGolden(QStringLiteral("orden_OC_000100000103A.htm"));
    // Every section, in the order of the page.
    const auto pos = Posiciones(p, {QStringLiteral("Sr/s.:"), QStringLiteral("<B>INSUMOS</B>"), QStringLiteral("<B>TAREAS</B>"),
                                    QStringLiteral("<B>OBSERVACIONES</B>"), QStringLiteral("SUBTOTAL:"),
                                    QStringLiteral("COMPROBANTES QUE APLICAN A OC 000100000103 A"),
                                    QStringLiteral("INFORMES DE RECEPCION"), QStringLiteral("HISTORIAL DE ACCIONES"),
                                    QStringLiteral("Unidad de negocio:  ") + QStringLiteral("   1 - Casa Central"),
                                    QStringLiteral("[VER ASIENTO]")});
    // The index i is streamed into each failure message, so a failing run names the text that was
    // missing or out of order.
    for (size_t i = 0; i < pos.size(); ++i) {
        EXPECT_GE(pos[i], 0) << i;
        if (i > 0) {
            EXPECT_GT(pos[i], pos[i - 1]) << i;
        }
    }
    // The order page has neither the "applied by" section nor a seller line. The purchase invoice
    // test checks the opposite case for the first of these.
    EXPECT_FALSE(p.contains(QStringLiteral("COMPROBANTES APLICADOS POR")));
    EXPECT_FALSE(p.contains(QStringLiteral("Vendedor:")));
    // The receipt report appears in exactly one cell, so it is not repeated for the order.
    EXPECT_EQ(p.count(QStringLiteral(">IR 000100000203X</TD>")), 1);
    // Hours from minutes: 90, 45, 100 and 0.
    for (const char* h : {">1,50</TD>", ">0,75</TD>", ">1,67</TD>", ">0,00</TD>"})
        EXPECT_TRUE(p.contains(QString::fromLatin1(h))) << h;
    // The page ends with the entry link, which carries the full key and the account, followed by
    // CRLF line endings and the closing tags. A change to the trailer shows up here even without
    // the golden file.
    EXPECT_TRUE(p.endsWith(QStringLiteral("<br> <HR NOSHADE> <A HREF=_VER_ASIENTOTC_OC_SUCURSAL_0001_NUMERO_00000103"
                                          "_LETRA_A_CUENTA_PROV001> [VER ASIENTO] <HR NOSHADE>\r\n</body></html>\r\n")));
}

// A sale invoice (venta true) in the voucher window, under the customer account CLI001.
TEST_F(PaginaComprobanteTest, FacturaDeVentaEnLaVentanaDelComprobante) {
    const QString p = Pagina(PaginaComprobante::Comprobante, QStringLiteral("FC"), QStringLiteral("0001"),
                             QStringLiteral("00000025"), QStringLiteral("A"), true, QStringLiteral("CLI001"));
    CompararGolden(QStringLiteral("comprobante_FC_000100000025A.htm"));
    EXPECT_TRUE(p.contains(QStringLiteral("Matrícula:")));
    EXPECT_TRUE(p.contains(QStringLiteral("02 Lucía Fernández ")));
    EXPECT_TRUE(p.contains(QStringLiteral("01 Contado")));
    EXPECT_TRUE(p.contains(QStringLiteral(">DTO</TD>")));
    // "COMPROBANTES" is part of both application section titles, so this one check shows that
    // neither section was written.
    EXPECT_FALSE(p.contains(QStringLiteral("COMPROBANTES")));  // no applications
    EXPECT_FALSE(p.contains(QStringLiteral("INFORMES DE RECEPCION")));
    // Only the history of the header's complement.
    EXPECT_TRUE(p.contains(QStringLiteral("BAJA")));
    EXPECT_FALSE(p.contains(QStringLiteral("Complemento: cambio de vencimiento")));
    // A task without minutes: an empty hours cell, the page goes on.
    EXPECT_TRUE(p.contains(QStringLiteral("Desarme y armado (a cotizar) </TD><TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP></TD>")));
}

// A purchase invoice in the voucher window. It has only the "applied by" section; the order-only
// sections and the sale-only fields must all be absent.
TEST_F(PaginaComprobanteTest, FacturaDeCompraEnLaVentanaDelComprobante) {
    const QString p = Pagina(PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0003"),
                             QStringLiteral("00004512"), QStringLiteral("A"), false, QStringLiteral("PROV001"));
    CompararGolden(QStringLiteral("comprobante_FCC_000300004512A.htm"));
    EXPECT_TRUE(p.contains(QStringLiteral("COMPROBANTES APLICADOS POR FCC 000300004512 A")));
    // fromUtf8 converts the accented "Matrícula:" the same way as the QStringLiteral texts in the
    // other tests.
    for (const char* ausente : {"COMPROBANTES QUE APLICAN A", "INFORMES DE RECEPCION", "<B>TAREAS</B>",
                                "<B>OBSERVACIONES</B>", "Matrícula:", "Vendedor:", ">DTO</TD>"})
        EXPECT_FALSE(p.contains(QString::fromUtf8(ausente))) << ausente;
}

// ---- The page of a voucher that is not there ---------------------------------------------

TEST_F(PaginaComprobanteTest, ComprobanteInexistenteDaLaPaginaCorta) {
    // titulo is expected in the third line of the page and marca in the link line. marca also
    // shows which link marker the window uses.
    struct Caso {
        PaginaComprobante::Ventana v;
        QString tc, suc, num, cuenta;
        bool venta;
        QString titulo, marca;
    };
    // The cases cover a type with a description, a type with none (the key is printed as the
    // title), and a purchase voucher read under an account that does not hold it.
    const Caso casos[] = {
        // A type with a description: the title table stays open until "</TABLE>".
        {PaginaComprobante::Comprobante, QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("99999999"),
         QStringLiteral("CLI001"), true, QStringLiteral("Factura de Venta - 000199999999 A"), QStringLiteral("_CABCUENTA_CLI001")},
        // No description: the key as title.
        {PaginaComprobante::Orden, QStringLiteral("ZZ"), QStringLiteral("0001"), QStringLiteral("00000103"),
         QStringLiteral("PROV001"), false, QStringLiteral("ZZ 000100000103 A"), QStringLiteral("_CUENTA_PROV001")},
        // A purchase voucher under another supplier's account.
        {PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0003"), QStringLiteral("00004512"),
         QStringLiteral("PROV002"), false, QStringLiteral("Factura de Compra - 000300004512 A"),
         QStringLiteral("_CABCUENTA_PROV002")},
    };
    // In the cases, the voucher window's link carries _CABCUENTA_ and the order window's link
    // carries _CUENTA_, each followed by the account that was passed in.
    for (const Caso& c : casos) {
        const QString p = Pagina(c.v, c.tc, c.suc, c.num, QStringLiteral("A"), c.venta, c.cuenta);
        // The page ends with CRLF, so splitting leaves an empty last element. That is why a short
        // page counts seven lines rather than six.
        const QStringList lineas = p.split(QStringLiteral("\r\n"));
        // An ASSERT inside the loop ends the whole test at the first failing case, so the line
        // indexes below are never read out of range.
        ASSERT_EQ(lineas.size(), 7) << c.tc.toStdString();  // head, company, title, </TABLE>, link, end, ""
        EXPECT_TRUE(lineas[2].contains(c.titulo)) << lineas[2].toStdString();
        EXPECT_EQ(lineas[3], QStringLiteral("</TABLE>"));
        EXPECT_TRUE(lineas[4].contains(c.marca)) << lineas[4].toStdString();
        EXPECT_EQ(lineas[5], QStringLiteral("</body></html>"));
    }
}

// A purchase voucher asked for with an empty account. Only one supplier holds FCC 0003-00004512 A
// in the demo.
TEST_F(PaginaComprobanteTest, CompraSinCuentaSeLeeConLaCuentaDelComprobante) {
    // Without an account the voucher is read under its own (only one supplier has it).
    const QString p = Pagina(PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0003"),
                             QStringLiteral("00004512"), QStringLiteral("A"), false, QString());
    // A copy is needed because the next Pagina call overwrites bytes_.
    const QByteArray sinCuenta = bytes_;
    EXPECT_EQ(usada_, QStringLiteral("PROV001"));
    Pagina(PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0003"), QStringLiteral("00004512"),
           QStringLiteral("A"), false, QStringLiteral("PROV001"));
    // Identical bytes show that an empty account gives the same page as naming the holder PROV001
    // explicitly.
    EXPECT_EQ(sinCuenta, bytes_);
    // A number that two suppliers hold needs the account: without it the page is short.
    const QString doble = Pagina(PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0003"),
                                 QStringLiteral("00004530"), QStringLiteral("A"), false, QString());
    // No party block: the number 0003-00004530 is held by two suppliers, so without an account the
    // short page is written.
    EXPECT_FALSE(doble.contains(QStringLiteral("Sr/s.:")));
    // The entry link still ends in the empty account: nothing follows _CABCUENTA_.
    EXPECT_TRUE(doble.contains(QStringLiteral("_CABCUENTA_> [VER ASIENTO]")));
    // The order window reads a purchase voucher by type and key alone.
    const QString orden = Pagina(PaginaComprobante::Orden, QStringLiteral("FCC"), QStringLiteral("0003"),
                                 QStringLiteral("00004512"), QStringLiteral("A"), false, QString());
    // The order window finds the supplier even with an empty account.
    EXPECT_TRUE(orden.contains(QStringLiteral("Distribuidora del Sur S.A.")));
}

// ---- Statements --------------------------------------------------------------------------

TEST_F(PaginaComprobanteTest, SentenciasDeLasDosVentanas) {
    // These objects are built only to read their statements; Generar is never called. Between them
    // they cover the order window, a sale, and a purchase without an account.
    const PaginaComprobante o(PaginaComprobante::Orden, QStringLiteral("OC"), QStringLiteral("0001"),
                              QStringLiteral("00000107"), QStringLiteral("A"), false, QStringLiteral("PROV001"));
    const PaginaComprobante v(PaginaComprobante::Comprobante, QStringLiteral("FC"), QStringLiteral("0001"),
                              QStringLiteral("00000015"), QStringLiteral("A"), true, QStringLiteral("CLI001"));
    const PaginaComprobante c(PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0003"),
                              QStringLiteral("00004512"), QStringLiteral("A"), false, QString());
    struct Caso {
        QString obtenida, esperada;
    };
    // The expected texts show the rules these statements follow. The voucher window adds
    // "with(nolock)"; the order window does not. Sales read V_ tables and purchases read C_
    // tables. TC is padded to four characters, and the key is branch + number + letter
    // ('000100000107A'). MV_APLICACION pads the letter to four ('A   '), and the receipt-report
    // key is padded to sixteen. A QVariant() complement leaves out the complement filter, while 0
    // adds it. A purchase in the voucher window always filters by account, even an empty one.
    // section(" FROM ", 1) keeps the text after the first " FROM ".
    const Caso casos[] = {
        {o.SentenciaTitulo(), QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES WHERE CODIGO='OC'")},
        {v.SentenciaTitulo(), QStringLiteral("SELECT DESCRIPCION FROM V_TA_CPTE  with(nolock) WHERE CODIGO='FC'")},
        {o.SentenciaCabecera(QStringLiteral("PROV001")),
         QStringLiteral("SELECT NOMBRE, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
                        "c_mv_cpte.comentarios,c_mv_cpte.OBSERVACIONES, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto, "
                        "unegocio, V_TA_UnidadNegocio.descripcion as unegociodescripcion, importe, c_mv_Cpte.importe_s_iva, "
                        "c_mv_Cpte.porcdescuento1, c_mv_Cpte.impdescuento1 , c_mv_Cpte.porcdescuento2, c_mv_Cpte.impdescuento2 , "
                        "c_mv_Cpte.porcdescuento3, c_mv_Cpte.impdescuento3, c_mv_Cpte.porcdescuento4, c_mv_Cpte.impdescuento4, "
                        "c_mv_Cpte.ImporteImpuestosInternos, C_MV_Cpte.AlicIva,C_MV_Cpte.AlicIva2,   c_mv_Cpte.ImporteIva,"
                        "c_mv_cpte.AlicIvaRec, c_mv_Cpte.ImporteIvaRec,c_mv_Cpte.ImporteIva2 FROM C_MV_Cpte LEFT OUTER JOIN "
                        "MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER JOIN V_TA_UnidadNegocio ON "
                        "C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo WHERE  TC='OC  ' and idcomprobante='000100000107A'")},
        {c.SentenciaCabecera(QString()).section(QStringLiteral(" FROM "), 1),
         QStringLiteral("C_MV_Cpte  with(nolock) LEFT OUTER JOIN MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO "
                        "LEFT OUTER JOIN V_TA_UnidadNegocio ON C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo WHERE  "
                        "C_MV_Cpte.TC='FCC ' and C_MV_Cpte.idcomprobante='000300004512A' AND Cuenta = ''")},
        {v.SentenciaCabecera(QStringLiteral("CLI001")).section(QStringLiteral(" FROM "), 1),
         QStringLiteral("V_MV_Cpte  with(nolock) LEFT OUTER JOIN MA_CUENTASADIC ON V_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO "
                        "LEFT OUTER JOIN V_TA_UnidadNegocio ON V_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo WHERE "
                        "V_MV_Cpte.TC='FC  ' and V_MV_Cpte.idcomprobante='000100000015A'")},
        {o.SentenciaInsumos(QVariant(), QStringLiteral("PROV001")),
         QStringLiteral("SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL from C_mv_CPTEInsumos WHERE "
                        "TC='OC  ' and idcomprobante='000100000107A'")},
        {v.SentenciaInsumos(0, QStringLiteral("CLI001")),
         QStringLiteral("SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL,IMPORTEDTO from V_MV_CPTEInsumos  "
                        "with(nolock) WHERE TC='FC  ' and idcomprobante='000100000015A' and idcomplemento=0")},
        {c.SentenciaTareas(QVariant(), QString()),
         QStringLiteral("SELECT IDTAREA,DESCRIPCION,HORAS,VALORHORA,TOTAL from C_mv_CPTETareas  with(nolock) WHERE "
                        "TC='FCC ' and idcomprobante='000300004512A' and cuenta = ''")},
        {v.SentenciaObservaciones(0, QString()),
         QStringLiteral("SELECT TIPO_OBS,OBSERVACION,IMPORTE from V_MV_CPTE_Observ  with(nolock) WHERE TC='FC  ' and "
                        "idcomprobante='000100000015A' and idcomplemento=0")},
        {o.SentenciaAplicadosPor(QStringLiteral("PROV001"), QStringLiteral("PROV001")),
         QStringLiteral("SELECT TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE from "
                        "MV_APLICACION WHERE CUENTA = 'PROV001' AND TC='OC  ' and SUCURSAL='0001' and NUMERO='00000107' "
                        "and LETRA='A   '")},
        {v.SentenciaAplicadosPor(QStringLiteral("CLI001"), QStringLiteral("CLI001")),
         QStringLiteral("SELECT TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE from "
                        "MV_APLICACION  with(nolock) WHERE TC='FC  ' and SUCURSAL='0001' and NUMERO='00000015' and "
                        "LETRA='A   ' and cuenta = 'CLI001'")},
        {o.SentenciaQueAplicanA(QStringLiteral("PROV001"), QStringLiteral("PROV001")),
         QStringLiteral("SELECT TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE from MV_Aplicacion WHERE CUENTA = 'PROV001' "
                        "AND TCo_origen='OC  ' and idcomprobante_origen='000100000107A'")},
        {v.SentenciaQueAplicanA(QStringLiteral("CLI001"), QStringLiteral("CLI001")),
         QStringLiteral("SELECT TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE from MV_Aplicacion  with(nolock) WHERE "
                        "TCo_origen='FC  ' and idcomprobante_origen='000100000015A' and cuenta = 'CLI001'")},
        {o.SentenciaInformesRecepcion(),
         QStringLiteral("SELECT V_MV_STOCK.FECHA, V_MV_STOCK.TC,V_MV_STOCK.IDCOMPROBANTE from V_MV_STOCK WHERE "
                        "V_MV_STOCK.TC_ORIGEN='OC  ' and V_MV_STOCK.IDCOMPROBANTE_ORIGEN='000100000107A   ' AND SECUENCIA = 1")},
        {o.SentenciaHistorial(QVariant()),
         QStringLiteral("SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER from V_MV_CPTEACCIONES WHERE TC='OC  ' and "
                        "IDCOMPROBANTE='000100000107A'")},
        {v.SentenciaHistorial(0),
         QStringLiteral("SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER from V_MV_CPTEACCIONES  with(nolock) WHERE "
                        "TC='FC  ' and IDCOMPROBANTE='000100000015A' AND IDCOMPLEMENTO='0'")},
    };
    // toStdString makes gtest print both statements in full when they differ.
    for (const Caso& k : casos) EXPECT_EQ(k.obtenida.toStdString(), k.esperada.toStdString());
}

// Apostrophes in the type, the number and the account must each become doubled quotes inside the
// SQL literals.
TEST_F(PaginaComprobanteTest, ValoresDeLaClaveVanComoLiteralesEscapados) {
    // An apostrophe in the key or the account cannot end the quoted text.
    const PaginaComprobante c(PaginaComprobante::Comprobante, QStringLiteral("F'C"), QStringLiteral("0001"),
                              QStringLiteral("0000'001"), QStringLiteral("A"), false, QStringLiteral("O'B"));
    // Padding comes before doubling. "F'C" is three characters, so it is padded to "F'C " and then
    // written as 'F''C '. The key "0001" + "0000'001" + "A" gives '00010000''001A'.
    EXPECT_TRUE(c.SentenciaCabecera(QStringLiteral("O'B")).endsWith(
        QStringLiteral("C_MV_Cpte.TC='F''C ' and C_MV_Cpte.idcomprobante='00010000''001A' AND Cuenta = 'O''B'")));
    EXPECT_TRUE(c.SentenciaTitulo().endsWith(QStringLiteral("CODIGO='F''C'")));
    // The page of such a key is the short page, written without an error box.
    const QString p = Pagina(PaginaComprobante::Comprobante, QStringLiteral("F'C"), QStringLiteral("0001"),
                             QStringLiteral("0000'001"), QStringLiteral("A"), false, QStringLiteral("O'B"));
    // The short page shows the raw key, with its single apostrophe, in the title.
    EXPECT_TRUE(p.contains(QStringLiteral("F'C 00010000'001 A")));
    // A purchase voucher of an account with an apostrophe is found.
    Ejecutar(QStringLiteral("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, NOMBRE, FECHA) VALUES ('FCC', "
                            "'000900000001A', 'O''B', 'Otro proveedor', '01/03/2024')"));
    const QString q = Pagina(PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0009"),
                             QStringLiteral("00000001"), QStringLiteral("A"), false, QStringLiteral("O'B"));
    EXPECT_TRUE(q.contains(QStringLiteral("Otro proveedor")));
}

TEST_F(PaginaComprobanteTest, TextoDeLaBaseSeMuestraLiteralmente) {
    // The name, the address and the comments hold HTML markup and special characters. They must
    // show as text on the page and must not be read as markup.
    Ejecutar(QStringLiteral(
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, NOMBRE, DOMICILIO, COMENTARIOS, FECHA) VALUES ('OC', "
        "'000900000002A', 'PROV009', '<b>X & Co', 'Calle \"1\" <2>', '<script>x</script>', '01/03/2024')"));
    Ejecutar(QStringLiteral("INSERT INTO C_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, CUENTA, TIPO_OBS, OBSERVACION) VALUES ('OC', "
                            "'000900000002A', 'PROV009', 'A&B', '1 < 2 > 0')"));
    // An application row whose type, branch and number hold a blank and '>'. Its link values test
    // the link escaping and the read-back.
    Ejecutar(QStringLiteral("INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, "
                            "NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE) VALUES ('PROV009', 'F C', '00 1', '0000>002', 'A', 'OC', "
                            "'0009', '00000002', 'A', 1)"));
    // The account passed in, "PROV 009", has a blank, so the escaping of the account in links is
    // tested too.
    const QString p = Pagina(PaginaComprobante::Orden, QStringLiteral("OC"), QStringLiteral("0009"),
                             QStringLiteral("00000002"), QStringLiteral("A"), false, QStringLiteral("PROV 009"));
    EXPECT_TRUE(p.contains(QStringLiteral(">&lt;b&gt;X &amp; Co</TD>")));
    // The unescaped "<b>X" must not appear anywhere, so no other cell prints the name raw.
    EXPECT_FALSE(p.contains(QStringLiteral("<b>X")));
    EXPECT_TRUE(p.contains(QStringLiteral("Calle &quot;1&quot; &lt;2&gt;")));
    EXPECT_TRUE(p.contains(QStringLiteral("&lt;script&gt;x&lt;/script&gt;")));
    EXPECT_TRUE(p.contains(QStringLiteral("A&amp;B")));
    EXPECT_TRUE(p.contains(QStringLiteral("1 &lt; 2 &gt; 0")));
    // Link values are escaped: the address holds no blank or bracket and
    // reads back whole.
    const QStringList enlaces = Enlaces(p);
    // The test expects exactly two voucher links on this page. The _VER_ASIENTO link is not
    // counted.
    ASSERT_EQ(enlaces.size(), 2);
    // A blank becomes ~20 and '>' becomes ~3E, the hexadecimal codes of those characters. The
    // address then holds no character that would end an unquoted HREF.
    EXPECT_EQ(enlaces[0], QStringLiteral("_TC_F~20C_SUCURSAL_00~201_NUMERO_0000~3E002_LETRA_A_CUENTA_PROV~20009"));
    const auto e = LeerEnlace(enlaces[0]);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->tc, QStringLiteral("F C"));
    EXPECT_EQ(e->numero, QStringLiteral("0000>002"));
    EXPECT_EQ(e->cuenta, QStringLiteral("PROV 009"));
    // The entry link carries the escaped account as well.
    EXPECT_TRUE(p.contains(QStringLiteral("_LETRA_A_CUENTA_PROV~20009> [VER ASIENTO]")));
}

// ---- Sections ----------------------------------------------------------------------------

TEST_F(PaginaComprobanteTest, SeccionesSoloConFilas) {
    // FC 0001-00000012 A opened under another account: no applications; the receipt
    // reports only for OC in any letter case.
    const QString p = Pagina(PaginaComprobante::Comprobante, QStringLiteral("FC"), QStringLiteral("0001"),
                             QStringLiteral("00000012"), QStringLiteral("A"), true, QStringLiteral("OTRA"));
    EXPECT_TRUE(p.contains(QStringLiteral("<B>INSUMOS</B>")));
    EXPECT_FALSE(p.contains(QStringLiteral("COMPROBANTES")));
    // The receipt reports section depends on the type being OC regardless of letter case, so "oc"
    // and "Oc" both give it.
    for (const QString& tc : {QStringLiteral("oc"), QStringLiteral("Oc")}) {
        const QString q = Pagina(PaginaComprobante::Orden, tc, QStringLiteral("0001"), QStringLiteral("00000103"),
                                 QStringLiteral("A"), false, QStringLiteral("PROV001"));
        EXPECT_TRUE(q.contains(QStringLiteral("INFORMES DE RECEPCION"))) << tc.toStdString();
    }
    // Each stock voucher once, from its row with SECUENCIA 1 (205X has rows 1 and 2).
    const QString dos = Pagina(PaginaComprobante::Orden, QStringLiteral("OC"), QStringLiteral("0001"),
                               QStringLiteral("00000105"), QStringLiteral("A"), false, QStringLiteral("PROV003"));
    EXPECT_EQ(dos.count(QStringLiteral(">IR 000100000204X</TD>")), 1);
    EXPECT_EQ(dos.count(QStringLiteral(">IR 000100000205X</TD>")), 1);
    // With a trailing blank the type is still padded to 'OC  ', so the header is found and
    // "Sr/s.:" appears. The receipt section is not written for it.
    const QString r = Pagina(PaginaComprobante::Orden, QStringLiteral("OC "), QStringLiteral("0001"),
                             QStringLiteral("00000103"), QStringLiteral("A"), false, QStringLiteral("PROV001"));
    EXPECT_TRUE(r.contains(QStringLiteral("Sr/s.:")));
    EXPECT_FALSE(r.contains(QStringLiteral("INFORMES DE RECEPCION")));
    // A voucher without lines of any kind goes from the party block to the totals.
    Ejecutar(QStringLiteral("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, NOMBRE, FECHA) VALUES ('NCC', "
                            "'000900000003A', 'PROV001', 'Sin líneas', '01/03/2024')"));
    const QString s = Pagina(PaginaComprobante::Comprobante, QStringLiteral("NCC"), QStringLiteral("0009"),
                             QStringLiteral("00000003"), QStringLiteral("A"), false, QStringLiteral("PROV001"));
    const QStringList lineas = s.split(QStringLiteral("\r\n"));
    // This is the first "</TABLE>" line. The ASSERT rules out -1, which would make the indexes
    // below wrong.
    const qsizetype fin = lineas.indexOf(QStringLiteral("</TABLE>"));
    ASSERT_GT(fin, 0);
    EXPECT_TRUE(lineas[fin + 1].startsWith(QStringLiteral("</table></table><br><hr HEIGHT=3 NOSHADE>")));
    // Three lines after the totals opening comes the footer with the entry link. No line section
    // was written in between.
    EXPECT_TRUE(lineas[fin + 4].startsWith(QStringLiteral("<br> <HR NOSHADE> <font size=2 FACE=' Tahoma '")));
}

// Minutes are turned into hours with two decimals, rounded: 100 / 60 = 1.666... gives "1,67". A
// fractional minute count does not change the result, since 90.5 gives "1,50" just as 90 does. A
// null value gives an empty string, which is the empty cell seen on the sale page.
TEST_F(PaginaComprobanteTest, HorasDesdeMinutos) {
    struct Caso {
        QVariant minutos;
        const char* esperado;
    };
    const Caso casos[] = {{90, "1,50"}, {45, "0,75"}, {100, "1,67"}, {0, "0,00"}, {90.5, "1,50"}, {QVariant(), ""}};
    for (const Caso& c : casos) EXPECT_EQ(PaginaComprobante::Horas(c.minutos), QString::fromLatin1(c.esperado));
}

// The codes A, B and M are matched in any letter case. Any other code is returned as it is, "I"
// for example, and a null value gives an empty string.
TEST_F(PaginaComprobanteTest, PalabrasDeAccion) {
    const std::pair<QVariant, const char*> casos[] = {{"A", "ALTA"}, {"b", "BAJA"}, {"m", "MODIFICACION"},
                                                      {"I", "I"},    {QVariant(), ""}};
    for (const auto& [codigo, palabra] : casos) EXPECT_EQ(detalle::PalabraAccion(codigo), QString::fromLatin1(palabra));
}

// ---- Links -------------------------------------------------------------------------------

TEST_F(PaginaComprobanteTest, EnlacesDeComprobantesRelacionadosAbrenSuPagina) {
    // From the purchase invoice: the order it applies, with the window's account; the
    // link opens that order's own page.
    const QString f = Pagina(PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0003"),
                             QStringLiteral("00004512"), QStringLiteral("A"), false, QStringLiteral("PROV001"));
    // Both cells of the applied order's row link to it, so two links come out equal.
    const QStringList ef = Enlaces(f);
    ASSERT_EQ(ef.size(), 2);  // both cells of the row
    EXPECT_EQ(ef[0], QStringLiteral("_TC_OC_SUCURSAL_0001_NUMERO_00000103_LETRA_A_CUENTA_PROV001"));
    EXPECT_EQ(ef[1], ef[0]);
    const auto a = LeerEnlace(ef[0]);
    ASSERT_TRUE(a);
    // Following a link means reading its values with LeerEnlace and opening that page in the
    // voucher window. The order found this way shows the order's applications.
    const QString oc = Pagina(PaginaComprobante::Comprobante, a->tc, a->sucursal, a->numero, a->letra, false, a->cuenta);
    EXPECT_TRUE(oc.contains(QStringLiteral("Orden de Compra - 000100000103 A")));
    EXPECT_TRUE(oc.contains(QStringLiteral("COMPROBANTES QUE APLICAN A OC 000100000103 A")));
    // From the order: the invoice that applies it (with the account) and its receipt
    // report (without); the invoice's link leads back to the invoice's page.
    const QString o = Pagina(PaginaComprobante::Orden, QStringLiteral("OC"), QStringLiteral("0001"),
                             QStringLiteral("00000103"), QStringLiteral("A"), false, QStringLiteral("PROV001"));
    const QStringList eo = Enlaces(o);
    // From the order page, the third link is the receipt report. It has no _CUENTA_ part, so
    // LeerEnlace would give it an empty account.
    ASSERT_EQ(eo.size(), 3);
    EXPECT_EQ(eo[0], QStringLiteral("_TC_FCC_SUCURSAL_0003_NUMERO_00004512_LETRA_A_CUENTA_PROV001"));
    EXPECT_EQ(eo[2], QStringLiteral("_TC_IR_SUCURSAL_0001_NUMERO_00000203_LETRA_X"));
    const auto b = LeerEnlace(eo[0]);
    ASSERT_TRUE(b);
    // The page reached through the invoice link must match, byte for byte, the page opened
    // directly with the same key and account.
    Pagina(PaginaComprobante::Comprobante, b->tc, b->sucursal, b->numero, b->letra, false, b->cuenta);
    const QByteArray desdeEnlace = bytes_;
    Pagina(PaginaComprobante::Comprobante, QStringLiteral("FCC"), QStringLiteral("0003"), QStringLiteral("00004512"),
           QStringLiteral("A"), false, QStringLiteral("PROV001"));
    EXPECT_EQ(desdeEnlace, bytes_);
    // A sale: the collection that applies it carries the sale window's account.
    const QString v = Pagina(PaginaComprobante::Comprobante, QStringLiteral("FC"), QStringLiteral("0001"),
                             QStringLiteral("00000012"), QStringLiteral("A"), true, QStringLiteral("CLI001"));
    EXPECT_TRUE(v.contains(QStringLiteral("COMPROBANTES QUE APLICAN A FC 000100000012 A")));
    // The applying collection (CB) is linked with the sale window's account, CLI001.
    EXPECT_TRUE(Enlaces(v).contains(QStringLiteral("_TC_CB_SUCURSAL_0001_NUMERO_00000033_LETRA_X_CUENTA_CLI001")));
}

// ---- Failures -------------------------------------------------------------------------

TEST_F(PaginaComprobanteTest, UnaConsultaQueFallaVaAlCuadroDeGenerar) {
    // Dropping the tasks table makes the tasks query fail. The sections before it and after it
    // still have their data.
    Ejecutar(QStringLiteral("DROP TABLE C_MV_CPTETAREAS"));
    // Each run uses its own scripted dialogs, so the answer given to the Generar box differs
    // between runs and the fixture's guion_ is not used.
    const auto generar = [&](int respuesta) {
        plataforma::GuionDialogos guion;  // answers every box with `respuesta`
        for (int i = 0; i < 8; ++i) guion->ResponderMensaje(respuesta);
        PaginaComprobante p(PaginaComprobante::Orden, QStringLiteral("OC"), QStringLiteral("0001"), QStringLiteral("00000103"),
                            QStringLiteral("A"), false, QStringLiteral("PROV001"));
        // A minimal header is enough, because only the sections after the header are checked.
        p.Generar(Ruta(QStringLiteral("fallo.htm")), QStringLiteral("<HTML><BODY>"));
        int generarBoxes = 0;
        for (const auto& d : guion->mostrados)
            if (d.titulo.endsWith(QStringLiteral(" - Generar"))) ++generarBoxes;
        // Exactly one box titled "... - Generar" shows that a failing query asks once and does not
        // ask again for later sections.
        EXPECT_EQ(generarBoxes, 1);
        return texto1252::Decodificar(soporte::LeerArchivo(Ruta(QStringLiteral("fallo.htm"))));
    };
    // Continue: the tasks are left out, the rest of the page is written.
    const QString seguir = generar(plataforma::vbIgnore);
    EXPECT_FALSE(seguir.contains(QStringLiteral("<B>TAREAS</B>")));
    EXPECT_TRUE(seguir.contains(QStringLiteral("<B>OBSERVACIONES</B>")));
    EXPECT_TRUE(seguir.contains(QStringLiteral("[VER ASIENTO]")));
    // Leave: the page ends after what was written before the failure.
    const QString salir = generar(plataforma::vbAbort);
    EXPECT_TRUE(salir.contains(QStringLiteral("<B>INSUMOS</B>")));
    EXPECT_FALSE(salir.contains(QStringLiteral("<B>OBSERVACIONES</B>")));
    EXPECT_FALSE(salir.contains(QStringLiteral("[VER ASIENTO]")));
}

// ---- In the voucher window -----------------------------------------------------------

namespace {

// The window tests run the real detail windows on top of the page fixture, inside the
// application's event loop.
class VentanaComprobante : public PaginaComprobanteTest {
protected:
    void SetUp() override {
        // The web engine flags must be in the environment before base SetUp starts the
        // application, because Chromium reads them when it first starts.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        PaginaComprobanteTest::SetUp();
    }
    void TearDown() override {
        // QPointer turns to null if a window has already been deleted along with another one, and
        // deleting a null pointer does nothing, so no window is deleted twice.
        std::vector<QPointer<QWidget>> abiertas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<detalle::MarcoDetalle*>(w)) abiertas.emplace_back(w);
        for (auto& w : abiertas) delete w.data();
        // Processing events lets pending deletions and window events finish before the database
        // instances are released.
        QApplication::processEvents();
        PaginaComprobanteTest::TearDown();
    }
    // Only visible voucher windows are counted, so a window that was created but not shown does
    // not change the count.
    static std::vector<FrmControlDiferenciasCBTEDetalle*> Ventanas() {
        std::vector<FrmControlDiferenciasCBTEDetalle*> v;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* x = qobject_cast<FrmControlDiferenciasCBTEDetalle*>(w); x && x->isVisible()) v.push_back(x);
        return v;
    }
    // Polls the condition, handling events for up to 20 ms at a time, until it holds or the
    // deadline passes. It returns false on timeout so the caller can ASSERT on the result.
    template <typename F>
    static bool Esperar(F condicion, int ms = 30000) {
        QDeadlineTimer limite(ms);
        while (!condicion()) {
            if (limite.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

}  // namespace

TEST_F(VentanaComprobante, ElEnlaceDeUnComprobanteRelacionadoAbreSuPagina) {
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    // Mostrar writes the page for this key, so RutaPagina can be read right after it.
    v->Mostrar(QStringLiteral("FCC"), QStringLiteral("0003"), QStringLiteral("00004512"), QStringLiteral("A"), false,
               QStringLiteral("PROV001"));
    v->show();
    const QString ruta = v->RutaPagina();
    const QString pagina = texto1252::Decodificar(soporte::LeerArchivo(ruta));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Factura de Compra - 000300004512 A")));
    const QStringList enlaces = Enlaces(pagina);
    ASSERT_FALSE(enlaces.isEmpty());
    // The browser hands the window the link resolved against the page's folder.
    const QUrl direccion = QUrl::fromLocalFile(ruta).resolved(QUrl(enlaces[0]));
    // false means the view does not follow the link itself. The window opens the linked voucher
    // elsewhere.
    EXPECT_FALSE(v->Pagina()->DecidirNavegacion(direccion));
    // The second window appears only after events are processed, so the test waits for it instead
    // of checking at once.
    ASSERT_TRUE(Esperar([] { return Ventanas().size() == 2; }));
    FrmControlDiferenciasCBTEDetalle* nueva = nullptr;
    for (auto* w : Ventanas())
        if (w != v) nueva = w;
    ASSERT_TRUE(nueva);
    // The new window's title gives the type followed by the key without separators.
    EXPECT_EQ(nueva->windowTitle(), QStringLiteral("Detalle del Comprobante OC 000100000103A"));
    const QString otra = texto1252::Decodificar(soporte::LeerArchivo(nueva->RutaPagina()));
    EXPECT_TRUE(otra.contains(QStringLiteral("Orden de Compra - 000100000103 A")));
    EXPECT_TRUE(otra.contains(QStringLiteral("COMPROBANTES QUE APLICAN A OC 000100000103 A")));
    EXPECT_TRUE(guion_->mostrados.empty());
}

TEST_F(VentanaComprobante, LaVentanaDeLaOrdenEscribeLaPaginaDeLaOrden) {
    // The old TEMP value is saved only when it was set. That decides below whether TEMP is
    // restored or removed.
    const std::optional<QByteArray> temp =
        qEnvironmentVariableIsSet("TEMP") ? std::optional<QByteArray>(qgetenv("TEMP")) : std::nullopt;
    QDir().mkpath(Ruta(QStringLiteral("temp")));
    // TEMP points at a folder inside the test folder, so anything the window writes under TEMP
    // stays in the test folder.
    qputenv("TEMP", QFile::encodeName(Ruta(QStringLiteral("temp"))));
    FrmKaldoDetalle* w = FrmKaldoDetalle::Instancia();
    w->Mostrar(QStringLiteral("OC"), QStringLiteral("0001"), QStringLiteral("00000103"), QStringLiteral("A"), false,
               QStringLiteral("PROV001"));
    // The page is read before Liberar, while the window that wrote it still exists.
    bytes_ = soporte::LeerArchivo(w->RutaPagina());
    FrmKaldoDetalle::Liberar();
    if (temp) qputenv("TEMP", *temp);
    else qunsetenv("TEMP");
    // The same page as the order's page written alone, head of the list page's class included.
    CompararGolden(QStringLiteral("orden_OC_000100000103A.htm"));
    EXPECT_TRUE(guion_->mostrados.empty());
}
