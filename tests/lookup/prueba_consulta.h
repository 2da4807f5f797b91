/*
 * Prepares each lookup window test. After the folder base class sets up, it releases any lookup
 * window, show hook, database instances and globals left from before, and creates the scripted
 * dialogs. It then builds the embedded database LOOK from kScript on a separate connection and
 * opens it as the main connection through gBaseDatos. TearDown undoes these steps in nearly
 * reverse order. The helpers load a window on a statement, read its model back as text, or read a
 * query's first column, so tests can compare plain string lists.
 */
#pragma once
// Fixture of the lookup window tests: a temporary data and program folder, scripted
// dialogs, a small embedded database opened as the main connection, and the
// shared lookup window released around every test.
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "lookup/Lib_FrmCons3.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "support/soporte.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <memory>

namespace prueba_consulta {

// Tables of the tests: a small reference table, articles with stock, the missing
// stock report table and the settings table.
inline const char* kScript = R"(
CREATE TABLE TA_RUBROS (CODIGO varchar(10) NULL, DESCRIPCION varchar(30) NULL, IMPORTE money NULL)
GO
INSERT INTO TA_RUBROS VALUES ('10', 'ANA MARIA LOPEZ', 5)
GO
INSERT INTO TA_RUBROS VALUES ('11', 'ANA PEREZ', 7.5)
GO
INSERT INTO TA_RUBROS VALUES ('20', 'BETO', 1)
GO
INSERT INTO TA_RUBROS VALUES ('30', 'O''BRIEN', 2)
GO
INSERT INTO TA_RUBROS VALUES ('1', 'CARLOS', 3)
GO
CREATE TABLE MA_ARTICULOS (IDARTICULO varchar(25) NULL, DESCRIPCION varchar(255) NULL,
                           PUNTOPEDIDO money NULL, STOCK money NULL, PRECIO1 money NULL, PRECIO3 money NULL)
GO
INSERT INTO MA_ARTICULOS VALUES ('A1', 'TORNILLO', 0, 5, 1, 2)
GO
INSERT INTO MA_ARTICULOS VALUES ('A2', 'TUERCA 1/2''', 10, 12, 1, 2)
GO
INSERT INTO MA_ARTICULOS VALUES ('A3', 'ARANDELA', 10, 3, 1, 2)
GO
INSERT INTO MA_ARTICULOS VALUES ('A4', 'CLAVO', 10, 10, 1, 2)
GO
CREATE VIEW V_MA_ARTICULOS AS SELECT * FROM MA_ARTICULOS
GO
CREATE VIEW STK_MA_ARTICULOS AS SELECT IDARTICULO AS CODIGO, DESCRIPCION FROM MA_ARTICULOS
GO
CREATE TABLE V_MV_FALTANTES (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, FechaHora datetime NULL,
                             IdArticulo varchar(25) NULL, Descripcion varchar(100) NULL, Usuario varchar(50) NULL)
GO
CREATE TABLE TA_CONFIGURACION (Grupo varchar(50) NULL, Clave varchar(50) NOT NULL, Valor varchar(255) NULL,
                               PoliticaNegocio bit NOT NULL DEFAULT 0, ValorAux varchar(255) NULL DEFAULT '')
GO
INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NOM_PCLASE1', 'Lista Mayorista')
GO
INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('NOM_PCLASE3', 'Lista Minorista')
GO
)";

class PruebaConsulta : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        // Releasing the shared window and its show hook first keeps whatever an earlier test left
        // behind out of this one.
        LiberarFrmCons3();
        Lib_FrmCons3::FijarMostrador({});
        LiberarInstanciasDB();
        RestablecerGlobales();
        guion_ = std::make_unique<plataforma::GuionDialogos>();
        // The script runs on its own connection, which is closed before the main connection opens
        // LOOK with the settings below.
        auto cn = soporte::AbrirEmbebida(QStringLiteral("LOOK"));
        cn->Execute(QString::fromUtf8(kScript));
        cn->Close();
        DB_Dll& db = *gBaseDatos;
        db.gServidor = QStringLiteral("(localdb)");
        db.gDBName = QStringLiteral("LOOK");
        db.gUsuario = QStringLiteral("sa");
        db.gUserPassWord = QStringLiteral("secreta");
        db.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
        // If the open fails, SetUp stops here and the test body never runs on a closed connection.
        ASSERT_TRUE(db.gOpenFlag);
        db.gEsAdmin = true;
        // Drops what the dialogs recorded while the connection opened, so Mensajes shows only what
        // the test itself caused.
        Guion().Limpiar();
    }

    void TearDown() override {
        // The show hook is cleared before the window is released, and the scripted dialogs are
        // destroyed before the folder base class tears down.
        Lib_FrmCons3::FijarMostrador({});
        LiberarFrmCons3();
        LiberarInstanciasDB();
        RestablecerGlobales();
        guion_.reset();
        soporte::PruebaConCarpeta::TearDown();
    }

    // Valid only between SetUp and TearDown, because guion_ is empty outside them.
    plataforma::DialogosGuionados& Guion() { return **guion_; }
    std::vector<plataforma::DialogoMostrado> Mensajes() { return Guion().mensajes(); }

    // A window loaded on a statement.
    std::unique_ptr<Lib_FrmCons3> Ventana(const QString& sentencia) {
        auto w = std::make_unique<Lib_FrmCons3>();
        w->sql = sentencia;
        // Load runs the statement straight away, so the returned window already holds its rows.
        w->Load();
        return w;
    }

    // The list's rows, each its texts joined by "|".
    static QStringList Filas(Lib_FrmCons3& w) {
        QStringList r;
        // A row whose texts are a, b and c gives "a|b|c".
        for (int f = 0; f < w.Modelo()->Filas(); ++f) r << w.Modelo()->FilaEn(f).textos.join(u'|');
        return r;
    }
    static QStringList Encabezados(Lib_FrmCons3& w) {
        QStringList r;
        for (int c = 0; c < w.Modelo()->Columnas(); ++c) r << w.Modelo()->Encabezado(c);
        return r;
    }
    // The first column of a query on the main connection.
    static QStringList Columna(const QString& sql) {
        QStringList r;
        auto rs = gBaseDatos->gCnn->Execute(sql);
        // State is checked first because a statement that returns no rows leaves the recordset
        // closed, and then the list stays empty.
        while (rs->State() == ado::adStateOpen && !rs->Eof()) {
            r << rs->Fields(0).Value().toString();
            rs->MoveNext();
        }
        return r;
    }

    std::unique_ptr<plataforma::GuionDialogos> guion_;
};

}  // namespace prueba_consulta
