#pragma once
// frmAcceso: the connection dialog. The access layer fills its boxes, shows it
// modally and reads back what the operator typed when `Aceptar` is True. The window
// itself, with the registered connections of BASES.TXT, is frmAccesoVentana.
//
// How the dialog is shown can be replaced (tests fill the boxes and accept or
// cancel without a window).
#include "platform/error.h"

#include <QString>
#include <QStringList>
#include <functional>

class frmAcceso {
public:
    // The boxes.
    QString TxtDbName;
    QString TxtServidor;
    QString TxtUserId;
    QString TxtUserPassword;
    // Database platform: index 0 "SQL Server", 1 "ORACLE".
    int CboPlataformaDB = 0;
    static QStringList Plataformas() { return {QStringLiteral("SQL Server"), QStringLiteral("ORACLE")}; }

    // True when the operator accepted.
    bool Aceptar = false;

    // Shows the dialog modally; returns when it is closed.
    void Show();

    using Mostrador = std::function<void(frmAcceso&)>;
    // Replaces the way the dialog is shown; an empty function restores the window.
    static void FijarMostrador(Mostrador mostrador);

    // The error box of the window's list loading ("FormLoad"): the application
    // core's error routine once the core has set it, until then the access layer's
    // own box. Returns the answer (4 retry, 5 go on, anything else leave).
    using ManejoErrores = std::function<int(const plataforma::ErrorVB& error, const QString& rutina)>;
    // An empty function restores the access layer's box.
    static void FijarManejoErrores(ManejoErrores manejo);
    static int ManejarError(const plataforma::ErrorVB& error, const QString& rutina);

private:
    void MostrarVentana();
};
