// The controller's tree route and the tree window it drives: the tree by code
// prefix, the pick checked against its table, check boxes, cancel, search, F5.
#include "prueba_consultas.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using prueba_consultas::PruebaConsultas;

namespace {

// Adds the table TA_ARBOL to the demo database and gives each test a one-call tree lookup whose
// loaded window is driven by a callback. The callback runs inside the recording show step, while
// the controller is still inside its call.
class Arbol : public PruebaConsultas {
protected:
    void SetUp() override {
        PruebaConsultas::SetUp();
        // The table is created and filled before Iniciar, so the program opens a database that
        // already has it.
        Ejecutar(QStringLiteral("CREATE TABLE TA_ARBOL (CODIGO varchar(10), DESCRIPCION varchar(50))"));
        // Each row's description is D followed by its code, so '10' becomes 'D10'. The codes mix
        // prefixes (1, 10, 100, 11) and letter case (AB, abc) to exercise parent finding.
        for (const char* c : {"1", "10", "100", "11", "2", "AB", "abc"})
            Ejecutar(QStringLiteral("INSERT INTO TA_ARBOL (CODIGO, DESCRIPCION) VALUES ('") + QLatin1String(c) +
                     QStringLiteral("', 'D") + QLatin1String(c) + QStringLiteral("')"));
        // Starting the program last also writes the mask file and sets up gConsultas on the demo
        // database.
        Iniciar();
    }
    // A tree lookup on `sql`; `accion` drives the loaded window.
    void ConsultarArbol(const QString& sql, const QString& campo, bool checks,
                        std::function<void(Lib_FrmCons3Tree&)> accion) {
        // The show step set up in the fixture calls this action with the loaded tree window and
        // then records what it was handed.
        accionArbol = std::move(accion);
        // These are set on the controller before every call because the tests check that the
        // lookup clears both Checks and CampoDevuelto afterwards.
        gConsultas->CampoDevuelto = campo;
        gConsultas->Checks = checks;
        std::optional<QStringList> cmps;
        QString campoBusqueda, where;
        // With these arguments the controller takes the tree route, which the recorded entry shows
        // as arbol being true. The call returns only after the action has accepted, cancelled or
        // closed the window.
        gConsultas->ConsultaSearch(sql, cmps, QString(), campoBusqueda, where, QString(), true, QString());
    }
    // Node keys are "A" followed by the code, and "A" alone is the root.
    static QString Padre(Lib_FrmCons3Tree& v, const QString& clave) {
        QTreeWidgetItem* n = v.Nodo(clave);
        // Returns empty for a missing node and for the root, since neither has a parent.
        return n && n->parent() ? v.ClaveNodo(n->parent()) : QString();
    }
};

}  // namespace

TEST_F(Arbol, ArbolPorPrefijoDeCodigo) {
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL"), QStringLiteral("CODIGO"), false,
                   [](Lib_FrmCons3Tree& v) {
                       // Eight nodes: the root plus the seven rows.
                       EXPECT_EQ(v.CantidadNodos(), 8);
                       // abc hangs under AB, so the parent match ignores case, and 100 sits under
                       // 10 rather than directly under 1.
                       const std::pair<const char*, const char*> padres[] = {
                           {"A1", "A"}, {"A10", "A1"}, {"A100", "A10"}, {"A11", "A1"},
                           {"A2", "A"}, {"AAB", "A"},  {"Aabc", "AAB"},
                       };
                       for (const auto& [hijo, padre] : padres) {
                           SCOPED_TRACE(hijo);
                           EXPECT_EQ(Padre(v, QString::fromLatin1(hijo)), QString::fromLatin1(padre));
                       }
                       // The root is labelled with the window title, and every other node shows
                       // code, " - " and description.
                       EXPECT_EQ(v.Nodo(QStringLiteral("A"))->text(0), QStringLiteral("Consulta..."));
                       EXPECT_EQ(v.Nodo(QStringLiteral("A10"))->text(0), QStringLiteral("10 - D10"));
                       // Cancel leaves nothing picked, as the checks after the call show.
                       v.Cancelar();
                   });
    ASSERT_EQ(entregados.size(), 1u);
    EXPECT_TRUE(entregados[0].arbol);
    EXPECT_EQ(entregados[0].sql, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL"));
    EXPECT_EQ(entregados[0].CampoDevuelto, QStringLiteral("CODIGO"));
    EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QString());
    EXPECT_FALSE(gConsultas->Valores.has_value());  // no collection after a cancel
    EXPECT_FALSE(FrmCons3TreeExiste());
    EXPECT_TRUE(guion->mensajes().empty());
}

// An accepted node's code is returned only if the table that matches its statement holds it.
TEST_F(Arbol, EleccionBuscadaEnSuTabla) {
    struct Caso {
        const char* sql;
        const char* campo;
        const char* nodo;
        const char* valor;
    };
    const Caso casos[] = {
        {"SELECT Codigo, Descripcion FROM MA_CUENTAS ORDER BY Codigo", "CODIGO", "A1110101", "1110101"},
        {"SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO", "codigo", "AVTA", "VTA"},
        {"SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES", "IDPOSICION", "A2", "2"},
        {"SELECT CODIGO, DESCRIPCION FROM TA_ARBOL", "CODIGO", "A100", ""},  // in neither table
        {"SELECT CODIGO, DESCRIPCION FROM TA_ARBOL", "CODIGO", "A", ""},     // the root
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        // Capturing by reference is safe because the action runs before ConsultarArbol returns.
        ConsultarArbol(QString::fromLatin1(c.sql), QString::fromLatin1(c.campo), false, [&](Lib_FrmCons3Tree& v) {
            v.Seleccionar(QString::fromLatin1(c.nodo));
            v.Aceptar();
            // Accepting hides the window.
            EXPECT_FALSE(v.isVisible());
        });
        EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QString::fromLatin1(c.valor));
        // The controller resets Checks and CampoDevuelto after each lookup, which is why
        // ConsultarArbol sets them again on every pass.
        EXPECT_FALSE(gConsultas->Checks);
        EXPECT_TRUE(gConsultas->CampoDevuelto.isEmpty());
    }
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Arbol, CasillasMarcadasBajanYSeDevuelven) {
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL"), QStringLiteral("CODIGO"), true,
                   [](Lib_FrmCons3Tree& v) {
                       EXPECT_TRUE(v.CheckBoxes);
                       // Checking A1 checks its whole subtree, including the grandchild A100, but
                       // not its sibling A2.
                       v.Nodo(QStringLiteral("A1"))->setCheckState(0, Qt::Checked);
                       EXPECT_EQ(v.Nodo(QStringLiteral("A100"))->checkState(0), Qt::Checked);
                       EXPECT_EQ(v.Nodo(QStringLiteral("A2"))->checkState(0), Qt::Unchecked);
                       // Checking AAB also checks Aabc beneath it.
                       v.Nodo(QStringLiteral("AAB"))->setCheckState(0, Qt::Checked);
                       v.Aceptar();
                   });
    ASSERT_TRUE(gConsultas->Valores.has_value());
    // The values come back in tree order, without the "A" prefix. The root stays unchecked, so it
    // adds no empty entry.
    EXPECT_EQ(*gConsultas->Valores, (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                                                 QStringLiteral("11"), QStringLiteral("AB"), QStringLiteral("abc")}));
    EXPECT_FALSE(gConsultas->Checks);
}

TEST_F(Arbol, BusquedaYNuevaConsulta) {
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                   false, [](Lib_FrmCons3Tree& v) {
                       // "c" already matches the root's label "Consulta...", so the search is
                       // case-insensitive on node text and stops at the first match.
                       v.CmbSearch->setEditText(QStringLiteral("c"));
                       EXPECT_EQ(v.ClaveNodo(v.TreeV->currentItem()), QStringLiteral("A"));
                       // "d11" is found in "11 - D11" and selects A11.
                       v.CmbSearch->setEditText(QStringLiteral("d11"));
                       EXPECT_EQ(v.ClaveNodo(v.TreeV->currentItem()), QStringLiteral("A11"));
                       // F5: a filter on the description, the typed apostrophe kept inside the text.
                       v.CmbSearch->setEditText(QStringLiteral("D1'"));
                       // F5 inserts the filter before ORDER BY, doubles the apostrophe and clears
                       // the search box. Only the root remains, because no description contains
                       // D1'.
                       v.NuevaConsulta();
                       EXPECT_EQ(v.sql, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL  where Descripcion "
                                                       "like '%D1''%' ORDER BY CODIGO"));
                       EXPECT_EQ(v.CantidadNodos(), 1);
                       EXPECT_TRUE(v.CmbSearch->currentText().isEmpty());
                       v.CmbSearch->setEditText(QStringLiteral("D1"));
                       // With a where clause already present, the next filter is added with "and",
                       // so the two filters narrow the result together.
                       v.NuevaConsulta();
                       EXPECT_EQ(v.CantidadNodos(), 1);  // D1' matches none, so neither do both
                       EXPECT_TRUE(v.sql.contains(QStringLiteral(" and Descripcion like '%D1%' ORDER BY")));
                       v.Cancelar();
                   });
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Arbol, VistaDeFamiliasUsaSuSentencia) {
    ConsultarArbol(QStringLiteral("select * from V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"), false,
                   [](Lib_FrmCons3Tree& v) {
                       // A plain select on the family view is swapped for the view's own
                       // statement, and the tree is still built from it.
                       EXPECT_TRUE(v.sql.startsWith(QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ")));
                       ASSERT_NE(v.Nodo(QStringLiteral("A")), nullptr);
                       v.Cancelar();
                   });
}

// The family view's own statement on the demo families, read as the operator (not
// an administrator): each family under the greatest shorter code that sorts before
// it, which is its prefix unless a level is missing.
TEST_F(Arbol, FamiliasPorNivelesConUnNivelFaltante) {
    ConsultarArbol(QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"),
                   false, [](Lib_FrmCons3Tree& v) {
                       const std::pair<const char*, const char*> padres[] = {
                           {"A01", "A"},         {"A0101", "A01"},         {"A010101", "A0101"},
                           {"A01010101", "A010101"}, {"A010102", "A0101"}, {"A0102", "A01"},
                           {"A02", "A"},         {"A0201", "A02"},         {"A03", "A"},
                           {"A04", "A"},         {"A0401", "A04"},
                           {"A040201", "A0401"},  // 0402 is missing: not its prefix, but the greatest before it
                       };
                       // Eleven families plus the root, and A040201 hangs under A0401 because no
                       // 0402 exists.
                       EXPECT_EQ(v.CantidadNodos(), 13);
                       for (const auto& [hijo, padre] : padres) {
                           SCOPED_TRACE(hijo);
                           EXPECT_EQ(Padre(v, QString::fromLatin1(hijo)), QString::fromLatin1(padre));
                       }
                       EXPECT_EQ(v.Nodo(QStringLiteral("A040201"))->text(0), QStringLiteral("040201 - Tomacorrientes"));
                       // F5 on the family tree shows the whole tree again.
                       v.CmbSearch->setEditText(QStringLiteral("Torn"));
                       // For the family tree, F5 ignores the typed text and rebuilds the whole
                       // tree without a like filter.
                       v.NuevaConsulta();
                       EXPECT_EQ(v.CantidadNodos(), 13);
                       EXPECT_FALSE(v.sql.contains(QStringLiteral("like"), Qt::CaseInsensitive));
                       v.Seleccionar(QStringLiteral("A010101"));
                       v.Aceptar();
                   });
    // The returned family code is the node key without its "A".
    EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QStringLiteral("010101"));
    EXPECT_TRUE(guion->mensajes().empty());
}

// A check copies its state down exactly six levels; the levels further down and
// the ancestors keep theirs.
TEST_F(Arbol, MarcaBajaSeisNiveles) {
    Ejecutar(QStringLiteral("CREATE TABLE TA_CADENA (CODIGO varchar(10), DESCRIPCION varchar(50))"));
    // Each code adds one digit to the one before, which gives a ten-node chain from the root down
    // to A123456789.
    for (const char* c : {"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "123456789"})
        Ejecutar(QStringLiteral("INSERT INTO TA_CADENA VALUES ('") + QLatin1String(c) + QStringLiteral("', 'x')"));
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CADENA"), QStringLiteral("CODIGO"), true,
                   [](Lib_FrmCons3Tree& v) {
                       auto marcas = [&] {
                           QString m;
                           for (const char* c : {"A", "A1", "A12", "A123", "A1234", "A12345", "A123456", "A1234567",
                                                 "A12345678", "A123456789"})
                               m += v.Nodo(QString::fromLatin1(c))->checkState(0) == Qt::Checked ? u'x' : u'.';
                           return m;
                       };
                       // A12 is position 2; it and the next six positions become checked (2 to 8),
                       // while position 9 is seven levels down and stays unchecked.
                       v.Nodo(QStringLiteral("A12"))->setCheckState(0, Qt::Checked);
                       EXPECT_EQ(marcas(), QStringLiteral("..xxxxxxx."));
                       // Checking the root covers positions 0 to 6; positions 7 and 8 were already
                       // checked, and 9 is still out of reach.
                       v.Nodo(QStringLiteral("A"))->setCheckState(0, Qt::Checked);
                       EXPECT_EQ(marcas(), QStringLiteral("xxxxxxxxx."));
                       // Unchecking A1234 at position 4 clears positions 4 to 9, since the chain
                       // ends before six levels. Its checked ancestors keep their state.
                       v.Nodo(QStringLiteral("A1234"))->setCheckState(0, Qt::Unchecked);
                       EXPECT_EQ(marcas(), QStringLiteral("xxxx......"));
                       v.Aceptar();
                   });
    // The checked root gives an empty entry in the CODIGO mode.
    ASSERT_TRUE(gConsultas->Valores.has_value());
    // The three checked codes come back as 1, 12 and 123, after the root's empty entry.
    EXPECT_EQ(*gConsultas->Valores, (QStringList{QString(), QStringLiteral("1"), QStringLiteral("12"),
                                                 QStringLiteral("123")}));
}

// What accept returns, by returned field: the code as its table stores it (trailing
// blanks included), cost centres before accounts, the real family table for the
// operator; in check mode positions that MA_POSICIONES lacks are left out.
TEST_F(Arbol, AceptarBuscaEnLaTablaQueCorresponde) {
    // A cost centre stored with a trailing blank beside the account 1110101, which is used to show
    // that cost centres are searched first.
    Ejecutar(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('1110101 ', 'Caja como centro')"));
    // A confidential family whose stored code has trailing blanks, while the statement's RTRIM
    // shows it as 09.
    Ejecutar(QStringLiteral("INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION, Confidencial) VALUES ('09  ', 'Reservada', 1)"));
    struct Caso {
        const char* sql;
        const char* campo;
        const char* nodo;
        const char* valor;
    };
    const Caso casos[] = {
        {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE CODIGO LIKE '111%'", "CODIGO", "A1110101", "1110101 "},
        {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE CODIGO LIKE '111%'", "CODIGO", "A1110201", "1110201"},
        {"SELECT RTRIM(IDFAMILIA), DESCRIPCION FROM TA_FAMILIAS", "IDFAMILIA", "A09", "09  "},
        {"SELECT RTRIM(IDFAMILIA), DESCRIPCION FROM TA_FAMILIAS", "idfamilia", "A0401", "0401"},
        {"SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES", "IDPOSICION", "A31", "31"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nodo);
        ConsultarArbol(QString::fromLatin1(c.sql), QString::fromLatin1(c.campo), false, [&](Lib_FrmCons3Tree& v) {
            ASSERT_NE(v.Nodo(QString::fromLatin1(c.nodo)), nullptr);
            v.Seleccionar(QString::fromLatin1(c.nodo));
            v.Aceptar();
        });
        EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QString::fromLatin1(c.valor));
    }
    // In check mode with IDPOSICION, A1 and A2 check 1, 10, 100, 11 and 2. Only 1, 11 and 2 are
    // expected back, so the checked codes 10 and 100 are absent from MA_POSICIONES.
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL"), QStringLiteral("IDPOSICION"), true,
                   [](Lib_FrmCons3Tree& v) {
                       v.Nodo(QStringLiteral("A1"))->setCheckState(0, Qt::Checked);
                       v.Nodo(QStringLiteral("A2"))->setCheckState(0, Qt::Checked);
                       v.Aceptar();
                   });
    // Compares the optional directly with a list, so an empty optional would fail too.
    EXPECT_EQ(gConsultas->Valores, (QStringList{QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("2")}));
    EXPECT_TRUE(guion->mensajes().empty());
}

// Accept with no node selected, and the close box: neither shows an error box; the
// close box leaves the results of the load (nothing picked, an empty collection).
TEST_F(Arbol, SinSeleccionYCierreDeLaVentana) {
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL"), QStringLiteral("CODIGO"), false,
                   [](Lib_FrmCons3Tree& v) {
                       v.TreeV->setCurrentItem(nullptr);
                       v.TreeV->clearSelection();
                       // The earlier value is planted so the check after the call shows that
                       // accepting with nothing selected clears it.
                       v.ValorDevuelto = QStringLiteral("anterior");
                       v.Aceptar();
                       EXPECT_FALSE(v.isVisible());
                   });
    EXPECT_EQ(gConsultas->ValorDevuelto, QVariant(QString()));
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL"), QStringLiteral("CODIGO"), true,
                   [](Lib_FrmCons3Tree& v) {
                       v.show();
                       v.Nodo(QStringLiteral("A1"))->setCheckState(0, Qt::Checked);
                       // Closing the window empties the tree. Unlike a cancel, it leaves an empty
                       // collection rather than none.
                       v.close();
                       EXPECT_FALSE(v.isVisible());
                       EXPECT_EQ(v.CantidadNodos(), 0);
                   });
    EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QString());
    EXPECT_EQ(gConsultas->Valores, QStringList());
    EXPECT_TRUE(guion->mensajes().empty());
}

// A caller asks the controller for a tree and the operator works the real modal
// window: types part of a description, moves to the tree with Down and presses
// Enter on the default button.
TEST_F(Arbol, ConsultaModalDevuelveLaEleccion) {
    // Removes the recording show step, so the controller opens the real modal tree window.
    Lib_ClsCons3::FijarMostrador({});
    bool visto = false;
    // The zero-delay timer fires only once the modal window's event loop runs, which is when the
    // window is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* v = qobject_cast<Lib_FrmCons3Tree*>(QApplication::activeModalWidget());
        // A failed ASSERT here leaves only the timer callback, so visto stays false and the check
        // after the call reports it.
        ASSERT_NE(v, nullptr);
        visto = true;
        EXPECT_EQ(v->windowTitle(), QStringLiteral("Consulta..."));
        EXPECT_EQ(v->CmbSearch->toolTip(), QStringLiteral("F5 realiza nueva busqueda"));
        // Typing part of a description selects the first matching node, here a cost centre two
        // levels deep.
        QTest::keyClicks(v->CmbSearch->lineEdit(), QStringLiteral("mayo"));
        EXPECT_EQ(v->ClaveNodo(v->NodoSeleccionado()), QStringLiteral("AVTA0201"));
        EXPECT_EQ(Padre(*v, QStringLiteral("AVTA0201")), QStringLiteral("AVTA02"));
        // Down in the search box moves focus to the tree.
        QTest::keyClick(v->CmbSearch->lineEdit(), Qt::Key_Down);
        EXPECT_EQ(v->focusWidget(), v->TreeV);
        // Clicking accept ends the modal call, which then returns the code without the node's "A".
        v->CmdAceptar->click();
    });
    gConsultas->CampoDevuelto = QStringLiteral("CODIGO");
    std::optional<QStringList> cmps;
    QString campoBusqueda, where;
    gConsultas->ConsultaSearch(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO"), cmps,
                               QString(), campoBusqueda, where, QString(), true, QString());
    EXPECT_TRUE(visto);
    EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QStringLiteral("VTA0201"));
    // The controller releases the tree window after the modal call.
    EXPECT_FALSE(FrmCons3TreeExiste());
}
