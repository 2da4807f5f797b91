#pragma once
// frmAcceso: the connection dialog. The access layer fills its boxes, shows it
// modally and reads back what the operator typed when `Aceptar` is True. The window
// itself, with the registered connections of BASES.TXT, is frmAccesoVentana.
//
// How the dialog is shown can be replaced (tests fill the boxes and accept or
// cancel without a window).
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

private:
    void MostrarVentana();
};
