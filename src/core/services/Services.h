#pragma once

// Installing the services the core and the windows ask for: dialogs(), mainWindow(),
// printService(), shell(), registry(), imageEditor(), videoPlayback(),
// archiveWriterFactory() and cardSealer().
//
// The rule: each accessor returns a reference, never nullptr. It is the service installed
// last, or, while none is installed, that service's null object, which shows nothing,
// starts nothing and answers as a cancel or a failure would (its header says how). The
// one exception is the card sealer: without one, sealing a number refuses with an error,
// so that no card number is ever stored in the clear.
//
// A service is installed only through a ServiceInstaller, and stays installed while the
// installer lives: src/app/main.cpp holds one for the program's services, the main window
// one for itself, each test fake one for its own life. When an installer ends, what it
// installed is removed, and the service installed before it is current again.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ServiceSlots {

// The installed services of one kind, the current one last. The lists are defined in
// Services.cpp, one for each of the services above, so that each exists once in the program.
template<class Service>
std::vector<Service *> &installed();

// The current service of its kind; none, its null object, while none is installed (for
// the accessors).
template<class Service>
Service &currentOr(Service &none)
{
    const std::vector<Service *> &services = installed<Service>();
    return services.empty() ? none : *services.back();
}

} // namespace ServiceSlots

class ServiceInstaller
{
public:
    ServiceInstaller() = default;
    // Removes what it installed, then ends the services it owns, the last installed first.
    ~ServiceInstaller();
    ServiceInstaller(const ServiceInstaller &) = delete;
    ServiceInstaller &operator=(const ServiceInstaller &) = delete;

    // Installs service as the current Service; this installer owns it. Returns it.
    template<class Service, class Implementation>
    Implementation &install(std::unique_ptr<Implementation> service)
    {
        Implementation &installed = *service;
        m_owned.push_back(std::shared_ptr<void>(std::move(service)));
        install<Service>(static_cast<Service &>(installed));
        return installed;
    }

    // Installs a service that lives elsewhere and outlives this installer (the main
    // window, a test fake holding its own installer).
    template<class Service>
    void install(Service &service)
    {
        ServiceSlots::installed<Service>().push_back(&service);
        m_removals.push_back([service = &service] {
            std::vector<Service *> &services = ServiceSlots::installed<Service>();
            const auto it = std::find(services.rbegin(), services.rend(), service);
            if (it != services.rend())
                services.erase(std::next(it).base());
        });
    }

private:
    std::vector<std::function<void()>> m_removals;
    std::vector<std::shared_ptr<void>> m_owned;
};
