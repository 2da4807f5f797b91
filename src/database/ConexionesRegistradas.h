#pragma once
// The registered connections of BASES.TXT (one line per connection: name, database,
// user, enciphered password and server, separated by commas), the trial connection
// of a new one, and the workstation services of the connection dialog: starting a
// program and waiting for it, starting the suite's ODBC program, and the desktop
// entry that starts this program.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One line of BASES.TXT as read (fields not trimmed; missing fields are empty).
struct ConexionRegistrada {
    QString Nombre;
    QString Base;
    QString Usuario;
    QString Clave;  // enciphered
    QString Servidor;
};

// NormalizarCarpeta(program folder) + "BASES.TXT".
QString ArchivoBases();

// The lines of the file (no file: none).
std::vector<ConexionRegistrada> LeerConexionesBases(const QString& archivo);

// True when a text can be written as a field of BASES.TXT (no comma, no line break).
bool CampoBasesValido(const QString& texto);

// Appends one line to BASES.TXT (created when missing): the fields trimmed, the
// password enciphered, "#" before an Oracle server, and the server suffix
// ("/" address ":" port, or ":" port). A field holding a comma or a line break would
// corrupt the file: the line is then not written and error 5 is raised with the
// reason. Other errors reach the caller too.
void GrabarConexionBases(const QString& Nombre, const QString& Base, const QString& Usuario, const QString& Clave,
                         const QString& Servidor, const QString& Direccion, const bool& EsOracle);

// The message given when a connection's data cannot be registered.
QString MensajeCampoBasesInvalido();

// Trial connection on the main database object's connection: closes it when open,
// opens it with "PROVIDER=...;Server=...;Database =...;UId=...;Pwd=...;" and closes
// it again. True when it opened. The open flag is left as it was.
bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                       const QString& Password, const QString& Proveedor);

// Starts the command line `Archivo` (program and arguments, never through a shell)
// and waits for it, letting window events be handled. False, with "Error al
// ejecutar el comando" in `ErrDevuelto`, when it could not be started.
bool EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto);

// Starts a program with its arguments without waiting for it. Tests replace the
// starter (an empty function restores the real one).
using Lanzador = std::function<bool(const QString& programa, const QStringList& argumentos)>;
void FijarLanzador(Lanzador lanzador);
bool LanzarPrograma(const QString& programa, const QStringList& argumentos);

// The suite's ODBC program in the program folder ("Dormesta.exe", or "Dormesta" /
// "dormesta" as installed here); "" when none is there.
QString ProgramaOdbc();

// The desktop folder: $KALDORINE_ESCRITORIO, else the user's desktop.
QString CarpetaEscritorio();

// Writes (or replaces) the desktop entry "Bomvarda.desktop" in the desktop folder,
// starting the running program; returns its path, "" when it could not be written.
QString CrearAccesoDirecto();
