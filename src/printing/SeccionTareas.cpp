// Task rows of a voucher ("TA", one per row of V_MV_CPTETAREAS in ID order); for a
// build of one task that the voucher does not list, that task's diary entries
// (V_MV_DIARIOS) in rows of the same shape.
#include "core/FormatosNumero.h"
#include "core/Scripts.h"
#include "database/DB_Dll.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"
#include "printing/SeccionesImpresion.h"

namespace impresion {

namespace {

const QString kRutina = QStringLiteral("GeneraAuxiliarComprobantes - Tareas");
const QString kInicioRtf = QStringLiteral("{\\rtf1\\ansi\\deff0 ");

// The description, or, when the extra text holds something printable, the
// description and the extra text as an RTF text: the header, the description, CR LF,
// one blank and the extra text as it was read.
QString TextoDescripcion(const QString& descripcion, const QString& adicional) {
    const QString d = vb::Trim(descripcion);
    if (gLibFunciones().DepurarTexto(vb::Trim(adicional)).isEmpty()) return d;
    return kInicioRtf + d + QStringLiteral("\r\n ") + adicional;
}

void EscribirFila(ContextoComprobante& c, const ado::RecordsetPtr& rs, bool esDiario) {
    LibFunciones& f = gLibFunciones();
    auto texto = [&](const QString& campo) { return f.ValorCampoTexto(f.ValorCampo(rs, campo)); };
    auto& agregar = AgregarColumna;
    IniciarFila(c, QStringLiteral("'TA'"));
    agregar("Columna1", Texto(vb::Trim(texto(QStringLiteral("IdTarea")))));
    agregar("Columna2", Texto(TextoDescripcion(
                            texto(QStringLiteral("Descripcion")),
                            texto(esDiario ? QStringLiteral("OBSERVACIONES") : QStringLiteral("descripcionadicional")))));
    agregar("Columna3", QStringLiteral("' '"));
    // The duration; a work order whose amounts are hidden shows six blanks. A task
    // without a duration (Null, read as empty) took no time: "00:00". A duration that
    // cannot be read leaves the column out.
    Paso(kRutina, [&] {
        QString duracion;
        if (c.TcRecortado().compare(QStringLiteral("OT"), Qt::CaseInsensitive) == 0 && c.noMostrarImportes) {
            duracion = QString(6, QLatin1Char(' '));
        } else {
            QVariant minutos = f.ValorCampo(rs, esDiario ? QStringLiteral("Minutos") : QStringLiteral("Horas"));
            if (minutos.isNull() || !minutos.isValid() || f.ValorCampoTexto(minutos).trimmed().isEmpty())
                minutos = 0;
            int horas = 0, resto = 0;
            duracion = FormatoHoras(minutos, horas, resto, false);
        }
        agregar("Columna4", Texto(duracion));
    });
    if (esDiario) {
        agregar("Columna5", QStringLiteral("'0'"));
        agregar("Columna6", QStringLiteral("'0'"));
        agregar("Columna7", QStringLiteral("'0'"));
    } else {
        auto dinero = [&](const QString& campo) { return Texto(FmtMoneda(TextoImporte(f.ValorCampo(rs, campo)), -1, false)); };
        agregar("Columna5", dinero(QStringLiteral("ValorHora")));
        agregar("Columna6", dinero(QStringLiteral("Total")));
        agregar("Columna7", dinero(QStringLiteral("valorHora_S_Iva")));
    }
    InsertarFila(kRutina);
}

void Titulo(ContextoComprobante& c) {
    const QString t = c.TcRecortado();
    c.tituloSeccion = (t.compare(QStringLiteral("PR"), Qt::CaseInsensitive) == 0 ||
                       t.compare(QStringLiteral("OT"), Qt::CaseInsensitive) == 0)
                          ? QStringLiteral("Detalles de Tareas a Realizar")
                          : QStringLiteral("Detalles de Tareas Realizadas");
    Paso(kRutina, [&] { EscribirBloqueTitulo(c); });
}

void Filas(ContextoComprobante& c, const ado::RecordsetPtr& rs, bool esDiario) {
    while (TieneFila(rs)) {
        Paso(kRutina, [&] { EscribirFila(c, rs, esDiario); });
        if (!Paso(kRutina, [&] { rs->MoveNext(); })) break;
    }
}

}  // namespace

void CargarFilasTareas(ContextoComprobante& c) {
    const QString porTarea = c.idTarea.isEmpty()
                                 ? QStringLiteral(" ORDER BY ID ")
                                 : QStringLiteral(" and idtarea = ") + Texto(c.idTarea) + QStringLiteral(" ORDER BY ID ");
    ado::RecordsetPtr tareas = Abrir(QStringLiteral("SELECT * FROM V_MV_CPTETAREAS  ") + c.condicion + porTarea, kRutina);
    if (TieneFila(tareas)) {
        Titulo(c);
        Filas(c, tareas, false);
    } else if (!c.idTarea.isEmpty()) {
        ado::RecordsetPtr diarios = Abrir(QStringLiteral("SELECT * FROM V_MV_DIARIOS ") + c.condicion + porTarea, kRutina);
        // The title block of the task asked for goes out even without diary entries.
        Titulo(c);
        Filas(c, diarios, true);
        if (diarios) gBaseDatos->CierraRecordset(diarios);
    }
    if (tareas) gBaseDatos->CierraRecordset(tareas);
}

}  // namespace impresion
