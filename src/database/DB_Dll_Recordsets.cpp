// DB_Dll: recordsets and statements, with the recovery of a lost connection.
#include "database/DB_Dll.h"

#include "database/DB_Dll_Texto.h"
#include "platform/dialogos.h"

using plataforma::ErrorVB;

// Works on a copy, so the synonym rewrite made inside does not reach the caller's constant text.
void DB_Dll::AbrirRecordset(const QString& SentenciaSQL, ado::RecordsetPtr& Lrcs,
                            const ado::ConnectionPtr& Conexionactiva, int32_t CursorType, int32_t LockType,
                            int32_t Options, bool ConvOracle) {
    QString copia = SentenciaSQL;
    AbrirRecordset(copia, Lrcs, Conexionactiva, CursorType, LockType, Options, ConvOracle);
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, ado::RecordsetPtr& Lrcs, const ado::ConnectionPtr& Conexionactiva,
                            int32_t CursorType, int32_t LockType, int32_t Options, bool ConvOracle) {
    // A recordset is created when none is given, because the open step dereferences it.
    if (!Lrcs) Lrcs = std::make_shared<ado::Recordset>();
    // What the open needs, behind one pointer: the step is held without allocating.
    const struct {
        ado::RecordsetPtr& rs;
        const ado::ConnectionPtr& conexion;
        int32_t cursor, bloqueo, opciones;
    } a{Lrcs, Conexionactiva, CursorType, LockType, Options};
    PasosDeApertura(SentenciaSQL, &Lrcs, ConvOracle, [this, &a](const QString& sentencia) {
        // Without a connection, the open falls back to this instance's gCnn.
        a.rs->Open(sentencia, a.conexion ? a.conexion : gCnn, a.cursor, a.bloqueo, a.opciones);
    });
}

// Four steps run in order: close, apply synonyms, detect Oracle, open. `paso` moves on only after
// a step succeeds, so the error handler can repeat or skip the failed step. It returns true when
// all four are done.
bool DB_Dll::PasosDeApertura(QString& SentenciaSQL, ado::RecordsetPtr* Lrcs, bool ConvOracle,
                             const std::function<void(const QString& sentencia)>& abrir) {
    int reejecuciones = 0;  // automatic re-runs after a recovered connection
    bool esOracle = false;
    int paso = 1;
    while (paso <= 4) {
        try {
            switch (paso) {
                case 1:
                    // DatosTabla passes no recordset, so nothing is closed.
                    if (Lrcs) CierraRecordset(*Lrcs);
                    break;
                case 2:
                    // SentenciaSQL is a reference, so the caller sees the statement with its
                    // synonyms.
                    SentenciaSQL = SS_TSinonimos(std::move(SentenciaSQL));
                    break;
                case 3:
                    esOracle = ConexionOracle();
                    break;
                default:
                    // With ConvOracle false, the text is opened untranslated even on Oracle.
                    if (esOracle && ConvOracle) abrir(ORACLE_Dicc(SentenciaSQL));
                    else abrir(SentenciaSQL);
                    break;
            }
            ++paso;
        } catch (const ErrorVB& e) {
            // The connection counts as lost only for these two error numbers, and only while the
            // connection has errors recorded.
            const bool perdida = (e.Number == ado::E_FAIL || e.Number == ado::adErrInvalidConnection) &&
                                 gCnn->errors().Count() > 0;
            if (perdida) {
                ReintentaConectar();
                // The operator is asked until the connection is back open or until they choose to
                // end the program.
                while (!gOpenFlag) {
                    const QString crlf = QStringLiteral("\r\n");
                    const QString texto = crlf + crlf + crlf + QStringLiteral("Se perdio la conexion con la base de datos ") +
                                          gBaseDatos->gDBName + crlf + QStringLiteral(" Servidor ") +
                                          gBaseDatos->gServidor + crlf + crlf +
                                          QStringLiteral("Elija SI para reintentar conectarse") + crlf +
                                          QStringLiteral("Elija NO para cerrar la aplicacion") + crlf + crlf + crlf;
                    const int r = plataforma::MsgBox(texto, plataforma::vbYesNo + plataforma::vbCritical,
                                                     QStringLiteral("AVISO AL OPERADOR"));
                    if (r != plataforma::vbYes) {
                        FinPrograma();
                        return false;  // only reached when the end of the program is intercepted
                    }
                    ReintentaConectar();
                }
                // reejecuciones is never reset, so each call gets at most one silent rerun. A
                // later recovery goes to TratamientoErrores.
                if (reejecuciones == 0) {
                    ++reejecuciones;
                    continue;  // the failed step once more, without a message
                }
            }
            const int r = TratamientoErrores(e, QVariant(), QStringLiteral("AbrirRecordset"));
            // Retry repeats the same step, Continue skips it, and any other answer abandons the
            // open.
            if (r == plataforma::RespuestaReintentar) continue;
            if (r == plataforma::RespuestaContinuar) {
                ++paso;
                continue;
            }
            return false;
        }
    }
    return true;
}

bool DB_Dll::ConexionOracle() {
    const QString& cadena = gCnn->ConnectionString;
    // Oracle only when the word stands after the first character.
    if (!cadena.isSharedWith(cadenaVista_)) {
        if (cadena != cadenaVista_) cadenaOracle_ = cadena.indexOf(QStringLiteral("ORACLE"), 0, Qt::CaseInsensitive) > 0;
        cadenaVista_ = cadena;
    }
    return cadenaOracle_;
}

void DB_Dll::CierraRecordset(const ado::RecordsetPtr& LrcsTemp) {
    // The copied pointer shares the same recordset, so closing it closes the caller's.
    ado::RecordsetPtr rs = LrcsTemp;
    CierraRecordset(rs);
}

void DB_Dll::CierraRecordset(ado::RecordsetPtr& LrcsTemp) {
    if (!LrcsTemp) return;
    // The close is repeated for as long as the operator chooses Retry.
    for (;;) {
        try {
            if (LrcsTemp->State() != ado::adStateClosed) LrcsTemp->Close();
            return;
        } catch (const ErrorVB& e) {
            if (e.Number == ado::adErrIllegalOperation) {
                // A pending edit: drop it and close; nothing more is reported.
                try {
                    LrcsTemp->CancelUpdate();
                } catch (const ErrorVB&) {
                }
                try {
                    if (LrcsTemp->State() != ado::adStateClosed) LrcsTemp->Close();
                } catch (const ErrorVB&) {
                }
                return;
            }
            if (TratamientoErrores(e, QVariant(), QStringLiteral("CierraRecordset")) == plataforma::RespuestaReintentar)
                continue;
            return;
        }
    }
}

// The SQL and RSQL forms differ only in `remota`. The const form works on a copy, so the rewritten
// statement is not handed back.
void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr* Lrcs) {
    EjecutaConsulta(SentenciaSQL, RecordsAffected, Lrcs, false);
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL) {
    long n = 0;
    EjecutaConsulta(SentenciaSQL, n, nullptr, false);
}

void DB_Dll::EjecutaConsultaSQL(const QString& SentenciaSQL) {
    QString copia = SentenciaSQL;
    long n = 0;
    EjecutaConsulta(copia, n, nullptr, false);
}

void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr* Lrcs) {
    EjecutaConsulta(SentenciaSQL, RecordsAffected, Lrcs, true);
}

// The statement always runs on this instance's gCnn. `remota` chooses only which error collection
// is cleared and read, and whether failures show a box.
void DB_Dll::EjecutaConsulta(QString& S, long& RecordsAffected, ado::RecordsetPtr* Lrcs, bool remota) {
    using dbtexto::Contiene;
    // The collection the callers read: the main connection's (the remote
    // instance's for the twin).
    auto coleccion = [remota]() -> ado::Errors& {
        return remota ? gBaseDatosRSQL->gCnn->errors() : gBaseDatos->gCnn->errors();
    };
    auto limpiarTruncamiento = [&](bool unaODos) {
        ado::Errors& errores = coleccion();
        const int n = errores.Count();
        // After success, the collection is cleared only with one or two errors; after a failure,
        // with any number. In both cases the statement must not mention TRANS and the first error
        // must have native number 8152.
        const bool cuenta = unaODos ? (n == 1 || n == 2) : n > 0;
        if (cuenta && !Contiene(S, QStringLiteral("TRANS")) && errores.Item(0).NativeError == 8152) errores.Clear();
    };
    // Errors left by an earlier statement must not decide this caller's outcome.
    gCnn->errors().Clear();
    coleccion().Clear();
    try {
        // A DROP together with a CREATE, with no DELETE and no @ADMIN_ mark, gets the synonyms.
        // Every other statement just has its admin mark removed.
        if (Contiene(S, QStringLiteral("DROP")) && Contiene(S, QStringLiteral("CREATE")) &&
            !Contiene(S, QStringLiteral("DELETE")) && !Contiene(S, QStringLiteral("@ADMIN_")))
            S = SS_TSinonimos(S);
        else
            S = dbtexto::QuitarMarcaAdmin(S);

        if (Contiene(gCnn->ConnectionString, QStringLiteral("ORACLE"))) {
            // On Oracle the batch is split into statements and their counts are added to
            // RecordsAffected. No recordset is returned.
            EjecutaScriptOracle(S, RecordsAffected);
        } else {
            long afectados = 0;
            ado::RecordsetPtr rs = gCnn->Execute(S, &afectados, ado::adCmdUnspecified);
            // The caller's recordset pointer is replaced only when it already points to one.
            if (Lrcs && *Lrcs) *Lrcs = rs;
            RecordsAffected = afectados;
        }
        limpiarTruncamiento(true);
    } catch (const ErrorVB& e) {
        limpiarTruncamiento(false);
        // Errors raise no box for the main connection. On the remote one, the listed numbers and
        // any statement with TRANS are also passed over silently.
        if (remota) {
            const bool exento = e.Number == ado::E_FAIL || e.Number == ado::DB_E_INTEGRITYVIOLATION ||
                                e.Number == ado::DB_E_NOTABLE || e.Number == ado::DB_E_ERRORSINCOMMAND ||
                                Contiene(S, QStringLiteral("TRANS"));
            if (!exento)
                plataforma::MsgBox(TextoSeguro(e.Description), plataforma::vbOKOnly + plataforma::vbCritical,
                                   QStringLiteral("Aviso al operador!!!"));
        }
    }
}
