// Lookup by table name.
#include "lookup/ConsultaPorTabla.h"

#include "core/MascarasConsultas.h"
#include "database/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QFileInfo>

namespace {

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool EsUno(const QString& nombre, std::initializer_list<const char*> nombres) {
    for (const char* n : nombres)
        if (Igual(nombre, QLatin1String(n))) return true;
    return false;
}

// "ID" followed by what follows the first `prefijo` in `tabla` (letters as written);
// `quitarS` drops one final S or s.
QString ClaveDerivada(const QString& tabla, const QString& prefijo, bool quitarS) {
    const int p = static_cast<int>(tabla.indexOf(prefijo, 0, Qt::CaseInsensitive));
    QString resto = p < 0 ? tabla : tabla.mid(p + prefijo.size());
    if (quitarS && resto.endsWith(QLatin1Char('S'), Qt::CaseInsensitive)) resto.chop(1);
    return QStringLiteral("ID") + resto;
}

// "ID" followed by `tabla` from its sixth character on.
QString ClaveDesdeSexto(const QString& tabla, bool quitarS) {
    QString resto = tabla.mid(5);
    if (quitarS && resto.endsWith(QLatin1Char('S'), Qt::CaseInsensitive)) resto.chop(1);
    return QStringLiteral("ID") + resto;
}

}  // namespace

bool ReglaConsultaPorTabla(QString& Tabla, QString& CampoDisplay, QString& CampoDevuelto, QString& CampoExtra) {
    auto fijar = [&](const QString& display, const QString& clave, const QString& extra) {
        CampoDisplay = display;
        CampoDevuelto = clave;
        CampoExtra = extra;
        return true;
    };
    const QString t = Tabla;
    const QString D = QStringLiteral("DESCRIPCION");
    const QString d = QStringLiteral("Descripcion");

    // 1
    if (EsUno(t, {"TA_COMPROBANTES", "V_TA_Cpte"})) {
        Tabla = QStringLiteral("VT_TA_Cpte");
        return fijar(d, QStringLiteral("Codigo"), QString());
    }
    // 2 to 6
    if (Igual(t, QStringLiteral("V_TA_PERCEPCION"))) return fijar(D, QStringLiteral("IDPERCEPCION"), QString());
    if (Igual(t, QStringLiteral("V_TA_RETENCIONES"))) return fijar(D, QStringLiteral("IDRETENCION"), QString());
    if (Igual(t, QStringLiteral("V_TA_UNIDADNEGOCIO"))) return fijar(D, QStringLiteral("CODIGO"), QString());
    if (Igual(t, QStringLiteral("V_ta_PoliticaPrecios"))) return fijar(d, QStringLiteral("codigo"), QString());
    if (Igual(t, QStringLiteral("V_TA_CATEGORIAARTICULO"))) return fijar(D, QStringLiteral("idcategoria"), QString());
    // 7
    if (EsUno(t, {"V_TA_Cajas", "V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra", "V_TA_Deposito", "V_TA_Tecnicos",
                  "V_TA_Tareas", "V_TA_Unidad", "V_TA_TipoArticulo", "V_TA_Rubros", "V_TA_MotivoStock",
                  "V_TA_CPRA_VTA", "V_TA_CATEGORIA", "V_TA_DESTINO", "V_TA_ORIGEN"})) {
        QString clave = ClaveDerivada(t, QStringLiteral("V_TA_"), true);
        if (Igual(t, QStringLiteral("V_TA_CPRA_VTA"))) clave = QStringLiteral("IDCOND_CPRA_VTA");
        if (Igual(t, QStringLiteral("V_TA_TipoArticulo"))) clave = QStringLiteral("IDTIPO");
        if (Igual(t, QStringLiteral("V_TA_Cajas"))) clave = QStringLiteral("IDCajas");
        return fijar(Igual(t, QStringLiteral("V_TA_Tecnicos")) ? QStringLiteral("NOMBRE") : D, clave, QString());
    }
    // 8
    if (EsUno(t, {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion", "P_TA_CentroMedico",
                  "P_TA_FormasDePago", "P_MA_Empresas", "P_TA_ZONARESIDENCIA", "P_TA_ObraSocial", "P_TA_MotivoEgreso",
                  "P_TA_Grupos", "P_TA_EstadoBusqueda", "P_TA_Areas", "P_TA_IDIOMAS", "P_TA_TITULOs",
                  "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco", "P_TA_EstadoCivil"})) {
        const QString clave = ClaveDesdeSexto(t, !Igual(t, QStringLiteral("P_TA_Areas")));
        return fijar(Igual(t, QStringLiteral("P_MA_Empresas")) ? QStringLiteral("NombreEmpresa") : d, clave, QString());
    }
    // 9, 10
    if (Igual(t, QStringLiteral("P_SINDICATOS"))) return fijar(d, QStringLiteral("IdSindicato"), QString());
    if (Igual(t, QStringLiteral("P_TA_Funciones"))) return fijar(D, ClaveDesdeSexto(t, false), QString());
    // 11
    if (EsUno(t, {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo", "TA_Rubros"})) {
        const QString clave =
            Igual(t, QStringLiteral("TA_TipoArticulo")) ? QStringLiteral("IDTIPO") : ClaveDerivada(t, QStringLiteral("TA_"), true);
        return fijar(D, clave, QString());
    }
    // 12 to 23
    if (Igual(t, QStringLiteral("P_MA_Clientes"))) return fijar(QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"), QString());
    if (Igual(t, QStringLiteral("TA_Cpte"))) return fijar(D, QStringLiteral("CODIGO"), D);
    if (Igual(t, QStringLiteral("V_TA_VENDEDORES")))
        return fijar(QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"), QStringLiteral("NOMBRE"));
    if (Igual(t, QStringLiteral("V_MA_ARTICULOS"))) return fijar(D, ClaveDerivada(t, QStringLiteral("V_MA_"), true), D);
    if (Igual(t, QStringLiteral("V_MV_COTIZAR")))
        return fijar(QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"), QStringLiteral("COT_OBSERVACIONES"));
    if (Igual(t, QStringLiteral("MA_ARTICULOS"))) return fijar(D, ClaveDerivada(t, QStringLiteral("MA_"), true), D);
    if (Igual(t, QStringLiteral("MA_MODELOS")))
        return fijar(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    if (Igual(t, QStringLiteral("MA_CHOFERES")))
        return fijar(QStringLiteral("APELLIDO"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRES"));
    if (Igual(t, QStringLiteral("MA_DESTINATARIOS")))
        return fijar(QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    if (Igual(t, QStringLiteral("MA_VEHICULOS")))
        return fijar(QStringLiteral("PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO"), QStringLiteral("PATENTE"),
                     QStringLiteral("MODELO"));
    if (Igual(t, QStringLiteral("MV_EJERCICIOS"))) return fijar(D, QStringLiteral("PERIODO"), D);
    if (Igual(t, QStringLiteral("TA_USUARIOS"))) return fijar(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QString());
    // 24 to 27: by prefix
    const QString tres = t.left(3).toUpper();
    const QString seis = t.left(6).toUpper();
    if (tres == QLatin1String("TA_")) return fijar(D, QStringLiteral("CODIGO"), D);
    if (tres == QLatin1String("MA_")) {
        const QString rs = QStringLiteral("Razon_Social");
        if (EsUno(seis, {"MA_PRO", "MA_VEN", "MA_TRA", "MA_CON", "MA_AGE"})) return fijar(rs, QStringLiteral("Codigo"), rs);
        if (seis == QLatin1String("MA_CLI")) return fijar(rs, QStringLiteral("Codigo"), QStringLiteral("Codigo_sucursal"));
        return fijar(d, QStringLiteral("Codigo"), d);
    }
    if (tres == QLatin1String("[MA") && seis == QLatin1String("[MA_CA"))
        return fijar(QStringLiteral("nombre"), QStringLiteral("Codigo"), QStringLiteral("nombre"));
    if (tres == QLatin1String("MV_") && seis == QLatin1String("MV_PRO"))
        return fijar(QStringLiteral("ASUNTO"), QStringLiteral("ID"), QStringLiteral("ASUNTO"));
    return false;
}

QStringList ProgramasSinMascaras() { return {}; }

bool ConsultaPorTablaUsaMascaras() {
    const QString programa = DB_Dll::NombrePrograma();
    for (const QString& p : ProgramasSinMascaras())
        if (Igual(p, programa)) return false;
    const QString carpeta = gLibFunciones().NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma());
    if (QFileInfo::exists(carpeta + QStringLiteral("consultas.qvx"))) return true;
    // The per-user copy, when start-up had to put the file there.
    const QString alternativa = RutaMascarasAlternativa();
    return QFileInfo(gConsultas->gRutaMascaraConsultas).absoluteFilePath() == QFileInfo(alternativa).absoluteFilePath() &&
           QFileInfo::exists(alternativa);
}

void ConsultaPorTabla(QString& Tabla, QString& CampoDisplay, QString& CampoDevuelto, QString& CampoExtra,
                      bool MostrarConsulta, QString& Where) {
    ReglaConsultaPorTabla(Tabla, CampoDisplay, CampoDevuelto, CampoExtra);
    std::optional<QStringList> ninguna;
    if (ConsultaPorTablaUsaMascaras()) {
        if (Igual(Tabla, QStringLiteral("VT_CLIENTES")) || Igual(Tabla, QStringLiteral("VT_PROVEEDORES")))
            CampoDevuelto = QStringLiteral("CODIGO");
        const QString sentencia = QStringLiteral("select ") + CampoDisplay + QStringLiteral(",") + CampoDevuelto +
                                  QStringLiteral(" from ") + Tabla + QStringLiteral(" ") + Where;
        gConsultas->CampoDevuelto = CampoDevuelto;
        QString campoBusqueda;
        gConsultas->ConsultaSearch(Tabla, ninguna, QString(), campoBusqueda, Where, sentencia, false, QString());
    } else {
        if (!MostrarConsulta) return;
        if (vb::Trim(CampoDisplay).isEmpty()) CampoDisplay = QStringLiteral(" * ");
        gConsultas->CampoDevuelto = CampoDevuelto;
        const QString sentencia = QStringLiteral("select ") + CampoDisplay + QStringLiteral(",") + CampoDevuelto +
                                  QStringLiteral(" from ") + Tabla + QStringLiteral(" ") + Where;
        QString campoBusqueda, where;
        gConsultas->ConsultaSearch(sentencia, ninguna, QString(), campoBusqueda, where, QString(), false, QString());
    }
    const QString valor = gConsultas->ValorDevuelto.toString();
    CampoDevuelto = valor.isEmpty() ? QString() : valor;
}
