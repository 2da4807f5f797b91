// File services of the core.
#include "core/Archivos.h"

#include "core/Configuracion.h"
#include "core/Errores.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/ArchivosPrivados.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using plataforma::ErrorVB;

namespace {

// The program folder in the form NormalizarCarpeta gives it. RutaAbsoluta puts it in front of
// relative paths.
QString CarpetaPrograma() { return gLibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()); }

// Hands an error to the core's error box with its default buttons and no routine, and returns the
// answer as an int, which is the form the step runner's handler gives back.
int Manejar(const ErrorVB& e) { return static_cast<int>(ManejoErrores(e)); }

// The state of the temporary export file; it lives as long as the program.
struct Exportacion {
    // The path of the current export file. It is kept after closing, so command 3 can open the
    // file and command 4 can delete it.
    QString ruta;
    texto1252::Escritor archivo;
};
// A function-local static: it is built on first use, and every call of ArchivoExportacionTemporal
// shares it.
Exportacion& Exportado() {
    static Exportacion e;
    return e;
}

}  // namespace

bool PuedeAbrirArchivo(const QString& Ruta) {
    // An empty path is refused before any file system call.
    if (Ruta.isEmpty()) return false;
    const QFileInfo info(Ruta);
    // Folders are refused here, so only a file reaches the open test below.
    if (info.isDir()) return false;
    QFile f(Ruta);
    // The file is opened and closed again at once, so readability counts and not just existence: a
    // file the user cannot read gives false.
    if (!f.open(QIODevice::ReadOnly)) return false;
    f.close();
    return true;
}

bool ExisteArchivo(const QString& Ruta) {
    QString copia = Ruta;
    // Every double quote is removed, not only those at the ends. A quoted path with blanks is
    // tested without its quotes.
    copia.remove(QLatin1Char('"'));
    return PuedeAbrirArchivo(copia);
}

bool CopiarArchivo(const QString& Origen, const QString& Destino) {
    try {
        if (!ExisteArchivo(Origen)) return false;
        QFile origen(Origen);
        if (!origen.open(QIODevice::ReadOnly)) return false;
        QSaveFile destino(Destino);
        if (!destino.open(QIODevice::WriteOnly)) return false;
        QByteArray bloque;
        for (;;) {
            // Reads at most 1 << 20 = 1048576 bytes at a time, so memory stays bounded for a file
            // of any size. An empty block ends the loop both at end of file and on a read error,
            // and the check after the loop tells the two apart.
            bloque = origen.read(1 << 20);
            if (bloque.isEmpty()) break;
            // A short write discards the temporary file, so any existing destination stays
            // untouched.
            if (destino.write(bloque) != bloque.size()) {
                destino.cancelWriting();
                return false;
            }
        }
        if (origen.error() != QFileDevice::NoError) {
            destino.cancelWriting();
            return false;
        }
        // commit puts the finished temporary file in the destination's place, and its result
        // becomes the function's result.
        return destino.commit();
    } catch (...) {
        return false;
    }
}

QString RutaAbsoluta(const QString& Ruta) {
    // The drive test reads the second character, so a path needs some length first. For example
    // "C:" has 2 characters and gives the empty text.
    if (Ruta.size() < 3) return QString();
    const bool absoluta = Ruta.startsWith(QLatin1String("\\\\")) || Ruta.startsWith(QLatin1Char('/')) ||
                          Ruta.at(1) == QLatin1Char(':');
    // The search starts at the second character, so a leading dot alone does not make a file. For
    // example the relative "datos\a.txt" comes back as the program folder plus "datos\a.txt", with
    // no normalizing.
    if (Ruta.indexOf(QLatin1Char('.'), 1) >= 0) return absoluta ? Ruta : CarpetaPrograma() + Ruta;
    LibFunciones& f = gLibFunciones();
    // Unlike the file branch, both folder forms go through NormalizarCarpeta.
    return absoluta ? f.NormalizarCarpeta(Ruta) : f.NormalizarCarpeta(CarpetaPrograma() + Ruta);
}

void AbrirConPrograma(const QString& Ruta, const QVariant& MostrarVentana) {
    QString ruta = Ruta;
    // A path that already holds a quote is left as it is, so a quoted path is never quoted twice.
    if (!ruta.contains(QLatin1Char('"')) && ruta.contains(QLatin1Char(' ')))
        ruta = QLatin1Char('"') + ruta + QLatin1Char('"');
    // An invalid or null variant counts as hidden. A default-constructed QVariant therefore passes
    // 0.
    const bool mostrar = MostrarVentana.isValid() && !MostrarVentana.isNull() && MostrarVentana.toBool();
    gLibSistema().EjecutarArchivo(0, QString(), ruta, QString(), QString(), mostrar ? 6 : 0);
}

void CrearPiePagina(QString& Ruta) {
    QString carpeta, ruta;
    texto1252::Escritor archivo;
    // The steps run in order through the step runner, and Manejar decides on an error. Each step
    // works on the locals above, which it captures by reference.
    std::vector<std::function<void()>> pasos;
    // This user's own folder inside the temporary one, and the page written anew.
    pasos.emplace_back([&] { carpeta = archivos_privados::CarpetaPrivada(CarpetaTemporal()); });
    pasos.emplace_back([&] {
        ruta = carpeta + QStringLiteral("PiePag.htm");
        archivo.Abrir(ruta, texto1252::Escritor::Reemplazar, texto1252::Fuera::EntidadHtml);
    });
    pasos.emplace_back([&] {
        // The company name is text of the page, never markup.
        const QString nombre = Cfg(QStringLiteral("NOMBRE")).toHtmlEscaped();
        for (const QString& linea :
             {QStringLiteral("<HTML>"), QStringLiteral("<HEAD>"), QStringLiteral("</HEAD>"), QStringLiteral("<BODY>"),
              QStringLiteral("<BR>"), QStringLiteral("<B>") + nombre + QStringLiteral("</B><BR>"), QStringLiteral("<BR>"),
              QStringLiteral("<BR>"), QStringLiteral("</BODY>"), QStringLiteral("</HTML>")})
            archivo.EscribirLinea(linea);
    });
    pasos.emplace_back([&] { archivo.Cerrar(); });
    // Ruta is set only by the last step, so a run that stops earlier leaves the caller's value.
    pasos.emplace_back([&] { Ruta = ruta; });
    // When the steps do not finish, the file is closed once more and quietly, so a failure during
    // the writing does not leave it open.
    if (!plataforma::EjecutarPasos(pasos, Manejar)) {
        try {
            archivo.Cerrar();
        } catch (...) {
        }
    }
}

void ArchivoExportacionTemporal(int16_t Accion, const QString& Linea, QString& Extension, QString& Ruta) {
    Exportacion& ex = Exportado();
    // Closes without letting an exception out. The handler below uses it before it retries or
    // gives up.
    auto cerrar = [&] {
        try {
            ex.archivo.Cerrar();
        } catch (...) {
        }
    };
    auto escribir = [&](const QString& linea) {
        if (!ex.archivo.Abierto()) throw ErrorVB(texto1252::ErrNumeroArchivo, QStringLiteral("Bad file name or number"));
        // A path ending in xls gets its lines as they are. Any other path gets an extra carriage
        // return (character 13) before whatever line end EscribirLinea adds.
        if (ex.ruta.endsWith(QLatin1String("xls"), Qt::CaseInsensitive)) ex.archivo.EscribirLinea(linea);
        else ex.archivo.EscribirLinea(linea + QChar(13));
    };

    std::vector<std::function<void()>> pasos;
    switch (Accion) {
        case 1:
            pasos.emplace_back([&] {
                // Error 55 here is met by the handler below, which closes the open file and
                // answers retry.
                if (ex.archivo.Abierto()) throw ErrorVB(55, QStringLiteral("File already open"));
            });
            pasos.emplace_back([&] {
                if (!Extension.startsWith(QLatin1Char('.'))) Extension = QLatin1Char('.') + Extension;
            });
            // A path of the caller's stays as given; the program's own name goes into
            // this user's folder inside the temporary one, written anew.
            pasos.emplace_back([&] {
                // The name holds only hours, minutes and seconds. For example 14:03:09 with ".csv"
                // gives 140309.csv, so two files created in the same second share a path, and the
                // second one is written anew over the first.
                ex.ruta = !Ruta.isEmpty() ? Ruta
                                          : archivos_privados::CarpetaPrivada(CarpetaTemporal()) +
                                                plataforma::Entorno::Ahora().toString(QStringLiteral("HHmmss")) + Extension;
            });
            pasos.emplace_back([&] {
                // A caller's path opens in Crear mode; the program's own name opens in Reemplazar
                // mode.
                ex.archivo.Abrir(ex.ruta, Ruta.isEmpty() ? texto1252::Escritor::Reemplazar : texto1252::Escritor::Crear);
            });
            pasos.emplace_back([&] {
                // A blank line is skipped only on creation. Command 2 writes Linea even when it is
                // blank.
                if (!Linea.trimmed().isEmpty()) escribir(Linea);
            });
            break;
        case 2: pasos.emplace_back([&] { escribir(Linea); }); break;
        case 3:
            pasos.emplace_back([&] { ex.archivo.Cerrar(); });
            pasos.emplace_back([&] { AbrirConPrograma(ex.ruta, true); });
            break;
        case 4:
            pasos.emplace_back([&] { ex.archivo.Cerrar(); });
            pasos.emplace_back([&] {
                if (!ex.ruta.isEmpty() && QFileInfo::exists(ex.ruta) && !QFile::remove(ex.ruta))
                    throw ErrorVB(texto1252::ErrAccesoRuta, QStringLiteral("Path/File access error"));
            });
            break;
        // Any other command returns without touching the file or Ruta.
        default: return;
    }

    // Counts the times error 55 has been met in this call.
    int abiertos = 0;
    bool terminado = false;
    auto manejador = [&](const ErrorVB& e) -> int {
        // For error 55 the first two times answer retry (abiertos becomes 1, then 2), and the
        // third answers 0.
        if (e.Number == 55) {
            cerrar();
            return ++abiertos <= 2 ? plataforma::RespuestaReintentar : 0;
        }
        // Writing with no file open closes quietly and answers 0 without showing the box.
        if (e.Number == texto1252::ErrNumeroArchivo) {
            cerrar();
            return 0;
        }
        return Manejar(e);
    };
    try {
        terminado = plataforma::EjecutarPasos(pasos, manejador);
    } catch (...) {
        terminado = false;
    }
    // Ruta gets the export path only when every step finished, and this holds for commands 2 to 4
    // as well.
    if (terminado) Ruta = ex.ruta;
}
