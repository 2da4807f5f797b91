// The voucher print driver on the demo company, with the report class recording every
// print: for each voucher family the exact selection, sort field, layouts, formula list,
// formula arguments, sub-reports, printer and destination; copies and captions; the
// destination words; the kitchen printer; the accounting path; missing layouts; the
// item-group prints of an order; the error box.
#include "platform/informes/disenio.h"
#include "platform/informes/seleccion.h"
#include "platform/lib/LibReporte.h"
#include "printing/Comanderas.h"
#include "printing/FrmMvVentas.h"
#include "printing/ImprimirComprobante.h"
#include "prueba_impresion.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace {

const QString kId = QStringLiteral("000100000012A");

// A ticket printer that keeps what it is sent.
class Sumidero : public PuertoComandera {
public:
    void FijarCommPort(int numero) override { puerto = numero; }
    int CommPort() const override { return puerto; }
    void Abrir() override { abierto = true; }
    void Cerrar() override { abierto = false; }
    bool Abierto() const override { return abierto; }
    void Output(const QByteArray& bytes) override { salida += bytes; }
    int puerto = 1;
    bool abierto = false;
    QByteArray salida;
};

// What one driver call is given.
struct Pedido {
    QString tc, id = kId, tcReporte;
    QString seleccion;
    QStringList orden{QString()};
    QStringList formulas{QString()};
    int16_t destino = -1;
    bool sinFiltro = false;
    QString fecha;
    QString formulario = QStringLiteral("Todos");
    bool esAsiento = false;
    bool unaCopia = false;
};

class ImprimirCpte : public PruebaImpresion {
protected:
    void SetUp() override {
        PruebaImpresion::SetUp();
        admiteCuadros_ = true;
        Sqlite("DELETE FROM TA_REPORTES; DELETE FROM TA_CONFIG_IMP_CPTE;"
               "UPDATE TA_CONFIGURACION SET Valor = 'O''Higgins SA' WHERE Clave = 'NOMBRE';"
               "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES "
               "('Empresa', 'CALLE', 'Mitre', 0, ''), ('Empresa', 'NUMERO', '77', 0, ''),"
               "('Empresa', 'PISO', '1', 0, ''), ('Empresa', 'Departamento', 'B', 0, ''),"
               "('Empresa', 'LOCALIDAD', 'Villa María', 0, ''), ('Empresa', 'CPOSTAL', '5900', 0, ''),"
               "('Empresa', 'TELEFONO', '0353 452', 0, ''), ('Empresa', 'PROVINCIA', 'Córdoba', 0, ''),"
               "('Empresa', 'NROINGRESOSBRUTOS', '901-1', 0, ''), ('Empresa', 'INICIOACTIVIDADES', '01/02/2001', 0, ''),"
               "('Impresion', 'ImpresionPagosConSubReporte', 'SI', 0, ''), ('Impresion', 'copias_efactura', '3', 0, '')");
        Iniciar();
        grabacion_ = std::make_shared<GrabacionReporte>();
        gReporte().Grabar(grabacion_);
        QFile base(informes::BuscarDisenio(QStringLiteral("Asientos"), QString()));
        ASSERT_TRUE(base.open(QIODevice::ReadOnly));
        disenioBase_ = base.readAll();
    }
    void TearDown() override {
        FijarPuertoTickets(nullptr);
        LiberarLibReporte();
        PruebaImpresion::TearDown();
    }

    static QString Programa() { return plataforma::Entorno::CarpetaPrograma(); }

    // A layout the report class can print, under the name the layout choice gives.
    void Disenio(const QString& nombre) {
        QDir().mkpath(Programa());
        for (const char* ext : {".rpt", ".json"}) {
            QFile f(Programa() + nombre + QLatin1String(ext));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(disenioBase_);
        }
    }
    void Configurar(const QString& tc, const QString& letra, const QString& impresora, int copias,
                    const QString& destino) {
        Sql(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, "
                           "DestinoDefault) VALUES ('%1', '%2', NULL, '%3', %4, 0, '%5')")
                .arg(tc, letra, impresora)
                .arg(copias)
                .arg(destino));
    }

    void Imprimir(Pedido& p) {
        ImprimirComprobante(p.tc, p.id, QStringLiteral("0"), p.tcReporte.isEmpty() ? p.tc : p.tcReporte, p.orden,
                            p.seleccion, p.formulas, p.destino, p.sinFiltro, p.fecha, p.formulario, p.esAsiento,
                            p.unaCopia);
    }

    // The layouts printed, the program folder written "@".
    QStringList Disenios() const {
        QStringList r;
        for (const LlamadaImprimir& l : grabacion_->llamadas) r << QString(l.archivo).replace(Programa(), "@");
        return r;
    }
    // F1..F5 of every print ("-" for an omitted one), one print per line.
    QString Formulas() const {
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
        for (const auto& m : (*guion_)->mensajes()) r << m.titulo + ": " + QString(m.texto).replace(Programa(), "@");
        return r;
    }

    std::shared_ptr<GrabacionReporte> grabacion_;
    QByteArray disenioBase_;
};

// The heading formulas with the demo's settings, and the tax formulas.
const QString kEncabezado = QString::fromUtf8(
    "NombreEmpresa = 'O''Higgins SA'|Direccion = 'Mitre 77  1 B'|Localidad= 'Villa María'|CodigoPostal= '5900'|"
    "Telefono= 'Telefono:0353 452'");
const QString kFiscal = QStringLiteral("Condicion IVA= 'IVA:Responsable Inscripto'|CUIT= 'CUIT:30-71234567-9'");
const QString kVentas = QStringLiteral(
    " {V_MV_CPTE.TC} = '%1' AND {V_MV_CPTE.IDCOMPROBANTE} = '%2' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 AND "
    "{Aux_MV_CPte.USUARIO} = 'PC-PRUEBA|operador'");
const QString kCopia = QStringLiteral("-|-|-|Encabezado = '%1'|-");

struct Familia {
    QString tc, id, tcReporte, sembrada;
    QString destinoConfigurado, impresora;
    int copias;
    int16_t destinoLlamador;
    bool unaCopia;
    // expected
    QString seleccion, orden;
    QStringList disenios;
    QString formulas;  // the list handed over, entries joined by "|"
    QString f;         // F1..F5 of every print
    QString s;         // S1|S2|S3 of the first print
    QString impresora3;  // ImpresoraReporte|DispositivoImpresora|ComplementoImpresora of the first print
    int destino;
};

TEST_F(ImprimirCpte, CadaFamiliaConSuSeleccionDiseniosFormulasImpresoraYDestino) {
    const QString E = kEncabezado, F = kFiscal;
    const QString copia1 = kCopia.arg("ORIGINAL"), copia2 = kCopia.arg("DUPLICADO");
    const QString empresa = QString::fromUtf8(
        "Empresa='O''Higgins SA'|Direccion = 'Mitre 77  1 B'|Localidad= 'Villa María'|CodigoPostal= '5900'|"
        "Telefono= 'Telefono:0353 452'");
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
    for (const QString& d : {"FC-A", "OP-A", "IR-OC", "COMANDA", "RP_MV_3ros", "RP_Liq_Com", "OPG-A", "RETIGAN",
                             "CBCT-A", "AutOT", "FCC-A", "STK5"})
        Disenio(d);

    for (const Familia& c : casos) {
        SCOPED_TRACE((c.tc + " " + c.id + " " + c.tcReporte + (c.unaCopia ? " una copia" : "")).toStdString());
        Sql("DELETE FROM TA_CONFIG_IMP_CPTE");
        if (c.tc.size() <= 4) Configurar(c.tc == "PEC" ? "PE" : c.tc, c.id.right(1), c.impresora, c.copias, c.destinoConfigurado);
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
        for (const LlamadaImprimir& l : grabacion_->llamadas) {
            EXPECT_EQ(l.seleccion, p.seleccion);
            EXPECT_EQ(l.formulas, p.orden);
            EXPECT_EQ(l.conexion, gCadenaODBC);
            EXPECT_EQ(l.destino, c.destino);
        }
        const LlamadaImprimir& l = grabacion_->llamadas.front();
        EXPECT_EQ(QStringList(l.s.begin(), l.s.end()).join('|').toStdString(), c.s.toStdString());
        EXPECT_EQ((l.impresoraReporte + "|" + l.dispositivoImpresora + "|" + l.complementoImpresora).toStdString(),
                  c.impresora3.toStdString());
    }
}

}  // namespace
