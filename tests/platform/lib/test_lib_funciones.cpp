// The text, number and path functions of LibFunciones, its error box, date picker
// and password transform.
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/Cifrado.h"
#include "platform/lib/Contenido.h"
#include "platform/lib/LibFunciones.h"
#include "support/soporte.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QWidget>

using plataforma::ErrorVB;

namespace {

// Each test starts and ends with the key file setting unset, so the default key file of the
// station folder is used unless a test sets another.
class Funciones : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        qunsetenv(cifrado::kVariableArchivoClave);
    }
    void TearDown() override {
        qunsetenv(cifrado::kVariableArchivoClave);
        soporte::PruebaConCarpeta::TearDown();
    }
    LibFunciones f;
};

// Runs fn and returns the Number of the ErrorVB it throws, or 0 when it throws nothing. Other
// exception types pass through.
long NumeroError(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ErrorVB& e) {
        return e.Number;
    }
    return 0;
}

}  // namespace

TEST_F(Funciones, AnchosFijos) {
    struct Caso {
        const char* texto;
        int ancho;
        const char* completar;
        const char* derecha;
    };
    // CompletarAncho and AjustarLargo pad on the right or cut to the width. AlinearDerecha pads on
    // the left but also keeps the leading characters ("FACTURA" gives "FACT"). Any width of 0 or
    // less gives the empty text.
    const Caso casos[] = {
        {"OC", 4, "OC  ", "  OC"},
        {"NCPE", 4, "NCPE", "NCPE"},
        {"FACTURA", 4, "FACT", "FACT"},
        {"", 3, "   ", "   "},
        {" A", 3, " A ", "  A"},
        {"x", 0, "", ""},
        {"x", -2, "", ""},
        {"0001", 8, "0001    ", "    0001"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(f.CompletarAncho(c.texto, c.ancho), c.completar) << c.texto << "/" << c.ancho;
        EXPECT_EQ(f.AjustarLargo(c.texto, c.ancho), c.completar) << c.texto << "/" << c.ancho;
        EXPECT_EQ(f.AlinearDerecha(c.texto, c.ancho), c.derecha) << c.texto << "/" << c.ancho;
    }
    const QString largo(300, 'e');
    // 300 characters are cut to 250, and "corto" is padded up to 250.
    EXPECT_EQ(f.AjustarLargo(largo, 250).size(), 250);
    EXPECT_EQ(f.AjustarLargo("corto", 250).size(), 250);
}

TEST_F(Funciones, ValorCampoNuncaDevuelveNull) {
    auto cn = soporte::AbrirEmbebida(Ruta("v.sqlite"));
    cn->Execute("CREATE TABLE T (Codigo VARCHAR(10), Importe FLOAT, Fecha DATETIME)");
    cn->Execute("INSERT INTO T VALUES ('A1', NULL, NULL)");
    cn->Execute("INSERT INTO T VALUES (NULL, 12.5, '2024-03-15 00:00:00')");
    auto rs = std::make_shared<ado::Recordset>();
    // The row with the null Importe is expected first in this order; the test reads the nulls
    // before MoveNext.
    rs->Open("SELECT Codigo, Importe, Fecha FROM T ORDER BY Importe", cn);
    // First row: the nulls.
    EXPECT_EQ(f.ValorCampo(rs->Fields("Importe")), QVariant(QString()));
    EXPECT_EQ(f.ValorCampo(rs->Fields("Fecha")), QVariant(QString()));
    // The overload taking a recordset and a field name reads the current row like the Fields form.
    EXPECT_EQ(f.ValorCampo(rs, "Codigo").toString(), "A1");
    EXPECT_EQ(f.TextoAMoneda(f.ValorCampo(rs->Fields("Importe")).toString()), 0.0);
    rs->MoveNext();
    EXPECT_EQ(f.ValorCampo(rs->Fields("Codigo")), QVariant(QString()));
    EXPECT_DOUBLE_EQ(f.ValorCampo(rs->Fields("Importe")).toDouble(), 12.5);
    // A stored date comes back as text in day/month/year form.
    EXPECT_EQ(f.ValorCampoTexto(rs->Fields("Fecha")), "15/03/2024");
    // Past the end, and an empty result: empty, no failure.
    rs->MoveNext();
    ASSERT_TRUE(rs->Eof());
    EXPECT_EQ(f.ValorCampo(rs->Fields("Codigo")), QVariant(QString()));
    auto vacio = std::make_shared<ado::Recordset>();
    vacio->Open("SELECT Codigo FROM T WHERE 1 = 0", cn);
    EXPECT_EQ(f.ValorCampo(vacio, "Codigo"), QVariant(QString()));
    EXPECT_EQ(f.ValorCampoTexto(vacio->Fields("Codigo")), "");
    // A field that does not exist is still an error.
    EXPECT_EQ(NumeroError([&] { f.ValorCampo(vacio, "NoEsta"); }), ado::adErrItemNotFound);
    // Plain values.
    EXPECT_EQ(f.ValorCampo(QVariant()), QVariant(QString()));
    EXPECT_EQ(f.ValorCampo(QVariant(7)), QVariant(7));
}

// Which values read as the empty text (a null, never a text), and which type a value
// is taken to hold, told from what the value keeps: the same answers the value's own
// questions give, for values of every kind a field or a caller may hand over.
TEST_F(Funciones, QueValorEsNullYDeQueTipo) {
    QObject* ninguno = nullptr;
    QObject objeto;
    QObject* alguno = &objeto;
    const struct Caso {
        const char* nombre;
        QVariant valor;
        bool vacio;
    } casos[] = {
        {"Null", QVariant(), true},
        {"texto vacío", QVariant(QString()), false},
        {"texto", QVariant(QStringLiteral("A1")), false},
        {"cero", QVariant(0), false},
        {"entero largo", QVariant(qlonglong(-5)), false},
        {"falso", QVariant(false), false},
        {"real", QVariant(12.5), false},
        {"fecha nula", QVariant(QDateTime()), false},
        {"fecha", QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))), false},
        {"día", QVariant(QDate(2024, 3, 15)), false},
        {"bytes", QVariant(QByteArray("ab")), false},
        {"nullptr", QVariant::fromValue(nullptr), true},
        {"puntero nulo", QVariant::fromValue(ninguno), true},
        {"puntero", QVariant::fromValue(alguno), false},
        {"tipo sin valor", QVariant(QMetaType::fromType<int>()), true},
    };
    for (const Caso& c : casos) {
        const QVariant& v = c.valor;
        // LeidoVacio is true for an invalid or null value of any type but QString, so a null
        // QString still counts as text. The null pointers and a type with no value also read as
        // empty.
        EXPECT_EQ(LibFunciones::LeidoVacio(v), c.vacio) << c.nombre;
        EXPECT_EQ(LibFunciones::LeidoVacio(v), v.metaType() != QMetaType::fromType<QString>() && (!v.isValid() || v.isNull()))
            << c.nombre;
        // Contenido<T> returns a pointer only when the stored type is exactly T. For example an
        // int, the qlonglong -5, and the bool each match only their own row.
        EXPECT_EQ(vb::Contenido<QString>(v) != nullptr, v.metaType() == QMetaType::fromType<QString>()) << c.nombre;
        EXPECT_EQ(vb::Contenido<int>(v) != nullptr, v.metaType() == QMetaType::fromType<int>()) << c.nombre;
        EXPECT_EQ(vb::Contenido<bool>(v) != nullptr, v.metaType() == QMetaType::fromType<bool>()) << c.nombre;
        EXPECT_EQ(vb::Contenido<QDateTime>(v) != nullptr, v.metaType() == QMetaType::fromType<QDateTime>()) << c.nombre;
        if (const QString* t = vb::Contenido<QString>(v)) {
            EXPECT_EQ(*t, v.toString()) << c.nombre;
        }
        if (const double* n = vb::Contenido<double>(v)) {
            EXPECT_EQ(*n, 12.5) << c.nombre;
        }
    }
}

TEST_F(Funciones, TextoAMonedaYTextoAEntero) {
    const QLocale anterior;
    // Under this locale '.' groups thousands and ',' marks decimals, as in "1.234,5".
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    struct Caso {
        const char* texto;
        double moneda;
        long entero;
    };
    // TextoAMoneda keeps four decimals ("0,123456" gives 0.1235). TextoAEntero rounds ties to the
    // even integer: 2,5 gives 2, 3,5 gives 4, and -7,25 gives -7. Blank or non-numeric text gives
    // 0, while blanks around the number and a leading "$ " are ignored.
    const Caso casos[] = {
        {"", 0, 0},          {"   ", 0, 0},           {"1433", 1433, 1433},  {"1.234,5", 1234.5, 1234},
        {"2,5", 2.5, 2},     {"3,5", 3.5, 4},          {"-7,25", -7.25, -7},  {"abc", 0, 0},
        {"0,123456", 0.1235, 0}, {" 20 ", 20, 20},     {"$ 10,5", 10.5, 10},
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(f.TextoAMoneda(c.texto), c.moneda) << c.texto;
        EXPECT_EQ(f.TextoAEntero(c.texto), c.entero) << c.texto;
    }
    // A value too large for TextoAEntero raises error 6 instead of wrapping.
    EXPECT_EQ(NumeroError([&] { f.TextoAEntero("9999999999"); }), 6);
    // Values: numbers as they are, whatever the region; texts as above; Null 0.
    EXPECT_DOUBLE_EQ(f.TextoAMoneda(QVariant(1234.56789)), 1234.5679);
    EXPECT_DOUBLE_EQ(f.TextoAMoneda(QVariant(QString("1234,5"))), 1234.5);
    EXPECT_DOUBLE_EQ(f.TextoAMoneda(QVariant()), 0.0);
    EXPECT_DOUBLE_EQ(f.TextoAMoneda(f.ValorCampo(QVariant())), 0.0);
    EXPECT_EQ(f.TextoAEntero(QVariant(2.5)), 2);
    EXPECT_EQ(f.TextoAEntero(QVariant(qlonglong(77))), 77);
    EXPECT_EQ(f.TextoAEntero(QVariant()), 0);
    QLocale::setDefault(anterior);
}

TEST_F(Funciones, ReemplazosYCaracteres) {
    EXPECT_EQ(f.Reemplazar("1,5,0", ",", "."), "1.5.0");
    EXPECT_EQ(f.Reemplazar("aAa", "a", "x"), "xAx");
    EXPECT_EQ(f.ReemplazarTexto("select * from v_ma_articulos", "V_MA_ARTICULOS", "VT_MA_ARTICULOS"),
              "select * from VT_MA_ARTICULOS");
    EXPECT_EQ(f.ReemplazarTexto("abc", "", "x"), "abc");
    EXPECT_EQ(f.QuitarCaracteres("L1|L2|", "|"), "L1L2");
    // Every character to remove may be given as its own argument.
    EXPECT_EQ(f.QuitarCaracteres("+54 (11) 4-5/6", " ", "-", "/"), "+54(11)456");
    EXPECT_EQ(f.QuitarCaracteres(QString("a") + QChar(255) + "b", QString(QChar(255))), "ab");
}

TEST_F(Funciones, CantidadDePalabras) {
    struct Caso {
        const char* texto;
        int n;
    };
    // Words are split on runs of blanks or tabs, so "LEN(x)  AS  l" counts 3.
    const Caso casos[] = {{"", 0}, {"   ", 0}, {"LEN", 1}, {" LEN ", 1}, {"LEN(x)  AS  l", 3}, {"a\tb", 2}};
    for (const auto& c : casos) EXPECT_EQ(f.CantidadPalabras(c.texto), c.n) << c.texto;
}

TEST_F(Funciones, CajaDeErrorDevuelveLaRespuesta) {
    for (int respuesta : {plataforma::vbAbort, plataforma::vbRetry, plataforma::vbIgnore}) {
        plataforma::GuionDialogos guion;
        guion->ResponderMensaje(respuesta);
        // The error text is trimmed and placed after its number in parentheses. The answer
        // scripted for the message box is returned as is.
        EXPECT_EQ(f.MostrarError(ErrorVB(53, " No se encontró el archivo "), QVariant(), "Generar"), respuesta);
        const auto m = guion->mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].texto, QString::fromUtf8("Ha ocurrido el Siguiente Error (53) No se encontró el archivo"));
        EXPECT_EQ(m[0].botones(), plataforma::vbAbortRetryIgnore);
        EXPECT_EQ(m[0].icono(), plataforma::vbCritical);
        EXPECT_EQ(m[0].titulo, "Aviso al operador - Generar");
    }
}

TEST_F(Funciones, CajaDeErrorSinNumeroNoSeMuestra) {
    plataforma::GuionDialogos guion;
    // An error number of 0 shows no box and returns 0.
    EXPECT_EQ(f.MostrarError(ErrorVB(0, "")), 0);
    EXPECT_TRUE(guion->mostrados.empty());
    f.MostrarError(ErrorVB(-2147467259, "Error no especificado"));
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(guion->mensajes()[0].titulo, "Aviso al operador");
    EXPECT_TRUE(guion->mensajes()[0].texto.startsWith("Ha ocurrido el Siguiente Error (-2147467259) "));
}

TEST_F(Funciones, ElegirFechaEmpiezaEnLaDelCampoYCancelarLaDeja) {
    plataforma::GuionDialogos guion;
    guion->ResponderFecha(QDate(2024, 4, 2));
    QString campo = "10/01/2024";
    // The chosen date is written back into the field as well as returned.
    EXPECT_EQ(f.ElegirFecha(campo), "02/04/2024");
    EXPECT_EQ(campo, "02/04/2024");
    ASSERT_EQ(guion->mostrados.size(), 1u);
    EXPECT_EQ(guion->mostrados[0].texto, "10/01/2024");  // the picker started on the field's date

    guion->ResponderFecha(std::nullopt);
    campo = "10/01/2024";
    // On cancel the field keeps its date and that date is returned.
    EXPECT_EQ(f.ElegirFecha(campo), "10/01/2024");
    EXPECT_EQ(campo, "10/01/2024");

    // No date in the field: it starts today; a cancel gives back the empty text.
    guion->ResponderFecha(std::nullopt);
    EXPECT_EQ(f.ElegirFecha(QString()), "");
    // The expected text is the date the test environment treats as today.
    EXPECT_EQ(guion->mostrados.back().texto, "15/03/2024");
}

TEST_F(Funciones, EncriptarYDesencriptarIdaYVuelta) {
    const QStringList claves = {"pardelo", "a,b,c", "\"comillas\" y 'apóstrofos'", QString::fromUtf8("contraseña Ñandú €"),
                                "línea\r\notra", " blancos ", "x", QString(500, 'z')};
    for (const QString& c : claves) {
        const QString e = f.Encriptar(c);
        EXPECT_NE(e, c);
        EXPECT_FALSE(e.contains(',')) << e.toStdString();
        EXPECT_FALSE(e.contains('\r') || e.contains('\n') || e.contains(' ') || e.contains('"'));
        EXPECT_EQ(e, e.trimmed());
        EXPECT_EQ(f.Desencriptar(e), c);
    }
    EXPECT_NE(f.Encriptar("pardelo"), f.Encriptar("pardelo"));  // a new nonce each time
    // Empty text maps to empty text in both directions.
    EXPECT_EQ(f.Encriptar(""), "");
    EXPECT_EQ(f.Desencriptar(""), "");
}

TEST_F(Funciones, LaClaveEsUnArchivoPrivadoDeLaEstacion) {
    const QString e = f.Encriptar("Quorvan");
    const QString archivo = plataforma::Entorno::CarpetaPredeterminada() + "kaldorine.clave";
    EXPECT_EQ(cifrado::ArchivoClave(), archivo);
    ASSERT_TRUE(QFileInfo::exists(archivo));
    // The key file holds 32 bytes and only its owner may read or write it.
    EXPECT_EQ(QFileInfo(archivo).size(), 32);
    EXPECT_EQ(QFile::permissions(archivo),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The setting names another key file: the text made under the first key does not open.
    qputenv(cifrado::kVariableArchivoClave, QFile::encodeName(Ruta("otra.clave")));
    EXPECT_EQ(NumeroError([&] { f.Desencriptar(e); }), 5);
    const QString e2 = f.Encriptar("Quorvan");
    EXPECT_TRUE(QFileInfo::exists(Ruta("otra.clave")));
    EXPECT_EQ(f.Desencriptar(e2), "Quorvan");
    qunsetenv(cifrado::kVariableArchivoClave);
    EXPECT_EQ(f.Desencriptar(e), "Quorvan");
}

TEST_F(Funciones, UnTextoAlteradoNoSeDesencripta) {
    const QString e = f.Encriptar("secreto");
    QString alterado = e;
    // Changing one character of the encrypted text is enough for Desencriptar to raise error 5.
    alterado[5] = alterado[5] == 'A' ? 'B' : 'A';
    EXPECT_EQ(NumeroError([&] { f.Desencriptar(alterado); }), 5);
    // Plain text, a short string and a text cut short also raise error 5 rather than returning
    // garbage.
    EXPECT_EQ(NumeroError([&] { f.Desencriptar("texto plano"); }), 5);
    EXPECT_EQ(NumeroError([&] { f.Desencriptar("k1"); }), 5);
    EXPECT_EQ(NumeroError([&] { f.Desencriptar(e.left(e.size() - 3)); }), 5);
}

TEST_F(Funciones, CarpetasYRutas) {
    struct Caso {
        const char* ruta;
        const char* carpeta;
    };
    // Backslashes become slashes and a trailing slash is added; empty stays empty.
    const Caso casos[] = {{"/tmp/x", "/tmp/x/"}, {"/tmp/x/", "/tmp/x/"}, {"C:\\Velbrix\\", "C:/Velbrix/"},
                          {"IMAGENES\\", "IMAGENES/"}, {"", ""}};
    for (const auto& c : casos) EXPECT_EQ(f.NormalizarCarpeta(c.ruta), c.carpeta) << c.ruta;

    struct Partes {
        const char* ruta;
        const char* carpeta;
        const char* archivo;
        const char* extension;
    };
    // Unlike NormalizarCarpeta, SepararRuta keeps backslashes in the folder. The extension is what
    // follows the last dot, and a path ending in a separator has no file name.
    const Partes partes[] = {
        {"/home/u/doc.final.pdf", "/home/u/", "doc.final.pdf", "pdf"},
        {"C:\\temp\\foto.JPG", "C:\\temp\\", "foto.JPG", "JPG"},
        {"leame", "", "leame", ""},
        {"/carpeta/", "/carpeta/", "", ""},
    };
    for (const auto& p : partes) {
        QString carpeta = "x", archivo = "x", extension = "x";
        EXPECT_TRUE(f.SepararRuta(p.ruta, carpeta, archivo, extension));
        EXPECT_EQ(carpeta, p.carpeta);
        EXPECT_EQ(archivo, p.archivo);
        EXPECT_EQ(extension, p.extension);
    }
    QString c, a, e;
    // Empty input returns false.
    EXPECT_FALSE(f.SepararRuta("", c, a, e));
}

TEST_F(Funciones, LimpiezasDeTexto) {
    // The apostrophe becomes an acute accent. NUL and BEL are dropped, while CR, LF and tab stay.
    EXPECT_EQ(f.DepurarTexto("O'Brien"), QString::fromUtf8("O´Brien"));
    EXPECT_EQ(f.DepurarTexto(QString("a") + QChar(0) + QChar(7) + "b\r\nc\td"), "ab\r\nc\td");
    EXPECT_EQ(f.DepurarTexto("+5491122334455"), "+5491122334455");
    // CR, LF and tab each become a blank, while other control characters such as 1 are dropped.
    EXPECT_EQ(f.LimpiarTexto("uno\r\ndos\tres"), "uno  dos res");
    EXPECT_EQ(f.LimpiarTexto(QString("a") + QChar(1) + "b"), "ab");
    EXPECT_EQ(f.LimpiarCampoFijo("COMANDERA 1        "), "COMANDERA 1");
    // The text is cut at the first NUL and trailing blanks are trimmed, but leading blanks stay,
    // as "  S" shows.
    EXPECT_EQ(f.LimpiarCampoFijo(QString("PC|op") + QChar(0) + QChar(0) + "basura"), "PC|op");
    EXPECT_EQ(f.LimpiarCampoFijo(QString(10, ' ')), "");
    EXPECT_EQ(f.LimpiarCampoFijo(QString(3, QChar(0))), "");
    EXPECT_EQ(f.LimpiarCampoFijo("  S"), "  S");
}

TEST_F(Funciones, PertenenciaALista) {
    EXPECT_TRUE(f.EstaEnLista("OC", "RMC", "OC", "FCC"));
    EXPECT_TRUE(f.EstaEnLista(f.CompletarAncho("OC", 4), "RMC", "OC", "FCC"));
    EXPECT_TRUE(f.EstaEnLista("fcc", QStringList{"RMC", "FCC"}));
    EXPECT_FALSE(f.EstaEnLista("NCCP", "RMC", "OC", "FCC", "NCC"));
    // Empty text is never in the list.
    EXPECT_FALSE(f.EstaEnLista("", "RMC"));
}

TEST_F(Funciones, NumeroEnLetras) {
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    struct Caso {
        const char* importe;
        const char* moneda;
        const char* texto;
    };
    // Cents are rounded before the words are built. 21000,999 becomes 21001,00, read as "veintiún
    // mil un" with 00/100, and -15,1 gives "menos" and 10/100. A currency name goes before "con".
    const Caso casos[] = {
        {"1234,56", "", "mil doscientos treinta y cuatro con 56/100"},
        {"1234,56", "Pesos", "mil doscientos treinta y cuatro Pesos con 56/100"},
        {"100", "", "cien con 00/100"},
        {"0,5", "", "cero con 50/100"},
        {"21", "", "veintiún con 00/100"},
        {"116", "", "ciento dieciséis con 00/100"},
        {"2001000", "", "dos millones mil con 00/100"},
        {"1000000", "", "un millón con 00/100"},
        {"1500000", "", "un millón quinientos mil con 00/100"},
        {"1000000000", "", "mil millones con 00/100"},
        {"21000,999", "", "veintiún mil un con 00/100"},
        {"-15,1", "", "menos quince con 10/100"},
        {"", "", "cero con 00/100"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(f.NumeroEnLetras(c.importe, c.moneda), QString::fromUtf8(c.texto)) << c.importe;
    // The fourth argument true gives the text in capitals.
    EXPECT_EQ(f.NumeroEnLetras("2,05", "", "", true), "DOS CON 05/100");
    QLocale::setDefault(anterior);
}

TEST_F(Funciones, PrepararFormularioCentraLaVentana) {
    QWidget w;
    w.resize(200, 100);
    w.move(0, 0);
    // Passing false leaves the window where it is; with no second argument it is centered.
    f.PrepararFormulario(&w, QVariant(false));
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    f.PrepararFormulario(&w);
    EXPECT_NE(w.pos(), QPoint(0, 0));
    // A null window is accepted and the call simply returns.
    f.PrepararFormulario(nullptr);
}

TEST_F(Funciones, InstanciaDelProgramaSeCreaAlUsarlaYSeLibera) {
    // Released first because the fixture or an earlier test may already have created the
    // program-wide instance.
    LiberarLibFunciones();
    EXPECT_FALSE(LibFuncionesCreada());
    LibFunciones* primera = &gLibFunciones();
    EXPECT_TRUE(LibFuncionesCreada());
    EXPECT_EQ(&gLibFunciones(), primera);
    EXPECT_EQ(gLibFunciones().CompletarAncho("OC", 4), "OC  ");
    LiberarLibFunciones();
    EXPECT_FALSE(LibFuncionesCreada());
}
