// The certificate picker of the Windows program: a modal list of the store's
// certificates (subject, issuer, valid until, thumbprint) with OK and Cancel,
// made for each use and gone afterwards. It draws and answers; which
// certificates it is offered is the controller's business.
#pragma once

#include "signing/CertStore.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

// Shows the picker over Owner, which takes no input meanwhile, until the user
// chooses (OK, Enter, or a double click on a row) or cancels (Cancel, Esc or
// the close box). Returns the index of the chosen certificate. One that is
// not fit to sign now (Usable() false) is shown marked and cannot be chosen.
// Throws what a step of the window throws, once the window is gone.
std::optional<std::size_t> PickStoreCertificate(HWND Owner,
                                                const std::vector<TStoreCertificate>& Certificates);
