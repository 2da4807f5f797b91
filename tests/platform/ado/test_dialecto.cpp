// The SQL Server dialect on the embedded engine: the rewrite of the statements the
// system sends (a table of cases), the batch splitting, and the same rules run on a
// real SQLite file with the registered functions and collation.
#include "platform/ado/ado.h"
#include "platform/ado/dialecto.h"
#include "platform/entorno.h"
#include "support/soporte.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>

using ado::dialecto::DividirLote;
using ado::dialecto::Traduccion;
using ado::dialecto::TraducirSqlite;

namespace {

// Whitespace-insensitive form of a statement: blank runs become one blank, no
// blank after "(" or before ")" and ",", outside literals.
QString Normal(const QString& s) {
    // Builds the result one character at a time. A skipped blank is only written when the next
    // visible character arrives, so blanks at either end of the text vanish. Example: "f (  a , b
    // )" gives "f (a, b)". Blanks are only removed, never added, so "a,b" and "a, b" still differ.
    QString r;
    // True from an opening quote until the next quote; while it is set, every character is copied
    // as it is, blanks included. A doubled quote closes the literal and reopens it on the very
    // next character, so 'O''Brien' is copied whole.
    bool cadena = false;
    bool blanco = false;
    for (QChar c : s) {
        if (cadena) {
            r += c;
            if (c == '\'') cadena = false;
            continue;
        }
        // Whitespace outside literals is only remembered here. Line breaks and tabs count like
        // blanks, so a statement written over several lines compares equal to its one-line form.
        if (c.isSpace()) {
            blanco = true;
            continue;
        }
        // The pending blank is dropped at the start of the result, right after "(", and before ")"
        // or ",". A blank before "(" is kept, so "IN (" and "IN(" stay different after Normal.
        if (blanco && !r.isEmpty() && !r.endsWith('(') && c != ')' && c != ',') r += ' ';
        blanco = false;
        r += c;
        // The opening quote has just been copied as ordinary text; from the next character on, the
        // literal's contents are not touched by the blank rules.
        if (c == '\'') cadena = true;
    }
    return r;
}

// One row of the rewrite table. nombre becomes the test instance's name and also decides whether
// the collation is stripped. entrada is the text in the server's dialect, and esperado is what the
// embedded engine should receive; both are compared after Normal.
struct Caso {
    const char* nombre;
    const char* entrada;
    const char* esperado;
};

// Statements as the system writes them, and what the embedded engine receives.
const Caso kCasos[] = {
    // Pending-order list (clsKaldo): TOP with GROUP BY and ORDER BY.
    {"lista_pendientes",
     "Select top 1000 fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario from CO_OC_RecibidasPendienteFac2  where tc='OC' AND NOT "
     "IDCOMPROBANTE LIKE '9990%'  AND FECHA>='01/03/2024' AND FECHA<='31/03/2024' AND  substring(IDCOMPROBANTE,1,4)='0001'  GROUP BY "
     "fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario  order by FECHA,tc,idcomprobante,cuenta,nombre,usuario desc",
     "Select fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario from CO_OC_RecibidasPendienteFac2 where tc='OC' AND NOT "
     "IDCOMPROBANTE LIKE '9990%' AND FECHA>='2024-03-01 00:00:00' AND FECHA<='2024-03-31 00:00:00' AND substring(IDCOMPROBANTE,1,4)='0001' "
     "GROUP BY fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario order by FECHA,tc,idcomprobante,cuenta,nombre,usuario desc LIMIT 1000"},
    // Table lookups (ExisteEnTabla, DatosTabla).
    {"existe_en_tabla", "SELECT TOP 1  * FROM C_MV_CPTE with(nolock)  WHERE LTRIM(RTRIM(TC)) ='OC'",
     "SELECT * FROM C_MV_CPTE WHERE LTRIM(RTRIM(TC)) ='OC' LIMIT 1"},
    {"existe_st", "SELECT * FROM ta_usuarios with(nolock)   WHERE nombre ='ana'", "SELECT * FROM ta_usuarios WHERE nombre ='ana'"},
    {"nolock_mayusculas", "SELECT * FROM TA_COTIZACION WITH (NOLOCK) WHERE ID = 1", "SELECT * FROM TA_COTIZACION WHERE ID = 1"},
    {"nolock_sin_with", "SELECT * FROM T (nolock) WHERE A = 1", "SELECT * FROM T WHERE A = 1"},
    {"nolock_en_join", "SELECT * from mv_asientos  with(nolock) left outer join V_TA_UnidadNegocio on mv_asientos.unegocio= V_TA_UnidadNegocio.codigo",
     "SELECT * from mv_asientos left outer join V_TA_UnidadNegocio on mv_asientos.unegocio= V_TA_UnidadNegocio.codigo"},
    {"dos_sugerencias", "SELECT * FROM T WITH (NOLOCK, READUNCOMMITTED)", "SELECT * FROM T"},
    {"update_nolock", "UPDATE V_MV_STOCK with(nolock) SET nroFCC = 'A'", "UPDATE V_MV_STOCK SET nroFCC = 'A'"},
    // The settings reader, the access log, the error table.
    {"cfg", "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TOP_DEFAULT'",
     "SELECT VALOR, valoraux FROM TA_CONFIGURACION WHERE CLAVE = 'TOP_DEFAULT'"},
    {"aux_err", "select  top 1 * from AUX_ERR  with(nolock) ", "select * from AUX_ERR LIMIT 1"},
    {"control_acceso_top", "Select TOP 1 * from Control_Acceso  with(nolock) ", "Select * from Control_Acceso LIMIT 1"},
    {"tareas",
     "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON "
     "TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'ana ') AND (TA_MENU.Proceso LIKE '%KALDORINE%')",
     "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave, TA_MENU.Nombre FROM TA_TAREAS INNER JOIN TA_MENU ON "
     "TA_TAREAS.TAREA = TA_MENU.Clave WHERE (TA_TAREAS.USUARIO = 'ana ') AND (TA_MENU.Proceso LIKE '%KALDORINE%')"},
    // The access log writes its times as "dd/mm/yy hh:mm" text: two-digit years stay as written.
    {"egreso", "UPDATE CONTROL_ACCESO  SET EGRESO = '15/03/24 10:30' WHERE EGRESO IS NULL AND  ID = 7",
     "UPDATE CONTROL_ACCESO SET EGRESO = '15/03/24 10:30' WHERE EGRESO IS NULL AND ID = 7"},
    {"fecha_servidor", "select  getDate() as fecha", "select getdate() as fecha"},
    // Apply dialog: the action row carries the workstation's date and time.
    {"accion_manual",
     "INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,USUARIO,PC,SYSTEMUSER) VALUES "
     "('OC','000100000001A',0,'M','15/03/2024 10:30:00','ana','PC-1','Aplicación manual de Factura Nro: 000200000015A')",
     "INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,USUARIO,PC,SYSTEMUSER) VALUES "
     "('OC','000100000001A',0,'M','2024-03-15 10:30:00','ana','PC-1','Aplicación manual de Factura Nro: 000200000015A')"},
    // Tree of families: TOP 100 PERCENT, a correlated TOP 1 subquery with ORDER BY, [name], dbo.
    {"familias",
     "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM v_ta_familias a   Where a.IdFamilia < "
     "b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] "
     "FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
     "SELECT IdFamilia, Descripcion, (SELECT idfamilia FROM v_ta_familias a Where a.IdFamilia < b.IdFamilia And "
     "(Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia)))) ORDER BY idfamilia DESC LIMIT 1) AS \"relative\" "
     "FROM V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia"},
    // Voucher lookup, transport selection: dbo. everywhere and N'' literals.
    {"transporte",
     "SELECT dbo.V_MV_Stock.TC, dbo.V_MV_Stock.IDCOMPROBANTE FROM         dbo.V_MV_Stock LEFT OUTER JOIN dbo.MV_APLICACION ON "
     "dbo.V_MV_Stock.IDCOMPROBANTE = dbo.MV_APLICACION.IDComprobante_Origen WHERE     (dbo.V_MV_Stock.TC = N'RM') AND "
     "(dbo.MV_APLICACION.TC = N'FC' OR dbo.MV_APLICACION.TC = N'TK')  ORDER BY dbo.V_MV_Stock.FECHA DESC",
     "SELECT V_MV_Stock.TC, V_MV_Stock.IDCOMPROBANTE FROM V_MV_Stock LEFT OUTER JOIN MV_APLICACION ON "
     "V_MV_Stock.IDCOMPROBANTE = MV_APLICACION.IDComprobante_Origen WHERE (V_MV_Stock.TC = 'RM') AND "
     "(MV_APLICACION.TC = 'FC' OR MV_APLICACION.TC = 'TK') ORDER BY V_MV_Stock.FECHA DESC"},
    {"base_dbo_tabla", "SELECT * FROM EMPRESA.dbo.MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
    {"base_punto_punto", "SELECT * FROM EMPRESA..MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
    {"dbo_entre_corchetes", "SELECT * FROM [dbo].[MV_EJERCICIOS]", "SELECT * FROM \"MV_EJERCICIOS\""},
    // Main window: the period's dates from columns with blanks.
    {"ejercicio", "select [FECHA DESDE] as FECHADESDE, [FECHA HASTA] as FECHAHASTA from MV_EJERCICIOS where periodo='2024'",
     "select \"FECHA DESDE\" as FECHADESDE, \"FECHA HASTA\" as FECHAHASTA from MV_EJERCICIOS where periodo='2024'"},
    {"corchete_guion", "Select cuenta,importe, [DEBE-HABER] from mv_asientos", "Select cuenta,importe, \"DEBE-HABER\" from mv_asientos"},
    // Entries listing: ISNULL with no blank before AS.
    {"isnull", "Select fecha, ISNULL(Estado,0)AS ESTADO from mv_Asientos  with(nolock)  order by FECHA desc",
     "Select fecha, ifnull(Estado,0)AS ESTADO from mv_Asientos order by FECHA desc"},
    // Print tables.
    {"identidad", "SELECT @@IDENTITY AS ID FROM AUX_MV_CPTE", "SELECT last_insert_rowid() AS ID FROM AUX_MV_CPTE"},
    {"scope_identity", "SELECT SCOPE_IDENTITY()", "SELECT last_insert_rowid()"},
    {"top_cero", "SELECT TOP 0 * FROM AUX_MV_CPTEQR", "SELECT * FROM AUX_MV_CPTEQR LIMIT 0"},
    {"delete_sin_from", "DELETE Aux_MV_Cpte where USUARIO = 'PC|OP'", "DELETE FROM Aux_MV_Cpte where USUARIO = 'PC|OP'"},
    {"delete_con_from", "DELETE FROM AUX_MV_CPTE WHERE USUARIO = 'X'", "DELETE FROM AUX_MV_CPTE WHERE USUARIO = 'X'"},
    {"insert_sin_into", "INSERT AUX_ERR (Proceso) VALUES ('x')", "INSERT INTO AUX_ERR (Proceso) VALUES ('x')"},
    {"cotizacion",
     "SELECT top 1 * FROM TA_COTIZACION WITH(NOLOCK) WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = '15/03/2024' AND ID = (SELECT MAX(ID) AS "
     "ELID FROM TA_COTIZACION WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = '15/03/2024' )",
     "SELECT * FROM TA_COTIZACION WHERE FN_SOLO_FECHA(FECHA_HORA) = '2024-03-15 00:00:00' AND ID = (SELECT MAX(ID) AS ELID FROM "
     "TA_COTIZACION WHERE FN_SOLO_FECHA(FECHA_HORA) = '2024-03-15 00:00:00') LIMIT 1"},
    {"asientos_admin",
     "SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO FROM MV_ASIENTOS with(nolock) WHERE TC='NCPE'",
     "SELECT TC, SUCURSAL, NUMERO, LETRA, \"NUMERO ASIENTO\",MES_OPERATIVO,PERIODO FROM MV_ASIENTOS WHERE TC='NCPE'"},
    // Lookup controller.
    {"consulta_mascara", "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION",
     "SELECT DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION LIMIT 1000"},
    {"top_entre_parentesis", "SELECT TOP (5) * FROM T", "SELECT * FROM T LIMIT 5"},
    {"distinct_top", "SELECT DISTINCT TOP 3 CUENTA FROM T ORDER BY CUENTA", "SELECT DISTINCT CUENTA FROM T ORDER BY CUENTA LIMIT 3"},
    {"top_en_in", "SELECT * FROM A WHERE ID IN (SELECT TOP 2 ID FROM B ORDER BY ID DESC) ORDER BY ID",
     "SELECT * FROM A WHERE ID IN (SELECT ID FROM B ORDER BY ID DESC LIMIT 2) ORDER BY ID"},
    {"top_en_union", "SELECT TOP 1 A FROM T UNION ALL SELECT B FROM U ORDER BY 1",
     "SELECT * FROM (SELECT A FROM T LIMIT 1) UNION ALL SELECT B FROM U ORDER BY 1"},
    {"top_segundo_miembro", "SELECT A FROM T UNION SELECT TOP 2 B FROM U ORDER BY 1",
     "SELECT A FROM T UNION SELECT * FROM (SELECT B FROM U LIMIT 2) ORDER BY 1"},
    {"not_exists",
     "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND CUENTA ='P001' AND NOT EXISTS (SELECT 1 FROM MV_APLICACION WHERE "
     "MV_APLICACION.TC='FCC' AND MV_APLICACION.CUENTA='P001' AND MV_APLICACION.IDCOMPROBANTE=C_MV_CPTE.IDCOMPROBANTE)",
     "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND CUENTA ='P001' AND NOT EXISTS (SELECT 1 FROM MV_APLICACION WHERE "
     "MV_APLICACION.TC='FCC' AND MV_APLICACION.CUENTA='P001' AND MV_APLICACION.IDCOMPROBANTE=C_MV_CPTE.IDCOMPROBANTE)"},
    // Literals and comments are left alone.
    {"literal_con_top", "SELECT 'TOP 5 with(nolock) dbo.x [a]' AS T FROM X", "SELECT 'TOP 5 with(nolock) dbo.x [a]' AS T FROM X"},
    {"apostrofes", "SELECT * FROM T WHERE N = 'O''Brien'", "SELECT * FROM T WHERE N = 'O''Brien'"},
    {"comentario", "SELECT TOP 2 A FROM T -- the first two", "SELECT A FROM T LIMIT 2 -- the first two"},
    {"fecha_iso", "SELECT * FROM T WHERE F >= '2024-03-01'", "SELECT * FROM T WHERE F >= '2024-03-01 00:00:00'"},
    {"fecha_am_pm", "SELECT * FROM T WHERE F = '5/3/2024 02:15:00 p.m.'", "SELECT * FROM T WHERE F = '2024-03-05 14:15:00'"},
    {"no_es_fecha", "SELECT * FROM T WHERE C = '31/02/2024' OR C = '00000123'", "SELECT * FROM T WHERE C = '31/02/2024' OR C = '00000123'"},
    // Functions.
    {"delete_con_join", "DELETE a FROM T a JOIN U b ON a.ID = b.ID",
     "DELETE FROM T WHERE rowid IN (SELECT a.rowid FROM T a JOIN U b ON a.ID = b.ID)"},
    {"update_con_join", "UPDATE a SET a.V = 'q' FROM T a INNER JOIN U b ON b.ID = a.ID WHERE b.K = 'x'",
     "UPDATE T AS a SET V = 'q' WHERE rowid IN (SELECT a.rowid FROM T a INNER JOIN U b ON b.ID = a.ID WHERE b.K = 'x')"},
    {"update_con_valores_de_la_union", "UPDATE a SET a.V = b.K, N = 1 FROM T a INNER JOIN U b ON b.ID = a.ID",
     "UPDATE T AS a SET V = kal_j.kal_valor1 , N = kal_j.kal_valor2 FROM (SELECT a.rowid AS kal_fila, b.K AS kal_valor1, 1 AS "
     "kal_valor2 FROM T a INNER JOIN U b ON b.ID = a.ID) AS kal_j WHERE a.rowid = kal_j.kal_fila"},
    {"left_right", "SELECT LEFT(IDCOMPROBANTE, 4), RIGHT(IDCOMPROBANTE,1) FROM T LEFT JOIN U ON 1=1",
     "SELECT kal_left(IDCOMPROBANTE, 4), kal_right(IDCOMPROBANTE,1) FROM T LEFT JOIN U ON 1=1"},
    {"convert_103", "SELECT CONVERT(NVARCHAR, Fecha, 103) FROM T", "SELECT kal_texto(Fecha, 103, 30) FROM T"},
    {"convert_varchar10", "SELECT CONVERT(varchar(10), Fecha, 112) FROM T", "SELECT kal_texto(Fecha, 112, 10) FROM T"},
    {"convert_int", "SELECT CONVERT(INT, SUCURSAL) FROM T", "SELECT CAST(SUCURSAL AS INTEGER) FROM T"},
    {"convert_fecha_estilo", "SELECT * FROM T WHERE F >= CONVERT(datetime, '03/04/2024', 101)",
     "SELECT * FROM T WHERE F >= kal_fecha('03/04/2024', 101)"},
    // (a value of a type not known: checked against the decimal's range)
    {"convert_decimal", "SELECT CONVERT(decimal(18,2), Importe) FROM T", "SELECT kal_a(Importe, 50336387, 0) FROM T"},
    {"cast_varchar", "SELECT CAST(ID AS varchar(5)) FROM T", "SELECT kal_texto(ID, NULL, 5) FROM T"},
    {"cast_datetime", "SELECT CAST('15/03/2024' AS datetime)", "SELECT kal_fecha('2024-03-15 00:00:00', NULL)"},
    {"cast_anidado", "SELECT CAST(CONVERT(int, A) AS money) FROM T", "SELECT round(CAST(CAST(A AS INTEGER) AS REAL), 4) FROM T"},
    {"dateadd", "SELECT DATEADD(day, -30, getdate()), DATEDIFF(dd, F, GETDATE()), DATEPART(yy, F) FROM T",
     "SELECT kal_dateadd('day', -30, getdate()), kal_datediff('dd', F, getdate()), kal_datepart('yy', F) FROM T"},
    {"current_timestamp", "SELECT CURRENT_TIMESTAMP", "SELECT getdate()"},
    // "+" between texts.
    {"mas_literal", "SELECT SUCURSAL + '-' + NUMERO FROM T", "SELECT SUCURSAL || '-' || NUMERO FROM T"},
    {"mas_funcion_texto", "SELECT LTRIM(A) + B FROM T", "SELECT LTRIM(A) || B FROM T"},
    {"mas_convert", "SELECT CONVERT(varchar(10), F, 103) + ' ' + CONVERT(varchar(8), F, 108) FROM T",
     "SELECT kal_texto(F, 103, 10) || ' ' || kal_texto(F, 108, 8) FROM T"},
    // (an int's step checked against its range; two numbers whose result fits as written)
    {"mas_numeros", "SELECT 1 + 2, COUNT(*) - 1, SUM(A) * 2 + 3, -1 + 2 FROM T",
     "SELECT 1 + 2, kal_entera(COUNT(*) , 1, 25) AS \"COUNT(*) - 1\", SUM(A) * 2 + 3, -1 + 2 FROM T"},
    // (a chain of steps: one call with its values and its steps, in the order the
    // server computes them; parentheses within it and signs are steps)
    {"cadena_de_pasos", "SELECT COUNT(*) - 1 - 2, -COUNT(*) * (COUNT(*) + 1) FROM T",
     "SELECT kal_enteras(COUNT(*), '..-i.-i', 1, 2) AS \"COUNT(*) - 1 - 2\", kal_enteras(COUNT(*), '.ni..+i*i', COUNT(*), 1) AS "
     "\"-COUNT(*) * (COUNT(*) + 1)\" FROM T"},
    {"mas_columna_y_numero", "SELECT IMPORTE + 1, 2 * A + B, SUM(A) + B, FECHA - 1, DATEADD(day, -1, F) FROM T",
     "SELECT kal_suma(IMPORTE, 1), kal_suma(2 * A, B), kal_suma(SUM(A), B), kal_resta(FECHA, 1), kal_dateadd('day', -1, F) FROM T"},
    {"mas_sin_tipo", "SELECT SUCURSAL + NUMERO + LETRA AS ID, A + B + 1 FROM T WHERE X = A + B",
     "SELECT kal_suma(kal_suma(SUCURSAL, NUMERO), LETRA) AS ID, kal_suma(kal_suma(A, B), 1) FROM T WHERE X = kal_suma(A, B)"},
    {"mas_y_menos", "SELECT A + B - C + D, A + B * C, -A + B FROM T",
     "SELECT kal_suma(kal_resta(kal_suma(A, B), C), D), kal_suma(A, B * C), kal_suma(-A, B) FROM T"},
    {"mas_en_parentesis", "SELECT (A + 'x') + B, 1 + 2 FROM T", "SELECT (A || 'x') || B, 1 + 2 FROM T"},
    {"mas_case", "SELECT CASE WHEN A = 1 THEN 'SI' ELSE 'NO' END + B FROM T", "SELECT CASE WHEN A = 1 THEN 'SI' ELSE 'NO' END || B FROM T"},
    {"mas_like", "SELECT * FROM T WHERE NOMBRE LIKE '%' + 'AC' + '%'", "SELECT * FROM T WHERE NOMBRE LIKE '%' || 'AC' || '%'"},
    // Definitions.
    {"create_table",
     "CREATE TABLE dbo.MV_APLICACION (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, CUENTA varchar(15) NOT NULL, TC char(4) NULL, "
     "IMPORTE money NULL DEFAULT 0, FECHA datetime NOT NULL DEFAULT (getdate()), OBS text NULL, FOTO image NULL, ACTIVO bit NOT NULL "
     "CONSTRAINT DF_MV_APLICACION_ACTIVO DEFAULT (1)) ON [PRIMARY]",
     "CREATE TABLE MV_APLICACION (ID INTEGER PRIMARY KEY AUTOINCREMENT, CUENTA varchar(15) COLLATE CI_AS NOT NULL CONSTRAINT "
     "TRUNC_MV_APLICACION_CUENTA CHECK (kal_largo(CUENTA) <= 15), TC char(4) COLLATE CI_AS CONSTRAINT TRUNC_MV_APLICACION_TC "
     "CHECK (kal_largo(TC) <= 4), IMPORTE money DEFAULT 0, FECHA DATETIME NOT NULL DEFAULT (getdate()), OBS text COLLATE "
     "CI_AS, FOTO BLOB, ACTIVO bit NOT NULL CONSTRAINT DF_MV_APLICACION_ACTIVO DEFAULT (1))"},
    {"create_table_clave_compuesta",
     "CREATE TABLE [MV EJ] ([FECHA DESDE] smalldatetime NOT NULL, PERIODO nvarchar(4) NOT NULL, SALDO decimal(18, 2) NULL, "
     "CONSTRAINT [PK_MV_EJ] PRIMARY KEY CLUSTERED ([PERIODO] ASC, [FECHA DESDE]) WITH (PAD_INDEX = OFF) ON [PRIMARY]) ON [PRIMARY] "
     "TEXTIMAGE_ON [PRIMARY]",
     "CREATE TABLE \"MV EJ\" (\"FECHA DESDE\" SMALLDATETIME NOT NULL, PERIODO nvarchar(4) COLLATE CI_AS NOT NULL CONSTRAINT \"TRUNC_MV EJ_PERIODO\" "
     "CHECK (kal_largo(PERIODO) <= 4), SALDO decimal(18, 2), CONSTRAINT PK_MV_EJ PRIMARY KEY (\"PERIODO\" ASC, \"FECHA DESDE\"))"},
    {"create_table_identidad_sin_clave",
     "CREATE TABLE Aux_MV_Cpte (ID int IDENTITY(1,1) NOT NULL, Usuario varchar(50) NOT NULL, TC varchar(4) NOT NULL, "
     "CONSTRAINT PK_Aux PRIMARY KEY NONCLUSTERED (Usuario, TC))",
     "CREATE TABLE Aux_MV_Cpte (ID INTEGER PRIMARY KEY AUTOINCREMENT, Usuario varchar(50) COLLATE CI_AS NOT NULL CONSTRAINT "
     "TRUNC_Aux_MV_Cpte_Usuario CHECK (kal_largo(Usuario) <= 50), TC varchar(4) COLLATE CI_AS NOT NULL CONSTRAINT "
     "TRUNC_Aux_MV_Cpte_TC CHECK (kal_largo(TC) <= 4), CONSTRAINT PK_Aux UNIQUE /* PRIMARY KEY */ (Usuario, TC))"},
    {"create_table_max",
     "CREATE TABLE T (A varchar(max) NULL, B nvarchar(MAX), C varchar NOT NULL, D varbinary(max), E sysname)",
     "CREATE TABLE T (A TEXT COLLATE CI_AS, B NTEXT COLLATE CI_AS, C varchar(1) COLLATE CI_AS NOT NULL CONSTRAINT TRUNC_T_C CHECK "
     "(kal_largo(C) <= 1), D BLOB, E NVARCHAR(128) COLLATE CI_AS CONSTRAINT TRUNC_T_E CHECK (kal_largo(E) <= 128))"},
    {"create_view",
     "CREATE VIEW dbo.CO_OC_RecibidasPendienteFac2 AS SELECT TOP 100 PERCENT C.FECHA, C.TC FROM dbo.C_MV_CPTE C WITH (NOLOCK) WHERE C.TC "
     "= N'OC'",
     "CREATE VIEW CO_OC_RecibidasPendienteFac2 AS SELECT C.FECHA, C.TC FROM C_MV_CPTE C WHERE C.TC = 'OC' COLLATE CI_AS"},
    {"create_index", "CREATE NONCLUSTERED INDEX [IX_T_A] ON [dbo].[T] ([A] ASC, B) INCLUDE (C) WITH (FILLFACTOR = 90) ON [PRIMARY]",
     "CREATE INDEX IX_T_A ON T (\"A\" ASC, B)"},
    {"create_unique_index", "CREATE UNIQUE CLUSTERED INDEX IX ON T (A)", "CREATE UNIQUE INDEX IX ON T (A)"},
    {"add_field",
     "ALTER TABLE dbo.MV_X ADD Importe money Not Null  CONSTRAINT DF_MV_X_Importe DEFAULT (0)",
     "ALTER TABLE MV_X ADD COLUMN Importe money NOT NULL CONSTRAINT DF_MV_X_Importe DEFAULT (0)"},
    {"add_field_texto", "ALTER TABLE dbo.MV_X ADD Obs varchar(30) Null ",
     "ALTER TABLE MV_X ADD COLUMN Obs varchar(30) COLLATE CI_AS CONSTRAINT TRUNC_MV_X_Obs CHECK (kal_largo(Obs) <= 30)"},
    {"drop_column", "ALTER TABLE T DROP COLUMN A", "ALTER TABLE T DROP COLUMN A"},
    {"drop_view", "DROP VIEW dbo.VT_X", "DROP VIEW VT_X"},
    {"drop_table", "DROP TABLE [T X]", "DROP TABLE \"T X\""},
    {"drop_index", "DROP INDEX T.IX_T", "DROP INDEX IX_T"},
    {"truncate", "TRUNCATE TABLE dbo.AUX_MV_CPTE", "DELETE FROM AUX_MV_CPTE"},
    {"punto_y_coma", "SELECT 1;", "SELECT 1"},
    // Print data: items with their articles, through dbo. names.
    {"comandera",
     "SELECT V_MV_CpteInsumos.IDARTICULO,V_MV_CpteInsumos.CANTIDAD, v_ma_articulos.Pesable FROM V_MV_CPTEINSUMOS LEFT OUTER JOIN "
     "dbo.V_MA_ARTICULOS ON dbo.V_MV_CpteInsumos.IDARTICULO = dbo.V_MA_ARTICULOS.IDARTICULO WHERE TC = 'NP  '",
     "SELECT V_MV_CpteInsumos.IDARTICULO,V_MV_CpteInsumos.CANTIDAD, v_ma_articulos.Pesable FROM V_MV_CPTEINSUMOS LEFT OUTER JOIN "
     "V_MA_ARTICULOS ON V_MV_CpteInsumos.IDARTICULO = V_MA_ARTICULOS.IDARTICULO WHERE TC = 'NP  '"},
    {"aplicaciones_recibo",
     "SELECT CUENTA,TCO_ORIGEN, SUM(IMPORTE) AS IMPORTE From MV_APLICACION  WHERE TC_PRINT = 'CB  ' GROUP BY CUENTA,TCO_ORIGEN",
     "SELECT CUENTA,TCO_ORIGEN, SUM(IMPORTE) AS IMPORTE From MV_APLICACION WHERE TC_PRINT = 'CB  ' GROUP BY CUENTA,TCO_ORIGEN"},
    {"lotes", " select * from stk_despachos where ltrim(rtrim(NroLote)) = 'L-1 '", "select * from stk_despachos where ltrim(rtrim(NroLote)) = 'L-1 '"},
    {"bloqueo_oc", "UPDATE C_MV_CPTE SET BLOQUEADO=1, Observaciones='ana:sin stock' WHERE TC ='OC' AND IDCOMPROBANTE ='000100000001A'",
     "UPDATE C_MV_CPTE SET BLOQUEADO=1, Observaciones='ana:sin stock' WHERE TC ='OC' AND IDCOMPROBANTE ='000100000001A'"},
    {"cte", "WITH X AS (SELECT TOP 5 A FROM T) SELECT * FROM X", "WITH X AS (SELECT A FROM T LIMIT 5) SELECT * FROM X"},
};

// Value-parameterized fixture with no state of its own: each instance gets one Caso from kCasos
// through GetParam.
class Traducir : public ::testing::TestWithParam<Caso> {};

// The table leaves out the collation that comparisons with text literals carry
// (checked on its own below).
QString SinColacion(QString s) { return s.remove(QStringLiteral(" COLLATE CI_AS")); }

// Rewrites one table entry with no schema. It checks that the result is a single statement equal
// to the expected text once blanks are normalized.
TEST_P(Traducir, ComoSentencia) {
    const Caso& c = GetParam();
    const Traduccion t = TraducirSqlite(QString::fromUtf8(c.entrada));
    // ASSERT stops the case when the kind is not Sentencia and prints the rewrite's error text, so
    // the sql of an error or transaction kind is never compared.
    ASSERT_EQ(t.tipo, Traduccion::Sentencia) << t.error.toStdString();
    QString obtenido = t.sql;
    // Entries named create_* or add_* keep their COLLATE CI_AS, because the table spells it out
    // for each column definition. Every other entry has it removed from the raw text before Normal
    // runs, since the table omits the collation that comparisons with literals receive.
    if (!QString::fromUtf8(c.nombre).startsWith(QLatin1String("create")) && !QString::fromUtf8(c.nombre).startsWith(QLatin1String("add")))
        obtenido = SinColacion(obtenido);
    // Both sides go through Normal, so spacing outside literals cannot fail a case. The raw
    // rewrite is printed on failure to show the real spacing.
    EXPECT_EQ(Normal(obtenido).toStdString(), Normal(QString::fromUtf8(c.esperado)).toStdString()) << "raw: " << t.sql.toStdString();
}

// Makes one instance per table row, named by nombre. gtest requires these names to be unique and
// made only of letters, digits and underscores, so a new row needs a fresh name of that form.
INSTANTIATE_TEST_SUITE_P(Casos, Traducir, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

// Checks where COLLATE CI_AS is placed. The raw rewrite is normalized but not stripped, and the
// expected strings are compared as they stand, so they must already be in Normal's form.
TEST(Dialecto, ComparacionesConTextoLlevanLaColacion) {
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"SELECT * FROM T WHERE LTRIM(RTRIM(F)) ='x '", "SELECT * FROM T WHERE LTRIM(RTRIM(F)) ='x ' COLLATE CI_AS"},
        {"SELECT * FROM T WHERE 'a' <> F AND G LIKE 'b%'", "SELECT * FROM T WHERE 'a' COLLATE CI_AS <> F AND G LIKE 'b%'"},
        {"SELECT * FROM T WHERE F BETWEEN 'a' AND 'c'", "SELECT * FROM T WHERE F BETWEEN 'a' COLLATE CI_AS AND 'c' COLLATE CI_AS"},
        {"SELECT * FROM T WHERE UPPER(F) NOT IN ('A', 'B') AND G IN (1, 2) AND H IN (SELECT 'x')",
         "SELECT * FROM T WHERE UPPER(F) COLLATE CI_AS NOT IN ('A', 'B') AND G IN (1, 2) AND H IN (SELECT 'x')"},
        {"INSERT INTO T (A) VALUES ('x')", "INSERT INTO T (A) VALUES ('x')"},
        {"SELECT * FROM T WHERE A = 'x' COLLATE Latin1_General_CS_AS OR B = 'y' COLLATE Modern_Spanish_CI_AS",
         "SELECT * FROM T WHERE A = 'x' COLLATE BINARY OR B = 'y' COLLATE CI_AS"},
        {"SELECT * FROM T WHERE LETRA='X   'and cuenta <> 'P'", "SELECT * FROM T WHERE LETRA='X   ' COLLATE CI_AS and cuenta <> 'P' COLLATE CI_AS"},
    };
    // What the cases show: the collation follows a text literal on either side of a comparison and
    // each bound of BETWEEN. With NOT IN over texts it follows the left operand. Number lists, a
    // subquery list and INSERT values get none. An explicit case-sensitive collation becomes
    // BINARY and a case-insensitive one becomes CI_AS. A literal glued to the next word, as in 'X
    // 'and, still receives it.
    for (const auto& c : casos) EXPECT_EQ(Normal(TraducirSqlite(c.entrada).sql).toStdString(), c.esperado) << c.entrada;
}

// Statements that are not run as they stand.
TEST(Dialecto, TransaccionesYOpciones) {
    const struct {
        const char* entrada;
        Traduccion::Tipo tipo;
    } casos[] = {
        {"BEGIN TRANSACTION", Traduccion::IniciarTransaccion},
        {"begin tran", Traduccion::IniciarTransaccion},
        {"BEGIN TRANSACTION  ", Traduccion::IniciarTransaccion},
        {"COMMIT TRANSACTION", Traduccion::ConfirmarTransaccion},
        {"COMMIT TRAN", Traduccion::ConfirmarTransaccion},
        {"COMMIT", Traduccion::ConfirmarTransaccion},
        {"ROLLBACK TRANSACTION", Traduccion::DeshacerTransaccion},
        {"Rollback", Traduccion::DeshacerTransaccion},
        {"ROLLBACK WORK", Traduccion::DeshacerTransaccion},
        {"BEGIN TRAN Aplicar", Traduccion::IniciarTransaccion},
        {"SET NOCOUNT ON", Traduccion::Nada},
        {"SET NOCOUNT OFF", Traduccion::Nada},
        {"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", Traduccion::Nada},
        {"SET DATEFORMAT dmy", Traduccion::Nada},
        {"SET IDENTITY_INSERT T ON", Traduccion::Nada},
        {"-- only a comment", Traduccion::Nada},
        {"", Traduccion::Nada},
    };
    // Only the kind is checked. Transaction words are read in any letter case, in short or long
    // form, with WORK or a transaction name after them, and with trailing blanks. Session options,
    // a comment alone and the empty text all give Nada, which Correr below skips. SET DATEFORMAT
    // dmy is accepted here while mdy is refused in the next test, which matches date literals
    // being read day first.
    for (const auto& c : casos) EXPECT_EQ(TraducirSqlite(c.entrada).tipo, c.tipo) << c.entrada;
}

// Texts the rewrite must refuse instead of guessing at them. These include variables, procedures
// and control flow, temporary tables, an unknown CONVERT style, and a TOP percent other than the
// 100 PERCENT that is dropped elsewhere. Also refused: WITH TIES, identity seeds or steps other
// than (1,1), ALTER TABLE forms beyond adding or dropping a single column, and one text holding
// two statements, which DividirLote splits but TraducirSqlite does not accept.
TEST(Dialecto, LoQueNoSeTraduceDaUnError) {
    const char* casos[] = {
        "DECLARE @n int",
        "EXEC sp_who",
        "EXECUTE dbo.Proceso 1",
        "WHILE 1 = 1 SELECT 1",
        "SELECT * FROM T WHERE A = @valor",
        "SELECT * INTO T2 FROM T",
        "SELECT * FROM #temporal",
        "SELECT CONVERT(varchar, F, 999) FROM T",
        "SELECT TOP 10 PERCENT * FROM T",
        "SELECT TOP 5 WITH TIES * FROM T ORDER BY A",
        "SELECT TOP (@n) * FROM T",
        "SET DATEFORMAT mdy",
        "SET ROWCOUNT 10",
        "CREATE TABLE T (ID int IDENTITY(100,1) PRIMARY KEY)",
        "CREATE TABLE T (ID int IDENTITY(1,5) PRIMARY KEY)",
        "CREATE PROCEDURE P AS SELECT 1",
        "ALTER TABLE T ADD CONSTRAINT PK PRIMARY KEY (A)",
        "ALTER TABLE T ADD A int, B int",
        "ALTER TABLE T ALTER COLUMN A int",
        "SELECT DATEADD(fortnight, 1, F) FROM T",
        "BEGIN SELECT 1 END",
        "USE OTRA",
        "COMMIT TRANSACTION DELETE FROM T",
        "DELETE FROM A; DELETE FROM B",
    };
    // Each text is checked separately, so an unexpected success names the text and shows what it
    // was rewritten to.
    for (const char* c : casos) {
        const Traduccion t = TraducirSqlite(c);
        EXPECT_EQ(t.tipo, Traduccion::Error) << c << " -> " << t.sql.toStdString();
        // The message is checked only when the kind already matched, so a wrong kind reports one
        // failure, not two. Every error must carry a non-empty explanation.
        if (t.tipo == Traduccion::Error) {
            EXPECT_FALSE(t.error.isEmpty()) << c;
        }
    }
}

// A conditional comes back in three parts: sql is a SELECT that evaluates the condition, entonces
// is the statement for true, and sino is the statement for false.
TEST(Dialecto, Condicional) {
    // Print data of batch lines: the guard and its insert, as one statement.
    const QString s = QStringLiteral(
        "if not exists(select Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION from Aux_MV_Cpte where Usuario = 'PC|OP' and TC = 'FC  ' "
        "and Tipo = 'XX' and SECCION = 'L1') "
        " INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION) VALUES ('PC|OP','FC  ','000100000001A','0','XX','L1')");
    // The IF with no ELSE. "if not exists(...)" becomes "SELECT not exists(...)", and the
    // condition is rewritten like any statement.
    Traduccion t = TraducirSqlite(s);
    ASSERT_EQ(t.tipo, Traduccion::Condicional) << t.error.toStdString();
    // The condition compares columns with text literals, so its collation is stripped before the
    // comparison. The branch below is compared raw.
    EXPECT_EQ(Normal(SinColacion(t.sql)).toStdString(),
              "SELECT not exists(select Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION from Aux_MV_Cpte where Usuario = 'PC|OP' and "
              "TC = 'FC  ' and Tipo = 'XX' and SECCION = 'L1')");
    // The branch comes back as written, only trimmed of the blanks before it, with no rewrite.
    // Correr below rewrites it when it runs it, by passing it through DividirLote and
    // TraducirSqlite.
    EXPECT_EQ(t.entonces.toStdString(),
              "INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION) VALUES ('PC|OP','FC  ','000100000001A','0','XX','L1')");
    // With no ELSE, sino is empty, and Correr then runs nothing when the condition is false.
    EXPECT_TRUE(t.sino.isEmpty());

    // Lines end in \r\n here. The condition is rewritten (TOP 1 becomes LIMIT 1 and NOLOCK goes
    // away), while both branches keep their text, losing only the line breaks and indentation
    // around them.
    t = TraducirSqlite("IF EXISTS (SELECT TOP 1 * FROM T WITH (NOLOCK) WHERE A = 1)\r\n  UPDATE T SET B = 2 WHERE A = 1\r\nELSE\r\n"
                       "  INSERT INTO T (A, B) VALUES (1, 2)");
    ASSERT_EQ(t.tipo, Traduccion::Condicional) << t.error.toStdString();
    EXPECT_EQ(Normal(t.sql).toStdString(), "SELECT EXISTS (SELECT * FROM T WHERE A = 1 LIMIT 1)");  // no text: no collation
    EXPECT_EQ(t.entonces.toStdString(), "UPDATE T SET B = 2 WHERE A = 1");
    EXPECT_EQ(t.sino.toStdString(), "INSERT INTO T (A, B) VALUES (1, 2)");

    // Any condition; BEGIN ... END bodies give their statements.
    t = TraducirSqlite("IF (SELECT COUNT(*) FROM T) > 0 BEGIN\n DELETE T\n UPDATE U SET A = 1\nEND ELSE SELECT 0");
    ASSERT_EQ(t.tipo, Traduccion::Condicional) << t.error.toStdString();
    // A condition that is not EXISTS is wrapped as CASE WHEN ... THEN 1 ELSE 0 END. Either way the
    // first column of sql holds 1 or 0, and that is the value Correr compares with "1".
    EXPECT_EQ(Normal(t.sql).toStdString(), "SELECT CASE WHEN (SELECT COUNT(*) FROM T) > 0 THEN 1 ELSE 0 END");
    // The BEGIN and END words are removed, and the body's statements stay together in entonces for
    // DividirLote to separate.
    EXPECT_EQ(DividirLote(t.entonces), QStringList({"DELETE T", "UPDATE U SET A = 1"}));
    EXPECT_EQ(t.sino.toStdString(), "SELECT 0");

    // CASE ... ELSE inside the body is not the IF's ELSE.
    t = TraducirSqlite("IF 1 = 1 UPDATE T SET A = CASE WHEN B = 1 THEN 'x' ELSE 'y' END ELSE DELETE FROM T");
    // The ELSE inside the CASE expression is matched with its END, so only the later,
    // statement-level ELSE splits the two branches.
    ASSERT_EQ(t.tipo, Traduccion::Condicional);
    EXPECT_EQ(t.entonces.toStdString(), "UPDATE T SET A = CASE WHEN B = 1 THEN 'x' ELSE 'y' END");
    EXPECT_EQ(t.sino.toStdString(), "DELETE FROM T");

    // An IF whose condition is followed by no statement is refused.
    EXPECT_EQ(TraducirSqlite("IF EXISTS (SELECT 1 FROM T)").tipo, Traduccion::Error);
}

// Batches as callers send them. A statement starts where a statement word begins a line, and at
// ";" and at GO lines. Continuing words do not cut: SELECT after an INSERT's column list (but not
// after its VALUES), SET after UPDATE, UNION ALL, and ELSE. Literals, brackets and comments may
// span lines.
TEST(Dialecto, DividirLote) {
    const struct {
        const char* nombre;
        const char* lote;
        QStringList piezas;
    } casos[] = {
        // The apply dialog's batch.
        {"aplicar",
         "BEGIN TRANSACTION\r\nINSERT INTO MV_APLICACION (CUENTA,TC) VALUES ('P001','FCC')\r\nUPDATE V_MV_STOCK SET nroFCC='000200000015A' "
         "WHERE TC='IR'\r\nINSERT INTO V_MV_CPTEACCIONES (TC) VALUES ('OC')",
         {"BEGIN TRANSACTION", "INSERT INTO MV_APLICACION (CUENTA,TC) VALUES ('P001','FCC')", "UPDATE V_MV_STOCK SET nroFCC='000200000015A' WHERE TC='IR'",
          "INSERT INTO V_MV_CPTEACCIONES (TC) VALUES ('OC')"}},
        // The script runner: carriage returns alone.
        {"guion", "BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso (Maquina) VALUES ('PC')\r",
         {"BEGIN TRANSACTION", "INSERT INTO Control_Acceso (Maquina) VALUES ('PC')"}},
        {"punto_y_coma", "DELETE FROM A; DELETE FROM B;", {"DELETE FROM A", "DELETE FROM B"}},
        {"literal_con_salto", "INSERT INTO T VALUES ('a\nSELECT b;\nUPDATE')\nDELETE FROM T", {"INSERT INTO T VALUES ('a\nSELECT b;\nUPDATE')", "DELETE FROM T"}},
        {"insert_select", "INSERT INTO T (A)\nSELECT A FROM U\nUPDATE T SET A = 1", {"INSERT INTO T (A)\nSELECT A FROM U", "UPDATE T SET A = 1"}},
        {"insert_values_y_select", "INSERT INTO T (A) VALUES (1)\nSELECT @@IDENTITY", {"INSERT INTO T (A) VALUES (1)", "SELECT @@IDENTITY"}},
        {"vista", "CREATE VIEW V AS\nSELECT A FROM T\nGO\nSELECT * FROM V", {"CREATE VIEW V AS\nSELECT A FROM T", "SELECT * FROM V"}},
        {"update_set", "UPDATE T\nSET A = 1\nWHERE B = 2\nSET NOCOUNT OFF", {"UPDATE T\nSET A = 1\nWHERE B = 2", "SET NOCOUNT OFF"}},
        {"union", "SELECT A FROM T\nUNION ALL\nSELECT B FROM U", {"SELECT A FROM T\nUNION ALL\nSELECT B FROM U"}},
        {"subconsulta", "SELECT * FROM T WHERE A IN\n(SELECT A\nFROM U)", {"SELECT * FROM T WHERE A IN\n(SELECT A\nFROM U)"}},
        {"if_else", "IF EXISTS (SELECT 1 FROM T)\n  UPDATE T SET A = 1\nELSE\n  INSERT INTO T (A) VALUES (1)\nDELETE FROM U",
         {"IF EXISTS (SELECT 1 FROM T)\n  UPDATE T SET A = 1\nELSE\n  INSERT INTO T (A) VALUES (1)", "DELETE FROM U"}},
        {"else_if", "IF 1=1\n  DELETE FROM A\nELSE IF 2=2\n  DELETE FROM B\nELSE\n  DELETE FROM C\nDELETE FROM D",
         {"IF 1=1\n  DELETE FROM A\nELSE IF 2=2\n  DELETE FROM B\nELSE\n  DELETE FROM C", "DELETE FROM D"}},
        {"if_bloque", "IF 1=1\nBEGIN\n  DELETE FROM A\n  DELETE FROM B\nEND\nDELETE FROM C",
         {"IF 1=1\nBEGIN\n  DELETE FROM A\n  DELETE FROM B\nEND", "DELETE FROM C"}},
        {"if_punto_y_coma_else", "IF 1=1 DELETE FROM A; ELSE DELETE FROM B; DELETE FROM C",
         {"IF 1=1 DELETE FROM A; ELSE DELETE FROM B", "DELETE FROM C"}},
        {"go", "CREATE TABLE T (A int)\nGO\nCREATE INDEX IX ON T (A)\ngo\n", {"CREATE TABLE T (A int)", "CREATE INDEX IX ON T (A)"}},
        {"comentarios", "-- header\nSELECT 1 /* a\nSELECT 2 */\n-- tail\n", {"SELECT 1 /* a\nSELECT 2 */\n-- tail"}},
        {"corchetes", "SELECT [a\nSELECT] FROM T", {"SELECT [a\nSELECT] FROM T"}},
        {"alter", "ALTER TABLE T\nDROP COLUMN A\nSELECT 1", {"ALTER TABLE T\nDROP COLUMN A", "SELECT 1"}},
        {"commit_y_rollback", "COMMIT TRANSACTION\nROLLBACK TRANSACTION", {"COMMIT TRANSACTION", "ROLLBACK TRANSACTION"}},
        {"transaccion_en_la_misma_linea", "BEGIN TRANSACTION INSERT INTO T VALUES (1) COMMIT",
         {"BEGIN TRANSACTION", "INSERT INTO T VALUES (1) COMMIT"}},
        {"vacio", "  \r\n ;; \n", {}},
        {"cte", "WITH X AS (\nSELECT A FROM T\n)\nSELECT * FROM X\nDELETE FROM T", {"WITH X AS (\nSELECT A FROM T\n)\nSELECT * FROM X", "DELETE FROM T"}},
        {"columna_al_inicio_de_linea", "SELECT A,\nOpen, Close\nFROM T", {"SELECT A,\nOpen, Close\nFROM T"}},
        {"copias_del_recibo",
         " INSERT INTO AUX_MV_CPTE SELECT TC, USUARIO, '2', Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1 FROM AUX_MV_CPTE WHERE "
         "IDCOMPROBANTE = '000100000001X' AND TC = 'CB  ' ",
         {"INSERT INTO AUX_MV_CPTE SELECT TC, USUARIO, '2', Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1 FROM AUX_MV_CPTE WHERE "
          "IDCOMPROBANTE = '000100000001X' AND TC = 'CB  '"}},
    };
    // Pieces come back trimmed of surrounding blanks, without the ";" or GO that ended them. A
    // batch of blanks and semicolons gives no pieces. A comment before the first statement is
    // dropped, while one after it stays in its piece. A ";" before ELSE does not end the IF. BEGIN
    // TRANSACTION is cut from what follows it on its line, but a trailing COMMIT stays with the
    // INSERT.
    for (const auto& c : casos) EXPECT_EQ(DividirLote(QString::fromUtf8(c.lote)), c.piezas) << c.nombre;
}

// The words that cut a batch are read in any letter case, also where the letter case
// folds beyond ASCII as the server folds it (the long s of "ſelect" is an S); a word
// that only looks like one does not cut.
TEST(Dialecto, DividirLoteLeePalabrasEnCualquierLetra) {
    const struct {
        const char* nombre;
        const char* lote;
        QStringList piezas;
    } casos[] = {
        {"minusculas", "begin transaction\ninsert into T (A) values (1)\ncommit",
         {"begin transaction", "insert into T (A) values (1)", "commit"}},
        {"mezcladas", "Update T\nSeT A = 1\nDeLeTe FROM T\nsElEcT 1\nUnIoN aLl\nSelect 2",
         {"Update T\nSeT A = 1", "DeLeTe FROM T", "sElEcT 1\nUnIoN aLl\nSelect 2"}},
        {"plegado_unicode", "DELETE FROM A\nſelect 1", {"DELETE FROM A", "ſelect 1"}},
        {"palabras_parecidas", "SELECT A\nSELECTED, INSERTS, UPDATE_X FROM T", {"SELECT A\nSELECTED, INSERTS, UPDATE_X FROM T"}},
        {"vista_en_minusculas", "create view V as\nselect A from T\ngo\nselect * from V", {"create view V as\nselect A from T", "select * from V"}},
    };
    // The cases show SeT after Update and UnIoN aLl between selects continuing a statement, while
    // DeLeTe and sElEcT at a line start cut one. SELECTED at a line start, like INSERTS and
    // UPDATE_X, is a whole word that matches no statement word.
    for (const auto& c : casos) EXPECT_EQ(DividirLote(QString::fromUtf8(c.lote)), c.piezas) << c.nombre;
}

// A text of one line is split as the same text after a line break, which is read
// token by token as any batch: a one-line text is found whole only where nothing on
// the line cuts it.
TEST(Dialecto, DividirLoteDeUnaLineaComoTrasUnSaltoDeLinea) {
    // Single lines that mix statements, transaction words, IF/ELSE, a CTE, a view, separators
    // inside literals and brackets, comments, forms of GO, and blank and empty text. No expected
    // pieces are listed; only the equality below is checked.
    const char* const lineas[] = {
        "SELECT 1 SELECT 2",
        "UPDATE X SET A = 1 COMMIT UPDATE Y SET B = 2",
        "COMMIT UPDATE X SET A = 1",
        "ROLLBACK TRAN SELECT 1",
        "BEGIN TRAN UPDATE X SET A = 1",
        "BEGIN SELECT 1 END",
        "IF 1 = 1 SELECT 1 ELSE SELECT 2",
        "INSERT INTO T (A) SELECT 2 UNION ALL SELECT 3",
        "WITH C AS (SELECT 1 AS X) SELECT X FROM C",
        "CREATE VIEW V AS SELECT 1 AS A",
        "ALTER TABLE T DROP COLUMN C",
        "SELECT CASE WHEN 1 = 1 THEN 'a;b' END AS C",
        "SELECT [a;b] FROM T",
        "SELECT 1 -- ; SELECT 2",
        "/* c */ SELECT 1 /* d */",
        "GO",
        "GO SELECT 1",
        "go 2",
        "-- nada",
        "   ",
        "",
        "SELECT 1; SELECT 2",
        "  UPDATE T SET A = 'x'  ",
    };
    // Adding a line break in front must not change the pieces. The start of the text is read as
    // the start of any line, and the added break must leave no trace in any piece.
    for (const char* l : lineas) {
        const QString linea = QString::fromUtf8(l);
        EXPECT_EQ(DividirLote(linea), DividirLote(QStringLiteral("\n") + linea)) << l;
    }
}

// A connection splits a batch and rewrites its statements from one reading of the
// text: each statement's rewrite is the one of its text alone, with and without the
// schema, also when a statement of the batch is rewritten a second time.
TEST(Dialecto, LaConexionReescribeCadaSentenciaDelLoteComoSuTexto) {
    using ado::dialecto::ClaseColumna;
    using ado::dialecto::Esquema;
    using ado::dialecto::Traductor;
    // Schema with one table T: ID of class Otra, A as text and F as date. With a schema, the
    // literals compared with these columns become the statement's parameters.
    auto esquema = std::make_shared<Esquema>();
    esquema->tablas.insert(QStringLiteral("T"), {{QStringLiteral("ID"), ClaseColumna::Otra, true},
                                                 {QStringLiteral("A"), ClaseColumna::Texto, false},
                                                 {QStringLiteral("F"), ClaseColumna::Fecha, false}});
    // Batches that exercise the split and the rewrite together. One is a transaction with
    // day-first literals in both text and date columns. Another is an IF/ELSE followed by another
    // statement. A third holds two statements joined by ";" with TOP, NOLOCK, brackets and
    // CONVERT. The last is a batch whose first statement is refused.
    std::vector<QString> lotes = {
        QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO T (A, F) VALUES ('31/12/2024', '31/12/2024')\r\nUPDATE T SET A = 'x' "
                       "WHERE F >= '01/03/2024'\r\nINSERT T VALUES ('b', '1/2/2024')\r\nCOMMIT TRANSACTION"),
        QStringLiteral("IF EXISTS (SELECT 1 FROM T WHERE A = 'a')\n  UPDATE T SET A = 'b'\nELSE\n  INSERT INTO T (A) VALUES ('c')\n"
                       "DELETE T WHERE F < '1/1/2020'"),
        QStringLiteral("SELECT TOP 3 * FROM dbo.T WITH (NOLOCK) WHERE A IN ('a', 'b') AND [F] BETWEEN '1/1/2024' AND '31/1/2024'; "
                       "SELECT CONVERT(varchar(10), F, 103) + ' ' + A FROM T"),
        QStringLiteral("DECLARE @x int\nSELECT 1"),
    };
    // Each table entry is also read as a batch of one statement.
    for (const Caso& c : kCasos) lotes.push_back(QString::fromUtf8(c.entrada));
    // Each pass uses a new connection: first with no schema, then with the table above.
    for (const bool conEsquema : {false, true}) {
        Traductor conexion;
        conexion.FijarEsquema(conEsquema ? esquema : nullptr);
        for (const QString& lote : lotes) {
            SCOPED_TRACE(lote.toStdString() + (conEsquema ? " (schema)" : ""));
            // Olvidar runs before every batch, so each batch starts with nothing remembered from
            // the one before.
            conexion.Olvidar();
            // Dividir must cut the batch into the same pieces as DividirLote; Cantidad gives their
            // count and Texto reads each one back.
            Traductor::Lote l = conexion.Dividir(lote);
            const QStringList piezas = DividirLote(lote);
            ASSERT_EQ(l.Cantidad(), piezas.size());
            for (int i = 0; i < l.Cantidad(); ++i) {
                EXPECT_EQ(l.Texto(i), piezas[i]);
                // The reference is a new Traductor per piece with the same schema, so nothing read
                // earlier can affect it.
                Traductor sola;  // the statement's text read on its own
                sola.FijarEsquema(conEsquema ? esquema : nullptr);
                const Traduccion esperada = sola.Traducir(piezas[i]);
                // The second call follows Olvidar. Both the rewrite made while remembering and the
                // one made after forgetting must equal the reference, compared field by field,
                // branches and parameters included.
                for (int vez = 0; vez < 2; ++vez) {
                    if (vez == 1) conexion.Olvidar();  // again, with nothing remembered
                    const Traduccion t = l.Traducir(i);
                    EXPECT_EQ(t.tipo, esperada.tipo) << i;
                    EXPECT_EQ(t.sql, esperada.sql) << i;
                    EXPECT_EQ(t.parametros, esperada.parametros) << i;
                    EXPECT_EQ(t.entonces, esperada.entonces) << i;
                    EXPECT_EQ(t.sino, esperada.sino) << i;
                    EXPECT_EQ(t.error, esperada.error) << i;
                }
            }
        }
    }
}

// Where a token begins and ends, and its text as written back: doubled quotes inside
// literals and names, ]] in [names], comments (nested, holding quotes or brackets),
// N'..' literals, numbers, and text beyond ASCII (accents, a
// character outside the basic plane, ideographs) — checked exactly, blanks included.
// A text of a form the connection used last is read against that form rather than
// read whole: each one of these, after the texts before it, must split and rewrite as
// it does on a connection that reads it whole, and only the first text of a form is
// worked out.
TEST(Dialecto, UnTextoLeidoContraSuFormaEsElMismoQueLeidoEntero) {
    using ado::dialecto::Traductor;
    std::vector<std::vector<QString>> formas = {
        {"SELECT * FROM T WHERE A = 'x' AND B = N'y'", "SELECT * FROM T WHERE A = 'it''s' AND B = N''",
         "SELECT * FROM T WHERE A = '' AND B = N'--'", "SELECT * FROM T WHERE A = '/*' AND B = N'a\nb'",
         "SELECT * FROM T WHERE A = '''' AND B = N'31/12/2024'"},
        // a literal left open at the end
        {"UPDATE T SET A = 'a' WHERE B = 'abierto", "UPDATE T SET A = 'b' WHERE B = 'sigue abierto''",
         "UPDATE T SET A = '' WHERE B = '"},
        // a batch: statements, a comment, and a literal that holds what would end one
        {"INSERT INTO T (A) VALUES ('1')\nUPDATE T SET A = '2' -- 'no'\nDELETE T WHERE A = '3'",
         "INSERT INTO T (A) VALUES ('1'';\nSELECT 1')\nUPDATE T SET A = '' -- 'no'\nDELETE T WHERE A = 'x''y'"},
        // texts that differ from the form outside its literals: other forms
        {"SELECT 'a' AS X", "SELECT 'a' AS Y", "SELECT 'a''' AS X", "SELECT 'a' 'b' AS X", "SELECT 'a' AS X "},
        // each text the one before with one literal's contents changed: longer (the
        // literal after it moved), its doubled quotes brought together, the same again,
        // a letter put between two quotes or a quote put in (which split the literal:
        // another form), emptied and filled again, an N'..' literal, a number, a
        // literal left open
        {"SELECT * FROM T WHERE A = 'x''y''z' AND B = N'b'", "SELECT * FROM T WHERE A = 'x''y''zzz' AND B = N'b'",
         "SELECT * FROM T WHERE A = 'x''''zzz' AND B = N'b'", "SELECT * FROM T WHERE A = 'x''''zzz' AND B = N'b'",
         "SELECT * FROM T WHERE A = 'x'''Q'zzz' AND B = N'b'", "SELECT * FROM T WHERE A = 'x''''zzz' AND B = N'b'",
         "SELECT * FROM T WHERE A = '' AND B = N'b'", "SELECT * FROM T WHERE A = 'nuevo' AND B = N'b'",
         "SELECT * FROM T WHERE A = 'nuevo' AND B = N'bb'", "SELECT * FROM T WHERE A = 'nuevo' AND B = N'b'",
         "SELECT * FROM T WHERE A = 'nue'vo' AND B = N'b'", "SELECT * FROM T WHERE A = 'nuevo' AND B = N'b'",
         "SELECT TOP 5 * FROM T WHERE A = 'a'", "SELECT TOP 50 * FROM T WHERE A = 'a'", "SELECT TOP 50 * FROM T WHERE A = 'ab'",
         "UPDATE T SET A = 'a' WHERE B = 'abierto", "UPDATE T SET A = 'a' WHERE B = 'abiertos"},
    };
    // A text too long to be kept, then the same text with its long literal shortened
    // (short enough to be kept: it is read whole, not as the long one), and again with
    // other values; then numbers changed, read against the form kept last.
    const QString largo(9000, QLatin1Char('x'));
    // The first text holds a 9000-character literal. The next ones share its form but have short
    // literals, so each must be read on its own terms and not against the long one. The last two
    // add TOP 5 and repeat it, so the repeat is read against the text just before it.
    const std::vector<QString> largos = {
        "SELECT 'a' AS X, '" + largo + "' AS Y", "SELECT 'a' AS X, 'y' AS Y", "SELECT 'b' AS X, 'y' AS Y",
        "SELECT 'b' AS X, 'yy' AS Y", "SELECT TOP 5 'b' AS X, 'yy' AS Y", "SELECT TOP 5 'b' AS X, 'yy' AS Y"};
    // This group is fed last, on the same connection as the others.
    formas.push_back(largos);
    // One connection for every text of every group, in order, so each text follows the previous
    // one; the form matching under test depends on that order.
    Traductor conexion;
    for (const auto& textos : formas)
        for (const QString& texto : textos) {
            SCOPED_TRACE(texto.left(80).toStdString());
            // A new Traductor per text reads it whole with nothing kept. It is the reference for
            // the shared connection.
            Traductor sola;
            Traductor::Lote a = conexion.Dividir(texto);
            Traductor::Lote b = sola.Dividir(texto);
            // Both must find the same number of statements before any statement is compared.
            ASSERT_EQ(a.Cantidad(), b.Cantidad());
            for (int i = 0; i < a.Cantidad(); ++i) {
                // Where the statement lies in the batch, and its rewrite with its
                // parameters as written, before anything else of it is asked for.
                const auto [desde, largo] = a.Lugar(i);
                EXPECT_EQ(a.TextoLote().mid(desde, largo).trimmed(), b.Texto(i));
                std::vector<ado::dialecto::ParametroEscrito> escritos;
                // TraducirEscritos returns the rewrite and lists apart, in escritos, the
                // parameters still in their written form.
                const Traduccion& sinValores = a.TraducirEscritos(i, escritos);
                QStringList valores = sinValores.parametros;
                // Each written parameter is converted with ValorDeParametro, which must succeed,
                // and appended after the parameters the rewrite already gave. The combined list
                // must equal, in order, the parameters of the whole reading.
                for (const auto& p : escritos) {
                    QString v;
                    ASSERT_TRUE(ado::dialecto::ValorDeParametro(p, &v));
                    valores << v;
                }
                const Traduccion y0 = b.Traducir(i);
                EXPECT_EQ(sinValores.sql, y0.sql);
                EXPECT_EQ(valores, y0.parametros);
                EXPECT_EQ(a.Texto(i), b.Texto(i));
                // The ordinary Traducir, asked after TraducirEscritos, must also agree on kind,
                // sql, parameters and error.
                const Traduccion x = a.Traducir(i), y = b.Traducir(i);
                EXPECT_EQ(x.tipo, y.tipo);
                EXPECT_EQ(x.sql, y.sql);
                EXPECT_EQ(x.parametros, y.parametros);
                EXPECT_EQ(x.error, y.error);
            }
        }
    // The first text of a form splits it and works its statement out; the others of the
    // form are read against it and work nothing out (with a schema, which makes the
    // literals compared with its columns the statement's parameters).
    auto esquema = std::make_shared<ado::dialecto::Esquema>();
    // Both columns of T are text. With this schema, the literals compared with A and B become
    // parameters, so the first group's texts differ only in parameter values.
    esquema->tablas.insert("T", {{"A", ado::dialecto::ClaseColumna::Texto}, {"B", ado::dialecto::ClaseColumna::Texto}});
    Traductor otra;
    otra.FijarEsquema(esquema);
    // Each of the first group's five texts is split on a fresh connection that has the schema, and
    // its one statement is rewritten.
    for (const QString& texto : formas[0]) {
        Traductor::Lote l = otra.Dividir(texto);
        l.Traducir(0);
    }
    // Two calculations in all: the first text's split and its rewrite. The four texts after it
    // reuse both and add nothing to Calculadas.
    EXPECT_EQ(otra.Calculadas(), 2u);
}

// The connection's forms are emptied when full. A form found after that through the
// batch read before it, or through the form it followed last time, is kept again: the
// same text read a second time is taken from what is kept, not worked out anew. (Two
// forms that begin alike, X and Y; enough others after them to empty the forms; then X
// found by its beginning, and Y as the form that followed it.)
TEST(Dialecto, UnaFormaHalladaTrasVaciarseLasFormasSeGuardaOtraVez) {
    using ado::dialecto::Traductor;
    // One connection across all readings, so the forms kept by one reading are there for the next.
    Traductor conexion;
    // Splits a text and rewrites every statement, then returns the Lote so the caller can keep
    // that reading held.
    auto leer = [&](const QString& texto) {
        Traductor::Lote l = conexion.Dividir(texto);
        for (int i = 0; i < l.Cantidad(); ++i) l.Traducir(i);
        return l;
    };
    // Reading Y, then X, then Y again makes Y the form that followed X, and both share the
    // beginning "SELECT 'x' AS".
    leer("SELECT 'a' AS Y");
    leer("SELECT 'a' AS X");
    leer("SELECT 'b' AS Y");
    // 1100 texts whose alias differs outside literals, so each one is a form of its own. They fill
    // the connection's forms until those are emptied.
    for (int k = 0; k < 1100; ++k) leer(QStringLiteral("SELECT 1 AS N%1").arg(k));
    // The first reading of X after the emptying, with a literal not seen before.
    leer("SELECT 'c' AS X");
    // Y is expected as the form that followed X. Then X gets a new value and Y comes again, each
    // checked the same way.
    for (const char* texto : {"SELECT 'c' AS Y", "SELECT 'd' AS X", "SELECT 'c' AS Y"}) {
        SCOPED_TRACE(texto);
        // The first reading stays held in primera while the same text is read again. The second
        // reading must add nothing to Calculadas, which shows the form found after the emptying
        // was kept.
        Traductor::Lote primera = leer(QString::fromUtf8(texto));
        const std::uint64_t antes = conexion.Calculadas();
        leer(QString::fromUtf8(texto));  // (the first reading still held)
        EXPECT_EQ(conexion.Calculadas(), antes);
    }
}

// The units two texts have alike from their start and from their end, counted by
// blocks of sixteen and eight and a last block over units already compared: for every
// length up to 40 and every place of the first (or last) difference, also beyond
// ASCII and where only the upper byte differs, as one unit at a time counts them.
TEST(Dialecto, LoComunDeDosTextosSeCuentaComoUnidadPorUnidad) {
    using ado::dialecto::interno::PrefijoComun;
    using ado::dialecto::interno::SufijoComun;
    // Every length from 0 to 40 and every place d of the single difference, where d equal to n
    // means the two texts are equal. The lengths cross the blocks of sixteen and eight and every
    // remainder.
    for (qsizetype n = 0; n <= 40; ++n)
        for (qsizetype d = 0; d <= n; ++d)
            for (char16_t otro : {u'x', u'\u00e1', char16_t(u'a' + 0x100)}) {
                std::u16string a(static_cast<size_t>(n), u'a'), b = a;
                // The letters cycle through seven values, so neither text is one repeated letter.
                for (qsizetype i = 0; i < n; ++i) a[static_cast<size_t>(i)] = b[static_cast<size_t>(i)] = char16_t(u'a' + i % 7);
                if (d < n) b[static_cast<size_t>(d)] = otro;
                // The expected count, taken one unit at a time.
                qsizetype comun = 0;
                while (comun < n && a[static_cast<size_t>(comun)] == b[static_cast<size_t>(comun)]) ++comun;
                EXPECT_EQ(PrefijoComun(a.data(), b.data(), n), comun) << n << " " << d;
                // the same difference seen from the end
                std::reverse(a.begin(), a.end());
                std::reverse(b.begin(), b.end());
                // SufijoComun receives pointers one past the last unit of each text, plus the
                // length, and counts backwards from there.
                EXPECT_EQ(SufijoComun(a.data() + n, b.data() + n, n), comun) << n << " " << d;
            }
}

// A connection that writes every literal in its statement's text keeps nothing: each
// statement, each time, is worked out anew as its text alone, with no parameter, as
// the same statements are parameters on a connection that keeps its rewrites.
TEST(Dialecto, ConLiteralesEnLineaCadaSentenciaSeReescribeSinGuardarNada) {
    using ado::dialecto::ClaseColumna;
    using ado::dialecto::Esquema;
    using ado::dialecto::Traductor;
    // The same kind of schema: A is text and F is a date, so a connection that keeps its rewrites
    // turns the literals compared with them into parameters.
    auto esquema = std::make_shared<Esquema>();
    esquema->tablas.insert(QStringLiteral("T"), {{QStringLiteral("A"), ClaseColumna::Texto}, {QStringLiteral("F"), ClaseColumna::Fecha}});
    const QStringList textos = {
        QStringLiteral("SELECT A FROM T WHERE A = 'x' AND F >= '01/03/2024'"),
        QStringLiteral("SELECT A FROM T WHERE A = 'y' AND F >= '02/03/2024'"),
        QStringLiteral("UPDATE T SET A = 'it''s' WHERE F < '1/1/2020'"),
        QStringLiteral("SELECT A FROM T WHERE F = 'uno'"),
    };
    Traductor guarda;
    guarda.FijarEsquema(esquema);
    // The baseline: without FijarEnLinea, the first text does get parameters. An empty list below
    // therefore comes from the in-line mode, not from the schema.
    EXPECT_FALSE(guarda.Traducir(textos[0]).parametros.isEmpty());
    Traductor conexion;
    conexion.FijarEsquema(esquema);
    // In-line mode: literals stay written in the statement's text.
    conexion.FijarEnLinea(true);
    // Two passes over the same texts. The second pass must still work everything out, which shows
    // that nothing was kept from the first.
    for (int vez = 0; vez < 2; ++vez)
        for (const QString& texto : textos) {
            SCOPED_TRACE(texto.toStdString());
            // Calculadas is recorded before the split, so the difference counts only this text's
            // work.
            const std::uint64_t antes = conexion.Calculadas();
            Traductor::Lote l = conexion.Dividir(texto);
            ASSERT_EQ(l.Cantidad(), 1);
            // The expectation comes from the plain function with the same schema. The last text
            // compares the date column with a text that is no date, so its error, if any, must
            // match too, native error included.
            const Traduccion esperada = TraducirSqlite(texto, esquema.get());
            const Traduccion t = l.Traducir(0);
            EXPECT_EQ(t.tipo, esperada.tipo);
            EXPECT_EQ(t.sql, esperada.sql);
            EXPECT_EQ(t.error, esperada.error);
            EXPECT_EQ(t.errorNativo, esperada.errorNativo);
            EXPECT_TRUE(t.parametros.isEmpty());
            // escritos starts with one element, so emptying it is visible: in-line mode returns no
            // written parameters.
            std::vector<ado::dialecto::ParametroEscrito> escritos(1);
            const Traduccion& sinValores = l.TraducirEscritos(0, escritos);
            EXPECT_EQ(sinValores.sql, esperada.sql);
            EXPECT_TRUE(escritos.empty());
            EXPECT_EQ(conexion.Calculadas(), antes + 3);  // the split and both rewrites
        }
}

// The output is compared exactly, with no Normal and no collation stripping, so token boundaries,
// blanks and COLLATE placement all count.
TEST(Dialecto, LimitesDeLosElementos) {
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"SELECT 'O''Brien' AS N FROM T WHERE A = 'it''s'", "SELECT 'O''Brien' AS N FROM T WHERE A = 'it''s' COLLATE CI_AS"},
        {"SELECT [a]]b], [x y] FROM [dbo].[T] WHERE [x y] = N'Ñandú'",
         "SELECT \"a]b\", \"x y\" FROM \"T\" WHERE \"x y\" = 'Ñandú' COLLATE CI_AS"},
        {"SELECT \"q\"\"r\" FROM T WHERE B = n'x'", "SELECT \"q\"\"r\" FROM T WHERE B = 'x' COLLATE CI_AS"},
        {"SELECT A FROM T -- TOP 5 'a [b\nWHERE B = 1", "SELECT A FROM T -- TOP 5 'a [b\nWHERE B = 1"},
        {"SELECT /* TOP 5 /* nested */ [a ' */ A FROM T", "SELECT /* TOP 5 /* nested */ [a ' */ A FROM T"},
        {"SELECT A FROM T WHERE F >= N'01/03/2024' AND G = '1/2/2024 10:30'",
         "SELECT A FROM T WHERE F >= '2024-03-01 00:00:00' COLLATE CI_AS AND G = '2024-02-01 10:30:00' COLLATE CI_AS"},
        {"SELECT 'año 😀' + A AS X FROM T WHERE 日本 = 'é'", "SELECT 'año 😀' || A AS X FROM T WHERE 日本 = 'é' COLLATE CI_AS"},
        {"SELECT 0x1F, 1.5e3, .5, A-1 FROM T", "SELECT 0x1F, 1.5e3, .5, kal_resta(A,1) FROM T"},
    };
    // What the cases show: "]]" inside a [name] becomes one "]". N or n before a literal is
    // dropped. Comments, nested ones included, keep whatever they hold. Day-first dates become ISO
    // text even with the N prefix. Characters outside the basic plane and ideographs pass
    // unchanged. Hex, exponent and leading-point numbers are left alone, while A-1 becomes
    // kal_resta(A,1) with no blanks added.
    for (const auto& c : casos) {
        const Traduccion t = TraducirSqlite(QString::fromUtf8(c.entrada));
        EXPECT_EQ(t.tipo, Traduccion::Sentencia) << c.entrada;
        EXPECT_EQ(t.sql.toStdString(), std::string(c.esperado));
    }
}

// Incomplete or broken text never brings the rewrite down: every prefix of the
// table's statements gives a statement, nothing or an error.
TEST(Dialecto, TextoIncompletoNoRompeNada) {
    // Takes prefixes of each table entry at lengths 0, 3, 6 and onward, never beyond the full
    // text, so unfinished literals, brackets and words all come up.
    for (const Caso& c : kCasos) {
        const QString s = QString::fromUtf8(c.entrada);
        for (int n = 0; n <= s.size(); n += 3) {
            const QString p = s.left(n);
            // The result is ignored; the call only has to return.
            DividirLote(p);
            const Traduccion t = TraducirSqlite(p);
            // An error must still carry a message.
            if (t.tipo == Traduccion::Error) {
                EXPECT_FALSE(t.error.isEmpty()) << p.toStdString();
            }
            // Adds unbalanced parentheses, an open bracket and an open quote to the prefix; only
            // returning matters.
            TraducirSqlite(p + QStringLiteral(")) ( [ '"));
        }
    }
}

// ---------------------------------------------------------------------------
// On a real SQLite file
// ---------------------------------------------------------------------------

class Motor : public soporte::PruebaConCarpeta {
protected:
    // Opens the database file in the test's folder, creating it if absent, and registers the
    // dialect's functions and collation on that handle. The rewrites run here call functions such
    // as kal_suma and use COLLATE CI_AS.
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        ASSERT_EQ(sqlite3_open(Ruta("dialecto.sqlite").toUtf8().constData(), &db), SQLITE_OK);
        QString e;
        // A registration failure stops the test with its message.
        ASSERT_TRUE(ado::dialecto::RegistrarExtensiones(db, &e)) << e.toStdString();
    }
    // The handle is closed before the base class's TearDown runs.
    void TearDown() override {
        sqlite3_close(db);
        soporte::PruebaConCarpeta::TearDown();
    }

    // Runs a batch in the server's dialect; the rows of the last statement come back
    // as "a|b|c" lines. A failure fills `error`.
    QStringList Correr(const QString& lote) {
        // error is cleared on every call, the recursive ones for a condition and its branch
        // included, so after a return it holds only the message of the failing statement.
        error.clear();
        QStringList filas;
        for (const QString& s : DividirLote(lote)) {
            const Traduccion t = TraducirSqlite(s);
            // The first refused statement ends the batch: the statements after it are not run, and
            // no rows are returned.
            if (t.tipo == Traduccion::Error) {
                error = t.error;
                return {};
            }
            // The condition's SELECT runs through Correr, and its first value compared with "1"
            // picks the branch; an empty result picks sino. The branch also runs through Correr,
            // so a BEGIN ... END body is split and each of its statements rewritten.
            if (t.tipo == Traduccion::Condicional) {  // as the engine runs it
                const QStringList si = Correr(t.sql);
                if (!error.isEmpty()) return {};
                const QString rama = si.value(0) == "1" ? t.entonces : t.sino;
                // An empty branch (an IF with no ELSE, condition false) leaves the earlier rows as
                // they were.
                if (!rama.isEmpty()) filas = Correr(rama);
                if (!error.isEmpty()) return {};
                continue;
            }
            // Transaction words and Nada are skipped, not sent to the engine, and they leave the
            // previous statement's rows in place.
            if (t.tipo != Traduccion::Sentencia) continue;
            // Cleared for each statement that runs, so only the rows of the last one come back.
            filas.clear();
            sqlite3_stmt* st = nullptr;
            // The rewrite is compiled with length -1, so it is read up to its terminator. Only its
            // first statement is prepared.
            if (sqlite3_prepare_v2(db, t.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
                error = QString::fromUtf8(sqlite3_errmsg(db));
                return {};
            }
            int rc;
            // The values of each row are joined with "|", and a NULL is written as the text
            // "NULL".
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                QStringList f;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    f << (sqlite3_column_type(st, i) == SQLITE_NULL ? QStringLiteral("NULL")
                                                                      : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                filas << f.join('|');
            }
            // Stepping ends in SQLITE_DONE on success. Any other code, a failed CHECK or UNIQUE
            // constraint for example, records the engine's message.
            if (rc != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errmsg(db));
            // The statement is finalized on success and failure alike, before the error check
            // returns.
            sqlite3_finalize(st);
            if (!error.isEmpty()) return {};
        }
        return filas;
    }

    // Returns the first row as its "a|b" line, or an empty text when no row comes back. A failure
    // is reported through EXPECT, so the test goes on.
    QString Uno(const QString& consulta) {
        const QStringList f = Correr(consulta);
        EXPECT_TRUE(error.isEmpty()) << consulta.toStdString() << ": " << error.toStdString();
        return f.value(0);
    }

    // Opened in SetUp and closed in TearDown.
    sqlite3* db = nullptr;
    // Message of the last failure in Correr; empty after a run with no failure.
    QString error;
};

// TOP inside subqueries and union members must limit only the inner query.
TEST_F(Motor, TopDentroDeSubconsultaDaLasFilasCorrectas) {
    // The identity gives IDs 1 to 5 to the rows (A,1), (A,5), (B,3), (B,9) and (C,2).
    Correr("CREATE TABLE T (ID int IDENTITY(1,1) PRIMARY KEY, GRUPO varchar(5), V int)\n"
           "INSERT INTO T (GRUPO, V) VALUES ('A', 1)\nINSERT INTO T (GRUPO, V) VALUES ('A', 5)\n"
           "INSERT INTO T (GRUPO, V) VALUES ('B', 3)\nINSERT INTO T (GRUPO, V) VALUES ('B', 9)\nINSERT INTO T (GRUPO, V) VALUES ('C', 2)");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // the greatest value of each group, through a correlated TOP 1 ... ORDER BY
    EXPECT_EQ(Correr("SELECT DISTINCT GRUPO, (SELECT TOP 1 V FROM T b WITH (NOLOCK) WHERE b.GRUPO = a.GRUPO ORDER BY V DESC) AS M "
                     "FROM dbo.T a ORDER BY GRUPO"),
              QStringList({"A|5", "B|9", "C|2"}));
    // The sums are A 6, B 12 and C 2. Sorted descending and cut to two, they give B|12 then A|6,
    // so the LIMIT must come after GROUP BY and ORDER BY.
    EXPECT_EQ(Correr("SELECT TOP 2 GRUPO, SUM(V) FROM T GROUP BY GRUPO ORDER BY SUM(V) DESC"), QStringList({"B|12", "A|6"}));
    // The two smallest V are 1 (ID 1) and 2 (ID 5). TOP (2) must act inside the IN subquery,
    // giving V 1 and 2 instead of every row.
    EXPECT_EQ(Correr("SELECT V FROM T WHERE ID IN (SELECT TOP (2) ID FROM T ORDER BY V) ORDER BY V"), QStringList({"1", "2"}));
    // Each member is wrapped in a subquery with LIMIT 1, so the outer ORDER BY sorts the union:
    // group A gives 1 and group B gives 3.
    EXPECT_EQ(Correr("SELECT TOP 1 V FROM T WHERE GRUPO = 'A' UNION ALL SELECT TOP 1 V FROM T WHERE GRUPO = 'B' ORDER BY 1"),
              QStringList({"1", "3"}));
    // @@IDENTITY becomes last_insert_rowid(), which SQLite keeps per connection. It is 5, from the
    // last insert of the first batch, because the SELECTs since then do not change it.
    EXPECT_EQ(Correr("SELECT @@IDENTITY"), QStringList({"5"}));
}

// Names compared through CI_AS: letter case and trailing blanks are ignored, while accents and ñ
// count.
TEST_F(Motor, ColacionIgnoraMayusculasYBlancosFinalesPeroNoAcentos) {
    // Four rows: 'PEREZ ' with a trailing blank, 'Muñoz', and two Alvarez spellings that differ in
    // accent and case.
    Correr("CREATE TABLE P (NOMBRE varchar(30) NULL)\nINSERT INTO P VALUES ('PEREZ ')\nINSERT INTO P VALUES ('Muñoz')\n"
           "INSERT INTO P VALUES ('Álvarez')\nINSERT INTO P VALUES ('alvarez')");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const struct {
        const char* condicion;
        QStringList filas;
    } casos[] = {
        {"NOMBRE = 'perez'", {"PEREZ "}},
        {"NOMBRE = 'MUÑOZ'", {"Muñoz"}},
        {"NOMBRE = 'muñoz   '", {"Muñoz"}},
        {"NOMBRE = 'munoz'", {}},
        {"NOMBRE = 'ÁLVAREZ'", {"Álvarez"}},
        {"NOMBRE LIKE 'álv%'", {"Álvarez"}},
        {"NOMBRE LIKE 'MU_OZ'", {"Muñoz"}},
        {"NOMBRE LIKE '[ap]%' ORDER BY NOMBRE", {"alvarez", "PEREZ "}},
        {"NOMBRE LIKE '[^ap]%'", {"Muñoz", "Álvarez"}},
        {"NOMBRE LIKE '%Ñ%'", {"Muñoz"}},
        {"NOMBRE LIKE 'P[D-F]REZ%'", {"PEREZ "}},
        {"NOMBRE LIKE '100!%' ESCAPE '!'", {}},
        {"NOMBRE LIKE 'PEREZ'", {"PEREZ "}},  // trailing blanks of the value are ignored
        {"NOMBRE LIKE 'PEREZ _'", {}},
        {"LTRIM(RTRIM(NOMBRE)) = 'perez '", {"PEREZ "}},  // a function's result compares as the server does
        {"UPPER(NOMBRE) IN ('muñoz', 'x')", {"Muñoz"}},
        {"NOMBRE BETWEEN 'm' AND 'Q'", {"PEREZ ", "Muñoz"}},
    };
    // Each condition becomes the WHERE of one query on P. The LIKE cases show bracket classes,
    // ranges and negation, _ matching one character (ñ included), and ESCAPE. 'munoz' finds
    // nothing because ñ is not n.
    for (const auto& c : casos)
        EXPECT_EQ(Correr(QStringLiteral("SELECT NOMBRE FROM P WHERE %1").arg(QString::fromUtf8(c.condicion))), c.filas) << c.condicion;
    // 'Álvarez' and 'alvarez' differ by an accent only: two names
    EXPECT_EQ(Correr("SELECT COUNT(DISTINCT NOMBRE) FROM P"), QStringList({"4"}));
    // 'pérez' misses 'PEREZ ' because of the accent. The OR with 'PEREZ' finds that row with its
    // trailing blank ignored, and 'muñoz' finds Muñoz by case.
    EXPECT_EQ(Correr("SELECT NOMBRE FROM P WHERE NOMBRE IN ('muñoz', 'pérez') OR NOMBRE = 'PEREZ'"), QStringList({"PEREZ ", "Muñoz"}));
}

TEST_F(Motor, TextoMasLargoQueLaColumnaFallaConLaRestriccionDeLargo) {
    // Each text column gets a length CHECK named TRUNC_<table>_<column>, with the blank in the
    // table's name kept.
    Correr("CREATE TABLE [MV X] (TC char(4) NOT NULL, OBS varchar(10) NULL, LIBRE text NULL)");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // 'FACTU' has five characters for a char(4) column.
    Correr("INSERT INTO [MV X] (TC, OBS) VALUES ('FACTU', 'x')");
    EXPECT_TRUE(error.contains("CHECK constraint failed: TRUNC_MV X_TC")) << error.toStdString();
    Correr("INSERT INTO [MV X] (TC, OBS) VALUES ('FCC', 'ñññññññññññ')");  // 11 letters of two bytes each
    EXPECT_TRUE(error.contains("TRUNC_")) << error.toStdString();
    // Ten ñ fit varchar(10) although they take twenty bytes, so the length counts characters. The
    // text column has no limit and takes 9000 characters.
    Correr("INSERT INTO [MV X] (TC, OBS, LIBRE) VALUES ('FCC', 'ññññññññññ', '" + QString(9000, 'x') + "')");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // + between texts joins them: the stored ten ñ plus 'x' make eleven, so the UPDATE fails on
    // the only row stored.
    Correr("UPDATE [MV X] SET OBS = OBS + 'x'");
    EXPECT_TRUE(error.contains("TRUNC_")) << error.toStdString();
    Correr("INSERT INTO [MV X] (TC) VALUES ('OC  ')");  // trailing blanks beyond the length are not data
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // 'oc' matches 'OC  ' under CI_AS once letter case and trailing blanks are set aside. The
    // 'FCC' row does not match, so the count is 1.
    EXPECT_EQ(Uno("SELECT COUNT(*) FROM [MV X] WHERE TC = 'oc'"), "1");
}

TEST_F(Motor, LiteralDeFechaSeComparaConFechasGuardadas) {
    // Four day-first literals and one ISO literal. They are stored as ISO text, which is why ID 3
    // reads back as "2024-03-15 10:30:00".
    Correr("CREATE TABLE C (ID int IDENTITY(1,1) PRIMARY KEY, FECHA datetime NOT NULL, ALTA datetime NULL DEFAULT (getdate()))\n"
           "INSERT INTO C (FECHA) VALUES ('28/02/2024')\n"
           "INSERT INTO C (FECHA) VALUES ('01/03/2024 00:00:00')\n"
           "INSERT INTO C (FECHA) VALUES ('15/03/2024 10:30')\n"
           "INSERT INTO C (FECHA) VALUES ('31/03/2024 23:59:59')\n"
           "INSERT INTO C (FECHA) VALUES ('2024-04-01')");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const struct {
        const char* condicion;
        const char* cuenta;
    } casos[] = {
        {"FECHA >= '01/03/2024' AND FECHA <= '31/03/2024'", "2"},  // up to midnight, as the server compares
        {"FECHA >= '01/03/2024' AND FECHA < '01/04/2024'", "3"},
        {"FECHA = '15/03/2024 10:30:00'", "1"},
        {"FN_SOLO_FECHA(FECHA) = '15/03/2024'", "1"},
        {"YEAR(FECHA) = 2024 AND MONTH(FECHA) = 3 AND DAY(FECHA) = 15", "1"},
        {"DATEDIFF(day, FECHA, GETDATE()) = 0", "1"},
        {"FECHA > DATEADD(month, -1, getdate())", "5"},
        {"FECHA < DATEADD(day, -15, getdate())", "1"},
        {"ALTA = '15/03/2024 10:30:00'", "5"},  // the workstation clock of the test
    };
    // A bare date means midnight: FECHA <= '31/03/2024' leaves out 23:59:59 of that day (two
    // rows), while < '01/04/2024' takes it in (three rows). The clock cases rely on getdate()
    // giving 2024-03-15 10:30:00 here. One month back is 2024-02-15 10:30, before all five rows.
    // Fifteen days back is 2024-02-29 10:30, after only the 28/02 row. ALTA takes that instant on
    // each insert.
    for (const auto& c : casos)
        EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM C WHERE %1").arg(QString::fromUtf8(c.condicion))).toStdString(), c.cuenta)
            << c.condicion;
    EXPECT_EQ(Uno("SELECT FECHA FROM C WHERE ID = 3"), "2024-03-15 10:30:00");
}

TEST_F(Motor, Funciones) {
    // String cases: LEN ignores trailing blanks but counts leading ones. SUBSTRING counts the
    // positions before 1 against the length, so start 0 with length 2, or start -1 with length 3,
    // gives one character. STR right-aligns to its width and gives stars when the number does not
    // fit in 5. REPLACE matches without regard to case.
    const struct {
        const char* expresion;
        const char* valor;
    } casos[] = {
        {"LEN('abc   ')", "3"},
        {"LEN('  ab')", "4"},
        {"LEN('')", "0"},
        {"LEN(NULL)", "NULL"},
        {"LEFT('000100000015A', 4)", "0001"},
        {"RIGHT('000100000015A', 1)", "A"},
        {"SUBSTRING('000100000015A', 5, 8)", "00000015"},
        {"SUBSTRING('abc', 0, 2)", "a"},
        {"SUBSTRING('abc', -1, 3)", "a"},
        {"SUBSTRING('abc', 3, 10)", "c"},
        {"CHARINDEX('b', 'ABCB')", "2"},
        {"CHARINDEX('B', 'ABCB', 3)", "4"},
        {"CHARINDEX('z', 'ABC')", "0"},
        {"UPPER('peña')", "PEÑA"},
        {"LOWER('ÁRBOL')", "árbol"},
        {"LTRIM(RTRIM('  x  '))", "x"},
        {"REPLACE('Abc abc', 'ABC', 'x')", "x x"},
        {"ISNULL(NULL, 'vacío')", "vacío"},
        {"STR(12.5, 6, 1)", "  12.5"},
        {"STR(123456789012, 5)", "*****"},
        {"CONVERT(varchar(10), CAST('2024-03-05 14:07:09' AS datetime), 103)", "05/03/2024"},
        {"CONVERT(varchar, CAST('2024-03-05 14:07:09' AS datetime), 108)", "14:07:09"},
        {"CONVERT(varchar(8), CAST('2024-03-05 14:07:09' AS datetime), 112)", "20240305"},
        {"CONVERT(varchar, CAST('2024-03-05 14:07:09' AS datetime), 120)", "2024-03-05 14:07:09"},
        // (a text keeps its form: the style is a date's)
        {"CONVERT(varchar(10), '2024-03-05 14:07:09', 103)", "2024-03-05"},
        {"CONVERT(varchar(3), 'abcdef')", "abc"},
        {"CONVERT(varchar(10), 12.0)", "12.0"},
        {"CONVERT(varchar(10), 12)", "12"},
        {"CONVERT(datetime, '20240305', 112)", "2024-03-05 00:00:00"},
        {"CONVERT(datetime, '03/04/2024', 101)", "2024-03-04 00:00:00"},
        {"CONVERT(datetime, '03/04/2024', 103)", "2024-04-03 00:00:00"},
        {"CONVERT(datetime, '')", "1900-01-01 00:00:00"},
        {"CONVERT(datetime, '15/03/24 10:30', 3)", "2024-03-15 10:30:00"},
        {"CONVERT(datetime, '03-15-99', 10)", "1999-03-15 00:00:00"},
        {"CONVERT(datetime, '15.03.2024', 104)", "2024-03-15 00:00:00"},
        {"CONVERT(int, '0001')", "1"},
        {"CONVERT(decimal(10,2), 2.345)", "2.35"},
        {"CONVERT(decimal(10,0), 2.5)", "3"},
        {"CONVERT(bit, 5)", "1"},
        {"CAST('15/03/2024' AS datetime)", "2024-03-15 00:00:00"},
        {"CAST(15 AS varchar(5)) + 'x'", "15x"},
        {"'0001' + '-' + '00000015'", "0001-00000015"},
        {"kal_suma('0001', '00000015')", "000100000015"},
        {"kal_suma('12', 3)", "15"},
        {"kal_suma(2, 3.5)", "5.5"},
        {"kal_suma('2024-02-28 10:00:00', 2)", "2024-03-01 10:00:00"},
        {"kal_suma(NULL, 'x')", "NULL"},
        {"kal_resta('2024-03-01 00:00:00', 1)", "2024-02-29 00:00:00"},
        {"kal_resta(10, '4')", "6"},
        {"kal_resta(1.5, 1)", "0.5"},
        {"DATEADD(day, 1, '2024-02-28 10:00:00')", "2024-02-29 10:00:00"},
        {"DATEADD(month, 1, '2024-01-31 00:00:00')", "2024-02-29 00:00:00"},
        {"DATEDIFF(month, '2024-01-31', '2024-02-01')", "1"},
        {"DATEDIFF(year, '2023-12-31', '2024-01-01')", "1"},
        {"DATEDIFF(hour, '2024-01-01 10:59:00', '2024-01-01 11:00:00')", "1"},
        {"DATEPART(quarter, '2024-05-10')", "2"},
        {"DATEPART(weekday, '2024-03-18')", "1"},  // a Monday
        {"getDate()", "2024-03-15 10:30:00"},
        {"UPPER(NULL)", "NULL"},
    };
    // Conversion and date cases: a CONVERT style shapes only dates, and a text keeps its form.
    // 2.345 becomes 2.35 and 2.5 becomes 3. Style 101 reads month first and 103 reads day first.
    // An empty text gives 1900-01-01, and the two-digit years 24 and 99 give 2024 and 1999.
    // kal_suma joins two texts of digits but adds a text to a number. DATEADD by a month from
    // January 31 stops at February 29. DATEDIFF counts boundaries crossed.
    for (const auto& c : casos)
        EXPECT_EQ(Uno(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expresion))).toStdString(), c.valor) << c.expresion;
    // failures reported by the function, not silently wrong
    const char* errores[] = {"SELECT kal_suma('abc', 1)", "SELECT LEFT('abc', -1)", "SELECT SUBSTRING('abc', 1, -1)", "SELECT CONVERT(datetime, 'mañana')"};
    // Each of these must set error: a text that is no number in kal_suma, a negative length for
    // LEFT or SUBSTRING, and a date that cannot be read.
    for (const char* e : errores) {
        Correr(e);
        EXPECT_FALSE(error.isEmpty()) << e;
    }
}

TEST_F(Motor, TablaConIdentidadYClaveCompuestaYVista) {
    // The identity column takes the INTEGER PRIMARY KEY, so the declared composite key becomes a
    // UNIQUE constraint, as in the create_table_identidad_sin_clave entry. GO lines separate the
    // table, the view and the inserts.
    Correr("CREATE TABLE Aux_MV_Cpte (ID int IDENTITY(1,1) NOT NULL, Usuario varchar(50) NOT NULL, TC varchar(4) NOT NULL, "
           "IdComprobante varchar(13) NOT NULL, Tipo varchar(2) NULL, CONSTRAINT PK_Aux PRIMARY KEY CLUSTERED (Usuario, TC, IdComprobante)) "
           "ON [PRIMARY]\nGO\n"
           "CREATE VIEW dbo.VT_AUX AS SELECT TOP 100 PERCENT Usuario + '/' + TC AS CLAVE, ID FROM dbo.Aux_MV_Cpte WITH (NOLOCK)\nGO\n"
           "INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante) VALUES ('PC|OP', 'FC', '000100000001A')\n"
           "INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante) VALUES ('PC|OP', 'FC', '000100000002A')");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The view joins Usuario, '/' and TC as text, and the identity supplies the IDs 1 and 2.
    EXPECT_EQ(Correr("SELECT CLAVE, ID FROM VT_AUX ORDER BY ID"), QStringList({"PC|OP/FC|1", "PC|OP/FC|2"}));
    // the declared key still refuses a duplicate, also when only the letter case differs
    Correr("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante) VALUES ('pc|op', 'fc', '000100000001a')");
    // The duplicate differs from the first row only in letter case. The key columns carry CI_AS,
    // so the UNIQUE constraint refuses it.
    EXPECT_TRUE(error.contains("UNIQUE")) << error.toStdString();
    // the guarded insert of the print data
    const QString guarda = "if not exists(select Usuario from Aux_MV_Cpte where Usuario = 'PC|OP' and Tipo = 'XX') "
                           " INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,Tipo) VALUES ('PC|OP','FC','000100000003A','XX')";
    // The first run inserts the row. On the second run the condition is false, and with no ELSE
    // nothing runs.
    Correr(guarda);
    Correr(guarda);
    // 'xx' matches the stored 'XX' under CI_AS, giving one row.
    EXPECT_EQ(Uno("SELECT COUNT(*) FROM Aux_MV_Cpte WHERE Tipo = 'xx'"), "1");
    // a script that drops and re-creates the view
    Correr("IF OBJECT_ID('dbo.VT_AUX') IS NOT NULL DROP VIEW dbo.VT_AUX\nGO\nCREATE VIEW VT_AUX AS SELECT ID FROM Aux_MV_Cpte");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const Traduccion t = TraducirSqlite("IF OBJECT_ID('dbo.VT_AUX') IS NOT NULL DROP VIEW dbo.VT_AUX");
    ASSERT_EQ(t.tipo, Traduccion::Condicional);
    // After the script the view exists again, so the condition's CASE gives 1.
    EXPECT_EQ(Uno(t.sql), "1");
    // A bracketed name that does not exist gives NULL from OBJECT_ID.
    EXPECT_EQ(Uno("SELECT CASE WHEN OBJECT_ID('[NO_EXISTE]') IS NULL THEN 0 ELSE 1 END"), "0");
    // a misspelt [name] is an error, not a text
    Correr("SELECT [NO EXISTE] FROM Aux_MV_Cpte");
    // [NO EXISTE] becomes a double-quoted name. The expected error shows the engine reads it as a
    // column name rather than as a text.
    EXPECT_TRUE(error.contains("no such column")) << error.toStdString();
    // the declared types stay readable
    EXPECT_EQ(Correr("SELECT type FROM pragma_table_info('Aux_MV_Cpte') ORDER BY cid"),
              QStringList({"INTEGER", "varchar(50)", "varchar(4)", "varchar(13)", "varchar(2)"}));
}

TEST_F(Motor, MasSegunLosValores) {
    Correr("CREATE TABLE V (SUCURSAL char(4), NUMERO char(8), LETRA char(1), CANT int, PRECIO money, FECHA datetime)\n"
           "INSERT INTO V VALUES ('0001', '00000015', 'A', 3, 2.5, '15/03/2024')");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // SUCURSAL + NUMERO + LETRA joins texts. CANT + PRECIO is 3 + 2.5 = 5.5, and FECHA + 1 adds a
    // day. FECHA - 15 goes from March 15 back to February 29, and CANT - PRECIO is 0.5. SUCURSAL +
    // CANT reads '0001' as 1 and adds 3, giving 4.
    EXPECT_EQ(Correr("SELECT SUCURSAL + NUMERO + LETRA, CANT + PRECIO, CANT + 1, FECHA + 1, FECHA - 15, CANT - PRECIO, "
                     "SUCURSAL + CANT FROM V"),
              QStringList({"000100000015A|5.5|4|2024-03-16 00:00:00|2024-02-29 00:00:00|0.5|4"}));
    Correr("SELECT LETRA + CANT FROM V");  // 'A' is no number: the server refuses it too
    EXPECT_FALSE(error.isEmpty());
    // a computed column joins its texts and compares as text columns do
    Correr("CREATE TABLE W (SUCURSAL char(4), NUMERO char(8), LETRA char(1), IDCOMPROBANTE AS (SUCURSAL + NUMERO + LETRA))\n"
           "INSERT INTO W (SUCURSAL, NUMERO, LETRA) VALUES ('0001', '00000015', 'A')");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The computed column holds the joined text, and a comparison with a lowercase letter still
    // finds the row.
    EXPECT_EQ(Correr("SELECT IDCOMPROBANTE FROM W WHERE IDCOMPROBANTE = '000100000015a'"), QStringList({"000100000015A"}));
}

TEST_F(Motor, AgregarColumnaConValorPorOmision) {
    // Both ALTER statements add columns to a table that already holds one row. The NOT NULL column
    // takes its default for that row, and the other column starts as NULL.
    Correr("CREATE TABLE MV_X (A int NULL)\nINSERT INTO MV_X (A) VALUES (1)\n"
           "ALTER TABLE dbo.MV_X ADD Importe money Not Null  CONSTRAINT DF_MV_X_Importe DEFAULT (0)\n"
           "ALTER TABLE dbo.MV_X ADD Obs varchar(3) Null ");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Importe is 0 from its default, and Obs is NULL, shown as '-' through ISNULL.
    EXPECT_EQ(Correr("SELECT A, Importe, ISNULL(Obs, '-') FROM MV_X"), QStringList({"1|0|-"}));
    Correr("UPDATE MV_X SET Obs = 'abcd'");
    // Obs is varchar(3), so 'abcd' fails the length CHECK added together with the column.
    EXPECT_TRUE(error.contains("TRUNC_MV_X_Obs")) << error.toStdString();
}

// The type of each column a statement returns, from the declared types of the columns
// it names and its expressions, whatever the rows hold.
TEST(Dialecto, TiposDeLasColumnasDelResultado) {
    using ado::dialecto::ClaseColumna;
    using ado::dialecto::Esquema;
    Esquema e;
    // Hand-built entries: each gives the column's name, its class and, last, the type the result
    // should report.
    e.tablas.insert("TE", {{"V", ClaseColumna::Texto, false, -1, false, ado::adVarChar},
                           {"N", ClaseColumna::Otra, false, -1, false, ado::adInteger},
                           {"F", ClaseColumna::Fecha, false, -1, false, ado::adDBTimeStamp},
                           {"M", ClaseColumna::Otra, false, 4, false, ado::adCurrency}});
    e.tablas.insert("XB", {{"ID", ClaseColumna::Otra, false, -1, false, ado::adInteger},
                           {"X", ClaseColumna::Fecha, false, -1, false, ado::adDBTimeStamp}});
    // (a table with a computed column, which its list does not hold)
    e.tablas.insert("TK", {{"ID", ClaseColumna::Otra, false, -1, false, ado::adInteger}});
    // TK is marked as having a computed column that its list lacks, so a * over TK cannot be
    // typed.
    e.conCalculadas.insert("TK");
    struct Caso {
        const char* sql;
        std::vector<int> tipos;
    };
    using namespace ado;
    // What the cases show: N / 2 stays an integer while N * 1.5 becomes numeric. M * N keeps the
    // currency, and a number added to a date keeps the date. + with a text gives a wide varchar.
    // CASE takes the type of its non-NULL branch. A bare NULL takes the type of the same column in
    // the next UNION member. An empty list means no types at all: whenever one column cannot be
    // typed, none are given.
    const Caso casos[] = {
        {"SELECT ISNULL(V, '') AS W, N * 2 AS D FROM TE", {adVarChar, adInteger}},
        {"SELECT TOP 5 N + 1, N / 2 x, N * 1.5, M * N, F + 1, V + 'x', 'a' + 'b' FROM TE",
         {adInteger, adInteger, adNumeric, adCurrency, adDBTimeStamp, adVarWChar, adVarWChar}},
        {"SELECT COUNT(*) AS C, SUM(N), MAX(F), LTRIM(RTRIM(V)), CONVERT(varchar(10), F, 103), CAST(N AS money) FROM TE",
         {adInteger, adInteger, adDBTimeStamp, adVarWChar, adVarWChar, adCurrency}},
        {"SELECT CASE WHEN N > 1 THEN NULL ELSE M END, CASE N WHEN 1 THEN 'a' END, (N), -N, t.V FROM TE t",
         {adCurrency, adVarWChar, adInteger, adInteger, adVarChar}},
        // the alias of each block: t is TE in the first member, XB in the second
        {"SELECT t.N, NULL FROM TE t UNION ALL SELECT t.ID, t.X FROM XB t", {adInteger, adDBTimeStamp}},
        // * as the columns of its sources
        {"SELECT *, N + 1 FROM TE", {adVarChar, adInteger, adDBTimeStamp, adCurrency, adInteger}},
        {"SELECT x.*, t.N FROM XB x JOIN TE t ON t.N = x.ID", {adInteger, adDBTimeStamp, adInteger}},
        // nothing known, or columns the engine tells itself (a source not known)
        {"SELECT NULL, @@IDENTITY", {}},
        {"SELECT *, N + 1 FROM OTRA", {}},
        {"SELECT t.*, x.ID FROM OTRA t JOIN XB x ON x.ID = t.N", {}},
        {"SELECT * FROM TK", {}},
        {"SELECT x.*, k.* FROM XB x JOIN TK k ON k.ID = x.ID", {}},
        {"SELECT x.*, k.ID FROM XB x JOIN TK k ON k.ID = x.ID", {adInteger, adDBTimeStamp, adInteger}},
        {"UPDATE TE SET N = 1", {}},
    };
    for (const Caso& c : casos) {
        std::vector<int> proveedor;  // (a decimal's digits and decimals apart)
        // Masking with 0xffff compares the type alone, so the same expected list holds for a
        // decimal of any precision.
        for (const int t : TraducirSqlite(c.sql, &e).tipos) proveedor.push_back(t & 0xffff);
        EXPECT_EQ(proveedor, c.tipos) << c.sql;
    }
}

}  // namespace

// A schema changed in place (the upgrade reads each object again into the schema its
// rewrites read) and given again: a statement already rewritten under it is rewritten
// under the change, as a rewrite of its own would be, * included.
TEST(Dialecto, UnEsquemaCambiadoEnSuLugarNoDejaReescriturasViejas) {
    using ado::dialecto::Esquema;
    using ado::dialecto::Traductor;
    // A real in-memory database supplies the schema, so LeerEsquema and ReleerObjeto run together
    // with the rewrite.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE T (A varchar(10), F varchar(10))", nullptr, nullptr, nullptr), SQLITE_OK);
    // The schema is read once into a shared object that the connection holds.
    auto esquema = std::make_shared<Esquema>(ado::dialecto::LeerEsquema(db));
    Traductor conexion;
    conexion.FijarEsquema(esquema);
    const QStringList textos = {QStringLiteral("SELECT A FROM T WHERE F >= '01/03/2024'"), QStringLiteral("SELECT * FROM T")};
    std::vector<Traduccion> antes;
    // Rewrites made under the first schema, where F is varchar(10) and T has two columns.
    for (const QString& texto : textos) antes.push_back(conexion.Traducir(texto));
    // T is re-created with F as a date and a third column, N.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE T; CREATE TABLE T (A varchar(10), F datetime, N money)", nullptr, nullptr, nullptr), SQLITE_OK);
    // ReleerObjeto updates the same Esquema object in place, and FijarEsquema gets the same
    // pointer again. The connection must not reuse the rewrites made before the change.
    ado::dialecto::ReleerObjeto(db, QStringLiteral("T"), esquema.get());
    conexion.FijarEsquema(esquema);
    for (size_t i = 0; i < static_cast<size_t>(textos.size()); ++i) {
        const QString& texto = textos[static_cast<qsizetype>(i)];
        SCOPED_TRACE(texto.toStdString());
        // A fresh connection with the updated schema gives the expected rewrite of each text.
        Traductor sola;
        sola.FijarEsquema(esquema);
        const Traduccion esperada = sola.Traducir(texto);
        const Traduccion t = conexion.Traducir(texto);
        EXPECT_EQ(t.sql, esperada.sql);
        EXPECT_EQ(t.parametros, esperada.parametros);
        EXPECT_EQ(t.tipos, esperada.tipos);
    }
    // (the change is one the rewrite reads: the date's text and the third column's type)
    EXPECT_NE(conexion.Traducir(textos[0]).parametros, antes[0].parametros);
    // * now covers N as well, so the result types differ from those before the change.
    EXPECT_NE(conexion.Traducir(textos[1]).tipos, antes[1].tipos);
    sqlite3_close(db);
}
