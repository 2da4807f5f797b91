// The error box and its QVERR.LOG line, the log's place, and the table-synonym
// rewrite.
#include "prueba_db.h"

#include <QDir>

using plataforma::ErrorVB;

// Adds nothing to PruebaDB; the tests below rely on its gBaseDatos, Guion(), Mensajes() and
// RutaLog().
class Errores : public PruebaDB {};

// Each case scripts one answer, raises the same error through TratamientoErrores, and checks the
// log byte for byte along with the box text, style and title. The word after the last colon
// follows the answer: 4 writes Reintentar, 5 Ignorar, 6 and 7 their own words, 3 Abortar and 2
// Cancelar, while 1 writes nothing. A missing routine leaves two blanks after "Rutina:", and a
// given one adds " - " and its name.
TEST_F(Errores, LineaDelRegistroByteAByte) {
    struct Caso {
        QVariant botones;
        QVariant rutina;
        int respuesta;
        QByteArray linea;
    } casos[] = {
        {QVariant(), QVariant("AbrirRecordset"), 4,
         "03-15-2024 10:30:00 Rutina: - AbrirRecordset Mensaje Ha ocurrido el Siguiente Error (-2147217865) "
         "No existe la tabla Respondi\xF3 : Reintentar\r\n"},
        {QVariant(), QVariant(), 5,
         "03-15-2024 10:30:00 Rutina:  Mensaje Ha ocurrido el Siguiente Error (-2147217865) "
         "No existe la tabla Respondi\xF3 : Ignorar\r\n"},
        {QVariant(0), QVariant("CierraRecordset"), 1,
         "03-15-2024 10:30:00 Rutina: - CierraRecordset Mensaje Ha ocurrido el Siguiente Error (-2147217865) "
         "No existe la tabla Respondi\xF3 : \r\n"},
        {QVariant(4), QVariant("X"), 6,
         "03-15-2024 10:30:00 Rutina: - X Mensaje Ha ocurrido el Siguiente Error (-2147217865) "
         "No existe la tabla Respondi\xF3 : S\xED\r\n"},
        {QVariant(4), QVariant("X"), 7,
         "03-15-2024 10:30:00 Rutina: - X Mensaje Ha ocurrido el Siguiente Error (-2147217865) "
         "No existe la tabla Respondi\xF3 : No\r\n"},
        {QVariant(18), QVariant("X"), 3,
         "03-15-2024 10:30:00 Rutina: - X Mensaje Ha ocurrido el Siguiente Error (-2147217865) "
         "No existe la tabla Respondi\xF3 : Abortar\r\n"},
        {QVariant(1), QVariant("X"), 2,
         "03-15-2024 10:30:00 Rutina: - X Mensaje Ha ocurrido el Siguiente Error (-2147217865) "
         "No existe la tabla Respondi\xF3 : Cancelar\r\n"},
    };
    // The description has blanks on both sides; the box text and the log line show it trimmed, and
    // the source becomes the start of the box title.
    const ErrorVB error(ado::DB_E_NOTABLE, "  No existe la tabla  ", "Microsoft OLE DB Provider for SQL Server");
    // Grows across passes because every call appends its line to the same log rather than
    // rewriting it, so after the third case the file must hold three lines.
    QByteArray esperado;
    for (const auto& c : casos) {
        // Clears the script so that the single box read below is this call's own.
        Guion().Limpiar();
        Guion().ResponderMensaje(c.respuesta);
        // The scripted answer comes back unchanged as the return value, whatever buttons were
        // asked for.
        EXPECT_EQ(gBaseDatos->TratamientoErrores(error, c.botones, c.rutina), c.respuesta);
        esperado += c.linea;
        EXPECT_EQ(soporte::LeerArchivo(RutaLog()), esperado);
        const auto m = Mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].texto, "Ha ocurrido el Siguiente Error (-2147217865) No existe la tabla");
        // No buttons given means style 18; a given value, even 0, is passed through as the style.
        EXPECT_EQ(m[0].estilo, c.botones.isValid() ? c.botones.toInt() : 18);
        const QString rutina = c.rutina.isValid() ? " - " + c.rutina.toString() : QString();
        // The title is the source, then " - " and the routine only when one was given, then the
        // fixed operator warning; the first case gives "Microsoft OLE DB Provider for SQL Server -
        // AbrirRecordset Aviso al operador!!! - 5 ".
        EXPECT_EQ(m[0].titulo, "Microsoft OLE DB Provider for SQL Server" + rutina + " Aviso al operador!!! - 5 ");
    }
}

// Error number 0 counts as no error: the call answers 0 without asking, shows no box and does not
// even create the log file.
TEST_F(Errores, ErrorCeroNoMuestraNiRegistra) {
    EXPECT_EQ(gBaseDatos->TratamientoErrores(ErrorVB(0, "nada"), QVariant(), "X"), 0);
    EXPECT_TRUE(Mensajes().empty());
    EXPECT_FALSE(QFile::exists(RutaLog()));
}

// Moving the log: the new path is read back both through the getter and through gLogErr, and lines
// then go only to the new file.
TEST_F(Errores, ArchivoErroresElegido) {
    const QString ruta = Ruta("otro/errores.txt");
    QDir().mkpath(Ruta("otro"));
    gBaseDatos->ArchivoErrores(ruta);
    EXPECT_EQ(gBaseDatos->ArchivoErrores().toString(), ruta);
    EXPECT_EQ(gBaseDatos->gLogErr, ruta);
    // Buttons are given as 0 here; only the file's existence is checked, not its contents.
    gBaseDatos->TratamientoErrores(ErrorVB(5, "x"), 0, "R");
    EXPECT_TRUE(QFile::exists(ruta));
    EXPECT_FALSE(QFile::exists(RutaLog()));
    // A log that cannot be written loses its line; the answer still comes back.
    gBaseDatos->ArchivoErrores(Ruta("no/existe/QVERR.LOG"));
    // Answer 5 is scripted so that the return value proves the box still ran after the write
    // failed.
    Guion().ResponderMensaje(5);
    EXPECT_EQ(gBaseDatos->TratamientoErrores(ErrorVB(5, "x")), 5);
}

// Secrets in the error text are masked in both outputs: the Pwd= value of a connection string
// becomes ****, and the session's own password from gUserPassWord is removed wherever it appears,
// here inside parentheses.
TEST_F(Errores, LaClaveNuncaLlegaAlRegistroNiALaCaja) {
    gBaseDatos->gUserPassWord = "Sup3rSecreta";
    const ErrorVB error(ado::E_FAIL,
                        "Login failed: PROVIDER=SQLOLEDB;Server=S;UId=sa;Pwd=otraClave; (clave Sup3rSecreta)", "ADO");
    gBaseDatos->TratamientoErrores(error, QVariant(), "AbrirRecordset");
    const QString log = QString::fromLatin1(soporte::LeerArchivo(RutaLog()));
    const QString caja = Mensajes().at(0).texto;
    // The same three checks run on the log, read as Latin-1, and on the box text.
    for (const QString& t : {log, caja}) {
        EXPECT_FALSE(t.contains("otraClave"));
        EXPECT_FALSE(t.contains("Sup3rSecreta"));
        EXPECT_TRUE(t.contains("Pwd=****;"));
    }
}

// ---- Synonyms ---------------------------------------------------------------

struct CasoSinonimo {
    // The statement as it is given to SS_TSinonimos; the expected rewrite is compared as a whole
    // string.
    const char* entrada;
    const char* salida;
};

// The fixture leaves gConfidencialidad to each test, which sets it before rewriting.
class Sinonimos : public PruebaDB {
protected:
    // A thin wrapper, so that each case reads as an input and its expected output.
    QString Reescribir(const QString& s) { return gBaseDatos->SS_TSinonimos(s); }
};

// Known base names gain the SS_ prefix when a blank, ")" or "." follows them, including after "(",
// "," or "{". The synonym is written in capitals even when the name was found in small letters,
// and AC_CUENTASDIARIO_CCOSTO maps to a differently spelled synonym. A name at the very end, one
// right after "=" and one glued to a preceding letter stay as they are. The @Admin_ marker, in any
// letter case, is dropped and keeps only that occurrence on the real table.
TEST_F(Sinonimos, TablaFilaPorFila) {
    gConfidencialidad = true;
    const CasoSinonimo casos[] = {
        // Each base name and its patterns.
        {"SELECT * FROM MA_CUENTAS WHERE X = 1", "SELECT * FROM SS_MA_CUENTAS WHERE X = 1"},
        {"SELECT * FROM (MA_CUENTAS )", "SELECT * FROM (SS_MA_CUENTAS )"},
        {"SELECT MA_CUENTAS.Codigo FROM X", "SELECT SS_MA_CUENTAS.Codigo FROM X"},
        {"SELECT COUNT(MA_CUENTAS.Codigo) FROM X", "SELECT COUNT(SS_MA_CUENTAS.Codigo) FROM X"},
        {"SELECT a,MA_CUENTAS.Codigo FROM X", "SELECT a,SS_MA_CUENTAS.Codigo FROM X"},
        {"{MA_CUENTAS.Codigo} = '1'", "{SS_MA_CUENTAS.Codigo} = '1'"},
        {"SELECT * FROM V_TA_DEPOSITO WHERE 1=1", "SELECT * FROM SS_V_TA_DEPOSITO WHERE 1=1"},
        {"SELECT * FROM MV_ASIENTOS WHERE 1=1", "SELECT * FROM SS_MV_ASIENTOS WHERE 1=1"},
        {"SELECT * FROM V_TA_FAMILIAS WHERE 1=1", "SELECT * FROM SS_V_TA_FAMILIAS WHERE 1=1"},
        {"SELECT * FROM V_TA_CAJAS WHERE 1=1", "SELECT * FROM SS_V_TA_CAJAS WHERE 1=1"},
        {"SELECT * FROM AC_CUENTASDIARIO WHERE 1=1", "SELECT * FROM SS_AC_CUENTASDIARIO WHERE 1=1"},
        {"SELECT * FROM AC_CUENTASDIARIO_CCOSTO WHERE 1=1", "SELECT * FROM SS_AC_CUENTAS_DIARIO_CCOSTO WHERE 1=1"},
        // Letter case: found in small letters, written in capitals.
        {"select * from ma_cuentas where x = 1", "select * from SS_MA_CUENTAS where x = 1"},
        {"select * from v_Ta_Cajas , Mv_Asientos where 1=1", "select * from SS_V_TA_CAJAS , SS_MV_ASIENTOS where 1=1"},
        {"select * from ac_CuentasDiario where 1=1", "select * from SS_AC_CUENTASDIARIO where 1=1"},
        // A statement that names none of them, "_" in its names and literals.
        {"SELECT TOP 1 * FROM v_mv_stock with(nolock) WHERE TC_ORIGEN = 'OC' AND ID = 'MA_X'",
         "SELECT TOP 1 * FROM v_mv_stock with(nolock) WHERE TC_ORIGEN = 'OC' AND ID = 'MA_X'"},
        // Edges: no blank after the name at the end; right after "=".
        {"SELECT * FROM MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
        {"SELECT * FROM MA_CUENTAS WHERE X=MA_CUENTAS.Codigo", "SELECT * FROM SS_MA_CUENTAS WHERE X=MA_CUENTAS.Codigo"},
        {"SELECT * FROM XMA_CUENTAS WHERE 1=1", "SELECT * FROM XMA_CUENTAS WHERE 1=1"},
        // The marker keeps the real table, for any table.
        {"SELECT * FROM @Admin_MA_CUENTAS WHERE 1=1", "SELECT * FROM MA_CUENTAS WHERE 1=1"},
        {"SELECT * FROM @ADMIN_MV_ASIENTOS WHERE 1=1", "SELECT * FROM MV_ASIENTOS WHERE 1=1"},
        {"SELECT * FROM @admin_V_TA_CAJAS , V_TA_CAJAS WHERE 1=1", "SELECT * FROM V_TA_CAJAS , SS_V_TA_CAJAS WHERE 1=1"},
    };
    // The input is streamed into the failure message so that a failing row is named.
    for (const auto& c : casos) EXPECT_EQ(Reescribir(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida)) << c.entrada;
}

// A name is found wherever it stands in the statement (the statement is looked over
// several characters at a time), up to its last character.
TEST_F(Sinonimos, UnNombreSeHallaEnCualquierLugarDelTexto) {
    // Shifting the names by 0 to 24 leading characters moves them through every alignment within
    // three blocks of eight, so a match that crosses a block edge must still be found.
    gConfidencialidad = true;
    for (int k = 0; k <= 24; ++k) {
        const QString antes = QString(k, u'x') + QStringLiteral(" ");
        EXPECT_EQ(Reescribir(antes + QStringLiteral("(v_ta_cajas.Codigo)")), antes + QStringLiteral("(SS_V_TA_CAJAS.Codigo)")) << k;
        EXPECT_EQ(Reescribir(antes + QStringLiteral("ma_cuentas ")), antes + QStringLiteral("SS_MA_CUENTAS ")) << k;
        // other "_" before it, in the same block of eight or not, and at both ends
        const QString rayas = QString(k, u'_') + QStringLiteral(" x_y ");
        EXPECT_EQ(Reescribir(rayas + QStringLiteral("ma_cuentas _")), rayas + QStringLiteral("SS_MA_CUENTAS _")) << k;
        // A truncated "ma_" at the end is only a prefix and must stay untouched.
        EXPECT_EQ(Reescribir(rayas + QStringLiteral("ma_")), rayas + QStringLiteral("ma_")) << k;
    }
}

// With confidentiality off, a statement naming MV_ASIENTOS gets no SS_ names at all, yet its
// @Admin_ markers are still removed.
TEST_F(Sinonimos, AsientosSinConfidencialidadNoRedirigeNada) {
    gConfidencialidad = false;
    EXPECT_EQ(Reescribir("SELECT * FROM MV_ASIENTOS A, MA_CUENTAS C WHERE 1=1"),
              "SELECT * FROM MV_ASIENTOS A, MA_CUENTAS C WHERE 1=1");
    EXPECT_EQ(Reescribir("SELECT * FROM @Admin_MA_CUENTAS , MV_ASIENTOS WHERE 1=1"),
              "SELECT * FROM MA_CUENTAS , MV_ASIENTOS WHERE 1=1");
    // Without MV_ASIENTOS the setting does not matter.
    EXPECT_EQ(Reescribir("SELECT * FROM MA_CUENTAS WHERE 1=1"), "SELECT * FROM SS_MA_CUENTAS WHERE 1=1");
}

// An administrator gets no synonyms even with confidentiality on; only the markers go.
TEST_F(Sinonimos, AdministradorSoloPierdeLasMarcas) {
    gConfidencialidad = true;
    gBaseDatos->gEsAdmin = true;
    EXPECT_EQ(Reescribir("SELECT * FROM MA_CUENTAS , @Admin_MV_ASIENTOS WHERE 1=1"),
              "SELECT * FROM MA_CUENTAS , MV_ASIENTOS WHERE 1=1");
}

// The program name picks the exceptions, in any letter case: the first pair keeps V_TA_DEPOSITO
// real, the second keeps V_TA_FAMILIAS real, and any other name, such as KALDORINE, redirects
// both.
TEST_F(Sinonimos, CondicionesDelPrograma) {
    gConfidencialidad = true;
    const QString deposito = "SELECT * FROM V_TA_DEPOSITO WHERE 1=1";
    const QString familias = "SELECT * FROM V_TA_FAMILIAS WHERE 1=1";
    for (const char* p : {"MERVASTO", "lundave"}) {
        DB_Dll::FijarNombrePrograma(p);
        EXPECT_EQ(Reescribir(deposito), deposito);
        EXPECT_EQ(Reescribir(familias), "SELECT * FROM SS_V_TA_FAMILIAS WHERE 1=1");
    }
    for (const char* p : {"TRELMANO", "vardinel"}) {
        DB_Dll::FijarNombrePrograma(p);
        EXPECT_EQ(Reescribir(familias), familias);
        EXPECT_EQ(Reescribir(deposito), "SELECT * FROM SS_V_TA_DEPOSITO WHERE 1=1");
    }
    DB_Dll::FijarNombrePrograma("KALDORINE");
    EXPECT_EQ(Reescribir(deposito), "SELECT * FROM SS_V_TA_DEPOSITO WHERE 1=1");
    EXPECT_EQ(Reescribir(familias), "SELECT * FROM SS_V_TA_FAMILIAS WHERE 1=1");
}
