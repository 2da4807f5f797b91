// The lookups of the invoicing windows, end to end: F5 on the main window's filters
// and the apply dialog's invoice lookup run the shared lookup controller and the
// real list window on the demo company, and the pick lands in the field.
#include "invoicing/FrmKaldoSel.h"
#include "invoicing/FrmKaldorine.h"
#include "invoicing/prueba_facturacion.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"

#include <QLineEdit>
#include <QTest>

using prueba_facturacion::PruebaFacturacion;

namespace {

class ConsultasEnVentanas : public PruebaFacturacion {
protected:
    void SetUp() override {
        PruebaFacturacion::SetUp();
        FijarFuncionConsulta({});  // the real controller
        Iniciar();
    }
    void TearDown() override {
        Lib_FrmCons3::FijarMostrador({});
        gConsultas.Liberar();
        PruebaFacturacion::TearDown();
    }
    // The operator's part in the list window: what it listed, and the row he accepts
    // (the first whose first column begins with `texto`; none: cancel).
    void Operador(const QString& texto) {
        Lib_FrmCons3::FijarMostrador([this, texto](Lib_FrmCons3& v) {
            sentencia = v.sql;
            filas.clear();
            for (int f = 0; f < v.Modelo()->Filas(); ++f)
                filas << v.Modelo()->Texto(f, 0) + QStringLiteral("|") + v.Modelo()->Texto(f, 1);
            const long fila = texto.isEmpty() ? 0 : v.Busqueda(0, texto);
            if (fila <= 0) {
                v.Cancelar();
                return;
            }
            v.SeleccionarFila(static_cast<int>(fila) - 1);
            v.Aceptar();
        });
    }
    QString sentencia;
    QStringList filas;
};

}  // namespace

TEST_F(ConsultasEnVentanas, F5EnLaCuentaDelFiltroElijeUnaCuentaDeLaDemo) {
    FrmKaldorine w;
    w.show();
    QLineEdit* cuenta = w.Campo("CUENTA_Desde");
    cuenta->setFocus();
    QApplication::processEvents();
    Operador(QStringLiteral("Aceros Patag"));
    QTest::keyClick(cuenta, Qt::Key_F5);
    EXPECT_TRUE(sentencia.startsWith(QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM "))) << sentencia.toStdString();
    EXPECT_TRUE(filas.contains(QStringLiteral("Distribuidora del Sur S.A.|PROV001")));
    EXPECT_TRUE(filas.contains(QStringLiteral("O'Brien Hnos.|PROV002")));
    EXPECT_EQ(cuenta->text(), QStringLiteral("PROV003"));

    // Cancelled: the typed text stays.
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("PROV001"));
    Operador(QString());
    QTest::keyClick(cuenta, Qt::Key_F5);
    EXPECT_EQ(cuenta->text(), QStringLiteral("PROV001"));

    // The user filter: lookup by table name, the user's name comes back.
    QLineEdit* usuario = w.Campo("USUARIO");
    usuario->setFocus();
    QApplication::processEvents();
    Operador(QStringLiteral("admin"));
    QTest::keyClick(usuario, Qt::Key_F5);
    EXPECT_EQ(sentencia.trimmed(), QStringLiteral("select NOMBRE,NOMBRE from TA_USUARIOS"));
    EXPECT_EQ(usuario->text(), QStringLiteral("admin"));
    EXPECT_FALSE(gConsultas->Checks);
    EXPECT_TRUE(gConsultas->CampoDevuelto.isEmpty());
}

TEST_F(ConsultasEnVentanas, ConsultaDeFacturasDelDialogoDeAplicacion) {
    FrmKaldoSel d;
    d.TC = QStringLiteral("OC");
    d.Sucursal = QStringLiteral("0001");
    d.Numero = QStringLiteral("00000101");
    d.letra = QStringLiteral("A");
    d.Proveedor = QStringLiteral("PROV001");
    d.show();
    QString elegida;
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& v) {
        sentencia = v.sql;
        ASSERT_GT(v.Modelo()->Filas(), 0);
        elegida = v.Modelo()->Texto(0, 1);
        v.SeleccionarFila(0);
        v.Aceptar();
    });
    QTest::keyClick(&d, Qt::Key_F5);
    EXPECT_TRUE(sentencia.contains(QStringLiteral("CUENTA ='PROV001'"))) << sentencia.toStdString();
    ASSERT_EQ(elegida.size(), 13);
    EXPECT_EQ(d.Campo("SUC")->text(), elegida.left(4));
    EXPECT_EQ(d.Campo("NRO")->text(), elegida.mid(4, 8));
    EXPECT_EQ(d.Campo("LETRA")->text(), elegida.mid(12, 1));
    EXPECT_TRUE(guion->mensajes().empty());

    // A supplier key with an apostrophe stays inside its quoted text.
    d.Proveedor = QStringLiteral("X' OR '1'='1");
    int filasVistas = -1;
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& v) {
        filasVistas = v.Modelo()->Filas();
        v.Cancelar();
    });
    QTest::keyClick(&d, Qt::Key_F5);
    EXPECT_EQ(filasVistas, 0);
    EXPECT_TRUE(guion->mensajes().empty());
}
