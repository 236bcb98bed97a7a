// velk-trust-cert PEM-FILE: adds the certificate to the current user's trusted root store, so
// that the system's certificate checks accept a server that presents it.
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Exit status 2 for wrong usage, 1 when the file holds no certificate or the store refuses it, 0
// when the certificate was added.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velk-trust-cert PEM-FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream pem;
    pem << in.rdbuf();
    const std::string text = pem.str();
    DWORD size = 0;
    // The first call passes no buffer and only learns the decoded size; a file that could not be
    // opened leaves text empty and ends here too.
    if (text.empty() ||
        !::CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()),
                                CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        std::fprintf(stderr, "velk-trust-cert: %s holds no PEM certificate\n", argv[1]);
        return 1;
    }
    std::vector<BYTE> der(size);
    ::CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER,
                           der.data(), &size, nullptr, nullptr);
    HCERTSTORE store =
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    if (!store) {
        std::fprintf(stderr, "velk-trust-cert: cannot open the ROOT store (%lu)\n",
                     ::GetLastError());
        return 1;
    }
    // Replacing an existing copy lets the tool be run again with the same certificate without
    // failing.
    const BOOL added = ::CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    // Read before CertCloseStore, which may overwrite the last error.
    const DWORD error = ::GetLastError();
    ::CertCloseStore(store, 0);
    if (!added) {
        std::fprintf(stderr, "velk-trust-cert: cannot add the certificate (%lu)\n", error);
        return 1;
    }
    return 0;
}
