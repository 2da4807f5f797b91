/*
 * Shows the connection dialog either through a replaceable function or through the
 * frmAccesoVentana window. The box values are copied in, and copied back only when the dialog is
 * accepted. The FormLoad error box can also be replaced, and otherwise falls back to gBaseDatos's
 * error handling. Both replacements live in function-local statics shared by every frmAcceso.
 */
#include "database/frmAcceso.h"

#include "database/DB_Dll.h"
#include "database/frmAccesoVentana.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
frmAcceso::Mostrador& mostradorActual() {
    static frmAcceso::Mostrador m;
    return m;
}
frmAcceso::ManejoErrores& manejoActual() {
    static frmAcceso::ManejoErrores m;
    return m;
}
}  // namespace

void frmAcceso::FijarManejoErrores(ManejoErrores manejo) { manejoActual() = std::move(manejo); }

int frmAcceso::ManejarError(const plataforma::ErrorVB& error, const QString& rutina) {
    // A non-empty replacement takes priority; otherwise TratamientoErrores answers, with an empty
    // variant as its extra value.
    if (const auto& m = manejoActual()) return m(error, rutina);
    return static_cast<int>(gBaseDatos->TratamientoErrores(error, QVariant(), rutina));
}

void frmAcceso::FijarMostrador(Mostrador mostrador) { mostradorActual() = std::move(mostrador); }

void frmAcceso::Show() {
    // Reset before either path, so a replacement that never sets it leaves the dialog counted as
    // cancelled.
    Aceptar = false;
    if (auto& m = mostradorActual()) {
        m(*this);
        return;
    }
    MostrarVentana();
}

void frmAcceso::MostrarVentana() {
    // Loaded first (list filled, first entry in the boxes, prompts), then given the
    // current values, shown modally and read back when accepted.
    frmAccesoVentana dlg;
    dlg.Form_Load();
    dlg.TxtDbName->setText(TxtDbName);
    dlg.TxtServidor->setText(TxtServidor);
    dlg.TxtUserId->setText(TxtUserId);
    dlg.TxtUserPassword->setText(TxtUserPassword);
    // An index outside the combo's range, such as -1 or 2, falls back to entry 0.
    dlg.CboPlataformaDB->setCurrentIndex(CboPlataformaDB > 0 && CboPlataformaDB < dlg.CboPlataformaDB->count() ? CboPlataformaDB : 0);
    dlg.exec();
    Aceptar = dlg.Aceptar;
    if (Aceptar) {
        TxtDbName = dlg.TxtDbName->text();
        TxtServidor = dlg.TxtServidor->text();
        TxtUserId = dlg.TxtUserId->text();
        TxtUserPassword = dlg.TxtUserPassword->text();
        CboPlataformaDB = dlg.CboPlataformaDB->currentIndex();
    }
}
