/*
 * Gives each sending-window test a fresh demo database and a started program. SetUp clears the
 * database instances and globals, creates the demo database and opens it through
 * InicializarAplicacion. TearDown releases the sending window, the lookup shower, the lookups and
 * the report state, then clears the same database and global state again. Tests run statements
 * with Sql on the program's own connection, poll with Esperar while events keep flowing, and read
 * generated PDFs back as text with TextoPdf.
 */
#pragma once
// The sending window's tests on the demo company: the program started for the user
// "operador", scripted dialogs, the shared window and lookup controller released
// after each test.
#include "core/Configuracion.h"
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "messaging/FrmEnviar.h"
#include "platform/dialogos.h"
#include "platform/lib/LibReporte.h"
#include "support/soporte.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

class PruebaEnvio : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        // QtWebEngine's Chromium runs without its sandbox and without the GPU.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        // These variables are cleared so that none set outside the test reaches it.
        for (const char* v : {"KALDORINE_CORREO_USUARIO", "KALDORINE_CORREO_CLAVE", "KALDORINE_CORREO_SERVIDOR",
                              "KALDORINE_CORREO_CONFIG"})
            qunsetenv(v);
        LiberarInstanciasDB();
        RestablecerGlobales();
        // A do-nothing end-of-program callback stands in for the test's duration; TearDown clears
        // it.
        DB_Dll::FijarFinPrograma([] {});
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        base_ = soporte::CrearDemo(QStringLiteral("DEMO"));
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=operador; @Password=; "
                                             "@ParametroAdicional=; velb@ ; @UsuarioLogeado = operador; @Caja=1;"),
                              conexion, 3);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        // Scripted dialogs are cleared after start-up, so each test's script starts empty.
        guion_->Limpiar();
    }
    void TearDown() override {
        // Windows, the shower, the lookups and the report state go first, then the database
        // instances and globals that SetUp reset.
        FrmEnviar::Liberar();
        Lib_FrmCons3::FijarMostrador({});
        gConsultas.Liberar();
        LiberarLibReporte();
        QApplication::processEvents();
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarFinPrograma({});
        DB_Dll::FijarNombrePrograma(QString());
        soporte::PruebaConCarpeta::TearDown();
    }

    // A statement on the demo database (through the program's connection).
    void Sql(const QString& s) { gBaseDatos->EjecutaConsultaSQL(s); }
    QString Trabajo() const { return Carpeta() + QStringLiteral("usuario/"); }

    template <typename F>
    static bool Esperar(F condicion, int ms = 30000) {
        // Polls condicion, running events for up to 20 ms between checks; returns false once ms
        // (30 s by default) pass without it holding.
        QDeadlineTimer limite(ms);
        while (!condicion()) {
            if (limite.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static QString TextoPdf(const QString& archivo) {
        QProcess p;
        // pdftotext keeps the page layout and writes UTF-8 to standard output ("-"); if it cannot
        // start or runs past 30 s, whatever it wrote, possibly nothing, is returned.
        p.start(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", archivo, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString base_;
    plataforma::GuionDialogos guion_;
};
