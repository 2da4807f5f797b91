/*
 * Each print-data test derives from PruebaImpresion. SetUp resets the database instances and
 * globals, switches the default locale, names the program and creates the demo base. The test then
 * calls Iniciar to open the program's connection on that base. Tests build vouchers with Generar
 * and read AUX_MV_CPTE back through Filas, FilasEstacion, Tipos and DeTipo, which turn each row
 * into a FilaImpresion made of strings. Sqlite opens a separate handle on the same file. TearDown
 * undoes SetUp in reverse and fails the test if a dialog was shown while admiteCuadros_ is false.
 */
#pragma once
// The fixture of the print-data tests: the demo company (locale es-AR), the
// program's start-up on it, a scripted dialog service (the builder shows no box
// unless a test says so), the demo's pictures in the program folder, and readers of this workstation's print rows and of the
// error log.
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "demo/demo.h"
#include "platform/ado/dialecto.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "printing/GeneraAuxiliarComprobantes.h"
#include "support/soporte.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

// One AUX_MV_CPTE row as text; a null column reads as "<null>", so an empty value and a null can
// be told apart.
struct FilaImpresion {
    QString usuario, tc, id, tipo, seccion, encabezado, pie, letras, cantidadOrigen;
    // Indexed 1 to 17 to match Columna1..Columna17; col[0] is never filled and stays empty.
    QString col[18];
};

class PruebaImpresion : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        // Saved before the change so that TearDown can restore the default locale for the tests
        // that follow.
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        // Instances and globals left by an earlier test are dropped before the demo base is made,
        // so every test starts from the same state.
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        base_ = soporte::CrearDemo(QStringLiteral("DEMO"));
        // The program folder holds the agency's picture and the logo, as installed.
        EXPECT_TRUE(demo::EscribirImagenes(plataforma::Entorno::CarpetaPrograma()));
        guion_ = std::make_unique<plataforma::GuionDialogos>();
    }
    void TearDown() override {
        // A test that expects a box sets admiteCuadros_; otherwise any dialog the guion records as
        // shown fails the test.
        if (guion_ && !admiteCuadros_) {
            EXPECT_TRUE((*guion_)->mostrados.empty());
        }
        guion_.reset();
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QString());
        QLocale::setDefault(localeAnterior_);
        soporte::PruebaConCarpeta::TearDown();
    }

    void Iniciar() {
        // A failure in SetUp, such as the pictures not being written, returns here before start-up
        // runs; callers then check HasFatalFailure and stop.
        ASSERT_FALSE(HasFailure());
        QString conexion;
        // The connection text selects the base named DEMO, user admin and cash register 1.
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=admin; @Password=; "
                                             "@ParametroAdicional=; velb@ ; @UsuarioLogeado = admin; @Caja=1;"),
                              conexion, 3);
        // The helpers below all run on gBaseDatos->gCnn, so they need this open flag set.
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
    }

    // Statements run on the engine itself, beside the program's connection.
    void Sqlite(const QString& sql) {
        sqlite3* db = nullptr;
        // Works on the file named by base_, the same one the program opened, through a handle of
        // its own.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(base_).constData(), &db), SQLITE_OK);
        ado::dialecto::RegistrarExtensiones(db);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const QString texto = error ? QString::fromUtf8(error) : QString();
        // The message is copied before sqlite3_free releases it, and the handle is closed before
        // the assertion, since a failing ASSERT returns at once.
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << texto.toStdString();
    }

    // Runs on the program's own connection; its result is dropped.
    static void Sql(const QString& sql) { gBaseDatos->gCnn->Execute(sql); }

    // condicion is pasted as text between the table name and ORDER BY, so it must be a whole
    // clause such as a WHERE; an empty one reads every row, ordered by ID.
    static std::vector<FilaImpresion> Filas(const QString& condicion = QString()) {
        std::vector<FilaImpresion> filas;
        ado::RecordsetPtr rs = gBaseDatos->gCnn->Execute(QStringLiteral("SELECT * FROM AUX_MV_CPTE ") + condicion +
                                                         QStringLiteral(" ORDER BY ID"));
        while (!rs->Eof()) {
            auto t = [&](const QString& n) {
                const QVariant v = rs->Value(n);
                return v.isNull() ? QStringLiteral("<null>") : v.toString();
            };
            FilaImpresion f{t("Usuario"), t("TC"), t("IdComprobante"), t("Tipo"), t("Seccion"), t("Encabezado"),
                            t("PieDePagina"), t("IMPORTEENLETRAS"), t("CANTIDAD_ORIGEN"), {}};
            for (int i = 1; i <= 17; ++i) f.col[i] = t(QStringLiteral("Columna%1").arg(i));
            filas.push_back(f);
            rs->MoveNext();
        }
        return filas;
    }
    static std::vector<FilaImpresion> FilasEstacion() {
        return Filas(QStringLiteral("WHERE Usuario = 'PC-PRUEBA|operador'"));
    }
    // The rows' kinds in order, "_" for the header and footer rows.
    static QString Tipos(const std::vector<FilaImpresion>& filas) {
        QStringList t;
        // A null Tipo reads as "<null>", not as empty, so only rows whose kind is an empty string
        // give "_".
        for (const FilaImpresion& f : filas) t << (f.tipo.isEmpty() ? QStringLiteral("_") : f.tipo);
        return t.join(QLatin1Char(' '));
    }
    // The rows of one kind.
    static std::vector<FilaImpresion> DeTipo(const std::vector<FilaImpresion>& filas, const QString& tipo) {
        std::vector<FilaImpresion> r;
        for (const FilaImpresion& f : filas)
            if (f.tipo == tipo) r.push_back(f);
        return r;
    }

    static QString Log() {
        // Read as Latin-1 from QVERR.LOG in the temporary folder; tests search it for the
        // builder's error lines.
        return QString::fromLatin1(soporte::LeerArchivo(CarpetaTemporal() + QStringLiteral("QVERR.LOG")));
    }

    static void Generar(QString& tc, const QString& suc, const QString& num, const QString& letra,
                        const QString& complemento = QStringLiteral("0"), int16_t alto = 3) {
        // tc is passed on by non-const reference, as the builder takes it; the seven empty strings
        // and false are trailing arguments that callers of Generar cannot set.
        GeneraAuxiliarComprobantes(tc, suc, num, letra, complemento, alto, QString(), QString(), QString(), QString(),
                                   QString(), QString(), QString(), false);
    }

    QString base_;
    QLocale localeAnterior_;
    std::unique_ptr<plataforma::GuionDialogos> guion_;
    // Set to true by a test that lets the builder show dialogs; read only in TearDown.
    bool admiteCuadros_ = false;
};
