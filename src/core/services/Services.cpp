/*
 * Holds the one list of installed services per kind and undoes an installer's work when it ends.
 * The lists store plain pointers and own nothing; ownership stays with the installer or outside
 * it.
 */
#include "core/services/Services.h"

#include "core/services/ArchiveWriter.h"
#include "core/services/CardSealer.h"
#include "core/services/Dialogs.h"
#include "core/services/ImageEditor.h"
#include "core/services/MainWindowServices.h"
#include "core/services/PrintService.h"
#include "core/services/Registry.h"
#include "core/services/Shell.h"
#include "core/services/VideoPlayback.h"

namespace ServiceSlots {

template<class Service>
std::vector<Service *> &installed()
{
    static std::vector<Service *> services;
    return services;
}

// The template's body is visible only in this file, so a new kind of service needs its own line
// here or its users fail to link.
template std::vector<ArchiveWriterFactory *> &installed<ArchiveWriterFactory>();
template std::vector<CardSealer *> &installed<CardSealer>();
template std::vector<Dialogs *> &installed<Dialogs>();
template std::vector<ImageEditor *> &installed<ImageEditor>();
template std::vector<MainWindowServices *> &installed<MainWindowServices>();
template std::vector<PrintService *> &installed<PrintService>();
template std::vector<Registry *> &installed<Registry>();
template std::vector<Shell *> &installed<Shell>();
template std::vector<VideoPlayback *> &installed<VideoPlayback>();

} // namespace ServiceSlots

ServiceInstaller::~ServiceInstaller()
{
    // Entries leave the lists before the owned services are destroyed, or a list would briefly
    // hold a dangling pointer.
    while (!m_removals.empty()) {
        m_removals.back()();
        m_removals.pop_back();
    }
    while (!m_owned.empty())
        m_owned.pop_back();
}
