// Date formats, the server's time and the account lookup.
#include "ayuda_core.h"
#include "core/Configuracion.h"
#include "core/Fechas.h"

using prueba_core::PruebaCore;

namespace {

// Conectar builds the DEMO embedded database and opens it as "operador". Its ASSERT only leaves
// the helper, so callers run on even if the open failed.
class Fechas : public PruebaCore {
protected:
    void Conectar() {
        soporte::CrearDemo(QStringLiteral("DEMO"));
        DB_Dll& db = *gBaseDatos;
        db.gServidor = QStringLiteral("(localdb)");
        db.gDBName = QStringLiteral("DEMO");
        db.gUsuario = QStringLiteral("operador");
        db.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
    }
};

}  // namespace

TEST(FormatosFecha, SiempreLosMismosTextos) {
    // These format strings are constant. The AUX_ERR date in the error tests ("15/03/24 10:30")
    // follows FormatoFechaHora.
    EXPECT_EQ(FormatoFechaHora(), QStringLiteral("dd/mm/yy hh:mm"));
    EXPECT_EQ(FormatoFecha(), QStringLiteral("dd/mm/yy"));
    EXPECT_EQ(FormatoHora(), QStringLiteral("hh:mm"));
}

// The clock gives 10:30:45.678 and FechaServidor returns 10:30:45, so milliseconds are dropped.
TEST_F(Fechas, FechaDelServidor) {
    Conectar();
    plataforma::Entorno::FijarReloj([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 45, 678)); });
    EXPECT_EQ(FechaServidor(), QDateTime(QDate(2024, 3, 15), QTime(10, 30, 45)));
}

// No database is opened and a No is queued for any box raised. The result is the workstation clock
// cut to the minute, not the zero date 1899-12-30.
TEST_F(Fechas, SinBaseDaLaHoraDelPuestoNo1899) {
    guion->ResponderMensaje(plataforma::vbNo);
    const QDateTime f = FechaServidor();
    EXPECT_EQ(f, QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)));
    EXPECT_NE(f.date(), QDate(1899, 12, 30));
}

// BuscarCuenta treats codigo and porOpcional as in-out. A code missed as a main code is retried as
// an optional code: "BNA" comes back as "1110201" with porOpcional set. A miss leaves both inputs
// unchanged, with the recordset still open at Eof. soloLectura picks the lock type, and no row
// raises a box.
TEST_F(Fechas, BuscarCuentaPorCodigoYPorCodigoOpcional) {
    Conectar();
    struct Caso {
        const char* nombre;
        const char* codigo;
        bool porOpcional;
        bool soloLectura;
        bool encontrada;
        const char* codigoDespues;
        bool porOpcionalDespues;
    } casos[] = {
        {"por codigo", "1110201", false, true, true, "1110201", false},
        {"por codigo opcional como respaldo", "BNA", false, true, true, "1110201", true},
        {"por codigo opcional directo", "BNA", true, false, true, "1110201", true},
        {"codigo buscado primero por opcional", "1110101", true, true, true, "1110101", true},
        {"inexistente", "9999", false, true, false, "9999", false},
        {"inexistente por opcional", "9999", true, true, false, "9999", true},
        {"apostrofo como literal", "x' OR '1'='1", false, true, false, "x' OR '1'='1", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QString codigo = QString::fromLatin1(c.codigo);
        bool porOpcional = c.porOpcional;
        ado::RecordsetPtr rs;
        EXPECT_EQ(BuscarCuenta(codigo, rs, c.soloLectura, porOpcional), c.encontrada);
        EXPECT_EQ(codigo, QString::fromLatin1(c.codigoDespues));
        EXPECT_EQ(porOpcional, c.porOpcionalDespues);
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->State(), ado::adStateOpen);
        EXPECT_EQ(rs->Eof(), !c.encontrada);
        if (c.encontrada) {
            EXPECT_EQ(rs->Value("Codigo").toString(), QString::fromLatin1(c.codigoDespues));
        }
        EXPECT_EQ(rs->LockType(), c.soloLectura ? ado::adLockReadOnly : ado::adLockOptimistic);
        gBaseDatos->CierraRecordset(rs);
    }
    EXPECT_TRUE(guion->mensajes().empty());
}

// The caller's recordset object is reused, not replaced. Opened without soloLectura, an edit
// through it is saved to MA_CUENTAS, as the separate query confirms.
TEST_F(Fechas, BuscarCuentaUsaElRecordsetDelLlamador) {
    Conectar();
    auto rs = std::make_shared<ado::Recordset>();
    auto mismo = rs.get();
    QString codigo = QStringLiteral("BNA");
    bool porOpcional = false;
    ASSERT_TRUE(BuscarCuenta(codigo, rs, false, porOpcional));
    EXPECT_EQ(rs.get(), mismo);
    // Opened for editing.
    rs->Fields(QStringLiteral("Descripcion")).SetValue(QStringLiteral("Banco Nación cta. cte."));
    rs->Update();
    gBaseDatos->CierraRecordset(rs);
    EXPECT_EQ(Valor(ado::ArchivoBaseEmbebida(QStringLiteral("DEMO")),
                    QStringLiteral("SELECT Descripcion FROM MA_CUENTAS WHERE Codigo = '1110201'"))
                  .toString(),
              QStringLiteral("Banco Nación cta. cte."));
}
