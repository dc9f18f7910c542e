#!/usr/bin/env python3
"""An independent reader and writer of the encrypted data format (password form):

    version 1 | options 1 | encryption salt 8 | HMAC salt 8 | IV 16 | ciphertext | HMAC-SHA256 32

Keys: PBKDF2-HMAC-SHA1, 10,000 rounds, 32 bytes, one per salt. Cipher: AES-256-CBC with
PKCS#7 padding, run by the openssl command. The HMAC covers the ciphertext alone.

    encrypted_data_reader.py decrypt PASSWORD   Base64 text on stdin, plaintext on stdout
    encrypted_data_reader.py encrypt PASSWORD   plaintext on stdin, Base64 text on stdout

Exit status 1 and a message on stderr when a message does not read.
"""

import base64
import hashlib
import hmac
import os
import subprocess
import sys


def derive(password, salt):
    return hashlib.pbkdf2_hmac("sha1", password, salt, 10000, 32)


def aes(decrypting, key, iv, data):
    command = ["openssl", "enc", "-aes-256-cbc", "-K", key.hex(), "-iv", iv.hex()]
    if decrypting:
        command.append("-d")
    result = subprocess.run(command, input=data, capture_output=True)
    if result.returncode != 0:
        raise ValueError("openssl: " + result.stderr.decode(errors="replace").strip())
    return result.stdout


def decrypt(text, password):
    data = base64.b64decode(text)
    if len(data) < 34 + 16 + 32 or data[0] != 1 or not data[1] & 1:
        raise ValueError("not a password-form message")
    encryption_salt, hmac_salt, iv = data[2:10], data[10:18], data[18:34]
    ciphertext, mac = data[34:-32], data[-32:]
    expected = hmac.new(derive(password, hmac_salt), ciphertext, hashlib.sha256).digest()
    if not hmac.compare_digest(expected, mac):
        raise ValueError("HMAC mismatch")
    return aes(True, derive(password, encryption_salt), iv, ciphertext)


def encrypt(plaintext, password):
    encryption_salt, hmac_salt, iv = os.urandom(8), os.urandom(8), os.urandom(16)
    ciphertext = aes(False, derive(password, encryption_salt), iv, plaintext)
    mac = hmac.new(derive(password, hmac_salt), ciphertext, hashlib.sha256).digest()
    message = bytes([1, 1]) + encryption_salt + hmac_salt + iv + ciphertext + mac
    return base64.b64encode(message)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("encrypt", "decrypt"):
        sys.stderr.write(__doc__)
        return 2
    password = sys.argv[2].encode("utf-8")
    source = sys.stdin.buffer.read()
    try:
        if sys.argv[1] == "decrypt":
            sys.stdout.buffer.write(decrypt(source, password))
        else:
            sys.stdout.buffer.write(encrypt(source, password))
    except ValueError as error:
        sys.stderr.write(str(error) + "\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
