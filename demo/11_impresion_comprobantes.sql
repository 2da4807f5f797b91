-- What the voucher print-data builder reads and writes, beyond the tables of
-- 04_comprobantes.sql and 07_impresion.sql: the indexes that let it find one
-- voucher's observations, tasks and diary entries, and one voucher's QR row.

CREATE INDEX IX_V_MV_CPTE_OBSERV ON V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO)
GO
CREATE INDEX IX_V_MV_CPTETAREAS ON V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO)
GO
CREATE INDEX IX_V_MV_DIARIOS ON V_MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO)
GO
CREATE INDEX IX_AUX_MV_CPTEQR ON AUX_MV_CPTEQR (TC, IdComprobante)
GO
