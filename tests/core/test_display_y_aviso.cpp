// The progress display (gDisplay) and the operator notice (FrmMsgBox), driven headless.
#include "core/FrmMsgBox.h"
#include "core/Lbf_CtrlDisplay.h"

#include <QApplication>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class CartelProgreso : public ::testing::Test {
protected:
    void TearDown() override { gDisplay.Liberar(); }
};

TEST_F(CartelProgreso, CancelarDetieneElProceso) {
    gDisplay->CartelInicio(QStringLiteral("Exportando"), true);
    Lbf_CtrlDisplay* v = gDisplay->Ventana();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Exportando"));
    EXPECT_EQ(v->CmdDisplayCancelar->text(), QStringLiteral("&Cancelar"));
    EXPECT_FALSE(v->CmdDisplayCancelar->isHidden());

    // A loop over a long task: the operator presses the button at step 3.
    int pasos = 0;
    for (int i = 1; i <= 10; ++i) {
        bool cancelado = false;
        gDisplay->CartelMostrar(cancelado, QStringLiteral("Paso %1").arg(i));
        if (cancelado) break;
        ++pasos;
        if (i == 3) QTest::mouseClick(v->CmdDisplayCancelar, Qt::LeftButton);
    }
    EXPECT_EQ(pasos, 3);
    EXPECT_EQ(v->CmdDisplayCancelar->text(), QStringLiteral("Abortado"));
    // Every later call reports the cancel until the window is closed.
    bool cancelado = false;
    gDisplay->CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);

    gDisplay->CartelCerrar();
    EXPECT_EQ(gDisplay->Ventana(), nullptr);
    // A fresh start offers the button again.
    gDisplay->CartelInicio(QStringLiteral("Otra vez"), true);
    ASSERT_NE(gDisplay->Ventana(), nullptr);
    EXPECT_EQ(gDisplay->Ventana()->CmdDisplayCancelar->text(), QStringLiteral("&Cancelar"));
    cancelado = true;
    gDisplay->CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
}

TEST_F(CartelProgreso, LineasDelCartel) {
    gDisplay->CartelInicio(QStringLiteral("Procesando"), false);
    Lbf_CtrlDisplay* v = gDisplay->Ventana();
    EXPECT_TRUE(v->CmdDisplayCancelar->isHidden());
    bool cancelado = false;
    gDisplay->CartelMostrar(cancelado, QStringLiteral("uno"), QStringLiteral("dos"), 3);
    EXPECT_EQ(v->LblCtrol[0]->text(), QStringLiteral("uno"));
    EXPECT_EQ(v->LblCtrol[1]->text(), QStringLiteral("dos"));
    EXPECT_EQ(v->LblCtrol[2]->text(), QStringLiteral("3"));
    // Only the middle line given: the others stay.
    gDisplay->CartelMostrar(cancelado, std::nullopt, QStringLiteral("medio"));
    EXPECT_EQ(v->LblCtrol[0]->text(), QStringLiteral("uno"));
    EXPECT_EQ(v->LblCtrol[1]->text(), QStringLiteral("medio"));
    EXPECT_EQ(v->LblCtrol[2]->text(), QStringLiteral("3"));
    // Null, and a value that cannot be a text, give an empty line.
    gDisplay->CartelMostrar(cancelado, QVariant(), QVariant::fromValue(QRect(1, 2, 3, 4)));
    EXPECT_EQ(v->LblCtrol[0]->text(), QString());
    EXPECT_EQ(v->LblCtrol[1]->text(), QString());
    EXPECT_FALSE(cancelado);
}

TEST_F(CartelProgreso, CerrarSinVentanaYAnimacion) {
    // Closing when no window exists creates and closes one, without trace.
    gDisplay->CartelCerrar();
    EXPECT_EQ(gDisplay->Ventana(), nullptr);

    gDisplay->CartelInicio(QStringLiteral("x"), false);
    Lbf_CtrlDisplay* v = gDisplay->Ventana();
    EXPECT_TRUE(v->Timer1->isActive());
    EXPECT_EQ(v->Timer1->interval(), 100);
    EXPECT_EQ(v->ImageList1.size(), 13u);
    // The picture cycles through frames 1 to 12.
    for (int i = 1; i <= 12; ++i) {
        v->Timer1_Timer();
        EXPECT_EQ(v->Cuadro(), i == 12 ? 0 : i);
    }
    v->Timer1_Timer();
    EXPECT_EQ(v->Cuadro(), 1);
    EXPECT_NEAR(v->windowOpacity(), 200.0 / 255.0, 0.01);

    gDisplay->Siempre_Visible(true);
    EXPECT_TRUE(v->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(v->isVisible());
    gDisplay->Siempre_Visible(false);
    EXPECT_FALSE(v->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// ---------------------------------------------------------------------------
// FrmMsgBox
// ---------------------------------------------------------------------------
class AvisoOperador : public ::testing::Test {
protected:
    void SetUp() override {
        ahora_ = 1000;
        FrmMsgBox::FijarReloj([this] {
            ++miradas_;
            return ahora_;
        });
    }
    void TearDown() override { FrmMsgBox::FijarReloj({}); }

    // Runs `f` modally; `mientras` runs inside the modal loop. A guard closes a
    // notice that never closes, and reports it.
    bool MostrarModal(FrmMsgBox& f, std::function<void()> mientras) {
        bool forzado = false;
        QTimer::singleShot(0, &f, [&] { mientras(); });
        QTimer guardia;
        guardia.setSingleShot(true);
        QObject::connect(&guardia, &QTimer::timeout, &f, [&] {
            forzado = true;
            f.done(QDialog::Rejected);
        });
        guardia.start(20000);
        f.exec();
        return !forzado;
    }
    // Lets a notice that is waiting look at the clock twice more (each look is an
    // event of its own); a notice that waits for the operator has nothing running
    // that would look.
    void DejarCorrer(FrmMsgBox& f) {
        bool revisando = false;
        for (QTimer* t : f.findChildren<QTimer*>()) revisando = revisando || t->isActive();
        if (!revisando) return;
        const int hasta = miradas_ + 2;
        while (miradas_ < hasta && f.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    qint64 ahora_ = 0;
    int miradas_ = 0;  // the notice's looks at the clock
};

TEST_F(AvisoOperador, SeCierraSoloAlCumplirseLaEspera) {
    // 3 seconds, as after a mail is sent, and 40: past the 16-bit product of the
    // old form, which never closed by itself.
    for (qint16 espera : {qint16(3), qint16(40), qint16(32767)}) {
        FrmMsgBox f;
        f.Titulo = QStringLiteral("Aviso del mail");
        f.mensaje = QStringLiteral("Mensaje Enviado correctamente");
        f.Espera = espera;
        bool visibleAntes = false;
        const bool cerro = MostrarModal(f, [&] {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Aviso del mail"));
            EXPECT_EQ(f.LblMensaje->text(), QStringLiteral("Mensaje Enviado correctamente"));
            ahora_ += espera * 1000LL - 1;
            DejarCorrer(f);
            visibleAntes = f.isVisible();
            ahora_ += 1;
        });
        EXPECT_TRUE(visibleAntes) << espera;
        EXPECT_TRUE(cerro) << espera;
        EXPECT_FALSE(f.isVisible());
    }
}

TEST_F(AvisoOperador, SinEsperaAguardaAlOperador) {
    for (qint16 espera : {qint16(0), qint16(-5)}) {
        FrmMsgBox f;
        f.Titulo = QStringLiteral("Aviso");
        f.mensaje = QStringLiteral("Texto");
        f.Espera = espera;
        bool visibleDespues = false;
        const bool cerro = MostrarModal(f, [&] {
            ahora_ += 1000LL * 3600 * 24;
            for (QTimer* t : f.findChildren<QTimer*>()) EXPECT_FALSE(t->isActive());
            DejarCorrer(f);
            visibleDespues = f.isVisible();
            QTest::keyClick(&f, Qt::Key_Return);  // the default button
        });
        EXPECT_TRUE(visibleDespues);
        EXPECT_TRUE(cerro);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("ATENCION"));
        EXPECT_EQ(f.LblMensaje->text(), QString());
    }
}

TEST_F(AvisoOperador, ActualizarLeyendaYRelojReal) {
    FrmMsgBox::FijarReloj({});
    FrmMsgBox f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Aviso al operador"));
    EXPECT_EQ(f.LblMensaje->text(), QStringLiteral("Atencion!"));
    EXPECT_EQ(f.CmdAceptar->text(), QStringLiteral("&Aceptar"));
    f.Titulo = QStringLiteral("Proceso");
    f.mensaje = QStringLiteral("Paso 1");
    f.Espera = 1;
    bool leyenda = false;
    const bool cerro = MostrarModal(f, [&] {
        f.Titulo = QStringLiteral("Proceso (2)");
        f.mensaje = QStringLiteral("Paso 2");
        f.ActualizarLeyenda();
        leyenda = f.windowTitle() == QStringLiteral("Proceso (2)") && f.LblMensaje->text() == QStringLiteral("Paso 2");
    });
    EXPECT_TRUE(leyenda);
    EXPECT_TRUE(cerro);  // closed by the real clock
}

}  // namespace
