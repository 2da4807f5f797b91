#include "messaging/DocumentosWeb.h"

#include "core/Archivos.h"
#include "core/Configuracion.h"
#include "core/Fechas.h"
#include "messaging/TransferirFTP.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/Texto1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

namespace {

QString Ajuste(const char* nombre) { return plataforma::Entorno::Variable(QString::fromLatin1(nombre)).trimmed(); }

void DejarCorrerEventos() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QString AnioMes(const QDate& d) { return d.toString(QStringLiteral("yyyyMM")); }

}  // namespace

QString HostDocumentosPublico() { return Ajuste("KALDORINE_DOCS_HOST_PUBLICO"); }

CuentaDocumentos CuentaServidorDocumentos(const QString& equipo) {
    CuentaDocumentos c;
    c.servidor = HostDocumentosPublico();
    for (const QString& n : Ajuste("KALDORINE_DOCS_EQUIPOS").split(u',', Qt::SkipEmptyParts))
        if (n.trimmed().compare(equipo.toUpper(), Qt::CaseInsensitive) == 0) c.servidor = HostDocumentosLocal();
    c.puerto = Ajuste("KALDORINE_DOCS_FTP_PUERTO");
    if (c.puerto.isEmpty()) c.puerto = QStringLiteral("21");
    c.usuario = Ajuste("KALDORINE_DOCS_FTP_USUARIO");
    c.clave = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_DOCS_FTP_CLAVE"));
    return c;
}

QString CarpetaWebMes(const QString& codigo, const QDate& hoy) {
    return QStringLiteral("DOC_ONLINE/") + codigo + u'/' + AnioMes(hoy) + u'/';
}

QString NombreSubida(const QString& nombre, const QString& ext, const QDateTime& s, bool mantenerNombre) {
    if (mantenerNombre) return nombre + u'.' + ext;
    const QDate d = s.date();
    const QTime t = s.time();
    QString sello;
    for (int n : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}) sello += QString::number(n);
    return nombre + u'_' + sello + u'.' + ext;
}

QString LinkPublico(const QString& codigo, const QDate& hoy, const QString& nombreSubido) {
    return QStringLiteral("http://") + HostDocumentosPublico() + QStringLiteral("/Clientes/") + codigo + u'/' +
           AnioMes(hoy) + u'/' + nombreSubido;
}

QString LineaParametrosFTP(const CuentaDocumentos& c, const QString& carpetaWeb, const QString& carpetaDestino) {
    return QStringLiteral("DOWNLOAD=NO;PUERTO=") + c.puerto + QStringLiteral(";SERVER=") + c.servidor +
           QStringLiteral(";USUARIO=") + c.usuario + QStringLiteral(";PASSWORD=") + c.clave +
           QStringLiteral(";ARCHIVO=ComandosI.txt;DIRWEB=") + carpetaWeb + QStringLiteral(";DIRDESTINO=") +
           carpetaDestino + QStringLiteral(";");
}

void crearArchivo(const QString& Ruta, const QString& dato, bool NoAgrega) {
    try {
        texto1252::Escritor e;
        e.Abrir(Ruta, NoAgrega ? texto1252::Escritor::Crear : texto1252::Escritor::Agregar);
        e.EscribirLinea(dato);
        DejarCorrerEventos();
        e.Cerrar();
    } catch (...) {
        // a file that cannot be written is simply not written
    }
}

void SubirAdjuntoWeb(const QString& archivoOriginal, QString& NombreArchivo, QString& ext, bool MantenerNombre,
                     QString& LinkDocumento) {
    const QString codigo = CfgQV(QStringLiteral("FTP_CODIGOCTA")).trimmed();
    if (codigo.isEmpty()) {
        plataforma::MsgBox(QStringLiteral("Debe configurar el codigo de cliente!\r\nComuniquese con Velbrix."),
                           plataforma::vbInformation, QStringLiteral("Aviso"));
        return;
    }
    if (NombreArchivo.isEmpty()) NombreArchivo = QStringLiteral("DOCUMENTO_TMP");
    ext.remove(u'.');
    const QString subido = NombreSubida(NombreArchivo, ext, FechaServidor(), MantenerNombre);
    const QString carpeta = gLibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma());
    const QString copia = carpeta + subido;
    QFile::remove(copia);
    CopiarArchivo(archivoOriginal, copia);
    const CuentaDocumentos cuenta = CuentaServidorDocumentos(gLibSistema().NombreEquipo());
    const QDate hoy = plataforma::Entorno::Ahora().date();
    DejarCorrerEventos();
    const QString lista = carpeta + QStringLiteral("ComandosI.txt");
    if (ExisteArchivo(lista)) QFile::remove(lista);
    crearArchivo(lista, subido, false);
    DejarCorrerEventos();
    QString linea = LineaParametrosFTP(cuenta, CarpetaWebMes(codigo, hoy), carpeta);
    int16_t r = -1;
    TransferirFTP(linea, r);
    DejarCorrerEventos();
    if (r != 0) {
        LinkDocumento.clear();
    } else {
        QFile::remove(copia);
        LinkDocumento = LinkPublico(codigo, hoy, subido);
    }
    DejarCorrerEventos();
    if (PuedeAbrirArchivo(copia)) QFile::remove(copia);
}

QString TelefonoWhatsapp(const QString& telefono) {
    QString t = telefono;
    for (QChar c : {u' ', u'-', u'/', u'+'}) t.remove(c);
    t = gLibFunciones().DepurarTexto(t);
    if (!t.startsWith(QStringLiteral("549"))) t = QStringLiteral("549") + t;
    return u'+' + t;
}

QString DireccionWhatsapp(const QString& telefono, const QString& texto) {
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return QStringLiteral("https://") + Ajuste("KALDORINE_WHATSAPP_HOST") + QStringLiteral("/send?phone=") +
           telefono + QStringLiteral("&text=") + QString::fromLatin1(QUrl::toPercentEncoding(t));
}
