"""An .xlsx package encrypted the agile way (SHA-512, AES-256, segments of 4096 bytes, with the HMAC of the
encrypted stream in dataIntegrity), written into a compound file of its own. For the tests: the file is
checked with an independent decryptor (msoffcrypto-tool, integrity included) before the engine reads it.
Usage as a program: agile_package.py PASSWORD SPIN_COUNT PLAIN.xlsx ENCRYPTED.xlsx"""
import base64
import hashlib
import hmac
import os
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

PASSWORD_URI = "http://schemas.microsoft.com/office/2006/keyEncryptor/password"
VERIFIER_INPUT_BLOCK = bytes([0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79])
VERIFIER_VALUE_BLOCK = bytes([0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E])
ENCRYPTED_KEY_BLOCK = bytes([0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6])
HMAC_KEY_BLOCK = bytes([0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6])
HMAC_VALUE_BLOCK = bytes([0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33])
SEGMENT = 4096


def sha512(*parts):
    h = hashlib.sha512()
    for p in parts:
        h.update(p)
    return h.digest()


def padded(data, size=16):
    return data + b"\0" * (-len(data) % size)


def aes_cbc(key, iv, data):
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv[:16])).encryptor()
    return encryptor.update(padded(data)) + encryptor.finalize()


def encrypted_package(package, key, key_salt):
    out = struct.pack("<Q", len(package))
    for index, at in enumerate(range(0, len(package), SEGMENT)):
        out += aes_cbc(key, sha512(key_salt, struct.pack("<I", index))[:16], package[at:at + SEGMENT])
    return out


def b64(data):
    return base64.b64encode(data).decode("ascii")


def encryption_info(password, spin_count, key, key_salt, stream):
    password_salt = os.urandom(16)
    h = sha512(password_salt, password.encode("utf-16-le"))
    for i in range(spin_count):
        h = sha512(struct.pack("<I", i), h)
    key_for = lambda block: sha512(h, block)[:32]
    verifier = os.urandom(16)
    hmac_salt = os.urandom(64)
    common = ('blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" '
              'hashAlgorithm="SHA512" saltSize="16"')
    xml = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
        '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
        f'xmlns:p="{PASSWORD_URI}">'
        f'<keyData {common} saltValue="{b64(key_salt)}"/>'
        f'<dataIntegrity encryptedHmacKey="{b64(aes_cbc(key, sha512(key_salt, HMAC_KEY_BLOCK), hmac_salt))}" '
        'encryptedHmacValue="'
        f'{b64(aes_cbc(key, sha512(key_salt, HMAC_VALUE_BLOCK), hmac.new(hmac_salt, stream, "sha512").digest()))}"/>'
        f'<keyEncryptors><keyEncryptor uri="{PASSWORD_URI}">'
        f'<p:encryptedKey spinCount="{spin_count}" {common} saltValue="{b64(password_salt)}" '
        f'encryptedVerifierHashInput="{b64(aes_cbc(key_for(VERIFIER_INPUT_BLOCK), password_salt, verifier))}" '
        'encryptedVerifierHashValue="'
        f'{b64(aes_cbc(key_for(VERIFIER_VALUE_BLOCK), password_salt, sha512(verifier)))}" '
        f'encryptedKeyValue="{b64(aes_cbc(key_for(ENCRYPTED_KEY_BLOCK), password_salt, key))}"/>'
        '</keyEncryptor></keyEncryptors></encryption>')
    return struct.pack("<HHI", 4, 4, 0x40) + xml.encode("utf-8")


def directory_entry(name, kind, left, right, child, start, size):
    encoded = (name + "\0").encode("utf-16-le") if name else b""
    return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
            struct.pack("<III", left, right, child) + b"\0" * 36 + struct.pack("<IQ", start, size))


def compound_file(streams):
    """A version 3 compound file holding the named streams in the root storage, each in regular sectors (so
    each at least as long as the mini stream cutoff)."""
    free, end, fat_sector, none = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    assert all(len(data) >= 4096 for _, data in streams)
    data_sectors = sum(-(-len(d) // 512) for _, d in streams)
    fat_count = 1
    while fat_count * 128 < fat_count + 1 + data_sectors:
        fat_count += 1
    assert fat_count <= 109
    fat = [fat_sector] * fat_count + [end]  # the FAT, then the directory's one sector
    body, starts, sector = b"", [], fat_count + 1
    for _, data in streams:
        count = -(-len(data) // 512)
        starts.append(sector)
        fat += list(range(sector + 1, sector + count)) + [end]
        sector += count
        body += data.ljust(count * 512, b"\0")
    fat += [free] * (fat_count * 128 - len(fat))
    # Two streams: the longer name is the root's child, the shorter its left sibling (names order by length).
    assert len(streams) == 2 and len(streams[0][0]) < len(streams[1][0])
    directory = (directory_entry("Root Entry", 5, none, none, 2, end, 0) +
                 directory_entry(streams[0][0], 2, none, none, none, starts[0], len(streams[0][1])) +
                 directory_entry(streams[1][0], 2, 1, none, none, starts[1], len(streams[1][1])) +
                 directory_entry("", 0, none, none, none, 0, 0))
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) +
              b"\0" * 6 + struct.pack("<IIIIIIIII", 0, fat_count, fat_count, 0, 4096, end, 0, end, 0) +
              struct.pack("<109I", *(list(range(fat_count)) + [free] * (109 - fat_count))))
    return header + struct.pack(f"<{len(fat)}I", *fat) + directory + body


def encrypt(password, spin_count, package):
    key, key_salt = os.urandom(32), os.urandom(16)
    # Both streams are made as long as the mini stream cutoff: zero bytes after the package's last block,
    # which its size field leaves out, and spaces after the descriptor, which XML allows.
    stream = encrypted_package(package, key, key_salt).ljust(4096, b"\0")
    info = encryption_info(password, spin_count, key, key_salt, stream).ljust(4096, b" ")
    return compound_file([("EncryptionInfo", info), ("EncryptedPackage", stream)])


if __name__ == "__main__":
    with open(sys.argv[3], "rb") as f:
        plain = f.read()
    with open(sys.argv[4], "wb") as f:
        f.write(encrypt(sys.argv[1], int(sys.argv[2]), plain))
