#include "platform/informes/motor.h"

#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/informes/seleccion.h"

namespace informes {

Resultado Preparar(const Trabajo& t) {
    Resultado r;
    QString ruta = BuscarDisenio(t.disenio, t.carpeta);
    if (ruta.isEmpty())
        throw plataforma::ErrorVB(ErrDisenioNoEncontrado,
                                  QStringLiteral("No se encuentra el diseño de informe \"%1\"").arg(t.disenio.trimmed()),
                                  QStringLiteral("LibReporte"));
    r.disenio = LeerDisenio(ruta);

    Entrada e;
    e.disenio = r.disenio;
    AgregarAsignaciones(t.formulas, e.formulas);
    e.ahora = t.ahora.isValid() ? t.ahora : plataforma::Entorno::Ahora();

    Condicion cond = TraducirSeleccion(t.seleccion, r.disenio->origen.tablas());
    Origen origen = r.disenio->origen;
    QStringList orden;
    for (const QString& o : t.orden)
        if (!o.trimmed().isEmpty()) orden << TraducirOrden(o, origen.tablas());
    origen.orden = orden + origen.orden;
    r.consulta = ArmarConsulta(origen, cond.sql);
    Tabla datos = Consultar(t.conexion, r.consulta);
    r.filas = int(datos.filas.size());

    QStringList conSeleccion;
    for (const QString& s : t.subinformesConSeleccion)
        if (!s.trimmed().isEmpty()) conSeleccion << s.trimmed().toUpper();
    const QString seleccion = t.seleccion;
    const ado::ConnectionPtr conexion = t.conexion;
    e.subinformes = [conSeleccion, seleccion, conexion](const Disenio& sub, const QString& vinculo) {
        QStringList partes;
        if (!vinculo.isEmpty()) partes << vinculo;
        if (conSeleccion.contains(sub.nombre.toUpper())) {
            Condicion c = TraducirSeleccion(seleccion, sub.origen.tablas());
            if (!c.sql.isEmpty()) partes << QStringLiteral("(") + c.sql + QStringLiteral(")");
        }
        return Consultar(conexion, ArmarConsulta(sub.origen, partes.join(QStringLiteral(" AND "))));
    };
    e.datos = &datos;
    r.documento = Componer(e);
    return r;
}

}  // namespace informes
