/*
 * Hashes files, makes and reads Ed25519 keys as PEM text, and signs and verifies messages with
 * them through OpenSSL. On top of that, a manifest ties a version to a package's length and digest
 * by signing a text rebuilt from its fields. Parsing checks the form alone, so a reader parses
 * first, then verifies against the public key, and then compares the package's digest with the
 * manifest. Version texts are checked by one shared pattern, both when parsing and when comparing.
 */
#include "platform/net/UpdateSignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>

#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace UpdateSignature {

namespace {

// These deleters let unique_ptr release OpenSSL objects on every way out of a function, early
// returns included.
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Takes the oldest entry of the thread's OpenSSL error queue and drops the rest, so that a later
// failure does not report a stale cause.
QString lastError()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e)
        return QStringLiteral("OpenSSL error");
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return QString::fromLatin1(text);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// An Ed25519 key from PEM text; null for anything else.
Key readKey(const QByteArray& pem, bool privatePart)
{
    // The BIO reads straight from the bytes of pem without copying them, so pem has to outlive it.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return {};
    Key k(privatePart ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                      : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // PEM can hold other key types, such as RSA. They load without error and are dropped here, so
    // callers need just the null test.
    if (k && EVP_PKEY_id(k.get()) != EVP_PKEY_ED25519)
        k.reset();
    // A text that is not a key is an ordinary result here, and its errors must not linger in the
    // queue for lastError to pick up.
    ERR_clear_error();
    return k;
}

// No cipher or pass phrase is passed, so the private key comes out as unencrypted PKCS#8 text. An
// empty result means failure.
QByteArray pemOf(EVP_PKEY* k, bool privatePart)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return {};
    const int ok = privatePart ? PEM_write_bio_PrivateKey(bio.get(), k, nullptr, nullptr, 0, nullptr, nullptr)
                               : PEM_write_bio_PUBKEY(bio.get(), k);
    if (ok != 1)
        return {};
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    // data points into memory owned by the BIO; the array copies it before the BIO is freed.
    return QByteArray(data, int(n));
}

} // namespace

std::optional<Digest> digestFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads blocks of 1 MiB (1 << 20 bytes), so a large package is not held in memory whole. The
    // length is the sum of the bytes hashed, not the size the file system reports, so both values
    // describe the same data. An empty file gives length 0, which no parsed manifest can match.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Digest d;
    while (!f.atEnd()) {
        const QByteArray block = f.read(1 << 20);
        if (block.isEmpty() && f.error() != QFileDevice::NoError)
            return std::nullopt;
        hash.addData(block);
        d.length += block.size();
    }
    // A read can fail after delivering part of a block; the loop sees that block as data, so the
    // error is tested once more.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    d.sha256 = hash.result();
    return d;
}

// Both PEM pointers must be valid, while error may be null. On failure the output texts may hold a
// partial result and are not to be used.
bool generateKeyPair(QByteArray* privatePem, QByteArray* publicPem, QString* error)
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        setError(error, lastError());
        return false;
    }
    // From here the key is freed by k; raw is still null if key generation failed above.
    Key k(raw);
    *privatePem = pemOf(k.get(), true);
    *publicPem = pemOf(k.get(), false);
    if (privatePem->isEmpty() || publicPem->isEmpty()) {
        setError(error, lastError());
        return false;
    }
    return true;
}

QByteArray publicKeyOf(const QByteArray& privatePem, QString* error)
{
    Key k = readKey(privatePem, true);
    if (!k) {
        setError(error, QStringLiteral("not an Ed25519 private key"));
        return {};
    }
    return pemOf(k.get(), false);
}

QByteArray sign(const QByteArray& message, const QByteArray& privatePem, QString* error)
{
    Key k = readKey(privatePem, true);
    if (!k) {
        setError(error, QStringLiteral("not an Ed25519 private key"));
        return {};
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // An Ed25519 signature is 64 bytes. n goes in as the room available and comes back as the
    // bytes written.
    QByteArray signature(64, '\0');
    size_t n = size_t(signature.size());
    // The digest argument stays null because Ed25519 does its own hashing, and OpenSSL offers it
    // through the one-shot call, not through separate updates.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &n,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
               != 1) {
        setError(error, lastError());
        return {};
    }
    signature.resize(qsizetype(n));
    return signature;
}

bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicPem)
{
    if (signature.size() != 64)
        return false;
    Key k = readKey(publicPem, false);
    if (!k)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // OpenSSL returns 1 for a match, 0 for a mismatch and possibly a negative value for an error,
    // so the comparison has to be with 1.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) == 1
                    && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                        size_t(signature.size()),
                                        reinterpret_cast<const unsigned char*>(message.constData()),
                                        size_t(message.size()))
                           == 1;
    ERR_clear_error();
    return ok;
}

} // namespace UpdateSignature

namespace {

const QRegularExpression& versionPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    return re;
}

} // namespace

// Signer and verifier must build the same bytes, so any change to this text, even to its order,
// invalidates the signatures already made. The digest is written from its raw bytes in lower case,
// so a file with upper-case hex digits still verifies.
QByteArray UpdateManifest::signedMessage() const
{
    // A fixed first line keeps a signature over this data from meaning
    // anything elsewhere.
    return QByteArrayLiteral("Tesmar2 version data 1\n") + "Version=" + version.toUtf8() + '\n' + "Length="
           + QByteArray::number(length) + '\n' + "SHA256=" + sha256.toHex() + '\n';
}

// Writes the form that parse reads back. The fixed first line of the signed message is not stored,
// because signedMessage adds it again.
QByteArray UpdateManifest::toText() const
{
    return QByteArray("Version=") + version.toUtf8() + "\nLength=" + QByteArray::number(length) + "\nSHA256="
           + sha256.toHex() + "\nSignature=" + signature.toBase64() + '\n';
}

std::optional<UpdateManifest> UpdateManifest::parse(const QByteArray& text)
{
    // The size limit comes before the splitting, so an oversized text costs no further work.
    if (text.size() > 4096)
        return std::nullopt;
    QMap<QByteArray, QByteArray> values;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Splitting at the first "=" leaves the padding at the end of a Base64 signature in the
        // value. A line without "=" or with nothing before it refuses the whole text.
        const int eq = line.indexOf('=');
        if (eq <= 0)
            return std::nullopt;
        const QByteArray key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        // A repeated key is refused, so it cannot be unclear which of two values counts.
        if (values.contains(key))
            return std::nullopt;
        values.insert(key, value);
    }
    // Exactly these four keys (QMap keeps them sorted).
    if (values.keys() != QList<QByteArray>({"Length", "SHA256", "Signature", "Version"}))
        return std::nullopt;
    UpdateManifest m;
    m.version = QString::fromUtf8(values.value("Version"));
    if (!versionPattern().match(m.version).hasMatch())
        return std::nullopt;
    bool ok = false;
    // ok turns false for text that is not a number and for one too large for 64 bits.
    m.length = values.value("Length").toLongLong(&ok);
    if (!ok || m.length <= 0)
        return std::nullopt;
    // The pattern has to run before fromHex, which skips characters that are not hex digits
    // instead of failing.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QByteArray sha = values.value("SHA256");
    if (!hex.match(QString::fromLatin1(sha)).hasMatch())
        return std::nullopt;
    m.sha256 = QByteArray::fromHex(sha);
    const auto sig = QByteArray::fromBase64Encoding(values.value("Signature"), QByteArray::AbortOnBase64DecodingErrors);
    if (!sig || sig.decoded.size() != 64)
        return std::nullopt;
    m.signature = sig.decoded;
    return m;
}

// Version, length and sha256 must be set beforehand. A failure leaves the signature empty,
// replacing the one that was there.
bool UpdateManifest::signWith(const QByteArray& privatePem, QString* error)
{
    signature = UpdateSignature::sign(signedMessage(), privatePem, error);
    return signature.size() == 64;
}

bool UpdateManifest::verifiedBy(const QByteArray& publicPem) const
{
    return UpdateSignature::verify(signedMessage(), signature, publicPem);
}

std::optional<int> compareVersions(const QString& a, const QString& b)
{
    if (!versionPattern().match(a).hasMatch() || !versionPattern().match(b).hasMatch())
        return std::nullopt;
    const QStringList pa = a.split(QLatin1Char('.')), pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const qint64 x = i < pa.size() ? pa[i].toLongLong() : 0, y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
