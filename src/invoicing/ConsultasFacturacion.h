#pragma once
// The lookups the invoicing windows open (F5): a request handed to the lookup
// controller, the pick coming back as text ("" when nothing was picked).
//
// The windows ask through one replaceable function, so the program plugs in the
// lookup controller and tests script the pick. Until a controller is plugged in, a
// plain input box asks for the value.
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

// Replaces the lookup (an empty function restores the input box).
void FijarFuncionConsulta(FuncionConsulta f);
// Runs a lookup and returns the pick.
QString ConsultarValor(const PedidoConsulta& pedido);
