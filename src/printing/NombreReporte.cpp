/*
 * Chooses the layout files a report prints with. NombreReporte runs each step through Pasos, so an
 * error reaches the core's error box and leaving skips every later step. It takes the voucher type
 * from the name and checks whether the voucher is an electronic invoice, then reads TA_REPORTES:
 * the workstation's row, then the shared row, then the payment-order rows for LiqOpg. Each
 * configured value goes through ResolverArchivoReporte. After that, the delivery-note and
 * electronic-invoice steps can overwrite what was chosen, so the order of the steps sets which
 * layout wins.
 */
#include "printing/NombreReporte.h"

#include "core/Configuracion.h"
#include "core/Errores.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/informes/disenio.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibReporte.h"
#include "platform/lib/vb.h"
#include "printing/ContextoImpresion.h"
#include "printing/GeneraAuxiliarComprobantes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

namespace {

using plataforma::ErrorVB;

// Routine name handed to ManejoErrores, so the error box names this code.
const QString kRutina = QStringLiteral("NombreReporte$");

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString CarpetaPrograma() { return gLibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()); }

// The layout file a ".rpt" path names, sought only in the path's own folder (letter
// case ignored): a unit's folder either holds the layout or it does not.
bool ExisteEnSuCarpeta(const QString& ruta) {
    // Backslashes become slashes so QFileInfo splits folder and file name the same way on every
    // platform.
    QString r = ruta.trimmed();
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression extension(QStringLiteral("\\.(rpt|json)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The suite's extension is swapped for the design extension, e.g. ".../U1/RM-R.rpt" leaves
    // "RM-R", which is then sought with informes::kExtensionDisenio appended.
    r.remove(extension);
    const QFileInfo info(r);
    const QString buscado = info.fileName() + QLatin1String(informes::kExtensionDisenio);
    const QDir carpeta(info.path());
    // A path ending in a separator has no file name, and a folder that does not exist cannot hold
    // the layout.
    if (info.fileName().isEmpty() || !carpeta.exists()) return false;
    // The exact name is checked first; the listing below catches a file whose letter case differs
    // on a case-sensitive file system.
    if (QFileInfo(carpeta.filePath(buscado)).isFile()) return true;
    for (const QString& n : carpeta.entryList(QDir::Files))
        if (Igual(n, buscado)) return true;
    return false;
}

// A null, closed, empty or finished recordset counts as having no row; this is used both as the
// "found" test and as a loop condition.
bool TieneFila(const ado::RecordsetPtr& rs) {
    return rs && rs->State() == ado::adStateOpen && !rs->Bof() && !rs->Eof();
}

QString Campo(const ado::RecordsetPtr& rs, const QString& nombre) {
    return gLibFunciones().ValorCampoTexto(gLibFunciones().ValorCampo(rs, nombre));
}

// Errors while closing are swallowed, so cleanup never raises.
void Cerrar(ado::RecordsetPtr& rs) {
    try {
        if (rs) gBaseDatos->CierraRecordset(rs);
    } catch (const ErrorVB&) {
    }
}

// True when the voucher type `codigo` belongs to the purchase system.
bool EsCompras(const QString& codigo) {
    return Igual(gBaseDatos->DatosTabla(QStringLiteral("V_TA_CPTE"), codigo, QStringLiteral("SISTEMA"),
                                        QStringLiteral("Codigo"), 8, QString(), true, false),
                 QStringLiteral("Compras"));
}

// A step of ResolverArchivoReporte: one that fails is passed over.
void Intentar(const std::function<void()>& paso) {
    // Only ErrorVB is caught; any other exception leaves the step and the caller.
    try {
        paso();
    } catch (const ErrorVB&) {
    }
}

// The layout of the voucher type of a name, or of the purchase vouchers; "" when none.
QString LayoutDelTipo(const QString& Nombre, const QString& carpeta) {
    QString archivo;
    const int n = int(Nombre.size());
    // A name whose dash is second to last ends in a one-letter suffix, e.g. "FA-A" (size 4, dash
    // at index 2).
    const bool tipoLetra = (n == 4 && Nombre[2] == QLatin1Char('-')) || (n == 5 && Nombre[3] == QLatin1Char('-')) ||
                           (n == 6 && Nombre[4] == QLatin1Char('-'));
    Intentar([&] {
        if (tipoLetra) {
            // "FA-A" gives carpeta + "FA.RPT": the suffix and its dash are dropped.
            archivo = carpeta + Nombre.left(n - 2) + QStringLiteral(".RPT");
            if (!ExisteFormulario(archivo)) archivo.clear();
        } else {
            // A name without that form only gets the purchase layout when the whole name is a
            // purchase voucher type.
            archivo = EsCompras(Nombre) ? carpeta + QStringLiteral("CpteCompras.RPT") : QString();
        }
    });
    // A second try on the part before the first dash, e.g. "FC-AB" tries "FC"; it also runs when
    // the first step threw.
    Intentar([&] {
        if (!archivo.isEmpty()) return;
        const int guion = int(Nombre.indexOf(QLatin1Char('-')));
        const QString base = guion >= 0 ? Nombre.left(guion) : Nombre;
        if (EsCompras(base)) archivo = carpeta + QStringLiteral("CpteCompras.RPT");
    });
    return archivo;
}

// The steps of NombreReporte: an error goes to the core's error box, whose answer
// retries the step (4), goes on with the next one (5) or leaves; once left, every
// further step is skipped.
class Pasos {
public:
    void operator()(const std::function<void()>& paso) {
        // Once left, a step's variables keep their earlier values, so NombreReporte still returns
        // what was chosen before leaving.
        if (dejado_) return;
        // A false result from EjecutarPasos means the operator left. Retrying and going on are
        // handled inside it.
        dejado_ = !plataforma::EjecutarPasos(
            {paso}, [](const ErrorVB& e) { return static_cast<int>(ManejoErrores(e, QVariant(), kRutina)); });
    }
    bool Dejado() const { return dejado_; }

private:
    bool dejado_ = false;
};

// The date of a stored value or of a text written day/month/year, whatever the
// workstation's region; error 13 when it is none.
QDate LeerFecha(const QVariant& valor) {
    QDate f;
    if (valor.metaType().id() == QMetaType::QDateTime) f = valor.toDateTime().date();
    else if (valor.metaType().id() == QMetaType::QDate) f = valor.toDate();
    else f = vb::TextoAFecha(valor.toString());
    // The thrown error 13 reaches the error box when this runs inside a Pasos step, as the QR-date
    // comparison does.
    if (!f.isValid())
        throw ErrorVB(vb::ErrTiposNoCoinciden, QStringLiteral("No coinciden los tipos: fecha \"%1\"").arg(valor.toString()));
    return f;
}

// A flag column: 1 or True (a bit column reads as a boolean).
bool Verdadero(const QVariant& valor) {
    if (valor.typeId() == QMetaType::Bool) return valor.toBool();
    const QString v = vb::Trim(valor.toString());
    // "-1" is also taken as true, the numeric form of a VB True.
    return v == QLatin1String("1") || v == QLatin1String("-1") || Igual(v, QStringLiteral("True"));
}

}  // namespace

bool ExisteFormulario(const QString& Ruta) {
    try {
        // The report folder is the fallback folder for the search. Any ErrorVB from the search
        // counts as not found.
        return !informes::BuscarDisenio(Ruta, gReporte().CarpetaReportes).isEmpty();
    } catch (const ErrorVB&) {
        return false;
    }
}

QString ResolverArchivoReporte(const QString& ArchivoDado, const QString& Nombre) {
    // The three steps run in order on Archivo; a step that throws is passed over and the next
    // works on the value so far.
    const QString carpeta = CarpetaPrograma();
    QString Archivo = ArchivoDado;
    Intentar([&] {
        if (!Archivo.isEmpty()) return;
        Archivo = carpeta + Nombre + QStringLiteral(".rpt");
        // LayoutDelTipo may give "", which the next step turns into carpeta + ".rpt"; the last
        // step then warns and substitutes.
        if (!ExisteFormulario(Archivo)) Archivo = LayoutDelTipo(Nombre, carpeta);
    });
    Intentar([&] {
        // The trim is only for the test. A value without ".rpt", even one with its own folder,
        // gets the program folder prepended, e.g. "Factura" gives carpeta + "Factura.rpt".
        if (!vb::Trim(Archivo).endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive))
            Archivo = carpeta + Archivo + QStringLiteral(".rpt");
    });
    Intentar([&] {
        // Each call that ends here shows its own warning, so one report can warn the operator
        // several times.
        if (ExisteFormulario(Archivo)) return;
        const QString sustituto = carpeta + Nombre + QStringLiteral(".rpt");
        plataforma::MsgBox(QStringLiteral("No se encuentra el Archivo ") + Archivo + QStringLiteral(" (") + Nombre +
                               QStringLiteral(")") +
                               QStringLiteral(" por favor verifique la configuración de Reportes") +
                               QStringLiteral("\r\n") + QStringLiteral(" Se tomara en su lugar el formulario ") +
                               sustituto,
                           plataforma::vbCritical | plataforma::vbOKOnly, QStringLiteral("Aviso al Operador"));
        // The substitute is not checked again and may not exist either.
        Archivo = sustituto;
    });
    return Archivo;
}

QString NombreReporte(const QString& Nombre, const QString& EstacionDada, std::array<QString, 4>* Archivos,
                      const QString& IdComprobante) {
    using impresion::Texto;
    QString resultado;
    QString tipo;
    bool electronico = false;
    QVariant fechaComprobante;
    bool encontrado = false;
    // The three recordsets are shared by the steps. cerrarTodo still runs after leaving, because a
    // Pasos that was left only skips steps.
    ado::RecordsetPtr rsElectronico, rsReportes, rsUnidad;
    Pasos paso;

    const auto cerrarTodo = [&] {
        Cerrar(rsElectronico);
        Cerrar(rsReportes);
        Cerrar(rsUnidad);
    };
    // Positions 1 to 4 from a row, an empty column giving the name's default layout.
    const auto usarFilaPropia = [&] {
        // Each position is its own step, so an error on one column does not lose the others.
        paso([&] {
            resultado = ResolverArchivoReporte(Campo(rsReportes, QStringLiteral("Archivo")), Nombre);
        });
        // Here an empty column resolves to the name's default layout. The shared row below instead
        // repeats the previous position.
        if (!Archivos) return;
        static const char* const columnas[] = {"Archivo", "Archivo2", "Archivo3", "Archivo4"};
        for (int i = 0; i < 4; ++i)
            paso([&] {
                (*Archivos)[size_t(i)] =
                    ResolverArchivoReporte(Campo(rsReportes, QString::fromLatin1(columnas[i])), Nombre);
            });
    };
    const auto abrirReporte = [&](const QString& nombre) {
        gBaseDatos->AbrirRecordset(QStringLiteral("SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = ") +
                                       Texto(vb::Trim(nombre)),
                                   rsReportes, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
        // rsReportes stays open so the columns can be read from it afterwards.
        return TieneFila(rsReportes);
    };

    paso([&] {
        // The voucher type is the text before the first dash ("FA-A" gives "FA"). A name without a
        // dash gives "", which the electronic query then searches for.
        const int guion = int(Nombre.indexOf(QLatin1Char('-')));
        tipo = guion >= 0 ? Nombre.left(guion) : QString();
    });

    // Is the voucher an electronic invoice, and of which date?
    paso([&] {
        gBaseDatos->AbrirRecordset(QStringLiteral("select * from V_MV_CPTE_ELECTRONICOS WHERE TC=") + Texto(tipo) +
                                       QStringLiteral(" AND IDCOMPROBANTE=") + Texto(vb::Trim(IdComprobante)),
                                   rsElectronico, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
        if (TieneFila(rsElectronico)) {
            electronico = true;
            // Kept as the raw field value; LeerFecha converts it only when the QR cut-off is
            // compared.
            fechaComprobante = gLibFunciones().ValorCampo(rsElectronico, QStringLiteral("fecha_CPTE"));
        }
        Cerrar(rsElectronico);
    });

    // This workstation's row first (unless a station was given), then the shared row.
    bool hallado = false;
    paso([&] {
        // With a blank EstacionDada the first lookup is "<workstation key>|Nombre". Otherwise it
        // is Nombre itself, so the fallback at 266 repeats the same query.
        const QString primero = vb::Trim(EstacionDada).isEmpty()
                                    ? ClaveEstacionCruda() + QStringLiteral("|") + Nombre
                                    : Nombre;
        hallado = abrirReporte(primero);
    });
    if (hallado) {
        encontrado = true;
        usarFilaPropia();
    } else {
        paso([&] { hallado = abrirReporte(Nombre); });
        if (hallado) {
            encontrado = true;
            paso([&] { resultado = ResolverArchivoReporte(Campo(rsReportes, QStringLiteral("Archivo")), Nombre); });
            if (Archivos) {
                paso([&] {
                    (*Archivos)[0] = ResolverArchivoReporte(Campo(rsReportes, QStringLiteral("Archivo")), Nombre);
                });
                static const char* const columnas[] = {"Archivo2", "Archivo3", "Archivo4"};
                // A blank later column repeats the previous position, e.g. Archivo2 "" copies
                // position 1, Archivo3 "X" resolves X, and Archivo4 "" copies X.
                for (int i = 0; i < 3; ++i)
                    paso([&] {
                        const QString valor = Campo(rsReportes, QString::fromLatin1(columnas[i]));
                        (*Archivos)[size_t(i + 1)] =
                            valor.isEmpty() ? (*Archivos)[size_t(i)] : ResolverArchivoReporte(valor, Nombre);
                    });
            }
        } else {
            // Payment settlements print with the payment orders' layouts.
            if (Igual(Nombre, QStringLiteral("LiqOpg"))) {
                paso([&] {
                    // No ORDER BY: whichever of the two rows the database returns first supplies
                    // the layouts.
                    gBaseDatos->AbrirRecordset(
                        QStringLiteral("SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = 'OPG-X' OR NOMBRE = "
                                       "'PG-X' "),
                        rsReportes, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                    hallado = TieneFila(rsReportes);
                });
                if (hallado) {
                    encontrado = true;
                    usarFilaPropia();
                }
            }
            if (!encontrado) {
                // No row anywhere: every position takes the name's default layout, so a missing
                // default warns the operator up to five times.
                paso([&] { resultado = ResolverArchivoReporte(QString(), Nombre); });
                if (Archivos)
                    for (int i = 0; i < 4; ++i)
                        paso([&] { (*Archivos)[size_t(i)] = ResolverArchivoReporte(QString(), Nombre); });
            }
        }
    }

    // Delivery notes of letter R: the layout kept in the business unit's folder.
    bool remito = false;
    paso([&] {
        // Both tests ignore letter case: type RM and a voucher id whose last character is R.
        remito = Igual(vb::Trim(tipo), QStringLiteral("RM")) && Igual(IdComprobante.right(1), QStringLiteral("R"));
    });
    if (remito) {
        QString unidad;
        paso([&] {
            unidad = gBaseDatos->DatosTabla(QStringLiteral("V_MV_CPTE"), IdComprobante, QStringLiteral("UNEGOCIO"),
                                            QStringLiteral("IDCOMPROBANTE"), 8,
                                            QStringLiteral(" TC='RM' AND IDCOMPROBANTE=") + Texto(IdComprobante), true,
                                            false);
        });
        if (!vb::Trim(unidad).isEmpty()) {
            bool conCarpeta = false;
            QString carpetaUnidad;
            paso([&] {
                // The unit code is widened to 4 characters with CompletarAncho before it is
                // matched.
                gBaseDatos->AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE CODIGO=") +
                                               Texto(gLibFunciones().CompletarAncho(unidad, 4)),
                                           rsUnidad, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                if (TieneFila(rsUnidad)) {
                    carpetaUnidad = vb::Trim(Campo(rsUnidad, QStringLiteral("ruta_reporte")));
                    conCarpeta = !carpetaUnidad.isEmpty();
                }
            });
            if (conCarpeta) {
                paso([&] {
                    const QString ruta = gLibFunciones().NormalizarCarpeta(carpetaUnidad) + QStringLiteral("RM-R.rpt");
                    // Only the copy positions change here; the main layout stays as TA_REPORTES
                    // gave it, and nothing changes when Archivos is null.
                    if (ExisteEnSuCarpeta(ruta) && Archivos) Archivos->fill(ruta);
                });
            } else {
                // Without a unit folder the shared electronic-invoice folder is used, and this one
                // replaces the main layout too. In both cases the file must be in that very folder
                // (ExisteEnSuCarpeta), not found by the wider report search.
                paso([&] {
                    const QString compartida = vb::Trim(Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")));
                    if (compartida.isEmpty()) return;
                    const QString ruta = gLibFunciones().NormalizarCarpeta(compartida) + QStringLiteral("RM-R.rpt");
                    if (!ExisteEnSuCarpeta(ruta)) return;
                    resultado = ruta;
                    if (Archivos) Archivos->fill(ruta);
                });
            }
        }
    }

    // Electronic invoices: the layouts of the point of sale's unit or of the shared
    // folder, without the QR block for vouchers dated before the QR start date.
    if (electronico) {
        QString inicioQR;
        QString carpeta;
        paso([&] {
            inicioQR = vb::Trim(Cfg(QStringLiteral("FechaInicioeFacQR")));
            // The fallback date text is read day/month/year by LeerFecha.
            if (inicioQR.isEmpty()) inicioQR = QStringLiteral("01/03/2021");
        });
        paso([&] {
            if (vb::Trim(IdComprobante).isEmpty()) return;
            // The point of sale is the trimmed first four characters of the voucher id, matched
            // against LTRIM(PDV).
            gBaseDatos->AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(PDV)=") +
                                           Texto(vb::Trim(IdComprobante.left(4))),
                                       rsUnidad, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
            // The unit's folder only counts when its usaefc flag is true (1, -1 or True).
            if (TieneFila(rsUnidad) && Verdadero(gLibFunciones().ValorCampo(rsUnidad, QStringLiteral("usaefc"))))
                carpeta = vb::Trim(Campo(rsUnidad, QStringLiteral("ruta_reporte")));
        });
        paso([&] {
            if (carpeta.isEmpty()) carpeta = vb::Trim(Cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA")));
        });
        // Without a folder, the layouts chosen earlier stay.
        if (!carpeta.isEmpty() && !paso.Dejado()) {
            bool sinQR = false;
            // A date that cannot be read raises error 13 into the box; if that step is passed
            // over, sinQR stays false and the QR layout is used.
            paso([&] { sinQR = LeerFecha(inicioQR) > LeerFecha(fechaComprobante); });
            paso([&] {
                // With Nombre "FA-A" and a voucher dated before the QR start, this gives
                // <folder>eFA-A_SINQR.RPT; otherwise <folder>eFA-A.RPT.
                resultado = gLibFunciones().NormalizarCarpeta(carpeta) + QStringLiteral("e") + Nombre +
                            (sinQR ? QStringLiteral("_SINQR.RPT") : QStringLiteral(".RPT"));
            });
            paso([&] {
                // The ".RPT" ending is kept as it stands. A missing file is warned about and
                // replaced, and all four positions then take the same layout.
                resultado = ResolverArchivoReporte(resultado, Nombre);
                if (Archivos) Archivos->fill(resultado);
            });
        }
    }

    cerrarTodo();
    return resultado;
}
