-- Settings, users, access log, error table, periods and the suite's reference tables.

CREATE TABLE TA_CONFIGURACION (
    Grupo varchar(50) NULL,
    Clave varchar(50) NOT NULL,
    Valor varchar(255) NULL,
    PoliticaNegocio bit NOT NULL DEFAULT 0,
    ValorAux varchar(255) NULL DEFAULT ''
)
GO
CREATE INDEX IX_TA_CONFIGURACION_Clave ON TA_CONFIGURACION (Clave)
GO

CREATE TABLE TA_USUARIOS (
    NOMBRE varchar(50) NOT NULL,
    NOMBRECOMPLETO varchar(100) NULL,
    CLAVE varchar(50) NULL,
    Administrador smallint NOT NULL DEFAULT 0,
    UNegocio char(4) NULL,
    verproforma bit NOT NULL DEFAULT 0,
    email_usuario varchar(100) NULL,
    email_Password varchar(50) NULL,
    eMail_Server varchar(20) NULL,
    email_ServerOtro varchar(100) NULL,
    email_De varchar(100) NULL,
    Activo bit NOT NULL DEFAULT 1,
    CONSTRAINT PK_TA_USUARIOS PRIMARY KEY (NOMBRE)
)
GO

CREATE TABLE TA_MENU (
    Clave varchar(20) NOT NULL,
    Proceso varchar(100) NULL,
    Nombre varchar(100) NULL,
    CONSTRAINT PK_TA_MENU PRIMARY KEY (Clave)
)
GO

CREATE TABLE TA_TAREAS (
    USUARIO varchar(50) NOT NULL,
    TAREA varchar(20) NOT NULL,
    CONSTRAINT PK_TA_TAREAS PRIMARY KEY (USUARIO, TAREA)
)
GO

CREATE TABLE Control_Acceso (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Maquina varchar(50) NULL,
    Usuario varchar(50) NULL,
    Formulario varchar(50) NULL,
    Tarea varchar(100) NULL,
    Ingreso varchar(20) NULL,
    Egreso varchar(20) NULL,
    NombreUsuario varchar(50) NULL
)
GO

CREATE TABLE AUX_ERR (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Proceso varchar(50) NULL,
    Fecha varchar(20) NULL,
    Error int NULL,
    Descripcion varchar(250) NULL,
    sql varchar(max) NULL,
    PC varchar(50) NULL,
    Usuario varchar(50) NULL
)
GO

CREATE TABLE MV_EJERCICIOS (
    PERIODO varchar(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    [FECHA DESDE] datetime NOT NULL,
    [FECHA HASTA] datetime NOT NULL,
    CERRADO bit NOT NULL DEFAULT 0,
    CONSTRAINT PK_MV_EJERCICIOS PRIMARY KEY (PERIODO)
)
GO

CREATE TABLE TA_UNIDADNEGOCIO (
    CODIGO char(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    RAZON_SOCIAL varchar(60) NULL,
    CUIT varchar(13) NULL,
    PDV char(4) NULL,
    USAEFC bit NOT NULL DEFAULT 0,
    RUTA_REPORTE varchar(255) NULL,
    CONSTRAINT PK_TA_UNIDADNEGOCIO PRIMARY KEY (CODIGO)
)
GO
CREATE VIEW V_TA_UnidadNegocio AS
SELECT CODIGO, DESCRIPCION, RAZON_SOCIAL, CUIT, PDV, USAEFC, RUTA_REPORTE FROM TA_UNIDADNEGOCIO
GO

CREATE TABLE TA_COMPROBANTES (
    CODIGO varchar(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    SISTEMA varchar(15) NULL,
    CONSTRAINT PK_TA_COMPROBANTES PRIMARY KEY (CODIGO)
)
GO
CREATE VIEW V_TA_CPTE AS
SELECT CODIGO, DESCRIPCION, SISTEMA FROM TA_COMPROBANTES
GO
CREATE VIEW VT_TA_Cpte AS
SELECT CODIGO, DESCRIPCION FROM TA_COMPROBANTES
GO

CREATE TABLE TA_CUENTASIVA (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    CB_RETIVA varchar(15) NULL,
    CB_RETGAN varchar(15) NULL,
    CB_RETIB varchar(15) NULL,
    CB_DESCUENTO varchar(15) NULL,
    PG_RETIVA varchar(15) NULL,
    PG_RETGAN varchar(15) NULL,
    PG_RETIB varchar(15) NULL,
    PG_DESCUENTO varchar(15) NULL,
    CFI_RETPERC varchar(15) NULL,
    CFI_RETIGAN varchar(15) NULL,
    CFI_RETIBTOS varchar(15) NULL
)
GO

CREATE TABLE TA_CONDIVA (
    CODIGO varchar(2) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_CONDIVA PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_MONEDAS (
    CODIGO varchar(4) NOT NULL,
    DESCRIPCION varchar(30) NULL,
    SIMBOLO varchar(5) NULL,
    COTIZACION float NULL,
    CONSTRAINT PK_TA_MONEDAS PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE TA_COTIZACION (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    FECHA_HORA datetime NOT NULL,
    IDMONEDA varchar(4) NOT NULL DEFAULT '2',
    COTIZACION float NOT NULL,
    MONEDA2 float NULL,
    USUARIO varchar(50) NULL
)
GO
