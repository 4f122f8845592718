#!/usr/bin/python3
# A small FTP server for the client's tests: one account on a folder, on
# 127.0.0.1 at a free port, which it prints as its first line.
#   ftp_server.py FOLDER USER PASSWORD [CERT_AND_KEY_PEM]
# With a certificate file the server asks for TLS on control and data.
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    folder, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
    auth = DummyAuthorizer()
    auth.add_user(user, password, folder, perm="elradfmwMT")
    handler = FTPHandler
    if len(sys.argv) > 4:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class DataHandler(TLS_DTPHandler):
            # A data connection that comes before its transfer command (as
            # curl's do) is still in its TLS handshake: pyftpdlib would
            # take it for a dropped connection and close it.
            def readable(self):
                return True if self._ssl_accepting else super().readable()

        handler = TLS_FTPHandler
        handler.dtp_handler = DataHandler
        handler.certfile = sys.argv[4]
        handler.tls_control_required = True
        handler.tls_data_required = True
        # The data connections resume the control connection's TLS session
        # (as curl does); OpenSSL refuses that without a session id context.
        from OpenSSL import SSL
        context = SSL.Context(SSL.SSLv23_METHOD)
        context.set_options(SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3 | SSL.OP_NO_COMPRESSION)
        context.use_certificate_chain_file(sys.argv[4])
        context.use_privatekey_file(sys.argv[4])
        context.set_session_id(b"qm-ftp-test")
        handler.ssl_context = context
    handler.authorizer = auth
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
