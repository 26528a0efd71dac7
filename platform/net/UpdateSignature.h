#pragma once
// Authenticity of downloaded updates: SHA-256 digests and Ed25519 signatures
// (OpenSSL libcrypto), and the signed version data that travels in the
// version package. Keys are PEM texts: the public key ships with every
// installation; the private key stays with whoever signs a release and is
// read from a file, never from the sources.
#include <QByteArray>
#include <QString>
#include <optional>

namespace UpdateSignature {

// SHA-256 of a file, with its length; nullopt when it cannot be read.
struct Digest {
    QByteArray sha256;   // 32 raw bytes
    qint64 length = 0;
};
std::optional<Digest> digestFile(const QString& path);

// A new Ed25519 key pair as PEM texts (PKCS#8 private, SubjectPublicKeyInfo public).
bool generateKeyPair(QByteArray* privatePem, QByteArray* publicPem, QString* error = nullptr);
// The public key that belongs to a private one.
QByteArray publicKeyOf(const QByteArray& privatePem, QString* error = nullptr);
// 64 bytes of signature, empty on failure (a key that is not Ed25519, ...).
QByteArray sign(const QByteArray& message, const QByteArray& privatePem, QString* error = nullptr);
// True only when `signature` is a valid Ed25519 signature of `message` by the key.
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicPem);

} // namespace UpdateSignature

// The version data of a release: which version it is, and the length and
// SHA-256 of the update package, signed together. Stored as "key=value"
// lines; a file with a key missing, repeated or malformed does not parse.
struct UpdateManifest {
    QString version;       // "2.0.0.2": one to four numbers
    qint64 length = 0;     // bytes of the update package
    QByteArray sha256;     // 32 raw bytes
    QByteArray signature;  // 64 raw bytes over signedMessage()

    // Exactly what the signature covers.
    QByteArray signedMessage() const;
    QByteArray toText() const;
    static std::optional<UpdateManifest> parse(const QByteArray& text);

    bool signWith(const QByteArray& privatePem, QString* error = nullptr);
    bool verifiedBy(const QByteArray& publicPem) const;
    // Whether a downloaded package is the one described.
    bool matches(const UpdateSignature::Digest& d) const { return d.length == length && d.sha256 == sha256; }
};

// Compares two version texts number by number ("2.0.10" > "2.0.9"; missing
// numbers count as 0): negative, zero or positive. nullopt when either is not
// a version text.
std::optional<int> compareVersions(const QString& a, const QString& b);
