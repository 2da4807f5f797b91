// The voucher print driver on the demo company, with the report class recording every
// print: for each voucher family the exact selection, sort field, layouts, formula list,
// formula arguments, sub-reports, printer and destination; copies and captions; the
// destination words; the kitchen printer; the accounting path; missing layouts; the
// item-group prints of an order; the error box.
#include "platform/informes/disenio.h"
#include "platform/informes/seleccion.h"
#include "platform/lib/LibReporte.h"
#include "printing/CargarAuxComprobante.h"
#include "printing/Comanderas.h"
#include "printing/FrmMvVentas.h"
#include "printing/ImprimirComprobante.h"
#include "prueba_impresion.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace {

// Default voucher key of a Pedido. The tests split it as point of sale (first four characters),
// number (next eight) and letter (last character); Configurar takes the letter from c.id.right(1).
const QString kId = QStringLiteral("000100000012A");

// A ticket printer that keeps what it is sent.
class Sumidero : public PuertoComandera {
public:
    // Records the port number it is given; before any call it reports 1, the initial value of
    // puerto.
    void FijarCommPort(int numero) override { puerto = numero; }
    int CommPort() const override { return puerto; }
    void Abrir() override { abierto = true; }
    void Cerrar() override { abierto = false; }
    bool Abierto() const override { return abierto; }
    // Appends rather than replaces, so salida holds every byte sent across the whole test; the
    // kitchen-ticket test searches it for the ticket's heading.
    void Output(const QByteArray& bytes) override { salida += bytes; }
    int puerto = 1;
    bool abierto = false;
    QByteArray salida;
};

// What one driver call is given.
struct Pedido {
    // An empty tcReporte makes Imprimir pass tc as the report type, so most cases need only tc.
    QString tc, id = kId, tcReporte;
    QString seleccion;
    // Starts with one empty entry because the driver writes the sort field into entry 0; the tests
    // read it back with p.orden.value(0).
    QStringList orden{QString()};
    // One empty entry, like orden; the driver fills the list it hands to the report class.
    QStringList formulas{QString()};
    // -1 leaves the choice to the settings row. The driver writes the code it used back here: 0
    // screen, 1 printer, 3 e-mail in the cases below.
    int16_t destino = -1;
    bool sinFiltro = false;
    QString fecha;
    QString formulario = QStringLiteral("Todos");
    // Written back by the driver; it becomes true only on the accounting path.
    bool esAsiento = false;
    bool unaCopia = false;
};

class ImprimirCpte : public PruebaImpresion {
protected:
    void SetUp() override {
        PruebaImpresion::SetUp();
        admiteCuadros_ = true;
        // Empties the layout table and the print settings so that each test adds only the rows it
        // checks. The company name carries an apostrophe, written doubled, so the expected heading
        // formulas show how it is escaped. copias_efactura 3 is why the electronic FC case prints
        // three copies.
        Sqlite("DELETE FROM TA_REPORTES; DELETE FROM TA_CONFIG_IMP_CPTE;"
               "DELETE FROM TA_CONFIGURACION WHERE Clave IN ('CALLE', 'NUMERO', 'PISO', 'Departamento', 'LOCALIDAD', "
               "'CPOSTAL', 'TELEFONO', 'PROVINCIA', 'NROINGRESOSBRUTOS', 'INICIOACTIVIDADES', "
               "'ImpresionPagosConSubReporte', 'copias_efactura', 'RUTA_FORMULARIOS_EFACTURA', 'FechaInicioeFacQR');"
               "UPDATE TA_CONFIGURACION SET Valor = 'O''Higgins SA' WHERE Clave = 'NOMBRE';"
               "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES "
               "('Empresa', 'CALLE', 'Mitre', 0, ''), ('Empresa', 'NUMERO', '77', 0, ''),"
               "('Empresa', 'PISO', '1', 0, ''), ('Empresa', 'Departamento', 'B', 0, ''),"
               "('Empresa', 'LOCALIDAD', 'Villa María', 0, ''), ('Empresa', 'CPOSTAL', '5900', 0, ''),"
               "('Empresa', 'TELEFONO', '0353 452', 0, ''), ('Empresa', 'PROVINCIA', 'Córdoba', 0, ''),"
               "('Empresa', 'NROINGRESOSBRUTOS', '901-1', 0, ''), ('Empresa', 'INICIOACTIVIDADES', '01/02/2001', 0, ''),"
               "('Impresion', 'ImpresionPagosConSubReporte', 'SI', 0, ''), ('Impresion', 'copias_efactura', '3', 0, '')");
        Iniciar();
        // A fresh recording for each test. After Grabar, every print made through gReporte() is
        // kept in grabacion_->llamadas instead of producing output, and the helpers below read it.
        grabacion_ = std::make_shared<GrabacionReporte>();
        gReporte().Grabar(grabacion_);
        // Reads the accounting layout's bytes once. Disenio writes these bytes under other names,
        // so every layout file the tests create can be opened by the report class. A failure here
        // stops the test in SetUp.
        QFile base(informes::BuscarDisenio(QStringLiteral("Asientos"), QString()));
        ASSERT_TRUE(base.open(QIODevice::ReadOnly));
        disenioBase_ = base.readAll();
    }
    // FijarPuertoTickets(nullptr) runs first so the driver stops pointing at a test's Sumidero,
    // which lives on that test's stack and is gone once the test returns.
    void TearDown() override {
        FijarPuertoTickets(nullptr);
        LiberarLibReporte();
        PruebaImpresion::TearDown();
    }

    // The program folder. Layout files are written here, and Disenios and Mensajes print it as "@"
    // so the expected texts do not depend on where the folder is.
    static QString Programa() { return plataforma::Entorno::CarpetaPrograma(); }

    // A layout the report class can print, under the name the layout choice gives.
    void Disenio(const QString& nombre) {
        // Creates the folder if needed, so the writes below can open their files.
        QDir().mkpath(Programa());
        // Writes the same content under both extensions; the recorded prints name the .rpt file.
        for (const char* ext : {".rpt", ".json"}) {
            QFile f(Programa() + nombre + QLatin1String(ext));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(disenioBase_);
        }
    }
    // Adds one settings row for any user (USUARIO NULL) with CantLineas 0. The strings go into the
    // SQL as they are, so they must hold no apostrophe. copias can be negative (-2 in the
    // destination-words test).
    void Configurar(const QString& tc, const QString& letra, const QString& impresora, int copias,
                    const QString& destino) {
        Sql(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, "
                           "DestinoDefault) VALUES ('%1', '%2', NULL, '%3', %4, 0, '%5')")
                .arg(tc, letra, impresora)
                .arg(copias)
                .arg(destino));
    }

    // The complement is always "0". Every Pedido field is passed by reference, so the values the
    // driver writes back (selection, sort, destination, accounting flag) can be checked in p
    // afterwards.
    void Imprimir(Pedido& p) {
        ImprimirComprobante(p.tc, p.id, QStringLiteral("0"), p.tcReporte.isEmpty() ? p.tc : p.tcReporte, p.orden,
                            p.seleccion, p.formulas, p.destino, p.sinFiltro, p.fecha, p.formulario, p.esAsiento,
                            p.unaCopia);
    }

    // The layouts printed, the program folder written "@".
    QStringList Disenios() const {
        QStringList r;
        // One entry per recorded print, in print order; repeated copies of a layout appear once
        // each.
        for (const LlamadaImprimir& l : grabacion_->llamadas) r << QString(l.archivo).replace(Programa(), "@");
        return r;
    }
    // F1..F5 of every print ("-" for an omitted one), one print per line.
    QString Formulas() const {
        // Lists each print's optional F1..F5 values with "-" for an unset one. For example,
        // kCopia's "-|-|-|Encabezado = 'ORIGINAL'|-" means only F4 was given.
        QStringList r;
        for (const LlamadaImprimir& l : grabacion_->llamadas) {
            QStringList f;
            for (const auto& x : l.f) f << (x ? *x : QStringLiteral("-"));
            r << f.join('|');
        }
        return r.join('\n');
    }
    QStringList Mensajes() const {
        QStringList r;
        // Each box becomes "title: text", with the program folder shown as "@".
        for (const auto& m : (*guion_)->mensajes()) r << m.titulo + ": " + QString(m.texto).replace(Programa(), "@");
        return r;
    }

    // Shared with gReporte() through Grabar; cleared between cases within a test.
    std::shared_ptr<GrabacionReporte> grabacion_;
    // The accounting layout's bytes, read in SetUp and copied by Disenio.
    QByteArray disenioBase_;
};

// The heading formulas with the demo's settings, and the tax formulas.
const QString kEncabezado = QString::fromUtf8(
    "NombreEmpresa = 'O''Higgins SA'|Direccion = 'Mitre 77  1 B'|Localidad= 'Villa María'|CodigoPostal= '5900'|"
    "Telefono= 'Telefono:0353 452'");
// The tax formulas that follow the heading ones in the list handed over for most families.
const QString kFiscal = QStringLiteral("Condicion IVA= 'IVA:Responsable Inscripto'|CUIT= 'CUIT:30-71234567-9'");
// The sales-voucher selection. %1 is the type padded to four characters (e.g. "FC  "); the user is
// the test station "PC-PRUEBA|operador".
const QString kVentas = QStringLiteral(
    " {V_MV_CPTE.TC} = '%1' AND {V_MV_CPTE.IDCOMPROBANTE} = '%2' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 AND "
    "{Aux_MV_CPte.USUARIO} = 'PC-PRUEBA|operador'");
// A copy's caption goes only in F4; the other four are left unset.
const QString kCopia = QStringLiteral("-|-|-|Encabezado = '%1'|-");

struct Familia {
    // sembrada is the selection placed in the Pedido before the call. Some families (T3, LQ, OPG,
    // FCC) receive one, and the expected selection shows whether the driver keeps it or replaces
    // it.
    QString tc, id, tcReporte, sembrada;
    QString destinoConfigurado, impresora;
    int copias;
    // The destination the caller asks for; -1 leaves it to the settings row. PEC asks for 0 yet
    // expects 1, and FCC asks for 2 and keeps 2.
    int16_t destinoLlamador;
    bool unaCopia;
    // expected
    QString seleccion, orden;
    QStringList disenios;
    QString formulas;  // the list handed over, entries joined by "|"
    QString f;         // F1..F5 of every print
    QString s;         // S1|S2|S3 of the first print
    QString impresora3;  // ImpresoraReporte|DispositivoImpresora|ComplementoImpresora of the first print
    // The code the driver writes back into the Pedido, and the one each recorded print carries.
    int destino;
};

// One case per voucher family. Each case runs with only its own settings row, and the test checks
// everything the driver passed to the report class.
TEST_F(ImprimirCpte, CadaFamiliaConSuSeleccionDiseniosFormulasImpresoraYDestino) {
    const QString E = kEncabezado, F = kFiscal;
    const QString copia1 = kCopia.arg("ORIGINAL"), copia2 = kCopia.arg("DUPLICADO");
    // Third-party and settlement prints set "Empresa=" where the other families set
    // "NombreEmpresa".
    const QString empresa = QString::fromUtf8(
        "Empresa='O''Higgins SA'|Direccion = 'Mitre 77  1 B'|Localidad= 'Villa María'|CodigoPostal= '5900'|"
        "Telefono= 'Telefono:0353 452'");
    // Formulas of the electronic invoice's copies. %1 is the copy's caption, which this layout
    // carries in CodigoPostal.
    const QString electronico = QString::fromUtf8(
        "NombreEmpresa='O''Higgins SA'|Localidad='Ingresos Brutos: 901-1'|Direccion='Inicio de Actividades: "
        "01/02/2001'|Encabezado='Mitre 77 (5900) Villa María - Córdoba Tel:0353 452'|CodigoPostal='%1'");
    const QString pie = QStringLiteral("PieDePagina = 'Su pago:  0  '");
    const QList<Familia> casos = {
        {"FC", kId, "FC", "", "Impresora", "Laser 1 | bandeja 2", 2, -1, false,
         kVentas.arg("FC  ", kId), "", {"@FC-A.rpt", "@FC-A.rpt"}, E + "|" + F + "||" + pie + "|",
         copia1 + "\n" + copia2, "||", "Laser 1|Laser 1|bandeja 2", 1},
        {"FC", "000500000101A", "FC", "", "Impresora", "", 1, -1, false,
         kVentas.arg("FC  ", "000500000101A"), "", {"@FC-A.rpt", "@FC-A.rpt", "@FC-A.rpt"},
         E + "|" + F + "||" + pie + "|",
         electronico.arg("ORIGINAL") + "\n" + electronico.arg("DUPLICADO") + "\n" + electronico.arg("TRIPLICADO"), "||",
         "||", 1},
        {"FC", "000500000101A", "FC", "", "Pantalla", "", 1, -1, true,
         kVentas.arg("FC  ", "000500000101A"), "", {"@FC-A.rpt"}, E + "|" + F + "||" + pie + "|",
         electronico.arg("ORIGINAL"), "||", "||", 0},
        {"OP", kId, "OP", "", "Pantalla", "Laser 1|x", 1, -1, false,
         " {V_MV_CPTE.TC} = 'OP  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' ", "+{V_Mv_CpteInsumos.Id}",
         {"@OP-A.rpt"}, E + "|" + F + "||", "-|-|-|-|-", "opSub||", "||", 0},
        // A stock type: stock terms, then its family's; no formulas at all; a printer
        // text without "|" is the device.
        {"IR", kId, "IR", "", "Impresora", "Matricial", 1, -1, false,
         " {V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000012A'  AND  {V_MV_STOCK.TC} = 'IR' AND "
         "{V_MV_STOCK.IDCOMPROBANTE} = '000100000012A' ",
         "", {"@IR-OC.rpt"}, "", copia1, "||", "Matricial|Matricial|", 1},
        // Settings of "PE"; configured for the printer, it prints there though the
        // caller asked for the screen.
        {"PEC", kId, "PEC", "", "Impresora", "Cocina|COM2", 1, 0, false,
         "{V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.TC} = 'PE'", "", {"@COMANDA.rpt"},
         E + "|" + F + "||", copia1, "||", "Cocina|Cocina|COM2", 1},
        // Third-party settlement: every copy on screen too, with the company set.
        {"T3", kId, "T3", "{V_MV_CPTE.CUENTA} = 'C1'", "Pantalla", "", 2, -1, false,
         "({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' )", "",
         {"@RP_MV_3ros.rpt", "@RP_MV_3ros.rpt"}, E + "||", empresa + "\n" + empresa, "||", "||", 0},
        {"LQ", kId, "LQ", "{V_MV_CPTE.CUENTA} = 'C1'", "Pantalla", "", 1, -1, false,
         "{V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.TC} = 'OT'", "", {"@RP_Liq_Com.rpt"},
         E + "|" + F + "||", empresa, "||", "||", 0},
        {"OPG", kId, "OPG", "{V_MV_CPTE.CUENTA} = 'C1'", "Pantalla", "", 1, -1, false,
         "{V_MV_CPTE.TC} = 'OPG ' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' and {AUX_MV_CPTE.USUARIO} = "
         "'PC-PRUEBA|OPERADOR'",
         "", {"@OPG-A.rpt"}, E + "|" + F + "||", "-|-|-|-|-", "OPGSR||", "||", 0},
        {"PG", kId, "RETIGAN", "", "E-M@ail", "", 1, -1, false,
         "{V_MV_CPTE.TC} = 'PG  ' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A'", "", {"@RETIGAN.rpt"},
         E + "|" + F + "||", "-|-|-|-|-", "||", "||", 3},
        {"CBCT", kId, "CBCT", "", "Pantalla", "", 1, -1, false,
         " {AUX_MV_CPTE.TC} = 'CBCT' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND "
         "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND  {AUX_MV_CPTE.USUARIO} = 'PC-PRUEBA|OPERADOR'",
         "", {"@CBCT-A.rpt"}, E + "|" + F + "||", copia1, "||", "||", 0},
        // No settings can name this type (four characters): one copy, no printer.
        {"AutOt", kId, "AutOt", "", "", "", 0, 1, false, kVentas.arg("OT  ", kId), "+{Aux_Mv_Cpte.ID}",
         {"@AutOT.rpt"}, E + "|" + F + "||", copia1, "||", "||", 1},
        {"FCC", kId, "FCC", "{C_MV_CPTE.CUENTA}= 'PRV001'", "Pantalla", "", 1, 2, false,
         "{C_MV_CPTE.CUENTA}= 'PRV001' AND {C_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {C_MV_CPTE.TC} = 'FCC'", "",
         {"@FCC-A.rpt"}, E + "|" + F + "||", "-|-|-|-|-", "RP_CPTESER||RP_CpteObs", "||", 2},
    };
    // Every layout the cases can choose is written once before the loop; a case whose layout is
    // chosen wrongly prints a different file and fails the layout check.
    for (const char* d : {"FC-A", "OP-A", "IR-OC", "COMANDA", "RP_MV_3ros", "RP_Liq_Com", "OPG-A", "RETIGAN",
                             "CBCT-A", "AutOT", "FCC-A", "STK5"})
        Disenio(QString::fromLatin1(d));

    for (const Familia& c : casos) {
        SCOPED_TRACE((c.tc + " " + c.id + " " + c.tcReporte + (c.unaCopia ? " una copia" : "")).toStdString());
        Sql("DELETE FROM TA_CONFIG_IMP_CPTE");
        // Types longer than four characters ("AutOt") get no settings row. PEC is configured under
        // "PE", whose settings it uses.
        if (c.tc.size() <= 4) Configurar(c.tc == "PEC" ? "PE" : c.tc, c.id.right(1), c.impresora, c.copias, c.destinoConfigurado);
        // Clears the recording, the boxes, the printer fields and the closing parameter so that
        // each case's checks see only its own print. Because ParametroCierre is reset to 0,
        // reading 30 afterwards proves the driver set it.
        grabacion_->llamadas.clear();
        (*guion_)->Limpiar();
        gReporte().ImpresoraReporte.clear();
        gReporte().DispositivoImpresora.clear();
        gReporte().ComplementoImpresora.clear();
        gReporte().ParametroCierre = 0;

        Pedido p;
        p.tc = c.tc;
        p.id = c.id;
        p.tcReporte = c.tcReporte;
        p.seleccion = c.sembrada;
        p.destino = c.destinoLlamador;
        p.unaCopia = c.unaCopia;
        Imprimir(p);

        EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join('\n').toStdString();
        EXPECT_EQ(p.seleccion.toStdString(), c.seleccion.toStdString());
        EXPECT_EQ(p.orden.value(0).toStdString(), c.orden.toStdString());
        EXPECT_EQ(p.destino, c.destino);
        EXPECT_FALSE(p.esAsiento);
        EXPECT_EQ(Disenios().join(',').toStdString(), c.disenios.join(',').toStdString());
        EXPECT_EQ(gReporte().FormulasRecibidas().join('|').toStdString(), c.formulas.toStdString());
        EXPECT_EQ(Formulas().toStdString(), c.f.toStdString());
        EXPECT_EQ(gReporte().ParametroCierre, 30);
        ASSERT_FALSE(grabacion_->llamadas.empty());
        // Every recorded print carries the caller's final selection and sort list, the test's ODBC
        // string and the destination the driver chose.
        for (const LlamadaImprimir& l : grabacion_->llamadas) {
            EXPECT_EQ(l.seleccion, p.seleccion);
            EXPECT_EQ(l.formulas, p.orden);
            EXPECT_EQ(l.conexion, gCadenaODBC);
            EXPECT_EQ(l.destino, c.destino);
        }
        // Sub-reports and printer fields are checked on the first print only.
        const LlamadaImprimir& l = grabacion_->llamadas.front();
        EXPECT_EQ(QStringList(l.s.begin(), l.s.end()).join('|').toStdString(), c.s.toStdString());
        EXPECT_EQ((l.impresoraReporte + "|" + l.dispositivoImpresora + "|" + l.complementoImpresora).toStdString(),
                  c.impresora3.toStdString());
    }
}

// The printer text and the caption of every print, one print per line.
QString Impresiones(const std::vector<LlamadaImprimir>& llamadas, const QString& programa) {
    // Writes one line per print: layout (program folder as "@"), printer/complement, and the F4
    // caption or "-".
    QStringList r;
    for (const LlamadaImprimir& l : llamadas)
        r << QString(l.archivo).replace(programa, "@") + " " + l.impresoraReporte + "/" + l.complementoImpresora + " " +
                 l.f[3].value_or("-");
    return r.join('\n');
}

// Five copies against four layout positions. Copies after the fourth reuse the fourth layout, and
// captions after the third stay TRIPLICADO. The printer text "Laser|2" splits into printer Laser
// and complement 2.
TEST_F(ImprimirCpte, CopiasConSusDiseniosYLeyendas) {
    for (const char* d : {"C1", "C2", "C3", "C4"}) Disenio(d);
    Sql("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, Archivo4) VALUES ('NC-A', 'C1', 'C2', 'C3', 'C4')");
    Configurar("NC", "A", "Laser|2", 5, "Impresora");
    Pedido p;
    p.tc = "NC";
    Imprimir(p);
    EXPECT_EQ(Impresiones(grabacion_->llamadas, Programa()).toStdString(),
              "@C1.rpt Laser/2 Encabezado = 'ORIGINAL'\n"
              "@C2.rpt Laser/2 Encabezado = 'DUPLICADO'\n"
              "@C3.rpt Laser/2 Encabezado = 'TRIPLICADO'\n"
              "@C4.rpt Laser/2 Encabezado = 'TRIPLICADO'\n"
              "@C4.rpt Laser/2 Encabezado = 'TRIPLICADO'");
    EXPECT_TRUE(Mensajes().isEmpty());
}

// Empty Archivo2 and Archivo4 repeat C1 and C2, giving four copies C1, C1, C2, C2. On screen,
// consecutive copies of the same layout are shown once.
TEST_F(ImprimirCpte, EnPantallaElMismoDisenioSeguidoSeMuestraUnaVez) {
    for (const char* d : {"C1", "C2"}) Disenio(d);
    // A shared row with empty positions repeats the one before.
    Sql("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo3) VALUES ('NC-A', 'C1', 'C2')");
    Configurar("NC", "A", "", 4, "Pantalla");
    Pedido p;
    p.tc = "NC";
    Imprimir(p);
    EXPECT_EQ(Disenios(), (QStringList{"@C1.rpt", "@C2.rpt"}));
    EXPECT_EQ(p.destino, 0);
    // On the printer every copy prints.
    grabacion_->llamadas.clear();
    // The caller asks for the printer, which overrides the configured screen; every copy is
    // printed.
    p.destino = 1;
    Imprimir(p);
    EXPECT_EQ(Disenios(), (QStringList{"@C1.rpt", "@C1.rpt", "@C2.rpt", "@C2.rpt"}));
}

// The copy whose layout is missing is dropped, and the others keep their captions: ORIGINAL and
// TRIPLICADO, with no DUPLICADO.
TEST_F(ImprimirCpte, UnDisenioQueFaltaSeAvisaYLasOtrasCopiasSalen) {
    for (const char* d : {"C1", "C3"}) Disenio(d);
    // Position 2 names a file that is not there: the layout choice warns and falls back
    // to the report's own layout, which is not there either.
    Sql("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3) VALUES ('NC-A', 'C1', 'FALTA', 'C3')");
    Configurar("NC", "A", "", 3, "Impresora");
    Pedido p;
    p.tc = "NC";
    Imprimir(p);
    EXPECT_EQ(Impresiones(grabacion_->llamadas, Programa()).toStdString(),
              "@C1.rpt / Encabezado = 'ORIGINAL'\n@C3.rpt / Encabezado = 'TRIPLICADO'");
    const QStringList m = Mensajes();
    ASSERT_EQ(m.size(), 2) << m.join('\n').toStdString();
    EXPECT_TRUE(m[0].startsWith("Aviso al Operador: No se encuentra el Archivo @FALTA.rpt (NC-A)"));
    EXPECT_EQ(m[1], QString::fromUtf8("Atención: No se encuentra el Formulario @NC-A.rpt"));
    // The second box is informational with only an OK button; ParametroCierre is still set
    // afterwards.
    EXPECT_EQ((*guion_)->mensajes()[1].estilo, plataforma::vbInformation + plataforma::vbOKOnly);
    EXPECT_EQ(gReporte().ParametroCierre, 30);
}

// A file path in formulario prints that layout alone, with no copy captions (every F unset). The
// family's sub-reports are still chosen: FCC keeps its two, NCCP gets none. A missing file prints
// nothing and shows one box.
TEST_F(ImprimirCpte, UnSoloDisenioNombrado) {
    Disenio("Unico");
    for (const char* d : {"FCC-A", "NCCP-A", "NC-A"}) Disenio(d);
    struct Caso {
        const char* tc;
        const char* formulario;
        const char* disenio;
        const char* s;
    } casos[] = {
        {"NC", "@Unico.rpt", "@Unico.rpt", "||"},
        {"FCC", "@Unico.rpt", "@Unico.rpt", "RP_CPTESER||RP_CpteObs"},
        // Credit notes of proforma purchases take no sub-reports here.
        {"NCCP", "@Unico.rpt", "@Unico.rpt", "||"},
        {"NC", "@NoEsta.rpt", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tc + std::string(" ") + c.formulario);
        grabacion_->llamadas.clear();
        (*guion_)->Limpiar();
        gReporte().ParametroCierre = 0;
        Configurar(c.tc, "A", "", 3, "Pantalla");
        Pedido p;
        p.tc = c.tc;
        // "@" is replaced by the program folder so that the driver gets a full path.
        p.formulario = QString(c.formulario).replace("@", Programa());
        Imprimir(p);
        EXPECT_EQ(Disenios().join(',').toStdString(), c.disenio);
        if (!grabacion_->llamadas.empty()) {
            const LlamadaImprimir& l = grabacion_->llamadas[0];
            EXPECT_EQ(QStringList(l.s.begin(), l.s.end()).join('|').toStdString(), c.s);
            EXPECT_EQ(Formulas().toStdString(), "-|-|-|-|-");
            EXPECT_TRUE(Mensajes().isEmpty());
        } else {
            EXPECT_EQ(Mensajes(), QStringList{QString::fromUtf8("Atención: No se encuentra el Formulario @NoEsta.rpt")});
        }
        EXPECT_EQ(gReporte().ParametroCierre, 30);
    }
}

// Each configured destination word against the number of prints and the code written back.
// Selectivo, and Pantalla with -2 copies, print nothing. "Controlador Fiscal:" with KALDORINE
// prints nothing, while the lower-case form with ZENTOLIA prints once. Unknown words, and no
// settings row at all, print once to the screen (0).
TEST_F(ImprimirCpte, PalabrasDelDestinoConfigurado) {
    Disenio("NC-A");
    struct Caso {
        const char* destino;  // nullptr: no settings row
        int copias;
        const char* programa;
        int impresiones;
        int codigo;
    } casos[] = {
        {"Selectivo", 2, "KALDORINE", 0, 0},
        {"Controlador Fiscal:", 1, "KALDORINE", 0, 0},
        {"controlador fiscal:", 1, "ZENTOLIA", 1, 0},
        {"Ninguno", 1, "KALDORINE", 1, 0},
        {"Impresora", 1, "KALDORINE", 1, 1},
        {"E-M@ail", 1, "KALDORINE", 1, 3},
        {"Otra cosa", 1, "KALDORINE", 1, 0},
        {"Pantalla", -2, "KALDORINE", 0, 0},
        {nullptr, 0, "KALDORINE", 1, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.destino ? c.destino : "(sin configuración)");
        Sql("DELETE FROM TA_CONFIG_IMP_CPTE");
        if (c.destino) Configurar("NC", "A", "Laser|1", c.copias, c.destino);
        // Sets the program name each case runs under; only the lower-case fiscal-controller case
        // uses a different one.
        DB_Dll::FijarNombrePrograma(c.programa);
        grabacion_->llamadas.clear();
        gReporte().ParametroCierre = 0;
        // A preset of 2 that no expected code uses, so each case proves the driver overwrote it.
        gReporte().Destino = 2;
        Pedido p;
        p.tc = "NC";
        Imprimir(p);
        EXPECT_EQ(static_cast<int>(grabacion_->llamadas.size()), c.impresiones);
        EXPECT_EQ(p.destino, c.codigo);
        EXPECT_EQ(gReporte().Destino, c.codigo);
        // The formulas are handed over and the closing parameter set in every case.
        EXPECT_EQ(gReporte().FormulasRecibidas().value(0), "NombreEmpresa = 'O''Higgins SA'");
        EXPECT_EQ(gReporte().ParametroCierre, 30);
    }
    EXPECT_TRUE(Mensajes().isEmpty());
}

// The station's ticket printer "Cocina" on COM1 is matched by the configured destination
// "Comandera : Cocina". The ticket goes to the Sumidero port, and no report print is recorded.
TEST_F(ImprimirCpte, LaComanderaRecibeElPedidoComoTicketDeCocina) {
    Sumidero sumidero;
    FijarPuertoTickets(&sumidero);
    RegComandera r;
    r.Estacion = "PC-PRUEBA|operador";
    r.NombreImpresora = "Cocina";
    r.Puerto = "COM1";
    EscribirComanderas(ArchivoComanderas(), {r});
    Disenio("COMANDA_COCINA");
    Configurar("PECO", "X", "", 1, "Comandera : Cocina");
    Pedido p;
    p.tc = "PECO";
    p.id = "000500000042X";
    Imprimir(p);
    EXPECT_TRUE(grabacion_->llamadas.empty());
    EXPECT_TRUE(sumidero.salida.contains("** COCINA **")) << sumidero.salida.toStdString();
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join('\n').toStdString();
    EXPECT_EQ(gReporte().ParametroCierre, 30);
}

// A type of the accounting path prints its journal entry. The key gives SUCURSAL 0002, NUMERO
// 00000101 and LETRA X, and the date 10/03/2024 gives PERIODO '2024' and MES_OPERATIVO 3. The
// layout is a bare name, the closing parameter is 10 instead of 30, and no formulas are handed
// over.
TEST_F(ImprimirCpte, LosComprobantesContablesMuestranSusAsientos) {
    Pedido p;
    p.tc = "NCPE";
    p.id = "000200000101X";
    p.fecha = "10/03/2024";
    Imprimir(p);
    EXPECT_TRUE(p.esAsiento);
    ASSERT_EQ(grabacion_->llamadas.size(), 1u);
    const LlamadaImprimir& l = grabacion_->llamadas[0];
    EXPECT_EQ(l.archivo, "Asientos");
    EXPECT_EQ(l.seleccion.toStdString(),
              "{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'NCPE' AND {MV_ASIENTOS.SUCURSAL} = '0002' AND "
              "{MV_ASIENTOS.NUMERO} = '00000101' AND {MV_ASIENTOS.LETRA} = 'X' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
              "{MV_ASIENTOS.NUMERO ASIENTO} = 41");
    EXPECT_EQ(l.destino, 0);
    EXPECT_EQ(gReporte().ParametroCierre, 10);
    EXPECT_TRUE(gReporte().FormulasRecibidas().isEmpty());

    // The cost-centre layout when asked for; a type of the accounting system.
    grabacion_->llamadas.clear();
    // This formulario word switches to the cost-centre layout.
    p.formulario = "asientos con centro de costo";
    Imprimir(p);
    ASSERT_EQ(grabacion_->llamadas.size(), 1u);
    EXPECT_EQ(grabacion_->llamadas[0].archivo, "AsientoCCosto");
    // Registering AJ as a type of the CONTABLE system sends it down the accounting path too:
    // esAsiento is set, but no print is recorded for it.
    Sql("INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('AJ', 'Ajuste', 'CONTABLE')");
    grabacion_->llamadas.clear();
    Pedido q;
    q.tc = "AJ";
    q.fecha = "10/03/2024";
    Imprimir(q);
    EXPECT_TRUE(q.esAsiento);
    EXPECT_TRUE(grabacion_->llamadas.empty());
}

// An order with extra prints per group of articles. CargarAuxComprobante fills the aux rows first,
// and the check confirms three IN rows. Of the five NPS_IMPRESION rows, only the first two lead to
// prints. Each copy runs the main print first, then the group prints in row order.
TEST_F(ImprimirCpte, PedidoConImpresionesPorGrupoDeArticulos) {
    Disenio("NP-X");
    QString np = "NP";
    CargarAuxComprobante(np, "0005", "00000050", "X", "0", 3, "", "", "", "", "", "", "", false);
    ASSERT_EQ(DeTipo(FilasEstacion(), "IN").size(), 3u);
    Sql("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES "
        "('Impresion', 'NPS_IMPRESION_1', 'Barra 1 | COM3', 0, ' 10 |'),"
        "('Impresion', 'NPS_IMPRESION_2', 'Deposito', 0, '20,,10|'),"
        "('Impresion', 'NPS_IMPRESION_3', 'Otra', 0, '20|1'),"
        "('Impresion', 'NPS_IMPRESION_4', 'Otra', 0, 'sin barra'),"
        "('Impresion', 'NPS_IMPRESION_5', 'Otra', 0, '|')");
    Configurar("NP", "X", "Laser|1", 2, "Impresora");
    Pedido p;
    p.tc = "NP";
    p.id = "000500000050X";
    Imprimir(p);
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join('\n').toStdString();
    EXPECT_EQ(Impresiones(grabacion_->llamadas, Programa()).toStdString(),
              "@NP-X.rpt Laser/1 Encabezado = 'ORIGINAL'\n"
              "@NP-X.rpt Barra 1/COM3 Encabezado = 'ORIGINAL'\n"
              "@NP-X.rpt Deposito/ Encabezado = 'ORIGINAL'\n"
              "@NP-X.rpt Laser/1 Encabezado = 'DUPLICADO'\n"
              "@NP-X.rpt Barra 1/COM3 Encabezado = 'DUPLICADO'\n"
              "@NP-X.rpt Deposito/ Encabezado = 'DUPLICADO'");
    ASSERT_EQ(grabacion_->llamadas.size(), 6u);
    // Each group's selection picks the voucher's rows of its articles.
    auto articulos = [&](const QString& seleccion) {
        // Turns each recorded selection into SQL over the two tables. Running it against the aux
        // rows shows which articles (COLUMNA1) that group's print would list: group 10 lists two
        // of them, and group list 20,,10 lists all three.
        informes::Condicion c = informes::TraducirSeleccion(seleccion, {"V_MV_CPTE", "AUX_MV_CPTE"});
        ado::RecordsetPtr rs = gBaseDatos->gCnn->Execute(
            "SELECT AUX_MV_CPTE.COLUMNA1 FROM AUX_MV_CPTE LEFT JOIN V_MV_CPTE ON V_MV_CPTE.TC = AUX_MV_CPTE.TC AND "
            "V_MV_CPTE.IDCOMPROBANTE = AUX_MV_CPTE.IDCOMPROBANTE AND V_MV_CPTE.IDCOMPLEMENTO = AUX_MV_CPTE.IDCOMPLEMENTO "
            "WHERE " + c.sql + " ORDER BY AUX_MV_CPTE.ID");
        QStringList r;
        for (; !rs->Eof(); rs->MoveNext()) r << rs->Value("COLUMNA1").toString();
        return r.join(',');
    };
    EXPECT_EQ(articulos(grabacion_->llamadas[1].seleccion), "CANO-PVC-110,PINT-LAT-20");
    EXPECT_EQ(articulos(grabacion_->llamadas[2].seleccion), "CANO-PVC-110,GUANTE-VAQ,PINT-LAT-20");
    EXPECT_EQ(grabacion_->llamadas[0].seleccion, p.seleccion);

    // On the screen or an export there are no group prints.
    for (int16_t destino : {int16_t(0), int16_t(2)}) {
        grabacion_->llamadas.clear();
        Pedido q;
        q.tc = "NP";
        q.id = "000500000050X";
        q.destino = destino;
        q.unaCopia = true;
        Imprimir(q);
        EXPECT_EQ(grabacion_->llamadas.size(), 1u) << destino;
    }
}

// Destination 7 makes each print fail. The two queued answers, Ignore and then Abort, give two
// error boxes. No print is recorded, ParametroCierre stays 0, and the log names the driver.
TEST_F(ImprimirCpte, LosErroresVanAlCuadroDeErrores) {
    Disenio("NC-A");
    Configurar("NC", "A", "", 3, "");
    // A destination code the report class does not know: each print fails. The first
    // error is passed over, the second one leaves the driver.
    (*guion_)->ResponderMensaje(plataforma::vbIgnore);
    (*guion_)->ResponderMensaje(plataforma::vbAbort);
    Pedido p;
    p.tc = "NC";
    p.destino = 7;
    Imprimir(p);
    const QStringList m = Mensajes();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].contains("Ha ocurrido el Siguiente Error")) << m[0].toStdString();
    EXPECT_TRUE(m[0].contains("Destino de impresión desconocido (7)")) << m[0].toStdString();
    EXPECT_TRUE(grabacion_->llamadas.empty());
    EXPECT_EQ(gReporte().ParametroCierre, 0);
    EXPECT_TRUE(Log().contains("ImprimirComprobante"));
}

}  // namespace
