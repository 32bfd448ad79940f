// Test support: direct platform handles on registry keys under HKEY_LOCAL_MACHINE, for setting
// up and checking what the code under test reads and writes.
#pragma once

#include "platform/Registry.h"

namespace testsupport {

// The key if it exists (an unopened handle otherwise).
inline plat::RegistryKey ExistingKey(plat::WStringView path) {
    plat::RegistryKey key;
    key.Open(plat::RegRoot::LocalMachine, path);
    return key;
}

// The key, made with its missing parents.
inline plat::RegistryKey MadeKey(plat::WStringView path) {
    plat::RegistryKey key;
    key.Create(plat::RegRoot::LocalMachine, path);
    return key;
}

}  // namespace testsupport
