#pragma once
// Fixture of the lookup controller tests: the demo company started as the program
// starts (which writes the mask file into the program folder), scripted dialogs,
// and the controller's show step replaced by one that records what the window was
// handed and leaves the scripted pick in it.
#include "core/Configuracion.h"
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "support/soporte.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace prueba_consultas {

// What the list window was handed by the controller.
struct Entregado {
    bool arbol = false;
    QString sql;
    QString CampoDevuelto;
    QString CampoBusqueda;
    QString FiltroInicial;
    bool OrdenarPorLwv = false;
    bool CheckBoxes = false;
    QString ValoresDefault;
    std::optional<QStringList> CmpsDevueltos;
};

class PruebaConsultas : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        LiberarInstanciasDB();
        RestablecerGlobales();
        gConsultas.Liberar();
        DB_Dll::FijarFinPrograma([this] { ++finPrograma; });
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        base = soporte::CrearDemo(QStringLiteral("DEMO"));
        Lib_ClsCons3::FijarMostrador([this](Lib_FrmCons3* lista, Lib_FrmCons3Tree* arbol) {
            Entregado e;
            if (lista) {
                e.sql = lista->sql;
                e.CampoDevuelto = lista->CampoDevuelto;
                e.CampoBusqueda = lista->CampoBusqueda;
                e.FiltroInicial = lista->FiltroInicial;
                e.OrdenarPorLwv = lista->OrdenarPorLwv;
                e.CheckBoxes = lista->CheckBoxes;
                e.ValoresDefault = lista->ValoresDefault;
                e.CmpsDevueltos = lista->CmpsDevueltos;
                lista->ValorDevuelto = pick;
                lista->Valores = valores;
                lista->Cantidades = QStringList();
            } else {
                e.arbol = true;
                e.sql = arbol->sql;
                e.CampoDevuelto = arbol->CampoDevuelto;
                e.CheckBoxes = arbol->CheckBoxes;
                if (accionArbol) accionArbol(*arbol);
            }
            entregados.push_back(e);
        });
    }
    void TearDown() override {
        Lib_ClsCons3::FijarMostrador({});
        gConsultas.Liberar();
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarFinPrograma({});
        DB_Dll::FijarNombrePrograma(QString());
        soporte::PruebaConCarpeta::TearDown();
    }

    // Starts the program on the demo database, as its command line would.
    void Iniciar() {
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=operador; @Password=; "
                                             "@UsuarioLogeado = operador; @Caja=1;"),
                              conexion, 3);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
    }

    void Ejecutar(const QString& sql) {
        auto cn = soporte::AbrirEmbebida(base);
        cn->Execute(sql);
        cn->Close();
    }

    QString MascaraPrograma() const {
        return plataforma::Entorno::CarpetaPrograma() + QStringLiteral("consultas.qvx");
    }

    plataforma::GuionDialogos guion;
    QString base;
    int finPrograma = 0;
    QVariant pick = QString();
    std::optional<QStringList> valores = QStringList();
    std::function<void(Lib_FrmCons3Tree&)> accionArbol;
    std::vector<Entregado> entregados;
};

}  // namespace prueba_consultas
