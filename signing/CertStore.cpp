/*
 * Looks a certificate up by thumbprint in the full listing from ListStoreCertificates, comparing
 * normalised forms, so each presence check reads the whole store again.
 */
#include "signing/CertStore.h"

#include "signing/SigningSettings.h"

bool FindStoreCertificate(std::string_view Thumbprint, TStoreCertificate& Found, std::time_t Now) {
    const std::string Wanted = NormalizeThumbprint(Thumbprint);
    if (Wanted.empty())
        return false;
    for (TStoreCertificate& Certificate : ListStoreCertificates(Now))
        if (Certificate.Thumbprint == Wanted) {
            // Moving out is harmless: the listing is a temporary that ends with the loop.
            Found = std::move(Certificate);
            return true;
        }
    return false;
}

bool IsStoreCertificatePresent(std::string_view Thumbprint) {
    TStoreCertificate Ignored;
    return FindStoreCertificate(Thumbprint, Ignored);
}
