// BASES.TXT, the trial connection and the connection dialog's workstation services.
#include "database/ConexionesRegistradas.h"

#include "database/DB_Dll.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

using plataforma::ErrorVB;

namespace {

// The port text of the server suffix; nothing sets it.
QString& PuertoEscritor() {
    // A function-local static built on first use. While it stays empty, a line with an address
    // ends in "/<address>:" and a line without one gets no suffix at all.
    static QString p;
    return p;
}

Lanzador& LanzadorFijado() {
    // Empty until FijarLanzador fills it. LanzarPrograma tests it for emptiness to choose between
    // it and QProcess::startDetached.
    static Lanzador l;
    return l;
}

QString CarpetaPrograma() { return gLibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()); }

// A value of type string of a desktop entry.
QString EscaparCadena(const QString& texto) {
    QString r;
    for (const QChar c : texto) {
        // Each character is handled once, so a backslash added here is never escaped again. For
        // example, a path C:\a becomes C:\\a, and a real tab becomes the two characters \t.
        if (c == QLatin1Char('\\')) r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) r += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t')) r += QStringLiteral("\\t");
        else r += c;
    }
    return r;
}

// One argument of the Exec key: quoted when it holds a reserved character, with
// the characters that quoting reserves escaped, then written as a string value.
QString ArgumentoExec(const QString& argumento) {
    static const QString reservados = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString a = argumento;
    // Percent signs are doubled first, since the Exec key gives % a meaning of its own. For
    // example, "50%" becomes "50%%".
    a.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument is quoted as well, so it stays a "" argument instead of vanishing.
    bool citar = a.isEmpty();
    for (const QChar c : a)
        if (reservados.contains(c)) citar = true;
    if (citar) {
        QString dentro;
        for (const QChar c : a) {
            // Inside double quotes only these four characters need a backslash. For example, a$b
            // becomes "a\$b".
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                dentro += QLatin1Char('\\');
            dentro += c;
        }
        a = QLatin1Char('"') + dentro + QLatin1Char('"');
    }
    // The string-value escaping runs last, so the backslashes added by quoting are doubled too.
    return EscaparCadena(a);
}

}  // namespace

QString ArchivoBases() { return CarpetaPrograma() + QStringLiteral("BASES.TXT"); }

std::vector<ConexionRegistrada> LeerConexionesBases(const QString& archivo) {
    std::vector<ConexionRegistrada> r;
    QString ruta = archivo;
    // Quotes are stripped, so a path handed over in quotes still finds the file.
    ruta.remove(QLatin1Char('"'));
    if (!QFileInfo(ruta).isFile()) return r;
    texto1252::Lector lector(ruta);
    while (!lector.FinArchivo()) {
        // Fields are neither trimmed nor unquoted: "Caja, Base" gives the database " Base". Only
        // the first five fields are kept, and missing ones stay empty. A blank line still yields
        // one entry with every field empty.
        const QStringList campos = lector.LeerLinea().split(QLatin1Char(','));
        ConexionRegistrada c;
        QString* destinos[] = {&c.Nombre, &c.Base, &c.Usuario, &c.Clave, &c.Servidor};
        for (qsizetype i = 0; i < 5 && i < campos.size(); ++i) *destinos[i] = campos.at(i);
        r.push_back(c);
    }
    lector.Cerrar();
    return r;
}

bool CampoBasesValido(const QString& texto) {
    return !texto.contains(QLatin1Char(',')) && !texto.contains(QLatin1Char('\r')) && !texto.contains(QLatin1Char('\n'));
}

QString MensajeCampoBasesInvalido() {
    return QStringLiteral("El nombre, la base de datos, el usuario y el servidor no pueden contener comas ni saltos de linea");
}

void GrabarConexionBases(const QString& Nombre, const QString& Base, const QString& Usuario, const QString& Clave,
                         const QString& Servidor, const QString& Direccion, const bool& EsOracle) {
    QString sufijo;
    // With address "srv2" and an empty port the suffix is "/srv2:". With no address, a suffix
    // exists only when a port is set.
    if (!Direccion.isEmpty()) sufijo = QStringLiteral("/") + Direccion + QStringLiteral(":") + PuertoEscritor();
    else if (!PuertoEscritor().isEmpty()) sufijo = QStringLiteral(":") + PuertoEscritor();
    QString servidor = Servidor;
    // PedirParametros and ArmarCadenaServidor in DB_Dll treat a server containing "#" as Oracle.
    if (EsOracle) servidor = QStringLiteral("#") + servidor;
    // Every field is checked before anything is written, so a bad field leaves the file untouched.
    // The password is checked after enciphering, because the enciphered form is what gets written.
    for (const QString& campo : {Nombre.trimmed(), Base.trimmed(), Usuario.trimmed(), servidor.trimmed(), sufijo})
        if (!CampoBasesValido(campo)) throw ErrorVB(5, MensajeCampoBasesInvalido());
    const QString clave = gLibFunciones().Encriptar(Clave);
    if (!CampoBasesValido(clave)) throw ErrorVB(5, MensajeCampoBasesInvalido());
    // The fields go in the order LeerConexionesBases reads them back. The suffix is glued onto the
    // server field, not added as a sixth field.
    const QString linea = Nombre.trimmed() + QLatin1Char(',') + Base.trimmed() + QLatin1Char(',') + Usuario.trimmed() +
                          QLatin1Char(',') + clave.trimmed() + QLatin1Char(',') + servidor.trimmed() + sufijo;
    texto1252::AgregarLinea(ArchivoBases(), linea);
}

bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                       const QString& Password, const QString& Proveedor) {
    bool resultado = true;
    DB_Dll& db = *gBaseDatos;
    // A connection already closed needs no closing: it does not make the trial fail.
    try {
        // A close that throws still lets the open be tried, but the trial then reports false.
        if (db.gOpenFlag && db.gCnn->State() != ado::adStateClosed) db.gCnn->Close();
    } catch (...) {
        resultado = false;
    }
    const QString cadena = QStringLiteral("PROVIDER=") + Proveedor + QStringLiteral(";") + QStringLiteral("Server=") +
                           Servidor + QStringLiteral(";") + QStringLiteral("Database =") + Dbname + QStringLiteral(";") +
                           QStringLiteral("UId=") + Usuario + QStringLiteral(";") + QStringLiteral("Pwd=") + Password +
                           QStringLiteral(";");
    try {
        // Any exception from Open only turns the result false; its text is not kept.
        db.gCnn->Open(cadena, QString(), QString(), -1);
    } catch (...) {
        resultado = false;
    }
    try {
        // The connection is closed again whether or not the open worked, so the trial does not
        // leave the shared connection open. A failure here is ignored and does not change the
        // result.
        if (db.gCnn->State() != ado::adStateClosed) db.gCnn->Close();
    } catch (...) {
    }
    return resultado;
}

bool EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto) {
    // splitCommand handles the quoting, so a quoted program path with spaces stays one part. A
    // blank command gives no parts and counts as not started.
    const QStringList partes = QProcess::splitCommand(Archivo);
    bool iniciado = false;
    if (!partes.isEmpty()) {
        QProcess proceso;
        proceso.setProgram(partes.first());
        proceso.setArguments(partes.mid(1));
        proceso.start();
        iniciado = proceso.waitForStarted();
        // Polls in 50 ms steps and handles events in between, so windows keep repainting while the
        // program runs. The exit code is not looked at.
        while (iniciado && proceso.state() != QProcess::NotRunning) {
            proceso.waitForFinished(50);
            QCoreApplication::processEvents();
        }
    }
    if (!iniciado) ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
    return iniciado;
}

void FijarLanzador(Lanzador lanzador) { LanzadorFijado() = std::move(lanzador); }

bool LanzarPrograma(const QString& programa, const QStringList& argumentos) {
    // A starter set by FijarLanzador takes over entirely, including the result.
    if (LanzadorFijado()) return LanzadorFijado()(programa, argumentos);
    // The started program gets its own folder as working directory.
    return QProcess::startDetached(programa, argumentos, QFileInfo(programa).absolutePath());
}

QString ProgramaOdbc() {
    const QString carpeta = CarpetaPrograma();
    // The names are tried in this order, and the first regular file found wins.
    for (const char* nombre : {"Dormesta.exe", "Dormesta", "dormesta"}) {
        const QString ruta = carpeta + QString::fromLatin1(nombre);
        if (QFileInfo(ruta).isFile()) return ruta;
    }
    return QString();
}

QString CarpetaEscritorio() {
    // A value of only spaces counts as unset.
    QString c = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_ESCRITORIO"));
    if (c.trimmed().isEmpty()) c = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return gLibFunciones().NormalizarCarpeta(c);
}

QString CrearAccesoDirecto() {
    const QString carpeta = CarpetaEscritorio();
    // mkpath creates the folder when it is missing. An empty folder name, or a failure to create
    // it, gives "".
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta)) return QString();
    const QString programa = CarpetaPrograma() + DB_Dll::NombrePrograma();
    const QString ruta = carpeta + QStringLiteral("Bomvarda.desktop");
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves an earlier entry in place.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) return QString();
    const QString texto = QStringLiteral("[Desktop Entry]\n") + QStringLiteral("Type=Application\n") +
                          QStringLiteral("Version=1.0\n") + QStringLiteral("Name=Bomvarda\n") +
                          QStringLiteral("Exec=") + ArgumentoExec(programa) + QStringLiteral("\n") +
                          QStringLiteral("Path=") + EscaparCadena(CarpetaPrograma()) + QStringLiteral("\n") +
                          QStringLiteral("Icon=") + EscaparCadena(programa) + QStringLiteral("\n") +
                          QStringLiteral("Terminal=false\n");
    archivo.write(texto.toUtf8());
    if (!archivo.commit()) return QString();
    // The result of setting the permissions is not checked; the path is returned either way.
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    return ruta;
}
