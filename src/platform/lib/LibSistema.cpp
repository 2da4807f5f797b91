/*
 * Opens a document, folder, address or program. EjecutarArchivo strips the path's quotes, packs
 * the call into an Apertura, and hands it to the opener set with FijarAbridor or, when none is
 * set, to the desktop. The desktop path tells addresses from files by their prefix, starts
 * executables detached, and hands everything else to the desktop's program.
 */
#include "platform/lib/LibSistema.h"

#include "platform/entorno.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <memory>

namespace {

LibSistema::Abridor& AbridorFijado() {
    static LibSistema::Abridor a;
    return a;
}

// kAbierto is above 32, the range callers take as success.
constexpr long kAbierto = 42;
constexpr long kNoEncontrado = 2;
constexpr long kSinPrograma = 31;

bool EsDireccion(const QString& texto) {
    static const QStringList esquemas = {"http:", "https:", "ftp:", "mailto:", "file:", "whatsapp:", "tel:"};
    for (const QString& e : esquemas)
        if (texto.startsWith(e, Qt::CaseInsensitive)) return true;
    return texto.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
}

long AbrirEnEscritorio(const LibSistema::Apertura& a) {
    if (EsDireccion(a.archivo)) {
        const QUrl url = a.archivo.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)
                             ? QUrl(QStringLiteral("http://") + a.archivo)
                             : QUrl(a.archivo);
        return QDesktopServices::openUrl(url) ? kAbierto : kSinPrograma;
    }
    QString ruta = QDir::fromNativeSeparators(a.archivo);
    // A relative path is joined to carpeta when one is given.
    if (QFileInfo(ruta).isRelative() && !a.carpeta.isEmpty()) ruta = QDir(a.carpeta).filePath(ruta);
    const QFileInfo info(ruta);
    if (!info.exists()) return kNoEncontrado;
    // The executable runs in carpeta, or in its own folder when carpeta is empty, with parametros
    // split like a command line.
    if (info.isFile() && info.isExecutable()) {
        const bool ok = QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(a.parametros),
                                                a.carpeta.isEmpty() ? info.absolutePath() : a.carpeta);
        return ok ? kAbierto : kSinPrograma;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? kAbierto : kSinPrograma;
}

std::unique_ptr<LibSistema>& Instancia() {
    static std::unique_ptr<LibSistema> i;
    return i;
}

}  // namespace

QString LibSistema::NombreEquipo() const { return plataforma::Entorno::NombreComputadora(); }
QString LibSistema::UsuarioEstacion() const { return plataforma::Entorno::UsuarioEstacion(); }
QString LibSistema::CarpetaPredeterminada() const { return plataforma::Entorno::CarpetaPredeterminada(); }

long LibSistema::EjecutarArchivo(long long, const QString& operacion, const QString& archivo,
                                 const QString& parametros, const QString& carpeta, int mostrar) const {
    QString ruta = archivo.trimmed();
    // One pair of surrounding double quotes is removed; a path that is blank after that returns 2
    // without calling any opener.
    if (ruta.size() >= 2 && ruta.startsWith('"') && ruta.endsWith('"')) ruta = ruta.mid(1, ruta.size() - 2);
    if (ruta.isEmpty()) return kNoEncontrado;
    const Apertura a{operacion, ruta, parametros, carpeta, mostrar};
    // A set opener replaces the desktop path entirely and receives no ventana value.
    if (AbridorFijado()) return AbridorFijado()(a);
    return AbrirEnEscritorio(a);
}

void LibSistema::FijarAbridor(Abridor abridor) { AbridorFijado() = std::move(abridor); }

LibSistema& gLibSistema() {
    if (!Instancia()) Instancia() = std::make_unique<LibSistema>();
    return *Instancia();
}
void LiberarLibSistema() { Instancia().reset(); }
bool LibSistemaCreada() { return Instancia() != nullptr; }
