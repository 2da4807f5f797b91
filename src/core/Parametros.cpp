// The suite's parameter line and the start of sibling programs.
#include "core/Parametros.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <optional>
#include <vector>

using plataforma::ErrorVB;

namespace {

// The value after marker `M`: empty when the marker is absent, nullopt when no ";"
// closes it (an invalid length), except for "@ParametroAdicional", which then takes
// as many characters as the marker has.
std::optional<QString> ValorMarcador(const QString& texto, const QString& M, bool adicional, bool* presente) {
    // The search ignores case and takes the first occurrence, so a marker that begins another
    // (@Usuario inside @UsuarioLogeado) lands on whichever of them comes first in the text.
    const qsizetype s = texto.indexOf(M, 0, Qt::CaseInsensitive);
    *presente = s >= 0;
    if (s < 0) return QString();
    // The closing ";" is searched from the marker's start, so it is the first ";" after the
    // marker.
    const qsizetype e = texto.indexOf(QLatin1Char(';'), s);
    // Positions counted from 1, as the length rule was always worked out.
    const qsizetype s1 = s + 1;
    const qsizetype e1 = e < 0 ? 0 : e + 1;
    // For "@Caja=3;": s is 0, e is 7, s1 is 1, e1 is 8 and L = 8 − 5 − 1 = 2, so mid(5, 2) gives
    // "=3", which becomes "3". When no ";" follows, e1 is 0 and L goes negative.
    qsizetype L = e1 - M.size() - s1;
    // With no closing ";", @ParametroAdicional takes 19 characters, the length of its marker.
    if (adicional && L < 0) L = M.size();
    if (L < 0) return std::nullopt;
    QString v = texto.mid(s + M.size(), L);
    // Every "=" in the value is removed, not only the one after the marker.
    v.remove(QLatin1Char('='));
    return vb::Trim(v);
}

}  // namespace

ValoresParametros LeerParametrosPrograma(const QString& texto, const ValoresParametros& anteriores) {
    ValoresParametros r;
    // Menu, UsuarioLogeado and Caja start from the previous values, so an unclosed marker leaves
    // them as they were. An unclosed marker leaves the other fields empty.
    r.Menu = anteriores.Menu;
    r.UsuarioLogeado = anteriores.UsuarioLogeado;
    r.Caja = anteriores.Caja;
    struct Marcador {
        const char* nombre;
        QString* destino;
        bool adicional;
        const char* ausente;
    };
    const Marcador marcadores[] = {
        {"@ParametroAdicional", &r.ParametroAdicional, true, ""},
        {"@Menu", &r.Menu, false, ""},
        {"@Server", &r.Servidor, false, ""},
        {"@DbName", &r.DbName, false, ""},
        {"@Usuario", &r.Usuario, false, ""},
        {"@Password", &r.Password, false, ""},
        {"@UsuarioLogeado", &r.UsuarioLogeado, false, ""},
        {"@Caja", &r.Caja, false, "1"},
    };
    for (const Marcador& m : marcadores) {
        bool presente = false;
        const auto v = ValorMarcador(texto, QString::fromLatin1(m.nombre), m.adicional, &presente);
        // An absent marker sets its default: "1" for @Caja and empty for the rest.
        if (!presente) *m.destino = QString::fromLatin1(m.ausente);
        else if (v) *m.destino = *v;
        // else: an invalid value leaves what the destination held
    }
    return r;
}

QString ArmarParametrosPrograma(const QString& ParametroAdicional) {
    DB_Dll& db = *gBaseDatos;
    // Each value is closed by ";", which is what ValorMarcador needs to read it back.
    return QStringLiteral(" ; @server=") + db.gServidor + QStringLiteral("; @dbname=") + db.gDBName +
           QStringLiteral("; @usuario=") + db.gUsuario + QStringLiteral("; @Password=") + db.gUserPassWord +
           QStringLiteral("; @ParametroAdicional=") + ParametroAdicional +
           QStringLiteral("; velb@ ; @UsuarioLogeado = ") + gUsuarioLogeado + QStringLiteral("; @Caja=") + gCaja +
           QStringLiteral(";");
}

ProgramaHermano ArmarProgramaHermano(const QString& Programa, const QString& ParametroAdicional) {
    ProgramaHermano r;
    QString resto;  // the program and the text that follows it
    const bool conRuta = Programa.contains(QLatin1Char('\\')) || Programa.contains(QLatin1Char('/'));
    // With a folder in the name, or with SHELL in it, the first six characters are dropped before
    // the program is taken.
    if (conRuta) resto = Programa.mid(6);
    else if (Programa.contains(QLatin1String("SHELL"), Qt::CaseInsensitive)) resto = Programa.mid(6);
    else resto = Programa;
    // Backslashes become slashes, so the name search below works with either separator.
    resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The program's name ends at the first blank after its folder.
    const qsizetype inicioNombre = resto.lastIndexOf(QLatin1Char('/')) + 1;
    // For "dir/Ventas.exe x y", inicioNombre is 4 and the blank is at 14, giving the program
    // "dir/Ventas.exe" and the extra text "x y".
    const qsizetype blanco = resto.indexOf(QLatin1Char(' '), inicioNombre);
    QString programa = blanco < 0 ? resto : resto.left(blanco);
    const QString extra = blanco < 0 ? QString() : resto.mid(blanco + 1);
    // A bare name is taken from the program's own folder.
    if (!conRuta) programa = gLibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()) + programa;
    r.archivo = programa;
    // The extra text is passed as one argument with its leading blanks removed; the parameter line
    // is always the last argument.
    if (!vb::Trim(extra).isEmpty()) r.argumentos << vb::LTrim(extra);
    r.argumentos << ArmarParametrosPrograma(ParametroAdicional);
    return r;
}

void MenuExes(const QString& Programa, QString& ParametroAdicional, int64_t& Resultado) {
    ProgramaHermano hermano;
    const std::vector<std::function<void()>> pasos = {
        [&] {
            // Everything up to and including the first blank is dropped. ParametroAdicional is a
            // reference, so the caller sees this change.
            const qsizetype b = ParametroAdicional.indexOf(QLatin1Char(' '));
            if (b >= 0) ParametroAdicional = ParametroAdicional.mid(b + 1);
        },
        [&] { hermano = ArmarProgramaHermano(Programa, ParametroAdicional); },
        [&] {
            // The sibling's file as named, else its name in small letters.
            QFileInfo fi(hermano.archivo);
            // A missing file is retried with its file name in lowercase, for example
            // ".../Ventas.EXE" as ".../ventas.exe"; if neither exists, error 53 is raised.
            if (!fi.exists()) {
                const QString minusculas = fi.path() + QLatin1Char('/') + fi.fileName().toLower();
                if (QFileInfo::exists(minusculas)) hermano.archivo = minusculas;
                else throw ErrorVB(53, QStringLiteral("No se encontró el archivo ") + fi.fileName());
            }
            qint64 pid = 0;
            // The program starts detached in the program folder; a failed start or a process id of
            // 0 raises error 5.
            if (!QProcess::startDetached(hermano.archivo, hermano.argumentos,
                                         plataforma::Entorno::CarpetaPrograma(), &pid) ||
                pid == 0)
                throw ErrorVB(5, QStringLiteral("No se pudo iniciar el programa ") + fi.fileName());
            Resultado = pid;
        },
        [&] {
            if (Resultado == 0)
                plataforma::MsgBox(QStringLiteral("Opcion no Implementada!") + QStringLiteral("\r") +
                                       QStringLiteral("Comuniquese con su proveedor de sistemas"),
                                   plataforma::vbCritical, QStringLiteral("Atención"));
        },
    };
    // An ErrorVB raised by a step goes to ManejoErrores under the routine name MenuExes, and its
    // result is given back to EjecutarPasos as an int.
    plataforma::EjecutarPasos(pasos, [](const ErrorVB& e) {
        return static_cast<int>(ManejoErrores(e, QVariant(), QStringLiteral("MenuExes")));
    });
}
