// The lookup mask file consultas.qvx: the default records, the writer, the per-user
// copy when the program folder cannot take the file, and the reader.
#include "prueba_consultas.h"

#include "core/MascarasConsultas.h"
#include "lookup/ConsultaPorTabla.h"
#include "platform/lib/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using prueba_consultas::PruebaConsultas;

namespace {

class Mascaras : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        // Each test starts from reset globals and a released gConsultas, and TearDown repeats both
        // so a mask path set by one test never reaches the next.
        RestablecerGlobales();
        gConsultas.Liberar();
    }
    void TearDown() override {
        gConsultas.Liberar();
        RestablecerGlobales();
        soporte::PruebaConCarpeta::TearDown();
    }
    // Pads with spaces up to largo without cutting, so Relleno("CUENTAS", 100) is 7 letters and 93
    // spaces, and a longer text stays longer.
    static QByteArray Relleno(const char* texto, int largo) { return QByteArray(texto).leftJustified(largo, ' '); }
};

}  // namespace

TEST_F(Mascaras, ArchivoNuevoConLosOnceRegistros) {
    const QString ruta = Ruta(QStringLiteral("consultas.qvx"));
    gAjustesConsultas.gRutaMascaraConsultas = ruta;
    EXPECT_EQ(CrearMascarasConsultas(), ruta);
    const QByteArray b = soporte::LeerArchivo(ruta);
    // Eleven default records of 1202 bytes each make 11 × 1202 = 13222.
    ASSERT_EQ(b.size(), 13222);
    const char* const esperados[11][3] = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
        {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
        {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
        {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
        {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
    };
    for (int r = 0; r < 11; ++r) {
        SCOPED_TRACE(r + 1);
        // Record r starts at r × 1202, so CUENTAS (r = 7) starts at byte 8414; its fields are name
        // 0–99, table 100–199, fields 200–699 and condition 700–1199, then CR LF.
        const QByteArray reg = b.mid(r * 1202, 1202);
        EXPECT_EQ(reg.mid(0, 100), Relleno(esperados[r][0], 100));
        EXPECT_EQ(reg.mid(100, 100), Relleno(esperados[r][1], 100));
        EXPECT_EQ(reg.mid(200, 500), Relleno(esperados[r][2], 500));
        // No default record has a condition, so that field is all spaces.
        EXPECT_EQ(reg.mid(700, 500), QByteArray(500, ' '));
        EXPECT_EQ(reg.at(1200), '\r');
        EXPECT_EQ(reg.at(1201), '\n');
    }
}

TEST_F(Mascaras, SeAgreganDespuesDelUltimoRegistroEntero) {
    const QString ruta = Ruta(QStringLiteral("consultas.qvx"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1702 bytes: one whole record and 500 bytes of a cut one.
    f.write(QByteArray(1202 + 500, 'x'));
    f.close();
    EscribirMascarasConsultas(ruta);
    const QByteArray b = soporte::LeerArchivo(ruta);
    // 1202 + 13222 means the 500 trailing bytes were overwritten, with the new records starting
    // right after the last whole record.
    ASSERT_EQ(b.size(), 1202 + 13222);
    EXPECT_EQ(b.left(1202), QByteArray(1202, 'x'));
    EXPECT_EQ(b.mid(1202, 100), Relleno("ARTICULOS", 100));
}

TEST_F(Mascaras, ValorMasLargoQueSuCampoSeCorta) {
    RegMascaraConsulta r;
    r.NombreConsulta = QString(120, QLatin1Char('N'));
    // 206 characters, so only "TABLA_" and the first 94 T fit the 100-byte field.
    r.TablaConsulta = QStringLiteral("TABLA_") + QString(200, QLatin1Char('T'));
    r.CamposConsulta = QStringLiteral("|ÁREA|");
    // 600 characters are cut to the 500 of the condition field.
    r.CondicionConsulta = QString(600, QLatin1Char('c'));
    const QByteArray b = r.Bytes();
    ASSERT_EQ(b.size(), 1202);
    EXPECT_EQ(b.mid(0, 100), QByteArray(100, 'N'));
    EXPECT_EQ(b.mid(100, 100), (QByteArray("TABLA_") + QByteArray(94, 'T')));
    EXPECT_EQ(b.mid(200, 7), QByteArray("|\xc1REA| "));  // the system's 8-bit code page
    EXPECT_EQ(b.mid(700, 500), QByteArray(500, 'c'));
    const RegMascaraConsulta leido = RegMascaraConsulta::DesdeBytes(b);
    // Reading back through the same code page turns byte 0xC1 into Á again.
    EXPECT_EQ(vb::Trim(leido.CamposConsulta), QStringLiteral("|ÁREA|"));
}

TEST_F(Mascaras, CarpetaDelProgramaSinEscrituraUsaLaCopiaDelUsuario) {
    const QString inalcanzable = Ruta(QStringLiteral("no/existe/consultas.qvx"));
    gAjustesConsultas.gUsarMascarasConsultas = true;
    gAjustesConsultas.gRutaMascaraConsultas = inalcanzable;
    // Both paths point at the unreachable file so the test can check that each is moved to the
    // per-user copy.
    gConsultas->gRutaMascaraConsultas = inalcanzable;  // the controller already exists
    const QString alternativa = CrearMascarasConsultas();
    EXPECT_EQ(alternativa, plataforma::Entorno::CarpetaDatos() + QStringLiteral("consultas.qvx"));
    EXPECT_EQ(QFileInfo(alternativa).size(), 13222);
    EXPECT_FALSE(QFileInfo::exists(inalcanzable));
    EXPECT_EQ(gAjustesConsultas.gRutaMascaraConsultas, alternativa);
    EXPECT_EQ(gConsultas->gRutaMascaraConsultas, alternativa);
    // An existing per-user copy is used as it is, not written again.
    QFile f(alternativa);
    // Shrinking the copy to one record makes any rewrite visible, since a rewrite would bring it
    // back to 13222 bytes.
    ASSERT_TRUE(f.resize(1202));
    gAjustesConsultas.gRutaMascaraConsultas = inalcanzable;
    EXPECT_EQ(CrearMascarasConsultas(), alternativa);
    EXPECT_EQ(QFileInfo(alternativa).size(), 1202);
}

TEST_F(Mascaras, LectorSinArchivoIlegibleYRegistroIncompleto) {
    RegMascaraConsulta r;
    auto tabla = [](const QString& t) {
        // Matches on the cleaned table field, ignoring case, so "ta_b" finds "TA_B".
        return [t](const RegMascaraConsulta& m) { return LimpiarCampoMascara(m.TablaConsulta).compare(t, Qt::CaseInsensitive) == 0; };
    };
    EXPECT_FALSE(BuscarMascaraConsulta(Ruta(QStringLiteral("falta.qvx")), tabla(QStringLiteral("MA_CUENTAS")), r));
    // A directory with the mask file's name cannot be read as a file, so the lookup fails as it
    // does for a missing file.
    QDir().mkpath(Ruta(QStringLiteral("carpeta.qvx")));
    EXPECT_FALSE(BuscarMascaraConsulta(Ruta(QStringLiteral("carpeta.qvx")), tabla(QStringLiteral("MA_CUENTAS")), r));
    // A last record cut short is read as far as it goes.
    const QString ruta = Ruta(QStringLiteral("corto.qvx"));
    RegMascaraConsulta a;
    a.TablaConsulta = QStringLiteral("TA_A");
    a.CamposConsulta = QStringLiteral("|X|Y|");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(a.Bytes());
    // The second record stops at byte 150, halfway through its table field: "TA_B" and 46 spaces,
    // with no fields or condition at all.
    f.write(a.Bytes().left(150).replace(100, 4, "TA_B"));
    f.close();
    ASSERT_TRUE(BuscarMascaraConsulta(ruta, tabla(QStringLiteral("ta_b")), r));
    // The fields missing from the cut record come back empty after cleaning.
    EXPECT_EQ(LimpiarCampoMascara(r.CamposConsulta), QString());
    // The cut record does not hide the whole record before it.
    ASSERT_TRUE(BuscarMascaraConsulta(ruta, tabla(QStringLiteral("TA_A")), r));
    EXPECT_EQ(vb::Trim(r.CamposConsulta), QStringLiteral("|X|Y|"));
}

// Start-up goes on when the program folder cannot take the mask file, and the
// lookups then read the per-user copy.
class InicioSinCarpetaDelPrograma : public PruebaConsultas {};

TEST_F(InicioSinCarpetaDelPrograma, ArrancaYLasConsultasLeenLaCopiaDelUsuario) {
    // A program folder this test never creates, so the mask file cannot be written there.
    plataforma::Entorno::FijarCarpetaPrograma(Ruta(QStringLiteral("sin_carpeta")));
    Iniciar();
    EXPECT_EQ(finPrograma, 0);
    EXPECT_TRUE(gConfiguracionCargada);
    const QString alternativa = plataforma::Entorno::CarpetaDatos() + QStringLiteral("consultas.qvx");
    EXPECT_EQ(QFileInfo(alternativa).size(), 13222);
    EXPECT_EQ(gConsultas->gRutaMascaraConsultas, alternativa);
    EXPECT_TRUE(ConsultaPorTablaUsaMascaras());
    // The CUENTAS record's "|DESCRIPCION|CODIGO|" becomes the select list "DESCRIPCION,CODIGO",
    // and its first field, DESCRIPCION, is the ORDER BY.
    gConsultas->ConsultaSearch(QStringLiteral("MA_CUENTAS"));
    ASSERT_EQ(entregados.size(), 1u);
    EXPECT_EQ(entregados[0].sql,
              QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION"));
}
