// The lookup controller and its shared instance.
#include "lookup/Lib_ClsCons3.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "lookup/ConsultaDesdeArchivo.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Opciones.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/dialogos.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QFileInfo>
#include <QTableView>
#include <cmath>

namespace {

// Case-insensitive equality, used for table names, field names and the "SI" setting, so "si" or
// "Si" match as well.
bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// Case-insensitive substring test; ConsultaSearch uses it to tell a full statement (any text
// containing "select") from a table name.
bool Contiene(const QString& texto, const QString& buscado) {
    return texto.contains(buscado, Qt::CaseInsensitive);
}

// Runs one step with its errors ignored (a failing step is skipped).
template <typename F>
void Paso(F&& f) {
    // Only std::exception is caught, so any other exception still propagates; a step that throws
    // leaves whatever it had not yet assigned at its previous value.
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Function-local static shared by every controller: empty until FijarMostrador sets it, and while
// empty ConsultaSearch shows its windows through their own Mostrar.
Lib_ClsCons3::Mostrador& MostradorActual() {
    static Lib_ClsCons3::Mostrador m;
    return m;
}

// One LibFunciones instance, created on first use, serves the text replacements of the mask and
// full-statement routes.
LibFunciones& Funciones() {
    static LibFunciones f;
    return f;
}

// An empty setting gives the integer 0; any other value is handed on as its text, without
// conversion to a number.
QVariant NivelStock(const QString& clave) {
    const QString v = Cfg(clave);
    if (v.isEmpty()) return QVariant(0);
    return QVariant(v);
}

}  // namespace

// ---- Creation -------------------------------------------------------------------------

Lib_ClsCons3::Lib_ClsCons3() {
    // Each setting is read in its own step, so a failing read leaves only that member unset and
    // the remaining ones still load.
    CmpsDevueltos = QStringList();
    Valores = QStringList();
    Paso([&] { MuestraStock = Cfg(QStringLiteral("MostrarStockenConsultas")); });
    Paso([&] { StkNivel1 = NivelStock(QStringLiteral("Stk_Nivel1")); });
    Paso([&] { StkNivel2 = NivelStock(QStringLiteral("Stk_Nivel2")); });
    Paso([&] { StkNivel3 = NivelStock(QStringLiteral("Stk_Nivel3")); });
    Paso([&] { StkNivel4 = NivelStock(QStringLiteral("Stk_Nivel4")); });
    // True only when the setting is "SI" in any case; an empty or failed read leaves the flag
    // false.
    Paso([&] { usaConsultaLike_ = Igual(Cfg(QStringLiteral("UsaConsultaLike")), QStringLiteral("SI")); });
}

Lib_ClsCons3::~Lib_ClsCons3() = default;

// Replaces the shower for every controller, since MostradorActual is a single static.
void Lib_ClsCons3::FijarMostrador(Mostrador mostrador) { MostradorActual() = std::move(mostrador); }

// ---- Pickers ---------------------------------------------------------------------------

QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, const QVariant& CmpsDevueltos, const QStringList& Opc) {
    // The parameter CmpsDevueltos shadows the member of that name, while the member Valores is
    // what gets handed on.
    return ::CheckOpciones(Titulo, CmpsDevueltos, Opc, Valores);
}

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QStringList& Opc) {
    return ::MenuOpciones(Titulo, Opc);
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                                           const QVariant& Separador) {
    return ::ConsultaDesdeArchivo(Titulo, QueArchivo, Separador);
}

// ---- Row limit --------------------------------------------------------------------------

QString Lib_ClsCons3::LimiteFilas(const QString& valorTopConsArt) {
    // vb::Val of an empty or non-numeric text is 0, giving "1000". For example "250.5" becomes
    // 250, "251.5" becomes 252, and "300" stays "300".
    const double v = vb::Val(valorTopConsArt);
    if (v == 0 || !std::isfinite(v)) return QStringLiteral("1000");
    // Half to the even neighbour (the default rounding mode).
    const double n = std::nearbyint(v);
    return QString::number(n, 'f', 0);
}

// A setting that cannot be read leaves valor empty, which LimiteFilas turns into "1000".
QString Lib_ClsCons3::LimiteFilas() {
    QString valor;
    Paso([&] { valor = Cfg(QStringLiteral("TopConsArt")); });
    return LimiteFilas(valor);
}

// ---- Routes -----------------------------------------------------------------------------

Lib_ClsCons3::Ruta Lib_ClsCons3::RutaMascara(const QString& sql, QString& CampoBusqueda, QString& Where,
                                             const QString& n, QString& sentencia) {
    // Returns Tabla when RutaTabla must build the statement, Mascara when sentencia is built here,
    // and Terminada when the operator has been told the mask is incomplete.
    if (!QFileInfo::exists(gRutaMascaraConsultas)) return Ruta::Tabla;
    const QString buscado = vb::Trim(sql);
    RegMascaraConsulta registro;
    // A file that cannot be opened or read is taken as one without the entry.
    const bool hallado = BuscarMascaraConsulta(
        gRutaMascaraConsultas,
        [&](const RegMascaraConsulta& r) { return Igual(LimpiarCampoMascara(r.TablaConsulta), buscado); }, registro);
    if (!hallado) return Ruta::Tabla;
    // The matched entry stays in mascara_ after the call.
    mascara_ = registro;

    QString tabla = LimpiarCampoMascara(mascara_.TablaConsulta);
    // For example "|Codigo|Nombre|" becomes ",Codigo,Nombre," and, once the edge commas are
    // trimmed, "Codigo,Nombre".
    QString columnas = vb::Trim(Funciones().Reemplazar(mascara_.CamposConsulta, QStringLiteral("|"), QStringLiteral(",")));
    if (columnas.startsWith(QLatin1Char(','))) columnas.remove(0, 1);
    if (columnas.endsWith(QLatin1Char(','))) columnas.chop(1);
    if (vb::Trim(columnas).isEmpty()) columnas = QStringLiteral("*");

    // Without a caller-given search field the first column is taken, e.g. "Codigo" from
    // "Codigo,Nombre"; a single column, including the "*" fallback, has no comma and ends the
    // lookup.
    if (CampoBusqueda.isEmpty()) {
        const int coma = static_cast<int>(columnas.indexOf(QLatin1Char(',')));
        if (coma < 0) {
            plataforma::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"),
                               plataforma::vbInformation | plataforma::vbOKOnly, QStringLiteral("Aviso al operador"));
            return Ruta::Terminada;
        }
        CampoBusqueda = columnas.left(coma);
    }

    // The mask's own condition wins; the caller's Where is used only when the mask gives none.
    QString condicion = LimpiarCampoMascara(mascara_.CondicionConsulta);
    if (vb::Trim(condicion).isEmpty() && !vb::Trim(Where).isEmpty()) condicion = Where;

    // Clients and suppliers default to those not removed, and the article view is swapped for
    // VT_MA_ARTICULOS and defaults to unsuspended articles.
    if (Igual(tabla, QStringLiteral("VT_PROVEEDORES")) || Igual(tabla, QStringLiteral("VT_CLIENTES"))) {
        if (vb::Trim(condicion).isEmpty()) condicion = QStringLiteral("Dada_De_Baja = 0");
    } else if (Igual(tabla, QStringLiteral("V_MA_ARTICULOS"))) {
        tabla = QStringLiteral("VT_MA_ARTICULOS");
        if (vb::Trim(condicion).isEmpty()) condicion = QStringLiteral("SUSPENDIDO = 0");
    }

    // WHERE is written only when a condition exists, so an empty one leaves just the table and the
    // lock hint.
    const QString W = vb::Trim(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ");
    // ORDER BY is added only when a search field is known.
    if (!CampoBusqueda.isEmpty())
        sentencia = QStringLiteral("SELECT TOP ") + n + QStringLiteral(" ") + columnas + QStringLiteral(" FROM ") + tabla +
                    QStringLiteral("  with(nolock) ") + W + condicion + QStringLiteral(" ORDER BY ") + CampoBusqueda;
    else
        sentencia = QStringLiteral("SELECT TOP ") + n + QStringLiteral(" ") + columnas + QStringLiteral(" FROM ") + tabla +
                    QStringLiteral(" with(nolock) ") + W + condicion;
    return Ruta::Mascara;
}

void Lib_ClsCons3::RutaTabla(const QString& sql, QString& CampoBusqueda, QString& Where,
                             const QString& SentenciaOpcional, const QString& n, QString& sentencia) {
    // A caller-given statement is used verbatim; the search field and condition are left untouched
    // and no row limit is applied.
    if (!SentenciaOpcional.isEmpty()) {
        sentencia = SentenciaOpcional;
        return;
    }
    QString lista;
    // The depot view has a fixed column list and is always sorted on IDDEPOSITO.
    if (Igual(sql, QStringLiteral("V_TA_DEPOSITO"))) {
        lista = QStringLiteral("Descripcion,IdDeposito,UnidadNegocio");
        CampoBusqueda = QStringLiteral("IDDEPOSITO");
    } else {
        // The columns of the table, learnt from its first row.
        Paso([&] {
            ado::RecordsetPtr rs;
            // Reads one row only to learn the field names.
            QString consulta = QStringLiteral("select top 1 * from ") + sql;
            gBaseDatos->AbrirRecordset(consulta, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly,
                                       ado::adCmdUnspecified, true);
            if (!rs) return;
            // ID and the two timestamp columns are listed, and can become the search field, only
            // for these two views; elsewhere they are left out.
            const bool tablaConFechas =
                Igual(sql, QStringLiteral("v_mv_mutuales")) || Igual(sql, QStringLiteral("V_MV_TROPA_STOCK"));
            Paso([&] {
                if (rs->State() != ado::adStateOpen) return;
                for (int i = 0; i < rs->FieldCount(); ++i) {
                    const QString nombre = rs->Fields(i).Name;
                    // Prepends, so fields A, B, C yield "C,B,A".
                    auto poner = [&] { lista = lista.isEmpty() ? nombre : nombre + QStringLiteral(",") + lista; };
                    if (Igual(nombre, QStringLiteral("ID")) || Igual(nombre, QStringLiteral("FECHAHORA_MODIFICACION")) ||
                        Igual(nombre, QStringLiteral("FECHAHORA_GRABACION"))) {
                        if (tablaConFechas) {
                            poner();
                            CampoBusqueda = nombre;
                        }
                    } else if (Igual(nombre, QStringLiteral("DESCRIPCION")) || Igual(nombre, QStringLiteral("NOMBRE")) ||
                               Igual(nombre, QStringLiteral("DETALLE"))) {
                        poner();
                        CampoBusqueda = nombre;
                    } else {
                        // Any other field becomes the search field only when it is the first one
                        // listed.
                        const bool vacia = vb::Trim(lista).isEmpty();
                        poner();
                        if (vacia) CampoBusqueda = nombre;
                    }
                }
            });
            // Runs even when the inner step fails, because that failure is caught there; a failed
            // open skips it.
            gBaseDatos->CierraRecordset(rs);
        });
    }
    // With no field names learnt, such as an empty table or a failed read, every column is
    // selected.
    const QString columnas = lista.isEmpty() ? QStringLiteral(" * ") : lista;
    // The condition keeps its leading space, and WHERE is added only when the trimmed condition is
    // not empty.
    const QString condicion = QStringLiteral(" ") + Where;
    const QString W = vb::Trim(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ");
    sentencia = QStringLiteral("SELECT TOP ") + n + QStringLiteral(" ") + columnas + QStringLiteral(" FROM ") + sql + W +
                condicion + QStringLiteral(" ORDER BY ") + CampoBusqueda;
}

// ---- The lookup ---------------------------------------------------------------------------

void Lib_ClsCons3::ConsultaSearch(const QString& sql) {
    // A lookup with no fields to hand back, no key, condition or statement, and the plain list
    // window.
    std::optional<QStringList> ninguna;
    QString campoBusqueda, where;
    ConsultaSearch(sql, ninguna, QString(), campoBusqueda, where, QString(), false, QString());
}

void Lib_ClsCons3::ConsultaSearch(const QString& sql, std::optional<QStringList>& CmpsDevueltos, const QString& Clave,
                                  QString& CampoBusqueda, QString& Where, const QString& SentenciaOpcional,
                                  bool TreeView, const QString& ValoresDefault) {
    // 1. The condition, in parentheses.
    Paso([&] {
        // For example "a=1" becomes " (a=1) "; a text of at most one character, or one already
        // starting with "(", is left as it is.
        if (vb::Trim(Where).size() > 1 && !Where.startsWith(QLatin1Char('(')))
            Where = QStringLiteral(" (") + Where + QStringLiteral(") ");
    });
    // 2. The row limit.
    QString n = QStringLiteral("1000");
    // If reading the limit throws, n keeps "1000".
    Paso([&] { n = LimiteFilas(); });

    // 3 to 6. The statement.
    QString sentencia;
    bool terminada = false;
    Paso([&] {
        // A full statement gets the caller's condition appended, with WHERE added unless the
        // condition already contains the word, e.g. " (a=1) " becomes " WHERE  (a=1) ".
        if (Contiene(sql, QStringLiteral("SELECT"))) {
            sentencia = sql;
            if (Contiene(sentencia, QStringLiteral("V_MA_ARTICULOS")))
                sentencia = Funciones().ReemplazarTexto(sentencia, QStringLiteral("V_MA_ARTICULOS"),
                                                        QStringLiteral("VT_MA_ARTICULOS"));
            if (!vb::Trim(Where).isEmpty()) {
                if (!Contiene(Where, QStringLiteral("WHERE"))) Where = QStringLiteral(" WHERE ") + Where;
                sentencia += Where;
            }
            return;
        }
        Ruta ruta = Ruta::Tabla;
        // Masks are tried only when enabled; a table with no mask entry falls through to
        // RutaTabla.
        if (gUsarMascarasConsultas) ruta = RutaMascara(sql, CampoBusqueda, Where, n, sentencia);
        if (ruta == Ruta::Terminada) {
            terminada = true;
            return;
        }
        if (ruta == Ruta::Tabla) RutaTabla(sql, CampoBusqueda, Where, SentenciaOpcional, n, sentencia);
    });

    // Clears the results and releases the windows without showing anything.
    if (terminada) {
        // Ends as a lookup in which nothing was picked.
        ValorDevuelto = QString();
        Valores.reset();
        Cantidades.reset();
        Checks = false;
        Terminar(CmpsDevueltos);
        return;
    }

    // 7. The window.
    if (!TreeView) {
        Lib_FrmCons3* ventana = nullptr;
        // If the window cannot be obtained, none of the window steps run and the results keep
        // their previous values, up to the clean-up.
        Paso([&] { ventana = &FrmCons3(); });
        if (ventana) {
            Lib_FrmCons3& v = *ventana;
            Paso([&] {
                v.StkNivel1 = StkNivel1;
                v.StkNivel2 = StkNivel2;
                v.StkNivel3 = StkNivel3;
                v.StkNivel4 = StkNivel4;
                v.MuestraStock = MuestraStock;
                v.CfgUsaConsultaLIKE = usaConsultaLike_;
            });
            // The window sorts its rows itself only when the statement has no ORDER BY.
            Paso([&] { v.OrdenarPorLwv = !Contiene(sentencia, QStringLiteral("ORDER BY")); });
            Paso([&] {
                v.FiltroInicial = Clave;
                v.CampoBusqueda = CampoBusqueda;
            });
            Paso([&] {
                // The connection string is taken from the database once, only while it is empty.
                if (gConnString.isEmpty()) gConnString = gBaseDatos->gConnString;
            });
            Paso([&] {
                v.sql = sentencia;
                v.gConnString = gConnString;
                v.CampoDevuelto = CampoDevuelto;
                v.CheckBoxes = Checks;
                v.UsaCantidades = UsaCantidades;
                v.ValoresDefault = ValoresDefault;
            });
            Paso([&] {
                // The controller's lists are reset before being copied, so the window always
                // starts with no values or quantities, whatever the previous lookup left.
                Valores.reset();
                Cantidades.reset();
                v.CmpsDevueltos.reset();
                v.Valores.reset();
                v.Cantidades.reset();
                v.CmpsDevueltos = CmpsDevueltos;
                v.Valores = Valores;
                v.Cantidades = Cantidades;
            });
            Paso([&] {
                // With check boxes, every row is unmarked before the window is shown.
                if (!Checks) return;
                // Touching the list loads the window, which runs the statement.
                v.ListView1();
                ModeloConsulta* modelo = v.Modelo();
                if (!modelo) return;
                for (int i = 0; i < modelo->Filas(); ++i) modelo->Marcar(i, false);
            });
            Paso([&] {
                // A set shower gets the list window and null for the tree window, in place of the
                // modal loop.
                if (MostradorActual())
                    MostradorActual()(&v, nullptr);
                else
                    v.Mostrar();
            });
            Paso([&] {
                // Results are read back after the window closes; clearing the window's returned
                // field keeps it from carrying into the next lookup.
                Checks = false;
                Valores = v.Valores;
                Cantidades = v.Cantidades;
                ValorDevuelto = v.ValorDevuelto;
                v.CampoDevuelto = QString();
            });
        }
    } else {
        Lib_FrmCons3Tree* ventana = nullptr;
        Paso([&] { ventana = &FrmCons3Tree(); });
        if (ventana) {
            Lib_FrmCons3Tree& v = *ventana;
            Paso([&] {
                v.sql = sentencia;
                v.CampoDevuelto = CampoDevuelto;
                v.CheckBoxes = Checks;
            });
            Paso([&] { Valores.reset(); });
            Paso([&] {
                // With a shower the tree window is loaded explicitly, since Mostrar, which would
                // load it, is not called.
                if (MostradorActual()) {
                    v.Load();
                    MostradorActual()(nullptr, &v);
                } else {
                    v.Mostrar();
                }
            });
            Paso([&] {
                ValorDevuelto = v.ValorDevuelto;
                Valores = v.Valores;
            });
            // Outside any step, so the flag is cleared even when a step failed.
            Checks = false;
        }
    }

    // 8. Clean-up.
    Terminar(CmpsDevueltos);
}

// Afterwards the caller's optional is empty; the list window's values are reset and, if it was
// loaded, unloaded before both windows are released.
void Lib_ClsCons3::Terminar(std::optional<QStringList>& CmpsDevueltos) {
    CampoDevuelto = QString();
    Checks = false;
    if (CmpsDevueltos) CmpsDevueltos->clear();
    CmpsDevueltos.reset();
    Paso([&] {
        if (FrmCons3Existe()) {
            Lib_FrmCons3& v = FrmCons3();
            v.Valores.reset();
            v.Cantidades.reset();
            if (v.Cargada()) v.Descargar();
        }
    });
    Paso([] { LiberarFrmCons3(); });
    Paso([] { LiberarFrmCons3Tree(); });
}

// ---- Shared instance ------------------------------------------------------------------------

namespace {
// Copies the three lookup settings onto a controller.
void TomarAjustes(Lib_ClsCons3& c, const AjustesConsultas& a) {
    c.gConnString = a.gConnString;
    c.gUsarMascarasConsultas = a.gUsarMascarasConsultas;
    c.gRutaMascaraConsultas = a.gRutaMascaraConsultas;
}
}  // namespace

// The shared controller; it is built on the first Obtener, not at start-up.
InstanciaConsultas gConsultas;

// The first call creates the controller, copies the current settings onto it and registers a
// receiver so that later changes to the settings reach it.
Lib_ClsCons3& InstanciaConsultas::Obtener() {
    if (!p_) {
        p_ = std::make_unique<Lib_ClsCons3>();
        TomarAjustes(*p_, gAjustesConsultas);
        FijarReceptorAjustesConsultas([this](const AjustesConsultas& a) {
            // Checks p_ because Liberar may have dropped the controller while the receiver stays
            // registered.
            if (p_) TomarAjustes(*p_, a);
        });
    }
    return *p_;
}

// The next Obtener builds a fresh controller from gAjustesConsultas.
void InstanciaConsultas::Liberar() { p_.reset(); }
