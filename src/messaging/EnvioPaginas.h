#pragma once
// Hands the account window's mail button to the sending window: "MAIL" opens
// FrmEnviar with the account window's page (EnviarMail_Especial). The program calls
// this once at start.
void InstalarEnvioDePaginas();
