#pragma once
// Workstation facts the system reads: the clock, the computer and user names, and
// the folders. Every one can be replaced (tests fix them so pages and log lines
// come out the same on every run).
#include <QDateTime>
#include <QString>
#include <functional>

namespace plataforma {

class Entorno {
public:
    static QDateTime Ahora();
    static QString NombreComputadora();
    // The second workstation identifier: the operating-system user.
    static QString UsuarioEstacion();
    // A private per-user folder (created with owner-only rights), ending in "/".
    static QString CarpetaPredeterminada();
    // The folder of the program's executable, ending in "/".
    static QString CarpetaPrograma();
    // Folder of the embedded databases: $KALDORINE_DATA, else the per-user data folder.
    static QString CarpetaDatos();
    // Value of an environment variable ("" when unset).
    static QString Variable(const QString& nombre);

    static void FijarReloj(std::function<QDateTime()> reloj);
    static void FijarNombreComputadora(const QString& nombre);
    static void FijarUsuarioEstacion(const QString& usuario);
    static void FijarCarpetaPredeterminada(const QString& carpeta);
    static void FijarCarpetaPrograma(const QString& carpeta);
    // Back to the real workstation.
    static void Restablecer();
};

}  // namespace plataforma
