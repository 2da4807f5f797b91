// Lookup by table name: the rule table and the two routes to the controller.
#include "prueba_consultas.h"

#include "lookup/ConsultaPorTabla.h"

#include <QFile>

using prueba_consultas::PruebaConsultas;

// Checks ReglaConsultaPorTabla, which takes the table name and the display, key and extra column
// names by reference and rewrites them in place. Matching ignores case: "TA_COMPROBANTES" and
// "v_ta_cpte" both become "VT_TA_Cpte". Names without a rule, such as "MV_STOCK" and "[MA_OTRA]",
// keep every argument as the caller passed it. Brackets count as part of the name, so
// "[MA_CAMIONES]" has a rule and "[MA_OTRA]" does not.
TEST(ReglasConsultaPorTabla, ColumnasPorNombre) {
    // Each row holds the values expected after the call. An empty extra means the rule must clear
    // that argument, not leave it as it came.
    struct Caso {
        const char* tabla;
        const char* tablaDespues;
        const char* display;
        const char* clave;
        const char* extra;
    };
    // The first group of rows clears extra and the second group sets it, sometimes to a column
    // other than the display ("MA_CHOFERES" shows APELLIDO and keeps NOMBRES). VT_CLIENTES has no
    // rule here, although the controller's mask file knows it.
    const Caso casos[] = {
        {"TA_COMPROBANTES", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"v_ta_cpte", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"V_TA_PERCEPCION", "V_TA_PERCEPCION", "DESCRIPCION", "IDPERCEPCION", ""},
        {"V_TA_RETENCIONES", "V_TA_RETENCIONES", "DESCRIPCION", "IDRETENCION", ""},
        {"V_TA_UNIDADNEGOCIO", "V_TA_UNIDADNEGOCIO", "DESCRIPCION", "CODIGO", ""},
        {"V_ta_PoliticaPrecios", "V_ta_PoliticaPrecios", "Descripcion", "codigo", ""},
        {"V_TA_CATEGORIAARTICULO", "V_TA_CATEGORIAARTICULO", "DESCRIPCION", "idcategoria", ""},
        {"V_TA_Cajas", "V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
        {"V_TA_Bancos", "V_TA_Bancos", "DESCRIPCION", "IDBanco", ""},
        {"V_TA_MotivoVta", "V_TA_MotivoVta", "DESCRIPCION", "IDMotivoVta", ""},
        {"V_TA_Tecnicos", "V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
        {"V_TA_Tareas", "V_TA_Tareas", "DESCRIPCION", "IDTarea", ""},
        {"V_TA_TipoArticulo", "V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"v_ta_rubros", "v_ta_rubros", "DESCRIPCION", "IDrubro", ""},
        {"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
        {"V_TA_ORIGEN", "V_TA_ORIGEN", "DESCRIPCION", "IDORIGEN", ""},
        {"P_TA_CONOCIMIENTOS", "P_TA_CONOCIMIENTOS", "Descripcion", "IDCONOCIMIENTO", ""},
        {"P_MA_Empresas", "P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
        {"P_TA_Areas", "P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_TA_TITULOs", "P_TA_TITULOs", "Descripcion", "IDTITULO", ""},
        {"P_TA_FormasDePago", "P_TA_FormasDePago", "Descripcion", "IDFormasDePago", ""},
        {"P_SINDICATOS", "P_SINDICATOS", "Descripcion", "IdSindicato", ""},
        {"P_TA_Funciones", "P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"TA_Rubros", "TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"TA_TipoArticulo", "TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"TA_Categoria", "TA_Categoria", "DESCRIPCION", "IDCategoria", ""},
        {"P_MA_Clientes", "P_MA_Clientes", "RAZON_SOCIAL", "IDCLIENTE", ""},
        {"TA_Cpte", "TA_Cpte", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"V_TA_VENDEDORES", "V_TA_VENDEDORES", "NOMBRE", "idvendedor", "NOMBRE"},
        {"V_MA_ARTICULOS", "V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"V_MV_COTIZAR", "V_MV_COTIZAR", "COT_OBSERVACIONES", "IDARTICULO", "COT_OBSERVACIONES"},
        {"MA_ARTICULOS", "MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"MA_MODELOS", "MA_MODELOS", "NOMBRE", "NOMBRE", "NOMBRE"},
        {"MA_CHOFERES", "MA_CHOFERES", "APELLIDO", "CODIGO", "NOMBRES"},
        {"MA_DESTINATARIOS", "MA_DESTINATARIOS", "NOMBRE", "CODIGO", "NOMBRE"},
        {"MA_VEHICULOS", "MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO", "PATENTE", "MODELO"},
        {"MV_EJERCICIOS", "MV_EJERCICIOS", "DESCRIPCION", "PERIODO", "DESCRIPCION"},
        {"TA_USUARIOS", "TA_USUARIOS", "NOMBRE", "NOMBRE", ""},
        {"TA_CPRA_VTA", "TA_CPRA_VTA", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"MA_CLIENTES", "MA_CLIENTES", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"MA_CONTACTOS", "MA_CONTACTOS", "Razon_Social", "Codigo", "Razon_Social"},
        {"ma_proveedores", "ma_proveedores", "Razon_Social", "Codigo", "Razon_Social"},
        {"MA_CUENTAS", "MA_CUENTAS", "Descripcion", "Codigo", "Descripcion"},
        {"[MA_CAMIONES]", "[MA_CAMIONES]", "nombre", "Codigo", "nombre"},
        {"MV_PROYECTOS", "MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO"},
        // Left as the caller passed them.
        {"MV_STOCK", "MV_STOCK", "d0", "k0", "e0"},
        {"[MA_OTRA]", "[MA_OTRA]", "d0", "k0", "e0"},
        {"VT_CLIENTES", "VT_CLIENTES", "d0", "k0", "e0"},
    };
    for (const Caso& c : casos) {
        // Puts the table name on any failure from this row.
        SCOPED_TRACE(c.tabla);
        QString tabla = QString::fromUtf8(c.tabla);
        // The sentinels "d0", "k0" and "e0" go in before every call. A row expecting them proves
        // the rule left the arguments alone, and a row expecting "" proves the rule cleared them.
        QString display = QStringLiteral("d0"), clave = QStringLiteral("k0"), extra = QStringLiteral("e0");
        ReglaConsultaPorTabla(tabla, display, clave, extra);
        EXPECT_EQ(tabla, QString::fromUtf8(c.tablaDespues));
        EXPECT_EQ(display, QString::fromUtf8(c.display));
        EXPECT_EQ(clave, QString::fromUtf8(c.clave));
        EXPECT_EQ(extra, QString::fromUtf8(c.extra));
    }
}

namespace {

// Runs the base set-up and then Iniciar. After that the program's mask file exists, which
// SinMascaras relies on.
class PorTabla : public PruebaConsultas {
protected:
    void SetUp() override {
        PruebaConsultas::SetUp();
        Iniciar();
    }
    // Deletes the program's mask file, and fails the test if it is not there. It can therefore run
    // only once per test, because the file is not restored.
    void SinMascaras() { ASSERT_TRUE(QFile::remove(MascaraPrograma())); }
};

}  // namespace

// Runs each lookup by table name with the mask file present and then without it. The rows are
// ordered so that every masked case comes first.
TEST_F(PorTabla, RutasConYSinArchivoDeMascaras) {
    struct Caso {
        const char* nombre;
        bool mascaras;
        const char* tabla;
        const char* where;
        bool mostrar;
        const char* sentencia;      // nullptr: no window
        const char* clave;          // the key column handed to the window
        const char* resultado;      // CampoDevuelto on return
        // The caller's Where as ConsultaPorTabla leaves it.
        const char* whereDespues;
    };
    // With masks, the caller's "Imputable = 1" is wrapped as " (Imputable = 1) ", put into the
    // WHERE and written back. The window is shown even when mostrar is false. Without masks, the
    // rule's columns build a plain select, and the caller's Where is appended verbatim and left
    // unchanged. A name with no rule gives "select  * , from ZZ_NADA " and an empty key. Without
    // masks and with mostrar false, no window opens.
    const Caso casos[] = {
        {"usuarios con máscaras: la sentencia opcional", true, "TA_USUARIOS", "", true,
         "select NOMBRE,NOMBRE from TA_USUARIOS ", "NOMBRE", "operador", ""},
        {"clientes con máscaras: clave CODIGO", true, "VT_CLIENTES", "", true,
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY "
         "RAZON_SOCIAL",
         "CODIGO", "operador", ""},
        {"cuentas con máscaras y condición", true, "MA_CUENTAS", "Imputable = 1", true,
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE  (Imputable = 1)  ORDER BY DESCRIPCION",
         "Codigo", "operador", " (Imputable = 1) "},
        {"con máscaras se muestra aunque no se pida", true, "TA_USUARIOS", "", false,
         "select NOMBRE,NOMBRE from TA_USUARIOS ", "NOMBRE", "operador", ""},
        {"comprobantes sin máscaras", false, "TA_COMPROBANTES", "", true, "select Descripcion,Codigo from VT_TA_Cpte ",
         "Codigo", "operador", ""},
        {"sin máscaras con condición", false, "TA_USUARIOS", "where Activo = 1", true,
         "select NOMBRE,NOMBRE from TA_USUARIOS where Activo = 1", "NOMBRE", "operador", "where Activo = 1"},
        {"nombre sin regla y sin máscaras", false, "ZZ_NADA", "", true, "select  * , from ZZ_NADA ", "", "operador", ""},
        {"clientes sin máscaras: la clave queda como vino", false, "VT_CLIENTES", "", true,
         "select  * , from VT_CLIENTES ", "", "operador", ""},
        {"sin máscaras y sin mostrar", false, "TA_USUARIOS", "", false, nullptr, "", "NOMBRE", ""},
    };
    // Tracks whether the mask file still exists, so SinMascaras is called only at the first
    // unmasked case.
    bool hayMascaras = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (hayMascaras && !c.mascaras) {
            SinMascaras();
            hayMascaras = false;
        }
        // entregados records what each window received. pick is the value the stubbed window hands
        // back as the choice.
        entregados.clear();
        pick = QStringLiteral("operador");
        QString tabla = QString::fromUtf8(c.tabla), display, clave, extra, where = QString::fromUtf8(c.where);
        // On return, clave holds the picked value, or the rule's key column when no window was
        // shown.
        ConsultaPorTabla(tabla, display, clave, extra, c.mostrar, where);
        EXPECT_EQ(clave, QString::fromUtf8(c.resultado));
        EXPECT_EQ(where, QString::fromUtf8(c.whereDespues));
        // With no window, the rule's own column names are what come back: "NOMBRE" as both key and
        // display for TA_USUARIOS.
        if (!c.sentencia) {
            EXPECT_TRUE(entregados.empty());
            EXPECT_EQ(display, QStringLiteral("NOMBRE"));
            continue;
        }
        // Each lookup must open exactly one window.
        ASSERT_EQ(entregados.size(), 1u);
        EXPECT_EQ(entregados[0].sql, QString::fromUtf8(c.sentencia));
        // The window is told to return the key column, for example "Codigo" for TA_COMPROBANTES.
        EXPECT_EQ(entregados[0].CampoDevuelto, QString::fromUtf8(c.clave));
    }
}

// A cancelled pick (a null pick) leaves clave empty. The controller's CampoDevuelto is cleared
// afterwards, so it does not carry into the next lookup.
TEST_F(PorTabla, CancelarDevuelveVacio) {
    pick = QString();
    QString tabla = QStringLiteral("TA_USUARIOS"), display, clave, extra, where;
    ConsultaPorTabla(tabla, display, clave, extra, true, where);
    EXPECT_EQ(clave, QString());
    EXPECT_TRUE(gConsultas->CampoDevuelto.isEmpty());
}

// The real list window on the users table: the picked user's name comes back.
TEST_F(PorTabla, VentanaRealDeUsuarios) {
    // The empty controller hook plus a hook on the list window let the real window run, driven by
    // the lambda below.
    Lib_ClsCons3::FijarMostrador({});
    Lib_FrmCons3::FijarMostrador([](Lib_FrmCons3& v) {
        // Busqueda returns a 1-based row number, or 0 when nothing matches. That is why
        // SeleccionarFila receives fila - 1.
        const int fila = v.Busqueda(0, QStringLiteral("operador"));
        ASSERT_GT(fila, 0);
        v.SeleccionarFila(fila - 1);
        v.Aceptar();
    });
    QString tabla = QStringLiteral("TA_USUARIOS"), display, clave, extra, where;
    ConsultaPorTabla(tabla, display, clave, extra, true, where);
    // Clears the hook so later tests do not run this lambda.
    Lib_FrmCons3::FijarMostrador({});
    EXPECT_EQ(clave, QStringLiteral("operador"));
}
