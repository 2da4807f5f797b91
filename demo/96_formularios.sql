-- What the sample company needs to print its vouchers through the program's own
-- layouts: the company's address and tax data for the report headings, the
-- electronic-invoice settings, and the layout and print-setting rows that name the
-- layouts built into the program (reportes/).

INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'CALLE', 'Bv. Oroño', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'NUMERO', '1450', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'LOCALIDAD', 'Rosario', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'CPOSTAL', '2000', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'PROVINCIA', 'Santa Fe', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'TELEFONO', '0341 440-2020', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'NROINGRESOSBRUTOS', '021-123456-7', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'INICIOACTIVIDADES', '01/03/' + '2010', 0, '');

-- The dates above and below are written in two pieces so that they stay texts (the
-- loader stores a date-shaped literal in its ISO form).

-- Electronic invoices: one copy, the QR block from March 2021, the layouts of the
-- "efactura" folder (e<name>.RPT and e<name>_SINQR.RPT; the program's own are used
-- when the folder lacks them). Payment orders print the values handed over.
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Impresion', 'copias_efactura', '1', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Impresion', 'FechaInicioeFacQR', '01/03/' + '2021', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Impresion', 'RUTA_FORMULARIOS_EFACTURA', 'efactura\', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Impresion', 'ImpresionPagosConSubReporte', 'SI', 0, '');

-- Sales vouchers of every letter print with the generic voucher layout; payment
-- orders (and the settlement of payments, which falls back on this row) with the
-- payment-order layout. Purchase vouchers find "CpteCompras", stock vouchers "STK5"
-- and the receipt of goods "IR-OC" by their own names.
UPDATE TA_REPORTES SET Archivo = 'Comprobante.rpt' WHERE NOMBRE = 'FC-A';
UPDATE TA_REPORTES SET Archivo = 'CpteCompras.rpt' WHERE NOMBRE = 'OC';
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('FC-B', 'Factura B', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('NC-A', 'Nota de crédito A', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('NC-B', 'Nota de crédito B', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('ND-A', 'Nota de débito A', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('RM-X', 'Remito', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('NP-X', 'Nota de pedido', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('OT-X', 'Orden de trabajo', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('OPG-X', 'Orden de pago', 'LiqOPG.rpt');

-- Invoices of letter A are shown on the screen by default, two copies.
UPDATE TA_CONFIG_IMP_CPTE SET DestinoDefault = 'Pantalla' WHERE TC = 'FC' AND LETRA = 'A' AND USUARIO IS NULL;

-- Budgets, proforma invoices and the table order's consumption report print with the
-- generic voucher layout too; the table order's tickets (COMANDA, COMANDA_COCINA,
-- COMANDA_BAR, COMANDA_BAR2) find the program's ticket layouts by their own names.
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('PR-X', 'Presupuesto', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('FP-X', 'Factura proforma', 'Comprobante.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('ParteConsumoPE', 'Parte de consumo de mesa', 'Comprobante.rpt');

-- The table order and its kitchen and bar tickets: one copy, shown on the screen (a
-- site with a ticket printer sets "Comandera" here).
INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, DestinoDefault) VALUES ('PE', 'X', NULL, '', 1, 0, 'Pantalla');
INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, DestinoDefault) VALUES ('PECO', 'X', NULL, '', 1, 0, 'Pantalla');
INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, DestinoDefault) VALUES ('PEBA', 'X', NULL, '', 1, 0, 'Pantalla');
INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, DestinoDefault) VALUES ('PEBR', 'X', NULL, '', 1, 0, 'Pantalla');

-- The names of the voucher types whose documents carry the type's name as their
-- title (the receipts and payment orders print their own).
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('OT', 'Orden de Trabajo', 'Ventas');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('PR', 'Presupuesto', 'Ventas');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('FP', 'Factura Proforma', 'Ventas');
