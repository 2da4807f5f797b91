-- Automatic mailing of vouchers: the templates of v_ma_email and the customer's
-- WhatsApp number (the fax column of the customers' view).
-- Collection receipts go at once, without showing the window; payment orders are
-- shown to the operator first; the invoice template is no longer in use.
INSERT INTO V_MA_EMAIL (Descripcion, CodigoActivador, Baja, SinConfirmacion, De, Para, Asunto, mensaje) VALUES ('Recibos de cobranza', 'CB CBCT CBFP', 0, 1, 'cobranzas@ferreteriadelcentro.com.ar', 'administracion@ferreteriadelcentro.com.ar', 'Recibo de cobranza ', 'Le enviamos adjunto el recibo de su pago. Muchas gracias.');
INSERT INTO V_MA_EMAIL (Descripcion, CodigoActivador, Baja, SinConfirmacion, De, Para, Asunto, mensaje) VALUES ('Órdenes de pago', 'PG OPG PGFP', 0, NULL, 'pagos@ferreteriadelcentro.com.ar', '', 'Orden de pago ', NULL);
INSERT INTO V_MA_EMAIL (Descripcion, CodigoActivador, Baja, SinConfirmacion, De, Para, Asunto, mensaje) VALUES ('Facturas (en desuso)', 'FC', 1, 1, 'ventas@ferreteriadelcentro.com.ar', '', 'Factura ', 'Adjuntamos su factura.');
UPDATE MA_CUENTAS SET Fax = '5493414251010' WHERE Codigo = 'CLI001';
-- Collection receipts print with our receipt layout.
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('CB-X', 'Recibo de cobranza', 'ReciboCobranza');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('CBCT-X', 'Recibo de cobranza en cuenta corriente', 'ReciboCobranza');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('CBFP-X', 'Recibo de cobranza de factura de proveedor', 'ReciboCobranza');
