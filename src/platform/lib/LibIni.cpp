/*
 * Finds a settings file and reads one key from it. LeerIni asks UbicarArchivo for the path and
 * decodes the bytes. It then scans the lines, tracking whether it is inside the first matching
 * section, and returns the caller's default on any failure. gLibIni creates a shared instance on
 * first use, and LiberarLibIni destroys it.
 */
#include "platform/lib/LibIni.h"

#include "platform/entorno.h"
#include "platform/lib/Texto1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

std::unique_ptr<LibIni>& Instancia() {
    static std::unique_ptr<LibIni> i;
    return i;
}

QString SinComillas(const QString& valor) {
    if (valor.size() >= 2 && ((valor.startsWith('"') && valor.endsWith('"')) ||
                              (valor.startsWith('\'') && valor.endsWith('\''))))
        return valor.mid(1, valor.size() - 2);
    return valor;
}

}  // namespace

QString LibIni::UbicarArchivo(const QString& archivo) {
    const QString nombre = QDir::fromNativeSeparators(archivo.trimmed());
    if (nombre.isEmpty()) return QString();
    QString carpeta;
    QString solo = nombre;
    // A name with a folder is looked up only in that folder; a bare name goes to the settings
    // folder.
    if (nombre.contains('/')) {
        const QFileInfo info(nombre);
        carpeta = info.absolutePath();
        solo = info.fileName();
    } else {
        carpeta = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_CARPETA_INI")).trimmed();
        if (carpeta.isEmpty()) carpeta = plataforma::Entorno::CarpetaPrograma();
    }
    const QDir dir(carpeta);
    // An exact-case match wins; otherwise the first listed file whose name differs only in letter
    // case is taken.
    if (QFileInfo(dir.filePath(solo)).isFile()) return dir.filePath(solo);
    const QStringList todos = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : todos)
        if (f.compare(solo, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return QString();
}

QString LibIni::LeerIni(const QString& archivo, const QString& seccion, const QString& clave,
                        const QString& defecto) const {
    const QString ruta = UbicarArchivo(archivo);
    if (ruta.isEmpty()) return defecto;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return defecto;
    QByteArray bytes = f.readAll();
    QString texto;
    // Only a file that starts with the UTF-8 mark is read as UTF-8, minus the mark; all others go
    // through the 1252 decoder.
    if (bytes.startsWith("\xEF\xBB\xBF")) texto = QString::fromUtf8(bytes.mid(3));
    else texto = texto1252::Decodificar(bytes);

    const QString seccionBuscada = seccion.trimmed();
    const QString claveBuscada = clave.trimmed();
    bool dentro = false;
    bool seccionVista = false;
    // CRLF, lone CR and lone LF all end a line; CRLF is tried first, so it counts as one break.
    for (QString linea : texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        linea = linea.trimmed();
        if (linea.isEmpty() || linea.startsWith(';')) continue;
        if (linea.startsWith('[')) {
            const int fin = linea.indexOf(']');
            // A '[' line without ']' is skipped, as neither a header nor a key.
            if (fin < 0) continue;
            if (dentro) return defecto;  // the first section of the name has been read
            const QString nombre = linea.mid(1, fin - 1).trimmed();
            dentro = !seccionVista && nombre.compare(seccionBuscada, Qt::CaseInsensitive) == 0;
            if (dentro) seccionVista = true;
            continue;
        }
        if (!dentro) continue;
        const int igual = linea.indexOf('=');
        if (igual < 0) continue;
        // Only the first '=' splits the line, so under key a the line a=b=c gives b=c.
        if (linea.left(igual).trimmed().compare(claveBuscada, Qt::CaseInsensitive) != 0) continue;
        return SinComillas(linea.mid(igual + 1).trimmed());
    }
    return defecto;
}

LibIni& gLibIni() {
    if (!Instancia()) Instancia() = std::make_unique<LibIni>();
    return *Instancia();
}
void LiberarLibIni() { Instancia().reset(); }
bool LibIniCreada() { return Instancia() != nullptr; }
