#!/usr/bin/env python3
# Writes the seeds of the archive fuzzers into the folder given:
#   semillas_archivos.py archivo|actualizacion <folder>
# A year's archive as the program writes it (its comment says whose and
# which year), stored and deflated, empty, and for updates a package with a
# library entry and version data in the shape the release tool writes.
import base64, hashlib, io, os, sys, zipfile

tipo, carpeta = sys.argv[1], sys.argv[2]
os.makedirs(carpeta, exist_ok=True)

def archivo(nombre, entradas, comentario=b'', metodo=zipfile.ZIP_DEFLATED):
    b = io.BytesIO()
    with zipfile.ZipFile(b, 'w', metodo) as z:
        for n, d in entradas:
            z.writestr(n, d)
        z.comment = comentario
    datos = b.getvalue()
    with open(os.path.join(carpeta, nombre), 'wb') as f:
        f.write(datos)
    return datos

if tipo == 'archivo':
    comentario = b'AYUNTAMIENTO DE VILLAPRUEBA'.ljust(60) + b'2012' + b'17/12/2026 22:00' + b'Brisel 2010. Ver: 2.0.0.1'
    entradas = [('DATOS.INI', b'[Datos]\r\nIVA1=4\r\n'), ('CTA_2012.DAT', b'[CTA]\r\n'),
                ('ASIENTOS.DB', b'SQLite format 3\x00' + bytes(84)), ('Portada.dat', b'<p>Portada</p>')]
    archivo('anio.kx2bkp', entradas, comentario)
    archivo('guardado.kx2bkp', entradas, comentario, zipfile.ZIP_STORED)
    archivo('vacio.kx2bkp', [], comentario)
else:
    paquete = archivo('paquete.upd', [('Tesmar2dll.upd', b'\x7fELF' + bytes(60))])
    datos = (b'Version=2.0.0.2\nLength=%d\nSHA256=%s\nSignature=%s\n'
             % (len(paquete), hashlib.sha256(paquete).hexdigest().encode(), base64.b64encode(bytes(64))))
    # The first byte chooses the version data (odd) or the package (even).
    with open(os.path.join(carpeta, 'version.txt'), 'wb') as f:
        f.write(b'\x01' + datos)
    with open(os.path.join(carpeta, 'paquete'), 'wb') as f:
        f.write(b'\x00' + paquete)
