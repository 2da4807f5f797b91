#include "database/frmAcceso.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {
frmAcceso::Mostrador& mostradorActual() {
    static frmAcceso::Mostrador m;
    return m;
}
}  // namespace

void frmAcceso::FijarMostrador(Mostrador mostrador) { mostradorActual() = std::move(mostrador); }

void frmAcceso::Show() {
    Aceptar = false;
    if (auto& m = mostradorActual()) {
        m(*this);
        return;
    }
    MostrarVentana();
}

void frmAcceso::MostrarVentana() {
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Conexión a Base de Datos"));
    auto* form = new QFormLayout(&dlg);
    auto* servidor = new QLineEdit(TxtServidor, &dlg);
    auto* base = new QLineEdit(TxtDbName, &dlg);
    auto* usuario = new QLineEdit(TxtUserId, &dlg);
    auto* clave = new QLineEdit(TxtUserPassword, &dlg);
    clave->setEchoMode(QLineEdit::Password);
    auto* plataforma = new QComboBox(&dlg);
    plataforma->addItems(Plataformas());
    plataforma->setCurrentIndex(CboPlataformaDB >= 0 && CboPlataformaDB < plataforma->count() ? CboPlataformaDB : 0);
    form->addRow(QStringLiteral("Plataforma"), plataforma);
    form->addRow(QStringLiteral("Servidor"), servidor);
    form->addRow(QStringLiteral("Base de Datos"), base);
    form->addRow(QStringLiteral("Usuario"), usuario);
    form->addRow(QStringLiteral("Contraseña"), clave);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(botones);
    QObject::connect(botones, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() == QDialog::Accepted) {
        TxtServidor = servidor->text();
        TxtDbName = base->text();
        TxtUserId = usuario->text();
        TxtUserPassword = clave->text();
        CboPlataformaDB = plataforma->currentIndex();
        Aceptar = true;
    }
}
