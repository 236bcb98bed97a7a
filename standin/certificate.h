#pragma once

#include <filesystem>
#include <string>

namespace standin {

// Writes a fresh self-signed certificate for 127.0.0.1 / localhost (usable as the only trusted
// CA: CA:TRUE, keyCertSign) and its private key (mode 0600). Returns "" or an error text.
std::string writeSelfSignedCertificate(const std::filesystem::path& certFile,
                                       const std::filesystem::path& keyFile);

}  // namespace standin
