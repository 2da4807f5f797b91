-- Mail: the sending account of the operator (provider "Otro" through the company's
-- own server) and the port setting. No password and no real mailbox: the password
-- comes from configuration only.
UPDATE TA_USUARIOS SET eMail_Server = 'Otro', email_ServerOtro = 'smtp.ferreteriadelcentro.com.ar', email_De = 'compras@ferreteriadelcentro.com.ar' WHERE NOMBRE = 'operador';
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('DATOS', 'EMAIL_PUERTO', '25', 0, '');
