#pragma once
// Fixture of the stock-voucher and accounting-entry page tests: the demo company in a
// temporary data folder, the program started on it, Argentine regional settings,
// scripted dialogs, and the comparison of a written page with a reviewed golden file.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "detail_pages/clsCtrlDiff_HTM.h"
#include "platform/dialogos.h"
#include "platform/lib/Texto1252.h"
#include "support/soporte.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace prueba_paginas {

class PruebaPaginas : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        base_ = soporte::CrearDemo(QStringLiteral("DEMO"));
    }
    void TearDown() override {
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QString());
        QLocale::setDefault(localeAnterior_);
        soporte::PruebaConCarpeta::TearDown();
    }

    // Starts the program on the demo database as `usuario`.
    void Iniciar(const QString& usuario = QStringLiteral("admin")) {
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=") + usuario +
                                  QStringLiteral("; @Password=; @ParametroAdicional=; velb@ ; @UsuarioLogeado = ") +
                                  usuario + QStringLiteral("; @Caja=1;"),
                              conexion, 3);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
    }

    // A page head as the windows write it.
    static QString Cabecera(const QString& id) { return clsCtrlDiff_HTM().getCabeceraHTML(id, false); }

    // Runs a page writer into "pagina.htm" with no box expected; returns the page text.
    template <typename P>
    QString Escribir(const P& pagina) {
        const QString ruta = Ruta(QStringLiteral("pagina.htm"));
        guion_->Limpiar();
        EXPECT_TRUE(pagina.Generar(ruta, Cabecera(P::IdPagina())));
        EXPECT_TRUE(guion_->mostrados.empty()) << "a box was shown: "
                                               << (guion_->mostrados.empty() ? std::string()
                                                                             : guion_->mostrados[0].texto.toStdString());
        bytes_ = soporte::LeerArchivo(ruta);
        return texto1252::Decodificar(bytes_);
    }

    static QStringList Lineas(const QString& pagina) {
        QStringList l = pagina.split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }

    // Compares the bytes last written with a golden file; KAL_REGENERAR_GOLDEN=1
    // writes the golden file instead (to be reviewed before it is committed).
    void CompararGolden(const QString& nombre) {
        const QString fuente = qEnvironmentVariable("KAL_SOURCE_DIR");
        const QString carpeta = fuente.isEmpty()
                                    ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/")
                                    : fuente + QStringLiteral("/tests/detail_pages/golden/");
        const QString ruta = carpeta + nombre;
        if (qEnvironmentVariableIntValue("KAL_REGENERAR_GOLDEN") == 1) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes_);
            return;
        }
        const QByteArray esperado = soporte::LeerArchivo(ruta);
        ASSERT_FALSE(esperado.isEmpty()) << "missing golden file " << ruta.toStdString();
        EXPECT_EQ(bytes_, esperado) << "page differs from " << ruta.toStdString();
    }

    // A statement on a connection of its own.
    void Ejecutar(const QString& sql) {
        auto cn = soporte::AbrirEmbebida(base_);
        cn->Execute(sql);
        cn->Close();
    }

    plataforma::GuionDialogos guion_;
    QString base_;
    QByteArray bytes_;
    QLocale localeAnterior_;
};

}  // namespace prueba_paginas
