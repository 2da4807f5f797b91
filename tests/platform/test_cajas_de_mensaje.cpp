// The program's message boxes (the Qt dialog service): as wide as their titles, so a
// short text under a long title does not cut the title.
#include "platform/dialogos.h"
#include "platform/idioma.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Shows a box through the service and measures it while it is open; the box is
// answered with its first button.
QSize MedirCaja(const QString& texto, const QString& titulo) {
    QSize medida;
    QTimer::singleShot(0, [&] {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caja) return;
        medida = caja->size();
        caja->buttons().first()->click();
    });
    plataforma::DialogosQt().MsgBox(texto, plataforma::vbExclamation | plataforma::vbOKOnly, titulo);
    return medida;
}

TEST(CajasDeMensaje, AnchasComoSuTitulo) {
    QApplication::setFont(plataforma::FuenteVentanas());
    // The title in a bold face of the size window managers draw titles with.
    QFont negrita = QApplication::font();
    negrita.setBold(true);
    negrita.setPixelSize(15);
    const QFontMetrics titulos(negrita);
    struct Caso {
        const char* texto;
        const char* titulo;
    } casos[] = {
        {"Ok", "Aviso al Usuario"},
        {"Listo", "Aviso al Operador"},
        {"Debe informar el número de contacto", "Atención!"},
        {"x", "Formulario Envio de eMail - No se encontró la página que se quiere enviar"},
    };
    for (const Caso& c : casos) {
        const QString titulo = QString::fromUtf8(c.titulo);
        const QSize s = MedirCaja(QString::fromUtf8(c.texto), titulo);
        ASSERT_TRUE(s.isValid()) << c.titulo;
        EXPECT_GE(s.width(), titulos.horizontalAdvance(titulo) + 100) << c.titulo;
    }
    // A long text keeps the box as wide as its text needs.
    const QString largo(60, QLatin1Char('M'));
    EXPECT_GE(MedirCaja(largo, QStringLiteral("Aviso")).width(), QFontMetrics(QApplication::font()).horizontalAdvance(largo));
}

}  // namespace
