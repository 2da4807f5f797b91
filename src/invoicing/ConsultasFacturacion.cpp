#include "invoicing/ConsultasFacturacion.h"

#include "platform/dialogos.h"

namespace {

FuncionConsulta& Funcion() {
    static FuncionConsulta f;
    return f;
}

QString ConsultaPorEntrada(const PedidoConsulta& p) {
    const QString que = p.tipo == PedidoConsulta::PorTabla ? p.tabla : p.campoDevuelto;
    return plataforma::InputBox(QStringLiteral("Ingrese ") + que + QStringLiteral(":"), QStringLiteral("Consulta..."));
}

}  // namespace

void FijarFuncionConsulta(FuncionConsulta f) { Funcion() = std::move(f); }

QString ConsultarValor(const PedidoConsulta& pedido) {
    if (Funcion()) return Funcion()(pedido);
    return ConsultaPorEntrada(pedido);
}
