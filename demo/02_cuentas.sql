-- Chart of accounts, customers and suppliers, contacts, cost centres and the
-- restricted views that users without administrator rights read.

CREATE TABLE MA_CUENTAS (
    Codigo varchar(15) NOT NULL,
    Descripcion varchar(60) NOT NULL,
    CodigoOpcional varchar(15) NULL,
    TipoCuenta char(1) NOT NULL DEFAULT 'G',
    Titulo bit NOT NULL DEFAULT 0,
    Imputable bit NOT NULL DEFAULT 1,
    TipoVista varchar(2) NULL,
    MedioDePago varchar(2) NULL,
    Cuit varchar(13) NULL,
    CondicionIva smallint NULL,
    Domicilio varchar(60) NULL,
    Localidad varchar(40) NULL,
    CodigoPostal varchar(8) NULL,
    Telefono varchar(30) NULL,
    Dada_De_Baja bit NOT NULL DEFAULT 0,
    Confidencial bit NOT NULL DEFAULT 0,
    Fax varchar(30) NULL,
    CONSTRAINT PK_MA_CUENTAS PRIMARY KEY (Codigo)
)
GO
CREATE INDEX IX_MA_CUENTAS_CodigoOpcional ON MA_CUENTAS (CodigoOpcional)
GO

CREATE TABLE MA_CUENTASADIC (
    CODIGO varchar(15) NOT NULL,
    CONTACTO varchar(60) NULL,
    MAIL varchar(255) NULL,
    CELULAR varchar(30) NULL,
    WEB varchar(100) NULL,
    CONSTRAINT PK_MA_CUENTASADIC PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE MA_CONTACTOS (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Codigo varchar(15) NOT NULL,
    Razon_Social varchar(60) NULL,
    Nombre_y_Apellido varchar(60) NULL,
    Domicilio varchar(60) NULL,
    Localidad varchar(40) NULL,
    Telefono varchar(30) NULL,
    EMail varchar(100) NULL,
    CuentaRel varchar(15) NULL,
    MailPGCB bit NOT NULL DEFAULT 0,
    MailOT bit NOT NULL DEFAULT 0,
    MailOC bit NOT NULL DEFAULT 0
)
GO

CREATE TABLE TA_CCOSTO (
    CODIGO varchar(10) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_TA_CCOSTO PRIMARY KEY (CODIGO)
)
GO

CREATE TABLE MA_POSICIONES (
    IDPOSICION varchar(10) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    CONSTRAINT PK_MA_POSICIONES PRIMARY KEY (IDPOSICION)
)
GO

CREATE VIEW SS_MA_CUENTAS AS
SELECT * FROM MA_CUENTAS WHERE Confidencial = 0
GO

CREATE VIEW VT_PROVEEDORES AS
SELECT C.Codigo AS CODIGO, C.Descripcion AS RAZON_SOCIAL, C.Cuit AS CUIT, C.Domicilio AS DOMICILIO,
       C.Localidad AS LOCALIDAD, C.Telefono AS TELEFONO, ISNULL(A.CONTACTO, '') AS CONTACTO,
       C.Dada_De_Baja AS Dada_De_Baja
FROM MA_CUENTAS C LEFT OUTER JOIN MA_CUENTASADIC A ON A.CODIGO = C.Codigo
WHERE C.TipoCuenta = 'P'
GO

CREATE VIEW VT_CLIENTES AS
SELECT C.Codigo AS CODIGO, C.Descripcion AS RAZON_SOCIAL, C.Cuit AS CUIT, C.Domicilio AS DOMICILIO,
       C.Localidad AS LOCALIDAD, C.Telefono AS TELEFONO, ISNULL(A.CONTACTO, '') AS CONTACTO,
       C.Dada_De_Baja AS Dada_De_Baja, C.Fax AS FAX
FROM MA_CUENTAS C LEFT OUTER JOIN MA_CUENTASADIC A ON A.CODIGO = C.Codigo
WHERE C.TipoCuenta = 'C'
GO
