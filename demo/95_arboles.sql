-- Coded tables that the tree lookups show as hierarchies: further family levels
-- (with a level left out: 040201 exists without 0402), cost centres nested by
-- code prefix and tax positions with sub-positions.

INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('010101', 'Tornillos');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('010102', 'Tuercas y arandelas');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('01010101', 'Tornillos autoperforantes');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('0401', 'Cables y conductores');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('040201', 'Tomacorrientes');

INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('ADM01', 'Administración - Contaduría');
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('ADM02', 'Administración - Personal');
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('VTA01', 'Ventas mostrador');
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('VTA02', 'Ventas mayoristas');
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('VTA0201', 'Mayoristas del interior');

INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES ('11', 'IVA Compras - Responsable Inscripto');
INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES ('12', 'IVA Compras - Monotributo');
INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES ('21', 'IVA Ventas - Consumidor Final');
INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES ('3', 'Percepciones');
INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES ('31', 'Percepción de Ingresos Brutos');
