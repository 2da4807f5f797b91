#pragma once
// The parameter line by which the suite's programs start each other
// (ParametrosPrograma), and starting a sibling program with it (MenuExes).
#include <QString>
#include <QStringList>
#include <cstdint>

// The values read from a parameter line.
struct ValoresParametros {
    QString Servidor;            // "@Server"; a first "#" marks an Oracle database
    QString DbName;              // "@DbName"
    QString Usuario;             // "@Usuario"
    QString Password;            // "@Password"
    QString ParametroAdicional;  // "@ParametroAdicional"
    QString Menu;                // "@Menu"
    QString UsuarioLogeado;      // "@UsuarioLogeado"
    QString Caja;                // "@Caja"; "1" when absent
};

// Reads the markers in the order "@ParametroAdicional", "@Menu", "@Server",
// "@DbName", "@Usuario", "@Password", "@UsuarioLogeado", "@Caja": each value runs
// from the end of the marker's first occurrence (letter case ignored) to the next
// ";", loses every "=" and its surrounding blanks. A value no ";" closes is invalid
// and keeps what `anteriores` holds for Menu, UsuarioLogeado and Caja (empty for the
// rest), except "@ParametroAdicional", which then takes the 19 characters after the
// marker.
ValoresParametros LeerParametrosPrograma(const QString& texto, const ValoresParametros& anteriores = {});

// The parameter text handed to a sibling program:
// " ; @server=S; @dbname=D; @usuario=U; @Password=P; @ParametroAdicional=X; velb@ ;
// @UsuarioLogeado = L; @Caja=C;" (on one line), from the main connection and the
// program-wide values.
QString ArmarParametrosPrograma(const QString& ParametroAdicional);

// What MenuExes starts: the program's file and its argument list (the extra text
// that followed the program's name, if any, then the parameter text).
struct ProgramaHermano {
    QString archivo;
    QStringList argumentos;
};
ProgramaHermano ArmarProgramaHermano(const QString& Programa, const QString& ParametroAdicional);

// Starts a sibling program of the suite with the parameter text. `Programa` is
// "SHELL:" and the program's name (started from the program folder), possibly
// followed by a blank and further text, or "SHELL:" and a full path. A
// `ParametroAdicional` holding a blank is replaced by what follows its first blank
// (the caller's variable too). `Resultado` receives the started process's
// identifier, 0 when nothing was started; then "Opcion no Implementada!" is shown.
// The program is started directly with an argument list, never through a shell.
void MenuExes(const QString& Programa, QString& ParametroAdicional, int64_t& Resultado);
