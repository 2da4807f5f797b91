#pragma once
// Fixture of the core's tests: a temporary data and program folder, a fixed
// workstation, scripted dialogs, and a fresh program state (no connection open,
// program-wide values as before any start-up).
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "support/soporte.h"

#include <QFile>
#include <QString>
#include <optional>

namespace prueba_core {

class PruebaCore : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        LiberarInstanciasDB();
        RestablecerGlobales();
        finPrograma = 0;
        DB_Dll::FijarFinPrograma([this] { ++finPrograma; });
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        for (const char* v : {"temp", "TEMP", "tmp", "TMP"}) {
            guardadas.push_back({v, qEnvironmentVariableIsSet(v) ? std::optional<QByteArray>(qgetenv(v)) : std::nullopt});
            qunsetenv(v);
        }
    }
    void TearDown() override {
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarFinPrograma({});
        DB_Dll::FijarNombrePrograma(QString());
        for (const auto& [n, v] : guardadas) {
            if (v) qputenv(n, *v);
            else qunsetenv(n);
        }
        guardadas.clear();
        soporte::PruebaConCarpeta::TearDown();
    }

    // The parameter line of a program started on database `base` of the embedded
    // server.
    static QString Linea(const QString& base = QStringLiteral("DEMO"), const QString& usuario = QStringLiteral("operador")) {
        return QStringLiteral(" ; @server=(localdb); @dbname=") + base + QStringLiteral("; @usuario=") + usuario +
               QStringLiteral("; @Password=secreta1; @ParametroAdicional=; velb@ ; @UsuarioLogeado = ") + usuario +
               QStringLiteral("; @Caja=3;");
    }

    void Iniciar(const QString& linea) {
        QString conexion;
        InicializarAplicacion(false, linea, conexion, 3);
    }

    // Runs one statement on an embedded database file.
    static void Ejecutar(const QString& base, const QString& sql) {
        auto cn = soporte::AbrirEmbebida(base);
        cn->Execute(sql);
        cn->Close();
    }
    static QVariant Valor(const QString& base, const QString& sql) {
        auto cn = soporte::AbrirEmbebida(base);
        auto rs = cn->Execute(sql);
        QVariant v;
        if (rs->State() == 1 && !rs->Eof()) v = rs->Fields(0).Value();
        cn->Close();
        return v;
    }

    plataforma::GuionDialogos guion;
    int finPrograma = 0;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> guardadas;
};

}  // namespace prueba_core
