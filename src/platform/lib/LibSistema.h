#pragma once
// The workstation as the suite's library sees it: its computer name, the second
// workstation identifier (the operating-system user), the private default folder,
// and opening a document or an address with the desktop's program.
//
// The names and the folder come from plataforma::Entorno, so tests can fix them.
#include <QString>

#include <functional>

class LibSistema {
public:
    QString NombreEquipo() const;
    QString UsuarioEstacion() const;
    // A writable private per-user folder (created with owner-only rights), ending
    // in "/".
    QString CarpetaPredeterminada() const;

    // Opens `archivo` (a document, a folder, or an address such as "https://..." or
    // "mailto:...") with the program the desktop has for it; an executable is started
    // with `parametros` in `carpeta`. Double quotes around the path are removed.
    // `ventana`, `operacion` and `mostrar` (6 shown, 0 hidden) are passed on to the
    // opener. Returns a value above 32 when it was opened, 2 when the file does not
    // exist, 31 when nothing could open it.
    long EjecutarArchivo(long long ventana, const QString& operacion, const QString& archivo,
                         const QString& parametros, const QString& carpeta, int mostrar) const;

    // What EjecutarArchivo hands to the opener.
    struct Apertura {
        QString operacion;
        QString archivo;  // without the surrounding quotes
        QString parametros;
        QString carpeta;
        int mostrar = 0;
    };
    // Replaces the desktop opener (tests); an empty function restores it. The
    // opener returns the result of EjecutarArchivo.
    using Abridor = std::function<long(const Apertura&)>;
    static void FijarAbridor(Abridor abridor);
};

LibSistema& gLibSistema();
void LiberarLibSistema();
bool LibSistemaCreada();
