"""A local SMTP server for the mail tests (aiosmtpd): plain, STARTTLS with AUTH, or
implicit TLS. Each accepted message is written as one JSON line to the output file:
the session (client address and port), whether the session was encrypted, the login,
the envelope, the message as received, its longest line and its headers as a strict
reader (Python's email package, policy strict) understands them, with the defects
it found in them. With --mudo the server stops answering: at the envelope's sender
("mail") or recipient ("rcpt"), after the message's data ("datos": the message is
written, the answer never comes) or at the goodbye ("quit"); each time it goes silent
so it writes the line "MUDO" to its standard output."""
import argparse
import asyncio
import email
import email.policy
import json
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--puerto", type=int, required=True)
    p.add_argument("--modo", choices=["plano", "starttls", "implicito"], required=True)
    p.add_argument("--certificado")
    p.add_argument("--clave-privada")
    p.add_argument("--usuario", default="")
    p.add_argument("--clave", default="")
    p.add_argument("--salida", required=True)
    p.add_argument("--rechazar", action="append", default=[])
    p.add_argument("--mudo", choices=["mail", "rcpt", "datos", "quit"])
    a = p.parse_args()

    salida = open(a.salida, "a", encoding="utf-8")

    def escribir(d):
        salida.write(json.dumps(d) + "\n")
        salida.flush()

    async def callar():
        print("MUDO", flush=True)
        await asyncio.sleep(3600)

    class Registro:
        async def handle_MAIL(self, server, session, envelope, address, mail_options):
            if a.mudo == "mail":
                await callar()
            envelope.mail_from = address
            envelope.mail_options.extend(mail_options)
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if a.mudo == "rcpt":
                await callar()
            if address in a.rechazar:
                return "550 5.1.1 Destinatario inexistente"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            cifrada = server.transport.get_extra_info("ssl_object") is not None or bool(session.ssl)
            mensaje = email.message_from_bytes(envelope.original_content or envelope.content,
                                               policy=email.policy.strict)
            defectos = []

            def cabecera(nombre):
                h = mensaje[nombre]
                if h is not None:
                    defectos.extend("%s: %s" % (nombre, d) for d in h.defects)
                return h

            def buzones(nombre):
                h = cabecera(nombre)
                if h is None:
                    return []
                return [[d.display_name, d.addr_spec] for d in h.addresses]

            escribir({
                "lineaMasLarga": max(len(l) for l in envelope.content.split(b"\r\n")),
                "cabeceras": {"from": buzones("From"), "replyTo": buzones("Reply-To"), "to": buzones("To"),
                              "subject": str(cabecera("Subject") or ""),
                              "adjuntos": [p.get_filename() for p in mensaje.iter_attachments()],
                              "defectos": defectos},
                "sesion": "%s:%s" % (session.peer[0], session.peer[1]),
                "tls": cifrada,
                "login": str(session.auth_data or "") if session.authenticated else "",
                "de": envelope.mail_from,
                "para": envelope.rcpt_tos,
                "datos": envelope.content.decode("utf-8", "replace"),
            })
            if a.mudo == "datos":
                await callar()
            return "250 Message accepted for delivery"

        async def handle_QUIT(self, server, session, envelope):
            if a.mudo == "quit":
                await callar()
            return "221 Bye"

    def autenticar(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            if auth_data.login.decode() == a.usuario and auth_data.password.decode() == a.clave:
                return AuthResult(success=True, auth_data=auth_data.login.decode())
        return AuthResult(success=False, handled=False)

    contexto = None
    if a.modo != "plano":
        contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER if a.modo == "starttls" else ssl.PROTOCOL_TLS)
        contexto.load_cert_chain(a.certificado, a.clave_privada)

    opciones = dict(hostname="127.0.0.1", port=a.puerto, authenticator=autenticar,
                    auth_require_tls=(a.modo == "starttls"), auth_required=bool(a.usuario))
    if a.modo == "starttls":
        opciones.update(tls_context=contexto, require_starttls=True)
    if a.modo == "implicito":
        opciones.update(ssl_context=contexto)
    c = Controller(Registro(), **opciones)
    c.start()
    print("LISTO", flush=True)
    try:
        while True:
            time.sleep(1)
    except KeyboardInterrupt:
        pass
    c.stop()


if __name__ == "__main__":
    main()
