// The helpers of the tests that need the program's own layers: the demo company and
// the work tables as the program leaves them.
#include "database/EstadisticasEstaciones.h"
#include "demo/demo.h"
#include "support/soporte.h"

namespace soporte {

QString CrearDemo(const QString& nombre) {
    const QString archivo = ado::ArchivoBaseEmbebida(nombre);
    const QString e = demo::CrearBaseDemo(archivo);
    if (!e.isEmpty()) ADD_FAILURE() << "demo database: " << e.toStdString();
    const QString e2 = demo::CrearBaseEstadisticas(ado::ArchivoBaseEmbebida("QV_ESTADISTICAS"));
    if (!e2.isEmpty()) ADD_FAILURE() << "statistics database: " << e2.toStdString();
    return archivo;
}

void VariasEstaciones(const QString& archivo) {
    auto filas = [&](int estaciones, int porEstacion, const QString& prefijo) {
        auto cn = AbrirEmbebida(archivo);
        cn->BeginTrans();
        for (int e = 0; e < estaciones; ++e)
            for (int i = 0; i < porEstacion; ++i)
                cn->Execute(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, IDCOMPLEMENTO, "
                                           "COLUMNA1) VALUES ('FC', '%1-%2|operador', '1', '0009%3A', 0, 'x')")
                                .arg(prefijo)
                                .arg(e)
                                .arg(i % 50, 8, 10, QLatin1Char('0')));
        cn->CommitTrans();
        // The statements that read the station's rows, so that the close finds the
        // table used and refreshes its statistics.
        cn->Execute(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE USUARIO = '%1-0|operador' AND TC = 'FC'").arg(prefijo));
        cn->Execute(QStringLiteral("UPDATE AUX_MV_CPTE SET COLUMNA2 = 'y' WHERE USUARIO = '%1-0|operador'").arg(prefijo));
        cn->Close();
    };
    filas(1, 1000, QStringLiteral("PC-SOLA"));
    filas(20, 200, QStringLiteral("PC-OTRA"));
    // The program opens the database again: its database layer fixes the statistics.
    auto cn = AbrirEmbebida(archivo);
    FijarEstadisticasEstaciones(*cn);
    cn->Close();
}

}  // namespace soporte
