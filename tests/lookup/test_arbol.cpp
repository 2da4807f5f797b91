// The controller's tree route and the tree window it drives: the tree by code
// prefix, the pick checked against its table, check boxes, cancel, search, F5.
#include "prueba_consultas.h"

#include <QComboBox>
#include <QTreeWidget>

using prueba_consultas::PruebaConsultas;

namespace {

class Arbol : public PruebaConsultas {
protected:
    void SetUp() override {
        PruebaConsultas::SetUp();
        Ejecutar(QStringLiteral("CREATE TABLE TA_ARBOL (CODIGO varchar(10), DESCRIPCION varchar(50))"));
        for (const char* c : {"1", "10", "100", "11", "2", "AB", "abc"})
            Ejecutar(QStringLiteral("INSERT INTO TA_ARBOL (CODIGO, DESCRIPCION) VALUES ('") + QLatin1String(c) +
                     QStringLiteral("', 'D") + QLatin1String(c) + QStringLiteral("')"));
        Iniciar();
    }
    // A tree lookup on `sql`; `accion` drives the loaded window.
    void ConsultarArbol(const QString& sql, const QString& campo, bool checks,
                        std::function<void(Lib_FrmCons3Tree&)> accion) {
        accionArbol = std::move(accion);
        gConsultas->CampoDevuelto = campo;
        gConsultas->Checks = checks;
        std::optional<QStringList> cmps;
        QString campoBusqueda, where;
        gConsultas->ConsultaSearch(sql, cmps, QString(), campoBusqueda, where, QString(), true, QString());
    }
    static QString Padre(Lib_FrmCons3Tree& v, const QString& clave) {
        QTreeWidgetItem* n = v.Nodo(clave);
        return n && n->parent() ? v.ClaveNodo(n->parent()) : QString();
    }
};

}  // namespace

TEST_F(Arbol, ArbolPorPrefijoDeCodigo) {
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL"), QStringLiteral("CODIGO"), false,
                   [](Lib_FrmCons3Tree& v) {
                       EXPECT_EQ(v.CantidadNodos(), 8);
                       const std::pair<const char*, const char*> padres[] = {
                           {"A1", "A"}, {"A10", "A1"}, {"A100", "A10"}, {"A11", "A1"},
                           {"A2", "A"}, {"AAB", "A"},  {"Aabc", "AAB"},
                       };
                       for (const auto& [hijo, padre] : padres) {
                           SCOPED_TRACE(hijo);
                           EXPECT_EQ(Padre(v, QString::fromLatin1(hijo)), QString::fromLatin1(padre));
                       }
                       EXPECT_EQ(v.Nodo(QStringLiteral("A"))->text(0), QStringLiteral("Consulta..."));
                       EXPECT_EQ(v.Nodo(QStringLiteral("A10"))->text(0), QStringLiteral("10 - D10"));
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
        ConsultarArbol(QString::fromLatin1(c.sql), QString::fromLatin1(c.campo), false, [&](Lib_FrmCons3Tree& v) {
            v.Seleccionar(QString::fromLatin1(c.nodo));
            v.Aceptar();
            EXPECT_FALSE(v.isVisible());
        });
        EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QString::fromLatin1(c.valor));
        EXPECT_FALSE(gConsultas->Checks);
        EXPECT_TRUE(gConsultas->CampoDevuelto.isEmpty());
    }
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Arbol, CasillasMarcadasBajanYSeDevuelven) {
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL"), QStringLiteral("CODIGO"), true,
                   [](Lib_FrmCons3Tree& v) {
                       EXPECT_TRUE(v.CheckBoxes);
                       v.Nodo(QStringLiteral("A1"))->setCheckState(0, Qt::Checked);
                       EXPECT_EQ(v.Nodo(QStringLiteral("A100"))->checkState(0), Qt::Checked);
                       EXPECT_EQ(v.Nodo(QStringLiteral("A2"))->checkState(0), Qt::Unchecked);
                       v.Nodo(QStringLiteral("AAB"))->setCheckState(0, Qt::Checked);
                       v.Aceptar();
                   });
    ASSERT_TRUE(gConsultas->Valores.has_value());
    EXPECT_EQ(*gConsultas->Valores, (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                                                 QStringLiteral("11"), QStringLiteral("AB"), QStringLiteral("abc")}));
    EXPECT_FALSE(gConsultas->Checks);
}

TEST_F(Arbol, BusquedaYNuevaConsulta) {
    ConsultarArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL ORDER BY CODIGO"), QStringLiteral("CODIGO"),
                   false, [](Lib_FrmCons3Tree& v) {
                       v.CmbSearch->setEditText(QStringLiteral("c"));
                       EXPECT_EQ(v.ClaveNodo(v.TreeV->currentItem()), QStringLiteral("A"));
                       v.CmbSearch->setEditText(QStringLiteral("d11"));
                       EXPECT_EQ(v.ClaveNodo(v.TreeV->currentItem()), QStringLiteral("A11"));
                       // F5: a filter on the description, the typed apostrophe kept inside the text.
                       v.CmbSearch->setEditText(QStringLiteral("D1'"));
                       v.NuevaConsulta();
                       EXPECT_EQ(v.sql, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_ARBOL  where Descripcion "
                                                       "like '%D1''%' ORDER BY CODIGO"));
                       EXPECT_EQ(v.CantidadNodos(), 1);
                       EXPECT_TRUE(v.CmbSearch->currentText().isEmpty());
                       v.CmbSearch->setEditText(QStringLiteral("D1"));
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
                       EXPECT_TRUE(v.sql.startsWith(QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ")));
                       ASSERT_NE(v.Nodo(QStringLiteral("A")), nullptr);
                       v.Cancelar();
                   });
}
