// The program's last-resort catch in its event dispatch: an exception that escapes a
// window's handler is shown in the error box and logged, and events go on.
#include "app/EventosProtegidos.h"
#include "core/Errores.h"
#include "platform/dialogos.h"
#include "platform/lib/ArchivosPrivados.h"
#include "support/soporte.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace {

const QEvent::Type kLanzar = static_cast<QEvent::Type>(QEvent::User + 1);

// A window whose handler of one event throws what it is given.
class VentanaQueFalla : public QWidget {
public:
    std::function<void()> lanzar;
    int atendidos = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kLanzar) {
            ++atendidos;
            lanzar();
            return true;
        }
        return QWidget::event(e);
    }
};

class EventosProtegidos : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        qputenv("TEMP", Carpeta().toUtf8());
        qputenv("TMP", Carpeta().toUtf8());
    }
    void TearDown() override {
        qunsetenv("TEMP");
        qunsetenv("TMP");
        PruebaConCarpeta::TearDown();
    }
};

TEST_F(EventosProtegidos, ElErrorSeMuestraSeRegistraYLosEventosSiguen) {
    struct Caso {
        std::function<void()> lanzar;
        const char* texto;
    };
    const std::vector<Caso> casos = {
        {[] { throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto no establecida")); },
         "Variable de objeto no establecida"},
        {[] { throw std::runtime_error("archivo de clave dañado"); }, "archivo de clave dañado"},
        {[] { throw 42; }, "Error inesperado"},
    };
    plataforma::GuionDialogos guion;
    VentanaQueFalla v;
    for (const Caso& c : casos) {
        guion->Limpiar();
        v.lanzar = c.lanzar;
        QEvent e(kLanzar);
        EXPECT_FALSE(DespacharProtegido([&] { return QCoreApplication::sendEvent(&v, &e); })) << c.texto;
        ASSERT_EQ(guion->mensajes().size(), 1u) << c.texto;
        EXPECT_TRUE(guion->mensajes()[0].texto.contains(QString::fromUtf8(c.texto))) << guion->mensajes()[0].texto.toStdString();
        EXPECT_EQ(guion->mensajes()[0].icono(), plataforma::vbCritical);
    }
    EXPECT_EQ(v.atendidos, 3);
    // Logged, one line per error.
    const QByteArray log = soporte::LeerArchivo(archivos_privados::CarpetaPrivada(CarpetaTemporal()) + "QVERR.LOG");
    EXPECT_EQ(log.count('\n'), 3) << log.toStdString();
    EXPECT_TRUE(log.contains("Variable de objeto no establecida"));
    // The next event is delivered as ever.
    v.lanzar = [] {};
    QEvent e(kLanzar);
    EXPECT_TRUE(DespacharProtegido([&] { return QCoreApplication::sendEvent(&v, &e); }));
    EXPECT_EQ(v.atendidos, 4);
}

}  // namespace
