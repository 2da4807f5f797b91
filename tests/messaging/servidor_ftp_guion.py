#!/usr/bin/env python3
"""An FTP server on 127.0.0.1 that misbehaves on purpose, for the tests: it stalls or
drops a transfer half way, serves a listing given to it (hostile names, DOS form, a
listing of many entries), does not know MLSD, never answers QUIT ("mudo-quit"), or
answers SIZE with a size other than the one it sends ("size-menor", "size-mayor").
Files are held in memory, under their names' bytes; a file of n bytes holds the bytes
(i * 7 + 3) % 256. Each time it goes silent on purpose it writes the line "MUDO" to its
standard output; with --registro every command it receives is written, one per line,
to that file, and with --lineas every command line as it came (its bytes).

"pausa-bajada" sends half of a file, "pausa-subida" reads the first MiB of an upload
(--pausa-en BYTES: that many; BYTES,BYTES,...: the first upload that reaches the first
count pauses there, the next one at the next count, and so on, and once the counts are
used up no upload pauses); then each writes "PAUSA" and waits for a line on its
standard input before it goes on (an upload of some size it has read whole writes "RECIBIDO").
With --sin-borrar every DELE is refused ("550"); "estanca-dele" answers no DELE.

An upload is written into the file as it comes, as a disk server does. "corta-subida"
reads the first MiB of an upload, answers "451" and closes the data connection;
"corta-subida-tarde" closes it first and answers "451" 0.3 s later; "corta-subida-muda"
closes it and answers nothing (the control connection stays open); "rechaza-subida"
reads an upload whole and answers "451" (keeping what came); "rechaza-rnto" refuses
every rename. RNFR, RNTO and DELE work on the files held. "corta-bajada-rst" sends half
of a file, answers "426" and resets the data connection.

"rechaza-stor" refuses every STOR ("553 Could not create file."). With --inactividad
SECONDS, a control connection that sends no command for that long is answered "421
Control connection timed out." and closed, and the server writes "CERRADA".

With --sin-epsv, EPSV is answered "500 no EPSV" (PASV works); "cae-en-pasv" and
"cae-en-stor" close the control connection, unanswered, at PASV or at STOR; "pasv-malo"
answers PASV with a "227" without an address; "finge-rnto" answers RNFR "350" and RNTO
"250" and renames nothing; "sin-size" does not know SIZE. --trunca N keeps, of each of the
first N uploads, only its first 29/30 (answering "226" all the same); --sin-provisional
refuses ("553") a STOR of a client's temporary name (".kal-", "kal-"); --antes VERB sends
"200 Unsolicited." before its answer to the first VERB it gets; --cierra-en VERB answers
the first VERB it gets with "421 Too many connections." and closes the connection. These
leave an empty file alone (a client's test of whether the server renames; so does
"finge-rnto"), and a STOR gets its turn once its data came, before its "226" (or in its
place).

  servidor_ftp_guion.py PORT [--modo normal|estanca-bajada|estanca-subida|corta-bajada|estanca-listado|
                                     mudo-quit|size-menor|size-mayor|pausa-bajada|pausa-subida|
                                     corta-subida|corta-subida-tarde|corta-subida-muda|rechaza-subida|
                                     rechaza-rnto|corta-bajada-rst|cae-en-pasv|cae-en-stor|pasv-malo|
                                     estanca-dele|rechaza-stor|finge-rnto|sin-size] [--inactividad SECONDS]
                             [--pausa-en BYTES] [--sin-epsv]
                             [--archivo NAME:SIZE ...] [--archivo-hex HEXNAME:SIZE ...]
                             [--listado FILE] [--mlsd FILE]
                             [--sin-mlsd] [--generar N] [--registro FILE] [--lineas FILE] [--sin-borrar]
                             [--trunca N] [--sin-provisional] [--antes VERB ...] [--cierra-en VERB ...]
"""
import argparse
import os
import re
import socket
import struct
import sys
import threading
import time


_CICLO = bytes((i * 7 + 3) % 256 for i in range(256))


def contenido(n):
    return (_CICLO * (n // 256 + 1))[:n]


class Estado:
    def __init__(self, a):
        self.modo = a.modo
        self.archivos = {}
        for par in a.archivo or []:
            nombre, tam = par.rsplit(":", 1)
            self.archivos[nombre.encode("utf-8", "surrogateescape")] = contenido(int(tam))
        for par in a.archivo_hex or []:
            nombre, tam = par.rsplit(":", 1)
            self.archivos[bytes.fromhex(nombre)] = contenido(int(tam))
        self.listado = None
        self.mlsd = None
        if a.listado:
            with open(a.listado, "rb") as f:
                self.listado = f.read()
        if a.mlsd:
            with open(a.mlsd, "rb") as f:
                self.mlsd = f.read()
        if a.generar:
            lineas_list, lineas_mlsd = [], []
            for i in range(a.generar):
                n = "archivo%06d.pdf" % i
                lineas_list.append("-rw-r--r--    1 ftp      ftp          %d Mar 15 10:30 %s\r\n" % (1000 + i, n))
                lineas_mlsd.append("type=file;size=%d;modify=20240315103000; %s\r\n" % (1000 + i, n))
            self.listado = "".join(lineas_list).encode()
            self.mlsd = "".join(lineas_mlsd).encode()
        self.sin_mlsd = a.sin_mlsd or (self.listado is not None and self.mlsd is None)
        self.pausas = [int(p) for p in str(a.pausa_en).split(",")]
        self.sin_epsv = a.sin_epsv
        self.sin_borrar = a.sin_borrar
        self.inactividad = a.inactividad
        self.registro = open(a.registro, "a", encoding="utf-8") if a.registro else None
        self.lineas = open(a.lineas, "ab") if a.lineas else None
        self.trunca = a.trunca
        self.sin_provisional = a.sin_provisional
        self.antes = set(v.upper() for v in a.antes or [])
        self.cierra_en = set(v.upper() for v in a.cierra_en or [])
        self.cerrojo = threading.Lock()

    def una_vez(self, conjunto, orden):
        """Whether `orden` is in `conjunto` (taken out: once only)."""
        with self.cerrojo:
            if orden in conjunto:
                conjunto.discard(orden)
                return True
            return False

    def registrar(self, orden, linea):
        with self.cerrojo:
            if self.registro:
                self.registro.write(orden + "\n")
                self.registro.flush()
            if self.lineas:
                self.lineas.write(linea + b"\n")
                self.lineas.flush()


def mudo():
    print("MUDO", flush=True)


def pausa():
    print("PAUSA", flush=True)
    sys.stdin.readline()


def cortar(d):
    """Closes a data connection with a reset, whatever it still holds."""
    d.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    d.close()


def nombre_de(arg):
    return arg.rsplit(b"/", 1)[-1]


class Sesion(threading.Thread):
    def __init__(self, conexion, estado):
        super().__init__(daemon=True)
        self.c = conexion
        self.e = estado
        self.pasivo = None
        self.dir = b"/"
        self.renombrar = None

    def responder(self, texto):
        if isinstance(texto, str):
            texto = texto.encode()
        self.c.sendall(texto + b"\r\n")

    def datos(self):
        if self.pasivo is None:
            return None
        self.pasivo.settimeout(20)
        d, _ = self.pasivo.accept()
        self.pasivo.close()
        self.pasivo = None
        return d

    def pasivo_nuevo(self, recepcion_chica=False):
        if self.pasivo is not None:
            self.pasivo.close()
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if recepcion_chica:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.bind(("127.0.0.1", 0))
        s.listen(1)
        self.pasivo = s
        return s.getsockname()[1]

    def enviar_listado(self, texto):
        self.responder("150 Here comes the directory listing.")
        d = self.datos()
        if self.e.modo == "estanca-listado":
            mudo()
            while True:  # sends nothing
                time.sleep(1)
        d.sendall(texto)
        d.close()
        self.responder("226 Directory send OK.")

    def run(self):
        try:
            self.responder("220 servidor de pruebas")
            if self.e.inactividad > 0:
                self.c.settimeout(self.e.inactividad)
            f = self.c.makefile("rb")
            while True:
                try:
                    linea = f.readline()
                except socket.timeout:
                    self.responder("421 Control connection timed out.")
                    print("CERRADA", flush=True)
                    return
                if not linea:
                    return
                linea = linea.rstrip(b"\r\n")
                orden, _, arg = linea.partition(b" ")
                orden = orden.decode("latin-1").upper()
                self.e.registrar(orden, linea)
                if not self.atender(orden, arg):
                    return
        except (OSError, ConnectionError):
            return
        finally:
            try:
                self.c.close()
            except OSError:
                pass

    def atender(self, orden, arg):
        e = self.e
        # (a command on an empty file, as a client's test of whether renames work, and a
        # STOR, whose turn comes once its data came, are left alone here)
        vacio = orden in ("RNFR", "DELE") and e.archivos.get(nombre_de(arg)) == b"" or \
            orden == "RNTO" and e.archivos.get(self.renombrar) == b""
        if orden != "STOR" and not vacio and e.una_vez(e.cierra_en, orden):
            self.responder("421 Too many connections.")
            return False
        if orden != "STOR" and not vacio and e.una_vez(e.antes, orden):
            self.responder("200 Unsolicited.")
        if orden == "USER":
            self.responder("331 Please specify the password.")
        elif orden == "PASS":
            self.responder("230 Login successful.")
        elif orden == "SYST":
            self.responder("215 UNIX Type: L8")
        elif orden == "PWD":
            self.responder(b'257 "%s" is the current directory' % self.dir)
        elif orden == "CWD":
            if arg.startswith(b"/"):
                self.dir = arg
            self.responder("250 Directory successfully changed.")
        elif orden in ("TYPE", "OPTS", "NOOP", "MODE", "STRU"):
            self.responder("200 OK.")
        elif orden == "FEAT":
            self.responder("211-Features:\r\n EPSV\r\n PASV\r\n SIZE\r\n" + ("" if e.sin_mlsd else " MLST type*;size*;modify*;\r\n") + "211 End")
        elif orden == "EPSV" and e.sin_epsv:
            self.responder("500 no EPSV")
        elif orden == "EPSV":
            p = self.pasivo_nuevo(e.modo in ("estanca-subida", "pausa-subida"))
            self.responder("229 Entering Extended Passive Mode (|||%d|)" % p)
        elif orden == "PASV" and e.modo == "cae-en-pasv":
            return False
        elif orden == "PASV" and e.modo == "pasv-malo":
            self.responder("227 Entering Passive Mode.")
        elif orden == "PASV":
            p = self.pasivo_nuevo(e.modo in ("estanca-subida", "pausa-subida"))
            self.responder("227 Entering Passive Mode (127,0,0,1,%d,%d)." % (p // 256, p % 256))
        elif orden == "SIZE" and e.modo == "sin-size":
            self.responder("502 Command not implemented.")
        elif orden == "SIZE":
            datos = e.archivos.get(nombre_de(arg))
            if datos is None:
                self.responder("550 Could not get file size.")
            else:
                tam = len(datos)
                if e.modo == "size-menor":
                    tam = tam // 2
                elif e.modo == "size-mayor":
                    tam = tam * 2
                self.responder("213 %d" % tam)
        elif orden == "MDTM":
            self.responder("550 Could not get file modification time.")
        elif orden == "REST":
            self.responder(b"350 Restart position accepted (%s)." % arg)
        elif orden == "RETR":
            datos = e.archivos.get(nombre_de(arg))
            if datos is None:
                self.responder("550 Failed to open file.")
                return True
            self.responder("150 Opening BINARY mode data connection (%d bytes)." % len(datos))
            d = self.datos()
            if e.modo == "pausa-bajada":
                d.sendall(datos[: len(datos) // 2])
                pausa()
                d.sendall(datos[len(datos) // 2:])
                d.close()
                self.responder("226 Transfer complete.")
                return True
            if e.modo == "estanca-bajada":
                d.sendall(datos[: len(datos) // 2])
                mudo()
                while True:  # says nothing more, keeps both connections open
                    time.sleep(1)
            if e.modo == "corta-bajada":
                d.sendall(datos[: len(datos) // 2])
                d.close()
                self.responder("426 Failure writing network stream.")
                return True
            if e.modo == "corta-bajada-rst":
                d.sendall(datos[: len(datos) // 2])
                self.responder("426 Conexión de datos cortada por el servidor.")
                cortar(d)
                return True
            d.sendall(datos)
            d.close()
            self.responder("226 Transfer complete.")
        elif orden in ("STOR", "APPE", "STOU") and e.modo == "cae-en-stor":
            return False
        elif orden in ("STOR", "APPE", "STOU") and (e.modo == "rechaza-stor" or (
                e.sin_provisional and re.match(rb"\.?kal-", nombre_de(arg)))):
            self.responder("553 Could not create file.")
        elif orden in ("STOR", "APPE", "STOU"):
            self.responder("150 Ok to send data.")
            d = self.datos()
            primero = b""
            if e.modo == "estanca-subida":
                primero = d.recv(4096)
            if primero:
                mudo()
                while True:  # reads nothing more
                    time.sleep(1)
            nombre = nombre_de(arg)
            # The file held under the name grows as the data comes; once deleted or
            # renamed, what still comes goes to it, not to the name.
            recibido = bytearray(primero)
            e.archivos[nombre] = recibido
            pausado = e.modo != "pausa-subida"
            while True:
                if not pausado:
                    with e.cerrojo:
                        pausar = bool(e.pausas) and len(recibido) >= e.pausas[0]
                        if pausar:
                            e.pausas.pop(0)
                    if pausar:
                        pausado = True
                        pausa()
                    elif not e.pausas:
                        pausado = True
                if e.modo == "corta-subida" and len(recibido) >= 1024 * 1024:
                    self.responder("451 Error de escritura en el servidor: disco lleno.")
                    d.close()
                    return True
                if e.modo == "corta-subida-tarde" and len(recibido) >= 1024 * 1024:
                    cortar(d)
                    time.sleep(0.3)
                    self.responder("451 Error de escritura en el servidor: disco lleno.")
                    return True
                if e.modo == "corta-subida-muda" and len(recibido) >= 1024 * 1024:
                    cortar(d)
                    return True
                b = d.recv(65536)
                if not b:
                    break
                recibido += b
            d.close()
            with e.cerrojo:
                truncar = e.trunca > 0 and len(recibido) > 0
                e.trunca -= truncar
            if truncar:
                del recibido[len(recibido) * 29 // 30:]
            if recibido and e.una_vez(e.cierra_en, "STOR"):
                self.responder("421 Too many connections.")
                return False
            if recibido and e.una_vez(e.antes, "STOR"):
                self.responder("200 Unsolicited.")
            if e.modo == "pausa-subida" and recibido:
                print("RECIBIDO", flush=True)
            if e.modo == "rechaza-subida":
                self.responder("451 Error de escritura en el servidor: disco lleno.")
                return True
            self.responder("226 Transfer complete.")
        elif orden == "MLSD":
            if e.sin_mlsd:
                self.responder("500 Unknown command.")
            elif e.mlsd is not None:
                self.enviar_listado(e.mlsd)
            else:
                texto = b"".join(b"type=file;size=%d;modify=20240315103000; %s\r\n" % (len(v), k)
                                 for k, v in e.archivos.items())
                self.enviar_listado(texto)
        elif orden in ("LIST", "NLST"):
            if e.listado is not None:
                self.enviar_listado(e.listado)
            else:
                texto = b"".join(b"-rw-r--r--    1 ftp      ftp      %8d Mar 15 10:30 %s\r\n" % (len(v), k)
                                 for k, v in e.archivos.items())
                self.enviar_listado(texto)
        elif orden == "MKD":
            self.responder(b'257 "%s" created' % arg)
        elif orden == "DELE":
            if e.modo == "estanca-dele":
                mudo()  # answers nothing
            elif e.sin_borrar:
                self.responder("550 Permission denied.")
            elif e.archivos.pop(nombre_de(arg), None) is None:
                self.responder("550 No such file.")
            else:
                self.responder("250 OK.")
        elif orden == "RMD":
            self.responder("250 OK.")
        elif orden == "RNFR":
            self.renombrar = nombre_de(arg)
            self.responder("350 Ready for RNTO.")
        elif orden == "RNTO":
            origen, self.renombrar = self.renombrar, None
            if e.modo == "finge-rnto" and e.archivos.get(origen):
                self.responder("250 Rename successful.")
            elif e.modo == "rechaza-rnto":
                self.responder("553 Rename not allowed here.")
            elif origen not in e.archivos:
                self.responder("550 RNFR first.")
            else:
                e.archivos[nombre_de(arg)] = e.archivos.pop(origen)
                self.responder("250 Rename successful.")
        elif orden == "QUIT":
            if e.modo == "mudo-quit":
                mudo()
                while True:  # never answers, keeps the connection open
                    time.sleep(1)
            self.responder("221 Goodbye.")
            return False
        else:
            self.responder("500 Unknown command.")
        return True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("puerto", type=int)
    p.add_argument("--modo", default="normal")
    p.add_argument("--archivo", action="append")
    p.add_argument("--archivo-hex", action="append")
    p.add_argument("--listado")
    p.add_argument("--mlsd")
    p.add_argument("--sin-mlsd", action="store_true")
    p.add_argument("--generar", type=int, default=0)
    p.add_argument("--registro")
    p.add_argument("--lineas")
    p.add_argument("--pausa-en", default=str(1024 * 1024))
    p.add_argument("--sin-epsv", action="store_true")
    p.add_argument("--sin-borrar", action="store_true")
    p.add_argument("--inactividad", type=float, default=0)
    p.add_argument("--trunca", type=int, default=0)
    p.add_argument("--sin-provisional", action="store_true")
    p.add_argument("--antes", action="append")
    p.add_argument("--cierra-en", action="append")
    a = p.parse_args()
    estado = Estado(a)
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", a.puerto))
    s.listen(16)
    while True:
        c, _ = s.accept()
        Sesion(c, estado).start()


if __name__ == "__main__":
    sys.exit(main())
