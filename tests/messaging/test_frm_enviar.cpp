// The sending window on the demo company: the page of the account window, the sending
// account by user row, settings and configuration, the default message, the preview,
// the two lookups, the keys and the leave buttons, a report attachment made a PDF.
#include "detail_pages/FrmControlDiferenciasPopUp.h"
#include "messaging/EnvioPaginas.h"
#include "prueba_envio.h"

#include "lookup/ModeloConsulta.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

class VentanaEnviar : public PruebaEnvio {
protected:
    void TearDown() override {
        FrmControlDiferenciasPopUp::FijarEnviarPagina({});
        FrmControlDiferenciasPopUp::Liberar();
        PruebaEnvio::TearDown();
    }
    FrmEnviar& F() { return FrmEnviar::Instancia(); }
    QString Pagina(const QStringList& lineas) {
        const QString r = Ruta(QStringLiteral("pagina.htm"));
        texto1252::EscribirArchivo(r, lineas);
        return r;
    }
    // The operator ticks the rows whose first column is in `codigos` (none: cancel).
    void TildarEnLaConsulta(const QStringList& codigos) {
        Lib_FrmCons3::FijarMostrador([this, codigos](Lib_FrmCons3& v) {
            sentencia = v.sql;
            casillas = v.CheckBoxes;
            if (codigos.isEmpty()) {
                v.Cancelar();
                return;
            }
            for (int f = 0; f < v.Modelo()->Filas(); ++f)
                if (codigos.contains(v.Modelo()->Texto(f, 0))) v.Modelo()->Marcar(f, true);
            v.Aceptar();
        });
    }
    QString sentencia;
    bool casillas = false;
};

TEST_F(VentanaEnviar, PaginaDeLaCuentaConDeParaAdjuntoYHoja) {
    const QString pagina = Pagina({"<HTML><HEAD></HEAD>", "<BODY><P>Cuenta PROV001</P>", "</BODY></HTML>"});
    F().EnviarMail_Especial(QString(), pagina);
    ASSERT_TRUE(F().isVisible());
    EXPECT_EQ(F().windowTitle(), QStringLiteral("Formulario Envio de eMail"));
    EXPECT_EQ(F().Caja("Mensaje"), QStringLiteral("<HTML><HEAD></HEAD><BODY><P>Cuenta PROV001</P></BODY></HTML>"));
    EXPECT_EQ(F().Caja("De"), QStringLiteral("compras@ferreteriadelcentro.com.ar"));
    EXPECT_EQ(F().Caja("Para"), QString());
    EXPECT_EQ(F().txtAttach->text(), pagina + ";");
    EXPECT_TRUE(F().MostrarAntes);
    EXPECT_EQ(F().ArchivoWeb, pagina);
    EXPECT_EQ(F().CarpetaTrabajoEnvio(), Trabajo());
    EXPECT_TRUE(QFileInfo::exists(Trabajo() + "Style_CtrlDIFF.css"));
    // The preview shows the page above a short message box.
    EXPECT_FALSE(F().WebBrowser1->isHidden());
    EXPECT_EQ(F().WebBrowser1->url(), QUrl::fromLocalFile(pagina));
    EXPECT_EQ(F().txtfields.value(3)->height(), vb::TwipsAPixeles(1260));
    EXPECT_EQ(F().WebBrowser1->width(), F().width() - vb::TwipsAPixeles(260));
    EXPECT_TRUE(guion_->mensajes().empty());

    // An account with a mail fills "Para"; an unknown one empties it.
    F().EnviarMail_Especial(QStringLiteral("PROV001"), pagina);
    EXPECT_EQ(F().Caja("Para"), QStringLiteral("ventas@distrisur.com.ar"));
    F().EnviarMail_Especial(QStringLiteral("NOEXISTE"), pagina);
    EXPECT_EQ(F().Caja("Para"), QString());
    // An apostrophe in the code stays inside the quoted text.
    F().EnviarMail_Especial(QStringLiteral("X' OR '1'='1"), pagina);
    EXPECT_EQ(F().Caja("Para"), QString());
    EXPECT_TRUE(guion_->mensajes().empty());
}

TEST_F(VentanaEnviar, SinPaginaNoSeMuestraYUnaPaginaQueFaltaSeAvisa) {
    F().EnviarMail_Especial(QStringLiteral("PROV001"), QString());
    EXPECT_FALSE(F().isVisible());
    EXPECT_TRUE(F().MostrarAntes);
    // "De" was written, which loaded the window.
    EXPECT_TRUE(F().Cargado());
    EXPECT_EQ(F().CajaIndice(0), QStringLiteral("compras@ferreteriadelcentro.com.ar"));

    F().Descargar();
    F().EnviarMail_Especial(QString(), Ruta(QStringLiteral("no_existe.htm")));
    EXPECT_FALSE(F().isVisible());
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_EQ(guion_->mensajes()[0].titulo, QStringLiteral("Aviso al Operador"));
    EXPECT_TRUE(guion_->mensajes()[0].texto.contains(Ruta(QStringLiteral("no_existe.htm"))));

    // An empty page opens the window with an empty message.
    guion_->Limpiar();
    F().EnviarMail_Especial(QString(), Pagina({}));
    EXPECT_TRUE(F().isVisible());
    EXPECT_EQ(F().Caja("Mensaje"), QString());
    EXPECT_TRUE(guion_->mensajes().empty());
}

// The account window's "MAIL" opens this window with its page.
TEST_F(VentanaEnviar, ElBotonMailDeLaVentanaDeCuenta) {
    InstalarEnvioDePaginas();
    auto* c = FrmControlDiferenciasPopUp::Instancia();
    // Before any page: the window is prepared, not shown.
    c->Toolbar1_ButtonClick(QStringLiteral("MAIL"));
    EXPECT_FALSE(FrmEnviar::Existe() && F().isVisible());
    EXPECT_TRUE(guion_->mensajes().empty());

    c->Mostrar("cuentas.htm", QVariant("Mayor"), "PROV001", QVariant(true), "01/01/2024", "31/12/2024", 2, {}, {},
               true, QVariant(4));
    // The page file is missing: a notice, no window.
    c->Toolbar1_ButtonClick(QStringLiteral("MAIL"));
    EXPECT_FALSE(F().isVisible());
    ASSERT_EQ(guion_->mensajes().size(), 1u);

    guion_->Limpiar();
    texto1252::EscribirArchivo(c->RutaPagina(), {"<HTML><BODY>", "<P>Cuenta PROV001 - Ibáñez</P>", "</BODY></HTML>"});
    c->Toolbar1_ButtonClick(QStringLiteral("MAIL"));
    ASSERT_TRUE(F().isVisible());
    EXPECT_EQ(F().Caja("Mensaje"), QStringLiteral("<HTML><BODY><P>Cuenta PROV001 - Ibáñez</P></BODY></HTML>"));
    // The window's account is not passed: no recipient.
    EXPECT_EQ(F().Caja("Para"), QString());
    EXPECT_EQ(F().txtAttach->text(), c->RutaPagina() + ";");
    EXPECT_TRUE(guion_->mensajes().empty());
}

TEST_F(VentanaEnviar, PuertoSegunProveedor) {
    const struct {
        const char* proveedor;
        const char* antes;
        const char* puerto;
    } casos[] = {
        {"Otro", "587", "25"},     {"OTRO", "", "25"},         {" Otro", "587", "587"},
        {"Gmail", "25", "465"},    {"gmail", "587", "465"},    {" Gmail", "587", "587"},
        {"Hotmail", "465", "25"},  {" HOTMAIL ", "", "25"},    {"Yahoo", "2525", "2525"},
        {"", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FrmEnviar::PuertoSegunProveedor(c.proveedor, c.antes), QString::fromLatin1(c.puerto))
            << c.proveedor << " / " << c.antes;
}

// The account from the user's row, the settings, and the configured automatic account.
TEST_F(VentanaEnviar, CuentaDeEnvioPorFilaAjustesYConfiguracion) {
    auto cargar = [&] {
        F().Descargar();
        F().Cargar();
        return F().CuentaEnvio();
    };
    // The demo's operator: provider "Otro" through the company's server.
    CuentaCorreo c = cargar();
    EXPECT_EQ(c.Proveedor, QStringLiteral("Otro"));
    EXPECT_EQ(c.Usuario, QStringLiteral("compras@ferreteriadelcentro.com.ar"));
    EXPECT_EQ(c.Servidor, QStringLiteral("smtp.ferreteriadelcentro.com.ar"));
    EXPECT_EQ(c.Puerto, QStringLiteral("25"));
    EXPECT_EQ(c.Remitente, QStringLiteral("compras@ferreteriadelcentro.com.ar"));
    EXPECT_EQ(c.Clave, QString());
    EXPECT_EQ(F().Caja("De"), QStringLiteral("compras@ferreteriadelcentro.com.ar"));

    // "gmail" in lower case: 465 whatever the setting says.
    Sql("UPDATE TA_USUARIOS SET eMail_Server = 'gmail', email_Password = 'clave-de-fila', email_De = NULL "
        "WHERE NOMBRE = 'operador'");
    GrabaDfg("email_puerto", "587", QString(), false, "DATOS", true);
    GrabaDfg("eMail_De", "avisos@ferreteriadelcentro.com.ar", QString(), false, "DATOS", true);
    c = cargar();
    EXPECT_EQ(c.Puerto, QStringLiteral("465"));
    EXPECT_EQ(c.Clave, QStringLiteral("clave-de-fila"));
    // No From in the row: the setting's, written into the empty "De".
    EXPECT_EQ(c.Remitente, QStringLiteral("avisos@ferreteriadelcentro.com.ar"));
    EXPECT_EQ(F().Caja("De"), QStringLiteral("avisos@ferreteriadelcentro.com.ar"));

    // " Gmail" with a leading blank matches nothing: the port kept from before.
    Sql("UPDATE TA_USUARIOS SET eMail_Server = ' Gmail' WHERE NOMBRE = 'operador'");
    EXPECT_EQ(cargar().Puerto, QStringLiteral("465"));
    // " Hotmail " with blanks around: 25.
    Sql("UPDATE TA_USUARIOS SET eMail_Server = ' Hotmail ' WHERE NOMBRE = 'operador'");
    EXPECT_EQ(cargar().Puerto, QStringLiteral("25"));

    // No user row and no email_usuario setting: the configured automatic account,
    // which replaces the password of the settings.
    Sql("DELETE FROM TA_USUARIOS WHERE NOMBRE = 'operador'");
    GrabaDfg("email_password", "clave-de-ajustes", QString(), false, "DATOS", true);
    GrabaDfg("email_server", "Gmail", QString(), false, "DATOS", true);
    const QString ini = Ruta(QStringLiteral("correo.ini"));
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("CuentaAutomatica/Usuario", "envios@example.test");
        s.setValue("CuentaAutomatica/Clave", "clave-automatica");
        s.setValue("CuentaAutomatica/Servidor", "smtp.example.test");
    }
    qputenv("KALDORINE_CORREO_CONFIG", QFile::encodeName(ini));
    c = cargar();
    EXPECT_EQ(c.Usuario, QStringLiteral("envios@example.test"));
    EXPECT_EQ(c.Clave, QStringLiteral("clave-automatica"));
    EXPECT_EQ(c.Servidor, QStringLiteral("smtp.example.test"));
    EXPECT_EQ(c.Proveedor, QStringLiteral("Otro"));
    EXPECT_EQ(c.Puerto, QStringLiteral("25"));
    // The environment wins over the file.
    qputenv("KALDORINE_CORREO_USUARIO", "otro@example.test");
    qputenv("KALDORINE_CORREO_SERVIDOR", "127.0.0.1");
    EXPECT_EQ(cargar().Servidor, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(F().CuentaEnvio().Clave, QString());
    // Nothing configured: an empty account.
    for (const char* v : {"KALDORINE_CORREO_USUARIO", "KALDORINE_CORREO_SERVIDOR", "KALDORINE_CORREO_CONFIG"})
        qunsetenv(v);
    c = cargar();
    EXPECT_EQ(c.Usuario, QString());
    EXPECT_EQ(c.Clave, QString());
    EXPECT_EQ(c.Proveedor, QStringLiteral("Otro"));
    EXPECT_EQ(c.Puerto, QStringLiteral("25"));
    EXPECT_TRUE(guion_->mensajes().empty());
}

TEST_F(VentanaEnviar, VistaPreviaYAltoDelMensaje) {
    const QString pagina = Pagina({"<P>x</P>"});
    F().ArchivoWeb = pagina;
    F().MostrarAntes = true;
    F().EnvioManual = true;
    F().Cargar();
    // Navigated, then hidden: the message box takes the room.
    EXPECT_EQ(F().WebBrowser1->url(), QUrl::fromLocalFile(pagina));
    EXPECT_TRUE(F().WebBrowser1->isHidden());
    EXPECT_EQ(F().txtfields.value(3)->height(), vb::TwipsAPixeles(5460));
    F().Descargar();
    EXPECT_FALSE(F().EnvioManual);
    F().MostrarAntes = false;
    F().Cargar();
    EXPECT_FALSE(F().WebBrowser1->isHidden());
    EXPECT_NE(F().WebBrowser1->url(), QUrl::fromLocalFile(pagina));
    EXPECT_EQ(F().txtfields.value(3)->height(), vb::TwipsAPixeles(1260));
    // The scheduled-tasks program lays the page over the message box.
    F().Descargar();
    DB_Dll::FijarNombrePrograma(QStringLiteral("BOMVARDA"));
    F().MostrarAntes = true;
    F().Cargar();
    EXPECT_EQ(F().WebBrowser1->y(), F().txtfields.value(3)->y());
    EXPECT_EQ(F().WebBrowser1->height(), vb::TwipsAPixeles(5460));
    EXPECT_EQ(F().txtfields.value(3)->height(), vb::TwipsAPixeles(1260));
}

TEST_F(VentanaEnviar, MensajePorDefecto) {
    // Nothing stored: two line breaks and the company.
    F().Cargar();
    EXPECT_EQ(F().Caja("Mensaje"), QStringLiteral("\r\n\r\nFerretería Industrial del Centro S.A."));
    // The user's last message in this program.
    F().Descargar();
    GrabaDfg("UM_operadorKALDORINE", "", "Saludos cordiales,\r\nCompras", false, "DATOS", true);
    F().Cargar();
    EXPECT_EQ(F().Caja("Mensaje"), QStringLiteral("Saludos cordiales,\r\nCompras"));
    // A message already there stays.
    F().FijarCaja("Mensaje", "Texto propio");
    F().CargaMensaje();
    EXPECT_EQ(F().Caja("Mensaje"), QStringLiteral("Texto propio"));
}

TEST_F(VentanaEnviar, ConsultaDeDireccionesCeroUnaYTres) {
    F().EnviarMail_Especial(QStringLiteral("PROV001"), Pagina({"<P>x</P>"}));
    // Three picks: "Seleccion Multiple" and the list from index 1.
    TildarEnLaConsulta({"PROV001", "PROV002", "CLI001"});
    F().CmdConsultar_Click();
    EXPECT_EQ(sentencia.trimmed().toStdString(), "Select * from vt_e_mail order by razonsocial");
    EXPECT_TRUE(casillas);
    EXPECT_FALSE(gConsultas->Checks);
    EXPECT_EQ(F().Caja("Para"), QStringLiteral("Seleccion Multiple"));
    ASSERT_EQ(F().ListaDestinatarios.size(), 4);
    EXPECT_EQ(F().ListaDestinatarios[0], QString());
    // By company name: Constructora, Distribuidora, O'Brien.
    EXPECT_EQ(F().ListaDestinatarios.mid(1),
              QStringList({"mruiz@constructorabelgrano.com.ar", "rsanchez@distrisur.com.ar",
                           "patricio@obrienhnos.com.ar"}));
    // No pick: "Para" empty, the list kept.
    TildarEnLaConsulta({});
    F().CmdConsultar_Click();
    EXPECT_EQ(F().Caja("Para"), QString());
    EXPECT_EQ(F().ListaDestinatarios.size(), 4);
    // One pick: the address.
    TildarEnLaConsulta({"PROV002"});
    F().CmdConsultar_Click();
    EXPECT_EQ(F().Caja("Para"), QStringLiteral("patricio@obrienhnos.com.ar"));
    EXPECT_EQ(F().ListaDestinatarios, QStringList({QString(), "patricio@obrienhnos.com.ar"}));
}

TEST_F(VentanaEnviar, ConsultaDeTelefonoDeLaCuenta) {
    F().Cuenta = QStringLiteral("PROV002");
    Lib_FrmCons3::FijarMostrador([this](Lib_FrmCons3& v) {
        sentencia = v.sql;
        casillas = v.CheckBoxes;
        ASSERT_EQ(v.Modelo()->Filas(), 1);
        v.SeleccionarFila(0);
        v.Aceptar();
    });
    F().cmdConsultarContacto_Click();
    EXPECT_EQ(sentencia.trimmed().toStdString(),
              "select nombre_y_apellido,telefono From ma_contactos where cuentarel='PROV002' order by "
              "nombre_y_apellido");
    EXPECT_FALSE(casillas);
    EXPECT_EQ(F().txtParaWhatsapp->text(), QStringLiteral("0221 421-7788"));
    // An apostrophe in the account stays inside its text.
    F().Cuenta = QStringLiteral("X' OR '1'='1");
    int filas = -1;
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& v) {
        filas = v.Modelo()->Filas();
        v.Cancelar();
    });
    F().cmdConsultarContacto_Click();
    EXPECT_EQ(filas, 0);
    EXPECT_TRUE(guion_->mensajes().empty());
}

TEST_F(VentanaEnviar, TeclasPorModoYSalidas) {
    F().EnviarMail_Especial(QString(), Pagina({"<P>x</P>"}));
    ASSERT_TRUE(F().isVisible());
    int consultas = 0;
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& v) {
        sentencia = v.sql;
        ++consultas;
        v.Cancelar();
    });
    // F5 in e-mail mode: the address lookup, once; the window stays.
    F().FijarCaja("Asunto", "x");
    F().CajaControl("Asunto")->setFocus();
    QTest::keyClick(F().CajaControl("Asunto"), Qt::Key_F5);
    EXPECT_EQ(consultas, 1);
    EXPECT_TRUE(sentencia.contains("vt_e_mail"));
    EXPECT_TRUE(F().isVisible());
    // F2 runs the send handler of the mode.
    QStringList corridos;
    FrmEnviar::FijarManejador("cmdSend_Click", [&](FrmEnviar&, int) { corridos << "mail"; });
    FrmEnviar::FijarManejador("cmdEnviarWhatsapp_Click", [&](FrmEnviar&, int) { corridos << "whatsapp"; });
    F().Form_KeyDown(113);
    // Escape leaves.
    F().pSalir = false;
    QTest::keyClick(&F(), Qt::Key_Escape);
    EXPECT_FALSE(F().isVisible());
    EXPECT_FALSE(F().Cargado());
    EXPECT_TRUE(F().pSalir);
    // WhatsApp mode: F5 the contact lookup, F2 its send, Escape leaves too.
    F().pSalir = false;
    F().EnvioManual = true;
    F().show();
    F().optMetodoEnvio[1]->setChecked(true);
    F().Form_KeyDown(116);
    EXPECT_EQ(consultas, 2);
    EXPECT_TRUE(sentencia.contains("ma_contactos"));
    F().Form_KeyDown(113);
    F().Form_KeyDown(27);
    EXPECT_FALSE(F().isVisible());
    EXPECT_TRUE(F().pSalir);
    EXPECT_FALSE(F().EnvioManual);
    EXPECT_EQ(corridos, QStringList({"mail", "whatsapp"}));
    FrmEnviar::FijarManejador("cmdSend_Click", {});
    FrmEnviar::FijarManejador("cmdEnviarWhatsapp_Click", {});
    // Unloading put the controls back; the members stay.
    F().Cargar();
    EXPECT_TRUE(F().optMetodoEnvio[0]->isChecked());
    EXPECT_EQ(F().txtAttach->text(), QString());
    EXPECT_TRUE(F().MostrarAntes);
    // The close box is a way out too.
    F().show();
    F().pSalir = false;
    F().close();
    EXPECT_TRUE(F().pSalir);
    EXPECT_FALSE(F().Cargado());
}

// A report to attach becomes a temporary PDF on load; another path stays as it is.
TEST_F(VentanaEnviar, AdjuntoDeInformeSeVuelvePdf) {
    F().archAdjunto = QStringLiteral("Asientos.rpt");
    F().Cargar();
    const QString pdf = Trabajo() + QStringLiteral("103000.PDF");
    EXPECT_EQ(F().archAdjunto, pdf);
    EXPECT_EQ(F().txtAttach->text(), pdf);
    EXPECT_TRUE(soporte::LeerArchivo(pdf).startsWith("%PDF"));
    EXPECT_FALSE(TextoPdf(pdf).trimmed().isEmpty());
    // A missing report: the notice, and the name of the PDF all the same.
    F().Descargar();
    F().archAdjunto = Ruta(QStringLiteral("x.Rpt"));
    F().Cargar();
    EXPECT_EQ(F().archAdjunto, pdf);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(guion_->mensajes().size(), 1u);
    // Any other document stays as it is and the box stays empty.
    F().Descargar();
    F().archAdjunto = Ruta(QStringLiteral("factura.pdf"));
    F().Cargar();
    EXPECT_EQ(F().archAdjunto, Ruta(QStringLiteral("factura.pdf")));
    EXPECT_EQ(F().txtAttach->text(), QString());
}

}  // namespace

namespace {

// A message box that, like a real one, takes the focus from the window while it is
// open; the answers and what was shown are those of the scripted service.
class CajaQueTomaElFoco : public plataforma::DialogosGuionados {
public:
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        return DialogosGuionados::MsgBox(texto, estilo, titulo);
    }
};

}  // namespace

// One press of F2 or F5 is one action, in both modes, also when a box or a lookup
// opens during the key and takes the focus (the key then travelled up to the window
// and ran again: the lookup came back, the failing send was retried, the notice showed
// twice).
TEST_F(VentanaEnviar, UnaTeclaEsUnaAccionAunqueSeAbraUnaCaja) {
    auto cajas = std::make_shared<CajaQueTomaElFoco>();
    plataforma::ServicioDialogos::Instalar(cajas);
    int acciones = 0;
    // A lookup window takes the focus too; the operator picks PROV002's address.
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& v) {
        ++acciones;
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        if (v.CheckBoxes) {
            for (int fila = 0; fila < v.Modelo()->Filas(); ++fila)
                if (v.Modelo()->Texto(fila, 0) == QStringLiteral("PROV002")) v.Modelo()->Marcar(fila, true);
        } else if (v.Modelo()->Filas() == 1) {
            v.SeleccionarFila(0);  // the account's one contact
        }
        v.Aceptar();
    });
    // The send handlers show the notice of a missing number.
    for (const char* manejador : {"cmdSend_Click", "cmdEnviarWhatsapp_Click"})
        FrmEnviar::FijarManejador(QString::fromLatin1(manejador), [&](FrmEnviar&, int) {
            ++acciones;
            plataforma::MsgBox(QStringLiteral("Debe informar el número de contacto"),
                               plataforma::vbExclamation | plataforma::vbOKOnly, QStringLiteral("Atención!"));
        });
    F().Cuenta = QStringLiteral("PROV002");
    F().EnviarMail_Especial(QString(), Pagina({"<P>x</P>"}));
    ASSERT_TRUE(F().isVisible());
    F().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&F()));

    struct Caso {
        const char* nombre;
        bool whatsapp;
        Qt::Key tecla;
        int cajas;           // notices shown by the key
        const char* para;    // the recipient box afterwards: the lookup's pick stays
    } casos[] = {
        {"F2 e-mail", false, Qt::Key_F2, 1, ""},
        {"F5 e-mail", false, Qt::Key_F5, 0, "patricio@obrienhnos.com.ar"},
        {"F2 WhatsApp", true, Qt::Key_F2, 1, ""},
        {"F5 WhatsApp", true, Qt::Key_F5, 0, "0221 421-7788"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        F().optMetodoEnvio[c.whatsapp ? 1 : 0]->setChecked(true);
        QWidget* caja = c.whatsapp ? static_cast<QWidget*>(F().txtParaWhatsapp) : F().CajaControl("Asunto");
        F().frameWhatsapp->setVisible(c.whatsapp);
        F().frameEmail->setVisible(!c.whatsapp);
        F().frameMensaje->setVisible(!c.whatsapp);
        caja->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), caja);
        acciones = 0;
        cajas->Limpiar();
        F().FijarCaja("Para", QString());
        F().txtParaWhatsapp->clear();
        QTest::keyClick(caja, c.tecla);
        EXPECT_EQ(acciones, 1);
        EXPECT_EQ(static_cast<int>(cajas->mensajes().size()), c.cajas);
        EXPECT_TRUE(F().isVisible());
        EXPECT_EQ(c.whatsapp ? F().txtParaWhatsapp->text() : F().Caja("Para"), QString::fromUtf8(c.para));
    }
    FrmEnviar::FijarManejador("cmdSend_Click", {});
    FrmEnviar::FijarManejador("cmdEnviarWhatsapp_Click", {});
}

// The window's colours are the suite's blue-green-red numbers: light yellow behind the
// picture hint and the upload panel, light green behind the attachments, grey behind the
// status list.
TEST_F(VentanaEnviar, ColoresDeLaVentana) {
    F().Cargar();
    auto colorDe = [](QWidget* w) {
        w->ensurePolished();
        return w->grab().toImage().pixelColor(2, 2);
    };
    QLabel* aviso = nullptr;
    for (QLabel* l : F().frameWhatsapp->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Al pegar o buscar una imagen"))) aviso = l;
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(colorDe(aviso), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(colorDe(F().frmEspera), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(colorDe(F().txtAttach), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(colorDe(F().lstStatus), QColor(0x80, 0x80, 0x80));
}

// Every "MAIL" shows its page in the preview: after one that failed on a missing page,
// and when the page file changed since the last one.
TEST_F(VentanaEnviar, LaVistaPreviaMuestraLaPaginaDeCadaEnvio) {
    auto textoVista = [this] {
        QString t;
        bool listo = false;
        F().WebBrowser1->page()->toPlainText([&](const QString& s) {
            t = s;
            listo = true;
        });
        Esperar([&] { return listo; });
        return t;
    };
    const QString ruta = Ruta(QStringLiteral("pagina.htm"));
    F().EnviarMail_Especial(QString(), ruta);
    ASSERT_EQ(guion_->mensajes().size(), 1u);  // the page is missing
    EXPECT_FALSE(F().isVisible());

    Pagina({"<HTML><BODY><P>Cuenta PROV001</P></BODY></HTML>"});
    F().EnviarMail_Especial(QString(), ruta);
    ASSERT_TRUE(F().isVisible());
    EXPECT_TRUE(Esperar([&] { return textoVista().contains(QStringLiteral("Cuenta PROV001")); }))
        << textoVista().toStdString();

    Pagina({"<HTML><BODY><P>Cuenta PROV002</P></BODY></HTML>"});
    F().EnviarMail_Especial(QString(), ruta);
    EXPECT_TRUE(Esperar([&] { return textoVista().contains(QStringLiteral("Cuenta PROV002")); }))
        << textoVista().toStdString();
    EXPECT_EQ(guion_->mensajes().size(), 1u);
}
