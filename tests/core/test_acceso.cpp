// The access log on the demo database: the entry row of each start-up run, its
// task, its ID from the same connection, and the exit stamp of the latest one.
#include "ayuda_core.h"
#include "core/AccesoControl.h"

using prueba_core::PruebaCore;

namespace {

class Acceso : public PruebaCore {
protected:
    void SetUp() override {
        PruebaCore::SetUp();
        soporte::CrearDemo(QStringLiteral("DEMO"));
    }
    void Abrir(const QString& usuario) {
        LiberarInstanciasDB();
        gBaseDatos->gServidor = QStringLiteral("(localdb)");
        gBaseDatos->gDBName = QStringLiteral("DEMO");
        gBaseDatos->gUsuario = usuario;
        gBaseDatos->gUserPassWord = QStringLiteral("secreta1");
        gBaseDatos->OpenServerADODB(false, ado::adUseClient, QString(), false, true);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
    }
    static QString Demo() { return ado::ArchivoBaseEmbebida(QStringLiteral("DEMO")); }
    struct Fila {
        int id = 0;
        QString maquina, usuario, formulario, tarea, ingreso, nombreUsuario;
        QVariant egreso;
    };
    static std::vector<Fila> Filas() {
        std::vector<Fila> r;
        auto cn = soporte::AbrirEmbebida(Demo());
        auto rs = cn->Execute(QStringLiteral(
            "SELECT ID, Maquina, Usuario, Formulario, Tarea, Ingreso, Egreso, NombreUsuario FROM Control_Acceso ORDER BY ID"));
        while (!rs->Eof()) {
            Fila f;
            f.id = rs->Value("ID").toInt();
            f.maquina = rs->Value("Maquina").toString();
            f.usuario = rs->Value("Usuario").toString();
            f.formulario = rs->Value("Formulario").toString();
            f.tarea = rs->Value("Tarea").toString();
            f.ingreso = rs->Value("Ingreso").toString();
            f.egreso = rs->Value("Egreso");
            f.nombreUsuario = rs->Value("NombreUsuario").toString();
            r.push_back(f);
            rs->MoveNext();
        }
        cn->Close();
        return r;
    }
};

}  // namespace

TEST_F(Acceso, FilaDeIngresoConSuTarea) {
    struct Caso {
        QString programa, usuario, tarea;
    };
    const Caso casos[] = {
        {"KALDORINE", "operador", "FACTURACIÓN DE OC PENDIENTES"},
        {"KALDORINE", "admin", ""},
        {"KALDORINE", "demo", "KALDORINE"},
        {"KALDORINE", "Supervisor", "KALDORINE"},
        {"ORVIMEN", "admin", "MENU PRINCIPAL"},
        {"COMPRAS", "operador", "ÓRDENES DE COMPRA"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.usuario.toStdString());
        DB_Dll::FijarNombrePrograma(c.programa);
        Abrir(c.usuario);
        RegistrarIngreso(QString());
        EXPECT_EQ(gUsuarioLogeado, c.usuario);
        const auto filas = Filas();
        ASSERT_EQ(static_cast<int>(filas.size()), ++n);
        const Fila& f = filas.back();
        EXPECT_EQ(f.id, gIdControlAcceso);
        EXPECT_EQ(f.maquina, QStringLiteral("PC-PRUEBA"));
        EXPECT_EQ(f.usuario, c.usuario.toUpper());
        EXPECT_EQ(f.formulario, c.programa);
        EXPECT_EQ(f.tarea, c.tarea);
        EXPECT_EQ(f.ingreso, QStringLiteral("15/03/24 10:30"));
        EXPECT_EQ(f.nombreUsuario, c.usuario);
        EXPECT_TRUE(f.egreso.isNull());
    }
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Acceso, NombreDadoYUsuarioConApostrofe) {
    Abrir(QStringLiteral("o'brien"));
    RegistrarIngreso(QStringLiteral(" compras "));
    const auto filas = Filas();
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].usuario, QStringLiteral("O'BRIEN"));
    EXPECT_EQ(filas[0].nombreUsuario, QStringLiteral("o'brien"));
    EXPECT_EQ(filas[0].formulario, QStringLiteral("COMPRAS"));
    EXPECT_EQ(filas[0].tarea, QString());
    EXPECT_EQ(gIdControlAcceso, filas[0].id);
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Acceso, SalidaSoloEnLaUltimaFila) {
    Abrir(QStringLiteral("operador"));
    // No row written yet: nothing is stamped.
    RegistrarEgreso();
    for (int i = 0; i < 3; ++i) RegistrarIngreso(QString());
    const int ultima = gIdControlAcceso;
    plataforma::Entorno::FijarReloj([] { return QDateTime(QDate(2024, 3, 15), QTime(18, 5, 0)); });
    RegistrarEgreso();
    plataforma::Entorno::FijarReloj([] { return QDateTime(QDate(2024, 3, 16), QTime(9, 0, 0)); });
    RegistrarEgreso();
    const auto filas = Filas();
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(filas[2].id, ultima);
    EXPECT_EQ(filas[2].egreso.toString(), QStringLiteral("15/03/24 18:05"));
    EXPECT_TRUE(filas[0].egreso.isNull());
    EXPECT_TRUE(filas[1].egreso.isNull());
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Acceso, InsercionFallidaConservaElIdAnterior) {
    Abrir(QStringLiteral("operador"));
    RegistrarIngreso(QString());
    const int anterior = gIdControlAcceso;
    ASSERT_GT(anterior, 0);
    gBaseDatos->EjecutaConsultaSQL(QStringLiteral("DROP TABLE Control_Acceso"));
    RegistrarIngreso(QString());
    EXPECT_EQ(gIdControlAcceso, anterior);
    const auto m = guion->mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].titulo, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(Valor(Demo(), QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).toInt(), 1);
}
