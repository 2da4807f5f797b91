// The entry-differences listing of clsCtrlDiff_HTM on the demo company: its condition,
// its file for a few filter sets against reviewed files, its failures, and the
// account-level functions.
#include "core/ast.h"
#include "detail_pages/clsCtrlDiff_HTM.h"
#include "prueba_paginas_stk.h"

#include <QDir>

namespace {

class ListadoDiferencias : public prueba_paginas::PruebaPaginas {
protected:
    struct Filtros {
        QString fechaDesde{}, fechaHasta{}, cuentaDesde{}, cuentaHasta{}, nombre{}, tcOrigen{}, sucOrigen{},
            numeroOrigen{}, letraOrigen{};
        QStringList estados{};
    };
    static QString Condicion(const Filtros& f) {
        return clsCtrlDiff_HTM::CondicionListado(f.fechaDesde, f.fechaHasta, f.cuentaDesde, f.cuentaHasta, f.nombre,
                                                 f.tcOrigen, f.sucOrigen, f.numeroOrigen, f.letraOrigen, f.estados);
    }
    void Listar(const QString& ruta, const Filtros& f, const QString& titulo = QStringLiteral("Control de Diferencias")) {
        clsCtrlDiff_HTM().writeHTML(ruta, titulo, QStringLiteral("no se muestra"), f.fechaDesde, f.fechaHasta,
                                    f.cuentaDesde, f.cuentaHasta, f.nombre, f.tcOrigen, f.sucOrigen, f.numeroOrigen,
                                    f.letraOrigen, f.estados);
    }
};

const QString kBase = QStringLiteral(" where mv_asientos.tc='NCPE' AND mv_asientos.SECUENCIA=1 and (conciliado = 0)");

}  // namespace

TEST_F(ListadoDiferencias, Condicion) {
    struct Caso {
        const char* nombre;
        Filtros filtros;
        QString esperado;
    } casos[] = {
        {"sin filtros", {}, kBase},
        {"solo la cuenta desde: hasta el tope, en la cuenta de cabecera y en la del renglón",
         {.cuentaDesde = QStringLiteral("2110101")},
         kBase + QStringLiteral(" AND ((mv_asientos.cabCUENTA>='2110101' AND mv_asientos.cabCUENTA<='999999999999999') "
                                "OR (mv_asientos.CUENTA>='2110101' AND mv_asientos.CUENTA<='999999999999999'))")},
        {"solo la cuenta hasta: sin condición", {.cuentaHasta = QStringLiteral("2110101")}, kBase},
        {"estados 0 y 2", {.estados = {QStringLiteral("0"), QStringLiteral("2")}},
         kBase + QStringLiteral(" AND ( mv_asientos.estado=0 OR  mv_asientos.estado=2)")},
        {"nombre exacto, con apóstrofo", {.nombre = QStringLiteral("O'Brien Hnos.")},
         kBase + QStringLiteral(" AND mv_asientos.cabnombre = 'O''Brien Hnos.'")},
        {"nombre con asterisco", {.nombre = QStringLiteral("*Sur*")},
         kBase + QStringLiteral(" AND mv_asientos.cabnombre like '%Sur%'")},
        {"nombre con porcentaje", {.nombre = QStringLiteral("Juan%")},
         kBase + QStringLiteral(" AND mv_asientos.cabnombre like 'Juan%'")},
        {"todos, en su orden",
         {QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"), QStringLiteral("A"), QStringLiteral("B"),
          QStringLiteral("x"), QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00000012"),
          QStringLiteral("A"), {QStringLiteral(" 1 ")}},
         kBase + QStringLiteral(" AND mv_asientos.FECHA>='01/03/2024' AND mv_asientos.FECHA<='31/03/2024'"
                                " AND ((mv_asientos.cabCUENTA>='A' AND mv_asientos.cabCUENTA<='B') OR "
                                "(mv_asientos.CUENTA>='A' AND mv_asientos.CUENTA<='B')) AND mv_asientos.cabnombre = 'x'"
                                " AND  mv_asientos.tc_origen='FC' AND  substring(mv_asientos.cpte_origen,1,4)='0001'"
                                " AND  substring(mv_asientos.cpte_origen,5,8)='00000012'"
                                " AND  substring(mv_asientos.cpte_origen,13,1)='A' AND ( mv_asientos.estado=1)")},
        {"fechas y origen con apóstrofos",
         {.fechaDesde = QStringLiteral("1' OR '1'='1"), .tcOrigen = QStringLiteral("F'C")},
         kBase + QStringLiteral(" AND mv_asientos.FECHA>='1'' OR ''1''=''1' AND  mv_asientos.tc_origen='F''C'")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Condicion(c.filtros), c.esperado);
    }
    // A state that is no number never reaches the statement.
    EXPECT_THROW(Condicion({.estados = {QStringLiteral("0"), QStringLiteral("0) OR (1=1")}}), plataforma::ErrorVB);
}

TEST_F(ListadoDiferencias, ArchivosDelListado) {
    Iniciar();
    struct Caso {
        const char* golden;
        Filtros filtros;
    } casos[] = {
        // Every unreconciled first line, newest first (the salary entry has no origin).
        {"listado_todo.htm", {}},
        // Lines on accounts from 4210102 up: the supplier differences through their line account.
        {"listado_cuenta_estados.htm", {.cuentaDesde = QStringLiteral("4210102"), .estados = {QStringLiteral("0"), QStringLiteral("2")}}},
        // A name pattern within March.
        {"listado_nombre_fechas.htm",
         {.fechaDesde = QStringLiteral("01/03/2024"), .fechaHasta = QStringLiteral("31/03/2024"),
          .nombre = QStringLiteral("*Brien*")}},
        // No row: the head, title and captions only.
        {"listado_vacio.htm", {.tcOrigen = QStringLiteral("ND")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        const QString ruta = Ruta(QStringLiteral("CtrlDiff.htm"));
        guion_->Limpiar();
        Listar(ruta, c.filtros);
        EXPECT_TRUE(guion_->mostrados.empty())
            << (guion_->mostrados.empty() ? std::string() : guion_->mostrados[0].texto.toStdString());
        bytes_ = soporte::LeerArchivo(ruta);
        CompararGolden(QString::fromLatin1(c.golden));
    }
}

TEST_F(ListadoDiferencias, Fallas) {
    Iniciar();
    // A folder that does not exist: the error box of "Generar"; leaving writes nothing.
    guion_->ResponderMensaje(plataforma::vbAbort);
    Listar(Ruta(QStringLiteral("no/existe/CtrlDiff.htm")), {});
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_EQ(guion_->mensajes()[0].titulo, QStringLiteral("Aviso al operador - Generar"));
    EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("no/existe/CtrlDiff.htm"))));

    // A state that is no number: the query step fails; going on leaves the listing
    // without rows but whole, closed by its last line.
    guion_->Limpiar();
    guion_->ResponderMensaje(plataforma::vbIgnore);
    guion_->ResponderMensaje(plataforma::vbIgnore);
    const QString ruta = Ruta(QStringLiteral("CtrlDiff.htm"));
    Listar(ruta, {.estados = {QStringLiteral("1; DROP TABLE MV_ASIENTOS")}});
    ASSERT_GE(guion_->mensajes().size(), 1u);
    EXPECT_TRUE(guion_->mensajes()[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (13)")))
        << guion_->mensajes()[0].texto.toStdString();
    const QStringList l = Lineas(texto1252::Decodificar(soporte::LeerArchivo(ruta)));
    ASSERT_FALSE(l.isEmpty());
    EXPECT_EQ(l.last(), QStringLiteral("</body></html>"));
    EXPECT_FALSE(l.contains(QStringLiteral("<TR>")));
}

TEST_F(ListadoDiferencias, NivelesDeCuenta) {
    Iniciar();
    // The demo's chart: levels of 1, 1, 1, 2, 2 and 3 digits end at 1, 2, 3, 5, 7 and 10.
    struct Caso {
        const char* cuenta;
        const char* color;
        int proxima, anterior;
    } casos[] = {
        {"", "#f9aba9", 1, 0},
        {"1", "#f9aba9", 2, 0},
        {"11", "#f0aaa8", 3, 1},
        {"111", "#f0bab7", 5, 2},
        {"1111", "#f0cac6", 7, 3},
        {"11101", "#f0cac6", 7, 3},
        {"111010", "#ffcac4", 10, 5},
        {"1110101", "#ffcac4", 10, 5},
        {"1110101001", "#ffcac3", 10, 7},
        {"11101010012", "#f0cac0", 10, 10},
    };
    clsCtrlDiff_HTM c;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cuenta);
        const QString cuenta = QString::fromLatin1(k.cuenta);
        EXPECT_EQ(c.ObtenerColorNivel(cuenta), QString::fromLatin1(k.color));
        EXPECT_EQ(c.ObtenerProximaCuenta(cuenta), k.proxima);
        EXPECT_EQ(c.ObtenerAnteriorCuenta(cuenta), k.anterior);
    }
    // A first level of 3 digits: a code shorter than it (not empty) falls to the row
    // "at most L2"; the settings are read again on every call.
    Ejecutar(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '3' WHERE Clave = 'DIGITOS_CAPITULO'"));
    EXPECT_EQ(c.ObtenerColorNivel(QStringLiteral("11")), QStringLiteral("#f0aaa8"));
    EXPECT_EQ(c.ObtenerProximaCuenta(QStringLiteral("11")), 5);
    EXPECT_EQ(c.ObtenerAnteriorCuenta(QStringLiteral("11")), 3);
}
