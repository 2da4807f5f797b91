/*
 * Prints or exports one report per Imprimir call. It checks the destination, may record the call,
 * and builds a Trabajo from the layout, formulas, selection and sub-reports. After checking the
 * export settings it borrows or opens a connection, and the prepared document goes to the screen,
 * a printer, a file or e-mail. Options, assigned formulas, the connection, the recorder and the
 * join state persist between calls; gReporte holds one shared instance.
 */
#include "platform/lib/LibReporte.h"

#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/informes/motor.h"
#include "platform/informes/salida.h"
#include "platform/informes/seleccion.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {

using plataforma::ErrorVB;

// A sort field of the caller's list: "+{...}" or "-{...}".
bool EsCampoOrden(const QString& t) {
    // Leading blanks are ignored: " -{T.F}" is a sort field, while "+5" is not.
    QString s = t.trimmed();
    return (s.startsWith('+') || s.startsWith('-')) && s.contains('{');
}

QString NombreArchivoSeguro(const QString& texto) {
    QString s = texto;
    // Each run of other characters becomes one '_': "Libro IVA/2" gives Libro_IVA_2, and an empty
    // text gives informe.
    s.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return s.isEmpty() ? QStringLiteral("informe") : s;
}

std::unique_ptr<LibReporte>& Instancia() {
    static std::unique_ptr<LibReporte> r;
    return r;
}

}  // namespace

LibReporte& gReporte() {
    if (!Instancia()) Instancia() = std::make_unique<LibReporte>();
    return *Instancia();
}
void LiberarLibReporte() { Instancia().reset(); }
bool LibReporteCreada() { return Instancia() != nullptr; }

void LibReporte::Opcion(const QString& nombre, const QVariant& valor) {
    // Names are kept trimmed and upper-cased, so " printfilename" and "PrintFileName" are one
    // option.
    opciones_.insert(nombre.trimmed().toUpper(), valor);
}

QVariant LibReporte::Opcion(const QString& nombre) const { return opciones_.value(nombre.trimmed().toUpper()); }

void LibReporte::UnirExportaciones(bool unir) {
    unir_ = unir;
    // Turning it on or off alike drops the joined file and its pages, so the next export starts a
    // new file.
    archivoUnido_.clear();
    documentoUnido_ = informes::Documento();
}

bool LibReporte::AsignarFormulas(const QStringList& formulas) {
    QStringList l;
    for (const QString& f : formulas)
        if (!f.trimmed().isEmpty()) l << f;
    // Read them now, so a malformed assignment is reported to the one who gave it.
    QHash<QString, QString> prueba;
    // The parsed result is discarded, and both kept lists change only if parsing did not throw.
    informes::AgregarAsignaciones(l, prueba);
    formulas_ = l;
    formulasRecibidas_ = formulas;
    return true;
}

ado::ConnectionPtr LibReporte::AbrirConexion(const QString& conexion, bool* propia) const {
    *propia = false;
    // A handed-over connection is used only while it is open; propia then stays false, and
    // Imprimir never closes it.
    if (conexionDada_ && conexionDada_->State() == ado::adStateOpen) return conexionDada_;
    // Our own connection from the connection text: an OLE DB text as it stands, or the
    // ODBC text of the start-up (DSN = the database) on the embedded engine.
    ado::CadenaConexion c = ado::CadenaConexion::Leer(conexion);
    QString texto;
    // With PROVIDER the text is used as given; otherwise DSN becomes the database name, with UID
    // and PWD carried over.
    if (c.Tiene(QStringLiteral("PROVIDER"))) {
        texto = conexion;
    } else if (!c.Valor(QStringLiteral("DSN")).trimmed().isEmpty()) {
        texto = QStringLiteral("PROVIDER=SQLOLEDB;Server=(localdb);Database=%1;UId=%2;Pwd=%3;")
                    .arg(c.Valor(QStringLiteral("DSN")).trimmed(), c.Valor(QStringLiteral("UID")).trimmed(),
                         c.Valor(QStringLiteral("PWD")));
    } else {
        throw ErrorVB(informes::ErrConexion, QStringLiteral("El informe no tiene una conexión a la base de datos"),
                      QStringLiteral("LibReporte"));
    }
    // propia turns true only after Open succeeds, so a failed open leaves the caller nothing to
    // close.
    auto cn = ado::Connection::Crear();
    try {
        cn->Open(texto);
    } catch (const ErrorVB&) {
        // The provider's text may repeat the connection string: it is not passed on.
        throw ErrorVB(informes::ErrConexion,
                      QStringLiteral("No se pudo abrir la conexión del informe a la base %1")
                          .arg(c.Tiene(QStringLiteral("DSN")) ? c.Valor(QStringLiteral("DSN")).trimmed()
                                                              : c.Valor(QStringLiteral("DATABASE")).trimmed()),
                      QStringLiteral("LibReporte"));
    }
    *propia = true;
    return cn;
}

void LibReporte::Imprimir(const QString& archivo, const QStringList& formulas, const QString& seleccion,
                          const QString& conexion, const std::optional<QString>& f1, const std::optional<QString>& f2,
                          const std::optional<QString>& f3, const std::optional<QString>& f4,
                          const std::optional<QString>& f5, const QString& s1, const QString& s2, const QString& s3) {
    // Destino is read once, so the check, the recording and the switch all see the same code.
    const int16_t destino = Destino;
    // Cleared first, so a call that throws or is only recorded never reports missing rows.
    ultimoSinDatos_ = false;
    if (destino != DestinoPantalla() && destino != DestinoImpresora() && destino != DestinoArchivo() &&
        destino != DestinoMail())
        throw ErrorVB(informes::ErrDestino, QStringLiteral("Destino de impresión desconocido (%1)").arg(destino),
                      QStringLiteral("LibReporte"));

    // The record captures the public settings and the export options as they stand; with
    // tambienImprimir false, it returns before any connection is opened.
    if (grabacion_) {
        LlamadaImprimir l;
        l.archivo = archivo;
        l.formulas = formulas;
        l.seleccion = seleccion;
        l.conexion = conexion;
        l.f = {f1, f2, f3, f4, f5};
        l.s = {s1, s2, s3};
        l.destino = destino;
        l.impresoraReporte = ImpresoraReporte;
        l.dispositivoImpresora = DispositivoImpresora;
        l.complementoImpresora = ComplementoImpresora;
        l.formulasAsignadas = formulasRecibidas_;
        l.modoAsiento = ModoAsiento;
        l.parametroCierre = ParametroCierre;
        l.archivoExportacion = Opcion(QStringLiteral("PrintFileName")).toString();
        l.tipoExportacion = Opcion(QStringLiteral("PrintFileType")).toString();
        grabacion_->llamadas.push_back(std::move(l));
        if (!grabacion_->tambienImprimir) return;
    }

    informes::Trabajo t;
    t.disenio = archivo;
    t.carpeta = CarpetaReportes;
    t.seleccion = seleccion;
    // t.formulas holds the AsignarFormulas list first, then the non-sort entries of formulas, then
    // the non-blank f1..f5; sort fields go to t.orden.
    t.formulas = formulas_;
    for (const QString& f : formulas) {
        if (f.trimmed().isEmpty()) continue;
        if (EsCampoOrden(f)) t.orden << f;
        else t.formulas << f;
    }
    for (const auto* f : {&f1, &f2, &f3, &f4, &f5})
        if (f->has_value() && !(*f)->trimmed().isEmpty()) t.formulas << **f;
    for (const QString& s : {s1, s2, s3})
        if (!s.trimmed().isEmpty()) t.subinformesConSeleccion << s;

    // File destination: the type and the file, checked before any work is done.
    std::optional<informes::TipoArchivo> tipo;
    // PrintFileName is read for every destination, because the e-mail case also uses it when it
    // ends in .pdf.
    QString archivoSalida = Opcion(QStringLiteral("PrintFileName")).toString().trimmed();
    if (destino == DestinoArchivo()) {
        if (archivoSalida.isEmpty())
            throw ErrorVB(informes::ErrSalida, QStringLiteral("Falta el nombre del archivo (opción PrintFileName)"),
                          QStringLiteral("LibReporte"));
        QVariant tv = Opcion(QStringLiteral("PrintFileType"));
        // A non-blank PrintFileType decides the type; otherwise the file's extension text is
        // passed instead.
        tipo = tv.isValid() && !tv.toString().trimmed().isEmpty() ? informes::TipoDesdeTexto(tv.toString())
                                                                   : informes::TipoDesdeTexto(QFileInfo(archivoSalida).suffix());
        if (!tipo)
            throw ErrorVB(informes::ErrSalida,
                          QStringLiteral("Tipo de archivo de exportación no admitido (%1)")
                              .arg(tv.isValid() ? tv.toString() : QFileInfo(archivoSalida).suffix()),
                          QStringLiteral("LibReporte"));
    }

    bool propia = false;
    // The connection is opened only after every input check, so a bad export setting never opens
    // one.
    t.conexion = AbrirConexion(conexion, &propia);
    informes::Resultado r;
    try {
        r = informes::Preparar(t);
    } catch (...) {
        if (propia) t.conexion->Close();
        throw;
    }
    if (propia) t.conexion->Close();

    // These are set before the no-rows check, so UltimaConsulta and UltimaCantidadFilas describe
    // even a skipped print.
    ultimoDisenio_ = r.disenio->archivo;
    ultimaConsulta_ = r.consulta;
    ultimasFilas_ = r.filas;
    ultimoArchivo_.clear();
    ultimoDocumento_ = r.documento;
    // Returning before the switch means nothing is output and the join state is left untouched.
    if (r.filas == 0 && OmitirSinDatos) {
        ultimoSinDatos_ = true;
        return;
    }

    // The pages a file receives: this print's, after the ones joined before it.
    auto Unido = [&](const QString& archivo, informes::TipoArchivo t) {
        if (!unir_) return r.documento;
        // The joined pages restart when the path (compared as QFileInfo) or the type differs from
        // the last joined export. For example, two PDF exports to a.pdf write the first print's
        // pages, then both prints' pages.
        if (archivoUnido_.isEmpty() || QFileInfo(archivoUnido_) != QFileInfo(archivo) || tipoUnido_ != t)
            documentoUnido_ = informes::Documento();
        documentoUnido_.Agregar(r.documento);
        archivoUnido_ = archivo;
        tipoUnido_ = t;
        return documentoUnido_;
    };

    switch (destino) {
        case 0: informes::MostrarDocumento(r.documento); break;
        case 1:
            informes::ImprimirDocumento(r.documento,
                                        !DispositivoImpresora.trimmed().isEmpty() ? DispositivoImpresora : ImpresoraReporte);
            break;
        case 2:
            // The folder is created first, so a PrintFileName in a new folder can still be
            // written.
            QDir().mkpath(QFileInfo(archivoSalida).absolutePath());
            informes::EscribirArchivo(Unido(archivoSalida, *tipo), archivoSalida, *tipo);
            ultimoArchivo_ = archivoSalida;
            break;
        case 3: {
            // Uses PrintFileName when it ends in .pdf (any case); otherwise it uses the layout's
            // name, made file-safe, in the default folder, so layout "Libro IVA" gives
            // Libro_IVA.pdf there.
            QString pdf = !archivoSalida.isEmpty() && QFileInfo(archivoSalida).suffix().compare("pdf", Qt::CaseInsensitive) == 0
                              ? archivoSalida
                              : plataforma::Entorno::CarpetaPredeterminada() + NombreArchivoSeguro(r.disenio->nombre) +
                                    QStringLiteral(".pdf");
            if (!informes::HayEnvioCorreo())
                throw ErrorVB(informes::ErrDestino, QStringLiteral("El envío de informes por correo no está disponible"),
                              QStringLiteral("LibReporte"));
            // The e-mail copy is never joined: it holds this print's pages alone.
            informes::EscribirArchivo(r.documento, pdf, informes::TipoArchivo::Pdf);
            ultimoArchivo_ = pdf;
            informes::EntregarACorreo(pdf, r.documento.titulo);
            break;
        }
    }
}
