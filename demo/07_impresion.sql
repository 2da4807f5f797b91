-- Printing and mailing: report layouts, print settings per voucher type, the
-- per-workstation print tables, mail templates, the send log and classifications.

CREATE TABLE TA_REPORTES (
    NOMBRE varchar(150) NOT NULL,
    DESCRIPCION varchar(100) NULL,
    Archivo varchar(255) NULL,
    Archivo2 varchar(255) NULL,
    Archivo3 varchar(255) NULL,
    Archivo4 varchar(255) NULL,
    CONSTRAINT PK_TA_REPORTES PRIMARY KEY (NOMBRE)
)
GO

CREATE TABLE TA_CONFIG_IMP_CPTE (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    TC varchar(4) NOT NULL,
    LETRA char(1) NOT NULL,
    USUARIO varchar(150) NULL,
    impresora varchar(255) NULL,
    CantCopias smallint NULL DEFAULT 1,
    CantLineas smallint NULL DEFAULT 0,
    DestinoDefault varchar(50) NULL
)
GO

CREATE TABLE AUX_MV_CPTE (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    TC varchar(4) NULL,
    Usuario varchar(150) NULL,
    Tipo varchar(5) NULL,
    Seccion varchar(500) NULL,
    IdComprobante varchar(13) NULL,
    IdComplemento int NULL DEFAULT 0,
    Columna1 varchar(500) NULL,
    Columna2 varchar(500) NULL,
    Columna3 varchar(500) NULL,
    Columna4 varchar(500) NULL,
    Columna5 varchar(500) NULL,
    Columna6 varchar(500) NULL,
    Columna7 varchar(500) NULL,
    Columna8 varchar(500) NULL,
    Columna9 varchar(500) NULL,
    Columna10 varchar(500) NULL,
    Columna11 varchar(500) NULL,
    Columna12 varchar(500) NULL,
    Columna13 varchar(500) NULL,
    Columna14 varchar(500) NULL,
    Columna15 varchar(500) NULL,
    Columna16 varchar(500) NULL,
    Columna17 varchar(500) NULL,
    CANTIDAD_ORIGEN varchar(30) NULL,
    Encabezado varchar(2000) NULL,
    PieDePagina varchar(2000) NULL,
    IMPORTEENLETRAS varchar(500) NULL
)
GO
CREATE INDEX IX_AUX_MV_CPTE ON AUX_MV_CPTE (Usuario, TC, IdComprobante)
GO

CREATE TABLE AUX_MV_CPTEQR (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Usuario varchar(50) NULL,
    TC varchar(4) NULL,
    IdComprobante varchar(13) NULL,
    muestra_logo varchar(2) NULL,
    QR_AFIP image NULL,
    IMG_AFIP image NULL,
    LOGO_EMPRESA image NULL
)
GO

CREATE TABLE V_MA_EMAIL (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Descripcion varchar(100) NULL,
    CodigoActivador varchar(100) NULL,
    Baja bit NOT NULL DEFAULT 0,
    SinConfirmacion bit NULL DEFAULT 0,
    De varchar(255) NULL,
    Para varchar(1000) NULL,
    Asunto varchar(255) NULL,
    mensaje varchar(max) NULL
)
GO

CREATE TABLE V_MA_EMAILMOV (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    De varchar(255) NULL,
    Para varchar(1000) NULL,
    Asunto varchar(255) NULL,
    mensaje varchar(max) NULL,
    adjunto varchar(max) NULL,
    CodigoActivador varchar(100) NULL,
    FechaHora datetime NULL,
    Usuario varchar(50) NULL,
    TC varchar(4) NULL,
    IdComprobante varchar(13) NULL,
    Status varchar(1000) NULL,
    Cuenta varchar(15) NULL,
    CuentaEmail varchar(255) NULL,
    Tipo char(1) NULL
)
GO

CREATE TABLE TA_CLASIFICACIONES (
    CODIGO varchar(4) NOT NULL,
    DESCRIPCION varchar(50) NULL,
    Color int NULL,
    CONSTRAINT PK_TA_CLASIFICACIONES PRIMARY KEY (CODIGO)
)
GO

-- Addresses offered by the sending window's e-mail lookup.
CREATE VIEW VT_E_MAIL AS
SELECT C.Codigo AS codigo, M.Descripcion AS razonsocial, C.Nombre_y_Apellido AS contacto, C.EMail AS email
FROM MA_CONTACTOS C LEFT OUTER JOIN MA_CUENTAS M ON M.Codigo = C.CuentaRel
WHERE ISNULL(C.EMail, '') <> ''
GO

-- Order-note lines not yet delivered: the note is open and the line's prepared
-- quantity has not reached the ordered one.
CREATE VIEW VT_V_MV_Insumos_NPPendiente AS
SELECT I.TC, I.IDCOMPROBANTE, I.IDCOMPLEMENTO, I.IDARTICULO, I.CANTIDAD
FROM V_MV_CPTEINSUMOS I INNER JOIN V_MV_CPTE V
     ON V.TC = I.TC AND V.IDCOMPROBANTE = I.IDCOMPROBANTE AND V.IDCOMPLEMENTO = I.IDCOMPLEMENTO
WHERE I.TC = 'NP' AND V.FINALIZADA = 0 AND V.ANULADA = 0 AND ISNULL(I.CANTIDADPREPARADA, 0) < I.CANTIDAD
GO

-- Batch dispatches: who controlled each batch and where it came from.
CREATE TABLE STK_DESPACHOS (
    ID int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    NroLote varchar(20) NOT NULL,
    ControladoPor varchar(50) NULL,
    Descripcion varchar(100) NULL,
    Fecha datetime NULL
)
GO
CREATE INDEX IX_STK_DESPACHOS ON STK_DESPACHOS (NroLote)
GO

-- Cash desk closures.
CREATE TABLE V_MV_CIERRECAJA (
    IDCIERRE int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    IDCAJAS smallint NOT NULL,
    FECHA datetime NOT NULL,
    USUARIO varchar(50) NULL,
    IMPORTE money NULL DEFAULT 0
)
GO
