#pragma once
// DB_Dll: the database access class. One instance owns one connection (`gCnn`)
// with the parameters it was opened with, and offers every shared data operation:
// recordsets and statements, the error box and its log, the table-synonym rewrite,
// small table lookups, SQL literals and object names, the Oracle dialect, code
// searches and schema operations.
//
// The program-wide instances (`gBaseDatos`, `gBaseEstadisticas`, `gBaseDatosRSQL`,
// `gBaseDatosUDBC`) are created on first use: `gBaseDatos->AbrirRecordset(...)`.
#include "platform/ado/ado.h"
#include "platform/error.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class LibDialogoArchivo;

// Setting SS_CONFIDENCIALIDAD ("SI" switches it on), loaded at start-up. While it is
// False a statement that names MV_ASIENTOS is not redirected to the synonyms.
extern bool gConfidencialidad;

class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // ---- Public members -------------------------------------------------------
    std::shared_ptr<LibDialogoArchivo> CmdDlg;  // file dialog of OpenLocalADODB
    bool gOpenFlag = false;
    QVariant gIgnoraPassWord;          // only OpenLocalADODB: take the Jet password from gUserPassWord
    ado::ConnectionPtr gCnn;           // the connection
    ado::RecordsetPtr glrcs;           // kept for the interface; unused
    QVariant gCursorLocation;          // kept for the interface; unused
    QString gProveedor;                // OLE DB provider name
    QString gDsn;                      // kept for the interface; unused
    QString gServidor;                 // server; a "#" anywhere marks an Oracle server
    QString gDBName;                   // database (Oracle: data source; Jet: file path)
    QString gUsuario;                  // login, also the application user of ta_usuarios
    bool gEsAdmin = false;             // administrator: no table-synonym rewrite
    QString gUserPassWord;             // login password
    QString gConnString;               // connection string of the last open
    QString gExtended;                 // extra text appended to a built string
    QString gLogErr;                   // full path of the error log; empty = default
    bool ParametrosSQL = false;        // kept for the interface; unused
    int16_t gQVTimeOut = 0;            // kept for the interface; unused

    // ---- Provider names -------------------------------------------------------
    static QString pJETOLEDB40() { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    static QString pJETOLEDB35() { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    static QString pSQLOLEDB() { return QStringLiteral("SQLOLEDB"); }

    // ---- Connection -------------------------------------------------------------
    void OpenServerADODB(bool PideParametrosSQL, int32_t lCursor, const QString& ConnString,
                         bool ValidaAdmin, bool MuestraError);
    void ReintentaConectar();
    void OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD);

    // ---- Recordsets and statements ------------------------------------------
    // `SentenciaSQL` comes back rewritten (synonyms applied, "@Admin_" removed).
    // `Lrcs` is closed first, then opened; a null pointer gets a new recordset.
    void AbrirRecordset(QString& SentenciaSQL, ado::RecordsetPtr& Lrcs,
                        const ado::ConnectionPtr& Conexionactiva = nullptr,
                        int32_t CursorType = ado::adOpenForwardOnly,
                        int32_t LockType = ado::adLockReadOnly,
                        int32_t Options = ado::adCmdUnspecified, bool ConvOracle = true);
    void AbrirRecordset(const QString& SentenciaSQL, ado::RecordsetPtr& Lrcs,
                        const ado::ConnectionPtr& Conexionactiva = nullptr,
                        int32_t CursorType = ado::adOpenForwardOnly,
                        int32_t LockType = ado::adLockReadOnly,
                        int32_t Options = ado::adCmdUnspecified, bool ConvOracle = true);
    void CierraRecordset(ado::RecordsetPtr& LrcsTemp);
    void CierraRecordset(const ado::RecordsetPtr& LrcsTemp);

    // Never reports a failure: callers that must know read the error collection of
    // gBaseDatos->gCnn right after the call. `Lrcs` null (or pointing at a null
    // recordset): no result asked; otherwise it receives the returned recordset.
    void EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr* Lrcs = nullptr);
    void EjecutaConsultaSQL(QString& SentenciaSQL);
    void EjecutaConsultaSQL(const QString& SentenciaSQL);
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr* Lrcs = nullptr);

    // ---- Error box, log and synonyms ------------------------------------------
    // Shows the error (style `Botones`, default 18), appends the QVERR.LOG line and
    // returns the answer (4 retry, 5 go on, other leave; 0 for error number 0).
    int16_t TratamientoErrores(const plataforma::ErrorVB& CodErr, const QVariant& Botones = QVariant(),
                               const QVariant& Rutina = QVariant());
    QVariant ArchivoErrores() const { return QVariant(gLogErr); }
    void ArchivoErrores(const QVariant& vNewValue) { gLogErr = vNewValue.toString(); }
    QString SS_TSinonimos(QString Sentencia) const;

    // ---- Table lookups ----------------------------------------------------------
    // Tipodato: 8 text, 7 date, 3/4/5 numbers (compared as text).
    bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                       ado::RecordsetPtr* Lrcs = nullptr, const QVariant& Tipodato = 8,
                       const QString& Condicion = QString(), bool SoloLectura = true);
    bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                         ado::RecordsetPtr* Lrcs = nullptr, const QVariant& Tipodato = 8,
                         const QString& Condicion = QString(), bool SoloLectura = true);
    // The field `CampoDevuelto` of the first row whose `Campo` equals `ValorBuscado`.
    // The value is given as it is (a text's apostrophes are doubled here); the
    // condition is SQL and joins the statement as written.
    QString DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                       const QString& Campo, const QVariant& Tipodato = 8,
                       const QString& Condicion = QString(), bool UsaTrim = true, bool IgnoraError = false);
    // The same, telling in `Interrumpida` whether the operator left the lookup at one of
    // its error boxes (an answer other than "Reintentar" or "Ignorar"): the empty text
    // then says nothing of the row, and a caller making one lookup after another
    // stops there instead of asking again for the next.
    QString DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                       const QString& Campo, const QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                       bool IgnoraError, bool& Interrumpida);

    // ---- SQL literals and object names ----------------------------------------
    // Tipo "'" text between apostrophes (inner apostrophes doubled), "@" an amount
    // with a decimal point, anything else the value as text; Null gives NULL (or 0).
    QString SQLValue(const QVariant& Valor, const QString& Tipo) const;
    static bool adodate(const QVariant& Qtype);
    static QString ADOComilla(const QVariant& Qtype);
    static bool ADOText(const QVariant& Qtype);
    static bool ADONumeric(const QVariant& Qtype);
    static bool ADOCurrency(const QVariant& Qtype);
    static bool ADOBoolean(const QVariant& Qtype);
    QString stSTF(QString& rsName, bool rnPart) const;
    static QString AddBrackets(const QString& rObjName);
    static QString StripConnect(const QString& rsTblName);
    static QString StripBrackets(const QString& rsObjName);
    static QString StripOwner(QString& rsTblName);
    static QString StripFileName(const QString& rsFileName);
    void QConsulta(const QVariant& TB, const QVariant& Rsp, const QVariant& Cl1, const QVariant& Cl2,
                   const QVariant& CmpDisplay, const QVariant& SQLWHERE) const;
    void QGridConsulta(const QVariant& Sentencia, const QVariant& CampoDevuelto1, const QVariant& gCnnString,
                       const QVariant& CampoDevuelto2, const QVariant& CampoDevuelto3) const;

    // ---- Schema operations ------------------------------------------------------
    bool ExisteTablaDB(const QString& Tabla);
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                  const QVariant& ValorDefault = QVariant());
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                    bool PermiteNulos, const QVariant& ValorDefault = QVariant());
    // The ALTER TABLE statement AddField runs.
    static QString TextoAddField(const QString& Tabla, const QString& Campo, const QString& Tipo,
                                 bool PermiteNulos, const QVariant& ValorDefault = QVariant());

    // ---- Oracle dialect ---------------------------------------------------------
    QString ORACLE_Dicc(const QString& Valor) const;

    // ---- Code searches ----------------------------------------------------------
    // `Condicion` null = not given; on the article view it may come back extended.
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = QVariant(),
                         QString* Condicion = nullptr);
    QVariant BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = QVariant(),
                         const QVariant& Condicion = QVariant());
    QVariant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                               const QString& Condicion);

    // ---- Workstation hooks --------------------------------------------------------
    // Ends the program at once (a lost connection the operator gives up on). The
    // default ends the process without any close-down; tests replace it. An empty
    // function restores the default.
    static void FijarFinPrograma(std::function<void()> fin);
    static void FinPrograma();
    // The running program's executable name (no folder, no extension); tests can
    // replace it (empty restores the real one).
    static void FijarNombrePrograma(const QString& nombre);
    static QString NombrePrograma();

    // A text (connection string, error description) with the values of every
    // password key (Pwd, Password, PWD, Jet OLEDB:Database Password) masked.
    static QString OcultarClave(const QString& texto);

private:
    QString EjecutaScriptOracle(QString& Sentencia, long& RecordsAffected);
    static QString FiltraSentenciaOracle(const QString& Sentencia);
    void ArmarCadenaServidor();
    bool PedirParametros();
    void EjecutaConsulta(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr* Lrcs,
                         bool remota);
    bool ExisteEnTablaComun(bool st, const QString& Tabla, const QString& ValorBuscado,
                            const QString& Campo, ado::RecordsetPtr* Lrcs, const QVariant& Tipodato,
                            const QString& Condicion, bool SoloLectura);
    QString TextoSeguro(const QString& texto) const;
    bool ConexionOracle();

    // The steps of AbrirRecordset: `Lrcs` closed (when given), the synonyms applied to
    // `SentenciaSQL`, the check for Oracle, then `abrir` with the statement as it is sent
    // (Oracle's dictionary applied when `ConvOracle`). A failing step takes the road of
    // a lost connection or the error box (retry, go on, leave). False when the operation
    // was left there (the operator's answer, or the program's end refused).
    bool PasosDeApertura(QString& SentenciaSQL, ado::RecordsetPtr* Lrcs, bool ConvOracle,
                         const std::function<void(const QString& sentencia)>& abrir);

    // Whether the last connection string looked at names Oracle, and that string
    // (a lookup run row after row asks again for the same one).
    QString cadenaVista_;
    bool cadenaOracle_ = false;
};

// A program-wide instance, created on first use.
class InstanciaDB {
public:
    constexpr InstanciaDB() = default;
    DB_Dll* operator->() { return &Obtener(); }
    DB_Dll& operator*() { return Obtener(); }
    DB_Dll& Obtener();
    bool Existe() const { return p_ != nullptr; }
    // Releases the instance (closing its connection); the next use creates a new one.
    void Liberar();

private:
    std::unique_ptr<DB_Dll> p_;
};

extern InstanciaDB gBaseDatos;          // main database
extern InstanciaDB gBaseEstadisticas;   // statistics database
extern InstanciaDB gBaseDatosRSQL;      // used only by EjecutaConsultaRSQL
extern InstanciaDB gBaseDatosUDBC;      // used by the list lookup window when told to

// Releases the four program-wide instances (tests, close-down).
void LiberarInstanciasDB();
