// The standard windows in Spanish: Qt's own translations and the program's locale.
#include "platform/idioma.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using plataforma::LocalePrograma;

TEST(Idioma, LocaleDelPuestoEnEspanol) {
    struct Caso {
        QLocale sistema;
        QLocale esperado;
    };
    const std::vector<Caso> casos = {
        {QLocale(QLocale::Spanish, QLocale::Argentina), QLocale(QLocale::Spanish, QLocale::Argentina)},
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Spanish, QLocale::UnitedStates)},
        {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Spanish, QLocale::Spain)},  // no Spanish there
        {QLocale::c(), QLocale(QLocale::Spanish, QLocale::Spain)},
    };
    for (const Caso& c : casos) {
        const QLocale l = LocalePrograma(c.sistema);
        EXPECT_EQ(l.name(), c.esperado.name()) << c.sistema.name().toStdString();
        EXPECT_EQ(l.monthName(3), QStringLiteral("marzo"));
    }
}

TEST(Idioma, LasVentanasEstandarEnEspanol) {
    ASSERT_TRUE(plataforma::InstalarIdioma()) << "Qt's Spanish translations (qt6-translations-l10n) are missing";
    QMessageBox caja;
    caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort | QMessageBox::Retry |
                            QMessageBox::Ignore | QMessageBox::Ok);
    QDialogButtonBox cancelar(QDialogButtonBox::Cancel);
    const struct {
        QAbstractButton* boton;
        const char* texto;
    } casos[] = {
        {caja.button(QMessageBox::Yes), "&Sí"},
        {caja.button(QMessageBox::No), "&No"},
        {caja.button(QMessageBox::Abort), "Interrumpir"},
        {caja.button(QMessageBox::Retry), "Reintentar"},
        {caja.button(QMessageBox::Ignore), "Ignorar"},
        {caja.button(QMessageBox::Ok), "Aceptar"},
        {cancelar.button(QDialogButtonBox::Cancel), "Cancelar"},
    };
    for (const auto& c : casos) {
        ASSERT_NE(c.boton, nullptr);
        EXPECT_EQ(c.boton->text(), QString::fromUtf8(c.texto));
    }
}
