// The option pickers and the lookup from a file, over the shared list window.
#include "prueba_consulta.h"

#include "lookup/ConsultaDesdeArchivo.h"
#include "lookup/Opciones.h"
#include "platform/lib/Texto1252.h"

#include <QPushButton>

using namespace prueba_consulta;

namespace {

// What the window showed when it opened.
struct Vista {
    QString titulo;
    QStringList encabezados;
    // Column 0's text of each row, in the model's order; the row's mark sits at the same index in
    // marcadas.
    QStringList filas;
    QList<bool> marcadas;
    // Whether the model shows checkboxes; nuevaOculta is whether the window's CmdNueva button is
    // hidden.
    bool casillas = false;
    bool nuevaOculta = false;
    // Width in pixels, taken when the window is shown and before the script acts on it.
    int ancho = 0;
};

// Copies what the window shows through its model, so the test can still check it after the call
// returns and the window no longer exists.
Vista Mirar(Lib_FrmCons3& w) {
    Vista v;
    v.titulo = w.windowTitle();
    for (int c = 0; c < w.Modelo()->Columnas(); ++c) v.encabezados << w.Modelo()->Encabezado(c);
    for (int f = 0; f < w.Modelo()->Filas(); ++f) {
        v.filas << w.Modelo()->Texto(f, 0);
        v.marcadas << w.Modelo()->Marcada(f);
    }
    v.casillas = w.Modelo()->Casillas();
    v.nuevaOculta = w.CmdNueva->isHidden();
    v.ancho = w.width();
    return v;
}

}  // namespace

using Opciones = PruebaConsulta;

TEST_F(Opciones, CheckOpcionesMarcaSegunElPrimerCaracter) {
    Vista vista;
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& w) {
        vista = Mirar(w);
        w.SeleccionarFila(1);
        QTest::keyClick(w.ListView1(), Qt::Key_Space);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
    });
    std::optional<QStringList> valores;
    // Options are shown without their first character, and a leading '1' marks the row, so
    // "Tarjeta" shows as "arjeta", unmarked. Space toggles row 1 ("Cheque"), so after accepting,
    // the marked rows are Efectivo and Cheque and the return is empty.
    const QString r = CheckOpciones("Forma de pago", QVariant(), {"1Efectivo", "0Cheque", "Tarjeta"}, valores);
    EXPECT_EQ(r, "");
    EXPECT_EQ(vista.titulo, "Forma de pago");
    EXPECT_EQ(vista.encabezados, QStringList({"Forma de pago"}));
    EXPECT_EQ(vista.filas, QStringList({"Efectivo", "Cheque", "arjeta"}));
    EXPECT_EQ(vista.marcadas, QList<bool>({true, false, false}));
    EXPECT_TRUE(vista.casillas);
    EXPECT_TRUE(vista.nuevaOculta);
    ASSERT_TRUE(valores.has_value());
    EXPECT_EQ(*valores, QStringList({"Efectivo", "Cheque"}));
    EXPECT_FALSE(FrmCons3Existe());
}

TEST_F(Opciones, CheckOpcionesCanceladoNoDevuelveColeccion) {
    Lib_FrmCons3::FijarMostrador([](Lib_FrmCons3& w) { QTest::keyClick(w.ListView1(), Qt::Key_Escape); });
    // A cancelled pick leaves valores with no value, even when it held one before.
    std::optional<QStringList> valores = QStringList({"viejo"});
    EXPECT_EQ(CheckOpciones("Pago", QVariant(), {"1Efectivo"}, valores), "");
    EXPECT_FALSE(valores.has_value());
}

TEST_F(Opciones, MenuOpcionesDevuelveLaOpcionAceptada) {
    struct Caso {
        QStringList opciones;
        int fila;        // the row picked; -1 cancels
        const char* esperado;
    };
    // MenuOpciones shows and returns options unchanged, first character included; cancelling or an
    // empty list gives an empty string.
    const Caso casos[] = {{{"Unica"}, 0, "Unica"},
                          {{"1Efectivo", "0Cheque", "Tarjeta"}, 2, "Tarjeta"},
                          {{"1Efectivo", "0Cheque"}, 0, "1Efectivo"},
                          {{"Uno", "Dos"}, -1, ""},
                          {{}, 0, ""}};
    for (const Caso& c : casos) {
        Vista vista;
        Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& w) {
            vista = Mirar(w);
            if (c.fila < 0) {
                QTest::mouseClick(w.CmdCancelar, Qt::LeftButton);
                return;
            }
            w.SeleccionarFila(c.fila);
            QTest::keyClick(w.ListView1(), Qt::Key_Return);
        });
        EXPECT_EQ(MenuOpciones("Elegir", c.opciones), c.esperado);
        EXPECT_EQ(vista.filas, c.opciones);
        EXPECT_FALSE(vista.casillas);
        EXPECT_FALSE(FrmCons3Existe());
    }
}

TEST_F(Opciones, ElAnchoSigueAlTextoMasLargoHastaLaPantalla) {
    struct Caso { QString titulo; QStringList opciones; int ancho; };
    // Expected width is 8 pixels per character of the longest of title and options, capped at the
    // screen width (its twips divided by 15): a 30-character title gives 240, and a 500-character
    // one gives the screen's width. The window created to read that width is released before the
    // cases run.
    const int pantalla = FrmCons3().AnchoPantallaTwips() / 15;
    LiberarFrmCons3();
    const Caso casos[] = {{QString(30, u'T'), {"corta"}, 30 * 8},
                          {"T", {"una opcion de cuarenta caracteres aaaaaa"}, 40 * 8},
                          {QString(500, u'T'), {"x"}, pantalla}};
    for (const Caso& c : casos) {
        int ancho = 0;
        Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& w) { ancho = w.width(); });
        MenuOpciones(c.titulo, c.opciones);
        EXPECT_EQ(ancho, c.ancho) << c.titulo.size();
    }
}

TEST_F(Opciones, ArchivoInexistenteAvisaYNoMuestraVentana) {
    bool mostrada = false;
    // The shower only records that a window was shown; a missing file must show none and give
    // exactly one OK-only message with the application's title.
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3&) { mostrada = true; });
    const QString ruta = Ruta("no_esta.txt");
    EXPECT_EQ(ConsultaDesdeArchivo("Lineas", ruta, ","), "");
    EXPECT_FALSE(mostrada);
    ASSERT_EQ(Mensajes().size(), 1u);
    EXPECT_EQ(Mensajes()[0].texto, "No existe el archivo " + ruta + " que desea consultar consulta ");
    EXPECT_EQ(Mensajes()[0].estilo, plataforma::vbOKOnly);
    EXPECT_EQ(Mensajes()[0].titulo, plataforma::TituloAplicacion());
}

TEST_F(Opciones, CadaLineaDelArchivoEsUnaFila) {
    const QString ruta = Ruta("lineas.txt");
    texto1252::EscribirArchivo(ruta, {"primera", "a;b,c|d con separadores", QString(50, u'L'), "Ñandú"});
    Vista vista;
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& w) {
        vista = Mirar(w);
        w.SeleccionarFila(1);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
    });
    // Each line is a whole row: the separator ";" splits nothing, the 50-character line sets the
    // width to 400, and "Ñandú" comes back as written.
    EXPECT_EQ(ConsultaDesdeArchivo("Lineas", ruta, ";"), "a;b,c|d con separadores");
    EXPECT_EQ(vista.filas, QStringList({"primera", "a;b,c|d con separadores", QString(50, u'L'), "Ñandú"}));
    EXPECT_EQ(vista.encabezados, QStringList({"Lineas"}));
    EXPECT_EQ(vista.titulo, "Lineas");
    EXPECT_TRUE(vista.nuevaOculta);
    EXPECT_EQ(vista.ancho, 50 * 8);
    EXPECT_FALSE(FrmCons3Existe());
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Opciones, ArchivoVacioYCancelar) {
    const QString ruta = Ruta("vacio.txt");
    texto1252::EscribirArchivo(ruta, {});
    Vista vista;
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& w) {
        vista = Mirar(w);
        QTest::keyClick(w.ListView1(), Qt::Key_Escape);
    });
    // Called without a separator; an empty file still shows the window, with no rows.
    EXPECT_EQ(ConsultaDesdeArchivo("Lineas", ruta), "");
    EXPECT_TRUE(vista.filas.isEmpty());
}

TEST_F(Opciones, RutaEntreComillasMuestraLaListaVacia) {
    const QString ruta = Ruta("lineas.txt");
    texto1252::EscribirArchivo(ruta, {"una", "otra"});
    Vista vista;
    bool mostrada = false;
    Lib_FrmCons3::FijarMostrador([&](Lib_FrmCons3& w) {
        mostrada = true;
        vista = Mirar(w);
        QTest::keyClick(w.ListView1(), Qt::Key_Return);
    });
    // The file exists once the quotes are left out, but cannot be read as written.
    EXPECT_EQ(ConsultaDesdeArchivo("Lineas", "\"" + ruta + "\""), "");
    // The window is still shown, with no rows and no message.
    EXPECT_TRUE(mostrada);
    EXPECT_TRUE(vista.filas.isEmpty());
    EXPECT_TRUE(Mensajes().empty());
}
