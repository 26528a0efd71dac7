# A throw-away FTP server for the update tests, on 127.0.0.1 only.
#   servidor_ftp.py <root> <user> <password> <port file> [--tls=<folder>] [<file to cut>...]
# Binds a free port, writes it to <port file> and serves <root> read-only to
# that one account. The files named after it are sent only half-way while
# SIZE still tells their whole length: a transfer broken off midway. With
# --tls the server also offers TLS, with a certificate of its own for
# 127.0.0.1 that nobody vouches for; plain text stays allowed.
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, port_file = sys.argv[1:5]
cut = set(a for a in sys.argv[5:] if not a.startswith("--"))
tls = next((a[len("--tls="):] for a in sys.argv[5:] if a.startswith("--tls=")), None)


class CutFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        if os.path.basename(filename) in cut and "r" in mode:
            import io
            data = f.read()
            f.close()
            half = io.BytesIO(data[: len(data) // 2])
            half.name = filename
            return half
        return f


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
handler = FTPHandler
if tls:
    from OpenSSL import crypto
    from pyftpdlib.handlers import TLS_FTPHandler

    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(86400)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
                         crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE")])
    cert.sign(key, "sha256")
    with open(os.path.join(tls, "cert.pem"), "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(os.path.join(tls, "key.pem"), "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
    handler = TLS_FTPHandler
    handler.certfile = os.path.join(tls, "cert.pem")
    handler.keyfile = os.path.join(tls, "key.pem")
handler.authorizer = authorizer
handler.abstracted_fs = CutFS
handler.use_sendfile = False
server = FTPServer(("127.0.0.1", 0), handler)
port = server.socket.getsockname()[1]
tmp = port_file + ".tmp"
with open(tmp, "w") as f:
    f.write(str(port))
os.rename(tmp, port_file)
server.serve_forever()
