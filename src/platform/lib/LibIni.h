#pragma once
// Reader of the suite's settings files (ORVIMEN.INI): "[section]" lines and
// "key=value" lines, read literally, so section names may hold "|", "_" and any
// other character but "]".
//
// As the workstation's settings-file reader does: section and key names are found
// without regard to letter case, the first section and the first key of a name win,
// blanks around names and values are dropped, a value enclosed in matching quotes
// loses them, lines starting with ";" are comments. The file is read in the
// Windows-1252 code page (UTF-8 when it starts with the UTF-8 mark).
//
// A file name without a folder is looked for in the settings folder: the folder
// named by the environment variable KALDORINE_CARPETA_INI, else the program's folder;
// the file name's letter case does not matter there.
#include <QString>

class LibIni {
public:
    // The value of `clave` in `seccion` of `archivo`; `defecto` when the file, the
    // section or the key is missing.
    QString LeerIni(const QString& archivo, const QString& seccion, const QString& clave,
                    const QString& defecto = QString()) const;

    // The file that `archivo` names (see above); "" when there is none.
    static QString UbicarArchivo(const QString& archivo);
};

LibIni& gLibIni();
void LiberarLibIni();
bool LibIniCreada();
