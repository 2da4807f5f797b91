// The automatic mailing of a voucher's document (VerificaeMail of the sending window):
// the template, the print rows, the document exported into the mailing's own folder,
// the window filled and the mail sent or shown.
#include "core/Archivos.h"
#include "core/Configuracion.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "database/DB_Dll_Texto.h"
#include "messaging/FrmEnviar.h"
#include "messaging/eMailAux.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/informes/disenio.h"
#include "platform/lib/ArchivosPrivados.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibReporte.h"
#include "platform/lib/vb.h"
#include "printing/CargarAuxComprobante.h"
#include "printing/ConsultasImpresion.h"
#include "printing/ImprimirComprobante.h"
#include "receipts/ReciboPagoCobranza.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <vector>

using plataforma::ErrorVB;

namespace {

const QString kRutina = QStringLiteral("Aceptar");

// The operator chose Abort in the error box: the call ends.
struct Abortado {};

// A mailing is running (the program has one sending window).
bool& EnCurso() {
    static bool b = false;
    return b;
}

bool Igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool EnLista(const QString& tc, std::initializer_list<const char*> lista) {
    for (const char* t : lista)
        if (Igual(tc, t)) return true;
    return false;
}

bool EsCobranza(const QString& tc) { return EnLista(tc, {"CB", "CBCT", "CBFP"}); }
bool EsPago(const QString& tc) { return EnLista(tc, {"PG", "PGFP", "OPG", "IBR", "IVA", "GAN"}); }

// Runs the steps of one part of the mailing: Retry repeats the failing step, Ignore
// goes on with the next one, any other answer ends the whole call.
void Pasos(const std::vector<std::function<void()>>& pasos) {
    if (!plataforma::EjecutarPasos(pasos, [](const ErrorVB& e) { return ManejoErrores(e, QVariant(), kRutina); }))
        throw Abortado{};
}

// The export type code of an attachment format (letter case ignored); 0 for a format
// the report class does not write.
int32_t CodigoFormato(const QString& formato) {
    if (Igual(formato, "HTML") || Igual(formato, "HTM")) return 22;
    if (Igual(formato, "RTF")) return 15;
    if (Igual(formato, "XLS")) return 25;
    if (Igual(formato, "PDF")) return 31;
    if (Igual(formato, "RPT")) return 7;
    return 0;
}

// An account or identifier as part of a file name: a separator in it would lead the
// file out of the mailing's folder.
QString ParteDeNombre(const QString& texto) {
    QString s = texto;
    for (QChar& c : s)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32) c = QLatin1Char('_');
    return s;
}

// One level of the mailing folder: created (owner only: it holds customers'
// documents) when missing.
void CrearNivel(const QString& ruta) {
    const QFileInfo i(ruta);
    if (i.isDir() && !i.isSymLink()) return;
    if (i.exists() || i.isSymLink() || !QDir().mkdir(ruta))
        throw ErrorVB(75, QStringLiteral("No se pudo crear la carpeta de envíos ") + ruta, QStringLiteral("VerificaeMail"));
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString ConBarra(const QString& carpeta) {
    return carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
}

// The folder of one mailing: <temp>/E-MAILS/ENVIOS/<date>/<time>/, the date in the
// short form with "-" and the time with "."; a mailing in the same second as an
// earlier one gets "<time>-2", "<time>-3", ... so it never overwrites the other's files.
QString CarpetaDeEnvio() {
    // The user's own part of a shared temporary folder.
    QString carpeta = archivos_privados::CarpetaPrivada(CarpetaTemporal());
    carpeta = gLibFunciones().NormalizarCarpeta(carpeta) + QStringLiteral("E-MAILS");
    CrearNivel(carpeta);
    carpeta = ConBarra(carpeta) + QStringLiteral("ENVIOS");
    CrearNivel(carpeta);
    const QDateTime ahora = plataforma::Entorno::Ahora();
    carpeta = ConBarra(carpeta) + vb::Format(ahora, QStringLiteral("Short Date")).replace(QLatin1Char('/'), QLatin1Char('-'));
    CrearNivel(carpeta);
    const QString hora = ConBarra(carpeta) + vb::Format(ahora, QStringLiteral("Long Time")).replace(QLatin1Char(':'), QLatin1Char('.'));
    QString ruta = hora;
    for (int n = 2; QFileInfo::exists(ruta) || QFileInfo(ruta).isSymLink(); ++n) ruta = hora + QLatin1Char('-') + QString::number(n);
    CrearNivel(ruta);
    return ruta;
}

// One print of the voucher's document through the voucher print driver: the screen,
// or the file and type of the report class's export options.
void ImprimirDocumento(const QString& TC, const QString& IdComprobante, QStringList& CamposOrden, QString& Seleccion,
                       QStringList& Formulas, int16_t CodigoDestino, const QString& Formulario) {
    LibReporte& r = gReporte();
    if (!r.Conexion() && gBaseDatos->gOpenFlag) r.setConexion(gBaseDatos->gCnn);
    int16_t destino = CodigoDestino;
    bool sinFiltro = false;
    QString fecha;
    QString formulario = Formulario;
    bool esAsiento = false;
    bool unaCopia = true;
    ImprimirComprobante(TC, IdComprobante, QStringLiteral("0"), TC, CamposOrden, Seleccion, Formulas, destino, sinFiltro,
                        fecha, formulario, esAsiento, unaCopia);
}

// The active template of a voucher type.
struct Plantilla {
    bool sinConfirmacion = false;
    QString de, para, asunto, mensaje;
};

}  // namespace

void FrmEnviar::VerificaeMail(QString& Cuenta_, const QString& TC_, const QString& IdComprobante_, bool& PorPantalla,
                              bool ForzarEnvio) {
    // One mailing at a time: a second one started from inside the wait for the
    // operator (or from the send) would take over the window of the first.
    if (EnCurso()) {
        plataforma::MsgBox(QStringLiteral("Ya hay un envío de correo en curso.") + QStringLiteral("\r\n") +
                               QStringLiteral("Termine ese envío antes de enviar otro comprobante."),
                           plataforma::vbExclamation | plataforma::vbOKOnly, QStringLiteral("Aviso al Operador"));
        return;
    }
    EnCurso() = true;
    struct Fin {
        ~Fin() { EnCurso() = false; }
    } fin;
    QPointer<FrmEnviar> ventana(this);

    QStringList Formulas{QString()};
    QStringList CamposOrden{QString()};
    QString Seleccion;
    QString CarpetaEnvios, PaginaDocumento, ArchivoAdjunto, FormatoAdjunto;
    int32_t codigo = 0;
    bool adjuntoPreparado = false;
    Plantilla plantilla;
    const QString id = IdComprobante_;
    const LibFunciones& f = gLibFunciones();
    LibReporte& reporte = gReporte();

    auto pasada = [&](const QString& formulario) {
        ImprimirDocumento(TC_, id, CamposOrden, Seleccion, Formulas, reporte.Destino, formulario);
    };
    auto opcionesAdjunto = [&] {
        adjuntoPreparado = false;
        FormatoAdjunto = vb::Trim(Cfg(QStringLiteral("eMail_formatoadjunto")));
        if (FormatoAdjunto.isEmpty()) FormatoAdjunto = QStringLiteral("PDF");
        // A PDF is made afterwards from the saved report.
        if (Igual(FormatoAdjunto, "PDF")) FormatoAdjunto = QStringLiteral("RPT");
        codigo = CodigoFormato(FormatoAdjunto);
        if (codigo == 0)
            throw ErrorVB(informes::ErrSalida,
                          QStringLiteral("El formato de adjunto configurado (eMail_formatoadjunto) \"") + FormatoAdjunto +
                              QStringLiteral("\" no es admitido. Los formatos admitidos son PDF, HTML, HTM, RTF, XLS y "
                                             "RPT. El correo se prepara sin el comprobante adjunto."),
                          QStringLiteral("VerificaeMail"));
        ArchivoAdjunto = f.NormalizarCarpeta(CarpetaEnvios) + ParteDeNombre(Cuenta_) + QStringLiteral("1.") + FormatoAdjunto;
        reporte.Opcion(QStringLiteral("PrintFileName"), ArchivoAdjunto);
        reporte.Opcion(QStringLiteral("PrintFileType"), codigo);
        adjuntoPreparado = true;
    };
    auto pasada2 = [&](const QString& formulario) {
        if (adjuntoPreparado) pasada(formulario);
    };
    auto conversion = [&] {
        if (!adjuntoPreparado) return;
        QString formato = vb::Trim(Cfg(QStringLiteral("eMail_formatoadjunto")));
        if (formato.isEmpty()) formato = QStringLiteral("PDF");
        const int32_t tipo = CodigoFormato(formato);
        if (Igual(formato, "PDF")) {
            const QString pdf = f.NormalizarCarpeta(CarpetaEnvios) + ParteDeNombre(Cuenta_) + QStringLiteral("1.") + formato;
            ExportarArchivo(ArchivoAdjunto, pdf, tipo);
            ArchivoAdjunto = pdf;
        }
    };

    // Document preparation. False: the document was shown on the screen and the call
    // ends there.
    auto prepararDocumento = [&]() -> bool {
        std::vector<std::function<void()>> pasos;
        pasos.push_back([&] {
            if (vb::Trim(Cuenta_).isEmpty()) Cuenta_ = id;
        });
        pasos.push_back([&] { CarpetaEnvios = CarpetaDeEnvio(); });
        pasos.push_back([&] {
            PaginaDocumento = f.NormalizarCarpeta(CarpetaEnvios) + ParteDeNombre(Cuenta_) + QStringLiteral(".htm");
            reporte.Opcion(QStringLiteral("PrintFileName"), PaginaDocumento);
            reporte.Opcion(QStringLiteral("PrintFileType"), QStringLiteral("22"));
        });
        pasos.push_back([&] { reporte.Destino = PorPantalla ? reporte.DestinoPantalla() : reporte.DestinoArchivo(); });
        pasos.push_back([&] {
            Seleccion.clear();
            if (EnLista(TC_, {"FCC", "NCC", "LNCC", "NDC", "LNDC", "RMC", "FPC", "NCCP"}))
                Seleccion = QStringLiteral("{C_MV_CPTE.CUENTA}= '") + vb::Trim(Cuenta_) + QStringLiteral("'");
        });
        // On the screen the document is shown once: the attachment steps are for a mail.
        const bool pantalla = PorPantalla;
        if (Igual(TC_, "@CJA")) {
            pasos.push_back([&] {
                Seleccion = QStringLiteral("{V_MV_CIERRECAJA.IDCIERRE}= ") + vb::Trim(id);
            });
        } else if (EsCobranza(TC_) || EsPago(TC_)) {
            const bool cobranza = EsCobranza(TC_);
            auto copias = std::make_shared<int32_t>(0);
            auto items = std::make_shared<int32_t>(0);
            pasos.push_back([&f, copias] { *copias = static_cast<int32_t>(f.TextoAEntero(Cfg(QStringLiteral("CobranzasCopiasPorPagina")))); });
            pasos.push_back([&f, items] { *items = static_cast<int32_t>(f.TextoAEntero(Cfg(QStringLiteral("CobranzasItems")))); });
            pasos.push_back([&, copias, items, cobranza] {
                GeneraAuxiliarRecibo_PagoCobranza(TC_, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1),
                                                  cobranza ? QString() : Cuenta_, Formulas, *copias, *items);
            });
            pasos.push_back([&] { pasada(QString()); });
            if (!pantalla) {
                pasos.push_back(opcionesAdjunto);
                pasos.push_back([&] { pasada2(QString()); });
                pasos.push_back(conversion);
            }
        } else {
            pasos.push_back([&] {
                QString tc = TC_;
                CargarAuxComprobante(tc, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 3, QString(),
                                     QString(), QString(), QString(), QString(), QString(), QString(), false);
            });
            pasos.push_back([&] { pasada(QStringLiteral("Todos")); });
            if (!pantalla) {
                pasos.push_back(opcionesAdjunto);
                pasos.push_back([&] { pasada2(QStringLiteral("Todos")); });
                pasos.push_back(conversion);
            }
        }
        Pasos(pasos);
        if (PorPantalla) return false;
        // The browser pane: the footer page in the preview.
        Pasos({
            [&] { WebBrowser1->setVisible(true); },
            [&] {
                WebBrowser1->setGeometry(vb::TwipsAPixeles(10), WebBrowser1->y(), width() - vb::TwipsAPixeles(260),
                                         WebBrowser1->height());
            },
            [&] {
                QString pie;
                CrearPiePagina(pie);
                if (!pie.isEmpty()) WebBrowser1->setUrl(QUrl::fromLocalFile(pie));
            },
            [&] { update(); },
        });
        return true;
    };

    auto prepararCorreo = [&] {
        QString pie;
        std::vector<std::function<void()>> pasos;
        pasos.push_back([&] { CrearPiePagina(pie); });
        pasos.push_back([&] {
            MostrarAntes = plantilla.sinConfirmacion;
            ArchivoWeb = pie;
            TC = TC_;
            IdComprobante = id;
            Cuenta = Cuenta_;
            Cargar();
            txtAttach->setText(ArchivoAdjunto);
            archAdjunto = ArchivoAdjunto;
        });
        pasos.push_back([&] {
            if (vb::Trim(Cuenta_).isEmpty()) return;
            const QString numero = gBaseDatos->DatosTabla(QStringLiteral("vt_clientes"), Cuenta_, QStringLiteral("fax"),
                                                          QStringLiteral("Codigo"), 8, QString(), true, false);
            Cargar();
            txtParaWhatsapp->setText(numero);
            LblMailWSapp->setText(txtParaWhatsapp->text());
        });
        if (ForzarEnvio) {
            pasos.push_back([&] { FijarCaja(QStringLiteral("Mensaje"), QString()); });
            pasos.push_back([&] {
                if (vb::Trim(Caja(QStringLiteral("De"))).isEmpty())
                    FijarCaja(QStringLiteral("De"), vb::Trim(Cfg(QStringLiteral("email_de"))));
            });
            pasos.push_back([&] {
                if (!vb::Trim(Cuenta_).isEmpty() && vb::Trim(Caja(QStringLiteral("Para"))).isEmpty())
                    FijarCaja(QStringLiteral("Para"), ObtenerDestinatariosMail(TC_, Cuenta_));
            });
            pasos.push_back([&] {
                if (vb::Trim(Caja(QStringLiteral("Asunto"))).isEmpty())
                    FijarCaja(QStringLiteral("Asunto"), TC_ + QStringLiteral(" ") + id);
            });
        } else {
            pasos.push_back([&] { FijarCaja(QStringLiteral("De"), plantilla.de); });
            pasos.push_back([&] {
                QString para = ObtenerDestinatariosMail(TC_, Cuenta_);
                if (vb::Trim(para).isEmpty()) para = plantilla.para;
                FijarCaja(QStringLiteral("Para"), para);
            });
            pasos.push_back([&] {
                FijarCaja(QStringLiteral("Asunto"),
                          plantilla.asunto + QStringLiteral("(") + TC_ + QStringLiteral(" ") + id + QStringLiteral(")"));
            });
            pasos.push_back([&] { FijarCaja(QStringLiteral("Mensaje"), plantilla.mensaje); });
        }
        pasos.push_back([&] {
            WebBrowser1->setVisible(false);
            QWidget* mensaje = txtfields.value(3);
            mensaje->resize(mensaje->width(), vb::TwipsAPixeles(5460));
        });
        pasos.push_back([&] { CargaMensaje(); });
        pasos.push_back([&] { MostrarAntes = false; });
        if (plantilla.sinConfirmacion) {
            pasos.push_back([&] {
                cmdSend_Click();
                if (ventana) Descargar();
            });
        } else {
            pasos.push_back([&] {
                pSalir = false;
                MostrarAntes = true;
                // The operator edits and sends the mail or leaves: every way out of the
                // window sets pSalir.
                while (ventana && !pSalir) {
                    if (!isVisible()) {
                        show();
                        raise();
                        activateWindow();
                    }
                    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                }
            });
        }
        // The page is not attached: it goes once the mail is done. Nothing wrote it
        // when the page export failed or there was no document.
        pasos.push_back([&] {
            if (!PaginaDocumento.isEmpty() && QFileInfo::exists(PaginaDocumento) && !QFile::remove(PaginaDocumento))
                throw ErrorVB(75, QStringLiteral("No se pudo borrar la página del comprobante ") + PaginaDocumento,
                              QStringLiteral("VerificaeMail"));
        });
        Pasos(pasos);
    };

    try {
        if (ForzarEnvio) {
            PorPantalla = false;
            if (prepararDocumento()) prepararCorreo();
        } else {
            ado::RecordsetPtr rs;
            bool hay = false;
            Pasos({
                [&] {
                    gBaseDatos->AbrirRecordset(QStringLiteral("select * from v_ma_email where codigoactivador like '%") +
                                                   dbtexto::DuplicarApostrofes(TC_) +
                                                   QStringLiteral("%' and baja = 0"),
                                               rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                    hay = rs && rs->State() == ado::adStateOpen && !rs->Eof();
                },
                [&] {
                    if (!hay) return;
                    rs->MoveFirst();
                    const ado::Variant sin = rs->Fields(QStringLiteral("SinConfirmacion")).Value();
                    if (!sin.isNull()) plantilla.sinConfirmacion = sin.toBool();
                    plantilla.de = f.ValorCampo(*rs, QStringLiteral("De")).toString();
                    plantilla.para = f.ValorCampo(*rs, QStringLiteral("Para")).toString();
                    plantilla.asunto = f.ValorCampo(*rs, QStringLiteral("Asunto")).toString();
                    plantilla.mensaje = f.ValorCampo(*rs, QStringLiteral("mensaje")).toString();
                },
                [&] { gBaseDatos->CierraRecordset(rs); },
            });
            if (hay) {
                if (!prepararDocumento()) return;
                prepararCorreo();
            }
        }
        if (ventana) Descargar();
    } catch (const Abortado&) {
        // Abort leaves nothing half done behind: no window, no page.
        if (ventana) Descargar();
        if (!PaginaDocumento.isEmpty() && QFileInfo::exists(PaginaDocumento)) QFile::remove(PaginaDocumento);
    }
}

bool FrmEnviar::EnvioAutomaticoEnCurso() { return EnCurso(); }
