// The standard windows in Spanish: Qt's own translations and the program's locale.
#include "platform/idioma.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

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
        // No regional settings (C, POSIX, C.UTF-8): the suite's own, Argentina's.
        {QLocale::c(), QLocale(QLocale::Spanish, QLocale::Argentina)},
        {QLocale(QStringLiteral("C.UTF-8")), QLocale(QLocale::Spanish, QLocale::Argentina)},
        {QLocale(QStringLiteral("POSIX")), QLocale(QLocale::Spanish, QLocale::Argentina)},
        {QLocale(QLocale::Spanish, QLocale::Mexico), QLocale(QLocale::Spanish, QLocale::Mexico)},
    };
    for (const Caso& c : casos) {
        const QLocale l = LocalePrograma(c.sistema);
        EXPECT_EQ(l.name(), c.esperado.name()) << c.sistema.name().toStdString();
        EXPECT_EQ(l.monthName(3), QStringLiteral("marzo"));
    }
}

// The decision becomes the default of every formatter; the C library keeps its
// invariant number form.
TEST(Idioma, ElLocaleDelProgramaEsElDeCadaFormato) {
    const QLocale anterior;
    struct Caso {
        QLocale sistema;
        const char* separadores;  // decimal and group separators
        const char* nombre;
    } casos[] = {
        {QLocale::c(), ",.", "es_AR"},
        {QLocale(QLocale::English, QLocale::UnitedStates), ".,", "es_US"},
        {QLocale(QLocale::Spanish, QLocale::Spain), ",.", "es_ES"},
    };
    for (const Caso& c : casos) {
        const QLocale l = plataforma::FijarLocalePrograma(c.sistema);
        EXPECT_EQ(l.name().toStdString(), c.nombre);
        EXPECT_EQ(QLocale().name().toStdString(), c.nombre);
        EXPECT_EQ((QLocale().decimalPoint() + QLocale().groupSeparator()).toStdString(), c.separadores);
        EXPECT_EQ(QLocale().monthName(3), QStringLiteral("marzo"));
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2f", 2.5);
        EXPECT_STREQ(buf, "2.50");
    }
    QLocale::setDefault(anterior);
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
