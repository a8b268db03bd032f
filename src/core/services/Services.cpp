#include "core/services/Services.h"

ServiceInstaller::~ServiceInstaller()
{
    while (!m_removals.empty()) {
        m_removals.back()();
        m_removals.pop_back();
    }
    while (!m_owned.empty())
        m_owned.pop_back();
}
