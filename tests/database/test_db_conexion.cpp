// Opening the connection: the connection strings, the parameters dialog, the
// administrator check, the connection error box and the reconnection.
#include "prueba_db.h"

using plataforma::vbCritical;
using plataforma::vbNo;
using plataforma::vbYes;
using plataforma::vbYesNo;

namespace {

// The server, extended text and provider set on the instance, and the connection string expected
// from them.
struct CasoCadena {
    const char* servidor;
    const char* extendido;
    const char* proveedor;
    const char* esperada;
};

}  // namespace

class Conexion : public PruebaDB {};

// Each case starts from fresh instances. The given connection string is blank, so the string is
// built from the members. The last argument false suppresses the error box.
TEST_F(Conexion, CadenaArmadaDesdeLosMiembros) {
    CrearBase("PRUEBA");
    const CasoCadena casos[] = {
        // SQL Server (here the embedded server): always SQLOLEDB, gExtended at the end.
        {"(localdb)", "", "", "PROVIDER=SQLOLEDB;Server=(localdb);Database =PRUEBA;UId=sa;Pwd=secreta;"},
        {"(localdb)", "", "Microsoft.Jet.OLEDB.4.0",
         "PROVIDER=SQLOLEDB;Server=(localdb);Database =PRUEBA;UId=sa;Pwd=secreta;"},
        {"(localdb)\\VELBRIX", "App=Kaldorine;", "",
         "PROVIDER=SQLOLEDB;Server=(localdb)\\VELBRIX;Database =PRUEBA;UId=sa;Pwd=secreta;App=Kaldorine;"},
        // Oracle: a "#" anywhere in the server; the server does not enter the string.
        {"#ORA1", "App=X;", "", "Provider=OraOLEDB.Oracle.1;Data Source=PRUEBA;User Id=sa;Password=secreta;"},
        {"ORA#1", "", "", "Provider=OraOLEDB.Oracle.1;Data Source=PRUEBA;User Id=sa;Password=secreta;"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.servidor);
        LiberarInstanciasDB();
        DB_Dll& db = *gBaseDatos;
        db.gServidor = QString::fromUtf8(c.servidor);
        db.gDBName = "PRUEBA";
        db.gUsuario = "sa";
        db.gUserPassWord = "secreta";
        db.gExtended = QString::fromUtf8(c.extendido);
        db.gProveedor = QString::fromUtf8(c.proveedor);
        // The non-SQL Server provider in the second case still produces a SQLOLEDB string, while
        // gProveedor keeps the provider that was given.
        db.OpenServerADODB(false, ado::adUseClient, "  ", false, false);
        EXPECT_EQ(db.gConnString, QString::fromUtf8(c.esperada));
        const bool oracle = QString::fromUtf8(c.servidor).contains('#');
        // The embedded server opens for real; the Oracle one has no server here and
        // fails silently (no error box asked).
        EXPECT_EQ(db.gOpenFlag, !oracle);
        EXPECT_EQ(db.gCnn->State(), oracle ? ado::adStateClosed : ado::adStateOpen);
        if (QString::fromUtf8(c.proveedor).isEmpty()) {
            EXPECT_EQ(db.gProveedor, "SQLOLEDB");
        } else {
            EXPECT_EQ(db.gProveedor, QString::fromUtf8(c.proveedor));
        }
    }
    EXPECT_TRUE(Mensajes().empty());
}

// A given string is used as it is, even though gDBName names another database.
TEST_F(Conexion, CadenaDadaSeUsaTalCualSalvoQueSePidanParametros) {
    CrearBase("PRUEBA");
    CrearBase("OTRA");
    const QString dada = "PROVIDER=SQLOLEDB;Server=(localdb);Database =PRUEBA;UId=x;Pwd=y;";
    gBaseDatos->gServidor = "(localdb)";
    gBaseDatos->gDBName = "OTRA";
    gBaseDatos->OpenServerADODB(false, ado::adUseClient, dada, false, true);
    EXPECT_EQ(gBaseDatos->gConnString, dada);
    EXPECT_TRUE(gBaseDatos->gOpenFlag);
    EXPECT_EQ(gBaseDatos->gCnn->CursorLocation, ado::adUseClient);

    // Asking for the parameters discards the given string.
    LiberarInstanciasDB();
    // The dialog receives the current members. Its edits are written back to them, and the string
    // is rebuilt from them, discarding the given one.
    frmAcceso::FijarMostrador([](frmAcceso& f) {
        EXPECT_EQ(f.TxtDbName, "PRUEBA");
        EXPECT_EQ(f.TxtServidor, "SRV");
        EXPECT_EQ(f.TxtUserId, "u1");
        EXPECT_EQ(f.TxtUserPassword, "p1");
        EXPECT_EQ(f.CboPlataformaDB, 0);
        f.TxtServidor = "(localdb)";
        f.TxtDbName = "OTRA";
        f.TxtUserId = "operador";
        f.TxtUserPassword = "nueva";
        f.Aceptar = true;
    });
    DB_Dll& db = *gBaseDatos;
    db.gServidor = "SRV";
    db.gDBName = "PRUEBA";
    db.gUsuario = "u1";
    db.gUserPassWord = "p1";
    db.OpenServerADODB(true, ado::adUseClient, dada, false, true);
    EXPECT_EQ(db.gConnString, "PROVIDER=SQLOLEDB;Server=(localdb);Database =OTRA;UId=operador;Pwd=nueva;");
    EXPECT_EQ(db.gServidor, "(localdb)");
    EXPECT_EQ(db.gUsuario, "operador");
    EXPECT_EQ(db.gProveedor, "SQLOLEDB");
    EXPECT_TRUE(db.gOpenFlag);
}

// Choosing platform 1 in the dialog selects Oracle. A "#" is put in front of the server only when
// the server has none anywhere.
TEST_F(Conexion, DialogoElegirOracleMarcaElServidor) {
    struct Caso {
        const char* servidor;
        const char* esperado;
    } casos[] = {{"SRV1", "#SRV1"}, {"SR#V1", "SR#V1"}, {"#SRV1", "#SRV1"}};
    for (const auto& c : casos) {
        LiberarInstanciasDB();
        frmAcceso::FijarMostrador([&](frmAcceso& f) {
            f.TxtServidor = QString::fromUtf8(c.servidor);
            f.CboPlataformaDB = 1;
            f.Aceptar = true;
        });
        gBaseDatos->gDBName = "ORCL";
        gBaseDatos->OpenServerADODB(true, ado::adUseClient, QString(), false, false);
        EXPECT_EQ(gBaseDatos->gServidor, QString::fromUtf8(c.esperado));
        EXPECT_EQ(gBaseDatos->gProveedor, "OraOLEDB.Oracle.1");
        EXPECT_TRUE(gBaseDatos->gConnString.startsWith("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;"));
    }
}

// A cancelled dialog leaves the connection closed and shows no box, even though boxes are allowed.
TEST_F(Conexion, DialogoCanceladoNoAbre) {
    CrearBase("PRUEBA");
    frmAcceso::FijarMostrador([](frmAcceso& f) { f.Aceptar = false; });
    gBaseDatos->gServidor = "(localdb)";
    gBaseDatos->gDBName = "PRUEBA";
    gBaseDatos->OpenServerADODB(true, ado::adUseClient, QString(), true, true);
    EXPECT_FALSE(gBaseDatos->gOpenFlag);
    EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateClosed);
    EXPECT_TRUE(Mensajes().empty());
}

// The Administrador value is read as a number, so "1" and "1.0" make an administrator while "",
// "0" and "2" do not. A missing user does not either. The stored name "  conblancos " still
// matches "conblancos".
TEST_F(Conexion, VerificacionDeAdministrador) {
    CrearBase("PRUEBA",
              "CREATE TABLE ta_usuarios (nombre varchar(30), Administrador varchar(10));"
              "INSERT INTO ta_usuarios VALUES ('uno', '1');"
              "INSERT INTO ta_usuarios VALUES ('unopunto', '1.0');"
              "INSERT INTO ta_usuarios VALUES ('vacio', '');"
              "INSERT INTO ta_usuarios VALUES ('cero', '0');"
              "INSERT INTO ta_usuarios VALUES ('dos', '2');"
              "INSERT INTO ta_usuarios VALUES ('  conblancos ', '1');");
    struct Caso {
        const char* usuario;
        bool admin;
    } casos[] = {{"uno", true},   {"unopunto", true}, {"vacio", false}, {"cero", false},
                 {"dos", false},  {"nadie", false},   {"conblancos", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.usuario);
        LiberarInstanciasDB();
        DB_Dll& db = *gBaseDatos;
        db.gServidor = "(localdb)";
        db.gDBName = "PRUEBA";
        db.gUsuario = QString::fromUtf8(c.usuario);
        db.gEsAdmin = !c.admin;  // must be decided, not kept
        db.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
        EXPECT_TRUE(db.gOpenFlag);
        EXPECT_EQ(db.gEsAdmin, c.admin);
    }
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Conexion, AdministradorSinValidarSinTablaOSinMostrarError) {
    CrearBase("CONUSUARIOS", "CREATE TABLE TA_USUARIOS (nombre varchar(30), Administrador varchar(10));");
    CrearBase("SINUSUARIOS", "CREATE TABLE OTRA (x int);");
    // antes is gEsAdmin before opening and despues is the value expected afterwards.
    struct Caso {
        const char* base;
        bool valida;
        bool muestra;
        bool antes;
        bool despues;
    } casos[] = {
        {"SINUSUARIOS", false, true, false, true},   // no check: administrator
        {"SINUSUARIOS", true, true, false, false},   // no users table: kept
        {"SINUSUARIOS", true, true, true, true},     // no users table: kept
        {"CONUSUARIOS", true, false, false, true},   // no error box asked: administrator
        {"CONUSUARIOS", true, true, true, false},    // user row missing: not administrator
    };
    for (const auto& c : casos) {
        LiberarInstanciasDB();
        DB_Dll& db = *gBaseDatos;
        db.gServidor = "(localdb)";
        db.gDBName = c.base;
        db.gUsuario = "alguien";
        db.gEsAdmin = c.antes;
        db.OpenServerADODB(false, ado::adUseClient, QString(), c.valida, c.muestra);
        EXPECT_TRUE(db.gOpenFlag);
        EXPECT_EQ(db.gEsAdmin, c.despues) << c.base << " " << c.valida << c.muestra;
    }
}

TEST_F(Conexion, CajaDeErrorDeConexionYNo) {
    DB_Dll::FijarNombrePrograma("KALDORINE");
    // Answering No to the error box ends the attempt without a retry.
    Guion().ResponderMensaje(vbNo);
    DB_Dll& db = *gBaseDatos;
    db.gServidor = "(localdb)";
    db.gDBName = "NOEXISTE";
    db.gUsuario = "sa";
    db.gUserPassWord = "secreta";
    db.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    EXPECT_FALSE(db.gOpenFlag);
    const auto m = Mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].titulo, " Error de Conexion a Base de Datos");
    EXPECT_EQ(m[0].estilo, vbYesNo + vbCritical);
    const ado::Error& e = db.gCnn->errors().Item(0);
    // The text is built from the first connection error's state, number, description and native
    // code, then the program name and three hints. The password is left out.
    const QString esperado =
        " Estado de Sql: " + e.SQLState + "\rNumero de Error: " + QString::number(e.Number) + "\rDescripcion: " +
        e.Description + "\rCodigo Nativo: " + QString::number(e.NativeError) +
        "\r\r\nNombre de Proceso: KALDORINE\r\r\n\r\n1. Verifique el Usuario, contraseña y base de datos\r\n"
        "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la instancia, por ejemplo : "
        "(localdb)\\VELBRIX\r\n3. Verifique si el inicio de sesion para el usuario sa existe\r\n\r\n\r\n"
        " - Desea Intentarlo Nuevamente??? ";
    EXPECT_EQ(m[0].texto, esperado);
    EXPECT_EQ(e.NativeError, 4060);
    EXPECT_FALSE(m[0].texto.contains("secreta"));
}

TEST_F(Conexion, CajaDeErrorDeConexionSiPidePametrosYReintenta) {
    CrearBase("PRUEBA");
    // Yes opens the parameters dialog once with the members. The corrected database name then
    // opens, and only the first failure showed a box.
    Guion().ResponderMensaje(vbYes);
    int dialogos = 0;
    frmAcceso::FijarMostrador([&](frmAcceso& f) {
        ++dialogos;
        EXPECT_EQ(f.TxtDbName, "NOEXISTE");
        f.TxtDbName = "PRUEBA";
        f.Aceptar = true;
    });
    DB_Dll& db = *gBaseDatos;
    db.gServidor = "(localdb)";
    db.gDBName = "NOEXISTE";
    db.gUsuario = "sa";
    db.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(db.gDBName, "PRUEBA");
    EXPECT_EQ(Mensajes().size(), 1u);

    // Yes and then a cancelled dialog: not open.
    LiberarInstanciasDB();
    Guion().ResponderMensaje(vbYes);
    frmAcceso::FijarMostrador([](frmAcceso& f) { f.Aceptar = false; });
    gBaseDatos->gServidor = "(localdb)";
    gBaseDatos->gDBName = "NOEXISTE";
    gBaseDatos->OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    EXPECT_FALSE(gBaseDatos->gOpenFlag);
}

TEST_F(Conexion, ConexionYaAbiertaSeCierraYSeReabre) {
    CrearBase("PRUEBA");
    // Whether boxes are allowed or not, reopening an open connection shows none.
    for (bool muestra : {false, true}) {
        LiberarInstanciasDB();
        Abrir(*gBaseDatos, "PRUEBA");
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        // Opening again raises 3705 once: closed and opened again, silently.
        gBaseDatos->OpenServerADODB(false, ado::adUseClient, QString(), false, muestra);
        EXPECT_TRUE(gBaseDatos->gOpenFlag);
        EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateOpen);
    }
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Conexion, ReintentaConectarReabreConTiempoDeEsperaCinco) {
    CrearBase("PRUEBA", "CREATE TABLE T (x int); INSERT INTO T VALUES (1);");
    AbrirPrincipal("PRUEBA");
    // After the link is cut, ReintentaConectar reopens with a command timeout of 5, and queries
    // work again.
    gBaseDatos->gCnn->CortarEnlace();
    gBaseDatos->ReintentaConectar();
    EXPECT_TRUE(gBaseDatos->gOpenFlag);
    EXPECT_EQ(gBaseDatos->gCnn->CommandTimeout, 5);
    EXPECT_EQ(Columna("SELECT x FROM T"), QStringList{"1"});
    // A closed connection: the close's 3704 is passed over.
    gBaseDatos->gCnn->Close();
    gBaseDatos->ReintentaConectar();
    EXPECT_TRUE(gBaseDatos->gOpenFlag);
    EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateOpen);
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Conexion, ReintentaConectarFallidoQuedaCerrado) {
    CrearBase("PRUEBA");
    AbrirPrincipal("PRUEBA");
    // A string naming a missing database makes the retry fail, leaving the connection closed and
    // showing nothing.
    gBaseDatos->gCnn->ConnectionString = "PROVIDER=SQLOLEDB;Server=(localdb);Database =NOEXISTE;UId=sa;Pwd=secreta;";
    gBaseDatos->ReintentaConectar();  // E_FAIL: silently
    EXPECT_FALSE(gBaseDatos->gOpenFlag);
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Conexion, InstanciasDelProgramaSeCreanAlUsarlas) {
    // The instances are created on first use and kept until LiberarInstanciasDB destroys them.
    // Each global is a separate object.
    EXPECT_FALSE(gBaseDatos.Existe());
    EXPECT_FALSE(gBaseDatos->gOpenFlag);
    EXPECT_TRUE(gBaseDatos.Existe());
    DB_Dll* primera = &*gBaseDatos;
    EXPECT_EQ(&*gBaseDatos, primera);
    EXPECT_NE(&*gBaseEstadisticas, primera);
    EXPECT_NE(&*gBaseDatosRSQL, &*gBaseDatosUDBC);
    EXPECT_EQ(gBaseDatos->pSQLOLEDB(), "SQLOLEDB");
    EXPECT_EQ(DB_Dll::pJETOLEDB40(), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(DB_Dll::pJETOLEDB35(), "Microsoft.Jet.OLEDB.3.51");
    LiberarInstanciasDB();
    EXPECT_FALSE(gBaseDatos.Existe());
}

// With no string and no gDBName, a file dialog titled "Buscar Base de Datos" is shown. The script
// answers it with nothing, so the connection stays closed.
TEST_F(Conexion, OpenLocalADODBSinArchivoElegidoNoAbre) {
    // No file chosen in the dialog: nothing opens and nothing is shown.
    gBaseDatos->OpenLocalADODB(QString(), "User ID", "Password");
    EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateClosed);
    const auto d = Guion().mostrados;
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].tipo, plataforma::DialogoMostrado::Archivo);
    EXPECT_EQ(d[0].titulo, "Buscar Base de Datos");
}

TEST_F(Conexion, OpenLocalADODBArmaLaCadenaJet) {
    const QString archivo = Ruta("local.mdb");
    soporte::AbrirEmbebida(archivo)->Close();
    DB_Dll& db = *gBaseDatos;
    db.gProveedor = DB_Dll::pJETOLEDB40();
    db.gDBName = archivo;
    db.gUsuario = "Admin";
    db.gUserPassWord = "clave";
    db.OpenLocalADODB(QString(), "User ID", "Password");
    // The string is PROVIDER=gProveedor, then "Data Source =" and the file, then each key name
    // given followed by "=" and its value and ";".
    EXPECT_EQ(db.gConnString,
              "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + archivo + ";User ID=Admin;Password=clave;");
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
}

TEST_F(Conexion, OpenLocalADODBBuscaElArchivoYMuestraErrores) {
    const QString archivo = Ruta("elegida.mdb");
    soporte::AbrirEmbebida(archivo)->Close();
    Guion().ResponderArchivo(archivo);
    DB_Dll& db = *gBaseDatos;
    db.gProveedor = DB_Dll::pJETOLEDB40();
    db.OpenLocalADODB(QString(), "User ID", "Password");
    // The file picked in the dialog is stored in gDBName before opening.
    EXPECT_EQ(db.gDBName, archivo);
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(Guion().mostrados.at(0).texto, "Base de Datos de Microsoft Access |*.MDB");

    // A file that cannot be opened: the number, two blanks and the description,
    // the password masked.
    LiberarInstanciasDB();
    Guion().Limpiar();
    DB_Dll& otra = *gBaseDatos;
    otra.gDBName = Ruta("no-esta.mdb");
    // A file that cannot be opened gives an OK-only critical box. Its text starts with the E_FAIL
    // number and two blanks, with the password masked.
    otra.OpenLocalADODB("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + Ruta("no-esta.mdb") + ";Password=oculta;",
                        "User ID", "Password");
    EXPECT_EQ(otra.gCnn->State(), ado::adStateClosed);
    const auto m = Mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].estilo, plataforma::vbOKOnly + vbCritical);
    EXPECT_TRUE(m[0].texto.startsWith(QString::number(ado::E_FAIL) + "  ")) << m[0].texto.toStdString();
    EXPECT_FALSE(m[0].texto.contains("oculta"));
}

TEST_F(Conexion, OcultarClaveEnCadenas) {
    struct Caso {
        const char* entrada;
        const char* salida;
    } casos[] = {
        {"PROVIDER=SQLOLEDB;Server=S;Database =D;UId=sa;Pwd=secreta;", "PROVIDER=SQLOLEDB;Server=S;Database =D;UId=sa;Pwd=****;"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=D;User Id=u;Password=x1;", "Provider=OraOLEDB.Oracle.1;Data Source=D;User Id=u;Password=****;"},
        {"Jet OLEDB:Database Password=abc;", "Jet OLEDB:Database Password=****;"},
        {"DSN=QV;UID=u;PWD = clave", "DSN=QV;UID=u;PWD = ****"},
        {"sin claves", "sin claves"},
    };
    // The value after a password key is replaced with **** up to the next ";" or the end of the
    // text. Blanks around "=" are kept, and text with no password key is returned unchanged.
    for (const auto& c : casos) EXPECT_EQ(DB_Dll::OcultarClave(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida));
}
