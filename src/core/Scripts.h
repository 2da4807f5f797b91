#pragma once
// SQL statements built as text from field/value lists, statement scripts run as one
// transaction, and two small text routines for conditions and the Oracle form.
//
// A list of field/value pairs (`gListaCampos`) is filled by `AgregarCampo`, turned
// into an INSERT or UPDATE by `ArmarSentencia` (appended to the caller's statement
// array) or into the column/value part of an INSERT by `ArmarSentenciaInsert`. The
// statement array is run by `GActualizarDatoScript` after "BEGIN TRANSACTION" as one
// batch, and always closed by "COMMIT TRANSACTION" or "ROLLBACK TRANSACTION".
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

// One field/value pair: the column name and the value already written as an SQL
// literal (or the text "Null").
struct ParCampoValor {
    QString NombreCampo;
    QString ValorSQL;
};

// The module's field list; callers pass it to the builders.
extern std::vector<ParCampoValor> gListaCampos;

// Appends one pair to gListaCampos; `Nueva` starts a new list. `Tipo` is the type
// marker of SQLValue ("'" for text). A value equal to "null" in any letter case is
// stored as the database Null. Apostrophes in the value are kept (doubled inside the
// literal), so "O'Brien" is stored as it was typed.
void AgregarCampo(const QString& NombreCampo, const QString& Valor, const QString& Tipo, bool Nueva);

// Appends one UPDATE (`EsModificacion`) or INSERT statement for `Tabla` to
// `Sentencias`, followed by an empty element. An UPDATE condition without the word
// WHERE gets " WHERE " in front (and the caller's `Condicion` keeps it). `Mantener`
// False leaves the list with one empty pair. Pairs without a column name are not
// written. An empty list raises error 9.
void ArmarSentencia(std::vector<ParCampoValor>& Lista, QStringList& Sentencias, const QString& Tabla,
                    bool EsModificacion, QString& Condicion, bool Mantener);
inline void ArmarSentencia(std::vector<ParCampoValor>& Lista, QStringList& Sentencias, const QString& Tabla,
                           bool EsModificacion, const QString& Condicion, bool Mantener) {
    QString c = Condicion;
    ArmarSentencia(Lista, Sentencias, Tabla, EsModificacion, c, Mantener);
}

// Appends "(names) VALUES (values)" to `Sentencia` (the caller passes e.g.
// "INSERT INTO AUX_MV_CPTE "). `Vaciar` empties the list completely afterwards.
void ArmarSentenciaInsert(QString& Sentencia, std::vector<ParCampoValor>& Lista, bool Vaciar);

// Sends the non-blank statements of `Sentencias` as one transaction script on the
// main connection and judges the outcome from its error collection. On success
// "COMMIT TRANSACTION" is sent; on failure "ROLLBACK TRANSACTION", an AUX_ERR row is
// written and (unless silenced or `MostrarMensaje` is False) the provider's message
// is shown under "Aviso al Operador!". `SilenciarError2627` / `SilenciarError547`
// silence a duplicate key / a reference conflict (the failure still stands).
// Outputs: `Fallo`, `NumeroError` (0 when no error), `ScriptEnviado`, `MensajeError`.
// Nothing is sent for a list of blank statements (the outputs stay as they were,
// `Fallo` False). Whatever the operator answers to an error box, the transaction
// is never left open.
void GActualizarDatoScript(const QStringList& Sentencias, bool& Fallo, int32_t& NumeroError,
                           bool SilenciarError2627, bool SilenciarError547, QString& ScriptEnviado,
                           QString& MensajeError, bool MostrarMensaje);

// `Campo` `Operador` value for every value, joined by `Conector`, each value between
// `Comillas`; `OmitirVacios` skips blank values after the first; `IncluirNulos` True
// adds "`Campo` is null ". An empty list or an `IncluirNulos` that is missing or not
// a truth value gives "1=1".
QString ArmarCondicionLista(const QString& Campo, const QString& Operador, const QStringList& Valores,
                            const QString& Conector, const QString& Comillas, const QVariant& IncluirNulos,
                            bool OmitirVacios);

// On an Oracle main connection: "LEN" becomes "LENGTH", and a "TOP n *" statement
// becomes "... * ... WHERE ROWNUM <= n". Any other connection: the text unchanged.
// A "top" text without "*" after it raises error 5.
QString AdaptarSQLMotor(const QString& Texto);
