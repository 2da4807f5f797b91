#include "lookup/Opciones.h"

#include "lookup/Lib_FrmCons3.h"
#include "platform/lib/vb.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <exception>

namespace {

template <typename F>
void SinErrores(F&& paso) {
    try {
        paso();
    } catch (const std::exception&) {
    }
}

}  // namespace

namespace opciones_consulta {

int PrepararVentana(const QString& Titulo, bool casillas) {
    Lib_FrmCons3& w = FrmCons3();
    SinErrores([&] { w.Load(); });
    SinErrores([&] {
        w.setWindowTitle(Titulo);
        w.CmdNueva->hide();
        w.OrdenarPorLwv = true;
        w.sql.clear();
        w.gConnString.clear();
        w.CampoDevuelto = Titulo;
        w.CheckBoxes = casillas;
        w.Modelo()->FijarCasillas(casillas);
    });
    SinErrores([&] {
        QComboBox* caja = w.CmbSearch.at(0);
        caja->resize(w.ListView1()->width(), caja->height());
        w.Modelo()->LimpiarColumnas();
        w.Modelo()->AgregarColumna(Titulo);
        w.FijarAnchoColumna(0, w.AnchoListaTwips());
    });
    return static_cast<int>(Titulo.size());
}

void MostrarVentana(int medida) {
    Lib_FrmCons3& w = FrmCons3();
    SinErrores([&] {
        const double ancho = 120.0 * medida;
        w.FijarAnchoVentanaTwips(ancho < w.AnchoPantallaTwips() ? ancho : w.AnchoPantallaTwips());
    });
    SinErrores([&] {
        w.update();
        w.Mostrar();
    });
}

}  // namespace opciones_consulta

QString CheckOpciones(const QString& Titulo, const QVariant& /*CmpsDevueltos*/, const QStringList& Opc,
                      std::optional<QStringList>& Valores) {
    int medida = opciones_consulta::PrepararVentana(Titulo, true);
    Lib_FrmCons3& w = FrmCons3();
    for (const QString& opcion : Opc) {
        SinErrores([&] {
            ModeloConsulta::Fila f;
            f.textos << opcion.mid(1);
            f.marcada = opcion.left(1) == QLatin1String("1");
            w.Modelo()->AgregarFila(std::move(f));
        });
        if (opcion.size() > medida) medida = static_cast<int>(opcion.size());
    }
    opciones_consulta::MostrarVentana(medida);
    SinErrores([&] { Valores = w.Valores; });
    LiberarFrmCons3();
    return QString();
}

QString MenuOpciones(const QString& Titulo, const QStringList& Opc) {
    int medida = opciones_consulta::PrepararVentana(Titulo, false);
    Lib_FrmCons3& w = FrmCons3();
    for (const QString& opcion : Opc) {
        SinErrores([&] {
            ModeloConsulta::Fila f;
            f.textos << opcion;
            w.Modelo()->AgregarFila(std::move(f));
        });
        if (opcion.size() > medida) medida = static_cast<int>(opcion.size());
    }
    opciones_consulta::MostrarVentana(medida);
    QString resultado;
    SinErrores([&] { resultado = w.ValorDevuelto.toString(); });
    LiberarFrmCons3();
    return resultado;
}
