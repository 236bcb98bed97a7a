#pragma once

#include <filesystem>
#include <string>

namespace standin {

// Writes a fresh self-signed certificate for 127.0.0.1 / localhost (usable as the only trusted
// CA: CA:TRUE, keyCertSign) and its private key (mode 0600). Returns "" or an error text.
std::string writeSelfSignedCertificate(const std::filesystem::path& certFile,
                                       const std::filesystem::path& keyFile);

// What a certificate is made for and when it is valid (seconds from now).
struct CertificateFields {
    std::string subjectAltNames = "IP:127.0.0.1,DNS:localhost";
    long validFromSeconds = -3600;
    long validToSeconds = 60L * 60 * 24 * 365;
};

// The same, for other names or another period (tests make certificates a client must refuse).
std::string writeSelfSignedCertificate(const std::filesystem::path& certFile,
                                       const std::filesystem::path& keyFile,
                                       const CertificateFields& fields);

}  // namespace standin
