/*
 * Each lookup request is answered through one replaceable function kept in a function-local
 * static: a function given to FijarFuncionConsulta answers while it is set, and otherwise the
 * request goes by its type to the lookup by table name or to the shared controller.
 */
#include "invoicing/ConsultasFacturacion.h"

#include "lookup/ConsultaPorTabla.h"
#include "lookup/Lib_ClsCons3.h"

#include <optional>

namespace {

FuncionConsulta& Funcion() {
    static FuncionConsulta f;
    return f;
}

// The shared lookup controller: the key column set right before each lookup.
QString ConsultaDelControlador(const PedidoConsulta& p) {
    if (p.tipo == PedidoConsulta::PorTabla) {
        QString tabla = p.tabla, display, devuelto, extra, where;
        ConsultaPorTabla(tabla, display, devuelto, extra, true, where);
        return devuelto;
    }
    gConsultas->CampoDevuelto = p.campoDevuelto;
    std::optional<QStringList> campos;
    QString busqueda, where;
    // The field list, search text and filter go in empty, and the pick is read back from the
    // controller's ValorDevuelto.
    gConsultas->ConsultaSearch(p.sql, campos, QString(), busqueda, where, QString(), false, QString());
    return gConsultas->ValorDevuelto.toString();
}

}  // namespace

void FijarFuncionConsulta(FuncionConsulta f) { Funcion() = std::move(f); }

QString ConsultarValor(const PedidoConsulta& pedido) {
    if (Funcion()) return Funcion()(pedido);
    return ConsultaDelControlador(pedido);
}
