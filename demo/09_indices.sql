-- Indexes for the lookups the program makes on a company of real size: every
-- statement finds its rows through an index (checked on the --volumen company with
-- EXPLAIN QUERY PLAN).

-- Applications by the voucher's and the origin's computed number, with the account:
-- the apply dialog's checks and counts, the invoice lookup's NOT EXISTS, the
-- pending-voucher views and the voucher and order pages.
CREATE INDEX IX_MV_APLICACION_IDCOMPROBANTE ON MV_APLICACION (TC, IDCOMPROBANTE, CUENTA)
GO
CREATE INDEX IX_MV_APLICACION_IDCOMPROBANTE_ORIGEN ON MV_APLICACION (TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA)
GO
-- Applications printed with a receipt (the receipt page).
CREATE INDEX IX_MV_APLICACION_PRINT ON MV_APLICACION (TC_PRINT, IDCOMPROBANTE_PRINT)
GO

-- Stock receipts by the invoice that settled them, and stock by article (the
-- articles' stock column).
CREATE INDEX IX_V_MV_STOCK_NROFCC ON V_MV_STOCK (NROFCC)
GO
CREATE INDEX IX_V_MV_STOCK_ARTICULO ON V_MV_STOCK (IDARTICULO, ANULADO)
GO

-- Purchase vouchers of one type by date (the pending-order list, sorted and
-- filtered by date).
CREATE INDEX IX_C_MV_CPTE_FECHA ON C_MV_CPTE (TC, FECHA)
GO
