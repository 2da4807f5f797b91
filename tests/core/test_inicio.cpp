// Start-up on the embedded server: connections, command time-out, derived values,
// settings, mask file and access log.
#include "ayuda_core.h"
#include "core/Configuracion.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibReporte.h"

#include <QFileInfo>

using prueba_core::PruebaCore;

namespace {

// Fixture that creates the demo database DEMO before each test. Its helpers give the embedded
// database files and count access-log rows.
class Inicio : public PruebaCore {
protected:
    void SetUp() override {
        PruebaCore::SetUp();
        soporte::CrearDemo(QStringLiteral("DEMO"));
    }
    QString Estadisticas() const { return ado::ArchivoBaseEmbebida(QStringLiteral("QV_ESTADISTICAS")); }
    QString Demo() const { return ado::ArchivoBaseEmbebida(QStringLiteral("DEMO")); }
    // Rows in Control_Acceso. In these tests each successful start-up adds exactly one.
    int Accesos() const { return Valor(Demo(), QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).toInt(); }
};

}  // namespace

TEST_F(Inicio, PrimeraCorridaAbreAmbasBasesYPreparaTodo) {
    Iniciar(Linea());
    EXPECT_EQ(finPrograma, 0);
    EXPECT_TRUE(guion->mensajes().empty());
    // Asserted because the checks below read through the open main connection.
    ASSERT_TRUE(gBaseDatos->gOpenFlag);
    EXPECT_TRUE(gBaseEstadisticas->gOpenFlag);
    EXPECT_EQ(gBaseEstadisticas->gDBName, QStringLiteral("QV_ESTADISTICAS"));
    EXPECT_EQ(gBaseEstadisticas->gServidor, QStringLiteral("(localdb)"));
    // 360 is the time-out used when the statistics base supplies no usable value. It is also
    // applied to the main connection's CommandTimeout.
    EXPECT_EQ(gTimeOut, 360);
    EXPECT_EQ(gBaseDatos->gCnn->CommandTimeout, 360);
    EXPECT_EQ(gBaseDatos->gCnn->IsolationLevel, ado::adXactReadUncommitted);
    EXPECT_EQ(gBaseDatos->gCnn->DefaultDatabase(), QStringLiteral("DEMO"));
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("operador"));
    EXPECT_EQ(gCaja, QStringLiteral("3"));
    EXPECT_EQ(gClaveEstacion, QStringLiteral("PC-PRUEBA|OPERADOR"));
    EXPECT_EQ(gFlatToolbars, 1.0);
    // The ODBC string is assembled from the DSN, user and password given on the line.
    EXPECT_EQ(gCadenaODBC, QStringLiteral("DSN=DEMO; UID=operador; PWD=secreta1"));
    const QString F = plataforma::Entorno::CarpetaPrograma();
    // Without an override, the report folder, help file and mask file all live in the program
    // folder.
    EXPECT_EQ(gReporte().CarpetaReportes, F);
    EXPECT_EQ(gArchivoAyuda, F + QStringLiteral("htmlhelp/velbrix.chm"));
    EXPECT_EQ(gAjustesConsultas.gConnString, gBaseDatos->gConnString);
    EXPECT_TRUE(gAjustesConsultas.gUsarMascarasConsultas);
    EXPECT_EQ(gAjustesConsultas.gRutaMascaraConsultas, F + QStringLiteral("consultas.qvx"));
    // The mask file, written because it was missing.
    const QByteArray mascaras = soporte::LeerArchivo(F + QStringLiteral("consultas.qvx"));
    // It holds 11 fixed records of 1202 bytes, 1200 of data plus CRLF: 11 × 1202 = 13222.
    ASSERT_EQ(mascaras.size(), 13222);
    // Record 8 starts at 8 × 1202 = 9616. Its name field is the 100 bytes from offset 100, padded
    // with spaces.
    EXPECT_EQ(mascaras.mid(8 * 1202 + 100, 100), QByteArray("V_TA_Tareas").leftJustified(100, ' '));
    for (int r = 0; r < 11; ++r) EXPECT_EQ(mascaras.mid(r * 1202 + 1200, 2), QByteArray("\r\n"));
    // The settings of the demo company.
    EXPECT_TRUE(gConfiguracionCargada);
    EXPECT_EQ(gPeriodo, 2024);
    EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("2"));
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    // The access-log row.
    auto cn = soporte::AbrirEmbebida(Demo());
    auto rs = cn->Execute(QStringLiteral(
        "SELECT ID, Maquina, Usuario, Formulario, Tarea, Ingreso, Egreso, NombreUsuario FROM Control_Acceso"));
    ASSERT_FALSE(rs->Eof());
    // The row's ID matches gIdControlAcceso, and Egreso is still null right after start-up.
    EXPECT_EQ(rs->Value("ID").toInt(), gIdControlAcceso);
    EXPECT_EQ(rs->Value("Maquina").toString(), QStringLiteral("PC-PRUEBA"));
    EXPECT_EQ(rs->Value("Usuario").toString(), QStringLiteral("OPERADOR"));
    EXPECT_EQ(rs->Value("Formulario").toString(), QStringLiteral("KALDORINE"));
    EXPECT_EQ(rs->Value("Tarea").toString(), QStringLiteral("FACTURACIÓN DE OC PENDIENTES"));
    EXPECT_EQ(rs->Value("Ingreso").toString(), QStringLiteral("15/03/24 10:30"));
    EXPECT_TRUE(rs->Value("Egreso").isNull());
    EXPECT_EQ(rs->Value("NombreUsuario").toString(), QStringLiteral("operador"));
    // The first run writes exactly one access row.
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
}

TEST_F(Inicio, TiempoDeEsperaDesdeLaBaseDeEstadisticas) {
    // Each case sets the TIMEOUT row in the statistics base before start-up; guardado is that
    // row's value afterwards.
    struct Caso {
        const char* nombre;
        const char* valor;  // nullptr: no row
        int esperado;
        const char* guardado;  // the row afterwards
    } casos[] = {
        {"falta", nullptr, 360, "0"},
        {"cero", "0", 360, "0"},
        {"blanco", " ", 360, "0"},
        {"no es numero", "abc", 360, "0"},
        {"valor propio", "120", 120, "120"},
        {"demasiado grande", "70000", 360, "70000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Connections and globals are reset first, because a later start-up keeps the existing
        // connection and would not read the setting again.
        LiberarInstanciasDB();
        RestablecerGlobales();
        Ejecutar(Estadisticas(), QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'TIMEOUT'"));
        // With no row, start-up itself inserts one with key TIMEOUT, group BaseDeDatos and value
        // "0".
        if (c.valor)
            Ejecutar(Estadisticas(), QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
                                                    "('BaseDeDatos', 'TimeOut', '") +
                                         QString::fromLatin1(c.valor) + QStringLiteral("')"));
        Iniciar(Linea());
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        // Zero, blank, non-numeric and 70000 all fall back to 360, while 120 is used as given. An
        // existing row is left as written.
        EXPECT_EQ(gTimeOut, c.esperado);
        EXPECT_EQ(gBaseDatos->gCnn->CommandTimeout, c.esperado);
        // Released so the statistics file can be opened directly for the read-back.
        LiberarInstanciasDB();
        auto cn = soporte::AbrirEmbebida(Estadisticas());
        auto rs = cn->Execute(QStringLiteral("SELECT Grupo, Clave, Valor FROM TA_CONFIGURACION WHERE CLAVE = 'TimeOut'"));
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Value("Valor").toString(), QString::fromLatin1(c.guardado));
        // Compared ignoring case, because a pre-inserted row keeps 'TimeOut' while a row created
        // by start-up uses 'TIMEOUT'.
        EXPECT_EQ(rs->Value("Clave").toString().toUpper(), QStringLiteral("TIMEOUT"));
        if (!c.valor) {
            EXPECT_EQ(rs->Value("Clave").toString(), QStringLiteral("TIMEOUT"));
            EXPECT_EQ(rs->Value("Grupo").toString(), QStringLiteral("BaseDeDatos"));
        }
        rs->MoveNext();
        EXPECT_TRUE(rs->Eof());
    }
    // No case shows any message.
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Inicio, BaseDeEstadisticasInalcanzableNoDetieneNada) {
    // With the statistics file gone, start-up continues on defaults: time-out 360, the period from
    // DEMO and one access row.
    ASSERT_TRUE(QFile::remove(Estadisticas()));
    Iniciar(Linea());
    EXPECT_TRUE(guion->mensajes().empty());
    ASSERT_TRUE(gBaseDatos->gOpenFlag);
    EXPECT_FALSE(gBaseEstadisticas->gOpenFlag);
    EXPECT_EQ(gTimeOut, 360);
    EXPECT_EQ(gBaseDatos->gCnn->CommandTimeout, 360);
    EXPECT_EQ(gPeriodo, 2024);
    EXPECT_EQ(Accesos(), 1);
    // Start-up does not recreate the missing statistics file.
    EXPECT_FALSE(QFileInfo::exists(Estadisticas()));
}

TEST_F(Inicio, SegundaCorridaRecargaYAgregaOtroIngreso) {
    Iniciar(Linea());
    ASSERT_TRUE(gBaseDatos->gOpenFlag);
    const int primero = gIdControlAcceso;
    // Raw pointer kept only to compare identity after the second run.
    auto* conexion = gBaseDatos->gCnn.get();
    Ejecutar(Demo(), QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '2023' WHERE CLAVE = 'PERIODO'"));
    // Arbitrary value, used to see that the second run resets the background colour.
    gColorFondo = 1234;
    // A later run: the line is not read again and no second connection is made.
    Iniciar(QStringLiteral("@server=otro; @dbname=OTRA; @usuario=x; @Caja=8;"));
    EXPECT_EQ(finPrograma, 0);
    EXPECT_TRUE(guion->mensajes().empty());
    EXPECT_EQ(gBaseDatos->gCnn.get(), conexion);
    EXPECT_EQ(gBaseDatos->gDBName, QStringLiteral("DEMO"));
    EXPECT_EQ(gCaja, QStringLiteral("3"));
    // The period is reread from the settings, so the change to 2023 shows up.
    EXPECT_EQ(gPeriodo, 2023);
    EXPECT_EQ(gColorFondo, kColorCian);
    EXPECT_EQ(Accesos(), 2);
    EXPECT_GT(gIdControlAcceso, primero);
}

TEST_F(Inicio, SinConexionElProgramaTermina) {
    // The answer to the retry question.
    guion->ResponderMensaje(plataforma::vbNo);  // no second try
    Iniciar(Linea(QStringLiteral("NOEXISTE")));
    EXPECT_EQ(finPrograma, 1);
    EXPECT_FALSE(gBaseDatos->gOpenFlag);
    // Existe guards the dereference when the statistics instance was never created.
    EXPECT_FALSE(gBaseEstadisticas.Existe() && gBaseEstadisticas->gOpenFlag);
    EXPECT_TRUE(gCadenaODBC.isEmpty());
    EXPECT_FALSE(gConfiguracionCargada);
    EXPECT_EQ(Accesos(), 0);
    // No message shown may contain the password given on the line.
    for (const auto& m : guion->mensajes()) EXPECT_FALSE(m.texto.contains(QStringLiteral("secreta1")));
}

TEST_F(Inicio, ServidorOracleArmaSuCadenaYQuitaLaMarca) {
    guion->ResponderMensaje(plataforma::vbNo);
    QString conexion;
    InicializarAplicacion(false,
                          QStringLiteral("@server=#ORA1; @dbname=XE; @usuario=u; @Password=clave99;"), conexion, 3);
    // A server starting with '#' selects this provider-string form. The stored server name drops
    // the '#'.
    EXPECT_EQ(conexion, QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=u;Password=clave99;"));
    EXPECT_EQ(gBaseDatos->gServidor, QStringLiteral("ORA1"));
    // The connection cannot be made here, so the program is marked to end.
    EXPECT_EQ(finPrograma, 1);
    for (const auto& m : guion->mensajes()) EXPECT_FALSE(m.texto.contains(QStringLiteral("clave99")));
}

// An empty file already exists, and start-up leaves it at 0 bytes: the file is written only when
// missing.
TEST_F(Inicio, ArchivoDeMascarasPresenteQuedaIntacto) {
    const QString ruta = plataforma::Entorno::CarpetaPrograma() + QStringLiteral("consultas.qvx");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Iniciar(Linea());
    EXPECT_EQ(QFileInfo(ruta).size(), 0);
    EXPECT_EQ(Accesos(), 1);
}

TEST_F(Inicio, ClaveDeEstacionCortadaA50) {
    plataforma::Entorno::FijarNombreComputadora(QString(30, QLatin1Char('p')));
    plataforma::Entorno::FijarUsuarioEstacion(QString(30, QLatin1Char('u')));
    Iniciar(Linea());
    // The station key is upper-cased and cut to 50 characters: 30 P, the '|' and 19 U.
    EXPECT_EQ(gClaveEstacion, QString(30, QLatin1Char('P')) + QStringLiteral("|") + QString(19, QLatin1Char('U')));
}

TEST(ExtraerNombreServidor, TomaElNombreDentroDelTexto) {
    const std::pair<const char*, const char*> casos[] = {
        {"SRV01", "SRV01"},
        {"SRV01:1433", "SRV01"},
        {"equipo/10.0.0.5:1433", "10.0.0.5"},
        {"equipo/SRV", "SRV"},
        {"(localdb)", "(localdb)"},
        {"", ""},
    };
    // Cases: a ':port' suffix is dropped, anything up to '/' is dropped, and empty stays empty.
    for (const auto& [entrada, salida] : casos)
        EXPECT_EQ(ExtraerNombreServidor(QString::fromLatin1(entrada)), QString::fromLatin1(salida)) << entrada;
}

namespace {

// Sets environment variables for one test and puts the previous values back.
class Variables {
public:
    void Fijar(const char* nombre, const QString& valor) {
        guardar(nombre);
        qputenv(nombre, valor.toUtf8());
    }
    void Quitar(const char* nombre) {
        guardar(nombre);
        qunsetenv(nombre);
    }
    // Each recorded name gets its saved bytes back, or is unset if it had none.
    ~Variables() {
        for (const auto& [n, v] : previas_) {
            if (v) qputenv(n, *v);
            else qunsetenv(n);
        }
    }

private:
    void guardar(const char* nombre) {
        // nullopt marks a variable that was not set, which differs from one set to an empty value.
        previas_.push_back({nombre, qEnvironmentVariableIsSet(nombre) ? std::optional<QByteArray>(qgetenv(nombre))
                                                                        : std::nullopt});
    }
    // Names are kept as raw pointers, so callers pass string literals that outlive the object.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> previas_;
};

}  // namespace

TEST_F(Inicio, CredencialesDeEstadisticasDesdeLaConfiguracion) {
    Variables v;
    v.Quitar("KALDORINE_ESTADISTICAS_USUARIO");
    v.Quitar("KALDORINE_ESTADISTICAS_CLAVE");
    // With both variables removed, the statistics credentials come from the configuration.
    Iniciar(Linea());
    EXPECT_EQ(gBaseEstadisticas->gUsuario, QStringLiteral("QV_ESTADISTICAS"));
    EXPECT_EQ(gBaseEstadisticas->gUserPassWord, QStringLiteral("KR_MOBELUFPRANZ"));
    // Released so the next start-up opens the statistics connection again with the variables now
    // set.
    LiberarInstanciasDB();
    v.Fijar("KALDORINE_ESTADISTICAS_USUARIO", QStringLiteral("estad"));
    v.Fijar("KALDORINE_ESTADISTICAS_CLAVE", QStringLiteral("otra-clave"));
    Iniciar(Linea());
    EXPECT_TRUE(gBaseEstadisticas->gOpenFlag);
    EXPECT_EQ(gBaseEstadisticas->gUsuario, QStringLiteral("estad"));
    EXPECT_EQ(gBaseEstadisticas->gUserPassWord, QStringLiteral("otra-clave"));
}

TEST_F(Inicio, RutaDelArchivoDeConfiguracion) {
    Variables v;
    v.Quitar("KALDORINE_CARPETA_INI");
    v.Quitar("KALDORINE_INI_USUARIO");
    v.Quitar("KALDORINE_INI_CLAVE");
    // The INI stores the user encrypted. Its value and the server "(local|db)" both contain '|',
    // and both come back without it.
    const QString usuario = gLibFunciones().Encriptar(QStringLiteral("oper|ador"));
    QFile ini(plataforma::Entorno::CarpetaPrograma() + QStringLiteral("ORVIMEN.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The database section is named after the station key plus BaseDeDatos, and the plain station
    // section sets FlatToolbars to 0.
    ini.write("[PC-PRUEBA|OPERADORBaseDeDatos]\r\nServidor=(local|db)\r\nDbName=DEMO\r\nUsuario=" + usuario.toLatin1() +
              "\r\n[PC-PRUEBA|OPERADOR]\r\nFlatToolbars=0\r\n");
    ini.close();
    struct Caso {
        const char* nombre;
        std::optional<QString> claveConfigurada;
        QString clave;
    } casos[] = {
        {"clave por defecto", std::nullopt, QStringLiteral("pardelo")},
        {"clave configurada", QStringLiteral("otra"), QStringLiteral("otra")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        LiberarInstanciasDB();
        RestablecerGlobales();
        // Without KALDORINE_INI_CLAVE a built-in password is used; with it, the password is its
        // value.
        if (c.claveConfigurada) v.Fijar("KALDORINE_INI_CLAVE", *c.claveConfigurada);
        QString conexion;
        // true plus a blank line make start-up take its connection from the INI file, and Caja
        // then falls back to "1".
        InicializarAplicacion(true, QStringLiteral(" "), conexion, 3);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        EXPECT_EQ(gBaseDatos->gServidor, QStringLiteral("(localdb)"));
        EXPECT_EQ(gBaseDatos->gDBName, QStringLiteral("DEMO"));
        EXPECT_EQ(gBaseDatos->gUsuario, QStringLiteral("operador"));
        EXPECT_EQ(gBaseDatos->gUserPassWord, c.clave);
        EXPECT_EQ(gCaja, QStringLiteral("1"));
        EXPECT_EQ(gFlatToolbars, 0.0);
    }
    // The login taken when the file names none.
    EXPECT_EQ(UsuarioIniPorDefecto(), QStringLiteral("Quorvan"));
}
