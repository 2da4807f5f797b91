#include "messaging/EnvioPaginas.h"

#include "detail_pages/FrmControlDiferenciasPopUp.h"
#include "messaging/FrmEnviar.h"

void InstalarEnvioDePaginas() {
    FrmControlDiferenciasPopUp::FijarEnviarPagina([](const QString& cuenta, const QString& archivo) {
        FrmEnviar::Instancia().EnviarMail_Especial(cuenta, archivo);
    });
}
