#pragma once

// A fake's last member: installs the fake as the current Service for the fake's life
// (made after the fake's other members, ended before them).

#include "core/services/Services.h"

template<class Service>
class InstalledAs
{
public:
    explicit InstalledAs(Service &service) { m_installer.install<Service>(service); }

private:
    ServiceInstaller m_installer;
};
