// The voucher lookup dialog on the demo company, as the operator: the statement of
// every voucher-type group, the list it fills (headers, cells, icons), sorting, the
// search boxes, and what accept hands back.
#include "prueba_consultas.h"

#include "demo/demo.h"
#include "platform/ado/dialecto.h"

#include "lookup/FrmConsComprobantes.h"
#include "platform/eventos.h"
#include "lookup/SentenciasComprobantes.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <map>
#include <optional>
#include <sqlite3.h>

using prueba_consultas::PruebaConsultas;

namespace {

class ConsultaComprobantes : public PruebaConsultas {
protected:
    void SetUp() override {
        PruebaConsultas::SetUp();
        Iniciar();
    }
    // The four settings of the lookup: those given, the others missing.
    void Ajustes(const std::map<QString, QString>& valores) {
        Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave IN ('UsaRemitoContado', "
                                "'EntregaParcialRemito', 'VigenciaPresupuestos', 'NPSinAprobar')"));
        for (const auto& [clave, valor] : valores)
            Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('Ventas', '") + clave +
                     QStringLiteral("', '") + valor + QStringLiteral("')"));
    }
    // A dialog listed for `tc`, with the search boxes' texts when given; `antes` runs on
    // the new dialog before it lists.
    std::unique_ptr<FrmConsComprobantes> Listar(const QString& tc, const QString& filtro = QString(),
                                                const QString& nombre = QString(), const QString& numero = QString(),
                                                const std::function<void(FrmConsComprobantes&)>& antes = {}) {
        auto d = std::make_unique<FrmConsComprobantes>();
        if (antes) antes(*d);
        d->TC = tc;
        d->filtro = filtro;
        if (!nombre.isNull()) d->TxtNombre->setText(nombre);
        if (!numero.isNull()) d->TxtNumero->setText(numero);
        d->Load();
        return d;
    }
    // What the list shows, read through its view's model.
    static QAbstractItemModel& Lista(const FrmConsComprobantes& d) { return *d.ListView1->model(); }
    static int Filas(const FrmConsComprobantes& d) { return Lista(d).rowCount(); }
    static QStringList Encabezados(const FrmConsComprobantes& d) {
        QStringList h;
        for (int i = 0; i < Lista(d).columnCount(); ++i) h << Lista(d).headerData(i, Qt::Horizontal).toString();
        return h;
    }
    static QString Celda(const FrmConsComprobantes& d, int i, int k) { return Lista(d).index(i, k).data().toString(); }
    static QStringList Fila(const FrmConsComprobantes& d, int i) {
        QStringList c;
        for (int k = 0; k < Lista(d).columnCount(); ++k) c << Celda(d, i, k);
        return c;
    }
    static std::string Unir(const QStringList& l) { return l.join(QLatin1Char('|')).toStdString(); }
    static int Icono(const FrmConsComprobantes& d, int i) { return Lista(d).index(i, 0).data(Qt::UserRole).toInt(); }
    static QVariant Casilla(const FrmConsComprobantes& d, int i) { return Lista(d).index(i, 0).data(Qt::CheckStateRole); }
    static void Marcar(FrmConsComprobantes& d, int i) {
        Lista(d).setData(Lista(d).index(i, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // The row whose column `col` (from 1) holds `texto`; -1 when none.
    static int Buscar(const FrmConsComprobantes& d, int col, const QString& texto) {
        for (int i = 0; i < Filas(d); ++i)
            if (Celda(d, i, col - 1) == texto) return i;
        return -1;
    }
    static void Elegir(FrmConsComprobantes& d, int i) { d.ListView1->setCurrentIndex(Lista(d).index(i, 0)); }
};

const char* const kTransporte =
    "SELECT dbo.V_MV_Stock.TC, dbo.V_MV_Stock.IDCOMPROBANTE, dbo.V_MV_Stock.IDCOMPLEMENTO, "
    "dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR  FROM         dbo.V_MV_Stock LEFT OUTER JOIN "
    "dbo.MV_APLICACION ON dbo.V_MV_Stock.IDCOMPROBANTE = dbo.MV_APLICACION.IDComprobante_Origen AND "
    "dbo.V_MV_Stock.TC = dbo.MV_APLICACION.Tco_Origen WHERE     (dbo.V_MV_Stock.TC = N'RM') AND "
    "(dbo.V_MV_Stock.IDVIAJE = N'TTE') AND (dbo.V_MV_Stock.Revisado = 0) AND (dbo.MV_APLICACION.TC = N'FC' OR "
    "dbo.MV_APLICACION.TC = N'TKFC' OR dbo.MV_APLICACION.TC = N'TK')  GROUP BY "
    "dbo.V_MV_Stock.TC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO,dbo.V_MV_Stock.FECHA,"
    "dbo.V_MV_Stock.CUENTAPROVEEDOR ORDER BY dbo.V_MV_Stock.FECHA DESC,dbo.V_MV_Stock.IDCOMPROBANTE,"
    "dbo.V_MV_Stock.IDCOMPLEMENTO";

}  // namespace

// Every group's statement, exactly, for a type or alias, a filter, the search boxes
// and the settings; each runs on the embedded engine without an error box and lists
// the rows given.
TEST_F(ConsultaComprobantes, SentenciaDeCadaGrupo) {
    struct Caso {
        const char* tc;
        const char* filtro;
        const char* nombre;  // nullptr: the box keeps its prompt
        const char* numero;
        std::map<QString, QString> ajustes;
        const char* sentencia;
        int filas;
    };
    const Caso casos[] = {
        {"FCC", "CUENTA = 'PROV001'", nullptr, nullptr, {},
         "SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC = 'FCC ' AND CUENTA = 'PROV001' ORDER BY IDCOMPROBANTE DESC ", 2},
        {"FCC", "", "o'bri", nullptr, {},
         "SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC = 'FCC 'AND NOMBRE LIKE '%o''bri%'  ORDER BY IDCOMPROBANTE DESC", 1},
        {"rm/pendientes_compras", "", nullptr, nullptr, {},
         " SELECT CUENTA , ANULADA, Nombre, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM C_RemitosPendientes with(nolock) "
         "WHERE TC = 'RMC '  ORDER BY IDCOMPROBANTE DESC", 1},
        {"RM/PENDIENTES", "CUENTA = 'CLI002'", nullptr, nullptr, {{"UsaRemitoContado", "SI"}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, '' AS OBSERVACIONES FROM "
         "V_RemitosPendientes with(nolock) WHERE TC = 'RM  '  AND CUENTA = 'CLI002' ORDER BY IDCOMPROBANTE DESC", 2},
        {"RM/PENDIENTES", "CUENTA = 'CLI002'", nullptr, nullptr, {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, OBSERVACIONES,"
         "FechaHora_Grabacion  FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 AND TC = 'RM  ' AND CUENTA = "
         "'CLI002'  AND FINALIZADA = 0 AND BLOQUEADA = 0 ORDER BY IDCOMPROBANTE DESC", 2},
        {"RM/PENDIENTES", "", nullptr, nullptr, {{"UsaRemitoContado", "si"}, {"EntregaParcialRemito", "NO"}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM V_RemitosPendientes "
         "with(nolock) WHERE TC = 'RM  ' ORDER BY IDCOMPROBANTE DESC", 2},
        {"RM/PENDIENTES", "", nullptr, nullptr, {{"UsaRemitoContado", "SI"}, {"EntregaParcialRemito", "SI"}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe,Fechahora_grabacion,"
         "fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 AND TC = 'RM  ' AND FINALIZADA = "
         "0 AND BLOQUEADA = 0 ORDER BY IDCOMPROBANTE DESC", 3},
        {"T3", "CUENTA = 'X'", "x", "y", {},
         "SELECT * FROM V_MV_CPTETERCEROS  with(nolock)  ORDER BY ID,IDCOMPROBANTE, IDCOMPLEMENTO", 2},
        {"NCPE", "CUENTA = 'PROV001'", nullptr, nullptr, {},
         "SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = 'NCPE' AND CUENTA = 'PROV001' ORDER BY SUCURSAL, NUMERO, "
         "LETRA DESC ", 1},
        {"NDPR", "", "x", nullptr, {},
         "SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = 'NDPR' AND SECUENCIA = 1 ORDER BY SUCURSAL, NUMERO, LETRA "
         "DESC", 0},
        {"OT/PENDIENTES", "   ", nullptr, nullptr, {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento,ID,FECHA, Importe,"
         "FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC = 'OT  ' ORDER BY "
         "IDCOMPROBANTE DESC", 3},
        {"OT", "CUENTA = 'CLI001'", nullptr, nullptr, {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, Importe,"
         "FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC = 'OT  ' AND CUENTA = "
         "'CLI001' ORDER BY IDCOMPROBANTE DESC", 2},
        {"OT", "", nullptr, "0080", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, Importe FROM "
         "V_OT_Pendientes with(nolock) WHERE TC = 'OT  'AND IDCOMPROBANTE LIKE '%0080%'   ORDER BY IDCOMPROBANTE DESC", 1},
        {"NP/PENDIENTES", "CUENTA = 'CLI001'", nullptr, nullptr, {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe, "
         "FechaPreparacion, fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,fechahora_modificacion FROM "
         "V_MV_CPTE  with(nolock)  WHERE TC = 'NP  ' AND CUENTA = 'CLI001' AND FINALIZADA = 0 and anulada = 0 ORDER BY "
         "IDCOMPROBANTE DESC", 1},
        {"NP/PENDIENTES", "", nullptr, nullptr, {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe,"
         "FechaPreparacion,fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,fechahora_modificacion FROM "
         "V_MV_CPTE with(nolock) WHERE TC = 'NP  ' AND FINALIZADA = 0 and anulada = 0 ORDER BY IDCOMPROBANTE DESC", 1},
        {"PR/PENDIENTES", "CUENTA = 'CLI002'", nullptr, nullptr, {{"VigenciaPresupuestos", "30"}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios,"
         "Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = 'PR  ' AND   CUENTA = "
         "'CLI002' and fecha >= '2024-02-14T00:00:00'  AND FINALIZADA = 0 ORDER BY IDCOMPROBANTE DESC", 1},
        {"PR/PENDIENTES", "CUENTA = 'CLI002'", nullptr, nullptr, {{"NPSinAprobar", "NO"}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios,"
         "Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = 'PR  ' AND APROBADO = 1 "
         "AND CUENTA = 'CLI002' AND FINALIZADA = 0 ORDER BY IDCOMPROBANTE DESC", 1},
        {"PR/PENDIENTES", "", nullptr, nullptr, {{"VigenciaPresupuestos", "30.4"}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios FROM "
         "V_PR_PENDIENTES with(nolock)  WHERE TC = 'PR  ' and fecha >= '2024-02-14T00:00:00'  ORDER BY IDCOMPROBANTE "
         "DESC", 2},
        {"PR/PENDIENTES", "", nullptr, nullptr, {{"VigenciaPresupuestos", "treinta"}, {"NPSinAprobar", "no"}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios FROM "
         "V_PR_PENDIENTES with(nolock)  WHERE TC = 'PR  ' AND APROBADO = 1 ORDER BY IDCOMPROBANTE DESC", 2},
        {"OC", "WHERE CUENTA = 'PROV001'", nullptr, nullptr, {},
         " SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, Garantia FROM "
         "C_MV_CPTE  with(nolock) WHERE TC = 'OC  ' AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0) AND  "
         "CUENTA = 'PROV001' ORDER BY IDCOMPROBANTE DESC", 3},
        {"OC", "", nullptr, nullptr, {},
         " SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, Garantia FROM "
         "C_MV_CPTE  with(nolock) WHERE TC = 'OC  ' AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0) ORDER BY "
         "IDCOMPROBANTE DESC", 7},
        {"FP/PENDIENTES", "", nullptr, nullptr, {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe,Fechahora_grabacion,"
         "fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = 'FP  '    AND FINALIZADA = 0 ORDER BY "
         "IDCOMPROBANTE DESC", 0},
        {"RM/TRANSPORTE", "", nullptr, nullptr, {}, kTransporte, 1},
        {"FC", "", "Belgrano", nullptr, {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = 'FC  'AND NOMBRE LIKE '%Belgrano%'  ORDER BY "
         "IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC", 10},
        {"FC", "", "   ", "", {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = 'FC  'AND NOMBRE LIKE '%%'  ORDER BY IDCOMPROBANTE DESC, "
         "IDCOMPLEMENTO ASC", 12},
        {"FC", "", "Bel", "0012", {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = 'FC  'AND NOMBRE LIKE '%Bel%' AND IDCOMPROBANTE LIKE "
         "'%0012%'  ORDER BY IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC", 1},
        {"RM", "CUENTA = 'CLI002'", nullptr, nullptr, {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND TC = 'RM  ' AND CUENTA = 'CLI002' ORDER BY "
         " IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC  ", 2},
        {"ND", "1=1", nullptr, nullptr, {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TC = 'ND  ' AND 1=1 ORDER BY  IDCOMPROBANTE DESC, IDCOMPLEMENTO "
         "ASC  ", 0},
        {"RM", "", nullptr, nullptr, {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND BLOQUEADA = 0 AND TC = 'RM  ' ORDER BY "
         "IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC", 3},
        {"RM-T", "", nullptr, nullptr, {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = 'RM-T' ORDER BY IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " / " + c.filtro);
        Ajustes(c.ajustes);
        auto d = Listar(QString::fromUtf8(c.tc), QString::fromUtf8(c.filtro),
                        c.nombre ? QString::fromUtf8(c.nombre) : QString(), c.numero ? QString::fromUtf8(c.numero) : QString());
        EXPECT_EQ(d->UltimaSentencia().toStdString(), std::string(c.sentencia));
        EXPECT_EQ(Filas(*d), c.filas);
        EXPECT_TRUE(guion->mensajes().empty()) << guion->mensajes().front().texto.toStdString();
        guion->Limpiar();
    }
}

// The alias table: a match writes the plain type and sets its flag; anything else is
// a plain type without a flag. "where" leaves the filter of the groups that remove it.
TEST_F(ConsultaComprobantes, AliasYFiltroSinWhere) {
    struct Caso {
        const char* dado;
        const char* tc;
        bool pendientes;
        bool transporte;
    };
    const Caso casos[] = {
        {"rm/pendientes", "RM", true, false},  {"NP/PENDIENTES", "NP", true, false},
        {"OT/Pendientes", "OT", true, false},  {"RM/PENDIENTES_COMPRAS", "RMC", true, false},
        {"PR/PENDIENTES", "PR", true, false},  {"FC/ANTICIPOS", "FC", false, false},
        {"RM/TRANSPORTE", "RM", false, true},  {"FP/PENDIENTES", "FP", false, false},
        {"RM-T", "RM-T", false, false},        {"FCC", "FCC", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dado);
        auto d = Listar(QString::fromLatin1(c.dado));
        EXPECT_EQ(d->TC, QString::fromLatin1(c.tc));
        EXPECT_EQ(d->Pendientes(), c.pendientes);
        EXPECT_EQ(d->Transporte(), c.transporte);
    }
    auto d = Listar(QStringLiteral("FP"), QStringLiteral("where CUENTA <> '' AND NOMBRE <> 'Where'"));
    EXPECT_EQ(d->filtro, QStringLiteral(" CUENTA <> '' AND NOMBRE <> ''"));
    auto f = Listar(QStringLiteral("FC"), QStringLiteral("CUENTA IN (SELECT CODIGO FROM MA_CUENTAS WHERE 1=1)"));
    EXPECT_EQ(f->filtro, QStringLiteral("CUENTA IN (SELECT CODIGO FROM MA_CUENTAS WHERE 1=1)"));
    EXPECT_EQ(Filas(*f), 12);
}

// Headers, cells and icons of the groups, read from the demo vouchers.
TEST_F(ConsultaComprobantes, EncabezadosCeldasEIconos) {
    FrmConsComprobantes v;
    auto icono = [&](const char* etiqueta) { return v.ObtieneIndiceImagen(QString::fromLatin1(etiqueta)); };
    EXPECT_EQ(icono(" pr "), 1);
    EXPECT_EQ(icono("OCG"), 11);
    EXPECT_EQ(icono("RM"), 8);
    EXPECT_EQ(icono(""), 8);

    // Sales: recording time with seconds, or the date alone when there is none.
    auto fc = Listar(QStringLiteral("FC"));
    EXPECT_EQ(Unir(Encabezados(*fc)), Unir(QStringList{"FECHA", "COMPROBANTE", "ID", "NOMBRE", "Referencia", "IMPORTE"}));
    const int f12 = Buscar(*fc, 2, QStringLiteral("000100000012A"));
    ASSERT_GE(f12, 0);
    EXPECT_EQ(Unir(Fila(*fc, f12)), Unir(QStringList{"05/03/2024 12:30:00", "000100000012A", "0", "Constructora Belgrano S.A.",
                                          "Entregar en obra", "147680,5"}));
    EXPECT_EQ(Icono(*fc, f12), 3);  // approved
    auto ot = Listar(QStringLiteral("OT"));
    const int o81 = Buscar(*ot, 2, QStringLiteral("000100000081X"));
    ASSERT_GE(o81, 0);
    EXPECT_EQ(Unir(Fila(*ot, o81)), Unir(QStringList{"08/03/24", "000100000081X", "0", "Juan Pérez", "", "12000"}));
    EXPECT_EQ(Icono(*ot, o81), 7);  // not approved: the type's own image

    // Purchases: an empty concept, the "Generico" image.
    auto fcc = Listar(QStringLiteral("FCC"), QString(), QStringLiteral("o'bri"));
    EXPECT_EQ(Unir(Encabezados(*fcc)), Unir(QStringList{"FECHA", "COMPROBANTE", "PROVEEDOR", "NOMBRE", "CONCEPTO", "IMPORTE"}));
    ASSERT_EQ(Filas(*fcc), 1);
    EXPECT_EQ(Unir(Fila(*fcc, 0).mid(1, 4)), Unir(QStringList{"000500000877A", "PROV002", "O'Brien Hnos.", ""}));
    EXPECT_EQ(Icono(*fcc, 0), 8);

    // Pending budgets: comments under "Referencia", an empty ID.
    Ajustes({{"VigenciaPresupuestos", "30"}});
    auto pr = Listar(QStringLiteral("PR/PENDIENTES"));
    EXPECT_EQ(Unir(Encabezados(*pr)), Unir(QStringList{"FECHA", "COMPROBANTE", "NOMBRE", "ID", "Referencia", "IMPORTE"}));
    ASSERT_EQ(Filas(*pr), 2);  // the January budget is out of date
    EXPECT_EQ(Unir(Fila(*pr, 1)), Unir(QStringList{"10/03/24", "000100000040X", "Constructora Belgrano S.A.", "",
                                        "Obra Bv. Oroño, segunda etapa", "412000"}));
    EXPECT_EQ(Icono(*pr, 1), 1);

    // Pending order notes: the one not prepared is left out, the prepared one approved.
    auto np = Listar(QStringLiteral("NP/PENDIENTES"));
    ASSERT_EQ(Filas(*np), 1);
    EXPECT_EQ(Unir(Fila(*np, 0)), Unir(QStringList{"11/03/2024 11:05:00", "000100000070X", "0", "Constructora Belgrano S.A.",
                                        "Preparado por depósito", "54300"}));
    EXPECT_EQ(Icono(*np, 0), 3);

    // Pending delivery notes from the view that has no recording time: the date.
    Ajustes({{"UsaRemitoContado", "SI"}});
    auto rm = Listar(QStringLiteral("RM/PENDIENTES"));
    const int r20 = Buscar(*rm, 2, QStringLiteral("000100000020X"));
    ASSERT_GE(r20, 0);
    EXPECT_EQ(Unir(Fila(*rm, r20)), Unir(QStringList{"12/03/24", "000100000020X", "", "Juan Pérez", "", "0"}));

    // Third-party vouchers and transport trips: no icon.
    auto t3 = Listar(QStringLiteral("T3"));
    EXPECT_EQ(Unir(Encabezados(*t3)), Unir(QStringList{"Nº Int.", "FECHA", "COMPROBANTE", "ID", "FH Envio", "FH Recep"}));
    const int t80 = Buscar(*t3, 3, QStringLiteral("000100000080X"));
    ASSERT_GE(t80, 0);
    EXPECT_EQ(Unir(Fila(*t3, t80).mid(1)), Unir(QStringList{"04/03/24", "000100000080X", "1", "06/03/2024", "11/03/2024"}));
    EXPECT_EQ(Icono(*t3, t80), 0);
    auto tte = Listar(QStringLiteral("RM/TRANSPORTE"));
    EXPECT_EQ(Unir(Encabezados(*tte)), Unir(QStringList{"ID", "COMPROBANTE", "COMPLEMENTO", "FECHA", "CUENTA"}));
    ASSERT_EQ(Filas(*tte), 1);
    EXPECT_EQ(Unir(Fila(*tte, 0)), Unir(QStringList{"", "000100000021X", "0", "13/03/24", "CLI001"}));
    EXPECT_EQ(Icono(*tte, 0), 0);
    EXPECT_TRUE(guion->mensajes().empty());
}

// Supplier entries: the supplier's name is looked up by the entry's account, whatever
// the code holds (an apostrophe included).
TEST_F(ConsultaComprobantes, NombreDelProveedorPorSuCodigo) {
    Ejecutar(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta) VALUES ('PR''OV9', "
                            "'Ferretería D''Angelo', 'P')"));
    Ejecutar(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, IDCOMPLEMENTO, TIPO_REG, MES_OPERATIVO, "
        "[NUMERO ASIENTO], SECUENCIA, FECHA, DETALLE, CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, USUARIO) VALUES ('2024', "
        "'NCPE', '0002', '00000190', 'X', 0, 'CO', 3, 90, 1, '14/03/2024', 'Ajuste', 'PR''OV9', 'H', 10, '   1', 'operador')"));
    struct Caso {
        const char* filtro;
        const char* cuenta;
        const char* nombre;
    };
    const Caso casos[] = {
        {"CUENTA = 'PROV001'", "PROV001", "Distribuidora del Sur S.A."},
        {"CUENTA = 'PR''OV9'", "PR'OV9", "Ferretería D'Angelo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuenta);
        auto d = Listar(QStringLiteral("NCPE"), QString::fromUtf8(c.filtro));
        ASSERT_EQ(Filas(*d), 1);
        EXPECT_EQ(Celda(*d, 0, 2), QString::fromUtf8(c.cuenta));
        EXPECT_EQ(Celda(*d, 0, 3), QString::fromUtf8(c.nombre));
    }
    EXPECT_TRUE(guion->mensajes().empty()) << guion->mensajes().front().texto.toStdString();
}

// Purchase orders: the account and name together, the first stock receipt, the
// guarantee image, the annulled image winning over it; check boxes for several.
TEST_F(ConsultaComprobantes, OrdenesDeCompraYSuEleccion) {
    Ejecutar(QStringLiteral("UPDATE C_MV_CPTE SET GARANTIA = 1 WHERE TC = 'OC' AND IDCOMPROBANTE IN "
                            "('000100000102A', '000100000106A')"));
    auto d = Listar(QStringLiteral("OC"), QStringLiteral("(1=1) OR (TC = 'OC' AND ANULADA = 1)"));
    EXPECT_EQ(Unir(Encabezados(*d)), Unir(QStringList{"FECHA", "PROVEEDOR", "COMPROBANTE", "IMPORTE", "COMENTARIOS",
                                            "Inf. Recepción"}));
    const int f101 = Buscar(*d, 3, QStringLiteral("000100000101A"));
    const int f102 = Buscar(*d, 3, QStringLiteral("000100000102A"));
    const int f104 = Buscar(*d, 3, QStringLiteral("000100000104A"));
    const int f106 = Buscar(*d, 3, QStringLiteral("000100000106A"));
    ASSERT_TRUE(f101 >= 0 && f102 >= 0 && f104 >= 0 && f106 >= 0);
    EXPECT_EQ(Unir(Fila(*d, f101)), Unir(QStringList{"05/02/24", "PROV001 Distribuidora del Sur S.A.", "000100000101A", "140360",
                                          "Entrega en depósito central", "000100000201X"}));
    EXPECT_EQ(Fila(*d, f104).at(5), QString());  // not received
    EXPECT_EQ(Icono(*d, f101), 10);
    EXPECT_EQ(Icono(*d, f102), 11);
    EXPECT_EQ(Icono(*d, f106), 2);
    EXPECT_EQ(Casilla(*d, f101), QVariant(Qt::Unchecked));

    struct Caso {
        std::vector<int> marcadas;
        int elegida;  // -1: none
        QString nro;
    };
    const Caso casos[] = {
        {{f101, f104}, f102, QStringLiteral("000100000104A,000100000101A")},  // the list's order, not the ticking order
        {{}, f102, QStringLiteral("000100000102A")},
        {{f102}, -1, QStringLiteral("000100000102A")},  // checked rows count without a selection
        {{}, -1, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nro.toStdString());
        d->TC = QStringLiteral("OC");
        d->Load();
        for (int i : c.marcadas) Marcar(*d, i);
        d->ListView1->clearSelection();
        d->ListView1->setCurrentIndex(QModelIndex());
        if (c.elegida >= 0) Elegir(*d, c.elegida);
        d->NroComprobante = QStringLiteral("antes");
        d->Aceptar();
        EXPECT_EQ(d->NroComprobante.toStdString(), c.nro.toStdString());
        EXPECT_EQ(Filas(*d), 0);  // unloaded
        EXPECT_FALSE(d->Cargado());
    }
}

// An order number holding apostrophes goes into its receipt lookup with them doubled:
// each order, whatever the rows before it held, shows its own first receipt.
TEST_F(ConsultaComprobantes, RecepcionDeNumerosConApostrofes) {
    struct Caso {
        const char* antes;
        const char* numero;     // SQL text (apostrophes doubled)
        const char* visto;      // as listed (the char(13) number padded with blanks, as the server keeps it)
        const char* recepcion;  // its receipt (the same)
    };
    const Caso casos[] = {
        {"000100000104A", "0001''0104A", "0001'0104A   ", "0001000R0104 "},
        {"000100000106A", "''0106''''A''", "'0106''A'    ", "0001000R0106 "},
    };
    for (const Caso& c : casos) {
        Ejecutar(QStringLiteral("UPDATE C_MV_CPTE SET IDCOMPROBANTE = '%1' WHERE TC = 'OC' AND IDCOMPROBANTE = '%2'")
                     .arg(QString::fromLatin1(c.numero), QString::fromLatin1(c.antes)));
        Ejecutar(QStringLiteral(
                     "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, CUENTAPROVEEDOR, IDDEPOSITO, "
                     "UNEGOCIO, CONTROLADOPOR, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, COSTO, PRECIOVENTA, ANULADO, "
                     "TC_ORIGEN, IDCOMPROBANTE_ORIGEN, NROFCC, USUARIO) VALUES ('IR', '%1', 0, 1, '09/02/2024', 'PROV001', "
                     "'01', '   1', 'Jorge Medina', 'TOR-M8X40', 'Tornillo', 'CJ', 1, 8500, 8500, 0, 'OC', '%2', NULL, "
                     "'operador')")
                     .arg(QString::fromLatin1(c.recepcion), QString::fromLatin1(c.numero)));
    }
    auto d = Listar(QStringLiteral("OC"), QStringLiteral("(1=1) OR (TC = 'OC' AND ANULADA = 1)"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.visto);
        const int f = Buscar(*d, 3, QString::fromLatin1(c.visto));
        ASSERT_GE(f, 0);
        EXPECT_EQ(Fila(*d, f).at(5), QString::fromLatin1(c.recepcion));
    }
    const int f101 = Buscar(*d, 3, QStringLiteral("000100000101A"));
    ASSERT_GE(f101, 0);
    EXPECT_EQ(Fila(*d, f101).at(5), QStringLiteral("000100000201X"));
    EXPECT_TRUE(guion->mensajes().empty()) << guion->mensajes().front().texto.toStdString();
}

// What accept hands back by type, cancel leaving it, and an empty list.
TEST_F(ConsultaComprobantes, AceptarDevuelveSegunElTipo) {
    struct Caso {
        const char* tc;
        const char* fila;  // column 2 (column 1 for T3... see below)
        int colFila;
        const char* nro;
        const char* complemento;
        const char* proveedor;
    };
    const Caso casos[] = {
        {"FC", "000100000012A", 2, "000100000012A", "0", "previo"},
        {"OT/PENDIENTES", "000100000080X", 2, "000100000080X", "1", "previo"},
        {"FCC", "000500000877A", 2, "000500000877A", "previo", "PROV002"},
        {"RM/PENDIENTES_COMPRAS", "000400000555R", 2, "000400000555R", "previo", "PROV003"},
        {"RM/TRANSPORTE", "000100000021X", 2, "000100000021X", "0", "previo"},
        {"PR", "000100000031X", 2, "000100000031X", "0", "previo"},
        {"CB", "000100000033X", 2, "000100000033X", "previo", "previo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tc);
        auto d = Listar(QString::fromLatin1(c.tc));
        const int i = Buscar(*d, c.colFila, QString::fromLatin1(c.fila));
        ASSERT_GE(i, 0);
        d->IdComplemento = d->Proveedor = QStringLiteral("previo");
        Elegir(*d, i);
        d->Aceptar();
        EXPECT_EQ(d->NroComprobante, QString::fromLatin1(c.nro));
        EXPECT_EQ(d->IdComplemento, QString::fromLatin1(c.complemento));
        EXPECT_EQ(d->Proveedor, QString::fromLatin1(c.proveedor));
        // Cancel in the same dialog leaves the outputs.
        d->Load();
        d->Cancelar();
        EXPECT_EQ(d->NroComprobante, QString::fromLatin1(c.nro));
    }
    // T3: the internal number of column 1.
    auto t3 = Listar(QStringLiteral("T3"));
    const int t80 = Buscar(*t3, 3, QStringLiteral("000100000080X"));
    ASSERT_GE(t80, 0);
    const QString id = Celda(*t3, t80, 0);
    EXPECT_FALSE(id.isEmpty());
    Elegir(*t3, t80);
    t3->Aceptar();
    EXPECT_EQ(t3->NroComprobante, id);
    EXPECT_EQ(t3->IdComplemento, QStringLiteral("0"));
    // No row: the header row alone, and accept gives "".
    auto vacio = Listar(QStringLiteral("FC"), QStringLiteral("1=0"));
    EXPECT_EQ(Filas(*vacio), 0);
    EXPECT_EQ(Lista(*vacio).columnCount(), 6);
    vacio->NroComprobante = QStringLiteral("x");
    vacio->Aceptar();
    EXPECT_EQ(vacio->NroComprobante, QString());
}

// A click on a header sorts on it (the first click reverses the list's order, a
// second one reverses again); "&Buscar" narrows and keeps the alias's selection.
TEST_F(ConsultaComprobantes, OrdenYBusquedaConAlias) {
    auto d = Listar(QStringLiteral("OC"));
    auto columna = [&](int c) {
        QStringList l;
        for (int i = 0; i < Filas(*d); ++i) l << Celda(*d, i, c);
        return l;
    };
    d->ListView1->header()->sectionClicked(2);
    QStringList primera = columna(2);
    QStringList ordenada = primera;
    std::sort(ordenada.begin(), ordenada.end(), std::greater<>());
    EXPECT_EQ(primera, ordenada);
    d->ListView1->header()->sectionClicked(2);
    std::reverse(primera.begin(), primera.end());
    EXPECT_EQ(columna(2), primera);

    Ajustes({{"UsaRemitoContado", "SI"}});
    auto rm = Listar(QStringLiteral("RM/PENDIENTES"));
    EXPECT_EQ(Filas(*rm), 2);
    EXPECT_EQ(rm->TC, QStringLiteral("RM"));
    rm->CmdBuscar->click();  // the plain RM list would hold three
    EXPECT_EQ(Filas(*rm), 2);
    EXPECT_TRUE(rm->Pendientes());
    EXPECT_EQ(rm->TC, QStringLiteral("RM"));
    rm->TxtNombre->setText(QStringLiteral("Belgrano"));
    rm->CmdBuscar->click();
    EXPECT_EQ(Filas(*rm), 0);
    // A caller that sets a plain type lists that type.
    rm->TxtNombre->setText(QString());
    rm->TC = QStringLiteral("RM");
    rm->ConsultaCptes();
    EXPECT_EQ(Filas(*rm), 3);
    EXPECT_FALSE(rm->Pendientes());
}

// While the list fills the buttons are off: a click on "&Buscar" then starts no
// second fill.
TEST_F(ConsultaComprobantes, BotonesApagadosMientrasSeLlena) {
    int filas = 0, clics = 0;
    auto d = Listar(QStringLiteral("OC"), QString(), QString(), QString(), [&](FrmConsComprobantes& d) {
        QObject::connect(&d, &FrmConsComprobantes::FilaLlenada, &d, [&] {
            ++filas;
            EXPECT_TRUE(d.Llenando());
            EXPECT_FALSE(d.CmdBuscar->isEnabled());
            EXPECT_FALSE(d.CmdAceptar->isEnabled());
            if (clics++ == 0) d.CmdBuscar->click();
        });
    });
    EXPECT_EQ(filas, 7);
    EXPECT_EQ(Filas(*d), 7);
    EXPECT_TRUE(d->CmdBuscar->isEnabled());
    EXPECT_TRUE(d->CmdAceptar->isEnabled());
    EXPECT_FALSE(d->Llenando());
}

// While the list fills, the window's pending events run (a few milliseconds apart)
// and by then the rows filled so far are in the list the window shows.
TEST_F(ConsultaComprobantes, LosEventosCorrenMientrasSeLlena) {
    int filasAlCorrer = -1;  // rows the list showed when the posted event ran
    int ultima = -1;
    // The turns read a clock that moves only when the test moves it.
    struct Reloj {
        qint64 ahora = 0;
        Reloj() { plataforma::TurnosDeEventos::FijarReloj([this] { return ahora; }); }
        ~Reloj() { plataforma::TurnosDeEventos::FijarReloj({}); }
    } reloj;
    auto d = Listar(QStringLiteral("OC"), QString(), QString(), QString(), [&](FrmConsComprobantes& d) {
        QObject::connect(&d, &FrmConsComprobantes::FilaLlenada, &d, [&](int fila) {
            ultima = fila;
            if (fila != 0) return;
            QTimer::singleShot(0, &d, [&] { filasAlCorrer = Filas(d); });
            // The first row takes longer than the interval between two turns of the events.
            reloj.ahora += 40 * 1000000LL;
        });
    });
    EXPECT_EQ(ultima, 6);
    EXPECT_EQ(filasAlCorrer, 1);  // run after the first row, before the second
    EXPECT_EQ(Filas(*d), 7);
}

// The dialog shown modally: the operator types a name with an apostrophe, Enter
// moves on to "&Buscar", which lists the match; Enter on the list accepts it.
TEST_F(ConsultaComprobantes, DialogoModal) {
    FrmConsComprobantes d;
    d.TC = QStringLiteral("FCC");
    bool visto = false;
    // The operator acts once the dialog shows, from its modal loop (the list fills
    // before it shows).
    QObject::connect(&d, &FrmConsComprobantes::Mostrado, &d, [&] {
        ASSERT_TRUE(d.isVisible());
        ASSERT_EQ(QApplication::activeModalWidget(), &d);
        visto = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Consulta de Comprobantes"));
        EXPECT_EQ(d.TxtNombre->text(), QStringLiteral("Buscar por nombre..."));
        EXPECT_GT(Filas(d), 1);
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.TxtNombre->setFocus();
        QCoreApplication::processEvents();  // the selection of the prompt, posted at the focus
        EXPECT_EQ(d.TxtNombre->selectedText(), QStringLiteral("Buscar por nombre..."));
        QTest::keyClicks(d.TxtNombre, QStringLiteral("o'brien"));
        QTest::keyClick(d.TxtNombre, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.TxtNumero);
        QTest::keyClick(d.TxtNumero, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.CmdBuscar);
        d.CmdBuscar->click();
        ASSERT_EQ(Filas(d), 1);
        Elegir(d, 0);
        QTest::keyClick(d.ListView1, Qt::Key_Return);
    }, Qt::QueuedConnection);
    d.Mostrar();
    EXPECT_TRUE(visto);
    EXPECT_EQ(d.NroComprobante, QStringLiteral("000500000877A"));
    EXPECT_EQ(d.Proveedor, QStringLiteral("PROV002"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(guion->mensajes().empty());
}

namespace {

// Message boxes answered as the script says, `alMostrar` running first (given the
// box's position, from 0).
class DialogosConAccion : public plataforma::DialogosGuionados {
public:
    std::function<void(int caja)> alMostrar;
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override {
        if (alMostrar) alMostrar(static_cast<int>(mostrados.size()));
        return DialogosGuionados::MsgBox(texto, estilo, titulo);
    }
};

// A dialog service installed for a while; the fixture's script comes back after it.
class OtrosDialogos {
public:
    OtrosDialogos(std::shared_ptr<plataforma::ServicioDialogos> servicio, plataforma::GuionDialogos& guion)
        : guion_(guion) {
        plataforma::ServicioDialogos::Instalar(std::move(servicio));
    }
    ~OtrosDialogos() {
        plataforma::ServicioDialogos::Instalar(std::shared_ptr<plataforma::ServicioDialogos>(&*guion_, [](auto*) {}));
    }

private:
    plataforma::GuionDialogos& guion_;
};

// The program's own message boxes, each left with Escape as soon as it shows (once its
// modal loop runs).
class EscapeEnCadaCaja : public QObject {
public:
    EscapeEnCadaCaja() { qApp->installEventFilter(this); }
    ~EscapeEnCadaCaja() override { qApp->removeEventFilter(this); }
    QStringList textos;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        auto* caja = qobject_cast<QMessageBox*>(objeto);
        if (evento->type() == QEvent::Show && caja && !caja->property("dejada").toBool()) {
            caja->setProperty("dejada", true);
            textos << caja->text();
            QTimer::singleShot(0, caja, [caja] { QTest::keyClick(caja, Qt::Key_Escape); });
        }
        return false;
    }
};

using soporte::EnElArchivo;

// What the dialog showed once it was on screen: each row's cells, and whether it
// could be left.
struct Mostrado {
    bool visible = false;
    bool botones = false;
    std::vector<QStringList> filas;
};

}  // namespace

// A company without the stock view (a damaged or older file): every order's receipt
// lookup fails in the open's error box. "Interrumpir", or Escape on the program's own
// box, ends the fill: the orders whose lookups were made stay, the order asked about
// and those after it are not listed (an empty cell would read as "not received"),
// and the dialog shows and can be left. "Ignorar" goes on with the next order, whose
// cell stays empty as the operator chose; "Reintentar" makes that lookup again, and
// sees the view put back meanwhile, by the program or by another one (while the
// list's own read is still open).
TEST_F(ConsultaComprobantes, UnaBusquedaInterrumpidaTerminaElLlenado) {
    std::vector<QStringList> completa;  // the orders with the view in place
    {
        auto d = Listar(QStringLiteral("OC"));
        for (int i = 0; i < Filas(*d); ++i) completa.push_back(Fila(*d, i));
    }
    const int ordenes = static_cast<int>(completa.size());
    ASSERT_GE(ordenes, 4);
    ASSERT_FALSE(completa[0].at(5).isEmpty());  // the first order has its receipt
    EnElArchivo(base, "ALTER TABLE V_MV_STOCK RENAME TO V_MV_STOCK_GUARDADA");
    if (HasFatalFailure()) return;

    using plataforma::vbAbort, plataforma::vbIgnore, plataforma::vbRetry;
    struct Caso {
        const char* nombre;
        std::vector<int> respuestas;  // with `escape`, none: the program's own box
        bool escape;
        // The view is back while the first box is shown: 'p' put back by the program's
        // connection, 'o' by another program; 0: not.
        char vuelveLaVista;
        int cajas;
        int filas;  // the first orders of the complete list
        bool conRecepcion;
    };
    const Caso casos[] = {
        {"Interrumpir", {vbAbort}, false, 0, 1, 0, false},
        {"Escape", {}, true, 0, 1, 0, false},
        {"Ignorar e Interrumpir", {vbIgnore, vbIgnore, vbAbort}, false, 0, 3, 2, false},
        {"Ignorar siempre", std::vector<int>(static_cast<size_t>(ordenes), vbIgnore), false, 0, ordenes, ordenes, false},
        {"Reintentar e Interrumpir", {vbRetry, vbAbort}, false, 0, 2, 0, false},
        {"Reintentar con la vista de vuelta", {vbRetry}, false, 'p', 1, ordenes, true},
        {"Reintentar con la vista puesta por otro programa", {vbRetry}, false, 'o', 1, ordenes, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EnElArchivo(base, "DROP VIEW IF EXISTS V_MV_STOCK");  // (put back by the case before)
        auto guionado = std::make_shared<DialogosConAccion>();
        for (int r : c.respuestas) guionado->ResponderMensaje(r);
        guionado->alMostrar = [&](int caja) {
            if (caja != 0) return;
            if (c.vuelveLaVista == 'p')
                gBaseDatos->gCnn->Execute(QStringLiteral("CREATE VIEW V_MV_STOCK AS SELECT * FROM V_MV_STOCK_GUARDADA"));
            else if (c.vuelveLaVista == 'o')
                EnElArchivo(base, "CREATE VIEW V_MV_STOCK AS SELECT * FROM V_MV_STOCK_GUARDADA");
        };
        std::shared_ptr<plataforma::ServicioDialogos> servicio = guionado;
        if (c.escape) servicio = std::make_shared<plataforma::DialogosQt>();
        OtrosDialogos otros(servicio, guion);
        std::optional<EscapeEnCadaCaja> escape;
        if (c.escape) escape.emplace();

        FrmConsComprobantes d;
        d.TC = QStringLiteral("OC");
        Mostrado visto;
        QObject::connect(&d, &FrmConsComprobantes::Mostrado, &d, [&] {
            visto.visible = d.isVisible();
            visto.botones = d.CmdCancelar->isEnabled() && d.CmdBuscar->isEnabled();
            for (int i = 0; i < Filas(d); ++i) visto.filas.push_back(Fila(d, i));
            d.CmdCancelar->click();
        }, Qt::QueuedConnection);
        d.Mostrar();

        const QStringList textos = [&] {
            QStringList t;
            if (escape) return escape->textos;
            for (const auto& m : guionado->mensajes()) {
                EXPECT_TRUE(m.titulo.contains(QStringLiteral("AbrirRecordset"))) << m.titulo.toStdString();
                t << m.texto;
            }
            return t;
        }();
        EXPECT_EQ(textos.size(), c.cajas);
        for (const QString& t : textos) {
            EXPECT_TRUE(t.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error ("))) << t.toStdString();
            EXPECT_TRUE(t.contains(QStringLiteral("v_mv_stock"), Qt::CaseInsensitive)) << t.toStdString();
        }
        EXPECT_TRUE(visto.visible);
        EXPECT_TRUE(visto.botones);
        EXPECT_FALSE(d.isVisible());
        ASSERT_EQ(static_cast<int>(visto.filas.size()), c.filas);
        for (int i = 0; i < c.filas; ++i) {
            QStringList esperada = completa[static_cast<size_t>(i)];
            if (!c.conRecepcion) esperada[5] = QString();
            EXPECT_EQ(Unir(visto.filas[static_cast<size_t>(i)]), Unir(esperada)) << i;
        }
    }
}

// The supplier-name lookup of the accounting entries' supplier lines, failing in the
// open (no supplier view) or in its own box (a view without the name): "Interrumpir"
// ends the fill at the first entry; "Ignorar" lists every entry with its name empty.
TEST_F(ConsultaComprobantes, NombreDelProveedorInterrumpido) {
    const QString proveedores = QStringLiteral("CUENTA LIKE 'PROV%'");
    std::vector<QStringList> completa;
    {
        auto d = Listar(QStringLiteral("NCPE"), proveedores);
        for (int i = 0; i < Filas(*d); ++i) completa.push_back(Fila(*d, i));
    }
    const int asientos = static_cast<int>(completa.size());
    ASSERT_GE(asientos, 2);
    for (const QStringList& f : completa) ASSERT_FALSE(f.at(3).isEmpty()) << Unir(f);
    struct Caso {
        const char* vista;  // the supplier view's statement; nullptr: none
        int respuesta;
        int cajas;
        int filas;
        const char* titulo;  // the box's, or a part of it
    };
    const char* const sinNombre = "CREATE VIEW VT_PROVEEDORES AS SELECT Codigo AS CODIGO FROM MA_CUENTAS WHERE TipoCuenta = 'P'";
    const Caso casos[] = {
        {nullptr, plataforma::vbAbort, 1, 0, "AbrirRecordset"},
        {nullptr, plataforma::vbIgnore, asientos, asientos, "AbrirRecordset"},
        {sinNombre, plataforma::vbAbort, 1, 0, "Aviso al Operador"},
        {sinNombre, plataforma::vbIgnore, asientos, asientos, "Aviso al Operador"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.vista ? "sin nombre " : "sin vista ") + std::to_string(c.respuesta));
        EnElArchivo(base, "DROP VIEW IF EXISTS VT_PROVEEDORES");
        if (c.vista) EnElArchivo(base, c.vista);
        if (HasFatalFailure()) return;
        guion->Limpiar();
        for (int i = 0; i < c.cajas; ++i) guion->ResponderMensaje(c.respuesta);
        auto d = Listar(QStringLiteral("NCPE"), proveedores);
        const auto m = guion->mensajes();
        EXPECT_EQ(static_cast<int>(m.size()), c.cajas);
        for (const auto& caja : m) EXPECT_TRUE(caja.titulo.contains(QString::fromLatin1(c.titulo))) << caja.titulo.toStdString();
        ASSERT_EQ(Filas(*d), c.filas);
        for (int i = 0; i < c.filas; ++i) {
            QStringList esperada = completa[static_cast<size_t>(i)];
            esperada[3] = QString();
            EXPECT_EQ(Unir(Fila(*d, i)), Unir(esperada)) << i;
        }
    }
    guion->Limpiar();
}

namespace {

// A generated company of a few hundred orders, some of them not received.
class ConsultaComprobantesVolumen : public ConsultaComprobantes {
protected:
    void SetUp() override {
        PruebaConsultas::SetUp();
        const QString e = demo::CrearBaseVolumen(base, 700);
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
        Ejecutar(QStringLiteral("DELETE FROM V_MV_STOCK WHERE TC = 'IR' AND IDCOMPROBANTE_ORIGEN LIKE '%3A'"));
        Iniciar();
    }
    // Each order's first receipt, read straight from the file.
    std::map<QString, QString> Recepciones() {
        std::map<QString, QString> r;
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(base).constData(), &db);
        ado::dialecto::RegistrarExtensiones(db);  // the tables' text collation
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT IDCOMPROBANTE_ORIGEN, IDCOMPROBANTE FROM V_MV_STOCK WHERE TC = 'IR' AND "
                                     "TC_ORIGEN = 'OC' ORDER BY rowid",
                                     -1, &st, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        while (sqlite3_step(st) == SQLITE_ROW)
            r.emplace(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return r;
    }
};

}  // namespace

// Every order of a long list shows its own receipt (or none), also the rows that
// reached the list while it was still filling.
TEST_F(ConsultaComprobantesVolumen, CadaOrdenConSuRecepcion) {
    struct Reloj {
        qint64 ahora = 0;
        Reloj() { plataforma::TurnosDeEventos::FijarReloj([this] { return ahora; }); }
        ~Reloj() { plataforma::TurnosDeEventos::FijarReloj({}); }
    } reloj;
    std::vector<std::pair<QString, QString>> vistas;  // number and receipt of the rows shown mid-fill
    constexpr int kAntesDelTurno = 300;
    FrmConsComprobantes d;
    QObject::connect(&d, &FrmConsComprobantes::FilaLlenada, &d, [&](int fila) {
        if (fila != kAntesDelTurno - 1) return;
        QTimer::singleShot(0, &d, [&] {
            for (int i = 0; i < Filas(d); ++i) vistas.emplace_back(Celda(d, i, 2), Celda(d, i, 5));
        });
        reloj.ahora += 40 * 1000000LL;
    });
    d.TC = QStringLiteral("OC");
    d.Load();
    const std::map<QString, QString> recepciones = Recepciones();
    ASSERT_GT(Filas(d), 2 * kAntesDelTurno);
    // The turn comes a few rows late (the clock is looked at every few rows).
    ASSERT_GE(static_cast<int>(vistas.size()), kAntesDelTurno);
    ASSERT_LT(static_cast<int>(vistas.size()), Filas(d));
    int sinRecepcion = 0;
    for (int i = 0; i < Filas(d); ++i) {
        const QString numero = Celda(d, i, 2);
        const auto r = recepciones.find(numero);
        const QString esperada = r == recepciones.end() ? QString() : r->second;
        sinRecepcion += esperada.isEmpty();
        ASSERT_EQ(Celda(d, i, 5), esperada) << i << " " << numero.toStdString();
        if (i < static_cast<int>(vistas.size())) {
            ASSERT_EQ(vistas[static_cast<size_t>(i)], std::make_pair(numero, esperada)) << i;
        }
    }
    EXPECT_GT(sinRecepcion, 0);
    EXPECT_TRUE(guion->mensajes().empty());
}

// The stock view missing while a long list fills, its read still open when the first
// group of receipt lookups runs: the first lookup fails; another program puts the view
// back while the box shows, and "Reintentar" finds it: every order shows its receipt.
TEST_F(ConsultaComprobantesVolumen, ReintentarVeLaVistaQueOtroProgramaPuso) {
    const std::map<QString, QString> recepciones = Recepciones();
    EnElArchivo(base, "ALTER TABLE V_MV_STOCK RENAME TO V_MV_STOCK_GUARDADA");
    if (HasFatalFailure()) return;
    auto guionado = std::make_shared<DialogosConAccion>();
    guionado->ResponderMensaje(plataforma::vbRetry);
    guionado->ResponderMensaje(plataforma::vbAbort);  // (a second box ends the run)
    guionado->alMostrar = [&](int caja) {
        if (caja == 0) EnElArchivo(base, "CREATE VIEW V_MV_STOCK AS SELECT * FROM V_MV_STOCK_GUARDADA");
    };
    OtrosDialogos otros(guionado, guion);
    FrmConsComprobantes d;
    d.TC = QStringLiteral("OC");
    d.Load();
    EXPECT_EQ(guionado->mensajes().size(), 1u);
    ASSERT_GT(Filas(d), 600);
    for (int i = 0; i < Filas(d); ++i) {
        const QString numero = Celda(d, i, 2);
        const auto r = recepciones.find(numero);
        ASSERT_EQ(Celda(d, i, 5), r == recepciones.end() ? QString() : r->second) << i << " " << numero.toStdString();
    }
}
