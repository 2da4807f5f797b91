// The settings store over TA_CONFIGURACION and the settings loaded at start.
#include "ayuda_core.h"
#include "core/Configuracion.h"

using prueba_core::PruebaCore;

namespace {

// Each test creates the DEMO database and empties TA_CONFIGURACION, so every read starts with no
// settings. The code's connection is not opened here, so tests begin with it closed until
// Conectar.
class Configuracion : public PruebaCore {
protected:
    void SetUp() override {
        PruebaCore::SetUp();
        soporte::CrearDemo(QStringLiteral("DEMO"));
        Ejecutar(Demo(), QStringLiteral("DELETE FROM TA_CONFIGURACION"));
    }
    // The embedded file of DEMO, which the helpers use to reach the table apart from the code's
    // own connection.
    static QString Demo() { return ado::ArchivoBaseEmbebida(QStringLiteral("DEMO")); }
    // Opens the given instance, gBaseDatos by default, on the named database as user operador, and
    // stops if the open flag stays false.
    void Conectar(InstanciaDB& base = gBaseDatos, const QString& nombre = QStringLiteral("DEMO")) {
        base->gServidor = QStringLiteral("(localdb)");
        base->gDBName = nombre;
        base->gUsuario = QStringLiteral("operador");
        base->OpenServerADODB(false, ado::adUseClient, QString(), false, false);
        ASSERT_TRUE(base->gOpenFlag);
    }
    // Inserts one row in group G, doubling apostrophes in the value and the aux value. It never
    // deletes, so a second call with the same key adds a second row.
    void Fijar(const QString& clave, const QString& valor, const QString& aux = QString()) {
        QString v = valor, a = aux;
        v.replace("'", "''");
        a.replace("'", "''");
        Ejecutar(Demo(), QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES ('G', '") +
                             clave + QStringLiteral("', '") + v + QStringLiteral("', '") + a + QStringLiteral("')"));
    }
    // Counts the rows that match a raw SQL condition.
    int Filas(const QString& condicion) {
        return Valor(Demo(), QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE ") + condicion).toInt();
    }
};

}  // namespace

TEST_F(Configuracion, CfgConLaConexionCerradaNoConsulta) {
    QString aux = QStringLiteral("antes");
    // With the connection closed, Cfg returns empty, leaves aux as it was and shows no box.
    EXPECT_EQ(Cfg(QStringLiteral("PERIODO"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("antes"));
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QString());
    EXPECT_TRUE(guion->mensajes().empty());
}

// Values come back as stored, blanks included. Keys match after trimming and regardless of case. A
// missing key gives one blank with an empty aux. THEME gives "1" when it is blank or missing.
TEST_F(Configuracion, CfgLeeValorYValorAux) {
    Conectar();
    Fijar(QStringLiteral("PERIODO"), QStringLiteral(" 2024 "), QStringLiteral(" aux "));
    Fijar(QStringLiteral("THEME"), QStringLiteral("  "));
    struct Caso {
        const char* clave;
        const char* valor;
        const char* aux;
    } casos[] = {
        {"PERIODO", " 2024 ", " aux "},
        {"  periodo ", " 2024 ", " aux "},
        {"FALTA", " ", ""},
        {"THEME", "1", ""},
        {"theme", "1", ""},
        {"[FECHA DESDE]", " ", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave);
        // "previo" shows that aux is overwritten, and set to empty for a missing key.
        QString aux = QStringLiteral("previo");
        EXPECT_EQ(Cfg(QString::fromLatin1(c.clave), aux), QString::fromLatin1(c.valor));
        EXPECT_EQ(aux, QString::fromLatin1(c.aux));
    }
    Ejecutar(Demo(), QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'THEME'"));
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("1"));
    // Cfg leaves the table name set, which GrabaDfg relies on.
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("TA_CONFIGURACION"));
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Configuracion, GrabaDfgInsertaOActualiza) {
    Conectar();
    Fijar(QStringLiteral("EXISTE"), QStringLiteral("viejo"), QStringLiteral("auxviejo"));
    Cfg(QStringLiteral("X"));  // the table name, as every run sets it before writing
    // Reads back under NUEVA as "valor" without its blanks, in group Grupo1 with PoliticaNegocio
    // 1.
    GrabaDfg(QStringLiteral("nueva"), QStringLiteral("  valor  "), QString(), true, QStringLiteral("Grupo1"), true);
    GrabaDfg(QStringLiteral("EXISTE"), QStringLiteral(" nuevo "), QString(), false, QStringLiteral("G2"), false);
    GrabaDfg(QStringLiteral(" EXISTE"), QStringLiteral("otro"), QStringLiteral(" aux2 "), false, QStringLiteral("G3"), false);
    // A 16-bit zero is written and reads back as "0".
    GrabaDfg(QStringLiteral("NUMERO"), QVariant::fromValue<int16_t>(0), QString(), false, QStringLiteral("G"), true);
    QString aux;
    EXPECT_EQ(Cfg(QStringLiteral("NUEVA"), aux), QStringLiteral("valor"));
    EXPECT_EQ(Filas(QStringLiteral("CLAVE = 'NUEVA' AND Grupo = 'Grupo1' AND PoliticaNegocio = 1")), 1);
    // The existing row is updated; its ValorAux stays when none is given.
    EXPECT_EQ(Filas(QStringLiteral("Valor = ' nuevo ' AND ValorAux = 'auxviejo' AND Grupo = 'G2'")), 1);
    // A key with a leading blank finds no row: a new one under the trimmed key.
    EXPECT_EQ(Filas(QStringLiteral("CLAVE = 'EXISTE'")), 2);
    EXPECT_EQ(Filas(QStringLiteral("Valor = 'otro' AND ValorAux = 'aux2'")), 1);
    EXPECT_EQ(Cfg(QStringLiteral("NUMERO")), QStringLiteral("0"));
    EXPECT_TRUE(guion->mensajes().empty());
}

// GrabaDfg with no earlier Cfg still writes its row.
TEST_F(Configuracion, GrabaDfgAntesDeLeerNadaNoPierdeElValor) {
    Conectar();
    GrabaDfg(QStringLiteral("PRIMERA"), QStringLiteral("1"));
    EXPECT_EQ(Filas(QStringLiteral("CLAVE = 'PRIMERA' AND Valor = '1'")), 1);
}

// CfgQV reads and writes the statistics database through gBaseEstadisticas. TimeOut written as 90
// reads back as "90" under TIMEOUT.
TEST_F(Configuracion, CfgQVEnEstadisticas) {
    Conectar(gBaseEstadisticas, QStringLiteral("QV_ESTADISTICAS"));
    QString aux;
    EXPECT_EQ(CfgQV(QStringLiteral("FTP_CODIGOCTA"), aux), QStringLiteral("C04127"));
    GrabaCfgQV(QStringLiteral("TimeOut"), 90, QString(), false, QStringLiteral("BaseDeDatos"), true);
    EXPECT_EQ(CfgQV(QStringLiteral("TIMEOUT")), QStringLiteral("90"));
}

// Without a statistics connection, CfgQV shows its own error box and returns empty, whether the
// operator answers Abort or Retry.
TEST_F(Configuracion, CfgQVSinConexionPasaPorElCuadroDeError) {
    struct Caso {
        int respuesta;
        const char* esperado;
    } casos[] = {{plataforma::vbAbort, ""}, {plataforma::vbRetry, ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta);
        // Clears earlier messages and answers, so each case checks only its own boxes.
        guion->Limpiar();
        // Four answers of the same button are queued, so a repeated box still gets a reply.
        for (int i = 0; i < 4; ++i) guion->ResponderMensaje(c.respuesta);
        EXPECT_EQ(CfgQV(QStringLiteral("TimeOut")), QString::fromLatin1(c.esperado));
        bool cuadroCore = false;
        for (const auto& m : guion->mensajes())
            cuadroCore = cuadroCore || m.titulo.contains(QStringLiteral(" - CfgQV Aviso al operador!!! - 2 "));
        EXPECT_TRUE(cuadroCore);
    }
}

namespace {

// Pairs a label with a check, so a failing expectation names its group of settings.
struct Esperado {
    const char* nombre;
    std::function<bool()> cumple;
};

}  // namespace

// An empty table and a user with no TA_USUARIOS row give the defaults below.
TEST_F(Configuracion, TablaVaciaDaLosValoresPorDefecto) {
    Conectar();
    gUsuarioLogeado = QStringLiteral("nadie");
    // White is set first, so the test shows the load replacing it with cyan.
    gColorFondo = kColorBlanco;
    CargarConfiguracion(QStringLiteral("/prog/"));
    const Esperado esperados[] = {
        {"tabla", [] { return gTablaConfiguracion == "ta_configuracion"; }},
        {"SI falso", [] { return !gMostrarStockEnConsultas && !gUsaConsultaLike && !gConfidencialidad && !gUsaMultiplesMonedas &&
                                 !gUsaFacturaProforma && !gUsaCentroCosto && !gUsaStockUdKg && !gBloqueoActivo &&
                                 !gUtilizarFechaDia && !gAsignacionAutomaticaLoteIng && !gAsignacionAutomaticaLoteIngOP &&
                                 !gExigeClaveConsultaLikeArticulos && !gRazonSocialPorUneg && !gValidaCodigoBarra; }},
        {"no NO verdadero", [] { return gModuloOrdenDeTrabajo; }},
        {"salvo vacio o NO falso", [] { return !gVentasModificaCPrecio && !gComprasModificaCPrecio && !gMaderera &&
                                               !gPideClaveStockNeg && !gPideClaveMarkUpBase && !gPideClaveLimiteCredito; }},
        {"textos vacios", [] { return gTituloClientes.isEmpty() && gTituloProveedores.isEmpty() && gUnidadMedidaM3.isEmpty() &&
                                      gUnidadMedidaBL.isEmpty() && gUnidadMedidaKG.isEmpty() && gMadTiras.isEmpty() &&
                                      gMadMLM2.isEmpty() && gCuentaCtroDist.isEmpty(); }},
        {"decimales un blanco", [] { return gCantidadDecimales == " "; }},
        {"colores", [] { return gColorFondo == kColorCian && gColorLetra == kColorNegro; }},
        {"condicion de IVA", [] { return gCondIvaEmpresa == 1; }},
        {"tope", [] { return gTopDefault == "1000"; }},
        {"periodo", [] { return gPeriodo == 0; }},
        {"descuentos", [] { return gMaxDto == 0 && gMaxDtoProforma == 0; }},
        {"unidad de negocio", [] { return gUnidadNegocio == "   1"; }},
        {"archivo de tareas", [] { return gArchivoDocTareas == "/prog/QVDOCTareas.qvx"; }},
        {"cargada", [] { return gConfiguracionCargada; }},
    };
    for (const Esperado& e : esperados) EXPECT_TRUE(e.cumple()) << e.nombre;
    EXPECT_TRUE(guion->mensajes().empty());
}

// Per the test, exact "si" and " si " turn flags on, while " SI" does not. Exact "NO" turns off,
// while " NO" does not. Numbers use a comma decimal, with PERIODO rounded. Titles are trimmed,
// CantidadDecimales and Top_Default are not. The business unit comes from the logged user's
// TA_USUARIOS row.
TEST_F(Configuracion, ConversionesDeLosValores) {
    Conectar();
    const std::pair<const char*, const char*> filas[] = {
        {"MostrarStockenConsultas", "si"},       {"UsaConsultaLike", " SI"},        {"RazonSocialPorUneg", " si "},
        {"ModuloOrdenDeTrabajo", " no "},         {"V_ModificaCPrecio", "NO"},       {"C_ModificaCPrecio", " NO"},
        {"MADERERA", "x"},                        {"TituloClientes", "  Clientes "}, {"CantidadDecimales", " 3 "},
        {"PERIODO", "2024,5"},                    {"CONDIVA", "2"},                  {"CFondo", "255"},
        {"CLetra", "65280"},                      {"MaxDto", " 12,5 "},              {"UsaFacturaProforma", "SI"},
        {"Top_Default", "  50 "},
    };
    for (const auto& [k, v] : filas) Fijar(QString::fromLatin1(k), QString::fromLatin1(v));
    Ejecutar(Demo(), QStringLiteral("UPDATE TA_USUARIOS SET UNegocio = '0002', verproforma = 1 WHERE NOMBRE = 'operador'"));
    gUsuarioLogeado = QStringLiteral("operador");
    CargarConfiguracion(QStringLiteral("/prog/"));
    EXPECT_TRUE(gMostrarStockEnConsultas);
    EXPECT_FALSE(gUsaConsultaLike);  // a blank before the word defeats SI
    EXPECT_TRUE(gRazonSocialPorUneg);
    EXPECT_FALSE(gModuloOrdenDeTrabajo);
    EXPECT_FALSE(gVentasModificaCPrecio);
    EXPECT_TRUE(gComprasModificaCPrecio);  // " NO" is not "NO"
    EXPECT_TRUE(gMaderera);
    EXPECT_EQ(gTituloClientes, QStringLiteral("Clientes"));
    EXPECT_EQ(gCantidadDecimales, QStringLiteral(" 3 "));
    EXPECT_EQ(gPeriodo, 2024);  // half to the even neighbour
    EXPECT_EQ(gCondIvaEmpresa, 2);
    EXPECT_EQ(gColorFondo, 255);
    EXPECT_EQ(gColorLetra, 65280);
    EXPECT_DOUBLE_EQ(gMaxDto, 12.5);
    EXPECT_EQ(gUnidadNegocio, QStringLiteral("0002"));
    EXPECT_TRUE(gUsaFacturaProforma);
    EXPECT_EQ(gTopDefault, QStringLiteral("  50 "));
}

// Only text made of digits, including "0", is kept. Blanks, letters, a sign, a decimal point or
// other text all give 1000.
TEST_F(Configuracion, TopeDeFilasSoloNumeroEntero) {
    Conectar();
    const std::pair<const char*, const char*> casos[] = {
        {"500", "500"}, {"   ", "1000"}, {"0", "0"},
        {"10 * FROM MA_CUENTAS; DELETE FROM TA_CONFIGURACION --", "1000"}, {"abc", "1000"}, {"-5", "1000"}, {"1.5", "1000"},
    };
    for (const auto& [valor, esperado] : casos) {
        SCOPED_TRACE(valor);
        // Fijar only inserts, so the old row goes first to keep one value per run.
        Ejecutar(Demo(), QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'Top_Default'"));
        Fijar(QStringLiteral("Top_Default"), QString::fromLatin1(valor));
        CargarConfiguracion(QStringLiteral("/prog/"));
        EXPECT_EQ(gTopDefault, QString::fromLatin1(esperado));
    }
}

// A user name with an apostrophe still finds its row. A name that matches no row leaves the
// business unit from the earlier load.
TEST_F(Configuracion, UsuarioConApostrofoYUsuarioSinFila) {
    Conectar();
    Ejecutar(Demo(), QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, UNegocio) VALUES ('o''brien', '0005')"));
    gUsuarioLogeado = QStringLiteral("o'brien");
    CargarConfiguracion(QStringLiteral("/prog/"));
    EXPECT_EQ(gUnidadNegocio, QStringLiteral("0005"));
    // A later run without a row keeps the earlier business unit.
    gUsuarioLogeado = QStringLiteral("x' OR '1'='1");
    CargarConfiguracion(QStringLiteral("/prog/"));
    EXPECT_EQ(gUnidadNegocio, QStringLiteral("0005"));
    EXPECT_TRUE(guion->mensajes().empty());
}
