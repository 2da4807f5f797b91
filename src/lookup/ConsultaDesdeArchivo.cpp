#include "lookup/ConsultaDesdeArchivo.h"

#include "core/Archivos.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Opciones.h"
#include "platform/dialogos.h"
#include "platform/lib/Texto1252.h"

#include <exception>

QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QVariant& /*Separador*/) {
    if (!ExisteArchivo(QueArchivo)) {
        plataforma::MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo +
                               QStringLiteral(" que desea consultar consulta "),
                           plataforma::vbOKOnly, plataforma::TituloAplicacion());
        return QString();
    }
    int medida = opciones_consulta::PrepararVentana(Titulo, false);
    Lib_FrmCons3& w = FrmCons3();
    try {
        // A file that cannot be read as named (a path holding quotes) gives no rows.
        texto1252::Lector lector(QueArchivo);
        while (!lector.FinArchivo()) {
            const QString linea = lector.LeerLinea();
            ModeloConsulta::Fila f;
            f.textos << linea;
            w.Modelo()->AgregarFila(std::move(f));
            if (linea.size() > medida) medida = static_cast<int>(linea.size());
        }
        lector.Cerrar();
    } catch (const std::exception&) {
    }
    opciones_consulta::MostrarVentana(medida);
    QString resultado;
    try {
        resultado = w.ValorDevuelto.toString();
    } catch (const std::exception&) {
    }
    LiberarFrmCons3();
    return resultado;
}
