-- Base data of the sample company: settings, users, period, reference tables and
-- accounts. Vouchers follow in the next script.

INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'NOMBRE', 'Ferretería Industrial del Centro S.A.', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'CUIT', '30-71234567-9', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Empresa', 'CONDIVA', '1', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Contabilidad', 'PERIODO', '2024', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('General', 'TOP_DEFAULT', '1000', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Contabilidad', 'DIGITOS_CAPITULO', '1', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Contabilidad', 'DIGITOS_SUBCAPITULO', '1', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Contabilidad', 'DIGITOS_RUBRO', '1', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Contabilidad', 'DIGITOS_SUBRUBRO', '2', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Contabilidad', 'DIGITOS_CUENTA', '2', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Contabilidad', 'DIGITOS_SUBCUENTA', '3', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Contabilidad', 'CUENTADESCUENTOSOBTENIDOS', '4210102', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('General', 'CANTIDADDECIMALES', '2', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Articulos', 'NOM_PCLASE1', 'Mayorista', 0, '');
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('Articulos', 'NOM_PCLASE2', 'Minorista', 0, '');

INSERT INTO TA_USUARIOS (NOMBRE, NOMBRECOMPLETO, CLAVE, Administrador, UNegocio, verproforma, email_usuario) VALUES ('admin', 'Administrador del sistema', '', 1, '   1', 0, 'sistemas@ferreteriadelcentro.com.ar');
INSERT INTO TA_USUARIOS (NOMBRE, NOMBRECOMPLETO, CLAVE, Administrador, UNegocio, verproforma, email_usuario) VALUES ('sa', 'Inicio de sesión del servidor', '', 1, '   1', 0, 'sistemas@ferreteriadelcentro.com.ar');
INSERT INTO TA_USUARIOS (NOMBRE, NOMBRECOMPLETO, CLAVE, Administrador, UNegocio, verproforma, email_usuario) VALUES ('operador', 'María José Gutiérrez', '', 0, '   1', 0, 'compras@ferreteriadelcentro.com.ar');

INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('CPR010', 'SHELL KALDORINE', 'Facturación de OC pendientes');
INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('CPR020', 'SHELL COMPRAS', 'Órdenes de compra');
INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('operador', 'CPR010');
INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('operador', 'CPR020');

INSERT INTO MV_EJERCICIOS (PERIODO, DESCRIPCION, [FECHA DESDE], [FECHA HASTA], CERRADO) VALUES ('2023', 'Ejercicio 2023', '01/01/2023', '31/12/2023', 1);
INSERT INTO MV_EJERCICIOS (PERIODO, DESCRIPCION, [FECHA DESDE], [FECHA HASTA], CERRADO) VALUES ('2024', 'Ejercicio 2024', '01/01/2024', '31/12/2024', 0);

INSERT INTO TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION, PDV, USAEFC) VALUES ('   1', 'Casa Central', '0001', 0);
INSERT INTO TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION, PDV, USAEFC) VALUES ('   2', 'Sucursal Córdoba', '0002', 0);

INSERT INTO TA_CONDIVA (CODIGO, DESCRIPCION) VALUES ('1', 'Responsable Inscripto');
INSERT INTO TA_CONDIVA (CODIGO, DESCRIPCION) VALUES ('4', 'Exento');
INSERT INTO TA_CONDIVA (CODIGO, DESCRIPCION) VALUES ('5', 'Consumidor Final');
INSERT INTO TA_CONDIVA (CODIGO, DESCRIPCION) VALUES ('6', 'Responsable Monotributo');

INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('OC', 'Orden de Compra', 'Compras');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('FCC', 'Factura de Compra', 'Compras');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('NCC', 'Nota de Crédito de Compra', 'Compras');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('NDC', 'Nota de Débito de Compra', 'Compras');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('RMC', 'Remito de Compra', 'Compras');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('IR', 'Informe de Recepción', 'Stock');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('FC', 'Factura de Venta', 'Ventas');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('NC', 'Nota de Crédito', 'Ventas');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('ND', 'Nota de Débito', 'Ventas');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('RM', 'Remito', 'Ventas');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('NP', 'Nota de Pedido', 'Ventas');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('CB', 'Recibo de Cobranza', 'Tesoreria');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('PG', 'Orden de Pago', 'Tesoreria');
INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('NCPE', 'Asiento Manual', 'Contabilidad');

INSERT INTO TA_CUENTASIVA (CB_RETIVA, CB_RETGAN, CB_RETIB, CB_DESCUENTO, PG_RETIVA, PG_RETGAN, PG_RETIB, PG_DESCUENTO, CFI_RETPERC, CFI_RETIGAN, CFI_RETIBTOS) VALUES ('1150101', '1150102', '1150103', '4210101', '2140101', '2140102', '2140103', '4210102', '1150101', '1150102', '1150103');

INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION, SIMBOLO, COTIZACION) VALUES ('1', 'Pesos', '$', 1);
INSERT INTO TA_MONEDAS (CODIGO, DESCRIPCION, SIMBOLO, COTIZACION) VALUES ('2', 'Dólares', 'U$S', 850.5);

INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('ADM', 'Administración');
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('VTA', 'Ventas');
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('DEP', 'Depósito');
INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES ('1', 'IVA Compras');
INSERT INTO MA_POSICIONES (IDPOSICION, DESCRIPCION) VALUES ('2', 'IVA Ventas');

INSERT INTO TA_DEPOSITO (IDDEPOSITO, DESCRIPCION, UNIDADNEGOCIO, Confidencial) VALUES ('01', 'Depósito Central', '   1', 0);
INSERT INTO TA_DEPOSITO (IDDEPOSITO, DESCRIPCION, UNIDADNEGOCIO, Confidencial) VALUES ('02', 'Depósito Córdoba', '   2', 0);
INSERT INTO TA_DEPOSITO (IDDEPOSITO, DESCRIPCION, UNIDADNEGOCIO, Confidencial) VALUES ('99', 'Mercadería en consignación', '   1', 1);
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('01', 'Ferretería');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('0101', 'Bulonería');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('0102', 'Herramientas de mano');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('02', 'Construcción');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('0201', 'Caños y accesorios');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('03', 'Pinturería');
INSERT INTO TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('04', 'Electricidad');
INSERT INTO TA_CAJAS (IDCAJAS, DESCRIPCION, CUENTA, Confidencial) VALUES (1, 'Caja mostrador', '1110101', 0);
INSERT INTO TA_CAJAS (IDCAJAS, DESCRIPCION, CUENTA, Confidencial) VALUES (2, 'Caja tesorería', '1110102', 1);
INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES ('011', 'Banco de la Nación Argentina');
INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES ('007', 'Banco de Galicia');
INSERT INTO TA_VENDEDORES (IDVENDEDOR, NOMBRE, COMISION) VALUES ('01', 'Carlos Domínguez', 3);
INSERT INTO TA_VENDEDORES (IDVENDEDOR, NOMBRE, COMISION) VALUES ('02', 'Lucía Fernández', 3);
INSERT INTO TA_CPRA_VTA (CODIGO, DESCRIPCION, DIAS) VALUES ('01', 'Contado', 0);
INSERT INTO TA_CPRA_VTA (CODIGO, DESCRIPCION, DIAS) VALUES ('02', 'Cuenta corriente 30 días', 30);
INSERT INTO TA_CPRA_VTA (CODIGO, DESCRIPCION, DIAS) VALUES ('03', 'Cuenta corriente 60 días', 60);
INSERT INTO TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('UN', 'Unidad');
INSERT INTO TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('CJ', 'Caja');
INSERT INTO TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('LT', 'Litro');
INSERT INTO TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('MT', 'Metro');
INSERT INTO TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('10', 'Mercadería de reventa');
INSERT INTO TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('20', 'Insumos');
INSERT INTO TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('P', 'Producto');
INSERT INTO TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('S', 'Servicio');
INSERT INTO TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('01', 'Recepción de mercadería');
INSERT INTO TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('02', 'Ajuste de inventario');
INSERT INTO TA_CATEGORIA (IDCATEGORIA, DESCRIPCION) VALUES ('A', 'Alta rotación');
INSERT INTO TA_CATEGORIA (IDCATEGORIA, DESCRIPCION) VALUES ('B', 'Baja rotación');
INSERT INTO TA_TECNICOS (IDTECNICO, NOMBRE) VALUES ('01', 'Raúl Benítez');
INSERT INTO TA_TAREASTALLER (IDTAREA, DESCRIPCION, VALORHORA) VALUES ('CORTE', 'Corte de caño a medida', 4500);
INSERT INTO TA_TAREASTALLER (IDTAREA, DESCRIPCION, VALORHORA) VALUES ('ROSCA', 'Roscado de caño', 5200);

INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, IDRUBRO, IDTIPO, CODIGOBARRA, COSTO, PRECIOVENTA, ALICIVA, PRECIO1, PRECIO2, PUNTOPEDIDO) VALUES ('TOR-M8X40', 'Tornillo hexagonal M8 x 40 mm (caja x 100)', 'CJ', '0101', '10', 'P', '7790001000017', 8500, 12900, 21, 11610, 12900, 5);
INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, IDRUBRO, IDTIPO, CODIGOBARRA, COSTO, PRECIOVENTA, ALICIVA, PRECIO1, PRECIO2, PUNTOPEDIDO) VALUES ('LLAVE-FR-13', 'Llave fija 13 mm cromo vanadio', 'UN', '0102', '10', 'P', '7790001000024', 6200, 9800, 21, 8820, 9800, 5);
INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, IDRUBRO, IDTIPO, CODIGOBARRA, COSTO, PRECIOVENTA, ALICIVA, PRECIO1, PRECIO2, PUNTOPEDIDO) VALUES ('CANO-PVC-110', 'Caño PVC 110 mm x 4 m', 'UN', '0201', '10', 'P', '7790001000031', 15400, 23500, 21, 21150, 23500, 5);
INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, IDRUBRO, IDTIPO, CODIGOBARRA, COSTO, PRECIOVENTA, ALICIVA, PRECIO1, PRECIO2, PUNTOPEDIDO) VALUES ('PINT-LAT-20', 'Pintura látex interior blanco 20 l', 'UN', '03', '10', 'P', '7790001000048', 42000, 61500, 21, 55350, 61500, 5);
INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, IDRUBRO, IDTIPO, CODIGOBARRA, COSTO, PRECIOVENTA, ALICIVA, PRECIO1, PRECIO2, PUNTOPEDIDO) VALUES ('CABLE-2.5', 'Cable unipolar 2,5 mm² x 100 m', 'UN', '04', '10', 'P', '7790001000055', 38000, 55900, 21, 50310, 55900, 5);
INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, IDRUBRO, IDTIPO, CODIGOBARRA, COSTO, PRECIOVENTA, ALICIVA, PRECIO1, PRECIO2, PUNTOPEDIDO) VALUES ('GUANTE-VAQ', 'Guantes de vaqueta (par)', 'UN', '0102', '20', 'P', '7790001000062', 2100, 3600, 21, 3240, 3600, 5);

-- Chart of accounts.
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('1', 'ACTIVO', 'G', 1, 0);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, TipoVista, MedioDePago) VALUES ('1110101', 'Caja mostrador', 'G', 0, 1, 'CJ', 'EF');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, TipoVista, MedioDePago, Confidencial) VALUES ('1110102', 'Caja tesorería', 'G', 0, 1, 'CJ', 'EF', 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Titulo, Imputable, TipoVista, MedioDePago) VALUES ('1110201', 'Banco Nación cuenta corriente', 'BNA', 'G', 0, 1, 'BC', 'CH');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, TipoVista, MedioDePago) VALUES ('1110301', 'Valores a depositar', 'G', 0, 1, 'VA', 'CH');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('1130101', 'Mercaderías', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('1140101', 'IVA crédito fiscal', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, MedioDePago) VALUES ('1150101', 'Retenciones de IVA sufridas', 'G', 0, 1, 'RI');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, MedioDePago) VALUES ('1150102', 'Retenciones de Ganancias sufridas', 'G', 0, 1, 'RG');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, MedioDePago) VALUES ('1150103', 'Retenciones de Ingresos Brutos sufridas', 'G', 0, 1, 'RB');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('2', 'PASIVO', 'G', 1, 0);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('2110101', 'Proveedores', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('2130101', 'IVA débito fiscal', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('2140101', 'Retenciones de IVA a depositar', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('2140102', 'Retenciones de Ganancias a depositar', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('2140103', 'Retenciones de Ingresos Brutos a depositar', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('4110101', 'Ventas', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('4210101', 'Descuentos otorgados', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable) VALUES ('4210102', 'Descuentos obtenidos', 'G', 0, 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, Confidencial) VALUES ('5210101', 'Sueldos y jornales', 'G', 0, 1, 1);

-- Suppliers.
INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Cuit, CondicionIva, Domicilio, Localidad, CodigoPostal, Telefono) VALUES ('PROV001', 'Distribuidora del Sur S.A.', 'DSUR', 'P', '30-70811223-4', 1, 'Av. Belgrano 1450', 'Bahía Blanca', '8000', '0291 455-1200');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Cuit, CondicionIva, Domicilio, Localidad, CodigoPostal, Telefono) VALUES ('PROV002', 'O''Brien Hnos.', 'OBRIEN', 'P', '30-65432109-8', 1, 'Calle 12 Nº 845', 'La Plata', '1900', '0221 421-7788');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Cuit, CondicionIva, Domicilio, Localidad, CodigoPostal, Telefono) VALUES ('PROV003', 'Aceros Patagónicos S.R.L.', 'ACPAT', 'P', '30-71098765-2', 1, 'Ruta 22 km 1205', 'Neuquén', '8300', '0299 447-3030');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Cuit, CondicionIva, Domicilio, Localidad, CodigoPostal, Telefono) VALUES ('PROV004', 'Pinturerías Núñez', 'NUNEZ', 'P', '20-23456789-1', 6, 'Av. Colón 2210', 'Córdoba', '5000', '0351 422-9090');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Cuit, CondicionIva, Domicilio, Localidad, CodigoPostal, Telefono, Dada_De_Baja) VALUES ('PROV005', 'Sanitarios Litoral S.A.', 'SANLIT', 'P', '30-69988776-5', 1, 'Bv. Gálvez 1820', 'Santa Fe', '3000', '0342 455-6677', 1);

-- Customers.
INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Cuit, CondicionIva, Domicilio, Localidad, CodigoPostal, Telefono) VALUES ('CLI001', 'Constructora Belgrano S.A.', 'CBELG', 'C', '30-70123456-7', 1, 'San Martín 350', 'Rosario', '2000', '0341 425-1010');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Cuit, CondicionIva, Domicilio, Localidad, CodigoPostal, Telefono) VALUES ('CLI002', 'Juan Pérez', 'JPEREZ', 'C', '20-28765432-1', 5, 'Mitre 77', 'Villa María', '5900', '0353 452-3344');

INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, MAIL, CELULAR) VALUES ('PROV001', 'Roberto Sánchez', 'ventas@distrisur.com.ar', '291 15 456-7890');
INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, MAIL, CELULAR) VALUES ('PROV002', 'Patricio O''Brien', 'pedidos@obrienhnos.com.ar', '221 15 612-3344');
INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, MAIL, CELULAR) VALUES ('PROV003', 'Ana Ibáñez', 'administracion@acerospatagonicos.com.ar', '299 15 500-1122');
INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, MAIL, CELULAR) VALUES ('CLI001', 'Ing. Marcelo Ruiz', 'compras@constructorabelgrano.com.ar', '341 15 600-7788');

INSERT INTO MA_CONTACTOS (Codigo, Razon_Social, Nombre_y_Apellido, Domicilio, Localidad, Telefono, EMail, CuentaRel, MailPGCB, MailOT, MailOC) VALUES ('PROV001', 'Distribuidora del Sur S.A.', 'Roberto Sánchez', 'Av. Belgrano 1450', 'Bahía Blanca', '0291 455-1200', 'rsanchez@distrisur.com.ar', 'PROV001', 1, 0, 1);
INSERT INTO MA_CONTACTOS (Codigo, Razon_Social, Nombre_y_Apellido, Domicilio, Localidad, Telefono, EMail, CuentaRel, MailPGCB, MailOT, MailOC) VALUES ('PROV002', 'O''Brien Hnos.', 'Patricio O''Brien', 'Calle 12 Nº 845', 'La Plata', '0221 421-7788', 'patricio@obrienhnos.com.ar', 'PROV002', 1, 0, 1);
INSERT INTO MA_CONTACTOS (Codigo, Razon_Social, Nombre_y_Apellido, Domicilio, Localidad, Telefono, EMail, CuentaRel, MailPGCB, MailOT, MailOC) VALUES ('CLI001', 'Constructora Belgrano S.A.', 'Ing. Marcelo Ruiz', 'San Martín 350', 'Rosario', '0341 425-1010', 'mruiz@constructorabelgrano.com.ar', 'CLI001', 1, 1, 0);

INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('OC', 'Orden de compra', 'OC.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('FC-A', 'Factura A', 'FC-A.rpt');
INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('IR-OC', 'Informe de recepción', 'IR-OC.rpt');
INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, DestinoDefault) VALUES ('OC', 'A', NULL, 'Impresora compras', 1, 0, 'Impresora');
INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, CantLineas, DestinoDefault) VALUES ('FC', 'A', NULL, 'Impresora facturación', 2, 24, 'Selectivo');
INSERT INTO TA_CLASIFICACIONES (CODIGO, DESCRIPCION, Color) VALUES ('A', 'Cliente preferencial', 255);
INSERT INTO TA_CLASIFICACIONES (CODIGO, DESCRIPCION, Color) VALUES ('B', 'Cliente habitual', 65280);
INSERT INTO TA_CLASIFICACIONES (CODIGO, DESCRIPCION, Color) VALUES ('C', 'Sin clasificar', NULL);
INSERT INTO V_MA_EMAIL (Descripcion, CodigoActivador, Baja, SinConfirmacion, De, Para, Asunto, mensaje) VALUES ('Envío de órdenes de compra', 'OC', 0, 0, 'compras@ferreteriadelcentro.com.ar', '', 'Orden de compra', 'Adjuntamos nuestra orden de compra. Saludos cordiales.');
INSERT INTO TA_COTIZACION (FECHA_HORA, IDMONEDA, COTIZACION, USUARIO) VALUES ('01/03/2024 09:00:00', '2', 850.5, 'sa');
INSERT INTO STK_DESPACHOS (NroLote, ControladoPor, Descripcion, Fecha) VALUES ('L2402-07', 'Jorge Medina', 'Despacho de importación 24001IC04000123X', '07/02/2024');
INSERT INTO V_MV_CIERRECAJA (IDCAJAS, FECHA, USUARIO, IMPORTE) VALUES (1, '14/03/2024', 'operador', 140000);
