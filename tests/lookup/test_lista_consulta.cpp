// The list lookup window on a real embedded database: rows and columns, the
// incremental search, F5 new queries, check boxes, quantities, accept and cancel,
// the missing-stock report, the maintenance program, and the loading's guards.
#include "prueba_consulta.h"

#include "platform/lib/vb.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace prueba_consulta;

using ListaConsulta = PruebaConsulta;

// Rows appear in the table's own order: 10, 11, 20, 30, 1. The decimal 7.5 shows as "7,5". The
// loaded statement gains a trailing space. Each column gets a search box whose DataField property
// names its column.
TEST_F(ListaConsulta, MuestraLasFilasConLasColumnasDeLaSentencia) {
    auto w = Ventana("select CODIGO,DESCRIPCION,IMPORTE from TA_RUBROS");
    EXPECT_EQ(w->windowTitle(), "Consulta...");
    EXPECT_EQ(Encabezados(*w), QStringList({"CODIGO", "DESCRIPCION", "IMPORTE"}));
    EXPECT_EQ(Filas(*w), QStringList({"10|ANA MARIA LOPEZ|5", "11|ANA PEREZ|7,5", "20|BETO|1", "30|O'BRIEN|2",
                                      "1|CARLOS|3"}));
    EXPECT_EQ(w->NombreTablaLista(), "TA_RUBROS");
    EXPECT_EQ(w->sql, "select CODIGO,DESCRIPCION,IMPORTE from TA_RUBROS ");
    ASSERT_GE(w->CmbSearch.size(), 3);
    EXPECT_EQ(w->CmbSearch[1]->property("DataField").toString(), "DESCRIPCION");
    EXPECT_EQ(w->CmbSearch[2]->property("DataField").toString(), "IMPORTE");
    EXPECT_TRUE(w->Valores.has_value());
    EXPECT_TRUE(w->Cantidades.has_value() && w->Cantidades->isEmpty());
    EXPECT_TRUE(Mensajes().empty());
}

// With OrdenarPorLwv set, loading sorts by the first column in ascending order. Clicking a header
// sorts that column in descending order first, then in ascending order on the next click: CODIGO
// shows "30" first, then "1".
TEST_F(ListaConsulta, OrdenarPorLwvOrdenaPorLaPrimeraColumnaYElClickInvierte) {
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select DESCRIPCION,CODIGO from TA_RUBROS";
    w->OrdenarPorLwv = true;
    w->Load();
    EXPECT_EQ(w->Modelo()->Texto(0, 0), "ANA MARIA LOPEZ");
    EXPECT_EQ(w->Modelo()->Texto(4, 0), "O'BRIEN");
    // The first click on a header sorts descending, the next ascending.
    w->ListView1()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(w->Modelo()->Texto(0, 1), "30");
    w->ListView1()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(w->Modelo()->Texto(0, 1), "1");
}

// Typing in a box selects the first row whose column starts with the text, ignoring case. With
// rows ANA MARIA LOPEZ, ANA PEREZ, BETO, O'BRIEN and CARLOS, "be" selects row 2. In the code box,
// "1" selects row 0 ("10" comes before "1"). "zz" matches nothing and keeps the row the previous
// case selected.
TEST_F(ListaConsulta, EscribirEnUnaCajaSeleccionaLaPrimeraFilaQueEmpieza) {
    auto w = Ventana("select DESCRIPCION,CODIGO from TA_RUBROS");
    w->show();
    struct Caso { int caja; const char* texto; int fila; };
    const Caso casos[] = {{0, "be", 2}, {0, "ana", 0}, {0, "ana p", 1}, {1, "3", 3}, {1, "1", 0}, {0, "zz", 1}};
    // "zz" matches nothing: the selection stays where "ana p" left it... and "1" of the
    // second case moved it; follow the table in order.
    int esperadaPrevia = -1;
    for (const Caso& c : casos) {
        // Empties the box first, so each case types from blank text.
        w->CmbSearch[c.caja]->setEditText(QString());
        QTest::keyClicks(w->CmbSearch[c.caja], c.texto);
        if (std::string(c.texto) == "zz") {
            EXPECT_EQ(w->FilaSeleccionada(), esperadaPrevia) << c.texto;
        } else {
            EXPECT_EQ(w->FilaSeleccionada(), c.fila) << c.texto;
        }
        esperadaPrevia = w->FilaSeleccionada();
    }
    // Busqueda trims the text. "  carl " finds CARLOS, the fifth row, and returns 5. No match
    // returns 0.
    EXPECT_EQ(w->Busqueda(0, "  carl "), 5);
    EXPECT_EQ(w->Busqueda(5, "x"), 0);
}

// FiltroInicial is written into the first box on load and searched at once. "car" selects CARLOS
// at row 4.
TEST_F(ListaConsulta, FiltroInicialBuscaAlCargar) {
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select DESCRIPCION,CODIGO from TA_RUBROS";
    w->FiltroInicial = "car";
    w->Load();
    EXPECT_EQ(w->CmbSearch[0]->currentText(), "car");
    EXPECT_EQ(w->FilaSeleccionada(), 4);
}

// With LIKE on, F5 splits the box text on spaces and joins the words with %. "ana maria" becomes
// '%ana%maria%'. The condition goes before ORDER BY, the list reloads and the box empties. A later
// F5 joins its condition with " and ".
TEST_F(ListaConsulta, F5ConLikeArmaLaCondicionConTodasLasPalabras) {
    auto w = Ventana("select CODIGO,DESCRIPCION from TA_RUBROS order by DESCRIPCION");
    w->CfgUsaConsultaLIKE = true;
    w->CmbSearch[1]->setEditText("ana maria");
    QTest::keyClick(w->CmbSearch[1], Qt::Key_F5);
    EXPECT_EQ(w->sql, "select CODIGO,DESCRIPCION from TA_RUBROS  where DESCRIPCION like '%ana%maria%' "
                      "order by DESCRIPCION  ");
    EXPECT_EQ(Filas(*w), QStringList({"10|ANA MARIA LOPEZ"}));
    EXPECT_EQ(w->CmbSearch[1]->currentText(), "");
    // A second F5 adds its condition with " and ", before the same tail.
    w->CmbSearch[0]->setEditText("10");
    QTest::keyClick(w->CmbSearch[0], Qt::Key_F5);
    EXPECT_EQ(w->sql, "select CODIGO,DESCRIPCION from TA_RUBROS  where DESCRIPCION like '%ana%maria%'  and "
                      "CODIGO like '%10%' order by DESCRIPCION   ");
    EXPECT_EQ(Filas(*w), QStringList({"10|ANA MARIA LOPEZ"}));
    // "Nueva Busqueda" goes back to the first statement.
    QTest::mouseClick(w->CmdNueva, Qt::LeftButton);
    EXPECT_EQ(w->Modelo()->Filas(), 5);
    EXPECT_TRUE(w->sql.startsWith("select CODIGO,DESCRIPCION from TA_RUBROS order by DESCRIPCION "));
}

// Without LIKE, the pattern must match from the start of the column. Each * becomes %, so "AN*REZ"
// gives 'AN%REZ%'.
TEST_F(ListaConsulta, F5SinLikeEmpiezaConElTextoYElAsteriscoEsComodin) {
    auto w = Ventana("select CODIGO,DESCRIPCION from TA_RUBROS order by DESCRIPCION");
    w->CmbSearch[1]->setEditText("AN*REZ");
    QTest::keyClick(w->CmbSearch[1], Qt::Key_F5);
    EXPECT_EQ(w->sql, "select CODIGO,DESCRIPCION from TA_RUBROS  where DESCRIPCION like 'AN%REZ%' order by DESCRIPCION  ");
    EXPECT_EQ(Filas(*w), QStringList({"11|ANA PEREZ"}));
}

// Each apostrophe in the typed text is doubled, so the whole text stays one literal. The third row
// matches no description and returns an empty list rather than every row.
TEST_F(ListaConsulta, F5LlevaElApostrofeComoLiteral) {
    struct Caso { bool like; const char* texto; const char* condicion; };
    const Caso casos[] = {{false, "O'BR", "DESCRIPCION like 'O''BR%' "},
                          {true, "'BRI", "DESCRIPCION like '%''BRI%' "},
                          {false, "x' or '1'='1", "DESCRIPCION like 'x'' or ''1''=''1%' "}};
    for (const Caso& c : casos) {
        auto w = Ventana("select CODIGO,DESCRIPCION from TA_RUBROS");
        w->CfgUsaConsultaLIKE = c.like;
        w->CmbSearch[1]->setEditText(c.texto);
        QTest::keyClick(w->CmbSearch[1], Qt::Key_F5);
        EXPECT_TRUE(w->sql.contains(c.condicion)) << w->sql.toStdString();
        if (std::string(c.texto).find("or") == std::string::npos) {
            EXPECT_EQ(Filas(*w), QStringList({"30|O'BRIEN"})) << c.texto;
        } else {
            EXPECT_TRUE(Filas(*w).isEmpty());
        }
    }
    EXPECT_TRUE(Mensajes().empty());
}

// The condition goes before GROUP BY. A column with a table prefix, such as
// stk_ma_articulos.IDARTICULO, keeps the prefix in the condition.
TEST_F(ListaConsulta, F5ConGroupByYPrefijoDeArticulos) {
    auto w = Ventana("select DESCRIPCION, count(*) as N from TA_RUBROS group by DESCRIPCION order by DESCRIPCION");
    w->CmbSearch[0]->setEditText("BE");
    QTest::keyClick(w->CmbSearch[0], Qt::Key_F5);
    EXPECT_EQ(w->sql, "select DESCRIPCION, count(*) as N from TA_RUBROS  where DESCRIPCION like 'BE%' group by "
                      "DESCRIPCION order by DESCRIPCION  ");
    EXPECT_EQ(Filas(*w), QStringList({"BETO|1"}));

    auto a = Ventana("select stk_ma_articulos.IDARTICULO from MA_ARTICULOS stk_ma_articulos");
    a->CmbSearch[0]->setEditText("A3");
    QTest::keyClick(a->CmbSearch[0], Qt::Key_F5);
    EXPECT_TRUE(a->sql.contains(" where stk_ma_articulos.IDARTICULO like 'A3%' ")) << a->sql.toStdString();
    EXPECT_EQ(Filas(*a), QStringList({"A3"}));
}

// In check-box mode with no CampoDevuelto, accepting uses the first column, CODIGO. Rows 0, 2 and
// 4 (10, 20 and 1) are checked. Sorted descending on DESCRIPCION, the order is O'BRIEN, CARLOS,
// BETO, ANA PEREZ, ANA MARIA LOPEZ. So the values come back as 1, 20, 10.
TEST_F(ListaConsulta, LasCasillasDevuelvenValoresEnElOrdenDeLaLista) {
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select CODIGO,DESCRIPCION from TA_RUBROS";
    w->CheckBoxes = true;
    w->Load();
    // Nothing checked: an empty collection.
    w->Aceptar();
    ASSERT_TRUE(w->Valores.has_value());
    EXPECT_TRUE(w->Valores->isEmpty());
    EXPECT_EQ(w->CampoDevuelto, "CODIGO");
    // Checked rows come back in the order the list shows them.
    w->Modelo()->Marcar(0, true);
    w->Modelo()->Marcar(2, true);
    w->Modelo()->Marcar(4, true);
    w->ListView1()->horizontalHeader()->sectionClicked(1);  // descending on DESCRIPCION
    w->Valores = QStringList();
    w->Aceptar();
    EXPECT_EQ(*w->Valores, QStringList({"1", "20", "10"}));

    // Checks are made three ways: through the model's CheckStateRole, with Space on the selected
    // row 1, and with Marcar. Return accepts. "descripcion" finds the DESCRIPCION column whatever
    // its case. ValorDevuelto is not written in this mode.
    auto v = std::make_unique<Lib_FrmCons3>();
    v->sql = "select CODIGO,DESCRIPCION from TA_RUBROS";
    v->CheckBoxes = true;
    v->CampoDevuelto = "descripcion";
    v->ValorDevuelto = "sin tocar";
    v->Load();
    v->Modelo()->setData(v->Modelo()->index(3, 0), Qt::Checked, Qt::CheckStateRole);
    v->SeleccionarFila(1);
    QTest::keyClick(v->ListView1(), Qt::Key_Space);
    v->Modelo()->Marcar(4, true);
    QTest::keyClick(v->ListView1(), Qt::Key_Return);
    ASSERT_TRUE(v->Valores.has_value());
    EXPECT_EQ(*v->Valores, QStringList({"ANA PEREZ", "O'BRIEN", "CARLOS"}));
    EXPECT_EQ(v->ValorDevuelto.toString(), "sin tocar");
}

// A row is pre-checked when its key is a substring of ValoresDefault, not an exact item of it.
// "10", "20" and "1" all occur in "10|20|", while "11" and "30" do not.
TEST_F(ListaConsulta, ValoresDefaultMarcaLasFilasCuyaClaveContiene) {
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select CODIGO,DESCRIPCION from TA_RUBROS";
    w->CheckBoxes = true;
    w->CampoDevuelto = "CODIGO";
    w->ValoresDefault = "10|20|";
    w->Load();
    // "1" is a substring of "10|20|" too.
    QList<bool> marcadas;
    for (int f = 0; f < w->Modelo()->Filas(); ++f) marcadas << w->Modelo()->Marcada(f);
    EXPECT_EQ(marcadas, QList<bool>({true, false, true, false, true}));
    // "&Marcar" inverts every check.
    QTest::mouseClick(w->CmdTodos, Qt::LeftButton);
    marcadas.clear();
    for (int f = 0; f < w->Modelo()->Filas(); ++f) marcadas << w->Modelo()->Marcada(f);
    EXPECT_EQ(marcadas, QList<bool>({false, true, false, true, false}));
}

// The text "BET" in the box selects BETO when Accept runs. The key CODIGO gives "20". Of the
// requested fields, IMPORTE gives "1", NOEXISTE is skipped and DESCRIPCION gives "BETO".
TEST_F(ListaConsulta, AceptarDevuelveLaClaveYLosCamposPedidos) {
    auto w = Ventana("select DESCRIPCION,CODIGO,IMPORTE from TA_RUBROS");
    w->CampoDevuelto = "codigo";
    w->CmpsDevueltos = QStringList({"IMPORTE", "NOEXISTE", "DESCRIPCION"});
    w->CmbSearch[0]->setEditText("BET");
    w->Aceptar();
    EXPECT_EQ(w->ValorDevuelto.toString(), "20");
    EXPECT_EQ(*w->Valores, QStringList({"1", "BETO"}));
    EXPECT_EQ(w->result(), QDialog::Accepted);

    // Without a key column the last requested value is the pick.
    auto v = Ventana("select DESCRIPCION,CODIGO,IMPORTE from TA_RUBROS");
    v->CmpsDevueltos = QStringList({"CODIGO", "DESCRIPCION"});
    v->SeleccionarFila(3);
    v->Aceptar();
    EXPECT_EQ(v->ValorDevuelto.toString(), "O'BRIEN");

    // A double click accepts.
    auto d = Ventana("select DESCRIPCION,CODIGO from TA_RUBROS");
    d->CampoDevuelto = "CODIGO";
    // The pick is the selected row (the first, "10"), not the double-clicked row 4.
    d->ListView1()->doubleClicked(d->Modelo()->index(4, 1));
    EXPECT_EQ(d->ValorDevuelto.toString(), "10");  // the selected row (the first) is the pick
}

// Escape rejects the window. ValorDevuelto becomes a valid empty string, Valores and CmpsDevueltos
// become nullopt, and the window hides.
TEST_F(ListaConsulta, EscapeDevuelveTextoVacioYSinColeccion) {
    auto w = Ventana("select DESCRIPCION,CODIGO from TA_RUBROS");
    w->CampoDevuelto = "CODIGO";
    w->ValorDevuelto = "viejo";
    w->CmpsDevueltos = QStringList({"CODIGO"});
    // Shown modally: the keys come while the window runs its own loop.
    QTimer::singleShot(0, w.get(), [&] {
        QTest::keyClicks(w->CmbSearch[0], "car");
        QTest::keyClick(w->CmbSearch[0], Qt::Key_Escape);
    });
    const int r = w->Mostrar();
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_TRUE(w->ValorDevuelto.isValid());
    EXPECT_EQ(w->ValorDevuelto.toString(), "");
    EXPECT_FALSE(w->Valores.has_value());
    EXPECT_FALSE(w->CmpsDevueltos.has_value());
    EXPECT_FALSE(w->isVisible());
}

// Return in the box accepts the row its text found: "o'b" finds O'BRIEN, whose key is "30".
TEST_F(ListaConsulta, EnterEnLaCajaAceptaLaFilaEncontrada) {
    auto w = Ventana("select DESCRIPCION,CODIGO from TA_RUBROS");
    w->CampoDevuelto = "CODIGO";
    Lib_FrmCons3::FijarMostrador([](Lib_FrmCons3& v) {
        QTest::keyClicks(v.CmbSearch[0], "o'b");
        QTest::keyClick(v.CmbSearch[0], Qt::Key_Return);
    });
    EXPECT_EQ(w->Mostrar(), QDialog::Accepted);
    EXPECT_EQ(w->ValorDevuelto.toString(), "30");
}

// The first box must hold the focus once the window is active, so keys typed at once reach the
// search.
TEST_F(ListaConsulta, AlAbrirseLoTecleadoVaALaCajaDeBusqueda) {
    auto w = Ventana("select DESCRIPCION,CODIGO from TA_RUBROS");
    w->CampoDevuelto = "CODIGO";
    Lib_FrmCons3::FijarMostrador([](Lib_FrmCons3& v) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        EXPECT_TRUE(foco == v.CmbSearch[0] || v.CmbSearch[0]->isAncestorOf(foco)) << foco->metaObject()->className();
        QTest::keyClicks(foco, "o'b");
        QTest::keyClick(foco, Qt::Key_Return);
    });
    EXPECT_EQ(w->Mostrar(), QDialog::Accepted);
    EXPECT_EQ(w->ValorDevuelto.toString(), "30");
}

// Keys pressed in the list are appended to the current box and search it. After CajaRecibeFoco(1),
// "3" goes to the code box and selects row 3.
TEST_F(ListaConsulta, TeclasEnLaListaSeAgreganALaCajaActual) {
    auto w = Ventana("select DESCRIPCION,CODIGO from TA_RUBROS");
    w->show();
    QTest::keyClick(w->ListView1(), Qt::Key_A);
    QTest::keyClick(w->ListView1(), Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(w->CmbSearch[0]->currentText(), "AN");
    EXPECT_EQ(w->FilaSeleccionada(), 0);
    w->CajaRecibeFoco(1);
    EXPECT_EQ(w->IndiceBusqueda(), 1);
    QTest::keyClick(w->ListView1(), Qt::Key_3);
    EXPECT_EQ(w->CmbSearch[1]->currentText(), "3");
    EXPECT_EQ(w->FilaSeleccionada(), 3);
    // Space outside check-box mode is a character too.
    QTest::keyClick(w->ListView1(), Qt::Key_Space);
    EXPECT_EQ(w->CmbSearch[1]->currentText(), "3 ");
}

// Each case starts a fresh window with row 2 checked and its quantity set. Delete subtracts 1 and,
// at zero, writes "0.00" and unchecks the row. Insert adds 1 and checks the row, so empty text or
// "0,00" gives "1,0". Both "2,5" and "2.5" read as 2.5. Shift+Insert asks for a quantity: "7,5"
// gives "7,50", while a cancelled prompt or "0" keeps "3".
TEST_F(ListaConsulta, CantidadesConInsertYDelete) {
    struct Caso {
        const char* inicial;
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        std::optional<QString> respuesta;
        const char* esperado;
        bool marcada;
    };
    const Caso casos[] = {
        {"1", Qt::Key_Delete, Qt::NoModifier, {}, "0.00", false},  // the text the list writes at zero
        {"0,00", Qt::Key_Insert, Qt::NoModifier, {}, "1,0", true},
        {"", Qt::Key_Insert, Qt::NoModifier, {}, "1,0", true},
        {"2,5", Qt::Key_Delete, Qt::NoModifier, {}, "1,5", true},
        {"2.5", Qt::Key_Delete, Qt::NoModifier, {}, "1,5", true},  // a point reads as the decimal one too
        {"3", Qt::Key_Insert, Qt::ShiftModifier, QString("7,5"), "7,50", true},
        {"3", Qt::Key_Insert, Qt::ShiftModifier, std::nullopt, "3", true},
        {"3", Qt::Key_Insert, Qt::ShiftModifier, QString("0"), "3", true},
    };
    for (const Caso& c : casos) {
        auto w = std::make_unique<Lib_FrmCons3>();
        w->sql = "select DESCRIPCION, '' as \"**Cantidad**\" from TA_RUBROS";
        w->CheckBoxes = true;
        w->UsaCantidades = true;
        w->Load();
        w->SeleccionarFila(2);
        w->Modelo()->FijarTexto(2, 1, c.inicial);
        w->Modelo()->Marcar(2, true);
        Guion().Limpiar();
        if (c.mod & Qt::ShiftModifier) Guion().ResponderEntrada(c.respuesta);
        QTest::keyClick(w->ListView1(), c.tecla, c.mod);
        EXPECT_EQ(w->Modelo()->Texto(2, 1), c.esperado) << c.inicial << " " << c.tecla;
        EXPECT_EQ(w->Modelo()->Marcada(2), c.marcada) << c.inicial << " " << c.tecla;
        if (c.mod & Qt::ShiftModifier) {
            ASSERT_EQ(Guion().mostrados.size(), 1u);
            EXPECT_EQ(Guion().mostrados[0].texto, "Ingrese la Cantidad del Articulo...");
            EXPECT_EQ(Guion().mostrados[0].titulo, "Carga de Datos");
        }
        w->Aceptar();
        // After accepting, Cantidades is an empty collection in every case.
        EXPECT_TRUE(w->Cantidades.has_value() && w->Cantidades->isEmpty());
    }
}

// NivelStock gives 1 for (0, 5), 2 when S is above R (10, 12), 3 when S is below R (10, 3), and 4
// when they are equal, when both are 0, or when either is negative. The StkNivel values are read
// as colours with the low byte as red. So 255 is red, 65280 is green, 16711680 is blue, and " "
// means no colour.
TEST_F(ListaConsulta, ColoresDeStock) {
    struct Caso { double R, S; int nivel; };
    const Caso casos[] = {{0, 5, 1}, {10, 12, 2}, {10, 3, 3}, {10, 10, 4}, {0, 0, 4}, {-1, 5, 4}, {0, -2, 4}};
    for (const Caso& c : casos) EXPECT_EQ(Lib_FrmCons3::NivelStock(c.R, c.S), c.nivel) << c.R << " " << c.S;

    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select IDARTICULO,DESCRIPCION,PUNTOPEDIDO,STOCK from MA_ARTICULOS";
    w->MuestraStock = "si";
    w->StkNivel1 = QString("255");       // red
    w->StkNivel2 = QString("65280");     // green
    w->StkNivel3 = QString("16711680");  // blue
    w->StkNivel4 = QString(" ");         // no colour
    w->Load();
    EXPECT_EQ(w->Modelo()->FilaEn(0).color, QColor(255, 0, 0));
    EXPECT_EQ(w->Modelo()->FilaEn(1).color, QColor(0, 255, 0));
    EXPECT_EQ(w->Modelo()->FilaEn(2).color, QColor(0, 0, 255));
    EXPECT_FALSE(w->Modelo()->FilaEn(3).color.has_value());
    // Without the stock fields the rows have no colour and nothing is reported.
    auto v = std::make_unique<Lib_FrmCons3>();
    v->sql = "select IDARTICULO,DESCRIPCION from MA_ARTICULOS";
    v->MuestraStock = "SI";
    v->StkNivel1 = v->StkNivel2 = v->StkNivel3 = v->StkNivel4 = QString("255");
    v->Load();
    EXPECT_EQ(v->Modelo()->Filas(), 4);
    EXPECT_FALSE(v->Modelo()->FilaEn(0).color.has_value());
    EXPECT_TRUE(Mensajes().empty());
}

// F12 on an article lookup asks whether to report the selected article as missing. On Yes, it
// writes a row to V_MV_FALTANTES with the code padded with spaces and the apostrophe kept
// literally.
TEST_F(ListaConsulta, F12InformaElFaltanteConLiterales) {
    auto w = Ventana("select IDARTICULO,DESCRIPCION,STOCK from MA_ARTICULOS");
    w->show();
    w->CmbSearch[0]->setEditText("A2");
    Guion().ResponderMensaje(plataforma::vbYes);
    QTest::keyClick(w->ListView1(), Qt::Key_F12);
    ASSERT_EQ(Mensajes().size(), 1u);
    EXPECT_EQ(Mensajes()[0].titulo, "Atención!");
    EXPECT_EQ(Mensajes()[0].texto, "Desea informar el articulo A2 TUERCA 1/2'\r\ncomo un faltante de stock?");
    EXPECT_EQ(Mensajes()[0].estilo, plataforma::vbQuestion + plataforma::vbYesNo);
    EXPECT_EQ(Columna("select IdArticulo || '|' || Descripcion || '|' || Usuario from V_MV_FALTANTES"),
              QStringList({"A2                       |TUERCA 1/2'|sa"}));
    EXPECT_EQ(Columna("select FechaHora from V_MV_FALTANTES").value(0).left(16), "2024-03-15T10:30");
    // No: nothing is written.
    Guion().Limpiar();
    Guion().ResponderMensaje(plataforma::vbNo);
    QTest::keyClick(w->CmbSearch[0], Qt::Key_F12);
    EXPECT_EQ(Mensajes().size(), 1u);
    EXPECT_EQ(Columna("select count(*) from V_MV_FALTANTES"), QStringList({"1"}));
}

// F12 does nothing outside article lookups or on an empty article list: no question and no row.
TEST_F(ListaConsulta, F12FueraDeArticulosNoInforma) {
    auto w = Ventana("select CODIGO,DESCRIPCION from TA_RUBROS");
    w->CmbSearch[0]->setEditText("x");
    QTest::keyClick(w->CmbSearch[0], Qt::Key_F12);
    EXPECT_TRUE(Mensajes().empty());
    EXPECT_EQ(Columna("select count(*) from V_MV_FALTANTES"), QStringList({"0"}));
    // An article lookup with an empty list does nothing either.
    auto v = Ventana("select IDARTICULO,DESCRIPCION from MA_ARTICULOS where 1 = 0");
    QTest::keyClick(v->ListView1(), Qt::Key_F12);
    EXPECT_TRUE(Mensajes().empty());
}

// A blank statement opens with no columns, no rows and no error box, while Valores is still a
// present collection.
TEST_F(ListaConsulta, SentenciaVaciaAbreSinColumnasNiFilas) {
    auto w = Ventana("   ");
    EXPECT_EQ(w->Modelo()->Columnas(), 0);
    EXPECT_EQ(w->Modelo()->Filas(), 0);
    EXPECT_TRUE(w->Valores.has_value());
    EXPECT_TRUE(Mensajes().empty());
}

// A statement the database rejects shows three boxes and leaves the list empty.
TEST_F(ListaConsulta, SentenciaRechazadaAbreConLaListaVacia) {
    auto w = Ventana("select NOEXISTE from TA_RUBROS");
    EXPECT_EQ(w->Modelo()->Filas(), 0);
    // The access layer's box, then the column build's and the row reading's.
    ASSERT_EQ(Mensajes().size(), 3u);
    EXPECT_TRUE(Mensajes()[0].texto.contains("Ha ocurrido el Siguiente Error"));
    EXPECT_EQ(Mensajes()[1].estilo, plataforma::vbOKOnly);
    EXPECT_TRUE(Mensajes()[2].texto.contains("Ha ocurrido el Siguiente Error"));
}

namespace {
// Dialogs that press "Nueva Busqueda" from inside every message box, as an operator
// could while a box of the loading is open.
class DialogosQueRecargan : public plataforma::DialogosGuionados {
public:
    // The window the hook reloads. It is null before and after the loading under test, so only
    // that loading is disturbed.
    Lib_FrmCons3* ventana = nullptr;
    // Counts every box shown, including those raised by the reloads themselves.
    int mensajes = 0;
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override {
        ++mensajes;
        // The cap of 50 stops the hook from recursing without end if a reload did start inside a
        // box.
        if (ventana && mensajes < 50) {
            ventana->NuevaBusqueda();
            ventana->CmbSearch[0]->setEditText("x");
            ventana->NuevaConsultaCaja(0);
        }
        return DialogosGuionados::MsgBox(texto, estilo, titulo);
    }
};
}  // namespace

// While a loading shows its error boxes, the reloads and F5 requests made from inside them are
// ignored. The count stays at 3, and the statement only gains its trailing space, with no F5
// condition.
TEST_F(ListaConsulta, UnaCargaNoEmpiezaDentroDeOtra) {
    auto d = std::make_shared<DialogosQueRecargan>();
    plataforma::ServicioDialogos::Instalar(d);
    auto w = std::make_unique<Lib_FrmCons3>();
    d->ventana = w.get();
    w->sql = "select NOEXISTE from TA_RUBROS where 1 = 1";
    w->Load();
    d->ventana = nullptr;
    // Only the boxes of the one loading.
    EXPECT_EQ(d->mensajes, 3);
    EXPECT_EQ(w->sql, "select NOEXISTE from TA_RUBROS where 1 = 1 ");
    // Puts back the plain scripted dialogs, so later tests do not get the reloading ones.
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
}

// CmdNuevo starts the maintenance program for the lookup's table: TRASMENO with the table name for
// TA_RUBROS, and RUVENAL with an empty extra parameter for V_MA_ARTICULOS.
TEST_F(ListaConsulta, NuevoArrancaElProgramaDeMantenimiento) {
    const QString prog = plataforma::Entorno::CarpetaPrograma();
    struct Caso { const char* sentencia; const char* programa; const char* adicional; };
    const Caso casos[] = {
        {"select CODIGO,DESCRIPCION from TA_RUBROS", "TRASMENO", "TA_RUBROS"},
        {"select IDARTICULO,DESCRIPCION from V_MA_ARTICULOS", "RUVENAL", ""},
    };
    for (const Caso& c : casos) {
        const QString salida = Ruta(QString(c.programa) + ".txt");
        QFile f(prog + c.programa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its arguments to a temporary file and then renames it. EsperarArchivo
        // therefore never sees a half-written file.
        f.write(QString("#!/bin/sh\nprintf '%s' \"$*\" > '" + salida + ".tmp' && mv '" + salida + ".tmp' '" + salida + "'\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto w = Ventana(c.sentencia);
        QTest::mouseClick(w->CmdNuevo, Qt::LeftButton);
        // The started program writes its parameter line.
        ASSERT_TRUE(soporte::EsperarArchivo(salida)) << c.programa;
        const QString linea = QString::fromUtf8(soporte::LeerArchivo(salida));
        EXPECT_TRUE(linea.contains(QString("@ParametroAdicional=") + c.adicional + ";")) << linea.toStdString();
        EXPECT_TRUE(linea.contains("@dbname=LOOK;")) << linea.toStdString();
    }
    EXPECT_TRUE(Mensajes().empty());
}

// Descargar empties the list, turns UsarUDBC off and marks the window as not loaded. The next
// access to the list view loads all 5 rows again.
TEST_F(ListaConsulta, DescargarVaciaLaListaYApagaUDBC) {
    auto w = Ventana("select CODIGO from TA_RUBROS");
    w->UsarUDBC = true;
    w->Descargar();
    EXPECT_FALSE(w->UsarUDBC);
    EXPECT_EQ(w->Modelo()->Filas(), 0);
    EXPECT_FALSE(w->Cargada());
    // Touching the list loads it again.
    w->UsarUDBC = false;
    EXPECT_EQ(w->ListView1()->model()->rowCount(), 5);
}

// With UsarUDBC on, the statement runs on the second instance, which is never opened here. The
// load shows an error and leaves the list empty until UsarUDBC is turned off and the search is run
// again.
TEST_F(ListaConsulta, UsarUDBCCorreLaSentenciaEnLaSegundaInstancia) {
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select CODIGO from TA_RUBROS";
    w->UsarUDBC = true;
    w->Load();
    // The second instance is never opened: its recordset fails, the list stays empty.
    EXPECT_EQ(w->Modelo()->Filas(), 0);
    ASSERT_FALSE(Mensajes().empty());
    EXPECT_TRUE(Mensajes()[0].texto.contains("Ha ocurrido el Siguiente Error"));
    Guion().Limpiar();
    w->UsarUDBC = false;
    w->NuevaBusqueda();
    EXPECT_EQ(w->Modelo()->Filas(), 5);
}

// The focused box is painted cyan, (0, 255, 255). Down moves the focus to the list and turns the
// box white again. Keys in the list then go to that last-focused box, so "2" selects row 2, whose
// code is "20".
TEST_F(ListaConsulta, FocoDeLasCajasYFlechasHaciaLaLista) {
    auto w = Ventana("select DESCRIPCION,CODIGO from TA_RUBROS");
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->CmbSearch[1]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->IndiceBusqueda(), 1);
    EXPECT_EQ(w->CmbSearch[1]->palette().color(QPalette::Base), QColor(0, 255, 255));
    QTest::keyClick(w->CmbSearch[1], Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->ListView1()->hasFocus());
    EXPECT_EQ(w->CmbSearch[1]->palette().color(QPalette::Base), QColor(Qt::white));
    // A key in the list goes to the box that had the focus last.
    QTest::keyClick(w->ListView1(), Qt::Key_2);
    EXPECT_EQ(w->CmbSearch[1]->currentText(), "2");
    EXPECT_EQ(w->FilaSeleccionada(), 2);
}

// Return on a focused button presses it. Here it presses Cancel, so the window is rejected and
// ValorDevuelto becomes "".
TEST_F(ListaConsulta, EnterEnUnBotonLoPulsa) {
    auto w = Ventana("select DESCRIPCION,CODIGO from TA_RUBROS");
    w->CampoDevuelto = "CODIGO";
    w->ValorDevuelto = "viejo";
    Lib_FrmCons3::FijarMostrador([](Lib_FrmCons3& v) {
        v.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&v));
        v.CmdCancelar->setFocus();
        QTest::keyClick(v.CmdCancelar, Qt::Key_Return);
    });
    EXPECT_EQ(w->Mostrar(), QDialog::Rejected);
    EXPECT_EQ(w->ValorDevuelto.toString(), "");
}
