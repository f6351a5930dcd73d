#include "device/EmptyMacroNotice.h"

QStringList EmptyMacroNotice::Take(const QString &config, const QStringList &written, const QStringList &empty)
{
    if (config != m_config) {
        m_config = config;
        m_told.clear();
    }
    // A macro given events since it was named is named again once it is emptied again.
    for (auto it = m_told.begin(); it != m_told.end();)
        it = empty.contains(*it) ? it + 1 : m_told.erase(it);
    QStringList names;
    for (const QString &name : written)
        if (!m_told.contains(name) && !names.contains(name))
            names.append(name);
    m_told += names;
    return names;
}
