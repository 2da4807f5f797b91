// The rows of the voucher lookup list: cells kept whole whatever their length, values
// written when shown, rows reaching the views in batches, and sorting as the list's
// header click sorts (ordinal texts, equal texts in their former order).
#include "lookup/ModeloComprobantes.h"

#include <QDate>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

namespace {

QString Numero(const QVariant& v) { return QStringLiteral("n") + QString::number(v.toDouble()); }
QString Fecha(const QVariant& v) { return v.toDate().toString(QStringLiteral("dd/MM/yy")); }

using Celda = ModeloComprobantes::Celda;

QStringList Fila(const ModeloComprobantes& m, int fila) {
    QStringList c;
    for (int k = 0; k < m.columnCount(); ++k) c << m.index(fila, k).data().toString();
    return c;
}

}  // namespace

TEST(ModeloComprobantes, CeldasEnterasYValoresEscritosAlMostrarse) {
    ModeloComprobantes m;
    m.FijarEncabezados({"A", "B", "C", "D", "E", "F"});
    const QString larga(300000, u'x');  // longer than a block of texts
    struct Caso {
        ModeloComprobantes::Celdas celdas;
        int icono;
        QStringList texto;
    };
    const Caso casos[] = {
        {{QStringLiteral("uno"), QString(), QStringLiteral("Oroño")}, 3, {"uno", "", "Oroño", "", "", ""}},
        {{larga, QStringLiteral("b")}, 0, {larga, "b", "", "", "", ""}},
        // Three values: two kept as read, the third written at once; a text value is written at once.
        {{Celda::Diferida(1.5, &Numero), Celda::Diferida(QDate(2024, 3, 5), &Fecha), Celda::Diferida(2.0, &Numero),
          Celda::Diferida(QStringLiteral("7"), &Numero), QStringLiteral("z"), QString()},
         11,
         {"n1.5", "05/03/24", "n2", "n7", "z", ""}},
        {{QStringLiteral("último")}, 0, {"último", "", "", "", "", ""}},
    };
    for (const Caso& c : casos) m.AgregarFila(c.icono, c.celdas);
    EXPECT_EQ(m.rowCount(), 0);  // not yet told to the views
    EXPECT_EQ(m.Filas(), 4);
    m.Publicar();
    ASSERT_EQ(m.rowCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Fila(m, i), casos[i].texto);
        EXPECT_EQ(m.index(i, 0).data(Qt::UserRole).toInt(), casos[i].icono);
        EXPECT_FALSE(m.index(i, 0).data(Qt::CheckStateRole).isValid());
    }
    m.FijarCasillas(true);
    EXPECT_TRUE(m.setData(m.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(m.setData(m.index(2, 1), QStringLiteral("editado"), Qt::EditRole));
    EXPECT_TRUE(m.Marcada(2));
    EXPECT_FALSE(m.Marcada(1));
    m.LimpiarFilas();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 6);
}

TEST(ModeloComprobantes, OrdenarComoElClicEnElEncabezado) {
    ModeloComprobantes m;
    m.FijarEncabezados({"FECHA", "COMPROBANTE"});
    const struct {
        QDate fecha;
        const char* numero;
    } filas[] = {{{2024, 3, 5}, "b"}, {{2023, 1, 9}, "B"}, {{2024, 3, 5}, "a"}, {{2022, 12, 31}, "b"}, {{2024, 1, 2}, "á"}};
    for (const auto& f : filas) m.AgregarFila(0, {Celda::Diferida(f.fecha, &Fecha), QString::fromUtf8(f.numero)});
    m.Publicar();
    const QPersistentModelIndex elegida = m.index(4, 1);  // "á" follows its row
    auto columna = [&](int c) {
        QStringList l;
        for (int i = 0; i < m.rowCount(); ++i) l << m.index(i, c).data().toString();
        return l;
    };
    m.Ordenar(1, Qt::AscendingOrder);
    EXPECT_EQ(columna(1), QStringList({"B", "a", "b", "b", "á"}));
    EXPECT_EQ(columna(0), QStringList({"09/01/23", "05/03/24", "05/03/24", "31/12/22", "02/01/24"}));  // equal texts keep their order
    EXPECT_EQ(elegida.row(), 4);
    m.Ordenar(1, Qt::DescendingOrder);
    EXPECT_EQ(columna(1), QStringList({"á", "b", "b", "a", "B"}));
    EXPECT_EQ(columna(0).at(1), "05/03/24");  // the equal "b" rows still in their order
    EXPECT_EQ(elegida.row(), 0);
    // On the dates as shown (dd/mm/yy), not on the dates.
    m.Ordenar(0, Qt::AscendingOrder);
    EXPECT_EQ(columna(0), QStringList({"02/01/24", "05/03/24", "05/03/24", "09/01/23", "31/12/22"}));
    EXPECT_EQ(elegida.row(), 0);
}

// Rows written cell by cell in pieces: a row that outgrows its block moves whole to a
// new one, and a row begun again or cut short by the rows being removed leaves nothing.
TEST(ModeloComprobantes, FilasEscritasPorPartes) {
    ModeloComprobantes m;
    m.FijarEncabezados({"A", "B", "C"});
    const QString pieza(50000, u'p');  // three of them outgrow a block of texts
    m.EmpezarFila(1);
    m.Escribir(u"descartada");
    m.EmpezarFila(2);  // begun again: the first is gone
    m.Escribir(u"uno");
    m.Escribir(u" ");
    m.Escribir(u"dos");
    m.CerrarCelda();
    m.Diferir(QDate(2024, 3, 5), &Fecha);
    m.CerrarCelda();
    m.Escribir(u"ñ");
    m.TerminarFila();  // the cell left open ends with the row
    for (int k = 0; k < 3; ++k) {
        m.EmpezarFila(0);
        m.Escribir(pieza);
        m.CerrarCelda();
        m.Escribir(pieza);
        m.Escribir(u"!");
        m.CerrarCelda();
        m.TerminarFila();
    }
    m.EmpezarFila(0);
    m.Escribir(u"cortada");
    m.Publicar();
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(Fila(m, 0), QStringList({"uno dos", "05/03/24", "ñ"}));
    EXPECT_EQ(m.Icono(0), 2);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Fila(m, i), QStringList({pieza, pieza + "!", ""})) << i;

    m.LimpiarFilas(true);  // the rows go while one is being written
    m.TerminarFila();
    m.Escribir(u"suelta");
    m.CerrarCelda();
    EXPECT_EQ(m.Filas(), 0);
    m.AgregarFila(0, {QStringLiteral("nueva")});
    m.Publicar();
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(Fila(m, 0), QStringList({"nueva", "", ""}));
}

// A cell left empty while its row is written and given once the row is ended: the
// text given shows and sorts as any cell, also when it comes while the next row is
// being written and the two outgrow their block. Rows not yet shown can be taken out;
// rows shown cannot, nor have their cells given.
TEST(ModeloComprobantes, CeldasDadasDespuesDeLaFila) {
    ModeloComprobantes m;
    m.FijarEncabezados({"A", "B", "C"});
    const QString pieza(70000, u'p');  // two of them outgrow a block of texts
    auto dejada = [&](const QString& a, const QString& c) {
        m.EmpezarFila(0);
        m.Escribir(a);
        m.CerrarCelda();
        m.DejarCelda();
        m.Escribir(c);
        m.TerminarFila();
    };
    dejada(QStringLiteral("b"), QStringLiteral("fin1"));
    dejada(QStringLiteral("a"), QStringLiteral("fin2"));
    m.Completar(1, u"zeta");
    m.EmpezarFila(0);  // the next row in the making, when the first's cell comes
    m.Escribir(pieza);
    m.Completar(0, pieza);
    m.Escribir(u"!");
    m.CerrarCelda();
    m.DejarCelda();
    m.TerminarFila();
    dejada(QStringLiteral("quitada"), QString());
    dejada(QStringLiteral("c"), QString());  // its cell never given: empty
    m.QuitarFilas(3, 1);
    m.Publicar();
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(Fila(m, 0), QStringList({"b", pieza, "fin1"}));
    EXPECT_EQ(Fila(m, 1), QStringList({"a", "zeta", "fin2"}));
    EXPECT_EQ(Fila(m, 2), QStringList({pieza + "!", "", ""}));
    EXPECT_EQ(Fila(m, 3), QStringList({"c", "", ""}));
    m.Completar(3, u"tarde");  // shown already
    m.QuitarFilas(0, 1);
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(Fila(m, 3), QStringList({"c", "", ""}));
    m.Ordenar(1, Qt::DescendingOrder);
    auto columna = [&](int c) {
        QStringList l;
        for (int i = 0; i < m.rowCount(); ++i) l << m.index(i, c).data().toString().left(4);
        return l;
    };
    EXPECT_EQ(columna(1), QStringList({"zeta", "pppp", "", ""}));
    EXPECT_EQ(columna(0), QStringList({"a", "b", "pppp", "c"}));
}

// A list of more rows than one block of rows holds: rows taken out across the end of a
// block, the rows after them moved up, the sort over every block, and a new fill into
// the kept memory that holds fewer rows.
TEST(ModeloComprobantes, FilasDeVariosBloques) {
    ModeloComprobantes m;
    m.FijarEncabezados({"A", "B"});
    auto llenar = [&](int n) {
        for (int i = 0; i < n; ++i) {
            m.EmpezarFila(i % 3);
            m.Escribir(QString::number(i));
            m.CerrarCelda();
            m.Diferir(QVariant(static_cast<double>(i)), &Numero);
            m.TerminarFila();
        }
    };
    llenar(10000);
    m.QuitarFilas(4090, 10);  // rows 4090 to 4099: 4100 comes to 4090
    m.Publicar();
    ASSERT_EQ(m.rowCount(), 9990);
    EXPECT_EQ(Fila(m, 4089), QStringList({"4089", "n4089"}));
    EXPECT_EQ(Fila(m, 4090), QStringList({"4100", "n4100"}));
    EXPECT_EQ(Fila(m, 9989), QStringList({"9999", "n9999"}));
    EXPECT_EQ(m.Icono(4090), 4100 % 3);
    m.Marcar(8200, true);
    m.Ordenar(0, Qt::DescendingOrder);  // texts: "9999" first, "0" last
    EXPECT_EQ(Fila(m, 0), QStringList({"9999", "n9999"}));
    EXPECT_EQ(Fila(m, 9989), QStringList({"0", "n0"}));
    int marcadas = 0;
    for (int i = 0; i < m.rowCount(); ++i)
        if (m.Marcada(i)) {
            ++marcadas;
            EXPECT_EQ(m.Texto(i, 0), QStringLiteral("8210"));
        }
    EXPECT_EQ(marcadas, 1);
    m.LimpiarFilas(true);
    llenar(5000);
    m.Publicar();
    ASSERT_EQ(m.rowCount(), 5000);
    EXPECT_EQ(Fila(m, 4999), QStringList({"4999", "n4999"}));
    EXPECT_FALSE(m.Marcada(4100));
}
