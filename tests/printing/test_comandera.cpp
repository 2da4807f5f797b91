// Kitchen, bar and priced tickets of the demo table order on the serial ticket printer:
// the byte stream of each ticket, the printer record chosen from Comanderas.cfg, the
// operator messages, and one ticket through a real pseudo-terminal.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/Texto1252.h"
#include "printing/Comanderas.h"
#include "printing/FrmMvVentas.h"
#include "printing/ModImprimeEnComandera.h"
#include "support/soporte.h"

#include <QDeadlineTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <termios.h>
#include <thread>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using plataforma::ErrorVB;

// A printer that keeps every output it is handed.
class Sumidero : public PuertoComandera {
public:
    void FijarCommPort(int numero) override {
        if (numero < 1) throw ErrorVB(8002, QStringLiteral("Número de puerto no válido"));
        puerto = numero;
    }
    int CommPort() const override { return puerto; }
    void Abrir() override {
        ++aperturas;
        if (falla) throw ErrorVB(8002, QStringLiteral("Número de puerto no válido"));
        abierto = true;
    }
    void Cerrar() override { abierto = false; }
    bool Abierto() const override { return abierto; }
    void Output(const QByteArray& bytes) override {
        if (!abierto) throw ErrorVB(8018, QStringLiteral("Operación válida sólo cuando el puerto está abierto"));
        salidas << bytes;
    }
    QByteArray Bytes() const { return salidas.join(); }

    int puerto = 1;
    int aperturas = 0;
    bool abierto = false;
    bool falla = false;
    QByteArrayList salidas;
};

// The printer's byte stream, written out.
QByteArray Modo(char modo, char justificacion) {
    return QByteArray("\x1B\x21", 2) + modo + '\r' + QByteArray("\x1B\x61", 2) + justificacion;
}
QByteArray L(const char* texto = "") { return texto1252::Codificar(QString::fromUtf8(texto)) + '\n'; }
const QByteArray kCorte("\x1D\x56\x00", 3);
constexpr char kNormal = 0x00, kDoble = 0x20, kIzq = 0x00, kCentro = 0x01, kDer = 0x02;

const QString kPedido = QStringLiteral("000500000042X");
const QString kEstacion = QStringLiteral("PC-PRUEBA|operador");

// The ticket head of the demo order on a printer that prints both header lines, the
// voucher line and (when `cliente`) the customer.
QByteArray Cabecera(bool cliente) {
    QByteArray b = Modo(kDoble, kCentro) + L("Ferretería Industrial del Centro S.A.") + Modo(kNormal, kCentro) +
                   L("Av. Colón 1250 - Córdoba") + Modo(kNormal, kDer) + L() + L("15/03/24 10:30") +
                   L("MESA:12  Mozo:Ramiro Benítez") + Modo(kNormal, kDer) + L("PE 000500000042X");
    if (cliente) b += Modo(kNormal, kIzq) + L("Juan Pérez") + L() + L();
    return b;
}

// The kitchen ticket of the demo order: the items marked "C" still to prepare (the
// weighed platter with its own 0.75 kg), the long description in three pieces.
QByteArray TicketCocina() {
    return Cabecera(false) + L("2,00  Milanesa napolitana con pap") + L("      as fritas") +
           L("0,75  Picada de fiambres y quesos") + L("       de la casa con aceitunas, ") +
           L("      pan casero y escabeches") + L("2,00  Flan casero con dulce de le") + L("      che") + L() + L() +
           Modo(kDoble, kDer) + L() + L() + L("** COCINA **") + L() + L() + L() + L() + L() + kCorte;
}

class Comandera : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        base_ = soporte::CrearDemo(QStringLiteral("DEMO"));
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=admin; @Password=; "
                                             "@ParametroAdicional=; velb@ ; @UsuarioLogeado = admin; @Caja=1;"),
                              conexion, 3);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        FijarPuertoTickets(&sumidero_);
    }
    void TearDown() override {
        FijarPuertoTickets(nullptr);
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QString());
        QLocale::setDefault(localeAnterior_);
        soporte::PruebaConCarpeta::TearDown();
    }

    // A printer of this workstation with header lines, voucher line and the footer off.
    static RegComandera Impresora(const QString& nombre, const QString& puerto,
                                  const QString& estacion = kEstacion) {
        RegComandera r;
        r.Estacion = estacion;
        r.NombreImpresora = nombre;
        r.Puerto = puerto;
        r.ImprimeLinea1 = QStringLiteral("S");
        r.ImprimeLinea2 = QStringLiteral("S");
        r.TextoLinea2 = QStringLiteral("  Av. Colón 1250 - Córdoba");
        r.ImprimeComprobante = QStringLiteral("S");
        return r;
    }
    static void Escribir(const std::vector<RegComandera>& registros) {
        EscribirComanderas(ArchivoComanderas(), registros);
    }
    void Ejecutar(const QStringList& sentencias) {
        auto cn = soporte::AbrirEmbebida(base_);
        for (const QString& s : sentencias) cn->Execute(s);
        cn->Close();
    }

    Sumidero sumidero_;
    QString base_;
    QLocale localeAnterior_;
};

}  // namespace

TEST_F(Comandera, TicketsDelPedido) {
    struct Caso {
        const char* nombre;
        std::function<void(RegComandera&)> ajuste;
        bool cocina, barra;
        QByteArray esperado;
    } casos[] = {
        {"cocina", {}, true, false, TicketCocina()},
        {"barra: solo lo marcado B que falta entregar; 28 caracteres en dos piezas",
         [](RegComandera& r) {
             r.ImprimeCliente = QStringLiteral("s");
             r.ImprimePie = QStringLiteral("N");
         },
         false, true,
         Cabecera(true) + L("2,00  Cerveza tirada rubia (pinta") + L("      )") + L() + L() + Modo(kDoble, kDer) + L() +
             L() + L("** BARRA **") + L() + L() + L() + L() + L() + kCorte},
        {"comun: precios en 24 caracteres de texto, importes mayores que 7 columnas enteros, total",
         [](RegComandera& r) {
             r.ImprimeCliente = QStringLiteral("S");
             r.ImprimePie = QStringLiteral("s");
             r.TextoPie = QStringLiteral("   Gracias por su visita   ");
             r.PrecioEnLineaAparte = QString(QChar(0));
         },
         false, false,
         Cabecera(true) + L("[2,00 X $ 9500,00] Milan$ 19000,00") + L("[6,00 X $ 1200,00] Empan$ 7200,00") +
             L("[0,75 X $ 18000,00] Pica$ 13500,00") + L("[2,00 X $ 3500,00] Cerve$ 7000,00") +
             L("[1,00 X $ 14000,00] Vino$ 14000,00") + L("[2,00 X $ 3800,00] Flan $ 7600,00") +
             L("[2,00 X $ 500,00] Servic$ 1000,00") + L() + L() + Modo(kDoble, kDer) + L("TOTAL $ 69300,00") + L() +
             L() + L() + Modo(kNormal, kCentro) + L("Gracias por su visita") + L() + L() + L() + kCorte},
        {"comun con el precio en linea aparte: modo normal antes de cada item",
         [](RegComandera& r) { r.PrecioEnLineaAparte = QStringLiteral("s"); }, false, false,
         Cabecera(false) + Modo(kNormal, kIzq) + L("[2,00 X $ 9500,00]") + L("Milanesa napolitana con $ 19000,00") +
             Modo(kNormal, kIzq) + L("[6,00 X $ 1200,00]") + L("Empanada de carne cortad$ 7200,00") +
             Modo(kNormal, kIzq) + L("[0,75 X $ 18000,00]") + L("Picada de fiambres y que$ 13500,00") +
             Modo(kNormal, kIzq) + L("[2,00 X $ 3500,00]") + L("Cerveza tirada rubia (pi$ 7000,00") +
             Modo(kNormal, kIzq) + L("[1,00 X $ 14000,00]") + L("Vino Malbec reserva 750 $ 14000,00") +
             Modo(kNormal, kIzq) + L("[2,00 X $ 3800,00]") + L("Flan casero con dulce de$ 7600,00") +
             Modo(kNormal, kIzq) + L("[2,00 X $ 500,00]") + L("Servicio de mesa        $ 1000,00") + L() + L() +
             Modo(kDoble, kDer) + L("TOTAL $ 69300,00") + L() + L() + L() + L() + L() + L() + kCorte},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        RegComandera r = Impresora(QStringLiteral("CAJA"), QStringLiteral("COM3 "));
        if (c.ajuste) c.ajuste(r);
        Escribir({r});
        sumidero_ = Sumidero();
        plataforma::GuionDialogos guion;
        ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera : Caja"), c.cocina, c.barra);
        EXPECT_TRUE(guion->mensajes().empty());
        EXPECT_EQ(sumidero_.Bytes(), c.esperado);
        EXPECT_EQ(sumidero_.puerto, 3);
        EXPECT_EQ(sumidero_.aperturas, 1);
        EXPECT_FALSE(sumidero_.abierto);
    }
}

// A priced ticket whose wine and total stand at each of money's ends: the data layer
// hands them back as the reals nearest to them, which print with all their digits
// instead of stopping the ticket with an overflow.
TEST_F(Comandera, TicketEnLosExtremosDelDinero) {
    const struct {
        const char* importe;
        const char* precio;  // in the item's bracket, cut to the text's width
        const char* total;   // wider than its column: all its digits
    } casos[] = {
        {"922337203685477.5807", "[1,00 X $ 92233720368547", "TOTAL $922337203685477,60"},
        {"-922337203685477.5808", "[1,00 X $ -9223372036854", "TOTAL $-922337203685477,60"},
    };
    RegComandera r = Impresora(QStringLiteral("CAJA"), QStringLiteral("COM3"));
    r.PrecioEnLineaAparte = QStringLiteral("N");
    Escribir({r});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.importe);
        const QString importe = QString::fromLatin1(c.importe);
        gBaseDatos->gCnn->Execute(QStringLiteral("UPDATE V_MV_CPTEINSUMOS SET IMPORTE = %1, TOTAL = %1 WHERE TC = 'PE' AND "
                                                 "IDCOMPROBANTE = '%2' AND IDARTICULO = 'RES-MALBEC'")
                                      .arg(importe, kPedido));
        gBaseDatos->gCnn->Execute(
            QStringLiteral("UPDATE V_MV_CPTE SET IMPORTE = %1 WHERE TC = 'PE' AND IDCOMPROBANTE = '%2'").arg(importe, kPedido));
        sumidero_ = Sumidero();
        plataforma::GuionDialogos guion;
        ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera : Caja"), false, false);
        EXPECT_TRUE(guion->mensajes().empty());
        const QString signo = importe.startsWith('-') ? QStringLiteral("-") : QString();
        const QByteArray b = sumidero_.Bytes();
        EXPECT_TRUE(b.contains(texto1252::Codificar(QString::fromLatin1(c.precio) + "$ " + signo + "922337203685477,60\n")))
            << b.toStdString();
        EXPECT_TRUE(b.contains(L(c.total))) << b.toStdString();
        EXPECT_TRUE(b.contains(L("[2,00 X $ 9500,00] Milan$ 19000,00"))) << b.toStdString();
    }
}

TEST_F(Comandera, EncabezadosPorDefectoYPie) {
    // Blank header texts take the NOMBRE setting and the address settings; a blank
    // footer prints an empty line.
    Ejecutar({QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = 'Belgrano' WHERE Clave = 'CALLE'"),
              QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '77 ' WHERE Clave = 'NUMERO'")});
    RegComandera r = Impresora(QStringLiteral("COCINA"), QStringLiteral("COM1"));
    r.TextoLinea1 = QStringLiteral("    ");
    r.TextoLinea2 = QString();
    r.ImprimePie = QStringLiteral("S");
    r.TextoPie = QStringLiteral("   ");
    Escribir({r});
    plataforma::GuionDialogos guion;
    ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera :"), true, false);
    const QByteArray b = sumidero_.Bytes();
    EXPECT_TRUE(b.startsWith(Modo(kDoble, kCentro) + L("Ferretería Industrial del Centro S.A.") +
                             Modo(kNormal, kCentro) + L("Belgrano 77  - Rosario") + Modo(kNormal, kDer)))
        << b.toStdString();
    EXPECT_TRUE(b.endsWith(L("** COCINA **") + L() + L() + Modo(kNormal, kCentro) + L() + L() + L() + L() + kCorte));
}

TEST_F(Comandera, EleccionDeLaImpresora) {
    RegComandera otraEstacion = Impresora(QStringLiteral("BARRA"), QStringLiteral("COM9"), QStringLiteral("PC-OTRA|x"));
    RegComandera sinNombre = Impresora(QString(), QStringLiteral("COM8"));
    RegComandera cocina = Impresora(QStringLiteral("Cocina"), QStringLiteral("COM1"), QStringLiteral("pc-prueba|OPERADOR"));
    RegComandera barra = Impresora(QStringLiteral("Barra"), QStringLiteral("com2"));
    RegComandera comandera = Impresora(QStringLiteral("Comandera"), QStringLiteral("COM4"));
    Escribir({otraEstacion, sinNombre, cocina, barra, comandera});
    struct Caso {
        const char* destino;
        int puerto;  // 0: none found
    } casos[] = {
        {"Comandera :", 1},         // the first of this station that has a name
        {"COMANDERA : barra  ", 2},  // by name, letter case aside
        {"Comandera", 4},           // without the colon the whole text is the name
        {"Comandera : Terraza", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.destino);
        sumidero_ = Sumidero();
        plataforma::GuionDialogos guion;
        ImprimeEnComandera(QStringLiteral("PE"), kPedido, QString::fromUtf8(c.destino), true, false);
        if (c.puerto == 0) {
            ASSERT_EQ(guion->mensajes().size(), 1u);
            EXPECT_EQ(guion->mensajes()[0].texto,
                      QStringLiteral(
                          "No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"));
            EXPECT_EQ(guion->mensajes()[0].titulo, QStringLiteral("Aviso al operador!!! - 7"));
            EXPECT_EQ(guion->mensajes()[0].icono(), plataforma::vbCritical);
            EXPECT_EQ(sumidero_.aperturas, 0);
            EXPECT_TRUE(sumidero_.salidas.isEmpty());
        } else {
            EXPECT_TRUE(guion->mensajes().empty());
            EXPECT_EQ(sumidero_.puerto, c.puerto);
            EXPECT_EQ(sumidero_.Bytes(), TicketCocina());
        }
    }
}

TEST_F(Comandera, ArchivoDeComanderas) {
    const QString archivo = ArchivoComanderas();
    EXPECT_EQ(archivo, plataforma::Entorno::CarpetaPrograma() + QStringLiteral("Comanderas.cfg"));
    // Missing: created empty, and the station has no printer; the port is not touched.
    {
        plataforma::GuionDialogos guion;
        ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera :"), true, false);
        ASSERT_EQ(guion->mensajes().size(), 1u);
        EXPECT_TRUE(guion->mensajes()[0].texto.startsWith(QStringLiteral("No se ha configurado una comandera")));
        EXPECT_TRUE(QFile::exists(archivo));
        EXPECT_EQ(QFile(archivo).size(), 0);
        EXPECT_EQ(sumidero_.aperturas, 0);
    }
    // Fields at their offsets, filled with blanks; 1,000 bytes hold one record.
    RegComandera r = Impresora(QStringLiteral("Cocina"), QStringLiteral("COM1"));
    r.TextoPie = QStringLiteral("Pie ñ");
    r.PrecioEnLineaAparte = QStringLiteral("S");
    QByteArray bytes = r.ABytes();
    ASSERT_EQ(bytes.size(), 910);
    EXPECT_EQ(bytes.mid(0, 254), QByteArray("PC-PRUEBA|operador").leftJustified(254, ' '));
    EXPECT_EQ(bytes.mid(254, 7), QByteArray("Cocina "));
    EXPECT_EQ(bytes.mid(404, 5), QByteArray("COM1 "));
    EXPECT_EQ(bytes.mid(716, 150), QByteArray("Pie \xF1").leftJustified(150, ' '));
    EXPECT_EQ(bytes.at(907), 'S');
    bytes += RegComandera(Impresora(QStringLiteral("Barra"), QStringLiteral("COM2"))).ABytes().left(90);
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    bool encontrada = false;
    BuscarComandera(encontrada, QStringLiteral("barra"));
    EXPECT_FALSE(encontrada);
    BuscarComandera(encontrada, QStringLiteral("COCINA"));
    EXPECT_TRUE(encontrada);
    EXPECT_EQ(gComandera.TextoPie.trimmed(), QStringLiteral("Pie ñ"));
    EXPECT_EQ(gComandera.PrecioEnLineaAparte, QStringLiteral("S"));
}

TEST_F(Comandera, ArmaRenglonImporte) {
    struct Caso {
        const char* texto;
        double importe;
        const char* esperado;
    } casos[] = {
        {"[2,00 X $ 150,00] Milanesa", 300, "[2,00 X $ 150,00] Milane$  300,00"},
        {"Agua", 0, "Agua                    $    0,00"},
        {"Descuento", -12.5, "Descuento               $  -12,50"},
        {"Vino", 1234567.891, "Vino                    $ 1234567,89"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ArmaRenglonImporte(QString::fromUtf8(c.texto), Moneda::DesdeDouble(c.importe), 33),
                  QString::fromUtf8(c.esperado));
    }
}

// Characters outside the basic plane (an emoji) count one column each, as they print
// (one "?" on this printer's code page), and are never cut in halves.
TEST_F(Comandera, CaracteresFueraDelPlanoBasico) {
    struct Caso {
        const char* texto;
        double importe;
        const char* esperado;
    } renglones[] = {
        {"Café 🍺 con leche", 300, "Café 🍺 con leche        $  300,00"},
        {"🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺", 5, "🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺🍺$    5,00"},
    };
    for (const Caso& c : renglones) {
        SCOPED_TRACE(c.texto);
        const QString r = ArmaRenglonImporte(QString::fromUtf8(c.texto), Moneda::DesdeDouble(c.importe), 33);
        EXPECT_EQ(r, QString::fromUtf8(c.esperado));
        EXPECT_EQ(texto1252::Codificar(r).size(), 33);
    }
    // A bar item of 29 characters, 8 of them emoji: 27 on the first line, 2 on the next.
    Ejecutar({QStringLiteral("UPDATE V_MV_CPTEINSUMOS SET DESCRIPCION = 'Cerveza tirada rubia ") +
              QString::fromUtf8("🍺🍺🍺🍺🍺🍺🍺🍺") + QStringLiteral("' WHERE DESCRIPCION LIKE 'Cerveza%'")});
    RegComandera r = Impresora(QStringLiteral("BARRA"), QStringLiteral("COM3"));
    r.ImprimeCliente = QStringLiteral("s");
    Escribir({r});
    plataforma::GuionDialogos guion;
    ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera : barra"), false, true);
    EXPECT_TRUE(guion->mensajes().empty());
    EXPECT_EQ(sumidero_.Bytes(), Cabecera(true) + L("2,00  Cerveza tirada rubia ??????") + L("      ??") + L() + L() +
                                     Modo(kDoble, kDer) + L() + L() + L("** BARRA **") + L() + L() + L() + L() + L() +
                                     kCorte);
}

TEST_F(Comandera, ErroresDelTicket) {
    Escribir({Impresora(QStringLiteral("COCINA"), QStringLiteral("COM3"))});
    // A voucher without header: the lines before the table line go out, then the
    // central error box; leaving closes the port, going on skips the failing lines.
    const QByteArray hastaFecha = Modo(kDoble, kCentro) + L("Ferretería Industrial del Centro S.A.") +
                                  Modo(kNormal, kCentro) + L("Av. Colón 1250 - Córdoba") + Modo(kNormal, kDer) + L() +
                                  L("15/03/24 10:30");
    struct Caso {
        const char* nombre;
        std::vector<int> respuestas;
        QByteArray esperado;
        size_t mensajes;
    } casos[] = {
        {"dejar", {plataforma::vbAbort}, hastaFecha, 1},
        {"seguir", {plataforma::vbIgnore, plataforma::vbIgnore},
         hastaFecha + Modo(kNormal, kDer) + L("PE 000599999999X") + L() + L() + Modo(kDoble, kDer) + L() + L() + L() +
             L() + L() + L() + kCorte,
         2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sumidero_ = Sumidero();
        plataforma::GuionDialogos guion;
        for (int r : c.respuestas) guion->ResponderMensaje(r);
        ImprimeEnComandera(QStringLiteral("PE"), QStringLiteral("000599999999X"), QStringLiteral("Comandera :"), false,
                           false);
        EXPECT_EQ(sumidero_.Bytes(), c.esperado);
        EXPECT_FALSE(sumidero_.abierto);
        ASSERT_EQ(guion->mensajes().size(), c.mensajes);
        EXPECT_TRUE(guion->mensajes()[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (3021)")))
            << guion->mensajes()[0].texto.toStdString();
    }
    // An unreadable port number goes to the error box; leaving opens nothing.
    Escribir({Impresora(QStringLiteral("COCINA"), QStringLiteral("COMX"))});
    sumidero_ = Sumidero();
    {
        plataforma::GuionDialogos guion;
        ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera :"), true, false);
        ASSERT_EQ(guion->mensajes().size(), 1u);
        EXPECT_TRUE(guion->mensajes()[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (13)")));
        EXPECT_EQ(sumidero_.aperturas, 0);
    }
}

TEST_F(Comandera, PuertoQueNoAbre) {
    // The real port: COM7 names a device that does not exist.
    FijarPuertoTickets(nullptr);
    texto1252::EscribirArchivo(plataforma::Entorno::CarpetaPrograma() + QStringLiteral("ORVIMEN.INI"),
                               {QStringLiteral("[PuertosSerie]"), QStringLiteral("COM7=") + Carpeta() +
                                                                      QStringLiteral("no-existe")});
    Escribir({Impresora(QStringLiteral("COCINA"), QStringLiteral("COM7 "))});
    plataforma::GuionDialogos guion;
    ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera :"), true, false);
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(guion->mensajes()[0].texto,
              QStringLiteral("Error de Comunicacion con el Puerto seleccionado (COM7) verifiquelo y vuelva a intentarlo. "
                             "EL COMPROBANTE NO SE HA IMPRESO"));
    EXPECT_EQ(guion->mensajes()[0].titulo, QStringLiteral("Aviso al operador!!"));
    EXPECT_EQ(guion->mensajes()[0].icono(), plataforma::vbCritical);
    EXPECT_FALSE(gFrmMvVentas().Abierto());
}

TEST_F(Comandera, TicketPorUnPseudoTerminal) {
    const int maestro = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(maestro, 0);
    ASSERT_EQ(grantpt(maestro), 0);
    ASSERT_EQ(unlockpt(maestro), 0);
    const QString esclavo = QString::fromLocal8Bit(ptsname(maestro));
    FijarPuertoTickets(nullptr);
    texto1252::EscribirArchivo(plataforma::Entorno::CarpetaPrograma() + QStringLiteral("ORVIMEN.INI"),
                               {QStringLiteral("[PuertosSerie]"), QStringLiteral("COM3=") + esclavo});
    Escribir({Impresora(QStringLiteral("COCINA"), QStringLiteral("COM3"))});

    plataforma::GuionDialogos guion;
    ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera : cocina"), true, false);
    EXPECT_TRUE(guion->mensajes().empty());
    EXPECT_FALSE(gFrmMvVentas().Abierto());
    EXPECT_EQ(gFrmMvVentas().CommPort(), 3);

    const QByteArray esperado = TicketCocina();
    QByteArray recibido;
    QDeadlineTimer plazo(60000);  // a bound for a program that never sends the ticket
    while (recibido.size() < esperado.size() && !plazo.hasExpired()) {
        pollfd p{maestro, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        const ssize_t n = read(maestro, buf, sizeof buf);
        if (n <= 0) break;
        recibido.append(buf, n);
    }
    close(maestro);
    EXPECT_EQ(recibido, esperado);
}

namespace {

// A printer on a pseudo-terminal that has stalled: its line's output is suspended
// (as a printer's XOFF does), so what the program writes stays queued. Leer() resumes
// the line and reads, on a thread of its own, everything that comes.
class ImpresoraDetenida {
public:
    ImpresoraDetenida() {
        maestro_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (maestro_ < 0 || grantpt(maestro_) != 0 || unlockpt(maestro_) != 0) return;
        esclavo_ = QString::fromLocal8Bit(ptsname(maestro_));
        // A descriptor of the printer's side of the line, held for the test: the line
        // keeps its state while the program opens and closes the port.
        linea_ = open(QFile::encodeName(esclavo_).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        tcgetattr(linea_, &t);
        cfmakeraw(&t);
        tcsetattr(linea_, TCSANOW, &t);
        detenida_ = tcflow(linea_, TCOOFF) == 0;
        lector_ = std::thread([this] {
            {
                std::unique_lock<std::mutex> l(m_);
                cambio_.wait(l, [this] { return leer_ || fin_; });
            }
            while (!fin_) {
                // The wait for data wakes now and then to see whether the test ended.
                pollfd p{maestro_, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                char buf[4096];
                const ssize_t n = read(maestro_, buf, sizeof buf);
                if (n <= 0) continue;
                std::lock_guard<std::mutex> l(m_);
                recibido_.append(buf, n);
                cambio_.notify_all();
            }
        });
    }
    ~ImpresoraDetenida() {
        Terminar();
        if (linea_ >= 0) close(linea_);
        if (maestro_ >= 0) close(maestro_);
    }
    QString Esclavo() const { return esclavo_; }
    bool Detenida() const { return detenida_; }
    // The printer takes data again.
    void Leer() {
        tcflow(linea_, TCOON);
        {
            std::lock_guard<std::mutex> l(m_);
            leer_ = true;
        }
        cambio_.notify_all();
    }
    // What reached the printer once `n` bytes came (the bound is for a program that
    // never sends them).
    QByteArray Recibido(qsizetype n) {
        std::unique_lock<std::mutex> l(m_);
        cambio_.wait_for(l, std::chrono::minutes(1), [&] { return recibido_.size() >= n; });
        return recibido_;
    }
    // The printer is unplugged: its line hangs up.
    void Colgar() {
        Terminar();
        close(maestro_);
        maestro_ = -1;
    }

private:
    // The reader ends (once).
    void Terminar() {
        {
            std::lock_guard<std::mutex> l(m_);
            fin_ = true;
        }
        cambio_.notify_all();
        if (lector_.joinable()) lector_.join();
    }

    int maestro_ = -1;
    int linea_ = -1;
    bool detenida_ = false;
    QString esclavo_;
    std::atomic<bool> leer_{false}, fin_{false};
    std::mutex m_;
    std::condition_variable cambio_;  // data came, or the reader is to start or end
    QByteArray recibido_;
    std::thread lector_;
};

// The operator's answers to the error boxes of a ticket, with what happens at the
// printer while each box is up.
class Operador : public plataforma::DialogosGuionados {
public:
    std::vector<std::function<int()>> respuestas;
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override {
        plataforma::DialogosGuionados::MsgBox(texto, estilo, titulo);
        const size_t i = mensajes().size() - 1;
        const int r = i < respuestas.size() ? respuestas[i]() : plataforma::vbAbort;
        mostrados.back().respuesta = r;
        return r;
    }
};

}  // namespace

// A printer that stalls: the step's box says so; answered Retry once the printer takes
// data again, the stalled bytes go out once, and so does the rest of the ticket.
// Stalled again and then hung up, each box tells its own failure.
TEST_F(Comandera, ReintentoTrasUnaImpresoraDetenidaImprimeUnaVez) {
    ImpresoraDetenida impresora;
    ASSERT_FALSE(impresora.Esclavo().isEmpty());
    ASSERT_TRUE(impresora.Detenida());
    FijarPuertoTickets(nullptr);
    texto1252::EscribirArchivo(plataforma::Entorno::CarpetaPrograma() + QStringLiteral("ORVIMEN.INI"),
                               {QStringLiteral("[PuertosSerie]"), QStringLiteral("COM3=") + impresora.Esclavo()});
    Escribir({Impresora(QStringLiteral("COCINA"), QStringLiteral("COM3"))});

    auto operador = std::make_shared<Operador>();
    operador->respuestas = {[&] {
        impresora.Leer();
        return plataforma::vbRetry;
    }};
    {
        plataforma::GuionDialogos restaura;  // puts the earlier service back when it goes
        plataforma::ServicioDialogos::Instalar(operador);
        ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera : cocina"), true, false);
    }

    const auto m = operador->mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].texto.contains(
        QStringLiteral("Error de escritura en el puerto: la impresora no tomó los datos en 5 segundos")))
        << m[0].texto.toStdString();
    EXPECT_FALSE(gFrmMvVentas().Abierto());
    const QByteArray esperado = TicketCocina();
    EXPECT_EQ(impresora.Recibido(esperado.size()), esperado);
}

// Each failure of the port is told with its own text: a stalled printer, and then the
// same printer unplugged, never the text of an earlier failure.
TEST_F(Comandera, CadaFalloDelPuertoConSuPropioTexto) {
    ImpresoraDetenida impresora;
    ASSERT_FALSE(impresora.Esclavo().isEmpty());
    ASSERT_TRUE(impresora.Detenida());
    FijarPuertoTickets(nullptr);
    texto1252::EscribirArchivo(plataforma::Entorno::CarpetaPrograma() + QStringLiteral("ORVIMEN.INI"),
                               {QStringLiteral("[PuertosSerie]"), QStringLiteral("COM3=") + impresora.Esclavo()});
    Escribir({Impresora(QStringLiteral("COCINA"), QStringLiteral("COM3"))});

    // Stalled: Retry while it is still stalled, then the printer is unplugged (its line
    // hung up) and Retry again, then Ignore, then leave.
    auto operador = std::make_shared<Operador>();
    operador->respuestas = {
        [] { return plataforma::vbRetry; },
        [&] {
            impresora.Colgar();
            return plataforma::vbRetry;
        },
        [] { return plataforma::vbIgnore; },
        [] { return plataforma::vbAbort; },
    };
    {
        plataforma::GuionDialogos restaura;  // puts the earlier service back when it goes
        plataforma::ServicioDialogos::Instalar(operador);
        ImprimeEnComandera(QStringLiteral("PE"), kPedido, QStringLiteral("Comandera : cocina"), true, false);
    }

    const QString detenida = QStringLiteral("Error de escritura en el puerto: la impresora no tomó los datos en 5 segundos");
    const QString colgada = QStringLiteral("Error de escritura en el puerto: se perdió la conexión con la impresora");
    const QStringList esperados = {detenida, detenida, colgada, colgada};
    const auto m = operador->mensajes();
    ASSERT_EQ(m.size(), 4u);
    for (size_t i = 0; i < m.size(); ++i)
        EXPECT_EQ(m[i].texto, QStringLiteral("Ha ocurrido el Siguiente Error (8020) ") + esperados[int(i)])
            << i << ": " << m[i].texto.toStdString();
    EXPECT_FALSE(gFrmMvVentas().Abierto());
}

