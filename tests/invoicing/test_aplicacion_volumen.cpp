// The apply dialog on a generated company of 10,000 orders: F5 and F2 give the
// results they give on the demo, and every statement they run (and the pending list)
// finds its rows through an index.
#include "demo/demo.h"
#include "invoicing/FrmKaldoSel.h"
#include "invoicing/clsKaldo.h"
#include "platform/ado/dialecto.h"
#include "prueba_facturacion.h"

#include <QLineEdit>
#include <QTest>
#include <sqlite3.h>

using prueba_facturacion::PruebaFacturacion;

namespace {

// Size of the generated company: 10,000 orders, and so 2,500 per supplier because the supplier
// index is i % 4.
constexpr int kOrdenes = 10000;
// The first 7,500 orders (indices 0 to 7499) come already applied. The tests count on the last
// quarter being the pending one: 2,500 open orders and 625 open invoices of each supplier.
constexpr int kAplicadas = kOrdenes * 3 / 4;

// Numbers of the generated company: order i (from 0) of supplier PROV00(i % 4 + 1),
// its invoice of that supplier.
QString Orden(int i) { return QStringLiteral("0001%1A").arg(i + 1, 8, 10, QLatin1Char('0')); }
// Branch is 3 + i % 4, zero-padded to four digits; number is 1 + i / 4, padded to eight. So each
// supplier has its own branch and numbers its invoices 1, 2, 3 and so on. Example: i = 9996 gives
// branch 0003 and number 00002500, so "000300002500A".
QString Factura(int i) {
    return QStringLiteral("%1%2A").arg(3 + i % 4, 4, 10, QLatin1Char('0')).arg(1 + i / 4, 8, 10, QLatin1Char('0'));
}

class AplicacionVolumen : public PruebaFacturacion {
protected:
    // CrearBaseVolumen returns an error text, empty on success. The ASSERT ends SetUp before
    // Iniciar when generation fails, so no test runs on a half-built company.
    void SetUp() override {
        PruebaFacturacion::SetUp();
        const QString e = demo::CrearBaseVolumen(base, kOrdenes);
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
        Iniciar();
    }
    // Branch and number come from splitting the 13-character order id at 4 and 8; the supplier
    // comes from the same i % 4 rule as Factura. An empty factura leaves the three invoice fields
    // empty. The dialog is shown before its fields are filled.
    std::unique_ptr<FrmKaldoSel> Dialogo(int orden, const QString& factura) {
        auto d = std::make_unique<FrmKaldoSel>();
        d->TC = QStringLiteral("OC");
        d->Sucursal = Orden(orden).left(4);
        d->Numero = Orden(orden).mid(4, 8);
        d->letra = QStringLiteral("A");
        d->Proveedor = QStringLiteral("PROV00%1").arg(orden % 4 + 1);
        d->show();
        d->Campo("SUC")->setText(factura.left(4));
        d->Campo("NRO")->setText(factura.mid(4, 8));
        d->Campo("LETRA")->setText(factura.right(1));
        return d;
    }
    // Opens its own connection, reads field campo of every row as text and closes again. A query
    // with no rows yields an empty list.
    QStringList Columna(const QString& sql, int campo = 0) {
        auto cn = soporte::AbrirEmbebida(base);
        auto rs = cn->Execute(sql);
        QStringList r;
        for (; !rs->Eof(); rs->MoveNext()) r << rs->Fields(campo).Value().toString();
        cn->Close();
        return r;
    }
    // The plan of a statement in the server's dialect, one step a line.
    QString Plan(const QString& sql) {
        // The statement goes through TextoMotor first, so the plan is that of the text the engine
        // really runs. Column 3 of each EXPLAIN QUERY PLAN row is its detail text.
        auto cn = soporte::AbrirEmbebida(base);
        auto* db = static_cast<sqlite3*>(cn->ManejadorNativo());
        const QByteArray u = "EXPLAIN QUERY PLAN " + cn->TextoMotor(sql).toUtf8();
        sqlite3_stmt* st = nullptr;
        QString r;
        // When prepare fails, st stays null: the loop does not run, finalizing a null statement
        // does nothing, and the result starts with "ERROR" for the caller to detect.
        if (sqlite3_prepare_v2(db, u.constData(), -1, &st, nullptr) != SQLITE_OK)
            r = QStringLiteral("ERROR ") + QString::fromUtf8(sqlite3_errmsg(db));
        while (st && sqlite3_step(st) == SQLITE_ROW) r += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + '\n';
        sqlite3_finalize(st);
        cn->Close();
        return r;
    }
};

}  // namespace

// Order 9996 belongs to PROV001 and is pending. Its supplier's open invoices are those with i from
// 7500 to 9999 and i % 4 == 0, which is 625 of them.
TEST_F(AplicacionVolumen, F5ListaLasFacturasAbiertasDelProveedorYF2Aplica) {
    // F5: the supplier's invoices without an application, the pending quarter's.
    auto d = Dialogo(kOrdenes - 4, QString());
    picks = {Factura(kOrdenes - 4)};
    QTest::keyClick(d.get(), Qt::Key_F5);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(d->Campo("NRO")->text(), Factura(kOrdenes - 4).mid(4, 8));
    // The lookup's statement is rerun directly and its second column compared. Both lists are
    // sorted because the lookup's row order is not what is being checked.
    QStringList abiertas = Columna(pedidos[0].sql, 1);
    abiertas.sort();
    QStringList esperadas;
    for (int i = kAplicadas; i < kOrdenes; ++i)
        if (i % 4 == 0) esperadas << Factura(i);
    esperadas.sort();
    EXPECT_EQ(abiertas, esperadas);

    // F2 with that invoice: one application, the order's receipt marked, one history row.
    QTest::keyClick(d.get(), Qt::Key_F2);
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(guion->mensajes()[0].texto, QStringLiteral("Proceso Finalizado"));
    // 7,500 applications existed before, so one new FCC application makes 7,501.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MV_APLICACION WHERE TC='FCC'"), kAplicadas + 1);
    EXPECT_EQ(Columna("SELECT NROFCC FROM V_MV_STOCK WHERE TC='IR' AND IDCOMPROBANTE_ORIGEN='" + Orden(kOrdenes - 4) + "'"),
              QStringList{Factura(kOrdenes - 4)});
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TIPO_ACCION='M' AND IDCOMPROBANTE='" + Orden(kOrdenes - 4) +
                     "'"),
              1);
    // 2,500 pending orders less the one just applied.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CO_OC_RecibidasPendienteFac2"), kOrdenes - kAplicadas - 1);
    // The applied invoice has left the lookup.
    EXPECT_EQ(Columna(pedidos[0].sql, 1).size(), esperadas.size() - 1);
}

// Order 9992 belongs to PROV001 (9992 % 4 + 1 = 1). Factura(0) is that supplier's first invoice,
// applied to order 0 because 0 is below kAplicadas. The message must name order 0.
TEST_F(AplicacionVolumen, F2ConFacturaYaAplicadaPreguntaYNoGrabaAlNegar) {
    // An old invoice of the same supplier, applied long ago to its own order.
    auto d = Dialogo(kOrdenes - 8, Factura(0));
    guion->ResponderMensaje(plataforma::vbNo);
    QTest::keyClick(d.get(), Qt::Key_F2);
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_TRUE(guion->mensajes()[0].texto.startsWith(QStringLiteral("El comprobante ingresado ya posee una aplicación.")));
    EXPECT_TRUE(guion->mensajes()[0].texto.endsWith(QStringLiteral("Comprobante aplicado: OC ") + Orden(0)))
        << guion->mensajes()[0].texto.toStdString();
    // Answering No leaves the count at the original 7,500 and Grabo false.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM MV_APLICACION WHERE TC='FCC'"), kAplicadas);
    EXPECT_FALSE(d->Grabo);
}

// The dialog is never shown: Sentencias is read straight from the filled fields. The list holds
// the dialog's own statements, the lookup and checks the tests above run, the pending list for
// March, and the history lookup. No plan step may start with SCAN, so every table is reached
// through an index; ERROR catches statements that fail to prepare.
TEST_F(AplicacionVolumen, LasSentenciasDelDialogoYDeLaListaUsanIndices) {
    FrmKaldoSel d;
    d.TC = QStringLiteral("OC");
    d.Sucursal = Orden(kOrdenes - 4).left(4);
    d.Numero = Orden(kOrdenes - 4).mid(4, 8);
    d.letra = QStringLiteral("A");
    // PROV001 matches order 9996, since 9996 % 4 + 1 = 1.
    d.Proveedor = QStringLiteral("PROV001");
    d.Campo("SUC")->setText(Factura(kOrdenes - 4).left(4));
    d.Campo("NRO")->setText(Factura(kOrdenes - 4).mid(4, 8));
    d.Campo("LETRA")->setText(QStringLiteral("A"));
    const QString factura = Factura(kOrdenes - 4), orden = Orden(kOrdenes - 4);
    QStringList sentencias = d.Sentencias(factura);
    sentencias << QStringLiteral("SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND CUENTA ='PROV001' AND NOT EXISTS "
                                 "(SELECT 1 FROM MV_APLICACION A WHERE A.TC='FCC' AND A.CUENTA=C_MV_CPTE.CUENTA AND "
                                 "A.IDCOMPROBANTE=C_MV_CPTE.IDCOMPROBANTE)")
               << "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND IDCOMPROBANTE='" + factura + "' AND CUENTA='PROV001'"
               << "SELECT COUNT(*) FROM MV_APLICACION WHERE TC='FCC' AND IDCOMPROBANTE='" + factura + "' AND CUENTA='PROV001'"
               << "SELECT COUNT(*) FROM MV_APLICACION WHERE TCO_ORIGEN='OC' AND IDCOMPROBANTE_ORIGEN='" + orden +
                      "' AND CUENTA='PROV001'"
               << "SELECT COUNT(*) FROM V_MV_STOCK WHERE TC='IR' AND TC_ORIGEN='OC' AND IdComprobante_Origen='" + orden + "'"
               << "SELECT COUNT(*) FROM V_MV_STOCK WHERE TC='IR' AND TC_ORIGEN='OC' AND IdComprobante_Origen='" + orden +
                      "' AND nroFCC='" + factura + "'";
    clsKaldo::Filtros f;
    f.Fecha_Desde = QStringLiteral("01/03/2024");
    f.Fecha_Hasta = QStringLiteral("31/03/2024");
    sentencias << clsKaldo::SentenciaListado(f);
    sentencias << QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TC='OC' AND IDCOMPROBANTE='") + orden +
                      QStringLiteral("' AND TIPO_ACCION='M' AND SYSTEMUSER='Aplicación manual de Factura Nro: ") + factura +
                      QStringLiteral("'");
    // The list's two date filters narrow the range of the date index (the dates are
    // compared in the column's own order).
    EXPECT_TRUE(Plan(clsKaldo::SentenciaListado(f)).contains(QStringLiteral("IX_C_MV_CPTE_FECHA (TC=? AND FECHA>? AND FECHA<?)")))
        << Plan(clsKaldo::SentenciaListado(f)).toStdString();
    // Every step is checked, not only the first, because one statement can touch several tables or
    // views.
    for (const QString& s : sentencias) {
        const QString plan = Plan(s);
        EXPECT_FALSE(plan.startsWith(QStringLiteral("ERROR"))) << s.toStdString() << plan.toStdString();
        for (const QString& paso : plan.split('\n', Qt::SkipEmptyParts))
            EXPECT_FALSE(paso.startsWith(QStringLiteral("SCAN"))) << s.toStdString() << "\n" << plan.toStdString();
    }
}
