# Writes the protected .xls fixtures of data/ (run by hand; the tests only read the files):
#     /usr/bin/python3 tests/graphical/make_protected_workbooks.py tests/graphical/data
# Needs LibreOffice Calc with its Python bridge (Debian 12: libreoffice-calc-nogui,
# python3-uno; LibreOffice 7.4) and, for the check at the end, msoffcrypto-tool
# (python3-msoffcrypto-tool 5.0).
#
# LibreOffice writes every file except the "cryptoapi_" ones. One new Calc document is filled
# over UNO (the sheet "VLE": x, y, a note in Chinese and a formula per row, 60 rows, enough for
# the shared strings to run past several 1024-byte blocks; then the sheet "other") and stored
# with the filter "MS Excel 97" as:
#   libreoffice_plain.xls                 unprotected, the reference the others must equal
#   libreoffice_structure.xls             doc.protect("lock"): the structure protected
#   libreoffice_structure_sheet.xls       doc.protect("lock") and sheet VLE .protect("lock")
#   libreoffice_default_password.xls      stored with Password="VelvetSweatshop"
# LibreOffice saves the first two encrypted with the format's default password VelvetSweatshop
# (as Excel does), all three in the RC4 form (FILEPASS wEncryptionType 1, version 1.1, MD5 key
# derivation).
#
# LibreOffice writes only that form, so the RC4 CryptoAPI files (the form Excel 2003 and later
# write) are made here from libreoffice_plain.xls: its workbook stream gets a FILEPASS record
# after its BOF (version 4.2, RC4 with a 128-bit key, SHA-1, "Microsoft Enhanced
# Cryptographic Provider v1.0"; version 2.2 with a 40-bit key and the base provider), every
# stream position the stream holds (BOUNDSHEET, INDEX, EXTSST) is moved by the record's length,
# and the records are encrypted as MS-XLS 2.2.10 and MS-OFFCRYPTO 2.3.5 describe; the compound
# file around it is LibreOffice's, its workbook chain lengthened in place:
#   cryptoapi_default_password.xls        version 4.2, the default password
#   cryptoapi_40bit_default_password.xls  version 2.2, 40-bit key, the default password
#   cryptoapi_password.xls                version 4.2, the password to open "vle"
# and, like the first but with one field of its header changed, files that no reader opens:
#   cryptoapi_damaged_key_size.xls        a key size of 129 bits
#   cryptoapi_damaged_salt_size.xls       a salt size of 0
#   cryptoapi_damaged_verifier_hash_size.xls  a verifier hash size of 0
#   cryptoapi_aes.xls                     a header naming AES-128 (algorithm 0x660E)
# These need neither LibreOffice nor msoffcrypto-tool; "--headers-only" after the folder makes
# only them, from the libreoffice_plain.xls found there.
# Every encrypted file is then decrypted with msoffcrypto-tool, an independent reader, with its
# password, and the workbook stream of each "cryptoapi_" file must equal the plain one record
# for record (FILEPASS and the moved stream positions aside).
import hashlib, os, struct, subprocess, sys, tempfile, time

DEFAULT_PASSWORD = "VelvetSweatshop"


# --- LibreOffice -----------------------------------------------------------------------------

def libreoffice_files(out):
    import uno
    from com.sun.star.beans import PropertyValue

    def prop(name, value):
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    profile = tempfile.mkdtemp(prefix="lo_profile_")
    port = 2093
    proc = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                             "-env:UserInstallation=file://" + profile,
                             "--accept=socket,host=127.0.0.1,port=%d;urp;" % port])
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    ctx = None
    for _ in range(120):
        try:
            ctx = resolver.resolve(
                "uno:socket,host=127.0.0.1,port=%d;urp;StarOffice.ComponentContext" % port)
            break
        except Exception:
            time.sleep(0.5)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

    def new_doc():
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                           (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = "VLE"
        for c, head in enumerate(["x", "y", "备注"]):
            sheet.getCellByPosition(c, 0).String = head
        sheet.getCellByPosition(3, 0).Formula = '="x+y"'
        for i in range(1, 61):
            x = round((i - 1) / 59, 4)
            y = round(2.5 * x / (1 + 1.5 * x), 4)
            sheet.getCellByPosition(0, i).Value = x
            sheet.getCellByPosition(1, i).Value = y
            sheet.getCellByPosition(2, i).String = "乙醇-水体系 第%d点 常压下测得的汽液平衡数据" % i
            sheet.getCellByPosition(3, i).Formula = "=A%d+B%d" % (i + 1, i + 1)
        doc.Sheets.insertNewByName("other", 1)
        other = doc.Sheets.getByIndex(1)
        other.getCellByPosition(0, 0).Value = 99
        other.getCellByPosition(1, 0).Value = 98
        return doc

    for name, structure, sheet_too, password in [
            ("libreoffice_plain.xls", False, False, None),
            ("libreoffice_structure.xls", True, False, None),
            ("libreoffice_structure_sheet.xls", True, True, None),
            ("libreoffice_default_password.xls", False, False, DEFAULT_PASSWORD)]:
        doc = new_doc()
        if structure:
            doc.protect("lock")
        if sheet_too:
            doc.Sheets.getByIndex(0).protect("lock")
        args = [prop("FilterName", "MS Excel 97")]
        if password:
            args.append(prop("Password", password))
        doc.storeToURL("file://" + os.path.abspath(os.path.join(out, name)), tuple(args))
        doc.close(True)
    desktop.terminate()
    proc.wait(60)


# --- The compound file -----------------------------------------------------------------------

END_OF_CHAIN, FREE = 0xFFFFFFFE, 0xFFFFFFFF


class Compound:
    """LibreOffice's compound file, enough of it to read streams and to rewrite the workbook
    stream (one at least 4096 bytes long, so in regular sectors) in place."""

    def __init__(self, data):
        self.data = bytearray(data)
        assert struct.unpack_from("<H", data, 0x1E)[0] == 9, "512-byte sectors"
        fat_count = struct.unpack_from("<I", data, 0x2C)[0]
        assert fat_count <= 109 and struct.unpack_from("<I", data, 0x44)[0] >= 0xFFFFFFFA
        self.fat_sectors = list(struct.unpack_from("<%dI" % fat_count, data, 0x4C))
        self.fat = []
        for s in self.fat_sectors:
            self.fat += struct.unpack_from("<128I", data, (s + 1) * 512)
        self.dir_chain = self.chain(struct.unpack_from("<I", data, 0x30)[0])

    def chain(self, s):
        out = []
        while s != END_OF_CHAIN:
            out.append(s)
            s = self.fat[s]
        return out

    def entries(self):
        for sector in self.dir_chain:
            for k in range(4):
                at = (sector + 1) * 512 + 128 * k
                length = struct.unpack_from("<H", self.data, at + 0x40)[0]
                name = bytes(self.data[at:at + max(length - 2, 0)]).decode("utf-16-le")
                yield name, at

    def entry(self, wanted):
        return next(at for name, at in self.entries() if name == wanted)

    def read(self, name):
        at = self.entry(name)
        start, size = struct.unpack_from("<II", self.data, at + 0x74)
        assert size >= 4096
        return b"".join(bytes(self.data[(s + 1) * 512:(s + 2) * 512])
                        for s in self.chain(start))[:size]

    def write(self, name, stream):
        at = self.entry(name)
        start = struct.unpack_from("<I", self.data, at + 0x74)[0]
        sectors = self.chain(start)
        while len(sectors) * 512 < len(stream):
            new = len(self.data) // 512 - 1  # the sector after the last one
            assert new < len(self.fat) and self.fat[new] == FREE, "a free allocation entry"
            self.data += bytes(512)
            self.fat[sectors[-1]] = new
            self.fat[new] = END_OF_CHAIN
            sectors.append(new)
        padded = stream.ljust(len(sectors) * 512, b"\0")
        for i, s in enumerate(sectors):
            self.data[(s + 1) * 512:(s + 2) * 512] = padded[i * 512:(i + 1) * 512]
        struct.pack_into("<I", self.data, at + 0x78, len(stream))
        for i, s in enumerate(self.fat_sectors):
            struct.pack_into("<128I", self.data, (s + 1) * 512, *self.fat[128 * i:128 * (i + 1)])


# --- BIFF8 records ---------------------------------------------------------------------------

BOF, FILEPASS, BOUNDSHEET, INDEX, EXTSST = 0x0809, 0x002F, 0x0085, 0x020B, 0x00FF
# Records whose bodies stay plain in an encrypted workbook: BOF, FILEPASS, USREXCL, FILELOCK,
# INTERFACEHDR, RRDINFO, RRDHEAD.
PLAIN = {BOF, FILEPASS, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138}


def records(stream):
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        yield at, kind, length
        at += 4 + length


def insert_filepass(stream, filepass_body):
    """The stream with a FILEPASS record after its first BOF, each stream position it holds
    moved by the inserted record's length."""
    _, kind, length = next(records(stream))
    assert kind == BOF
    cut = 4 + length
    shift = 4 + len(filepass_body)
    out = bytearray(stream[:cut] + struct.pack("<HH", FILEPASS, len(filepass_body))
                    + filepass_body + stream[cut:])

    def move(at):
        struct.pack_into("<I", out, at, struct.unpack_from("<I", out, at)[0] + shift)

    for at, kind, length in list(records(bytes(out))):
        body = at + 4
        if kind == BOUNDSHEET:
            move(body)  # lbPlyPos
        elif kind == INDEX:
            move(body + 12)  # ibXF
            for k in range((length - 16) // 4):
                move(body + 16 + 4 * k)  # rgibRw: the DBCELL records
        elif kind == EXTSST:
            for k in range((length - 2) // 8):
                move(body + 2 + 8 * k)  # ISSTInf.ib
    return bytes(out)


def rc4(key):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    i = j = 0
    while True:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        yield s[(s[i] + s[j]) & 0xFF]


def cryptoapi_key(password, salt, key_bits, block):
    h0 = hashlib.sha1(salt + password.encode("utf-16-le")).digest()
    h = hashlib.sha1(h0 + struct.pack("<I", block)).digest()
    if key_bits == 40:
        return h[:5] + bytes(11)
    return h[:key_bits // 8]


def cryptoapi_filepass(password, salt, key_bits, major, provider, flags=0x04, algorithm=0x6801,
                       provider_type=1, key_size=None, salt_size=16, hash_size=20):
    """The FILEPASS body; flags 0x04 is fCryptoAPI (the summary streams stay plain). The
    keyword arguments after `provider` write other values into the header's fields (the
    file's key is made with `key_bits` all the same)."""
    verifier = bytes((7 * i + 3) & 0xFF for i in range(16))
    stream = rc4(cryptoapi_key(password, salt, key_bits, 0))
    plain = verifier + hashlib.sha1(verifier).digest()
    encrypted = bytes(b ^ next(stream) for b in plain)
    csp = (provider + "\0").encode("utf-16-le")
    key_size = key_bits if key_size is None else key_size
    header = struct.pack("<IIIIIIII", flags, 0, algorithm, 0x8004, key_size, provider_type, 0,
                         0) + csp
    info = (struct.pack("<HH", major, 2) + struct.pack("<II", flags, len(header)) + header
            + struct.pack("<I", salt_size) + salt + encrypted[:16] + struct.pack("<I", hash_size)
            + encrypted[16:])
    return struct.pack("<H", 1) + info


def encrypt_stream(stream, key_of_block):
    """Each record body after the FILEPASS record encrypted with the key stream of its stream
    position (a new key every 1024 bytes, the key stream run on over record headers and the
    plain bodies); headers, the plain records and BOUNDSHEET's lbPlyPos stay as they are."""
    out = bytearray(stream)
    mask = bytearray()
    for block in range((len(stream) + 1023) // 1024):
        ks = rc4(key_of_block(block))
        mask += bytes(next(ks) for _ in range(1024))
    seen_filepass = False
    for at, kind, length in records(stream):
        if kind == FILEPASS:
            seen_filepass = True
        if not seen_filepass or kind in PLAIN:
            continue
        begin = at + 4 + (4 if kind == BOUNDSHEET else 0)
        for p in range(begin, at + 4 + length):
            out[p] ^= mask[p]
    return bytes(out)


def cryptoapi_file(plain_path, out_path, password, key_bits, major, provider, **header):
    compound = Compound(open(plain_path, "rb").read())
    stream = compound.read("Workbook")
    # A salt fixed by the file name, so that a rerun writes the same file.
    salt = hashlib.md5(os.path.basename(out_path).encode()).digest()
    filepass = cryptoapi_filepass(password, salt, key_bits, major, provider, **header)
    plain = insert_filepass(stream, filepass)
    encrypted = encrypt_stream(plain, lambda b: cryptoapi_key(password, salt, key_bits, b))
    compound.write("Workbook", encrypted)
    open(out_path, "wb").write(bytes(compound.data))


# --- The check -------------------------------------------------------------------------------

def check_with_msoffcrypto(out, name, password, plain_name=None):
    with tempfile.TemporaryDirectory() as tmp:
        target = os.path.join(tmp, "decrypted.xls")
        subprocess.run(["msoffcrypto-tool", "-p", password, os.path.join(out, name), target],
                       check=True)
        decrypted = Compound(open(target, "rb").read()).read("Workbook")
    if plain_name is None:  # LibreOffice's own: the password verifies
        print("checked", name)
        return
    plain = Compound(open(os.path.join(out, plain_name), "rb").read()).read("Workbook")
    # Records other than FILEPASS (which msoffcrypto-tool blanks) and the stream positions
    # moved by it must match.
    def bodies(stream):
        return [(kind, stream[at + 4:at + 4 + length]) for at, kind, length in records(stream)
                if kind not in (FILEPASS, 0, BOUNDSHEET, INDEX, EXTSST)]
    assert bodies(plain) == bodies(decrypted), name
    print("checked", name)


def main():
    out = sys.argv[1]
    libreoffice_files(out)
    plain = os.path.join(out, "libreoffice_plain.xls")
    enhanced = "Microsoft Enhanced Cryptographic Provider v1.0"
    base = "Microsoft Base Cryptographic Provider v1.0"
    cryptoapi = [("cryptoapi_default_password.xls", DEFAULT_PASSWORD, 128, 4, enhanced),
                 ("cryptoapi_40bit_default_password.xls", DEFAULT_PASSWORD, 40, 2, base),
                 ("cryptoapi_password.xls", "vle", 128, 4, enhanced)]
    for name, password, bits, major, provider in cryptoapi:
        cryptoapi_file(plain, os.path.join(out, name), password, bits, major, provider)
    headers_only(plain, out)
    for name in ["libreoffice_structure.xls", "libreoffice_structure_sheet.xls",
                 "libreoffice_default_password.xls"]:
        check_with_msoffcrypto(out, name, DEFAULT_PASSWORD)
    for name, password, *_ in cryptoapi:
        check_with_msoffcrypto(out, name, password, "libreoffice_plain.xls")


def headers_only(plain, out):
    """The files no reader decrypts, each cryptoapi_default_password.xls with one thing of its
    header changed: sizes the form does not allow, and a header naming AES (128-bit, with
    fAES set and the AES provider; its verifier and records stay RC4-encrypted, which no
    reader reaches). msoffcrypto-tool has nothing to check in them."""
    enhanced = "Microsoft Enhanced Cryptographic Provider v1.0"
    aes = "Microsoft Enhanced RSA and AES Cryptographic Provider"
    for name, provider, header in [
            ("cryptoapi_damaged_key_size.xls", enhanced, {"key_size": 129}),
            ("cryptoapi_damaged_salt_size.xls", enhanced, {"salt_size": 0}),
            ("cryptoapi_damaged_verifier_hash_size.xls", enhanced, {"hash_size": 0}),
            ("cryptoapi_aes.xls", aes, {"flags": 0x24, "algorithm": 0x660E,
                                        "provider_type": 0x18})]:
        cryptoapi_file(plain, os.path.join(out, name), DEFAULT_PASSWORD, 128, 4, provider,
                       **header)


if __name__ == "__main__":
    if sys.argv[2:] == ["--headers-only"]:
        headers_only(os.path.join(sys.argv[1], "libreoffice_plain.xls"), sys.argv[1])
    else:
        main()
