// The lookup controller: the statement and the window settings it hands over for a
// table name (through the mask file or the table's own columns) or a statement,
// the caller-visible rewrites, the row limit and the clean-up after a lookup.
#include "prueba_consultas.h"

#include "core/MascarasConsultas.h"

#include <QDir>
#include <QFile>

using prueba_consultas::PruebaConsultas;

namespace {

// Selects the mask setting for each case. Predeterminada is the program's file and Ninguna turns
// masks off. Propia is the file MascaraPropia writes, and Ilegible is a path that is a directory.
enum class Mascara { Predeterminada, Ninguna, Propia, Ilegible };

// One row of SentenciaYVentanaPorCaso. The two "Despues" fields are what ConsultaSearch leaves in
// the caller's Where and CampoBusqueda. ordenarPorLwv is the sort flag the window must receive.
struct Caso {
    const char* nombre;
    const char* sql;
    Mascara mascara;
    const char* where;           // the caller's Where
    const char* campoBusqueda;   // the caller's CampoBusqueda
    const char* opcional;        // SentenciaOpcional
    const char* sentencia;       // nullptr: no window shown
    const char* whereDespues;
    const char* campoDespues;
    bool ordenarPorLwv;
};

// Builds an in-memory mask record. Its Bytes() form is what MascaraPropia writes to disk.
RegMascaraConsulta Registro(const QString& nombre, const QString& tabla, const QString& campos,
                            const QString& condicion = QString()) {
    RegMascaraConsulta r;
    r.NombreConsulta = nombre;
    r.TablaConsulta = tabla;
    r.CamposConsulta = campos;
    r.CondicionConsulta = condicion;
    return r;
}

// Creates two tables before Iniciar, because neither has a mask entry. TA_GRUPOS shows the
// fallback that takes columns from the table itself. TA_MIXTA shows which column kinds that
// fallback keeps and in what order.
class Controlador : public PruebaConsultas {
protected:
    void SetUp() override {
        PruebaConsultas::SetUp();
        Ejecutar(QStringLiteral("CREATE TABLE TA_GRUPOS (CODIGO varchar(6), DESCRIPCION varchar(50), ID int)"));
        Ejecutar(QStringLiteral("INSERT INTO TA_GRUPOS (CODIGO, DESCRIPCION, ID) VALUES ('01', 'Uno', 1)"));
        Ejecutar(QStringLiteral("CREATE TABLE TA_MIXTA (CODIGO varchar(6), NOMBRE varchar(50), OTRO int, "
                                "DETALLE varchar(50), ID int, FECHAHORA_GRABACION datetime)"));
        Ejecutar(QStringLiteral("INSERT INTO TA_MIXTA (CODIGO, NOMBRE, OTRO, DETALLE, ID) VALUES ('A', 'n', 1, 'd', 1)"));
        Iniciar();
    }

    // A mask file of the test's own records.
    QString MascaraPropia() {
        // Writes the records back to back. The UNA, CLI and COMA records and the patched NULOS
        // record each drive one of the Propia cases.
        const QString ruta = Ruta(QStringLiteral("propia.qvx"));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // NULOS gets no table name here. The bytes written into its table field below supply it.
        RegMascaraConsulta nulos = Registro(QStringLiteral("NULOS"), QString(), QStringLiteral("|X|Y|"));
        QByteArray b = Registro(QStringLiteral("UNA"), QStringLiteral("TA_UNACOL"), QStringLiteral("|CODIGO|")).Bytes();
        b += Registro(QStringLiteral("CLI"), QStringLiteral("VT_CLIENTES"), QStringLiteral("|RAZON_SOCIAL|CODIGO|"),
                      QStringLiteral("ZONA = 9"))
                 .Bytes();
        b += Registro(QStringLiteral("COMA"), QStringLiteral("TA_COMA"), QStringLiteral(",|A|B|")).Bytes();
        // A table field carrying bytes 0 and 255 around its name.
        QByteArray n = nulos.Bytes();
        const QByteArray tabla = QByteArray("\0\0TA_NULOS\xff\xff", 12);
        // The case "tabla con bytes 0 y 255" expects a lookup of "ta_nulos" to reach TA_NULOS. So
        // the controller must strip those bytes and compare without case.
        n.replace(100, tabla.size(), tabla);
        b += n;
        f.write(b);
        f.close();
        return ruta;
    }
};

}  // namespace

// Runs ConsultaSearch once per case and checks three things: the statement handed to the window,
// the caller-visible rewrites of Where and CampoBusqueda, and the values left on the controller.
// When no window opens, it checks the operator message instead.
TEST_F(Controlador, SentenciaYVentanaPorCaso) {
    // Several rules are pinned by these rows. A caller's CampoBusqueda replaces the ORDER BY
    // column. A caller's Where is wrapped as " (ZONA = 2) " unless it already starts with a
    // parenthesis. A table without a mask keeps DETALLE, OTRO, NOMBRE and CODIGO, but drops ID and
    // FECHAHORA_GRABACION. A given statement passes through unchanged, apart from v_ma_articulos
    // becoming VT_MA_ARTICULOS. The one-character condition "x" is not wrapped. A mask's own
    // condition (ZONA = 9) replaces the caller's in the SQL, although the caller's Where is still
    // rewritten. A one-column mask with no search column opens no window.
    const Caso casos[] = {
        {"cuentas de la máscara predeterminada", "MA_CUENTAS", Mascara::Predeterminada, "", "", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION", "", "DESCRIPCION",
         false},
        {"cuentas con columna de búsqueda del llamador", "MA_CUENTAS", Mascara::Predeterminada, "", "CODIGO", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY CODIGO", "", "CODIGO", false},
        {"artículos pasan a VT_MA_ARTICULOS", "V_MA_ARTICULOS", Mascara::Predeterminada, "", "", "",
         "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY "
         "DESCRIPCION",
         "", "DESCRIPCION", false},
        {"tareas sin distinguir mayúsculas", "v_ta_tareas", Mascara::Predeterminada, "", "", "",
         "SELECT TOP 1000 Descripcion,IdTarea FROM V_TA_Tareas  with(nolock)  ORDER BY Descripcion", "",
         "Descripcion", false},
        {"clientes con la condición del llamador", "VT_CLIENTES", Mascara::Predeterminada, "ZONA = 2", "", "",
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE  (ZONA = 2)  ORDER BY "
         "RAZON_SOCIAL",
         " (ZONA = 2) ", "RAZON_SOCIAL", false},
        {"proveedores sin condición", "VT_PROVEEDORES", Mascara::Predeterminada, "", "", "",
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY "
         "RAZON_SOCIAL",
         "", "RAZON_SOCIAL", false},
        {"tabla sin máscara: columnas de su primera fila", "TA_GRUPOS", Mascara::Predeterminada, "", "", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM TA_GRUPOS  ORDER BY DESCRIPCION", "", "DESCRIPCION", false},
        {"tabla sin máscara con condición", "TA_GRUPOS", Mascara::Predeterminada, "ACTIVO = 1", "", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM TA_GRUPOS WHERE   (ACTIVO = 1)  ORDER BY DESCRIPCION",
         " (ACTIVO = 1) ", "DESCRIPCION", false},
        {"condición ya entre paréntesis", "TA_GRUPOS", Mascara::Predeterminada, "(ACTIVO = 1)", "", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM TA_GRUPOS WHERE  (ACTIVO = 1) ORDER BY DESCRIPCION", "(ACTIVO = 1)",
         "DESCRIPCION", false},
        {"columnas con nombre, detalle y fechas", "TA_MIXTA", Mascara::Predeterminada, "", "", "",
         "SELECT TOP 1000 DETALLE,OTRO,NOMBRE,CODIGO FROM TA_MIXTA  ORDER BY DETALLE", "", "DETALLE", false},
        {"sentencia opcional sin entrada", "TA_USUARIOS", Mascara::Predeterminada, "", "", "select NOMBRE,NOMBRE from TA_USUARIOS ",
         "select NOMBRE,NOMBRE from TA_USUARIOS ", "", "", true},
        {"depósitos sin archivo de máscaras", "V_TA_DEPOSITO", Mascara::Ninguna, "", "", "",
         "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO  ORDER BY IDDEPOSITO", "",
         "IDDEPOSITO", false},
        {"depósitos con archivo ilegible", "V_TA_DEPOSITO", Mascara::Ilegible, "", "", "",
         "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO  ORDER BY IDDEPOSITO", "",
         "IDDEPOSITO", false},
        {"depósitos de la máscara predeterminada", "V_TA_DEPOSITO", Mascara::Predeterminada, "", "", "",
         "SELECT TOP 1000 Descripcion,IdDeposito FROM V_TA_DEPOSITO  with(nolock)  ORDER BY Descripcion", "",
         "Descripcion", false},
        {"sentencia con orden", "Select * from vt_e_mail order by razonsocial", Mascara::Predeterminada, "", "", "",
         "Select * from vt_e_mail order by razonsocial", "", "", false},
        {"sentencia de artículos", "select codigo from v_ma_articulos", Mascara::Predeterminada, "", "", "",
         "select codigo from VT_MA_ARTICULOS", "", "", true},
        {"sentencia con condición", "SELECT X FROM T", Mascara::Predeterminada, "A = 1", "", "",
         "SELECT X FROM T WHERE  (A = 1) ", " WHERE  (A = 1) ", "", true},
        {"sentencia con condición de un carácter", "SELECT X FROM T", Mascara::Predeterminada, "x", "", "",
         "SELECT X FROM T WHERE x", " WHERE x", "", true},
        {"máscara de una sola columna", "TA_UNACOL", Mascara::Propia, "", "", "", nullptr, "", "", false},
        {"una sola columna con búsqueda del llamador", "TA_UNACOL", Mascara::Propia, "", "CODIGO", "",
         "SELECT TOP 1000 CODIGO FROM TA_UNACOL  with(nolock)  ORDER BY CODIGO", "", "CODIGO", false},
        {"condición propia de la máscara", "VT_CLIENTES", Mascara::Propia, "ZONA = 2", "", "",
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES  with(nolock)  WHERE ZONA = 9 ORDER BY RAZON_SOCIAL",
         " (ZONA = 2) ", "RAZON_SOCIAL", false},
        {"columnas que empiezan con coma", "TA_COMA", Mascara::Propia, "", "", "",
         "SELECT TOP 1000 ,A,B FROM TA_COMA with(nolock) ", "", "", true},
        {"tabla con bytes 0 y 255", "ta_nulos", Mascara::Propia, "", "", "",
         "SELECT TOP 1000 X,Y FROM TA_NULOS  with(nolock)  ORDER BY X", "", "X", false},
        {"nombre ausente de la máscara propia", "TA_GRUPOS", Mascara::Propia, "", "", "",
         "SELECT TOP 1000 DESCRIPCION,CODIGO FROM TA_GRUPOS  ORDER BY DESCRIPCION", "", "DESCRIPCION", false},
    };
    // Keeps the program's mask path so that cases after a Propia or Ilegible row can switch back
    // to it.
    const QString predeterminada = gConsultas->gRutaMascaraConsultas;
    ASSERT_EQ(predeterminada, MascaraPrograma());
    const QString propia = MascaraPropia();
    const QString ilegible = Ruta(QStringLiteral("ilegible.qvx"));
    // The directory exists at the mask path but cannot be read as a file. The expected statement
    // for this case matches the masks-off case, so the controller falls back to its built-in
    // columns.
    QDir().mkpath(ilegible);  // present, but no file can be read there
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        entregados.clear();
        // Clears the messages recorded by the previous case, so the no-window branch counts only
        // this one.
        guion->Limpiar();
        // Masks stay on for every kind except Ninguna. Ilegible needs them on to reach the
        // unreadable path.
        gConsultas->gUsarMascarasConsultas = c.mascara != Mascara::Ninguna;
        gConsultas->gRutaMascaraConsultas = c.mascara == Mascara::Propia     ? propia
                                            : c.mascara == Mascara::Ilegible ? ilegible
                                                                             : predeterminada;
        pick = QStringLiteral("P1");
        std::optional<QStringList> cmps;
        QString campoBusqueda = QString::fromUtf8(c.campoBusqueda);
        QString where = QString::fromUtf8(c.where);
        // Set before every call: the window must receive "codigo", and the controller must be
        // empty again afterwards.
        gConsultas->CampoDevuelto = QStringLiteral("codigo");
        gConsultas->ConsultaSearch(QString::fromUtf8(c.sql), cmps, QStringLiteral("fil"), campoBusqueda, where,
                                   QString::fromUtf8(c.opcional), false, QStringLiteral("def"));
        EXPECT_EQ(where, QString::fromUtf8(c.whereDespues));
        EXPECT_EQ(campoBusqueda, QString::fromUtf8(c.campoDespues));
        EXPECT_TRUE(gConsultas->CampoDevuelto.isEmpty());
        // With no window, the operator sees a single information box, ValorDevuelto becomes an
        // empty string, and Valores and Cantidades are reset to no value.
        if (!c.sentencia) {
            EXPECT_TRUE(entregados.empty());
            ASSERT_EQ(guion->mensajes().size(), 1u);
            EXPECT_EQ(guion->mensajes()[0].titulo, QStringLiteral("Aviso al operador"));
            EXPECT_EQ(guion->mensajes()[0].texto, QStringLiteral("Debe configurar la consulta para esta tabla"));
            EXPECT_EQ(guion->mensajes()[0].estilo, plataforma::vbInformation);
            EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QString());
            EXPECT_FALSE(gConsultas->Valores.has_value());
            EXPECT_FALSE(gConsultas->Cantidades.has_value());
            continue;
        }
        ASSERT_EQ(entregados.size(), 1u);
        // Every window opened here is a list rather than a tree, without check boxes, and it
        // carries the caller's filter and default values unchanged.
        const auto& e = entregados[0];
        EXPECT_FALSE(e.arbol);
        EXPECT_EQ(e.sql, QString::fromUtf8(c.sentencia));
        EXPECT_EQ(e.OrdenarPorLwv, c.ordenarPorLwv);
        EXPECT_EQ(e.CampoDevuelto, QStringLiteral("codigo"));
        EXPECT_EQ(e.CampoBusqueda, QString::fromUtf8(c.campoDespues));
        EXPECT_EQ(e.FiltroInicial, QStringLiteral("fil"));
        EXPECT_EQ(e.ValoresDefault, QStringLiteral("def"));
        EXPECT_FALSE(e.CheckBoxes);
        EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QStringLiteral("P1"));
    }
}

// The row limit comes from the TopConsArt configuration key. A missing row, "0" or "abc" gives
// 1000. A leading number counts, so "300 filas" gives 300. Halves round to even: "12.5" gives 12,
// "13.5" gives 14 and "-2.5" gives -2. A blank value gives 1000.
TEST_F(Controlador, LimiteDeFilasDesdeTopConsArt) {
    const std::pair<const char*, const char*> casos[] = {
        {nullptr, "1000"}, {"0", "1000"}, {"abc", "1000"}, {"250", "250"}, {"12.5", "12"}, {"13.5", "14"},
        {"300 filas", "300"},
    };
    for (const auto& [valor, top] : casos) {
        SCOPED_TRACE(valor ? valor : "(sin fila)");
        // Deletes the key before every case, so the "(sin fila)" case really runs without it.
        Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = 'TopConsArt'"));
        if (valor)
            Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('', 'TopConsArt', '") +
                     QString::fromUtf8(valor) + QStringLiteral("')"));
        entregados.clear();
        gConsultas->ConsultaSearch(QStringLiteral("MA_CUENTAS"));
        ASSERT_EQ(entregados.size(), 1u);
        EXPECT_EQ(entregados[0].sql, QStringLiteral("SELECT TOP ") + QString::fromUtf8(top) +
                                         QStringLiteral(" DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION"));
    }
    EXPECT_EQ(Lib_ClsCons3::LimiteFilas(QStringLiteral("-2.5")), QStringLiteral("-2"));
    EXPECT_EQ(Lib_ClsCons3::LimiteFilas(QStringLiteral(" ")), QStringLiteral("1000"));
}

// Values the caller sets for a lookup reach the window and are then cleared. Checks becomes false,
// CampoDevuelto becomes empty and the caller's field list becomes nullopt. Valores takes what the
// window returned, and Cantidades becomes an empty collection.
TEST_F(Controlador, CadaConsultaLimpiaLoQueElLlamadorFijo) {
    gConsultas->Checks = true;
    gConsultas->CampoDevuelto = QStringLiteral("CODIGO");
    pick = QString();
    // The values the stubbed window hands back. Valores must equal them after the call.
    valores = QStringList{QStringLiteral("1110101"), QStringLiteral("2")};
    std::optional<QStringList> cmps = QStringList{QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION")};
    QString campoBusqueda, where;
    gConsultas->ConsultaSearch(QStringLiteral("MA_CUENTAS"), cmps, QString(), campoBusqueda, where, QString(), false,
                               QString());
    ASSERT_EQ(entregados.size(), 1u);
    EXPECT_TRUE(entregados[0].CheckBoxes);
    ASSERT_TRUE(entregados[0].CmpsDevueltos.has_value());
    EXPECT_EQ(entregados[0].CmpsDevueltos->size(), 2);
    EXPECT_FALSE(cmps.has_value());
    EXPECT_FALSE(gConsultas->Checks);
    EXPECT_TRUE(gConsultas->CampoDevuelto.isEmpty());
    EXPECT_EQ(gConsultas->Valores, valores);
    ASSERT_TRUE(gConsultas->Cantidades.has_value());
    EXPECT_TRUE(gConsultas->Cantidades->isEmpty());
    // Both windows are released: the next lookup starts on fresh ones.
    EXPECT_FALSE(FrmCons3Existe());
    EXPECT_FALSE(FrmCons3TreeExiste());

    // The next lookup shows no check boxes unless asked again.
    entregados.clear();
    // A second call without arguments must not inherit the check boxes or the returned column of
    // the first call.
    gConsultas->ConsultaSearch(QStringLiteral("MA_CUENTAS"));
    ASSERT_EQ(entregados.size(), 1u);
    EXPECT_FALSE(entregados[0].CheckBoxes);
    EXPECT_TRUE(entregados[0].CampoDevuelto.isEmpty());
}

// The controller takes the mask settings from start-up. Its stock and LIKE settings come from
// TA_CONFIGURACION when it is created. A missing colour key reads as a single blank, and "si"
// turns UsaConsultaLike on. A new controller starts with empty but present Valores and
// CmpsDevueltos.
TEST_F(Controlador, AjustesDeInicioYDeLaCreacion) {
    EXPECT_TRUE(gConsultas->gUsarMascarasConsultas);
    EXPECT_EQ(gConsultas->gRutaMascaraConsultas, MascaraPrograma());
    EXPECT_EQ(gConsultas->gConnString, gBaseDatos->gConnString);
    // Releases the controller. The next use of gConsultas builds a new one, which is why the rows
    // inserted next are seen.
    gConsultas.Liberar();
    Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('', 'Stk_Nivel1', '255')"));
    Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('', 'UsaConsultaLike', 'si')"));
    Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('', 'MostrarStockenConsultas', 'SI')"));
    // Created after start-up: takes the start-up's settings all the same.
    EXPECT_EQ(gConsultas->gRutaMascaraConsultas, MascaraPrograma());
    EXPECT_EQ(gConsultas->StkNivel1, QVariant(QStringLiteral("255")));
    EXPECT_EQ(gConsultas->StkNivel2, QVariant(QStringLiteral(" ")));  // missing key: one blank
    EXPECT_EQ(gConsultas->MuestraStock, QStringLiteral("SI"));
    EXPECT_TRUE(gConsultas->UsaConsultaLike());
    EXPECT_TRUE(gConsultas->Valores.has_value());
    EXPECT_TRUE(gConsultas->CmpsDevueltos.has_value());
}

// The real list window, run on the demo accounts: the pick of the operator comes back.
TEST_F(Controlador, VentanaDeListaRealDevuelveLaEleccion) {
    Lib_ClsCons3::FijarMostrador({});
    QString sentencia;
    int filas = 0;
    // The lambda runs while the window is shown. It captures by reference, so the window's
    // statement and row count can be checked after it closes.
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& v) {
        sentencia = v.sql;
        filas = v.Modelo()->Filas();
        const int fila = v.Busqueda(0, QStringLiteral("Caja mostrador"));
        ASSERT_GT(fila, 0);
        v.SeleccionarFila(fila - 1);
        v.Aceptar();
    });
    gConsultas->CampoDevuelto = QStringLiteral("codigo");
    gConsultas->ConsultaSearch(QStringLiteral("MA_CUENTAS"));
    Lib_FrmCons3::FijarMostrador({});
    // The access layer hands the statement back with the user's synonyms applied.
    EXPECT_TRUE(sentencia.startsWith(QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM "))) << sentencia.toStdString();
    EXPECT_TRUE(sentencia.contains(QStringLiteral("MA_CUENTAS  with(nolock)  ORDER BY DESCRIPCION"))) << sentencia.toStdString();
    EXPECT_GT(filas, 10);
    // "1110101" is the CODIGO of the row whose DESCRIPCION starts with "Caja mostrador" in the
    // demo accounts.
    EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QStringLiteral("1110101"));
    ASSERT_TRUE(gConsultas->Cantidades.has_value());
    EXPECT_TRUE(gConsultas->Cantidades->isEmpty());
    EXPECT_TRUE(guion->mensajes().empty());
}

// The option picker keeps the ticked options in the controller's Valores and leaves
// the lookup members alone.
TEST_F(Controlador, OpcionesMarcadasQuedanEnValores) {
    gConsultas->CampoDevuelto = QStringLiteral("CODIGO");
    gConsultas->ValorDevuelto = QStringLiteral("antes");
    Lib_FrmCons3::FijarMostrador([](Lib_FrmCons3& v) {
        ASSERT_EQ(v.Modelo()->Filas(), 3);
        v.Modelo()->Marcar(1, true);
        v.Aceptar();
    });
    const QString r = gConsultas->CheckOpciones(QStringLiteral("Medios"), QVariant(),
                                                {QStringLiteral("1Efectivo"), QStringLiteral("0Cheque"),
                                                 QStringLiteral("Tarjeta")});
    Lib_FrmCons3::FijarMostrador({});
    EXPECT_TRUE(r.isEmpty());
    ASSERT_TRUE(gConsultas->Valores.has_value());
    EXPECT_EQ(*gConsultas->Valores, (QStringList{QStringLiteral("Efectivo"), QStringLiteral("Cheque")}));
    EXPECT_EQ(gConsultas->CampoDevuelto, QStringLiteral("CODIGO"));
    EXPECT_EQ(gConsultas->ValorDevuelto.toString(), QStringLiteral("antes"));
}
