/*
 * Shows the open dialog through the dialog service, with the chosen filter pair moved first, and
 * records the outcome in NombreArchivo and Cancelado.
 */
#include "platform/lib/LibDialogoArchivo.h"

#include "platform/dialogos.h"

#include <QStringList>

QString LibDialogoArchivo::FiltroOrdenado() const {
    const QStringList partes = Filtro.split('|');
    if (partes.size() < 4 || IndiceFiltro <= 1 || IndiceFiltro * 2 > partes.size()) return Filtro;
    QStringList pares;
    for (int i = 0; i + 1 < partes.size(); i += 2) pares << partes[i] + '|' + partes[i + 1];
    const QString elegido = pares.takeAt(IndiceFiltro - 1);
    pares.prepend(elegido);
    return pares.join('|');
}

bool LibDialogoArchivo::MostrarAbrir() {
    const auto r = plataforma::ServicioDialogos::Actual().AbrirArchivo(TituloDialogo, FiltroOrdenado(), CarpetaInicial);
    if (r && !r->isEmpty()) {
        NombreArchivo = *r;
        Cancelado = false;
        return true;
    }
    // No answer and an empty path both count as a cancel.
    NombreArchivo.clear();
    Cancelado = true;
    return false;
}
