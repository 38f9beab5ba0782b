#!/usr/bin/python3
"""Writes the error log the finished dialog must write, byte for byte.

Usage: expected_log.py LANGUAGE SECONDS PRODUCT OUT [PATH ERROR]...
Arguments are taken as code page 1252 text; the time is formatted in UTC.
"""
import sys
import time

HEADERS = {
    "en": "Brenvale Uninstall Error Log\r\n\r\nLog for: {p}\r\nWritten: {t}\r\n\r\n",
    "it": "Registro errori di disinstallazione di Brenvale\r\n\r\nRegistro di: {p}\r\nscritto: {t}\r\n\r\n",
    "pt": "Erro de Desinstala\u00e7\u00e3o Brenvale Log\r\n\r\nLog para: {p}\r\nGravado: {t}\r\n\r\n",
}
LINES = {
    "en": "File: {f}\tError: {e}\r\n",
    "it": "File: {f}\terrore: {e}\r\n",
    "pt": "Arquivo: {f}\tErro: {e}\r\n",
}

def arg(text):
    return sys.argv[text].encode("utf-8", "surrogateescape").decode("cp1252")

language, seconds, product, out = sys.argv[1], int(sys.argv[2]), arg(3), sys.argv[4]
stamp = time.strftime("%a %b %d %H:%M:%S %Y\n", time.gmtime(seconds))
text = HEADERS[language].format(p=product, t=stamp)
for i in range(5, len(sys.argv), 2):
    text += LINES[language].format(f=arg(i), e=arg(i + 1))
with open(out, "wb") as f:
    f.write(text.encode("cp1252"))
