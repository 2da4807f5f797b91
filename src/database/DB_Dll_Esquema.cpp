// DB_Dll: schema operations (does a table or a column exist, add a column).
#include "database/DB_Dll.h"

#include "database/DB_Dll_Texto.h"

using plataforma::ErrorVB;

namespace {

// Runs the steps; an error goes to the main instance's error box under `rutina`:
// 4 runs the step again, 5 goes on with the next one, anything else leaves (false).
bool PasosConTratamiento(const std::vector<std::function<void()>>& pasos, const QString& rutina) {
    // Each step's error goes to the box of gBaseDatos, whichever instance made the call, and the
    // result of plataforma::EjecutarPasos is passed back unchanged.
    return plataforma::EjecutarPasos(
        pasos, [&rutina](const ErrorVB& e) { return gBaseDatos->TratamientoErrores(e, QVariant(), rutina); });
}

// Scans every row from the first for a `columna` value equal to `nombre`, both trimmed and letter
// case aside; a recordset with no rows gives false at once.
bool BuscarEnLista(const ado::RecordsetPtr& rs, const QString& columna, const QString& nombre) {
    if (rs->Bof() && rs->Eof()) return false;
    rs->MoveFirst();
    while (!rs->Eof()) {
        if (dbtexto::TextoDeValor(rs->Value(columna)).trimmed().compare(nombre.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
        rs->MoveNext();
    }
    return false;
}

}  // namespace

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    bool resultado = false;
    ado::RecordsetPtr rs;
    const bool terminado = PasosConTratamiento(
        {[&] { rs = gCnn->OpenSchema(ado::adSchemaTables); },
         [&] { resultado = rs && BuscarEnLista(rs, QStringLiteral("TABLE_NAME"), Tabla); }},
        QStringLiteral("VerificaCampos"));
    // False when the table is not listed and also when the operator leaves at the error box; after
    // answer 5 on the schema step `rs` stays null and the search gives false.
    return terminado && resultado;
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    // Oracle is judged by the main instance's provider, not this one's, and there the column is
    // taken to exist without a look.
    if (dbtexto::Contiene(gBaseDatos->gProveedor, QStringLiteral("ORACLE"))) return true;
    bool resultado = false;
    ado::RecordsetPtr rs;
    const bool terminado = PasosConTratamiento(
        {[&] { rs = gCnn->OpenSchema(ado::adSchemaColumns, {gDBName, QString(), Tabla, QString()}); },
         [&] { resultado = rs && BuscarEnLista(rs, QStringLiteral("COLUMN_NAME"), Campo); }},
        QStringLiteral("VerificaCampos"));
    return terminado && resultado;
}

QString DB_Dll::TextoAddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                              const QVariant& ValorDefault) {
    const QString nulos = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
    QString porDefecto;
    if (ValorDefault.isValid())
        porDefecto = QStringLiteral(" CONSTRAINT DF_") + Tabla.trimmed() + QStringLiteral("_") + Campo.trimmed() +
                     QStringLiteral(" DEFAULT (") + dbtexto::TextoDeValor(ValorDefault) + QStringLiteral(")");
    // With ventas, total, money, not nullable and default 0 the text is "ALTER TABLE dbo.ventas
    // ADD total money Not Null  CONSTRAINT DF_ventas_total DEFAULT (0)"; the default goes in as
    // given, so a text default needs its own apostrophes.
    return QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo + QStringLiteral(" ") + Tipo +
           nulos + porDefecto;
}

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const QVariant& ValorDefault) {
    QString sql;
    PasosConTratamiento(
        {[&] { sql = TextoAddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault); },
         [&] {
             long afectados = 0;
             // EjecutaConsultaSQL reports no failure, so a failing ALTER reaches no box here; a
             // caller that must know reads gCnn's error collection.
             EjecutaConsultaSQL(sql, afectados, nullptr);
         }},
        QStringLiteral("errAddField"));
}

bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                        bool PermiteNulos, const QVariant& ValorDefault) {
    // Adds only when the table exists, the column is missing and Agregar is set; the result is
    // true in every case.
    if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar)
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}
