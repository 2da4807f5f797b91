// Skin, icon and close-down.
#include "core/Skin.h"

#include "core/AccesoControl.h"
#include "core/Lbf_CtrlDisplay.h"
#include "database/DB_Dll.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/LibControles.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibIni.h"
#include "platform/lib/LibReporte.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/vb.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QWidget>

using plataforma::ErrorVB;

// Example: with UsuarioEstacion "pc1" and gDBName "ventas", the section read is PC1_VENTASStyles.
// A value of 2 gives 2, while 0, 7 or 2.5 give 5.
int NumeroSkin() {
    const QString seccion = gLibSistema().UsuarioEstacion().toUpper() + QStringLiteral("_") +
                            gBaseDatos->gDBName.toUpper() + QStringLiteral("Styles");
    const double n = vb::Val(gLibIni().LeerIni(QStringLiteral("orvimen.ini"), seccion, QStringLiteral("Styles"),
                                               QStringLiteral("4")));
    const int numero = (n >= 1 && n <= 4 && n == static_cast<int>(n)) ? static_cast<int>(n) : 5;
    return numero;
}

QString ArchivoSkin(int numero) {
    switch (numero) {
        case 1: return QStringLiteral("Styles/Vista.qss");
        case 2: return QStringLiteral("Styles/WinXP.Luna.qss");
        case 3: return QStringLiteral("Styles/WinXP.Royale.qss");
        case 4: return QStringLiteral("Styles/iTunes/Normalitunes.qss");
        default: return QStringLiteral("Styles/Office2007.qss");
    }
}

void AplicarSkin(QWidget* form) {
    if (!form) throw ErrorVB(91, QStringLiteral("Object variable or With block variable not set"));
    // The style sheet is looked up under the program folder, not the current folder. It is decoded
    // as UTF-8 and then replaces the form's whole style sheet.
    const QString ruta = gLibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma()) + ArchivoSkin(NumeroSkin());
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) throw ErrorVB(53, QStringLiteral("File not found: ") + ruta);
    const QString hoja = QString::fromUtf8(archivo.readAll());
    form->setStyleSheet(hoja);
}

// The program's icon lives in a static library: make sure it is linked in.
static void IniciarRecursosNucleo() {
    // The static local runs Q_INIT_RESOURCE only once per process, however many forms ask for the
    // icon.
    static bool hecho = [] {
        Q_INIT_RESOURCE(core);
        return true;
    }();
    (void)hecho;
}

void EstablecerIconoFormulario(QWidget* form) {
    if (!form) return;
    IniciarRecursosNucleo();
    try {
        // The name without extension is tried first; the first resource that exists and loads into
        // a non-null icon is used.
        for (const char* recurso : {":/ICONQUORVAN", ":/ICONQUORVAN.ico"}) {
            if (QFile::exists(QString::fromLatin1(recurso))) {
                const QIcon icono(QString::fromLatin1(recurso));
                if (!icono.isNull()) {
                    form->setWindowIcon(icono);
                    break;
                }
            }
        }
    } catch (...) {
    }
    try {
        // This relative path is resolved against the current working directory and is used only
        // while the form's icon is still null.
        if (form->windowIcon().isNull() && QFile::exists(QStringLiteral("quorvan.ico"))) {
            const QIcon icono(QStringLiteral("quorvan.ico"));
            if (!icono.isNull()) form->setWindowIcon(icono);
        }
    } catch (...) {
    }
    // No window of this program carries the suite's styled toolbars.
    QCoreApplication::processEvents();
}

// The exit is logged first, before any shared object is released, the main database included; the
// releases then follow in this fixed order.
void FinalizarSistema() {
    RegistrarEgreso();
    LiberarLibIni();
    LiberarLibFunciones();
    gDisplay.Liberar();
    LiberarLibControles();
    gBaseDatos.Liberar();
    LiberarLibSistema();
    LiberarLibReporte();
}
