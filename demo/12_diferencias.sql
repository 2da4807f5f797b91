-- The entry-differences listing reads the first lines of manual entries (NCPE) not yet
-- reconciled, newest first, straight from this index.
CREATE INDEX IX_MV_ASIENTOS_DIFERENCIAS ON MV_ASIENTOS (TC, CONCILIADO, SECUENCIA, FECHA)
GO
