// Changes to the current user's "MY" store for tests under Wine: a test
// certificate imported with its key, one added without it, and every copy of
// one deleted. Each change is made through a store handle of its own, closed
// at once: a system store may write its changes only when its last handle
// and context are gone (Wine's does), and another process reads them then.
#pragma once

#include "core/Win32Handles.h"

#include <windows.h>

#include <wincrypt.h>

#include <string>

namespace WineMyStore {

inline Win32::TCertStore OpenMy() {
    return Win32::TCertStore(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "MY"));
}

// Imports the PFX file's certificate with its key into MY.
inline bool ImportIntoMy(const std::string& Pfx, const wchar_t* Password) {
    CRYPT_DATA_BLOB Blob{static_cast<DWORD>(Pfx.size()),
                         reinterpret_cast<BYTE*>(const_cast<char*>(Pfx.data()))};
    Win32::TCertStore Imported(PFXImportCertStore(&Blob, Password, CRYPT_USER_KEYSET));
    if (!Imported)
        return false;
    Win32::TCertContext Certificate(CertEnumCertificatesInStore(Imported.get(), nullptr));
    const Win32::TCertStore My = OpenMy();
    return Certificate && My &&
           CertAddCertificateContextToStore(My.get(), Certificate.get(),
                                            CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
}

// Adds a DER certificate without its key.
inline bool AddEncodedToMy(const std::string& Der) {
    const Win32::TCertStore My = OpenMy();
    return My && CertAddEncodedCertificateToStore(
                     My.get(), X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(Der.data()),
                     static_cast<DWORD>(Der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
}

// Deletes every copy of the certificate with this thumbprint (40 hex digits)
// from MY; gives how many went.
inline int DeleteFromMy(const std::string& Thumbprint) {
    const Win32::TCertStore My = OpenMy();
    if (!My)
        return 0;
    BYTE Hash[20];
    for (std::size_t I = 0; I < sizeof Hash; ++I)
        Hash[I] = static_cast<BYTE>(std::stoi(Thumbprint.substr(2 * I, 2), nullptr, 16));
    CRYPT_HASH_BLOB Blob{sizeof Hash, Hash};
    int Deleted = 0;
    // Deleting frees the context it is given.
    while (PCCERT_CONTEXT Found = CertFindCertificateInStore(My.get(), X509_ASN_ENCODING, 0,
                                                             CERT_FIND_SHA1_HASH, &Blob, nullptr)) {
        if (!CertDeleteCertificateFromStore(Found))
            break;
        ++Deleted;
    }
    // Wine writes a deletion to the registry only when told so or when the
    // store is gone.
    CertControlStore(My.get(), 0, CERT_STORE_CTRL_COMMIT, nullptr);
    return Deleted;
}

} // namespace WineMyStore
