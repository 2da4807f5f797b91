-- What the voucher layouts of the program read beyond the indexes of the other
-- scripts: the services and observations of one purchase voucher.

CREATE INDEX IX_C_MV_CPTETAREAS ON C_MV_CPTETAREAS (TC, IDCOMPROBANTE, CUENTA)
GO
CREATE INDEX IX_C_MV_CPTE_OBSERV ON C_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, CUENTA)
GO
