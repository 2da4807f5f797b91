#pragma once
// The lookups the invoicing windows open (F5): a request handed to the lookup
// controller, the pick coming back as text ("" when nothing was picked).
//
// The windows ask through one replaceable function: by default the shared lookup
// controller (gConsultas, or the lookup by table name); tests script the pick.
#include <QString>

#include <functional>

struct PedidoConsulta {
    enum Tipo {
        Busqueda,  // ConsultaSearch: `sql` (a table name or a statement), `campoDevuelto`
        PorTabla   // ConsultaPorTabla: `tabla` names the lookup
    };
    Tipo tipo = Busqueda;
    QString sql;
    QString campoDevuelto;
    QString tabla;
};

using FuncionConsulta = std::function<QString(const PedidoConsulta&)>;

// Replaces the lookup (an empty function restores the lookup controller).
void FijarFuncionConsulta(FuncionConsulta f);
// Runs a lookup and returns the pick.
QString ConsultarValor(const PedidoConsulta& pedido);
