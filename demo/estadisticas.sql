-- The suite's statistics database (QV_ESTADISTICAS): its settings table.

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

INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('BaseDeDatos', 'TIMEOUT', '360', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('FTP', 'FTP_CODIGOCTA', 'C04127', 0, '');
