// The FTP browser window writes its dates in the program's one form (dd/mm/yyyy
// hh:mm), the list's last-write column and the connection time in its caption alike,
// whatever locale is the default; the date fits its column.
#include "messaging/frmMainFTP.h"
#include "platform/dialogos.h"
#include "platform/idioma.h"
#include "servidor_ftp.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTimeZone>
#include <QTreeWidget>

namespace {

// Fixture that sends settings and the key file to per-test paths and saves the default locale and
// application font, which TearDown puts back after the test changes both.
class FechaVentanaFtp : public FtpReal {
protected:
    void SetUp() override {
        FtpReal::SetUp();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Ruta(QStringLiteral("ajustes")));
        qputenv("KALDORINE_ARCHIVO_CLAVE", Ruta(QStringLiteral("kaldorine.clave")).toUtf8());
        anterior_ = QLocale();
        letra_ = QApplication::font();
        QApplication::setFont(plataforma::FuenteVentanas());  // the program's
    }
    void TearDown() override {
        QApplication::setFont(letra_);
        QLocale::setDefault(anterior_);
        qunsetenv("KALDORINE_ARCHIVO_CLAVE");
        FtpReal::TearDown();
    }
    QLocale anterior_;
    QFont letra_;
};

TEST_F(FechaVentanaFtp, FechasDeLaListaYDelTituloEnLaFormaDelPrograma) {
    plataforma::GuionDialogos guion;
    Escribir(EnServidor(QStringLiteral("factura.pdf")), servidor_ftp::Bytes(10));
    // A fixed UTC time that esperado turns into local time, so the check holds in any time zone;
    // the seconds (07) drop out of the expected "14/12/2026 19:21", before any local shift.
    const QDateTime escrito(QDate(2026, 12, 14), QTime(19, 21, 7), QTimeZone::utc());
    {
        QFile f(EnServidor(QStringLiteral("factura.pdf")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(escrito, QFileDevice::FileModificationTime));
    }
    const QString esperado = escrito.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // The caption must end with the connection time in the same two-digit form; no exact time is
    // compared because it is the moment of connecting.
    static const QRegularExpression forma(QStringLiteral("a la hora: \\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}$"));
    // Each default locale in turn (C, US English, Argentine Spanish) must give the same form.
    for (const QLocale& l : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                             QLocale(QLocale::Spanish, QLocale::Argentina)}) {
        SCOPED_TRACE(l.name().toStdString());
        QLocale::setDefault(l);
        // A new window per locale, built after setDefault so it starts under that locale.
        frmMainFTP v;
        v.Puerto = puerto_;
        v.txtServer->setText(QStringLiteral("127.0.0.1"));
        v.txtUser->setText(servidor_ftp::kUsuario);
        v.txtPassword->setText(servidor_ftp::kClave);
        v.cmdConnect->click();
        // The streamed text runs only on failure, so front() is never read on an empty list.
        ASSERT_TRUE(guion->mensajes().empty()) << guion->mensajes().front().texto.toStdString();
        EXPECT_TRUE(forma.match(v.windowTitle()).hasMatch()) << v.windowTitle().toStdString();
        QString fecha;
        // fecha stays empty if no row is named factura.pdf, which then fails the EXPECT_EQ.
        for (int i = 0; i < v.lv->topLevelItemCount(); ++i)
            if (v.lv->topLevelItem(i)->text(0) == QStringLiteral("factura.pdf")) fecha = v.lv->topLevelItem(i)->text(2);
        EXPECT_EQ(fecha, esperado);
        // Column 2 must be wide enough for the whole date in the window's font.
        EXPECT_LE(v.lv->fontMetrics().horizontalAdvance(fecha), v.lv->columnWidth(2));
        v.cmdDisconnect->click();
    }
}

}  // namespace
