-- Balances of the documents that receipts and payment orders settle: per account and
-- origin document, the document's total (sales or purchase voucher) less everything
-- applied to it. Documents that no voucher table holds have no balance row.
-- One row per document without GROUP BY (the first application row stands for the
-- document), so that a lookup of one document reads only that document's rows.

CREATE VIEW VE_SALDOAPLICACION AS
SELECT A.CUENTA, A.TCO_ORIGEN, A.SUCURSAL_ORIGEN, A.NUMERO_ORIGEN, A.LETRA_ORIGEN,
       ISNULL(V.IMPORTE, C.IMPORTE)
       - (SELECT SUM(ISNULL(X.IMPORTE, 0)) FROM MV_APLICACION X
          WHERE X.TCO_ORIGEN = A.TCO_ORIGEN AND X.IDCOMPROBANTE_ORIGEN = A.IDCOMPROBANTE_ORIGEN
                AND X.CUENTA = A.CUENTA) AS SALDO
FROM MV_APLICACION A
     LEFT OUTER JOIN V_MV_CPTE V
          ON V.TC = A.TCO_ORIGEN AND V.IDCOMPROBANTE = A.IDCOMPROBANTE_ORIGEN AND V.IDCOMPLEMENTO = 0
     LEFT OUTER JOIN C_MV_CPTE C
          ON C.TC = A.TCO_ORIGEN AND C.IDCOMPROBANTE = A.IDCOMPROBANTE_ORIGEN AND C.IDCOMPLEMENTO = 0
             AND C.CUENTA = A.CUENTA
WHERE (V.ID IS NOT NULL OR C.ID IS NOT NULL)
  AND A.ID = (SELECT MIN(Y.ID) FROM MV_APLICACION Y
              WHERE Y.TCO_ORIGEN = A.TCO_ORIGEN AND Y.IDCOMPROBANTE_ORIGEN = A.IDCOMPROBANTE_ORIGEN
                    AND Y.CUENTA = A.CUENTA)
GO
