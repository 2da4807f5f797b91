#pragma once
// Fixture of the access-layer tests: a temporary data folder, scripted dialogs,
// the program-wide instances released around every test, and helpers to create
// embedded databases and open the main instance on one of them.
#include "database/DB_Dll.h"
#include "database/frmAcceso.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "support/soporte.h"

#include <QFile>
#include <memory>

class PruebaDB : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        LiberarInstanciasDB();
        gConfidencialidad = false;
        DB_Dll::FijarNombrePrograma(QString());
        frmAcceso::FijarMostrador({});
        finesPrograma = 0;
        DB_Dll::FijarFinPrograma([this] { ++finesPrograma; });
        guion_ = std::make_unique<plataforma::GuionDialogos>();
    }

    void TearDown() override {
        LiberarInstanciasDB();
        DB_Dll::FijarFinPrograma({});
        DB_Dll::FijarNombrePrograma(QString());
        frmAcceso::FijarMostrador({});
        gConfidencialidad = false;
        guion_.reset();
        soporte::PruebaConCarpeta::TearDown();
    }

    plataforma::DialogosGuionados& Guion() { return **guion_; }
    std::vector<plataforma::DialogoMostrado> Mensajes() { return Guion().mensajes(); }

    // Creates the embedded database `nombre` and runs `script` on it.
    void CrearBase(const QString& nombre, const QString& script = QString()) {
        auto cn = soporte::AbrirEmbebida(nombre);
        if (!script.isEmpty()) cn->Execute(script);
        cn->Close();
    }

    // Opens `db` on the embedded server as the given user; administrator check off
    // unless asked.
    static void Abrir(DB_Dll& db, const QString& nombre, bool validaAdmin = false) {
        db.gServidor = QStringLiteral("(localdb)");
        db.gDBName = nombre;
        db.gUsuario = QStringLiteral("sa");
        db.gUserPassWord = QStringLiteral("secreta");
        db.OpenServerADODB(false, ado::adUseClient, QString(), validaAdmin, true);
    }

    // The main instance on `nombre`, as a non-administrator when `admin` is false.
    void AbrirPrincipal(const QString& nombre, bool admin = false) {
        Abrir(*gBaseDatos, nombre);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        ASSERT_EQ(gBaseDatos->gCnn->State(), ado::adStateOpen);
        gBaseDatos->gEsAdmin = admin;
    }

    // Rows of a query on the main connection, first column as text.
    QStringList Columna(const QString& sql) {
        QStringList r;
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(sql, gBaseDatos->gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        while (!rs->Eof()) {
            r << rs->Fields(0).Value().toString();
            rs->MoveNext();
        }
        rs->Close();
        return r;
    }

    QString RutaLog() const { return plataforma::Entorno::CarpetaPrograma() + QStringLiteral("QVERR.LOG"); }

    int finesPrograma = 0;

private:
    std::unique_ptr<plataforma::GuionDialogos> guion_;
};
