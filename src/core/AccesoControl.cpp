// The access log.
#include "core/AccesoControl.h"

#include "core/Fechas.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/vb.h"

void RegistrarEgreso() {
    try {
        QString sql = QStringLiteral("UPDATE CONTROL_ACCESO ") + QStringLiteral(" SET EGRESO = '") +
                      vb::Format(plataforma::Entorno::Ahora(), FormatoFechaHora()) + QStringLiteral("'") +
                      QStringLiteral(" WHERE EGRESO IS NULL AND ") + QStringLiteral(" ID = ") +
                      QString::number(gIdControlAcceso);
        gBaseDatos->EjecutaConsultaSQL(sql);
    } catch (const plataforma::ErrorVB& e) {
        plataforma::MsgBox(e.Description, plataforma::vbOKOnly, plataforma::TituloAplicacion());
    } catch (const std::exception& e) {
        plataforma::MsgBox(QString::fromLocal8Bit(e.what()), plataforma::vbOKOnly, plataforma::TituloAplicacion());
    }
}
