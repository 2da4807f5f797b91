// The voucher print-data builder on the demo company: the rows it leaves for this
// workstation, the selection of vouchers, the title blocks, texts with apostrophes,
// and a failing insert that is skipped and logged.
#include "platform/lib/vb.h"
#include "printing/ContextoImpresion.h"
#include "printing/prueba_impresion.h"

namespace {

using Fila = FilaImpresion;
class GeneradorImpresion : public PruebaImpresion {};

TEST_F(GeneradorImpresion, FacturaDeLaDemo) {
    Iniciar();
    if (HasFatalFailure()) return;
    // A row of another workstation stays; an earlier row of this one goes.
    gBaseDatos->gCnn->Execute("INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, Tipo) VALUES "
                              "('PC-OTRA|ana', 'FC  ', '000100000012A', 'IN')");
    gBaseDatos->gCnn->Execute("INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, Tipo) VALUES "
                              "('PC-PRUEBA|operador', 'FC  ', '000100000012A', 'IN')");
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    EXPECT_EQ(tc, QStringLiteral("FC  "));

    const auto filas = FilasEstacion();
    // Header, tasks, items with their dispatch row and batch summary, the
    // other-concept block with its two lines, the footer.
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 TA 3 M 3 IN XX IN ZZ 3 M 3 OC OC _"));
    EXPECT_EQ(filas[0].encabezado, QStringLiteral("Obra: Bv. Oroño 1200 - Encargado D'Angelo"));
    EXPECT_EQ(filas[0].pie, QStringLiteral("<null>"));
    EXPECT_EQ(filas[13].seccion, QStringLiteral("Otros Conceptos - Observaciones - Comentarios"));
    EXPECT_EQ(filas.back().pie, QStringLiteral("Gracias por su compra"));
    for (const Fila& f : filas) {
        EXPECT_EQ(f.tc, QStringLiteral("FC  "));
        EXPECT_EQ(f.id, QStringLiteral("000500000101A"));
        // The first header observation is on every row, the amount in words too.
        EXPECT_EQ(f.encabezado, QStringLiteral("Obra: Bv. Oroño 1200 - Encargado D'Angelo"));
        EXPECT_EQ(f.letras, QStringLiteral(" cincuenta y tres mil novecientos sesenta y seis Pesos con 00/100"));
    }
    // Other-concept lines: letter A prints the amount without VAT in both columns.
    const Fila& flete = filas[15];
    EXPECT_EQ(flete.col[1], QString());
    EXPECT_EQ(flete.col[2], QStringLiteral("Flete a obra"));
    EXPECT_EQ(flete.col[3], QStringLiteral("0"));
    EXPECT_EQ(flete.col[6], QStringLiteral("1500,00"));
    EXPECT_EQ(flete.col[7], QStringLiteral("1500,00"));
    // The date's text (the embedded engine keeps a date-shaped literal in its ISO form).
    EXPECT_EQ(vb::TextoAFechaHora(flete.col[12]).date(), QDate(2024, 3, 14)) << flete.col[12].toStdString();
    EXPECT_EQ(flete.col[13], QStringLiteral("V-12"));
    EXPECT_EQ(filas[16].col[6], QStringLiteral("0,00"));
    EXPECT_EQ(filas[16].col[12], QStringLiteral("<null>"));

    const auto otras = Filas(QStringLiteral("WHERE Usuario = 'PC-OTRA|ana'"));
    ASSERT_EQ(otras.size(), 1u);
    EXPECT_EQ(otras[0].encabezado, QStringLiteral("<null>"));
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(GeneradorImpresion, MonedaExtranjeraSinObservaciones) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("fc");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000102"), QStringLiteral("B"));
    const auto filas = FilasEstacion();
    // No header observation: a header row with "."; its one line in dollars; no footer
    // observation: no footer row.
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 IN"));
    EXPECT_EQ(filas[0].encabezado, QStringLiteral("."));
    EXPECT_EQ(filas[0].letras, QStringLiteral(" cien Dólares con 50/100"));
}

TEST_F(GeneradorImpresion, ConservarFilasYTareaSola) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    GeneraAuxiliarComprobantes(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"),
                               QStringLiteral("0"), 3, {}, {}, {}, {}, {}, {}, {}, true);
    // Both sets stay; the second has no dispatch row, its text being there already.
    EXPECT_EQ(Tipos(FilasEstacion()),
              QStringLiteral("_ 3 M 3 TA 3 M 3 IN XX IN ZZ 3 M 3 OC OC _ _ 3 M 3 TA 3 M 3 IN IN ZZ 3 M 3 OC OC _"));

    // One task: no header, other concepts or footer; the earlier rows go, and the
    // amount in words is still stamped.
    gBaseDatos->gCnn->Execute("UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = NULL");
    GeneraAuxiliarComprobantes(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"),
                               QStringLiteral("0"), 3, {}, {}, {}, {}, {}, {}, QStringLiteral("CORTE"), false);
    for (const Fila& f : FilasEstacion()) {
        EXPECT_NE(f.tipo, QStringLiteral("OC"));
        EXPECT_NE(f.tipo, QString());
        EXPECT_EQ(f.letras, QStringLiteral(" cincuenta y tres mil novecientos sesenta y seis Pesos con 00/100"));
    }
}

TEST_F(GeneradorImpresion, PendientesDeLaNotaDePedido) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("RM");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000060"), QStringLiteral("X"));
    auto filas = FilasEstacion();
    // Its own item; of the order note's lines the delivered one (the gloves) is
    // left out, with no gap.
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 IN 3 M 3 IN IN"));
    EXPECT_EQ(filas[6].seccion, QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparación)"));
    const Fila& cano = filas[8];
    EXPECT_EQ(cano.tc, QStringLiteral("RM  "));
    EXPECT_EQ(cano.id, QStringLiteral("000500000060X"));
    EXPECT_EQ(cano.col[1], QStringLiteral("CANO-PVC-110"));
    EXPECT_EQ(cano.col[4], QStringLiteral("0"));
    EXPECT_EQ(cano.cantidadOrigen, QStringLiteral("2.5"));
    EXPECT_EQ(cano.col[5], QStringLiteral("28435,00"));
    EXPECT_EQ(cano.col[7], QStringLiteral("23500,00"));
    EXPECT_EQ(cano.col[8], QStringLiteral("L1L2"));
    EXPECT_EQ(cano.col[9], QStringLiteral("S1S2"));
    const Fila& pintura = filas[9];
    EXPECT_EQ(pintura.col[2], QStringLiteral("Pintura látex 20 l (color blanco)"));
    EXPECT_EQ(pintura.col[6], QStringLiteral("1488300,00"));

    // A source type in lower case still counts; RETAIL with a trailing blank does not.
    gBaseDatos->gCnn->Execute("UPDATE V_MV_CPTE SET TCORIGEN = 'np' WHERE TC = 'RM' AND IDCOMPROBANTE = '000500000060X'");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000060"), QStringLiteral("X"));
    EXPECT_EQ(Tipos(FilasEstacion()), QStringLiteral("_ 3 M 3 IN 3 M 3 IN IN"));
    gBaseDatos->gCnn->Execute("UPDATE TA_CONFIGURACION SET VALOR = 'SI ' WHERE CLAVE = 'RETAIL'");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000060"), QStringLiteral("X"));
    EXPECT_EQ(Tipos(FilasEstacion()), QStringLiteral("_ 3 M 3 IN"));
}

TEST_F(GeneradorImpresion, BloqueDeTitulo) {
    Iniciar();
    if (HasFatalFailure()) return;
    struct Caso {
        int alto;
        const char* tipos;
    } casos[] = {
        {3, "3 M 3"}, {1, "M"}, {2, "3 M"}, {4, "3 3 M 3"}, {5, "3 3 M 3 3"}, {0, "M"}, {-1, "M"}, {-2, "3"}, {-7, "3"},
    };
    for (const Caso& k : casos) {
        gBaseDatos->gCnn->Execute("DELETE FROM AUX_MV_CPTE");
        impresion::ContextoComprobante c;
        c.clave = QStringLiteral("PC-PRUEBA|operador");
        c.tc = QStringLiteral("FC  ");
        c.sucursal = QStringLiteral("0005");
        c.numero = QStringLiteral("00000101");
        c.letra = QStringLiteral("A");
        c.idComplemento = QStringLiteral("0");
        c.altoTitulo = static_cast<int16_t>(k.alto);
        c.tituloSeccion = QStringLiteral("Título de 'prueba'");
        impresion::EscribirBloqueTitulo(c);
        const auto filas = FilasEstacion();
        EXPECT_EQ(Tipos(filas), QString::fromLatin1(k.tipos)) << "alto " << k.alto;
        for (const Fila& f : filas) {
            if (f.tipo == QLatin1String("M")) {
                EXPECT_EQ(f.seccion, QStringLiteral("Título de 'prueba'"));
            }
        }
    }
}

TEST_F(GeneradorImpresion, SeleccionDeComprobantes) {
    Iniciar();
    if (HasFatalFailure()) return;
    auto id = [](const QString& tc, const QString& comprobante) {
        ado::RecordsetPtr rs = gBaseDatos->gCnn->Execute(
            QStringLiteral("SELECT ID FROM V_MV_CPTE WHERE TC = '%1' AND IDCOMPROBANTE = '%2'").arg(tc, comprobante));
        return rs->Value(QStringLiteral("ID")).toString();
    };
    const QString fc101 = id("FC", "000500000101A"), fc102 = id("FC", "000500000102B"),
                  rm60 = id("RM", "000500000060X");
    struct Caso {
        const char* nombre;
        QString tc, suc, num, letra, comp, sucH, numH, letraH, compH, listaId, listaIdCpte;
        QString tcDevuelto;
        QStringList comprobantes;  // "TC|IdComprobante" of the header rows, in order
    } casos[] = {
        {"uno", "FC", "0005", "00000101", "A", "0", "", "", "", "", "", "", "FC  ", {"FC  |000500000101A"}},
        {"rango", "FC", "0005", "00000101", "A", "0", "0005", "00000102", "B", "0", "", "", "FC  ",
         {"FC  |000500000101A", "FC  |000500000102B"}},
        {"rango vacío por arriba de su complemento", "FC", "0005", "00000101", "A", "1", "", "", "", "", "", "",
         "FC  ", {}},
        {"lista de id", "FC", "", "", "", "", "", "", "", "", fc101 + " , " + fc102 + "," + rm60, "", "FC  ",
         {"FC  |000500000101A", "FC  |000500000102B"}},
        {"Todo con id de dos tipos", "TODO", "", "", "", "", "", "", "", "", rm60 + "," + fc101, "", "FC  ",
         {"FC  |000500000101A", "RM  |000500000060X"}},
        {"lista de comprobantes", "FC", "", "", "", "0", "", "", "", "", "", "'000500000102B', '000500000101A'",
         "FC  ", {"FC  |000500000101A", "FC  |000500000102B"}},
    };
    for (const Caso& k : casos) {
        gBaseDatos->gCnn->Execute("DELETE FROM AUX_MV_CPTE");
        QString tc = k.tc;
        GeneraAuxiliarComprobantes(tc, k.suc, k.num, k.letra, k.comp, 3, k.sucH, k.numH, k.letraH, k.compH,
                                   k.listaId, k.listaIdCpte, QString(), false);
        QStringList hechos;
        for (const Fila& f : FilasEstacion())
            if (f.tipo.isEmpty() && f.pie == QLatin1String("<null>")) hechos << f.tc + "|" + f.id;
        hechos.sort();
        EXPECT_EQ(hechos, k.comprobantes) << k.nombre;
        EXPECT_EQ(tc, k.tcDevuelto) << k.nombre;
    }
    // Both ends empty: every voucher of the type from the complement on.
    gBaseDatos->gCnn->Execute("DELETE FROM AUX_MV_CPTE");
    QString tc = QStringLiteral("RM");
    GeneraAuxiliarComprobantes(tc, "", "", "", "0", 3, "", "", "", "", "", "", "", false);
    QStringList hechos;
    for (const Fila& f : FilasEstacion())
        if (f.tipo.isEmpty()) hechos << f.id;
    EXPECT_TRUE(hechos.contains("000100000020X"));
    EXPECT_TRUE(hechos.contains("000500000060X"));
}

TEST_F(GeneradorImpresion, ListasMalFormadasSeRechazan) {
    Iniciar();
    if (HasFatalFailure()) return;
    struct Caso {
        const char* nombre;
        QString tc, comp, listaId, listaIdCpte;
    } casos[] = {
        {"id que no es número", "FC", "0", "1) OR (1=1", ""},
        {"id vacío en la lista", "Todo", "0", "1,,2", ""},
        {"comprobante que cierra la lista", "FC", "0", "", "'000500000101A') OR ('1'='1"},
        {"apóstrofo sin cerrar", "FC", "0", "", "'000500000101A"},
        {"complemento vacío", "FC", "", "", ""},
        {"complemento que no es número", "FC", "0 OR 1=1", "", ""},
    };
    for (const Caso& k : casos) {
        QFile::remove(CarpetaTemporal() + QStringLiteral("QVERR.LOG"));
        gBaseDatos->gCnn->Execute("DELETE FROM AUX_MV_CPTE");
        gBaseDatos->gCnn->Execute("INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, Tipo) VALUES "
                                  "('PC-PRUEBA|operador', 'FC  ', '000100000012A', 'IN')");
        QString tc = k.tc;
        GeneraAuxiliarComprobantes(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"), k.comp,
                                   3, {}, {}, {}, {}, k.listaId, k.listaIdCpte, {}, false);
        // Refused before anything is deleted, and logged.
        EXPECT_EQ(Tipos(FilasEstacion()), QStringLiteral("IN")) << k.nombre;
        EXPECT_TRUE(Log().contains(QStringLiteral("Rutina: GeneraAuxiliarComprobantes Mensaje "))) << k.nombre;
    }
}

TEST_F(GeneradorImpresion, ApostrofosEnLaClaveYEnLasObservaciones) {
    plataforma::Entorno::FijarNombreComputadora(QStringLiteral("PC-D'ANGELO"));
    Iniciar();
    if (HasFatalFailure()) return;
    gBaseDatos->gCnn->Execute("INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION) "
                              "VALUES ('FC', '000500000102B', 0, 'PP', 'Pagar a O''Brien; '' --')");
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000102"), QStringLiteral("B"));
    const auto filas = Filas(QStringLiteral("WHERE Usuario = 'PC-D''ANGELO|operador'"));
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 IN _"));
    EXPECT_EQ(filas.back().pie, QStringLiteral("Pagar a O'Brien; ' --"));
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(GeneradorImpresion, FilaRechazadaSeSaltaYQuedaEnElRegistro) {
    Sqlite(QStringLiteral("CREATE TRIGGER T_RECHAZO BEFORE INSERT ON AUX_MV_CPTE "
                          "WHEN NEW.Columna2 = 'Descarga sin cargo' BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END"));
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    // The rejected line is missing; the rows after it are there.
    EXPECT_EQ(Tipos(FilasEstacion()), QStringLiteral("_ 3 M 3 TA 3 M 3 IN XX IN ZZ 3 M 3 OC _"));
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Rutina: GeneraAuxiliarComprobantes - OtrosConceptos Mensaje "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("fila rechazada"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" Respondió : Ignorar"))) << log.toStdString();
}

}  // namespace
