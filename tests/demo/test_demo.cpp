// The demo databases: built from the scripts on fresh files, read with the
// statements the program itself sends.
#include "demo/demo.h"
#include "support/soporte.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

using soporte::AbrirEmbebida;

// The pending-order list statement of the main window with every filter empty.
const QString kListaPendientes = QStringLiteral(
    "Select top 1000 fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario from CO_OC_RecibidasPendienteFac2 "
    " where tc='OC' AND NOT IDCOMPROBANTE LIKE '9990%'   GROUP BY fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, "
    "usuario  order by FECHA,tc,idcomprobante,cuenta,nombre,usuario desc");

// Runs the statement and collects the named column from every row in order, trimmed of surrounding
// blanks so padded text columns compare with plain literals. A statement that yields no rows gives
// an empty list.
QStringList Columna(const ado::ConnectionPtr& cn, const QString& sql, const QString& campo) {
    QStringList r;
    auto rs = cn->Execute(sql);
    while (!rs->Eof()) {
        r << rs->Value(campo).toString().trimmed();
        rs->MoveNext();
    }
    return r;
}

// Counts rows by wrapping the statement as a derived table named X, so the statement must be valid
// as a subquery. Because it counts what the statement returns, a TOP limit inside it caps the
// count: kListaPendientes on 1234 pending orders still counts 1000.
long Contar(const ado::ConnectionPtr& cn, const QString& sql) {
    auto rs = cn->Execute(QStringLiteral("SELECT COUNT(*) AS N FROM (") + sql + QStringLiteral(") X"));
    return rs->Value(QStringLiteral("N")).toLongLong();
}

// The apply dialog's transaction: order OC sucursal/numero/letra of `cuenta` applied
// to the supplier invoice `factura` (13 characters).
void Aplicar(const ado::ConnectionPtr& cn, const QString& cuenta, const QString& suc, const QString& nro,
             const QString& let, const QString& factura) {
    // Splits the 13-character invoice id into its parts, four characters, eight characters and one
    // letter. For "000500000877A" this gives s="0005", n="00000877", l="A".
    const QString s = factura.left(4), n = factura.mid(4, 8), l = factura.mid(12, 1);
    // Joins three statements into one batch with CRLF separators. The batch inserts the
    // application with only the component parts, marks with the invoice number every IR row whose
    // origin is the order id suc+nro+let, and logs a manual action 'M' on the order. The commit is
    // sent as a separate statement afterwards.
    const QString lote =
        QStringLiteral("BEGIN TRANSACTION\r\n") +
        QStringLiteral("INSERT INTO MV_APLICACION (CUENTA,TC,SUCURSAL,NUMERO,LETRA,TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,"
                       "LETRA_ORIGEN) VALUES ('%1','FCC','%2','%3','%4','OC','%5','%6','%7')")
            .arg(cuenta, s, n, l, suc, nro, let) +
        QStringLiteral("\r\nUPDATE V_MV_STOCK SET nroFCC='%1' WHERE TC='IR' AND TC_ORIGEN='OC' AND IdComprobante_Origen='%2'")
            .arg(factura, suc + nro + let) +
        QStringLiteral("\r\nINSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,USUARIO,PC,"
                       "SYSTEMUSER) VALUES ('OC','%1',0,'M','15/03/2024 10:30:00','operador','PC-PRUEBA','Aplicación manual "
                       "de Factura Nro: %2')")
            .arg(suc + nro + let, factura);
    // The batch result is not read. Success is judged only by the connection's error collection.
    cn->Execute(lote);
    // A failed ASSERT returns from this helper alone, before the COMMIT below is sent. The calling
    // test carries on and fails on its own checks.
    ASSERT_EQ(cn->errors().Count(), 0);
    // Runs only after the batch left no errors. It closes the transaction that the batch opened.
    cn->Execute(QStringLiteral("COMMIT TRANSACTION"));
}

// Gives every test a freshly built demo database inside the test's folder, plus an open connection
// to it. Tests may close and replace cn_, and TearDown copes with that.
class BaseDemo : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        // The base SetUp runs first so that Ruta can resolve paths inside the test's folder before
        // the file is created.
        soporte::PruebaConCarpeta::SetUp();
        archivo_ = Ruta(QStringLiteral("DEMO.sqlite"));
        const QString e = demo::CrearBaseDemo(archivo_);
        // CrearBaseDemo reports failure as text, empty on success. The text goes into the message
        // so a broken script shows why.
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
        // Opens the connection only after creation succeeded. A failed ASSERT above leaves cn_
        // empty.
        cn_ = AbrirEmbebida(archivo_);
    }
    void TearDown() override {
        // cn_ may be empty if SetUp stopped early or a test reset it, so Close is called only on a
        // live connection before the folder is torn down.
        if (cn_) cn_->Close();
        cn_.reset();
        soporte::PruebaConCarpeta::TearDown();
    }
    // Path of the demo file, kept so a test can build the database again on the same file.
    QString archivo_;
    // Connection shared by the test body and TearDown. Owned through the smart pointer and
    // released in TearDown.
    ado::ConnectionPtr cn_;
};

// Checks the script list from demo::Scripts and the lookup by name through demo::Script.
TEST(ScriptsDemo, VanEnOrdenYEstanEnLosRecursos) {
    const QStringList s = demo::Scripts();
    // At least three scripts are expected. One must start with "01_" and one is "90_datos.sql",
    // checked below.
    ASSERT_GE(s.size(), 3);
    QStringList ordenados = s;
    ordenados.sort();
    // The list must already be in sorted order, because the names carry their run order as a
    // numeric prefix.
    EXPECT_EQ(s, ordenados);
    EXPECT_TRUE(s.first().startsWith(QLatin1String("01_")));
    EXPECT_TRUE(s.contains(QStringLiteral("90_datos.sql")));
    // Each listed script must have text other than blanks.
    for (const QString& n : s) EXPECT_FALSE(demo::Script(n).trimmed().isEmpty()) << n.toStdString();
    // An unknown name yields an empty string rather than an error.
    EXPECT_TRUE(demo::Script(QStringLiteral("no_existe.sql")).isEmpty());
}

// The scripts are the server's own text: nothing of the embedded engine's dialect.
TEST(ScriptsDemo, EstanEscritosParaElServidor) {
    const char* ajenos[] = {"||", "AUTOINCREMENT", "GENERATED", "COLLATE", "PRAGMA", "INTEGER PRIMARY KEY", "TEXT NULL",
                            "strftime", "ifnull(", "IF NOT EXISTS"};
    QStringList todos = demo::Scripts();
    // The statistics script is not in the ordered list, so it is added here to be checked as well.
    todos << QStringLiteral("estadisticas.sql");
    for (const QString& n : todos) {
        const QString texto = demo::Script(n);
        EXPECT_FALSE(texto.isEmpty()) << n.toStdString();
        for (const char* a : ajenos)
            EXPECT_FALSE(texto.contains(QLatin1String(a), Qt::CaseInsensitive)) << n.toStdString() << ": " << a;
    }
}

// Rebuilding over a file that already holds the demo must give the same data, not a second copy
// appended to it.
TEST_F(BaseDemo, SeCreaDeNuevoSobreUnArchivoExistente) {
    // The open connection is closed and dropped first, so that nothing holds the file while it is
    // recreated.
    cn_->Close();
    cn_.reset();
    ASSERT_TRUE(demo::CrearBaseDemo(archivo_).isEmpty());
    cn_ = AbrirEmbebida(archivo_);
    // Eight is the same OC count as a fresh build in TablasYCantidadesDeFilas, so no rows were
    // duplicated.
    EXPECT_EQ(Contar(cn_, "SELECT * FROM C_MV_CPTE WHERE TC='OC'"), 8);
}

// Each statement is paired with its expected row count in the fresh demo. The zero-row tables are
// listed too, so the test requires that they exist and start empty.
TEST_F(BaseDemo, TablasYCantidadesDeFilas) {
    struct Caso {
        const char* sql;
        long filas;
    } casos[] = {
        {"SELECT * FROM TA_USUARIOS", 3},
        {"SELECT * FROM MV_EJERCICIOS", 2},
        {"SELECT * FROM C_MV_CPTE WHERE TC='OC'", 8},
        {"SELECT * FROM C_MV_CPTE WHERE TC='FCC'", 5},
        {"SELECT * FROM V_MV_STOCK WHERE TC='IR'", 13},
        {"SELECT * FROM MV_APLICACION", 22},
        {"SELECT * FROM MV_APLICACION WHERE TC='FCC'", 2},
        {"SELECT * FROM MA_CUENTAS WHERE TipoCuenta='P'", 5},
        {"SELECT * FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0", 4},
        {"SELECT * FROM C_MV_CPTE WHERE TC='OC' AND BLOQUEADO=1", 1},
        {"SELECT * FROM Control_Acceso", 0},
        {"SELECT * FROM AUX_ERR", 0},
        {"SELECT * FROM V_MV_FALTANTES", 0},
    };
    // Each failing case prints its statement, so one run reports every wrong table.
    for (const Caso& c : casos) EXPECT_EQ(Contar(cn_, c.sql), c.filas) << c.sql;
}

// kListaPendientes orders by FECHA first, so the ids and names come in date order, and the two
// lists line up row by row.
TEST_F(BaseDemo, LaListaDePendientesMuestraLasOrdenesRecibidasSinFactura) {
    EXPECT_EQ(Columna(cn_, kListaPendientes, "IDCOMPROBANTE"),
              (QStringList{"000100000101A", "000100000102A", "000100000105A", "000200000015A"}));
    EXPECT_EQ(Columna(cn_, kListaPendientes, "nombre"),
              (QStringList{"Distribuidora del Sur S.A.", "O'Brien Hnos.", "Aceros Patagónicos S.R.L.", "Pinturerías Núñez"}));
    // The view itself also yields the internal office's order; the applied, the
    // unreceived and the annulled orders are not in it.
    const QStringList vista =
        Columna(cn_, "SELECT IDCOMPROBANTE FROM CO_OC_RecibidasPendienteFac2 ORDER BY IDCOMPROBANTE", "IDCOMPROBANTE");
    // The view ordered by id adds 999000000001A. The list leaves it out through its NOT
    // IDCOMPROBANTE LIKE '9990%' filter.
    EXPECT_EQ(vista, (QStringList{"000100000101A", "000100000102A", "000100000105A", "000200000015A", "999000000001A"}));
}

// The first row is the earliest pending order by date, 000100000101A from the list above.
TEST_F(BaseDemo, LaFilaDeLaListaTraeFechaImporteYUsuario) {
    auto rs = cn_->Execute(kListaPendientes);
    ASSERT_FALSE(rs->Eof());
    // The date column must come back as a value that converts to a QDate, not as text in some
    // format.
    EXPECT_EQ(rs->Value("fecha").toDate(), QDate(2024, 2, 5));
    EXPECT_EQ(rs->Value("TC").toString(), "OC");
    EXPECT_EQ(rs->Value("cuenta").toString(), "PROV001");
    EXPECT_DOUBLE_EQ(rs->Value("importe").toDouble(), 140360.0);
    EXPECT_EQ(rs->Value("usuario").toString(), "operador");
}

// Applies order 0001-00000102-A of PROV002 to invoice 0005-00000877-A, through the same batch the
// apply dialog sends.
TEST_F(BaseDemo, AplicarUnaOrdenLaSacaDeLaLista) {
    Aplicar(cn_, "PROV002", "0001", "00000102", "A", "000500000877A");
    // Only 102 drops out of the list; the other pending orders remain, in date order.
    EXPECT_EQ(Columna(cn_, kListaPendientes, "IDCOMPROBANTE"),
              (QStringList{"000100000101A", "000100000105A", "000200000015A"}));
    // The application is found as the apply dialog and the detail pages look for it.
    auto rs = cn_->Execute(
        "SELECT TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN FROM MV_APLICACION WHERE TC='FCC' AND "
        "IDCOMPROBANTE='000500000877A' AND CUENTA='PROV002'");
    // The insert set only the sucursal, numero and letra parts. Finding the row by IDCOMPROBANTE
    // and IDCOMPROBANTE_ORIGEN requires the database to compose those ids from the parts.
    ASSERT_FALSE(rs->Eof());
    // The origin type is trimmed before it is compared, so padding in the stored value does not
    // matter.
    EXPECT_EQ(rs->Value("TCO_ORIGEN").toString().trimmed(), "OC");
    EXPECT_EQ(rs->Value("IDCOMPROBANTE_ORIGEN").toString(), "000100000102A");
    // Exactly one IR row of order 102 took the invoice number from the UPDATE in the batch.
    EXPECT_EQ(Contar(cn_, "SELECT * FROM V_MV_STOCK WHERE TC='IR' AND nroFCC='000500000877A'"), 1);
    // The action log holds one 'M' entry for the order, written by the third statement of the
    // batch.
    EXPECT_EQ(Contar(cn_, "SELECT * FROM V_MV_CPTEACCIONES WHERE TC='OC' AND IDCOMPROBANTE='000100000102A' AND "
                          "TIPO_ACCION='M'"),
              1);
}

// Order 105 has more than one receipt row. The single UPDATE marks all of them, three in the demo,
// and one application is enough to remove the order from the list.
TEST_F(BaseDemo, UnaOrdenConDosRecepcionesSaleDeLaListaConUnaSolaAplicacion) {
    Aplicar(cn_, "PROV003", "0001", "00000105", "A", "001200012345A");
    EXPECT_EQ(Contar(cn_, "SELECT * FROM V_MV_STOCK WHERE TC='IR' AND nroFCC='001200012345A'"), 3);
    EXPECT_FALSE(Columna(cn_, kListaPendientes, "IDCOMPROBANTE").contains("000100000105A"));
}

TEST_F(BaseDemo, LaFacturaYaAplicadaSeEncuentraPorProveedor) {
    // The invoice check and the existing-application check of the apply dialog.
    EXPECT_EQ(Contar(cn_, "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND IDCOMPROBANTE='000300004530A' "
                          "AND CUENTA='PROV001'"),
              1);
    // The same invoice under another supplier is not found, so the invoice check matches on the
    // supplier as well as the id.
    EXPECT_EQ(Contar(cn_, "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND IDCOMPROBANTE='000300004530A' "
                          "AND CUENTA='PROV002'"),
              0);
    // The letter goes in as typed; the ids compare without regard to case, as the
    // invoice check on C_MV_CPTE does.
    for (const char* id : {"000300004512A", "000300004512a"}) {
        // Both spellings of the letter must find the same application, because ids compare without
        // regard to case.
        auto rs = cn_->Execute(QStringLiteral("SELECT TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN FROM MV_APLICACION "
                                              "WHERE TC='FCC' AND IDCOMPROBANTE='") +
                               id + "' AND CUENTA='PROV001'");
        // Stops on the first spelling that finds nothing and names it in the message.
        ASSERT_FALSE(rs->Eof()) << id;
        EXPECT_EQ(rs->Value("IDCOMPROBANTE_ORIGEN").toString(), "000100000103A");
    }
    // The lowercase id also matches the invoice row in C_MV_CPTE.
    EXPECT_EQ(Contar(cn_, "SELECT * FROM C_MV_CPTE WHERE TC='FCC' AND IDCOMPROBANTE='000300004512a' AND CUENTA='PROV001'"), 1);
}

TEST_F(BaseDemo, ConfiguracionUsuariosYEjercicio) {
    auto cfg = [&](const char* clave) {
        auto rs = cn_->Execute(QStringLiteral("SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = '") +
                               clave + "'");
        return rs->Eof() ? QStringLiteral("<none>") : rs->Value("VALOR").toString();
    };
    // The row limit, period and company name the main window reads at start-up.
    EXPECT_EQ(cfg("Top_Default"), "1000");
    EXPECT_EQ(cfg("PERIODO"), "2024");
    EXPECT_EQ(cfg("NOMBRE"), "Ferretería Industrial del Centro S.A.");
    // CFondo is expected to be absent from the demo configuration.
    EXPECT_EQ(cfg("CFondo"), "<none>");

    // Looks up a user with the statement the program uses and returns the Administrador flag as an
    // integer. An unknown user returns -1, so "not found" differs from "not an administrator" (0).
    auto admin = [&](const char* usuario) {
        auto rs = cn_->Execute(QStringLiteral("SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='") +
                               usuario + "' ");
        return rs->Eof() ? -1 : rs->Value("Administrador").toString().toInt();
    };
    EXPECT_EQ(admin("admin"), 1);
    EXPECT_EQ(admin("sa"), 1);
    EXPECT_EQ(admin("operador"), 0);
    // Upper-case OPERADOR finds the lowercase operador row, because text compares without regard
    // to case.
    EXPECT_EQ(admin("OPERADOR"), 0);
    // No row exists for this user, so the lookup yields -1.
    EXPECT_EQ(admin("nadie"), -1);
    // Text columns compare without regard to case or trailing blanks.
    EXPECT_EQ(Contar(cn_, "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'OPERADOR  '"), 1);

    // Column names with blanks need brackets and are aliased. The period must cover the whole of
    // 2024.
    auto rs = cn_->Execute(
        "select [FECHA DESDE] as FECHADESDE, [FECHA HASTA] as FECHAHASTA from MV_EJERCICIOS where periodo='2024'");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Value("FECHADESDE").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(rs->Value("FECHAHASTA").toDate(), QDate(2024, 12, 31));
}

// Each case gives a base table, its SS_ restricted view and a WHERE clause that picks a
// confidential row.
TEST_F(BaseDemo, LasVistasRestringidasOcultanLoConfidencial) {
    struct Caso {
        const char* base;
        const char* restringida;
        const char* confidencial;
    } casos[] = {
        {"SELECT * FROM MA_CUENTAS", "SELECT * FROM SS_MA_CUENTAS", "Codigo='5210101'"},
        {"SELECT * FROM MV_ASIENTOS", "SELECT * FROM SS_MV_ASIENTOS", "CUENTA='5210101'"},
        {"SELECT * FROM V_TA_DEPOSITO", "SELECT * FROM SS_V_TA_DEPOSITO", "IDDEPOSITO='99'"},
        {"SELECT * FROM V_TA_CAJAS", "SELECT * FROM SS_V_TA_CAJAS", "IDCAJAS=2"},
        {"SELECT * FROM AC_CUENTASDIARIO", "SELECT * FROM SS_AC_CUENTASDIARIO", "CUENTA='5210101'"},
        {"SELECT * FROM AC_CUENTASDIARIO_CCOSTO", "SELECT * FROM SS_AC_CUENTAS_DIARIO_CCOSTO", "CUENTA='5210101'"},
    };
    // The clause is appended as " WHERE ..." to both the base statement and the restricted one.
    for (const Caso& c : casos) {
        const QString donde = QStringLiteral(" WHERE ") + c.confidencial;
        EXPECT_GT(Contar(cn_, QString(c.base) + donde), 0) << c.base;
        // The restricted view must not return the confidential row.
        EXPECT_EQ(Contar(cn_, QString(c.restringida) + donde), 0) << c.restringida;
        // The restricted view must still return rows, so the zero above is not just an empty view.
        EXPECT_GT(Contar(cn_, c.restringida), 0) << c.restringida;
    }
}

// Statements of the detail pages, lookups and printing, run on the demo: each must
// run and find the sample rows.
TEST_F(BaseDemo, LasConsultasDelSistemaEncuentranLosDatosDeEjemplo) {
    // Many literals are padded with trailing blanks ('OC  ', 'FC  ', 'LETRA=\'X   \''). They match
    // only because text compares without regard to trailing blanks. Some statements also use the
    // server's with(nolock), TOP, isnull and bracketed names, which the embedded database must
    // accept.
    const char* sentencias[] = {
        // order detail: title, purchase header, applied and applying vouchers, receipts, history
        "SELECT DESCRIPCION FROM TA_COMPROBANTES WHERE CODIGO='OC'",
        "SELECT NOMBRE, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
        "c_mv_cpte.comentarios,c_mv_cpte.OBSERVACIONES, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto, unegocio, "
        "V_TA_UnidadNegocio.descripcion as unegociodescripcion, importe, c_mv_Cpte.importe_s_iva, "
        "c_mv_Cpte.porcdescuento1, c_mv_Cpte.impdescuento1 , c_mv_Cpte.porcdescuento2, c_mv_Cpte.impdescuento2 , "
        "c_mv_Cpte.porcdescuento3, c_mv_Cpte.impdescuento3, c_mv_Cpte.porcdescuento4, c_mv_Cpte.impdescuento4, "
        "c_mv_Cpte.ImporteImpuestosInternos, C_MV_Cpte.AlicIva,C_MV_Cpte.AlicIva2,   "
        "c_mv_Cpte.ImporteIva,c_mv_cpte.AlicIvaRec, c_mv_Cpte.ImporteIvaRec,c_mv_Cpte.ImporteIva2 FROM C_MV_Cpte LEFT "
        "OUTER JOIN MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER JOIN V_TA_UnidadNegocio ON "
        "C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo WHERE  TC='OC  ' and idcomprobante='000100000101A'",
        "SELECT NOMBRE, v_mv_cpte.DOMICILIO, v_mv_cpte.LOCALIDAD,CUENTA,IDCOMPLEMENTO, CODIGOPOSTAL, FECHA, "
        "v_mv_cpte.observaciones,v_mv_cpte.comentarios, v_mv_cpte.TELEFONO, MATRICULA,MODELO,SERIE, "
        "FECHAESTINICIO,FECHAESTFIN, ma_cuentasadic.contacto, unegocio, V_TA_UnidadNegocio.descripcion as "
        "unegociodescripcion,ANULADA,v_mv_cpte.IdVendedor, v_mv_cpte.IDCOND_CPRA_VTA, "
        "importe,v_mv_cpte.cotizacion, V_MV_Cpte.importe_s_iva, V_MV_Cpte.AlicIva,V_MV_Cpte.AlicIva2,"
        "V_MV_Cpte.AlicIva3,V_MV_Cpte.AlicIva4, V_MV_Cpte.ImporteIva,v_mv_cpte.AlicIvaRec, "
        "V_MV_Cpte.ImporteIvaRec,V_MV_Cpte.ImporteIva2,V_MV_Cpte.ImpIVA3,V_MV_Cpte.ImpIVA4,v_mv_cpte.MONEDA,"
        "RETIVA_IMPORTE,RETGAN_IMPORTE,RETIBR_IMPORTE FROM V_MV_Cpte  with(nolock) LEFT OUTER JOIN MA_CUENTASADIC ON "
        "V_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER JOIN V_TA_UnidadNegocio ON V_MV_Cpte.UNEGOCIO = "
        "V_TA_UnidadNegocio.Codigo WHERE V_MV_Cpte.TC='FC  ' and V_MV_Cpte.idcomprobante='000100000012A'",
        "SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL from C_mv_CPTEInsumos WHERE TC='OC  ' and "
        "IDCOMPROBANTE='000100000101A'",
        "SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL,IMPORTEDTO from V_MV_CPTEInsumos  with(nolock) "
        "WHERE TC='FC  ' and IDCOMPROBANTE='000100000012A'",
        "SELECT IDTAREA,DESCRIPCION,HORAS,VALORHORA,TOTAL from V_MV_CPTETareas WHERE TC='FC  ' and "
        "IDCOMPROBANTE='000100000012A'",
        "SELECT TIPO_OBS,OBSERVACION,IMPORTE from V_MV_CPTE_Observ WHERE TC='FC  ' and IDCOMPROBANTE='000100000012A'",
        "SELECT TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE from "
        "MV_APLICACION  with(nolock) WHERE TC='FCC ' and SUCURSAL='0003' and NUMERO='00004512' and LETRA='A   '",
        "SELECT TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE from MV_Aplicacion WHERE CUENTA = 'PROV001' AND "
        "TCo_origen='OC  ' and idcomprobante_origen='000100000103A'",
        "SELECT V_MV_STOCK.FECHA, V_MV_STOCK.TC,V_MV_STOCK.IDCOMPROBANTE from V_MV_STOCK  with(nolock) WHERE "
        "V_MV_STOCK.TC_ORIGEN='OC  ' and V_MV_STOCK.IDCOMPROBANTE_ORIGEN='000100000105A   ' AND SECUENCIA = 1",
        "SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER from V_MV_CPTEACCIONES  with(nolock) WHERE TC='OC  ' "
        "and IDCOMPROBANTE='000100000103A'",
        // stock voucher page
        "SELECT TC, IDCOMPROBANTE, FECHA,CUENTAPROVEEDOR,IDCOMPLEMENTO, CONTROLADOPOR, UNEGOCIO, "
        "V_TA_UnidadNegocio.descripcion as unegociodescripcion,V_MV_STOCK.IDDEPOSITO,V_TA_DEPOSITO.DESCRIPCION AS "
        "DESCDEP FROM V_MV_STOCK  with(nolock) LEFT OUTER JOIN V_TA_DEPOSITO ON V_MV_STOCK.IDDEPOSITO = "
        "V_TA_DEPOSITO.IDDEPOSITO LEFT OUTER JOIN V_TA_UnidadNegocio ON V_MV_STOCK.UNEGOCIO = V_TA_UnidadNegocio.Codigo "
        "WHERE TC='IR  ' and idcomprobante='000100000205X'",
        "SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,COSTO,PRECIOVENTA, ANULADO  from V_MV_STOCK  with(nolock) WHERE "
        "TC='IR  ' and idcomprobante='000100000205X'",
        // accounting entry page
        "SELECT * from mv_asientos  with(nolock) left outer join V_TA_UnidadNegocio on mv_asientos.unegocio= "
        "V_TA_UnidadNegocio.codigo WHERE  TC='FC  ' and sucursal='0001' and numero='00000012' and letra='A' and "
        "Cuenta = 'CLI001'",
        "SELECT fecha,detalle,[NUMERO ASIENTO], mes_operativo, unegocio, V_TA_UnidadNegocio.descripcion as "
        "unegociodescripcion from mv_asientos  with(nolock) left outer join V_TA_UnidadNegocio on mv_asientos.unegocio= "
        "V_TA_UnidadNegocio.codigo WHERE  TC='FC  ' and sucursal='0001' and numero='00000012' and letra='A' and "
        "Tipo_Reg = 'VE' and Mes_Operativo = 3 and [Numero Asiento] = 15",
        "SELECT CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO, V_TA_BANCOS.IDBANCO, tj_cuotas, "
        "V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO,VENCIMIENTO,[DEBE-HABER],IMPORTE  from MV_ASIENTOS  with(nolock) "
        "left join MA_CUENTAS on MA_CUENTAS.Codigo = MV_ASIENTOS.Cuenta left join V_TA_BANCOS on V_TA_BANCOS.IdBanco = "
        "MV_ASIENTOS.IdBanco Where TC='PG  ' and SUCURSAL='0001' and NUMERO='00000050' and LETRA='X   '",
        "SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC,SYSTEMUSER from V_MV_CPTEACCIONES  with(nolock) WHERE TC='FC  ' and "
        "IDCOMPROBANTE='000100000012A'  and Tipo_Reg = 'VE' and Mes_Operativo = 3 and NumeroAsiento = 15",
        // receipt page and receipt print data
        "SELECT NOMBRE,COMENTARIOS, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
        "c_mv_cpte.comentarios, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto,unegocio, V_TA_UnidadNegocio.descripcion "
        "as unegociodescripcion, isnull(importe,0) as importe, c_mv_Cpte.importe_s_iva FROM C_MV_Cpte  with(nolock) "
        "LEFT OUTER JOIN MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER JOIN V_TA_UnidadNegocio "
        "ON C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo WHERE  C_MV_Cpte.TC='PG  ' and "
        "C_MV_Cpte.idcomprobante='000100000050X'",
        "SELECT CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO,V_TA_BANCOS.IDBANCO,tj_cuotas, "
        "V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO, VENCIMIENTO,[DEBE-HABER],IMPORTE  from MV_ASIENTOS  with(nolock) "
        "left join MA_CUENTAS on MA_CUENTAS.Codigo = MV_ASIENTOS.Cuenta left join V_TA_BANCOS on V_TA_BANCOS.IdBanco = "
        "MV_ASIENTOS.IdBanco Where TC='PG  ' and SUCURSAL='0001' and NUMERO='00000050' and LETRA='X   'and cuenta <> "
        "'PROV002'",
        "SELECT C_MV_CPTE.FECHA,C_MV_CPTE.IMPORTE, MV_APLICACION.TCO_ORIGEN,MV_APLICACION.SUCURSAL_ORIGEN,"
        "MV_APLICACION.NUMERO_ORIGEN,MV_APLICACION.LETRA_ORIGEN,MV_APLICACION.IDCOMPROBANTE_ORIGEN, MV_APLICACION.IMPORTE "
        "AS APLICADO from MV_APLICACION, C_MV_CPTE WHERE MV_APLICACION.TCO_ORIGEN=C_MV_CPTE.TC AND "
        "MV_APLICACION.IDCOMPROBANTE_ORIGEN=C_MV_CPTE.IDCOMPROBANTE AND MV_APLICACION.TC='PG  ' and "
        "MV_APLICACION.SUCURSAL='0001' and MV_APLICACION.NUMERO='00000050' and MV_APLICACION.LETRA='X   '",
        "SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT, "
        "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN From MV_APLICACION  WHERE TC_PRINT = 'CB  ' AND "
        "IDCOMPROBANTE_PRINT = '000100000033X' GROUP BY CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, "
        "IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN ORDER BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN",
        "select  descripcion, titulo from MA_CUENTAS  with(nolock) where codigo='PROV001'",
        // article lookups with stock
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO,PRECIO1,PRECIO2,PUNTOPEDIDO,Stock FROM VT_MA_ARTICULOS  with(nolock)  "
        "WHERE SUSPENDIDO = 0 AND Stock > 0 ORDER BY DESCRIPCION",
        "SELECT MAX(IDARTICULO) AS MAYOR FROM V_MA_ARTICULOS WHERE substring(ltrim(idarticulo),1,1)<>'0'",
        // family tree lookup
        "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM v_ta_familias a   Where "
        "a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY "
        "idfamilia DESC) AS [relative] FROM dbo.SS_V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
        // printing and mailing
        "SELECT TOP 1 * FROM TA_REPORTES with(nolock)  WHERE LTRIM(RTRIM(NOMBRE)) ='OC' ",
        "SELECT * FROM TA_CONFIG_IMP_CPTE WHERE TC='FC' AND LETRA='A' AND USUARIO IS NULL",
        "SELECT TOP 1 * FROM TA_CONDIVA with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='1' ",
        "select * from v_ma_email where codigoactivador like '%OC%' and baja = 0",
        "select * from ta_clasificaciones",
        " select * from stk_despachos where ltrim(rtrim(NroLote)) = 'L2402-07 '",
        "SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'FC' AND IDCOMPROBANTE ='000100000012A'  ORDER BY ID",
        "SELECT * FROM V_MV_CIERRECAJA WHERE IDCIERRE = 1",
        "Select * from vt_e_mail order by razonsocial",
        "Select * from ma_contactos where mailPGCB = 1 and CuentaRel = 'PROV002' and email <> ''",
        "SELECT V_MV_CpteInsumos.IDARTICULO,V_MV_CpteInsumos.DESCRIPCION,V_MV_CpteInsumos.CANTIDAD,"
        "V_MV_CpteInsumos.Cantidadpreparada,V_MV_CpteInsumos.CANTIDADAFACTURAR, V_MV_CpteInsumos.IMPORTE_S_IVA, "
        "V_MV_CpteInsumos.IMPORTE, v_ma_articulos.Pesable, v_ma_articulos.talledefault FROM V_MV_CPTEINSUMOS LEFT OUTER "
        "JOIN dbo.V_MA_ARTICULOS ON dbo.V_MV_CpteInsumos.IDARTICULO = dbo.V_MA_ARTICULOS.IDARTICULO WHERE TC = 'FC' AND "
        "IDCOMPROBANTE = '000100000012A' ORDER BY V_MV_CpteInsumos.ID",
        // lookups, settings and start-up
        "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION",
        "SELECT TOP 1 * FROM MA_CUENTAS  with(nolock)  WHERE CodigoOpcional =  'OBRIEN'",
        "select NOMBRE,NOMBRE from TA_USUARIOS ",
        "select DESCRIPCION,PERIODO from MV_EJERCICIOS ",
        "select Descripcion,Codigo from VT_TA_Cpte ",
        "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY "
        "RAZON_SOCIAL",
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY "
        "DESCRIPCION",
        "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO  ORDER BY IDDEPOSITO",
        "SELECT TOP 1 * FROM v_ta_vendedores with(nolock)  WHERE LTRIM(RTRIM(IdVendedor)) ='01' ",
        "SELECT TOP 1 * FROM v_ta_cpra_vta with(nolock)  WHERE LTRIM(RTRIM(IdCond_Cpra_Vta)) ='02' ",
        "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) INNER "
        "JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'operador ') AND (TA_MENU.Proceso "
        "LIKE '%KALDORINE%')",
        "SELECT * FROM TA_CUENTASIVA with(nolock)  ",
        "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND CUENTA ='PROV001' AND NOT EXISTS (SELECT 1 FROM "
        "MV_APLICACION A WHERE A.TC='FCC' AND A.CUENTA=C_MV_CPTE.CUENTA AND A.IDCOMPROBANTE=C_MV_CPTE.IDCOMPROBANTE)",
        " SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, Garantia FROM "
        "C_MV_CPTE  with(nolock) WHERE TC = 'OC  ' AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0) ORDER BY "
        "IDCOMPROBANTE DESC",
        " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM V_RemitosPendientes "
        "with(nolock) WHERE TC = 'RM  ' ORDER BY IDCOMPROBANTE DESC",
    };
    // Each statement must run and return at least one row of the sample data.
    for (const char* s : sentencias) {
        SCOPED_TRACE(s);
        ado::RecordsetPtr rs;
        // SCOPED_TRACE puts the statement into any failure message. ASSERT_NO_THROW stops the test
        // at the first statement whose execution throws, and rs is read only after that.
        ASSERT_NO_THROW(rs = cn_->Execute(s));
        EXPECT_FALSE(rs->Eof());
    }
}

// The amounts an accountant checks on a printed voucher: every line multiplies out
// (quantity x price; a task's minutes / 60 x its hourly rate), and the vouchers printed
// from their lines add up: the lines give the net (letter A: amounts without VAT) or
// the total (the others), the VAT is its rate of the net, net and VAT make the total.
TEST_F(BaseDemo, LosImportesDeLosComprobantesCierran) {
    // Each query lists the lines that fail to multiply out, so a count of zero means all of them
    // pass. The 0.005 margin is half a cent. For tasks, HORAS holds minutes: 90 minutes at 1000
    // per hour gives 90/60.0*1000 = 1500. Tasks with no HORAS are skipped.
    for (const char* sql :
         {"SELECT TC, IDCOMPROBANTE, IDARTICULO FROM V_MV_CPTEINSUMOS WHERE ABS(CANTIDAD * IMPORTE - TOTAL) > 0.005",
          "SELECT TC, IDCOMPROBANTE, IDARTICULO FROM C_MV_CPTEINSUMOS WHERE ABS(CANTIDAD * IMPORTE - TOTAL) > 0.005",
          "SELECT TC, IDCOMPROBANTE, IDTAREA FROM V_MV_CPTETAREAS WHERE HORAS IS NOT NULL AND "
          "ABS(HORAS / 60.0 * VALORHORA - TOTAL) > 0.005"})
        EXPECT_EQ(Contar(cn_, QString::fromLatin1(sql)), 0) << sql;

    // For each voucher with a non-zero amount, in the points of sale checked here, LINEAS adds up
    // three parts: the item totals, the task totals, and the 'OC' observations. For the
    // observations, a letter-A voucher adds IMPORTE_S_IVA and the others add IMPORTE. ISNULL turns
    // a voucher with no lines of one kind into 0.
    const QString lineas = QStringLiteral(
        "SELECT C.TC, C.IDCOMPROBANTE, C.IMPORTE_S_IVA AS NETO, C.ALICIVA, C.IMPORTEIVA AS IVA, C.IMPORTE AS TOTAL, "
        "(SELECT ISNULL(SUM(I.TOTAL), 0) FROM V_MV_CPTEINSUMOS I WHERE I.TC = C.TC AND I.IDCOMPROBANTE = C.IDCOMPROBANTE) "
        "+ (SELECT ISNULL(SUM(T.TOTAL), 0) FROM V_MV_CPTETAREAS T WHERE T.TC = C.TC AND T.IDCOMPROBANTE = C.IDCOMPROBANTE) "
        "+ (SELECT ISNULL(SUM(CASE WHEN RIGHT(C.IDCOMPROBANTE, 1) = 'A' THEN O.IMPORTE_S_IVA ELSE O.IMPORTE END), 0) "
        "FROM V_MV_CPTE_OBSERV O WHERE O.TC = C.TC AND O.IDCOMPROBANTE = C.IDCOMPROBANTE AND O.TIPO_OBS = 'OC') AS LINEAS "
        "FROM V_MV_CPTE C WHERE C.IMPORTE <> 0 AND (C.IDCOMPROBANTE LIKE '0005%' OR C.IDCOMPROBANTE = '000100000012A')");
    int n = 0;
    // n counts the vouchers checked, so the final check can tell whether the query returned the
    // expected set.
    for (auto rs = cn_->Execute(lineas); !rs->Eof(); rs->MoveNext(), ++n) {
        const QString cpte = rs->Value("TC").toString() + " " + rs->Value("IDCOMPROBANTE").toString();
        const double neto = rs->Value("NETO").toDouble(), iva = rs->Value("IVA").toDouble(),
                     total = rs->Value("TOTAL").toDouble(), suma = rs->Value("LINEAS").toDouble();
        // The letter is the last character of the id, because cpte ends with IDCOMPROBANTE.
        const bool letraA = cpte.endsWith('A');
        // Letter A lines carry amounts without VAT and must add up to the net. The others must add
        // up to the total.
        EXPECT_NEAR(suma, letraA ? neto : total, 0.005) << cpte.toStdString();
        // VAT is checked as the rate percent of the net, rounded to cents. For a net of 1234.56 at
        // 21, 1234.56*21 = 25925.76, which rounds to 25926 and gives 259.26. The 0.011 margin
        // allows one cent of difference.
        EXPECT_NEAR(iva, std::round(neto * rs->Value("ALICIVA").toDouble()) / 100.0, 0.011) << cpte.toStdString();
        // Net plus VAT must equal the total within half a cent.
        EXPECT_NEAR(neto + iva, total, 0.005) << cpte.toStdString();
    }
    EXPECT_EQ(n, 6);  // FC 0001-00000012 A; of point of sale 0005: two invoices, the order note, the work order, the table order
}

// The STOCK column of V_MA_ARTICULOS is compared for five articles against fixed expected stocks.
TEST_F(BaseDemo, ElStockDeLosArticulosSumaRecepcionesYRestaEntregas) {
    struct Caso {
        const char* articulo;
        double stock;
    } casos[] = {{"TOR-M8X40", 12}, {"LLAVE-FR-13", 3}, {"CABLE-2.5", 6}, {"GUANTE-VAQ", 50}, {"PINT-LAT-20", 6}};
    for (const Caso& c : casos) {
        auto rs = cn_->Execute(QStringLiteral("SELECT STOCK FROM V_MA_ARTICULOS WHERE IDARTICULO = '") + c.articulo + "'");
        ASSERT_FALSE(rs->Eof()) << c.articulo;
        // An exact double comparison is used, since these stocks are whole units.
        EXPECT_DOUBLE_EQ(rs->Value("STOCK").toDouble(), c.stock) << c.articulo;
    }
}

// Runs the apply dialog's query for PROV001 invoices that have no FCC application yet.
TEST_F(BaseDemo, LaFacturaLibreDelProveedorSeOfreceEnLaConsulta) {
    const QStringList ids = Columna(
        cn_,
        "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND CUENTA ='PROV001' AND NOT EXISTS (SELECT 1 FROM "
        "MV_APLICACION A WHERE A.TC='FCC' AND A.CUENTA=C_MV_CPTE.CUENTA AND A.IDCOMPROBANTE=C_MV_CPTE.IDCOMPROBANTE)",
        "IDCOMPROBANTE");
    // 000300004512A is excluded, since it is applied to order 103 as shown above, and only
    // 000300004530A remains.
    EXPECT_EQ(ids, QStringList{"000300004530A"});
}

// Every table or view that the lookup by table name resolves, with its display and
// key columns (and the lookups of the default mask file): each lists rows.
TEST_F(BaseDemo, LasConsultasPorNombreDeTablaListanFilas) {
    // Each entry is a table or view with the columns the lookup selects. The first is the display
    // column and the next are key columns. MA_CONTACTOS appears twice with two different column
    // sets.
    struct Caso {
        const char* tabla;
        const char* columnas;
    } casos[] = {
        {"VT_TA_Cpte", "Descripcion,Codigo"},
        {"V_TA_PERCEPCION", "DESCRIPCION,IDPERCEPCION"},
        {"V_TA_RETENCIONES", "DESCRIPCION,IDRETENCION"},
        {"V_TA_UNIDADNEGOCIO", "DESCRIPCION,CODIGO"},
        {"V_ta_PoliticaPrecios", "Descripcion,codigo"},
        {"V_TA_CATEGORIAARTICULO", "DESCRIPCION,idcategoria"},
        {"V_TA_Cajas", "DESCRIPCION,IDCajas"},
        {"V_TA_Bancos", "DESCRIPCION,IDBanco"},
        {"V_TA_MotivoVta", "DESCRIPCION,IDMotivoVta"},
        {"V_TA_MotivoCpra", "DESCRIPCION,IDMotivoCpra"},
        {"V_TA_Deposito", "DESCRIPCION,IDDeposito"},
        {"V_TA_Tecnicos", "NOMBRE,IDTecnico"},
        {"V_TA_Tareas", "DESCRIPCION,IDTarea"},
        {"V_TA_Unidad", "DESCRIPCION,IDUnidad"},
        {"V_TA_TipoArticulo", "DESCRIPCION,IDTIPO"},
        {"V_TA_Rubros", "DESCRIPCION,IDRubro"},
        {"V_TA_MotivoStock", "DESCRIPCION,IDMotivoStock"},
        {"V_TA_CPRA_VTA", "DESCRIPCION,IDCOND_CPRA_VTA"},
        {"V_TA_CATEGORIA", "DESCRIPCION,IDCATEGORIA"},
        {"V_TA_DESTINO", "DESCRIPCION,IDDESTINO"},
        {"V_TA_ORIGEN", "DESCRIPCION,IDORIGEN"},
        {"P_TA_NIVELESTUDIO", "Descripcion,IDNIVELESTUDIO"},
        {"P_TA_CONOCIMIENTOS", "Descripcion,IDCONOCIMIENTO"},
        {"P_TA_Categorizacion", "Descripcion,IDCategorizacion"},
        {"P_TA_CentroMedico", "Descripcion,IDCentroMedico"},
        {"P_TA_FormasDePago", "Descripcion,IDFormasDePago"},
        {"P_MA_Empresas", "NombreEmpresa,IDEmpresa"},
        {"P_TA_ZONARESIDENCIA", "Descripcion,IDZONARESIDENCIA"},
        {"P_TA_ObraSocial", "Descripcion,IDObraSocial"},
        {"P_TA_MotivoEgreso", "Descripcion,IDMotivoEgreso"},
        {"P_TA_Grupos", "Descripcion,IDGrupo"},
        {"P_TA_EstadoBusqueda", "Descripcion,IDEstadoBusqueda"},
        {"P_TA_Areas", "Descripcion,IDAreas"},
        {"P_TA_IDIOMAS", "Descripcion,IDIDIOMA"},
        {"P_TA_TITULOs", "Descripcion,IDTITULO"},
        {"P_TA_ESTADOPOSTULANTE", "Descripcion,IDESTADOPOSTULANTE"},
        {"P_TA_Parentesco", "Descripcion,IDParentesco"},
        {"P_TA_EstadoCivil", "Descripcion,IDEstadoCivil"},
        {"P_SINDICATOS", "Descripcion,IdSindicato"},
        {"P_TA_Funciones", "DESCRIPCION,IDFunciones"},
        {"TA_Categoria", "DESCRIPCION,IDCategoria"},
        {"TA_Deposito", "DESCRIPCION,IDDeposito"},
        {"TA_MotivoStock", "DESCRIPCION,IDMotivoStock"},
        {"TA_TipoArticulo", "DESCRIPCION,IDTIPO"},
        {"TA_Rubros", "DESCRIPCION,IDRubro"},
        {"P_MA_Clientes", "RAZON_SOCIAL,IDCLIENTE"},
        {"TA_Cpte", "DESCRIPCION,CODIGO"},
        {"V_TA_VENDEDORES", "NOMBRE,idvendedor"},
        {"V_MA_ARTICULOS", "DESCRIPCION,IDARTICULO"},
        {"V_MV_COTIZAR", "COT_OBSERVACIONES,IDARTICULO"},
        {"MA_ARTICULOS", "DESCRIPCION,IDARTICULO"},
        {"MA_MODELOS", "NOMBRE,NOMBRE"},
        {"MA_CHOFERES", "APELLIDO,CODIGO,NOMBRES"},
        {"MA_DESTINATARIOS", "NOMBRE,CODIGO"},
        {"MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO,PATENTE"},
        {"MV_EJERCICIOS", "DESCRIPCION,PERIODO"},
        {"TA_USUARIOS", "NOMBRE,NOMBRE"},
        {"TA_CCOSTO", "DESCRIPCION,CODIGO"},
        {"TA_CPRA_VTA", "DESCRIPCION,CODIGO"},
        {"TA_CONDIVA", "DESCRIPCION,CODIGO"},
        {"TA_MONEDAS", "DESCRIPCION,CODIGO"},
        {"MA_PROVEEDORES", "Razon_Social,Codigo"},
        {"MA_CLIENTES", "Razon_Social,Codigo,Codigo_sucursal"},
        {"MA_CONTACTOS", "Razon_Social,Codigo"},
        {"MA_CUENTAS", "Descripcion,Codigo"},
        {"VT_CLIENTES", "RAZON_SOCIAL,CODIGO,CONTACTO"},
        {"MA_CONTACTOS", "Nombre_y_Apellido,Domicilio,Localidad,Telefono"},
        {"V_TA_TECNICOS", "NOMBRE,IDTECNICO"},
        {"V_MA_MANTENIMIENTOS", "DESCRIPCION,CODIGO"},
        {"V_TA_UnidadNegocio", "Descripcion,Codigo"},
        {"V_TA_DEPOSITO", "Descripcion,IdDeposito,UnidadNegocio"},
    };
    for (const Caso& c : casos) {
        // Builds the statement the same way for every case, "select <columns> from <table> ", with
        // no filter or order.
        const QString sql = QStringLiteral("select ") + c.columnas + " from " + c.tabla + " ";
        SCOPED_TRACE(sql.toStdString());
        ado::RecordsetPtr rs;
        // A statement that throws stops the test, and the trace shows which table it was.
        ASSERT_NO_THROW(rs = cn_->Execute(sql));
        EXPECT_FALSE(rs->Eof());
    }
}

class BaseVolumen : public soporte::PruebaConCarpeta {};

// Each case builds its own volume database with the given order count and checks the pending and
// applied counts.
TEST_F(BaseVolumen, TieneLasOrdenesPedidasConTresCuartosAplicados) {
    struct Caso {
        // The expected pending counts fit "three quarters applied, rounded down". For 1234 orders,
        // 3*1234/4 = 925.5, so 925 are applied and 1234-925 = 309 stay pending. For 1 order, none
        // is applied and it stays pending. For 0 orders, everything is empty.
        int ordenes, pendientes;
    } casos[] = {{0, 0}, {1, 1}, {1234, 309}};
    for (const Caso& c : casos) {
        // Each case gets its own file named by its order count, so the cases do not overwrite each
        // other.
        const QString archivo = Ruta(QStringLiteral("VOL%1.sqlite").arg(c.ordenes));
        const QString e = demo::CrearBaseVolumen(archivo, c.ordenes);
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
        auto cn = AbrirEmbebida(archivo);
        // The number of orders expected to carry an application.
        const int aplicadas = c.ordenes - c.pendientes;
        EXPECT_EQ(Contar(cn, "SELECT * FROM CO_OC_RecibidasPendienteFac2"), c.pendientes);
        // The list's TOP 1000 caps what it shows even when the view holds more pending orders.
        EXPECT_EQ(Contar(cn, kListaPendientes), std::min(c.pendientes, 1000));
        // The five supplier accounts are there whatever the order count, including zero.
        EXPECT_EQ(Contar(cn, "SELECT * FROM MA_CUENTAS WHERE TipoCuenta='P'"), 5);
        EXPECT_EQ(Contar(cn, "SELECT * FROM C_MV_CPTE WHERE TC='OC'"), c.ordenes);
        // Each order has one receipt row and one supplier invoice, whether applied or not.
        EXPECT_EQ(Contar(cn, "SELECT * FROM V_MV_STOCK WHERE TC='IR' AND TC_ORIGEN='OC'"), c.ordenes);
        EXPECT_EQ(Contar(cn, "SELECT * FROM C_MV_CPTE WHERE TC='FCC'"), c.ordenes);
        // every application joins its invoice and its order, and the order's receipt
        // carries the invoice's number
        EXPECT_EQ(Contar(cn, "SELECT * FROM MV_APLICACION A INNER JOIN C_MV_CPTE F ON F.TC=A.TC AND "
                             "F.IDCOMPROBANTE=A.IDCOMPROBANTE AND F.CUENTA=A.CUENTA INNER JOIN C_MV_CPTE O ON "
                             "O.TC=A.TCO_ORIGEN AND O.IDCOMPROBANTE=A.IDCOMPROBANTE_ORIGEN AND O.CUENTA=A.CUENTA "
                             "INNER JOIN V_MV_STOCK S ON S.TC_ORIGEN=O.TC AND S.IDCOMPROBANTE_ORIGEN=O.IDCOMPROBANTE "
                             "AND S.NROFCC=F.IDCOMPROBANTE"),
                  aplicadas);
        // the pending quarter's invoices are open
        EXPECT_EQ(Contar(cn, "SELECT * FROM C_MV_CPTE F WHERE F.TC='FCC' AND NOT EXISTS (SELECT 1 FROM MV_APLICACION A "
                             "WHERE A.TC='FCC' AND A.CUENTA=F.CUENTA AND A.IDCOMPROBANTE=F.IDCOMPROBANTE)"),
                  c.pendientes);
        // Three accounting rows are expected per supplier invoice, one invoice per order.
        EXPECT_EQ(Contar(cn, "SELECT * FROM MV_ASIENTOS WHERE TC='FCC'"), 3 * c.ordenes);
        // Each case closes its connection before the next case creates another file.
        cn->Close();
    }
}

// Fixture for the statistics database. It uses only the test's folder.
class BaseEstadisticas : public soporte::PruebaConCarpeta {};

// Builds the statistics database on a fresh file and reads its configuration table.
TEST_F(BaseEstadisticas, TieneSuTablaDeConfiguracion) {
    const QString archivo = Ruta(QStringLiteral("QV_ESTADISTICAS.sqlite"));
    ASSERT_TRUE(demo::CrearBaseEstadisticas(archivo).isEmpty());
    auto cn = AbrirEmbebida(archivo);
    auto valor = [&](const char* clave) {
        auto rs = cn->Execute(QStringLiteral("SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = '") +
                              clave + "'");
        return rs->Eof() ? QStringLiteral("<none>") : rs->Value("VALOR").toString();
    };
    EXPECT_EQ(valor("TimeOut"), "360");
    EXPECT_EQ(valor("FTP_CODIGOCTA"), "C04127");
    // THEME is expected not to be set in this database.
    EXPECT_EQ(valor("THEME"), "<none>");
    cn->Close();
}

// Checks that CrearBaseDemo reports an impossible path as returned text instead of succeeding.
TEST_F(BaseVolumen, UnaRutaImposibleDevuelveElError) {
    // A folder that is a file: the database cannot be created there.
    QFile f(Ruta("archivo"));
    // Creating an empty plain file named "archivo" makes "archivo/DEMO.sqlite" a path under a
    // file, not under a folder.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The failure has to come back as non-empty returned text. If it were thrown, this check would
    // never be reached.
    EXPECT_FALSE(demo::CrearBaseDemo(Ruta("archivo/DEMO.sqlite")).isEmpty());
}

}  // namespace
