#include "graphical/xls_decrypt.h"

#include "graphical/xls_bytes.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <string_view>
#include <utility>

namespace graphical::xls {

namespace {

// The password the format uses when the user gave none (MS-XLS 2.2.10): a constant of the file
// format that every reader must know, not a secret.
constexpr char16_t kDefaultPassword[] = u"VelvetSweatshop";

// Records whose bodies stay plain in an encrypted workbook: BOF, FILEPASS, USREXCL, FILELOCK,
// INTERFACEHDR, RRDINFO, RRDHEAD. BOUNDSHEET keeps its first four bytes (the sheet's stream
// position) plain.
constexpr quint16 kPlainRecords[] = {0x0809, 0x002F, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138};
constexpr quint16 kBoundSheet = 0x0085;
// A new key every 1024 bytes of the stream.
constexpr qint64 kBlockSize = 1024;

class Rc4 {
public:
    explicit Rc4(const QByteArray& key) {
        for (int k = 0; k < 256; ++k) {
            s_[k] = static_cast<quint8>(k);
        }
        quint8 j = 0;
        for (int k = 0; k < 256; ++k) {
            j = static_cast<quint8>(j + s_[k] + static_cast<quint8>(key[k % key.size()]));
            std::swap(s_[k], s_[j]);
        }
    }
    quint8 next() {
        ++i_;
        j_ = static_cast<quint8>(j_ + s_[i_]);
        std::swap(s_[i_], s_[j_]);
        return s_[static_cast<quint8>(s_[i_] + s_[j_])];
    }
    QByteArray apply(const QByteArray& bytes) {
        QByteArray out = bytes;
        for (char& c : out) {
            c = static_cast<char>(static_cast<quint8>(c) ^ next());
        }
        return out;
    }

private:
    std::array<quint8, 256> s_{};
    quint8 i_ = 0;
    quint8 j_ = 0;
};

QByteArray hash(QCryptographicHash::Algorithm algorithm, const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, algorithm);
}

QByteArray le32(quint32 v) {
    QByteArray out(4, '\0');
    for (int k = 0; k < 4; ++k) {
        out[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    }
    return out;
}

QByteArray password_bytes() {
    QByteArray out;
    for (const char16_t c : std::u16string_view(kDefaultPassword)) {
        out.append(static_cast<char>(c & 0xFF));
        out.append(static_cast<char>(c >> 8));
    }
    return out;
}

// `n` bytes of the FILEPASS body from `at`.
QByteArray field(const QByteArray& body, qint64 at, qint64 n) {
    if (at < 0 || n < 0 || at + n > body.size()) {
        damaged("FILEPASS record");
    }
    return body.mid(at, n);
}

quint32 number(const QByteArray& body, qint64 at) {
    return u32(field(body, at, 4), 0);
}
quint16 short_number(const QByteArray& body, qint64 at) {
    return u16(field(body, at, 2), 0);
}

using KeyOfBlock = std::function<QByteArray(quint32)>;

// The verifier's check: decrypted with the key of block 0, one stream over both, the hash of
// the verifier must be the verifier's hash.
bool verifies(const KeyOfBlock& key, QCryptographicHash::Algorithm algorithm,
              const QByteArray& verifier, const QByteArray& verifier_hash) {
    Rc4 rc4(key(0));
    const QByteArray plain = rc4.apply(verifier);
    return hash(algorithm, plain) == rc4.apply(verifier_hash);
}

// RC4 (MS-OFFCRYPTO 2.3.6): salt, verifier and its MD5 hash, 16 bytes each, after the version.
std::optional<KeyOfBlock> rc4_key(const QByteArray& body) {
    const QByteArray salt = field(body, 6, 16);
    const QByteArray h0 = hash(QCryptographicHash::Md5, password_bytes()).left(5);
    const QByteArray h1 = hash(QCryptographicHash::Md5, (h0 + salt).repeated(16)).left(5);
    KeyOfBlock key = [h1](quint32 block) {
        return hash(QCryptographicHash::Md5, h1 + le32(block));
    };
    if (!verifies(key, QCryptographicHash::Md5, field(body, 22, 16), field(body, 38, 16))) {
        return std::nullopt;
    }
    return key;
}

// A refusal of an encryption this reader does not decrypt, named as the header names it.
[[noreturn]] void unsupported(const QString& what) {
    throw ImportError(QStringLiteral("不支持的xls加密方式(%1)").arg(what));
}

// RC4 CryptoAPI (MS-OFFCRYPTO 2.3.5): after the version the header's flags, the header's size,
// the EncryptionHeader, then the EncryptionVerifier (salt size, salt, verifier, hash size,
// hash). A header that names AES is refused as an encryption not read here; one with values
// the form does not allow (another algorithm; a key other than 40 to 128 bits in steps of 8, a
// salt other than 16 bytes, a hash other than SHA-1's 20) is damaged.
std::optional<KeyOfBlock> cryptoapi_key(const QByteArray& body) {
    const qint64 header_size = number(body, 10);
    constexpr qint64 kHeader = 14;
    if (header_size < 32) {
        damaged("FILEPASS record");
    }
    const QByteArray header = field(body, kHeader, header_size);
    constexpr quint32 kAesFlag = 0x20;
    const quint32 flags = u32(header, 0);
    const quint32 algorithm = u32(header, 8);
    const quint32 hash_algorithm = u32(header, 12);
    // 0 names the algorithm by the flags: AES with fAES set, RC4 without.
    switch (algorithm == 0 && (flags & kAesFlag) != 0 ? 0x660E : algorithm) {
    case 0:
    case 0x6801:
        break;
    case 0x660E:
        unsupported(QStringLiteral("AES-128"));
    case 0x660F:
        unsupported(QStringLiteral("AES-192"));
    case 0x6610:
        unsupported(QStringLiteral("AES-256"));
    default:
        damaged("FILEPASS algorithm");
    }
    // SHA-1, which 0 names too; the header knows no other.
    if (hash_algorithm != 0x8004 && hash_algorithm != 0) {
        damaged("FILEPASS hash algorithm");
    }
    quint32 key_bits = u32(header, 16);
    if (key_bits == 0) {
        key_bits = 40;
    }
    if (key_bits < 40 || key_bits > 128 || key_bits % 8 != 0) {
        damaged("FILEPASS key size");
    }
    const qint64 v = kHeader + header_size;
    if (number(body, v) != 16) {
        damaged("FILEPASS salt size");
    }
    if (number(body, v + 36) != 20) {
        damaged("FILEPASS verifier hash size");
    }
    const QByteArray salt = field(body, v + 4, 16);
    const QByteArray h0 = hash(QCryptographicHash::Sha1, salt + password_bytes());
    KeyOfBlock key = [h0, key_bits](quint32 block) {
        QByteArray k = hash(QCryptographicHash::Sha1, h0 + le32(block)).left(key_bits / 8);
        // A 40-bit key is used as 128 bits, the rest zero.
        if (key_bits == 40) {
            k.append(QByteArray(11, '\0'));
        }
        return k;
    };
    if (!verifies(key, QCryptographicHash::Sha1, field(body, v + 20, 16),
                  field(body, v + 40, 20))) {
        return std::nullopt;
    }
    return key;
}

// The key stream at a stream position: the key of the position's block, run on to the
// position's offset in the block. Positions are asked in rising order, so a block's key is
// made once.
class KeyStream {
public:
    explicit KeyStream(KeyOfBlock key) : key_(std::move(key)) {}
    quint8 at(qint64 position) {
        const qint64 block = position / kBlockSize;
        const qint64 offset = position % kBlockSize;
        if (!rc4_ || block != block_ || offset < offset_) {
            rc4_.emplace(key_(static_cast<quint32>(block)));
            block_ = block;
            offset_ = 0;
        }
        for (; offset_ < offset; ++offset_) {
            rc4_->next();
        }
        ++offset_;
        return rc4_->next();
    }

private:
    KeyOfBlock key_;
    std::optional<Rc4> rc4_;
    qint64 block_ = -1;
    qint64 offset_ = 0;
};

} // namespace

std::optional<QByteArray> decrypt_with_default_password(const QByteArray& stream, qint64 filepass) {
    const qint64 length = u16(stream, filepass + 2);
    const qint64 end = filepass + 4 + length;
    if (end > stream.size()) {
        damaged("record past the end of the stream");
    }
    const QByteArray body = stream.mid(filepass + 4, length);
    // wEncryptionType 0 is XOR obfuscation, 1 one of the RC4 forms, told by the version; the
    // format has no other.
    const quint16 encryption = short_number(body, 0);
    if (encryption == 0) {
        return std::nullopt;
    }
    if (encryption != 1) {
        damaged("FILEPASS encryption type");
    }
    const quint16 major = short_number(body, 2);
    const quint16 minor = short_number(body, 4);
    std::optional<KeyOfBlock> key;
    if (major == 1 && minor == 1) {
        key = rc4_key(body);
    } else if (major >= 2 && major <= 4 && minor == 2) {
        key = cryptoapi_key(body);
    } else if ((minor == 3 && (major == 3 || major == 4)) || (major == 4 && minor == 4)) {
        // The versions of the AES encryptions of the newer formats (standard, agile).
        unsupported(QStringLiteral("版本 %1.%2").arg(major).arg(minor));
    } else {
        damaged("FILEPASS version");
    }
    if (!key) {
        return std::nullopt;
    }
    // Record headers stay plain, so the records are followed as they stand; a record that
    // leaves the stream ends the decryption, and the reader reports it if it reaches it.
    QByteArray out = stream;
    KeyStream keys(std::move(*key));
    for (qint64 at = end; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const qint64 body_at = at + 4;
        const qint64 body_end = body_at + u16(stream, at + 2);
        if (body_end > stream.size()) {
            break;
        }
        at = body_end;
        if (std::find(std::begin(kPlainRecords), std::end(kPlainRecords), type) !=
            std::end(kPlainRecords)) {
            continue;
        }
        for (qint64 p = body_at + (type == kBoundSheet ? 4 : 0); p < body_end; ++p) {
            out[p] = static_cast<char>(static_cast<quint8>(out[p]) ^ keys.at(p));
        }
    }
    return out;
}

} // namespace graphical::xls
