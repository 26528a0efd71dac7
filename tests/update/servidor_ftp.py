# A throw-away FTP server for the update tests, on 127.0.0.1 only.
#   servidor_ftp.py <root> <user> <password> <port file> [<file to cut>...]
# Binds a free port, writes it to <port file> and serves <root> read-only to
# that one account. The files named after it are sent only half-way while
# SIZE still tells their whole length: a transfer broken off midway.
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, port_file = sys.argv[1:5]
cut = set(sys.argv[5:])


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
