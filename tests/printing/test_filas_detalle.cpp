// Item, batch and dispatch, task and diary rows of the print data: the demo
// vouchers end to end, and the rules of each kind of row as tables of cases.
#include "platform/lib/vb.h"
#include "printing/prueba_impresion.h"

namespace {

class FilasDetalle : public PruebaImpresion {
protected:
    // A voucher of point of sale 0006 with what `columnas` / `valores` add.
    static void Comprobante(const QString& tc, const QString& id, const QString& columnas = QString(),
                            const QString& valores = QString()) {
        Sql(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, FECHA, IMPORTE%3) VALUES "
                           "('%1', '%2', 0, 'CLI001', '2024-03-15', 100%4)")
                .arg(tc, id, columnas.isEmpty() ? QString() : ", " + columnas,
                     valores.isEmpty() ? QString() : ", " + valores));
    }
    static void Insumo(const QString& tc, const QString& id, const QString& columnas, const QString& valores) {
        Sql(QStringLiteral("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, %3) VALUES ('%1', '%2', 0, %4)")
                .arg(tc, id, columnas, valores));
    }
    static void Tarea(const QString& tc, const QString& id, const QString& tarea, const QString& descripcion,
                      const QString& adicional, const QString& horas) {
        Sql(QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, "
                           "DESCRIPCIONADICIONAL, HORAS, VALORHORA, VALORHORA_S_IVA, TOTAL) VALUES ('%1', '%2', 0, "
                           "'%3', '%4', %5, %6, 1000, 826.45, 2000)")
                .arg(tc, id, tarea, descripcion, adicional, horas));
    }
    static QString Sin(const QString& t) { return vb::Trim(t); }
};

TEST_F(FilasDetalle, FacturaDeLaDemoCompleta) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    const auto filas = FilasEstacion();
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 TA 3 M 3 IN XX IN ZZ 3 M 3 OC OC _"));
    EXPECT_EQ(filas[2].seccion, QStringLiteral("Detalles de Tareas Realizadas"));
    EXPECT_EQ(filas[6].seccion, QStringLiteral("Insumos - Materiales Utilizados - Productos"));

    const FilaImpresion& tarea = filas[4];
    EXPECT_EQ(tarea.col[1], QStringLiteral("CORTE"));
    EXPECT_EQ(tarea.col[2], QStringLiteral("{\\rtf1\\ansi\\deff0 Corte a medida\r\n Medidas según plano del cliente"));
    EXPECT_EQ(tarea.col[3], QStringLiteral(" "));
    EXPECT_EQ(tarea.col[4], QStringLiteral("02:05"));
    EXPECT_EQ(tarea.col[5], QStringLiteral("3600,00"));
    EXPECT_EQ(tarea.col[6], QStringLiteral("7500,00"));
    EXPECT_EQ(tarea.col[7], QStringLiteral("3600,00"));

    const FilaImpresion& tornillo = filas[8];
    EXPECT_EQ(tornillo.col[1], QStringLiteral("TOR-M8X40"));
    EXPECT_EQ(tornillo.col[2], QStringLiteral("Tornillo hexagonal M8 x 40 mm (caja x 100)"));
    EXPECT_EQ(tornillo.col[3], QStringLiteral("CJ"));
    EXPECT_EQ(tornillo.col[4], QStringLiteral("2"));
    EXPECT_EQ(tornillo.col[5], QStringLiteral("12900,00"));
    EXPECT_EQ(tornillo.col[6], QStringLiteral("25800,00"));
    EXPECT_EQ(tornillo.col[7], QStringLiteral("12900,00"));
    // The batch with its dispatch details, fitted to 50 characters.
    EXPECT_EQ(tornillo.col[8],
              QStringLiteral("L2402-07 /Jorge Medina/Orig.Despacho de importación 24001IC04000123X").left(50));
    EXPECT_EQ(tornillo.col[9], QStringLiteral("2"));
    EXPECT_EQ(tornillo.col[17], QStringLiteral("21"));
    EXPECT_EQ(Sin(tornillo.col[16]), tornillo.col[2]);
    EXPECT_EQ(tornillo.pie, QStringLiteral("DS-8840"));
    EXPECT_EQ(filas[9].seccion, QStringLiteral("L2402-07 - Jorge Medina Orig.Despacho de importación 24001IC04000123X"));
    // An article without a supplier code.
    EXPECT_EQ(filas[10].pie, QString());
    EXPECT_EQ(filas[11].seccion, QStringLiteral("L2402-07"));
    for (const FilaImpresion& f : filas) {
        EXPECT_EQ(f.encabezado, QStringLiteral("Obra: Bv. Oroño 1200 - Encargado D'Angelo"));
        EXPECT_EQ(f.letras, QStringLiteral(" cincuenta y tres mil novecientos sesenta y seis Pesos con 00/100"));
    }
}

TEST_F(FilasDetalle, OrdenDeTrabajoYRemitoDeLaDemo) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("OT");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000070"), QStringLiteral("X"));
    auto filas = FilasEstacion();
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 TA TA 3 M 3 IN"));
    EXPECT_EQ(filas[2].seccion, QStringLiteral("Detalles de Tareas a Realizar"));
    EXPECT_EQ(filas[7].seccion, QStringLiteral("Insumos - Materiales a Utilizar - Productos"));
    EXPECT_EQ(filas[4].col[2], QStringLiteral("{\\rtf1\\ansi\\deff0 Pintura de portón\r\n Dos manos; cliente dijo 'sin apuro'"));
    EXPECT_EQ(filas[5].col[2], QStringLiteral("Limpieza final"));

    tc = QStringLiteral("RM");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000060"), QStringLiteral("X"));
    filas = FilasEstacion();
    // Its own item, then the pending lines of the order note it was made from.
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 IN 3 M 3 IN IN"));
    EXPECT_EQ(filas[4].col[1], QStringLiteral("GUANTE-VAQ"));
    EXPECT_EQ(filas[6].seccion, QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparación)"));
}

TEST_F(FilasDetalle, IvaDeLaProforma) {
    Iniciar();
    if (HasFatalFailure()) return;
    struct Caso {
        const char* nombre;
        const char* roba;       // RobaIvaProforma
        const char* condicion;  // CondicionIva of the voucher
        double importe, alicuota;
        const char *col5, *col6;
    } casos[] = {
        {"las cuatro condiciones", "SI", "1", 100, 21, "121,00", "242,00"},
        {"ajuste en minúsculas", "si", " 1 ", 100, 21, "121,00", "242,00"},
        {"importe con IVA", "SI", "1", 121, 21, "121,00", "200,00"},
        {"alícuota cero", "SI", "1", 100, 0, "100,00", "200,00"},
        {"otra condición de IVA", "SI", "5", 100, 21, "100,00", "200,00"},
        {"ajuste apagado", "NO", "1", 100, 21, "100,00", "200,00"},
        {"ajuste con blancos", "SI ", "1", 100, 21, "100,00", "200,00"},
    };
    Sql("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('Impresion', 'RobaIvaProforma', 'SI')");
    int n = 0;
    for (const Caso& k : casos) {
        const QString id = QStringLiteral("0006%1X").arg(++n, 8, 10, QChar('0'));
        Comprobante("FP", id, "CONDICIONIVA", QStringLiteral("'%1'").arg(k.condicion));
        Insumo("FP", id, "IDARTICULO, DESCRIPCION, CANTIDAD, IMPORTE, IMPORTE_S_IVA, ALICIVA, TOTAL",
               QStringLiteral("'X', 'Artículo', 1, %1, 100, %2, 200").arg(k.importe).arg(k.alicuota));
        Sql(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'RobaIvaProforma'").arg(k.roba));
        QString tc = QStringLiteral("FP");
        Generar(tc, id.left(4), id.mid(4, 8), id.right(1));
        const auto in = DeTipo(FilasEstacion(), "IN");
        ASSERT_EQ(in.size(), 1u) << k.nombre;
        EXPECT_EQ(in[0].col[5], QString::fromLatin1(k.col5)) << k.nombre;
        EXPECT_EQ(in[0].col[6], QString::fromLatin1(k.col6)) << k.nombre;
        EXPECT_EQ(in[0].col[7], QStringLiteral("100,00")) << k.nombre;
    }
}

TEST_F(FilasDetalle, Maderera) {
    Iniciar();
    if (HasFatalFailure()) return;
    const QString id = QStringLiteral("000600000001A");
    Comprobante("FC", id);
    Insumo("FC", id, "IDARTICULO, DESCRIPCION, CANTIDAD, IMPORTE, IMPORTE_S_IVA, ALICIVA, TOTAL, UD_PR, IMPORTE_UD",
           "'TOR-M8X40', 'Tabla de pino 1''x6''', 3, 10, 10, 10.5, 30, 2.5, 4.25");
    for (bool maderera : {true, false}) {
        gMaderera = maderera;
        QString tc = QStringLiteral("FC");
        Generar(tc, QStringLiteral("0006"), QStringLiteral("00000001"), QStringLiteral("A"));
        const auto in = DeTipo(FilasEstacion(), "IN");
        ASSERT_EQ(in.size(), 1u);
        EXPECT_EQ(in[0].col[2], QStringLiteral("Tabla de pino 1x6"));
        if (maderera) {
            EXPECT_EQ(in[0].col[16], QStringLiteral("2,5"));
            EXPECT_EQ(in[0].col[17], QStringLiteral("4.25"));
            EXPECT_EQ(in[0].pie, QStringLiteral("<null>"));
        } else {
            EXPECT_EQ(Sin(in[0].col[16]), QStringLiteral("Tabla de pino 1x6"));
            EXPECT_EQ(in[0].col[17], QStringLiteral("10.5"));
            EXPECT_EQ(in[0].pie, QStringLiteral("DS-8840"));
        }
    }
}

TEST_F(FilasDetalle, LotesYDespachos) {
    Iniciar();
    if (HasFatalFailure()) return;
    Sql("INSERT INTO STK_DESPACHOS (NroLote, ControladoPor, Descripcion) VALUES ('A1', 'JP', 'ORIGEN X')");
    const QString largo = QString(60, QLatin1Char('L'));
    const QString id = QStringLiteral("000600000001A");
    Comprobante("FC", id);
    struct Item {
        const char* lote;
        const char* serie;
        const char* columna8;
    } items[] = {
        {"A1|B2|C3", "5|0|2", "A1 C3"},  // two batches: no dispatch row matches
        {"A1", "3", "A1 /JP/Orig.ORIGEN X"},
        {"A1", "3", "A1 /JP/Orig.ORIGEN X"},
        {"A1", "", "A1"},  // nothing qualifies: the lot as it is, the dispatch row still looked up
        {"|", "", "|"},
        {nullptr, "1", ""},  // the long lot below
    };
    for (const Item& i : items)
        Insumo("FC", id, "IDARTICULO, DESCRIPCION, NRO_LOTE, NRO_SERIE",
               QStringLiteral("'X', 'Artículo', '%1', '%2'").arg(i.lote ? QString::fromLatin1(i.lote) : largo,
                                                                 QString::fromLatin1(i.serie)));
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0006"), QStringLiteral("00000001"), QStringLiteral("A"));
    const auto filas = FilasEstacion();
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 IN IN XX IN IN IN IN ZZ"));
    const auto in = DeTipo(filas, "IN");
    for (size_t k = 0; k + 1 < in.size(); ++k) {
        EXPECT_EQ(Sin(in[k].col[8]), QString::fromLatin1(items[k].columna8)) << k;
        EXPECT_EQ(in[k].col[8].size(), 50) << k;
    }
    EXPECT_EQ(in.back().col[8], largo.left(50));
    EXPECT_EQ(DeTipo(filas, "XX")[0].seccion, QStringLiteral("A1 - JP Orig.ORIGEN X"));
    // The pieces in item order; an empty piece adds its blank; a long one is cut to 50.
    EXPECT_EQ(DeTipo(filas, "ZZ")[0].seccion, QStringLiteral("A1 C3 A1 A1   ") + largo.left(50));

    // A credit note lists every batch of the line, qualified or not, without bars.
    const QString nc = QStringLiteral("000600000002A");
    Comprobante("NC", nc);
    Insumo("NC", nc, "IDARTICULO, DESCRIPCION, NRO_LOTE, NRO_SERIE", "'X', 'Artículo', 'A1|B2', '1|0'");
    tc = QStringLiteral("NC");
    Generar(tc, QStringLiteral("0006"), QStringLiteral("00000002"), QStringLiteral("A"));
    EXPECT_EQ(DeTipo(FilasEstacion(), "ZZ")[0].seccion, QStringLiteral("A1B2"));

    // No qualified batch anywhere: no summary row.
    const QString sin = QStringLiteral("000600000003A");
    Comprobante("FC", sin);
    Insumo("FC", sin, "IDARTICULO, DESCRIPCION, NRO_LOTE, NRO_SERIE", "'X', 'Artículo', 'Z9', '0'");
    tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0006"), QStringLiteral("00000003"), QStringLiteral("A"));
    EXPECT_EQ(Tipos(FilasEstacion()), QStringLiteral("_ 3 M 3 IN"));
}

// The dispatch row of a batch stored with blanks around its number is found (both
// sides of the comparison trimmed), and the batch travels as an escaped literal.
TEST_F(FilasDetalle, LoteGuardadoConBlancosEnLosDespachos) {
    Iniciar();
    if (HasFatalFailure()) return;
    Sql("INSERT INTO STK_DESPACHOS (NroLote, ControladoPor, Descripcion) VALUES (' A1', 'JP', 'ORIGEN X')");
    Sql("INSERT INTO STK_DESPACHOS (NroLote, ControladoPor, Descripcion) VALUES ('  O''7  ', 'LS', 'ORIGEN Z')");
    // A tab is no blank: a batch stored with one is another batch.
    Sql("INSERT INTO STK_DESPACHOS (NroLote, ControladoPor, Descripcion) VALUES ('\tT1', 'TT', 'ORIGEN T')");
    const QString id = QStringLiteral("000600000004A");
    Comprobante("FC", id);
    Insumo("FC", id, "IDARTICULO, DESCRIPCION, NRO_LOTE, NRO_SERIE", "'X', 'Artículo', 'A1', '3'");
    Insumo("FC", id, "IDARTICULO, DESCRIPCION, NRO_LOTE, NRO_SERIE", "'X', 'Artículo', 'O''7', '1'");
    Insumo("FC", id, "IDARTICULO, DESCRIPCION, NRO_LOTE, NRO_SERIE", "'X', 'Artículo', 'T1', '1'");
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0006"), QStringLiteral("00000004"), QStringLiteral("A"));
    const auto filas = FilasEstacion();
    ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 IN XX IN XX IN ZZ"));
    const auto in = DeTipo(filas, "IN");
    const auto xx = DeTipo(filas, "XX");
    // The controller and the origin on the item row, and the dispatch row.
    EXPECT_EQ(Sin(in[0].col[8]), QStringLiteral("A1 /JP/Orig.ORIGEN X"));
    EXPECT_EQ(xx[0].seccion, QStringLiteral("A1 - JP Orig.ORIGEN X"));
    EXPECT_TRUE(Sin(in[1].col[8]).endsWith(QStringLiteral("/LS/Orig.ORIGEN Z"))) << Sin(in[1].col[8]).toStdString();
    EXPECT_TRUE(xx[1].seccion.endsWith(QStringLiteral(" - LS Orig.ORIGEN Z"))) << xx[1].seccion.toStdString();
    EXPECT_EQ(Sin(in[2].col[8]), QStringLiteral("T1"));
}

TEST_F(FilasDetalle, TitulosYDuracionesDeTareas) {
    Iniciar();
    if (HasFatalFailure()) return;
    struct Caso {
        const char* tc;
        const char* horas;
        const char* separador;    // SeparadorHora
        const char* noImportes;   // NoMostrarImportesEnOT
        const char* titulo;
        const char* duracion;
    } casos[] = {
        {"PR", "125", " ", "NO", "Detalles de Tareas a Realizar", "02:05"},
        {"ot", "0", " ", "NO", "Detalles de Tareas a Realizar", "00:00"},
        {"FC", "90", ".", "NO", "Detalles de Tareas Realizadas", "1.50"},
        {"RM", "125", ":", "NO", "Detalles de Tareas Realizadas", "02:05"},
        {"OT", "125", " ", "si        ", "Detalles de Tareas a Realizar", "      "},
        {"OT", "125", " ", "SI", "Detalles de Tareas a Realizar", "02:05"},
        // A task without a duration took no time.
        {"FC", "NULL", " ", "NO", "Detalles de Tareas Realizadas", "00:00"},
        {"FC", "NULL", ".", "NO", "Detalles de Tareas Realizadas", ".00"},
    };
    Sql("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('General', 'SeparadorHora', ' ')");
    Sql("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('General', 'NoMostrarImportesEnOT', 'NO')");
    int n = 0;
    for (const Caso& k : casos) {
        const QString id = QStringLiteral("0006%1X").arg(++n, 8, 10, QChar('0'));
        Comprobante(k.tc, id);
        Tarea(k.tc, id, "T1", "Tarea", "NULL", k.horas);
        Sql(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'SeparadorHora'").arg(k.separador));
        Sql(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'NoMostrarImportesEnOT'")
                .arg(k.noImportes));
        QString tc = QString::fromLatin1(k.tc);
        Generar(tc, id.left(4), id.mid(4, 8), id.right(1));
        const auto filas = FilasEstacion();
        ASSERT_EQ(Tipos(filas), QStringLiteral("_ 3 M 3 TA")) << k.tc;
        EXPECT_EQ(filas[2].seccion, QString::fromUtf8(k.titulo)) << k.tc;
        EXPECT_EQ(filas[4].col[4], QString::fromLatin1(k.duracion)) << k.tc << " " << k.horas;
        EXPECT_EQ(filas[4].col[5], QStringLiteral("1000,00")) << k.tc;
    }
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(FilasDetalle, TextosDeTareasYDiarios) {
    Iniciar();
    if (HasFatalFailure()) return;
    const QString id = QStringLiteral("000600000001X");
    Comprobante("OT", id);
    Tarea("OT", id, "T1", "Pintar", "'Dijo: ''urgente'' '", "60");
    Tarea("OT", id, "T2", "Lijar", "'   '", "30");
    Tarea("OT", id, "T3", "Limpiar", "'" + QString(QChar(1)) + "'", "30");
    Sql("INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, OBSERVACIONES, MINUTOS) "
        "VALUES ('OT', '000600000001X', 0, 'D''1', 'Visita', 'Llegó a las 9 ''tarde''', 45), "
        "('OT', '000600000001X', 0, 'D''1', 'Visita 2', 'Sin novedad ''ok''', 125), "
        "('OT', '000600000001X', 0, 'OTRA', 'Otra', NULL, 5)");
    QString tc = QStringLiteral("OT");
    Generar(tc, QStringLiteral("0006"), QStringLiteral("00000001"), QStringLiteral("X"));
    auto ta = DeTipo(FilasEstacion(), "TA");
    ASSERT_EQ(ta.size(), 3u);
    EXPECT_EQ(ta[0].col[2], QStringLiteral("{\\rtf1\\ansi\\deff0 Pintar\r\n Dijo: 'urgente' "));
    EXPECT_EQ(ta[1].col[2], QStringLiteral("Lijar"));
    EXPECT_EQ(ta[2].col[2], QStringLiteral("Limpiar"));

    // One task with a task row: only that row, no diary entries.
    GeneraAuxiliarComprobantes(tc, "0006", "00000001", "X", "0", 3, {}, {}, {}, {}, {}, {}, "T2", false);
    EXPECT_EQ(Tipos(FilasEstacion()), QStringLiteral("3 M 3 TA"));

    // One task without task rows: its diary entries, each with its own text.
    GeneraAuxiliarComprobantes(tc, "0006", "00000001", "X", "0", 3, {}, {}, {}, {}, {}, {}, "D'1", false);
    auto filas = FilasEstacion();
    ASSERT_EQ(Tipos(filas), QStringLiteral("3 M 3 TA TA"));
    EXPECT_EQ(filas[3].col[1], QStringLiteral("D'1"));
    EXPECT_EQ(filas[3].col[2], QStringLiteral("{\\rtf1\\ansi\\deff0 Visita\r\n Llegó a las 9 'tarde'"));
    EXPECT_EQ(filas[4].col[2], QStringLiteral("{\\rtf1\\ansi\\deff0 Visita 2\r\n Sin novedad 'ok'"));
    EXPECT_EQ(filas[3].col[4], QStringLiteral("00:45"));
    EXPECT_EQ(filas[4].col[4], QStringLiteral("02:05"));
    for (int i = 5; i <= 7; ++i) EXPECT_EQ(filas[3].col[i], QStringLiteral("0"));
    // Neither task rows nor diary entries: the title block alone.
    GeneraAuxiliarComprobantes(tc, "0006", "00000001", "X", "0", 3, {}, {}, {}, {}, {}, {}, "NADA", false);
    EXPECT_EQ(Tipos(FilasEstacion()), QStringLiteral("3 M 3"));
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(FilasDetalle, ItemRechazadoAvisaYSigue) {
    Sqlite(QStringLiteral("CREATE TRIGGER T_RECHAZO BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.Columna1 = 'X-MALO' "
                          "BEGIN SELECT RAISE(ABORT, 'artículo rechazado'); END"));
    Iniciar();
    if (HasFatalFailure()) return;
    admiteCuadros_ = true;
    const QString id = QStringLiteral("000600000001A");
    Comprobante("FC", id);
    for (const char* art : {"X-1", "X-MALO", "X-3"})
        Insumo("FC", id, "IDARTICULO, DESCRIPCION", QStringLiteral("'%1', 'Artículo'").arg(art));
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0006"), QStringLiteral("00000001"), QStringLiteral("A"));
    const auto in = DeTipo(FilasEstacion(), "IN");
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].col[1], QStringLiteral("X-1"));
    EXPECT_EQ(in[1].col[1], QStringLiteral("X-3"));
    const auto cuadros = (*guion_)->mensajes();
    ASSERT_EQ(cuadros.size(), 1u);
    EXPECT_TRUE(cuadros[0].texto.contains(QStringLiteral("artículo rechazado"))) << cuadros[0].texto.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("GeneraAuxiliarComprobantes - Insumos")));
}

TEST_F(FilasDetalle, TareaSolaNoEscribeInsumos) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    GeneraAuxiliarComprobantes(tc, "0005", "00000101", "A", "0", 3, {}, {}, {}, {}, {}, {}, "CORTE", false);
    EXPECT_EQ(Tipos(FilasEstacion()), QStringLiteral("3 M 3 TA"));
}

}  // namespace
