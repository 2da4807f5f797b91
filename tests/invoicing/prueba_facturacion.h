#pragma once
// Fixture of the invoicing tests: the demo company in a temporary data folder, the
// program started on it through the parameter line, TEMP pointing at a work folder
// of the test, scripted dialogs and a scripted lookup.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "invoicing/ConsultasFacturacion.h"
#include "lookup/Lib_ClsCons3.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/Texto1252.h"
#include "support/soporte.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QString>
#include <QVariant>
#include <optional>

namespace prueba_facturacion {

class PruebaFacturacion : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarFinPrograma([this] { ++finPrograma; });
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        tempAnterior = qEnvironmentVariableIsSet("TEMP") ? std::optional<QByteArray>(qgetenv("TEMP")) : std::nullopt;
        QDir().mkpath(Ruta(QStringLiteral("trabajo")));
        qputenv("TEMP", QFile::encodeName(Trabajo()));
        base = soporte::CrearDemo(QStringLiteral("DEMO"));
        FijarFuncionConsulta([this](const PedidoConsulta& p) {
            pedidos.push_back(p);
            if (picks.empty()) return QString();
            const QString v = picks.front();
            picks.erase(picks.begin());
            return v;
        });
    }
    void TearDown() override {
        FijarFuncionConsulta({});
        gConsultas.Liberar();
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarFinPrograma({});
        DB_Dll::FijarNombrePrograma(QString());
        if (tempAnterior) qputenv("TEMP", *tempAnterior);
        else qunsetenv("TEMP");
        soporte::PruebaConCarpeta::TearDown();
    }

    QString Trabajo() const { return Carpeta() + QStringLiteral("trabajo/"); }

    // Starts the program on the demo database, as its command line would.
    void Iniciar(const QString& usuario = QStringLiteral("operador")) {
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=") + usuario +
                                  QStringLiteral("; @Password=; @ParametroAdicional=; velb@ ; @UsuarioLogeado = ") +
                                  usuario + QStringLiteral("; @Caja=1;"),
                              conexion, 3);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
    }

    // A statement on a connection of its own (another workstation).
    void Ejecutar(const QString& sql) {
        auto cn = soporte::AbrirEmbebida(base);
        cn->Execute(sql);
        cn->Close();
    }
    QVariant Valor(const QString& sql) {
        auto cn = soporte::AbrirEmbebida(base);
        auto rs = cn->Execute(sql);
        QVariant v;
        if (rs->State() == 1 && !rs->Eof()) v = rs->Fields(0).Value();
        cn->Close();
        return v;
    }
    int Cuenta(const QString& sql) { return Valor(sql).toInt(); }

    // The page as text (read in the code page it was written in).
    static QString Pagina(const QString& ruta) { return texto1252::Decodificar(soporte::LeerArchivo(ruta)); }

    // Lets events run until the condition holds (or a generous limit passes).
    template <typename F>
    static bool Esperar(F condicion, int ms = 30000) {
        QDeadlineTimer limite(ms);
        while (!condicion()) {
            if (limite.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    plataforma::GuionDialogos guion;
    QString base;
    int finPrograma = 0;
    std::vector<PedidoConsulta> pedidos;
    std::vector<QString> picks;
    std::optional<QByteArray> tempAnterior;
};

}  // namespace prueba_facturacion
