/*
 * Builds a P-256 key and a self-signed X.509 v3 certificate with OpenSSL and writes both as PEM
 * files. The public call fills the certificate step by step (serial, validity, key, name,
 * extensions), signs it, then writes the key before the certificate. The helpers supply error text
 * from OpenSSL's error queue, single extension entries, and files opened with a chosen mode. Owned
 * OpenSSL objects and FILE handles are released by the unique_ptr deleters on every return path.
 */
#include "standin/certificate.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace standin {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct FileClose {
    void operator()(FILE* f) const { fclose(f); }
};

// Reports only the oldest error on this thread's OpenSSL queue, truncated to fit the 256-byte
// buffer.
std::string opensslError(const std::string& what) {
    char buf[256] = {};
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    return what + ": " + buf;
}

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject, so issuer-derived values such as the
    // authority key identifier come from the certificate itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) {
        return false;
    }
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

std::unique_ptr<FILE, FileClose> openForWrite(const std::filesystem::path& path, mode_t mode) {
    // O_TRUNC empties an existing file, and the mode takes effect only when the file is created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return nullptr;
    }
    FILE* f = fdopen(fd, "w");
    // When fdopen fails, the descriptor is closed here and the null pointer that is returned reads
    // to the callers as a failed open.
    if (!f) {
        ::close(fd);
    }
    return std::unique_ptr<FILE, FileClose>(f);
}

}  // namespace

std::string writeSelfSignedCertificate(const std::filesystem::path& certFile,
                                       const std::filesystem::path& keyFile) {
    return writeSelfSignedCertificate(certFile, keyFile, CertificateFields{});
}

std::string writeSelfSignedCertificate(const std::filesystem::path& certFile,
                                       const std::filesystem::path& keyFile,
                                       const CertificateFields& fields) {
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) {
        return opensslError("key generation failed");
    }
    std::unique_ptr<X509, X509Free> cert(X509_new());
    if (!cert) {
        return opensslError("X509_new failed");
    }
    // The version field value 2 means X.509 version 3, which the extensions below require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the 16-byte big-endian value below 2^127, so its DER integer is
    // positive.
    serial[0] &= 0x7F;  // a positive serial number
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Both times are offsets in seconds from now. With the defaults, validity starts one hour back
    // and lasts 365 days.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), fields.validFromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), fields.validToSeconds);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Velkari stand-in"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // The authority key identifier with keyid:always is taken from the issuer's subject key
    // identifier, so it must come after that extension in this chain.
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !addExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(cert.get(), NID_authority_key_identifier, "keyid:always") ||
        !addExtension(cert.get(), NID_subject_alt_name, fields.subjectAltNames.c_str())) {
        return opensslError("certificate extension failed");
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return opensslError("certificate signing failed");
    }
    // The key is written unencrypted, and it gets mode 0600 when the file is created.
    auto keyOut = openForWrite(keyFile, 0600);
    if (!keyOut ||
        !PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)) {
        return "cannot write " + keyFile.string();
    }
    auto certOut = openForWrite(certFile, 0644);
    if (!certOut || !PEM_write_X509(certOut.get(), cert.get())) {
        return "cannot write " + certFile.string();
    }
    return {};
}

}  // namespace standin
