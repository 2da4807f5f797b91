// Which layout prints a report: this workstation's row of TA_REPORTES, the shared row,
// the defaults named after the report or its voucher type, the payment orders' rows for
// settlements, the delivery-note layout of a business unit and the electronic-invoice
// layouts with and without the QR block. Layout files are empty files of our layout
// extension: only their presence counts here.
#include "core/Globales.h"
#include "platform/lib/LibReporte.h"
#include "printing/NombreReporte.h"
#include "prueba_impresion.h"

#include <QDir>
#include <QFile>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Posiciones = std::array<QString, 4>;

class NombreReportePrueba : public PruebaImpresion {
protected:
    void SetUp() override {
        PruebaImpresion::SetUp();
        admiteCuadros_ = true;
        Iniciar();
        P = plataforma::Entorno::CarpetaPrograma();
        if (!P.endsWith(QLatin1Char('/'))) P += QLatin1Char('/');
    }

    // An (empty) layout file in a folder, created with the folder.
    static void Layout(const QString& carpeta, const QString& archivo) {
        ASSERT_TRUE(QDir().mkpath(carpeta));
        QFile f(QDir(carpeta).filePath(archivo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void LayoutPrograma(const QString& archivo) { Layout(P, archivo); }

    static QString Lit(const QString& v) {
        if (v.isNull()) return QStringLiteral("NULL");
        return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    static void Reporte(const QString& nombre, const QString& a1, const QString& a2 = QString(),
                        const QString& a3 = QString(), const QString& a4 = QString()) {
        Sql(QStringLiteral("DELETE FROM TA_REPORTES WHERE NOMBRE = ") + Lit(nombre));
        Sql(QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, Archivo4) VALUES (%1, %2, "
                           "%3, %4, %5)")
                .arg(Lit(nombre), Lit(a1), Lit(a2), Lit(a3), Lit(a4)));
    }
    static void Ajuste(const QString& clave, const QString& valor) {
        Sql(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ") + Lit(clave));
        Sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('Prueba', %1, %2)")
                .arg(Lit(clave), Lit(valor)));
    }
    static void Unidad(const QString& codigo, const QString& pdv, int usaefc, const QString& ruta) {
        Sql(QStringLiteral("INSERT INTO TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION, PDV, USAEFC, RUTA_REPORTE) VALUES (%1, "
                           "'Unidad de prueba', %2, %3, %4)")
                .arg(Lit(codigo), Lit(pdv), QString::number(usaefc), Lit(ruta)));
    }
    static void Electronico(const QString& tc, const QString& id, const QString& fecha) {
        Sql(QStringLiteral("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, fecha_CPTE) VALUES (%1, %2, "
                           "'71000000000001', %3)")
                .arg(Lit(tc), Lit(id), Lit(fecha)));
    }
    static void Comprobante(const QString& tc, const QString& id, const QString& unidad) {
        Sql(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, FECHA, UNEGOCIO) VALUES "
                           "(%1, %2, 0, 'CLI001', '15/03/2024', %3)")
                .arg(Lit(tc), Lit(id), Lit(unidad)));
    }
    static void TipoComprobante(const QString& codigo, const QString& sistema) {
        Sql(QStringLiteral("INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES (%1, 'Prueba', %2)")
                .arg(Lit(codigo), Lit(sistema)));
    }

    std::vector<plataforma::DialogoMostrado> Avisos() { return (*guion_)->mensajes(); }
    static Posiciones Todas(const QString& ruta) { return {ruta, ruta, ruta, ruta}; }

    QString P;  // the program folder
};

// ---- TA_REPORTES rows ----------------------------------------------------------------

TEST_F(NombreReportePrueba, FilaDeLaEstacionAntesQueLaCompartida) {
    for (const char* a : {"EST1.json", "ZX-A.json", "EST3.json", "COMP1.json", "COMP2.json"}) LayoutPrograma(a);
    Reporte(QStringLiteral("PC-PRUEBA|operador|ZX-A"), QStringLiteral("EST1"), QString(), QStringLiteral("EST3"),
            QString());
    Reporte(QStringLiteral("ZX-A"), QStringLiteral("COMP1"), QStringLiteral("COMP2"));

    struct Caso {
        const char* estacion;
        QString principal;
        Posiciones posiciones;
    } casos[] = {
        // This workstation's row: an empty column is the name's own default layout.
        {"", P + "EST1.rpt", {P + "EST1.rpt", P + "ZX-A.rpt", P + "EST3.rpt", P + "ZX-A.rpt"}},
        // A station given: only the shared row.
        // The shared row found by that first lookup is read the same way.
        {"OTRA|ESTACION", P + "COMP1.rpt", {P + "COMP1.rpt", P + "COMP2.rpt", P + "ZX-A.rpt", P + "ZX-A.rpt"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estacion);
        Posiciones pos;
        EXPECT_EQ(NombreReporte(QStringLiteral("ZX-A"), QString::fromLatin1(c.estacion), &pos, QString()),
                  c.principal);
        EXPECT_EQ(pos, c.posiciones);
    }
    // Without a list only the main layout is chosen.
    EXPECT_EQ(NombreReporte(QStringLiteral("ZX-A"), QString(), nullptr, QString()), P + "EST1.rpt");
    EXPECT_TRUE(Avisos().empty());
}

TEST_F(NombreReportePrueba, FilaCompartidaCopiaLaPosicionAnteriorCuandoLaColumnaEstaVacia) {
    for (const char* a : {"UNO.json", "TRES.json"}) LayoutPrograma(a);
    Reporte(QStringLiteral("ZY-A"), QStringLiteral("UNO"), QString(), QStringLiteral("TRES"), QStringLiteral(""));
    Posiciones pos;
    EXPECT_EQ(NombreReporte(QStringLiteral("ZY-A"), QString(), &pos, QString()), P + "UNO.rpt");
    EXPECT_EQ(pos, (Posiciones{P + "UNO.rpt", P + "UNO.rpt", P + "TRES.rpt", P + "TRES.rpt"}));
    EXPECT_TRUE(Avisos().empty());
}

// The workstation's row is keyed with the computer name and the identifier exactly as
// the workstation gives them: not cut to 50 characters (keys compare without regard to
// case, as in the database), and an apostrophe in them does not break the statement.
TEST_F(NombreReportePrueba, ClaveCrudaDeLaEstacion) {
    LayoutPrograma(QStringLiteral("PROPIO.json"));
    LayoutPrograma(QStringLiteral("CORTADO.json"));
    LayoutPrograma(QStringLiteral("COMUN.json"));
    Reporte(QStringLiteral("ZW-A"), QStringLiteral("COMUN"));
    struct Caso {
        QString equipo;
        bool filaPropia;
    } casos[] = {
        {QStringLiteral("Equipo-De-Contabilidad-Planta-Industrial-Norte-07"), true},
        {QStringLiteral("PC-O'NEIL"), true},
        {QStringLiteral("Equipo-De-Contabilidad-Planta-Industrial-Sur-0008"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.equipo.toStdString());
        plataforma::Entorno::FijarNombreComputadora(c.equipo);
        const QString cruda = c.equipo + QStringLiteral("|operador");
        // The program-wide form of the key, cut to 50 characters, is never this station's.
        if (cruda.size() > 50) Reporte((cruda.toUpper().left(50) + QStringLiteral("|ZW-A")), QStringLiteral("CORTADO"));
        if (c.filaPropia) Reporte(cruda + QStringLiteral("|ZW-A"), QStringLiteral("PROPIO"));
        EXPECT_EQ(NombreReporte(QStringLiteral("ZW-A"), QString(), nullptr, QString()),
                  P + (c.filaPropia ? "PROPIO.rpt" : "COMUN.rpt"));
    }
    EXPECT_TRUE(Avisos().empty());
}

TEST_F(NombreReportePrueba, LiquidacionTomaLaFilaDeLasOrdenesDePago) {
    LayoutPrograma(QStringLiteral("OrdenPago.json"));
    Reporte(QStringLiteral("OPG-X"), QStringLiteral("OrdenPago"));
    Posiciones pos;
    EXPECT_EQ(NombreReporte(QStringLiteral("LiqOPG"), QString(), &pos, QString()), P + "OrdenPago.rpt");
    // Positions of an own row: an empty column is the default of the name, the
    // payment-order layout built into the program, so no warning.
    EXPECT_EQ(pos[0], P + "OrdenPago.rpt");
    EXPECT_EQ(pos[1], P + "LiqOPG.rpt");
    EXPECT_TRUE(Avisos().empty());
}

// ---- Defaults and the missing-file warning -------------------------------------------

TEST_F(NombreReportePrueba, SinFilaNiArchivoAvisaCincoVecesYTomaElNombre) {
    Posiciones pos;
    EXPECT_EQ(NombreReporte(QStringLiteral("ZNADA"), QString(), &pos, QString()), P + "ZNADA.rpt");
    EXPECT_EQ(pos, Todas(P + "ZNADA.rpt"));
    const auto avisos = Avisos();
    ASSERT_EQ(avisos.size(), 5u);
    for (const auto& a : avisos) {
        EXPECT_EQ(a.titulo, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(a.icono(), plataforma::vbCritical);
        EXPECT_EQ(a.botones(), plataforma::vbOKOnly);
        // No type layout: the search ends on the folder's bare extension.
        EXPECT_EQ(a.texto, QStringLiteral("No se encuentra el Archivo ") + P +
                               QStringLiteral(".rpt (ZNADA) por favor verifique la configuración de Reportes\r\n Se "
                                              "tomara en su lugar el formulario ") +
                               P + QStringLiteral("ZNADA.rpt"));
    }
}

TEST_F(NombreReportePrueba, LayoutDelTipoYDeComprasSinFilaConfigurada) {
    TipoComprobante(QStringLiteral("ZC"), QStringLiteral("Compras"));
    TipoComprobante(QStringLiteral("ZCOM"), QStringLiteral("COMPRAS"));
    TipoComprobante(QStringLiteral("ZV"), QStringLiteral("Ventas"));
    LayoutPrograma(QStringLiteral("zq.JSON"));  // letter case does not matter
    LayoutPrograma(QStringLiteral("ZLQR.json"));
    LayoutPrograma(QStringLiteral("CpteCompras.json"));
    LayoutPrograma(QStringLiteral("ZV-A.json"));
    struct Caso {
        const char* nombre;
        QString esperado;
    } casos[] = {
        {"ZQ-B", P + "ZQ.RPT"},             // type of 2 characters
        {"ZLQR-C", P + "ZLQR.RPT"},         // type of 4 characters
        {"ZC-A", P + "CpteCompras.RPT"},    // a purchase type without a layout of its own
        {"ZCOM", P + "CpteCompras.RPT"},    // a purchase type's name without a letter
        {"ZV-A", P + "ZV-A.rpt"},           // the name's own layout comes first
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Posiciones pos;
        EXPECT_EQ(NombreReporte(QString::fromLatin1(c.nombre), QString(), &pos, QString()), c.esperado);
        EXPECT_EQ(pos, Todas(c.esperado));
    }
    EXPECT_TRUE(Avisos().empty());
}

TEST_F(NombreReportePrueba, ValoresConfiguradosConYSinExtension) {
    LayoutPrograma(QStringLiteral("factura.json"));
    Layout(Carpeta() + QStringLiteral("otra"), QStringLiteral("Remito.JSON"));
    struct Caso {
        QString valor;
        QString esperado;
        int avisos;
    } casos[] = {
        {QStringLiteral("FACTURA"), P + "FACTURA.rpt", 0},
        // A name with the extension stays as configured; the report folder holds it.
        {QStringLiteral("FACTURA.RPT"), QStringLiteral("FACTURA.RPT"), 0},
        {Carpeta() + QStringLiteral("otra/REMITO.rpt"), Carpeta() + QStringLiteral("otra/REMITO.rpt"), 0},
        // A configured file that is missing: warned once, the name's layout in its place.
        {QStringLiteral("NOESTA"), P + "ZF-A.rpt", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        (*guion_)->Limpiar();
        EXPECT_EQ(ResolverArchivoReporte(c.valor, QStringLiteral("ZF-A")), c.esperado);
        EXPECT_EQ(int(Avisos().size()), c.avisos);
    }
    const auto avisos = Avisos();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].texto.startsWith(QStringLiteral("No se encuentra el Archivo ") + P +
                                           QStringLiteral("NOESTA.rpt (ZF-A) por favor")));
}

TEST_F(NombreReportePrueba, ExisteFormularioBuscaComoElMotor) {
    LayoutPrograma(QStringLiteral("Propio.json"));
    EXPECT_EQ(gReporte().CarpetaReportes.isEmpty(), false);
    EXPECT_TRUE(ExisteFormulario(P + QStringLiteral("PROPIO.rpt")));
    EXPECT_TRUE(ExisteFormulario(QStringLiteral("propio.RPT")));
    // Layouts built into the program.
    EXPECT_TRUE(ExisteFormulario(P + QStringLiteral("Asientos.rpt")));
    EXPECT_FALSE(ExisteFormulario(P + QStringLiteral("NoHay.rpt")));
    EXPECT_FALSE(ExisteFormulario(QString()));
}

// ---- Delivery notes of letter R ------------------------------------------------------

TEST_F(NombreReportePrueba, RemitoDeLetraRUsaElDeLaUnidad) {
    const QString conArchivo = Carpeta() + QStringLiteral("unidad_a/");
    const QString sinArchivo = Carpeta() + QStringLiteral("unidad_b/");
    const QString compartida = Carpeta() + QStringLiteral("compartida/");
    Layout(conArchivo, QStringLiteral("rm-r.json"));
    Layout(sinArchivo, QStringLiteral("Otro.json"));
    Layout(compartida, QStringLiteral("RM-R.json"));
    LayoutPrograma(QStringLiteral("REMITO.json"));
    Reporte(QStringLiteral("RM-R"), QStringLiteral("REMITO"));
    Ajuste(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), compartida);
    Unidad(QStringLiteral("UNIA"), QStringLiteral("0091"), 0, conArchivo);
    Unidad(QStringLiteral("UNIB"), QStringLiteral("0092"), 0, sinArchivo);
    Unidad(QStringLiteral("O'NE"), QStringLiteral("0093"), 0, QString());
    Comprobante(QStringLiteral("RM"), QStringLiteral("009100000001R"), QStringLiteral("UNIA"));
    Comprobante(QStringLiteral("RM"), QStringLiteral("009200000001R"), QStringLiteral("UNIB"));
    Comprobante(QStringLiteral("RM"), QStringLiteral("009300000001R"), QStringLiteral("O'NE"));
    Comprobante(QStringLiteral("RM"), QStringLiteral("009100000002X"), QStringLiteral("UNIA"));
    Comprobante(QStringLiteral("RM"), QStringLiteral("009400000001R"), QString());
    const QString remito = P + QStringLiteral("REMITO.rpt");

    struct Caso {
        const char* id;
        QString principal;
        Posiciones posiciones;
    } casos[] = {
        // The unit's folder holds the layout: the copies take it, the main layout stays.
        {"009100000001R", remito, Todas(conArchivo + "RM-R.rpt")},
        // The unit has a folder without the layout: nothing changes, the shared folder is not tried.
        {"009200000001R", remito, Todas(remito)},
        // A unit without a folder (its code holds an apostrophe): the shared folder's layout everywhere.
        {"009300000001R", compartida + "RM-R.rpt", Todas(compartida + "RM-R.rpt")},
        // Another letter, or no business unit: nothing changes.
        {"009100000002X", remito, Todas(remito)},
        {"009400000001R", remito, Todas(remito)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        Posiciones pos;
        EXPECT_EQ(NombreReporte(QStringLiteral("RM-R"), QString(), &pos, QString::fromLatin1(c.id)), c.principal);
        EXPECT_EQ(pos, c.posiciones);
    }
    EXPECT_TRUE(Avisos().empty());
}

// ---- Electronic invoices -----------------------------------------------------------

TEST_F(NombreReportePrueba, FacturaElectronicaConYSinQRSegunLaFecha) {
    const QString efc = Carpeta() + QStringLiteral("efc/");
    Layout(efc, QStringLiteral("eZE-A.json"));
    Layout(efc, QStringLiteral("eze-a_sinqr.json"));
    LayoutPrograma(QStringLiteral("ZE-A.json"));
    Ajuste(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), efc);
    Electronico(QStringLiteral("ZE"), QStringLiteral("008100000001A"), QStringLiteral("28/02/2021"));
    Electronico(QStringLiteral("ZE"), QStringLiteral("008100000002A"), QStringLiteral("01/03/2021"));
    Electronico(QStringLiteral("ZE"), QStringLiteral("008100000003A"), QStringLiteral("15/03/2024"));
    // The start date is read day first whatever the workstation's region.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Caso {
        const char* inicio;
        const char* id;
        bool sinQR;
    } casos[] = {
        {"", "008100000001A", true},  // blank setting: 01/03/2021
        {"", "008100000002A", false},
        {"01/03/2021", "008100000001A", true},
        {"01/03/2021", "008100000002A", false},
        {"16/03/2024", "008100000003A", true},
        {"15/03/2024", "008100000003A", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.inicio) + " " + c.id);
        Ajuste(QStringLiteral("FechaInicioeFacQR"), QString::fromLatin1(c.inicio));
        const QString esperado = efc + (c.sinQR ? "eZE-A_SINQR.RPT" : "eZE-A.RPT");
        Posiciones pos;
        EXPECT_EQ(NombreReporte(QStringLiteral("ZE-A"), QString(), &pos, QString::fromLatin1(c.id)), esperado);
        EXPECT_EQ(pos, Todas(esperado));
    }
    EXPECT_TRUE(Avisos().empty());
}

TEST_F(NombreReportePrueba, FacturaElectronicaCarpetaDeLaUnidadOCompartida) {
    const QString unidad = Carpeta() + QStringLiteral("unidad_efc");
    const QString compartida = Carpeta() + QStringLiteral("compartida/");
    Layout(unidad, QStringLiteral("eZE-B.json"));
    Layout(compartida, QStringLiteral("eZE-B.json"));
    LayoutPrograma(QStringLiteral("FACTB.json"));
    Reporte(QStringLiteral("ZE-B"), QStringLiteral("FACTB"));
    Unidad(QStringLiteral("U71"), QStringLiteral("0071"), 1, unidad);
    Unidad(QStringLiteral("U72"), QStringLiteral("0072"), 0, unidad);  // does not issue e-invoices
    Unidad(QStringLiteral("U73"), QStringLiteral("0073"), 1, QString());
    for (const char* id : {"007100000001B", "007200000001B", "007300000001B", "007400000001B"})
        Electronico(QStringLiteral("ZE"), QString::fromLatin1(id), QStringLiteral("15/03/2024"));

    struct Caso {
        const char* id;
        bool conCompartida;
        QString esperado;
    } casos[] = {
        {"007100000001B", true, unidad + "/eZE-B.RPT"},
        {"007200000001B", true, compartida + "eZE-B.RPT"},
        {"007300000001B", true, compartida + "eZE-B.RPT"},
        {"007400000001B", true, compartida + "eZE-B.RPT"},  // no unit for the point of sale
        {"007100000001B", false, unidad + "/eZE-B.RPT"},
        {"007300000001B", false, P + "FACTB.rpt"},          // neither folder: TA_REPORTES stands
        {"009900000001B", true, P + "FACTB.rpt"},           // not an electronic voucher
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.id) + (c.conCompartida ? " compartida" : ""));
        Ajuste(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), c.conCompartida ? compartida : QString());
        Posiciones pos;
        EXPECT_EQ(NombreReporte(QStringLiteral("ZE-B"), QString(), &pos, QString::fromLatin1(c.id)), c.esperado);
        EXPECT_EQ(pos, Todas(c.esperado));
    }
    EXPECT_TRUE(Avisos().empty());
}

TEST_F(NombreReportePrueba, FacturaElectronicaSinSuLayoutAvisaYTomaElDelNombre) {
    const QString efc = Carpeta() + QStringLiteral("efc_vacia/");
    ASSERT_TRUE(QDir().mkpath(efc));
    LayoutPrograma(QStringLiteral("ZE-C.json"));
    Ajuste(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), efc);
    Electronico(QStringLiteral("ZE"), QStringLiteral("006100000001C"), QStringLiteral("15/03/2024"));
    Posiciones pos;
    EXPECT_EQ(NombreReporte(QStringLiteral("ZE-C"), QString(), &pos, QStringLiteral("006100000001C")),
              P + "ZE-C.rpt");
    EXPECT_EQ(pos, Todas(P + "ZE-C.rpt"));
    const auto avisos = Avisos();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].texto.startsWith(QStringLiteral("No se encuentra el Archivo ") + efc +
                                           QStringLiteral("eZE-C.RPT (ZE-C)")));
}

// A start date that is not a date is the error box's business; going on keeps the QR layout.
TEST_F(NombreReportePrueba, FechaDeInicioQueNoEsFechaVaAlManejoDeErrores) {
    const QString efc = Carpeta() + QStringLiteral("efc/");
    Layout(efc, QStringLiteral("eZE-D.json"));
    LayoutPrograma(QStringLiteral("ZE-D.json"));
    Ajuste(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), efc);
    Ajuste(QStringLiteral("FechaInicioeFacQR"), QStringLiteral("marzo"));
    Electronico(QStringLiteral("ZE"), QStringLiteral("005100000001D"), QStringLiteral("15/03/2024"));
    (*guion_)->ResponderMensaje(plataforma::vbIgnore);
    Posiciones pos;
    EXPECT_EQ(NombreReporte(QStringLiteral("ZE-D"), QString(), &pos, QStringLiteral("005100000001D")),
              efc + "eZE-D.RPT");
    const auto avisos = Avisos();
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (13)")));
    EXPECT_TRUE(Log().contains(QStringLiteral("NombreReporte$")));
}

}  // namespace
